/*
 * Tests LogLines, which stores appended texts as lines split at CR LF, empties them on clear,
 * writes them with save and shortens a text for the box with shownInBox. The first three tests
 * cover the stored lines, the bytes save writes and the runtime_error a failing save throws. The
 * parameterised suite checks that shownInBox keeps texts up to kShownLength as they are and cuts
 * longer ones, adding a note that counts the bytes left out.
 */
#include "run/log_lines.h"

#include "tests/common/case_name.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace akt {
namespace {

using test::CaseName;
using test::NamedCase;

// Returns an empty array when the file cannot be opened, so a missing file shows up as a mismatch
// in the comparison rather than as a separate failure.
QByteArray readAll(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(LogLines, SavesEveryLineWithCrLfInWindows1250AndReplacesTheFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fileName = folder.filePath("log.txt");
    {
        // The old file is longer than what save writes, so the byte comparison passes only if save
        // truncates the file rather than writing over its start.
        QFile old(fileName);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older and much longer run log that must disappear");
    }
    LogLines log;
    // The text appended before clear must not reach the file, and clear also removes the initial
    // empty line.
    log.append("stary");
    log.clear();
    log.append(QStringLiteral("Przetwarzanie zakoczone: Łódź"));
    // A CR LF inside one text yields two stored lines.
    log.append("first\r\nsecond");
    // An empty text still adds a line, which is written as a bare CR LF at the end of the file.
    log.append("");
    log.save(fileName);

    EXPECT_EQ(log.lines(), QStringList({QStringLiteral("Przetwarzanie zakoczone: Łódź"), "first", "second", ""}));
    EXPECT_EQ(readAll(fileName), QByteArray("Przetwarzanie zakoczone: \xa3\xf3\x64\x9f\r\nfirst\r\nsecond\r\n\r\n"));
}

// A new LogLines starts with one empty line, and later appends go after it.
TEST(LogLines, HoldsOneEmptyLineUntilTheFirstClear) {
    LogLines log;
    EXPECT_EQ(log.lines(), QStringList({""}));
    log.append("Wersja bazy: 5");
    EXPECT_EQ(log.lines(), QStringList({"", "Wersja bazy: 5"}));
    log.clear();
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(LogLines, FailingSaveNamesTheFileAndTheReason) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder "missing" does not exist, so opening the file fails and the message must carry
    // the path and the system's reason.
    const QString fileName = folder.filePath("missing/log.txt");
    LogLines log;
    log.append("x");
    try {
        log.save(fileName);
        FAIL() << "saving into a missing folder succeeded";
    } catch (const std::runtime_error& error) {
        const QString message = QString::fromStdString(error.what());
        EXPECT_TRUE(message.contains(fileName)) << error.what();
        EXPECT_TRUE(message.contains("No such file or directory")) << error.what();
    }
}

struct ShownCase : NamedCase {
    QString text;
    QString shown;
};

// %1 takes the number of bytes cut off the end of the text.
const QString kNote = QStringLiteral(" [...] (w tym oknie pominięto %1 bajtów; pełny tekst jest w pliku log.txt)");

class ShownInBox : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownInBox, CutsOnlyWhatIsTooLongAndCountsTheBytesLeftOut) {
    EXPECT_EQ(LogLines::shownInBox(GetParam().text).toStdString(), GetParam().shown.toStdString());
}

const qsizetype kLimit = LogLines::kShownLength;

// In ManyLinesTogether, 1000 copies of "abc\r\n" plus "end" make 5003 characters; 800 copies stay
// and 1003 are counted out. In CrLfIsNotSplit the CR LF would straddle the limit, so the cut falls
// before it and leaves out six bytes.
INSTANTIATE_TEST_SUITE_P(Texts, ShownInBox,
                         testing::Values(ShownCase{"Short", "Baza odłączona", "Baza odłączona"},
                                         ShownCase{"ExactlyAtTheLimit", QString(kLimit, 'x'), QString(kLimit, 'x')},
                                         ShownCase{"OneMegabyteLine", QString(1 << 20, 'x'),
                                                   QString(kLimit, 'x') + kNote.arg((1 << 20) - kLimit)},
                                         // Polish letters are one byte each in log.txt.
                                         ShownCase{"PolishLettersCountAsOneByte",
                                                   QString(kLimit, 'x') + QStringLiteral("żółw"),
                                                   QString(kLimit, 'x') + kNote.arg(4)},
                                         // Many short lines count together: the box lays out the lines it is given.
                                         ShownCase{"ManyLinesTogether", QString("abc\r\n").repeated(1000) + "end",
                                                   QString("abc\r\n").repeated(800) + kNote.arg(200 * 5 + 3)},
                                         ShownCase{"CrLfIsNotSplit", QString(kLimit - 1, 'x') + "\r\nrest",
                                                   QString(kLimit - 1, 'x') + kNote.arg(6)}),
                         CaseName{});

} // namespace
} // namespace akt
