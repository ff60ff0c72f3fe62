#include "run/backup_tool.h"

#include "tests/common/case_name.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace akt {
namespace {

using test::CaseName;
using test::NamedCase;

TEST(BackupTool, BesideTheProgramComesFirst) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    ASSERT_TRUE(QFile::copy("/bin/sh", folder + "gbak")); // any executable file will do

    EXPECT_EQ(locateBackupTool(folder), folder + "gbak");
}

struct VerdictCase : NamedCase {
    RunResult result;
    QByteArray copy; // what the backup file holds; null: there is no file
    bool good;
    int shownCode;
};

class BackupVerdict : public testing::TestWithParam<VerdictCase> {};

// Only a clean run that left a non-empty file is trusted: a backup to restore from, a restored file
// to replace the database with.
TEST_P(BackupVerdict, TrustsOnlyACleanRunThatLeftACopy) {
    const VerdictCase& c = GetParam();
    QTemporaryDir dir;
    const QString copy = dir.path() + "/Kopia.fbk";
    if (!c.copy.isNull()) {
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(c.copy), c.copy.size());
    }

    EXPECT_EQ(backupSucceeded(c.result, copy), c.good);
    EXPECT_EQ(restoreSucceeded(c.result, copy), c.good);
    EXPECT_EQ(shownExitCode(c.result), c.shownCode);
}

INSTANTIATE_TEST_SUITE_P(
    Results, BackupVerdict,
    testing::Values(VerdictCase{"CleanRunWithCopy", {true, true, 0, false, false, {}}, "gbak", true, 0},
                    VerdictCase{"CleanRunEmptyCopy", {true, true, 0, false, false, {}}, QByteArray(""), false, 0},
                    VerdictCase{"CleanRunNoCopy", {true, true, 0, false, false, {}}, QByteArray(), false, 0},
                    VerdictCase{"ExitCodeOne", {true, true, 1, false, false, {}}, "gbak", false, 1},
                    VerdictCase{"Crashed", {true, true, 11, true, false, {}}, "gbak", false, -1},
                    VerdictCase{"Stopped", {true, false, 0, false, true, {}}, "gbak", false, -1},
                    VerdictCase{"NotStarted", {false, false, 0, false, false, {}}, QByteArray(), false, -1}),
    CaseName{});

// Runs in the same second (or in an hour the clock repeats) each get a backup of their own; the file
// exists before the tool writes it, so a run that starts meanwhile sees the name taken.
TEST(BackupTool, ReservedNamesAreNeverReused) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    const QDateTime when(QDate(2009, 6, 5), QTime(14, 30, 12));
    QStringList names;
    for (int run = 0; run < 3; ++run) {
        QString reason;
        names << reserveBackupFile(folder, when, reason);
    }

    EXPECT_EQ(names, QStringList({folder + "Kopia_20090605_143012.fbk", folder + "Kopia_20090605_143012_2.fbk",
                                  folder + "Kopia_20090605_143012_3.fbk"}));
    for (const QString& name : names)
        EXPECT_EQ(QFileInfo(name).size(), 0) << name.toStdString();

    QString reason;
    EXPECT_EQ(reserveBackupFile(folder + "brak/", when, reason), QString());
    EXPECT_FALSE(reason.isEmpty());
}

TEST(BackupTool, RestoreFilesAreNewFilesBesideTheDatabase) {
    QTemporaryDir dir;
    const QString database = dir.path() + "/baza.fdb";
    QString reason;
    const QString first = reserveRestoreFile(database, reason);
    const QString second = reserveRestoreFile(database, reason);

    EXPECT_NE(first, second);
    for (const QString& name : {first, second}) {
        EXPECT_EQ(QFileInfo(name).absolutePath(), dir.path());
        EXPECT_TRUE(QFileInfo(name).isFile());
        EXPECT_EQ(name.size(), restoreFileNameLike(database).size());
    }
}

// The tool's limit is in bytes of the file system's encoding: a Polish letter takes two.
TEST(BackupTool, PathsUpTo255BytesFit) {
    const QString ascii255 = "/" + QString(254, 'a');
    const QString polish256 = "/" + QString(253, 'a') + QStringLiteral("ż");

    EXPECT_TRUE(fitsBackupTool(ascii255));
    EXPECT_FALSE(fitsBackupTool(ascii255 + "b"));
    EXPECT_FALSE(fitsBackupTool(polish256));
    EXPECT_TRUE(fitsBackupTool(polish256.chopped(1) + "a"));
}

} // namespace
} // namespace akt
