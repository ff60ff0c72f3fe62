// Whether the gbak of a run reads the picked database: its -z answer, and the refusal when it does not.
#include "run/backup_tool_version.h"

#include "tests/common/case_name.h"
#include "tests/common/qstring_printer.h"
#include "tests/common/recording_ui.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace akt {
namespace {

using test::CaseName;
using test::NamedCase;

// What gbak -z writes (it ends with an error: it was given no files).
QByteArray answerOf(const char* release) {
    return "gbak:gbak version " + QByteArray(release) +
           "\ngbak: ERROR:requires both input and output filenames\ngbak:Exiting before completion due to errors\n";
}

struct RefusalCase : NamedCase {
    OdsVersion database;
    QByteArray answer;
    QString refusal; // empty: the backup goes on
};

class OdsRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(OdsRefusal, RefusesOnlyADatabaseNewerThanTheGbakReads) {
    const std::optional<EngineVersion> release = backupToolVersionIn(GetParam().answer);
    ASSERT_TRUE(release.has_value());
    EXPECT_EQ(odsRefusal(GetParam().database, *release), GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, OdsRefusal,
    testing::Values(
        RefusalCase{"Firebird3DatabaseFirebird3Gbak", {12, 0}, answerOf("LI-V3.0.11.33637 Firebird 3.0"), ""},
        RefusalCase{"Firebird4DatabaseFirebird3Gbak",
                    {13, 0},
                    answerOf("LI-V3.0.11.33637 Firebird 3.0"),
                    "Baza danych ma format ODS 13.0 (Firebird 4); gbak w wersji 3.0 nie wykona jej kopii. Umieść gbak "
                    "z Firebird 4 w folderze programu."},
        RefusalCase{"Firebird4DatabaseFirebird4Gbak", {13, 0}, answerOf("LI-V4.0.5.3140 Firebird 4.0"), ""},
        RefusalCase{"Firebird5DatabaseFirebird4Gbak",
                    {13, 1},
                    answerOf("WI-V4.0.5.3140 Firebird 4.0"),
                    "Baza danych ma format ODS 13.1 (Firebird 5); gbak w wersji 4.0 nie wykona jej kopii. Umieść gbak "
                    "z Firebird 5 w folderze programu."},
        RefusalCase{"Firebird5DatabaseFirebird5Gbak", {13, 1}, answerOf("LI-V5.0.1.1469 Firebird 5.0"), ""},
        RefusalCase{"UnknownNewerDatabaseFirebird5Gbak",
                    {14, 0},
                    answerOf("LI-V5.0.1.1469 Firebird 5.0"),
                    "Baza danych ma format ODS 14.0 (Firebird 6); gbak w wersji 5.0 nie wykona jej kopii. Umieść gbak "
                    "z Firebird 6 w folderze programu."},
        // A release newer than this program knows is trusted with what it meets.
        RefusalCase{"GbakNewerThanKnown", {14, 0}, answerOf("LI-V6.0.0.1 Firebird 6.0"), ""}),
    CaseName{});

TEST(BackupToolVersion, AnswerWithoutAReleaseGivesNone) {
    EXPECT_FALSE(backupToolVersionIn("gbak: ERROR:unknown switch \"z\"\n").has_value());
    EXPECT_FALSE(backupToolVersionIn("").has_value());
}

// The real programs: this machine's gbak, and no program at all (its version is then unknown).
TEST(BackupToolVersion, AsksTheRealGbak) {
    test::RecordingUi ui;
    QProcessRunner runner(ui);
    const std::optional<EngineVersion> release = backupToolVersion(runner, "gbak");
    ASSERT_TRUE(release.has_value());
    EXPECT_EQ(release->major, 3);
    EXPECT_EQ(release->minor, 0);

    QTemporaryDir folder;
    EXPECT_FALSE(backupToolVersion(runner, folder.filePath("gbak")).has_value());
    EXPECT_TRUE(ui.dialogs.empty()) << "asking shows nothing";
}

} // namespace
} // namespace akt
