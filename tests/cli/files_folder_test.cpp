// Where a run's files go, through the real executable: beside the program as always when its folder takes
// files; the user's own state folder when it does not (a package's folder that belongs to root), said in
// the log's first line. The user and the password come from ISC_USER and ISC_PASSWORD here, as a
// scheduled run gives them.
#include "tests/cli/headless_run.h"

namespace akt::test {
namespace {

class FilesFolder : public HeadlessRun {
protected:
    void SetUp() override {
        HeadlessRun::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        database = path("firma.fdb");
        createVersioned(database, 3);
        state = path("stan");
        environment << "XDG_STATE_HOME=" + state << "ISC_USER=SYSDBA"
                    << "ISC_PASSWORD=" + kAdminPassword;
    }
    void TearDown() override {
        if (mounted)
            runs("umount", {"-l", folder.path()});
        HeadlessRun::TearDown();
    }

    QString database;
    QString state;
    bool mounted = false;
};

TEST_F(FilesFolder, AProgramFolderThatTakesFilesKeepsThemAsAlways) {
    const Outcome outcome = run({"--update", kServer, database});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    EXPECT_EQ(outcome.out.first(), "Podłączanie do bazy: " + kServer + ":" + database);
    EXPECT_EQ(runLog(), outcome.out);
    EXPECT_EQ(backups().size(), 1);
    EXPECT_EQ(history().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(state)) << "no state folder is made";
}

TEST_F(FilesFolder, AProgramFolderThatTakesNoneSendsThemToTheUsersStateFolder) {
    if (!runs("mount", {"--bind", folder.path(), folder.path()})) {
        if (qgetenv("CI") == "true")
            FAIL() << "mount --bind is refused here";
        GTEST_SKIP() << "mount --bind is refused here";
    }
    mounted = true;
    ASSERT_TRUE(runs("mount", {"-o", "remount,bind,ro", folder.path()}));

    const Outcome outcome = run({"--update", kServer, database, "-", "-"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString() << outcome.out.join('\n').toStdString();
    const QString own = state + "/aktualizacja/";
    EXPECT_EQ(outcome.out.first(), "Folder programu " + folder.path() +
                                       "/ nie pozwala na zapis - kopie bezpieczeństwa, log.txt i historia przebiegów "
                                       "są w folderze " +
                                       own);
    QFile log(own + "log.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QStringDecoder decoder("windows-1250");
    EXPECT_EQ(QString(decoder(log.readAll())).split("\r\n", Qt::SkipEmptyParts), outcome.out);
    EXPECT_EQ(QDir(own).entryList({"Kopia_*.fbk"}, QDir::Files).size(), 1);
    EXPECT_EQ(QDir(own + "historia").entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("log.txt")));
    EXPECT_EQ(QFileInfo(own).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0)
        << "the backups are the user's alone";
    EXPECT_EQ(queryInt(database, "select dbver from t_program"), 33);
}

} // namespace
} // namespace akt::test
