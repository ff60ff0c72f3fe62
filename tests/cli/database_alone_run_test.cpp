// The real executable keeps the database to itself, with real faults: killed outright while gbak backs the
// database up or restores it, the run leaves a record that says how to bring the database back, and doing
// what it says gives the database back unchanged; a server that serves another file than the one this
// computer sees under the same name is refused before anything is touched.
#include "tests/cli/headless_run.h"
#include "tests/common/case_name.h"

#include <QRegularExpression>

#include <csignal>
#include <unistd.h>

namespace akt::test {
namespace {

class DatabaseAloneRun : public HeadlessRun {
protected:
    void SetUp() override {
        HeadlessRun::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        database = path("firma.fdb");
        createVersioned(database, 3, {"INSERT INTO t_log VALUES ('STARY')"});
    }

    void expectUnchanged() {
        EXPECT_EQ(queryInt(database, "select dbver from t_program"), 3);
        EXPECT_EQ(queryInt(database, "select count(*) from t_log"), 1);
        int code = -1;
        const QString report = commandOutput(
            "gfix", {"-v", "-full", "-n", "-user", "SYSDBA", "-password", kAdminPassword, kServer + ":" + database},
            &code);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(report.trimmed(), QString());
    }

    QString database;
};

// SIGKILL while gbak works, in the backup and in the restore. gbak here is a stand-in that waits before it
// starts the real one, so the program can be killed at that step; the stand-in is ended too.
struct KillCase : NamedCase {
    const char* option;   // the gbak step that waits: -B or -r
    const char* loggedAt; // the log line that says the step has begun
};

class KilledRun : public DatabaseAloneRun, public testing::WithParamInterface<KillCase> {};

TEST_P(KilledRun, LeavesARecordThatBringsTheDatabaseBack) {
    QFile tool(folder.filePath("gbak"));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\nif [ \"$1\" = \"" + QByteArray(GetParam().option) + "\" ]; then echo $$ > '" +
               QFile::encodeName(path("gbak.pid")) + "'; sleep 60; fi\nexec '" +
               QFile::encodeName(QStandardPaths::findExecutable("gbak")) + "' \"$@\"\n");
    tool.close();
    ASSERT_TRUE(tool.setPermissions(tool.permissions() | QFile::ExeOwner));

    QProcess process;
    start(process, {"--update", kServer, database, "SYSDBA", kAdminPassword});
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    // The two gbaks of the stream start together: the restore's line follows the backup's end.
    while (!(QFile::exists(path("gbak.pid")) && out.contains(GetParam().loggedAt)) && clock.elapsed() < 60000) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains(GetParam().loggedAt)) << out.toStdString();
    ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
    process.waitForFinished(10000);
    out += process.readAllStandardOutput();
    Outcome killed;
    killed.out = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    killed.milliseconds = clock.elapsed();
    keepTranscript(QFileInfo(process.program()).fileName(), process.arguments(), killed);
    QFile pid(path("gbak.pid"));
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    ::kill(static_cast<pid_t>(pid.readAll().trimmed().toInt()), SIGKILL);

    // The run's file in historia/ says what the run left behind and how to bring the database back.
    ASSERT_EQ(history().size(), 1);
    QStringDecoder decoder("windows-1250");
    const QString record = decoder(fileBytes("historia/" + history().first()));
    addToTranscript("historia/" + history().first() + ":\n" + record);
    EXPECT_TRUE(record.contains("=== Przebieg nie został zakończony (trwa albo program przerwano) ==="))
        << record.toStdString();
    EXPECT_TRUE(record.contains("Baza danych: " + kServer + ":" + database)) << record.toStdString();
    const QRegularExpression how("Aby ją włączyć: (gfix -online normal .*)\r\n");
    const QRegularExpressionMatch said = how.match(record);
    ASSERT_TRUE(said.hasMatch()) << record.toStdString();

    // Nobody but one administrator gets in meanwhile: while one holds it, a second is refused.
    Connection first(testClientLibrary());
    first.setTarget(Connection::targetFor(kServer, database));
    first.parameterLines() << "user_name=SYSDBA"
                           << "password=" + kAdminPassword;
    first.connect();
    EXPECT_EQ(queryInt(database, "select count(*) from t_log"), -1) << "a second attachment got in";
    first.disconnect();

    // What the record says, with the administrator's password in its place.
    QStringList arguments = said.captured(1).split(' ').mid(1);
    arguments.replaceInStrings("<hasło", kAdminPassword).removeAll("SYSDBA>");
    arguments.last().remove('"');
    int code = -1;
    const QString online = commandOutput("gfix", arguments, &code);
    addToTranscript(
        QStringLiteral("$ gfix %1\nexit code %2\n").arg(said.captured(1).section(' ', 1), QString::number(code)));
    EXPECT_EQ(code, 0) << online.toStdString() << arguments.join(' ').toStdString();
    expectUnchanged();
}

INSTANTIATE_TEST_SUITE_P(Steps, KilledRun,
                         testing::Values(KillCase{"DuringTheBackup", "-B", "Rozpoczynam wykonanie kopii"},
                                         KillCase{"DuringTheRestore", "-r", "Rozpoczynam Odtwarzanie"}),
                         CaseName{});

// The program's view of the file system is not the server's: another file under the database's name (a
// bind mount in a mount namespace of the program's own, as a container or another mount would give it).
// The backup would be of the wrong file and the restore would replace it; the run refuses first.
TEST_F(DatabaseAloneRun, AServerPathThatIsAnotherLocalFileIsRefused) {
    const QString other = path("inny");
    ASSERT_TRUE(QDir().mkpath(other));
    ASSERT_TRUE(QFile::copy(database, other + "/firma.fdb"));
    int code = -1;
    commandOutput("unshare", {"-m", "true"}, &code);
    if (code != 0)
        GTEST_SKIP() << "unshare -m is refused here";

    const Outcome outcome = runThrough(
        "unshare", {"-m", "sh", "-c", "mount --bind \"$1\" \"$2\" && exec \"$3\" --update \"$4\" \"$5\" SYSDBA \"$6\"",
                    "sh", other, data.path(), program, kServer, database, kAdminPassword});

    EXPECT_EQ(outcome.exitCode, 3) << outcome.errors.toStdString();
    EXPECT_TRUE(outcome.errors.contains("Plik " + database +
                                        " na tym komputerze nie jest bazą danych, którą serwer udostępnia jako " +
                                        kServer + ":" + database))
        << outcome.errors.toStdString();
    EXPECT_EQ(backups(), QStringList());
    expectUnchanged();
    EXPECT_EQ(queryInt(other + "/firma.fdb", "select count(*) from t_log"), 1) << "the other file is left alone";
}

// A plain user cannot give the restored file an owner other than himself, nor put it in a folder he may not
// write to: refused before the backup, where otherwise the whole backup and restore would run first.
struct PlainUserCase : NamedCase {
    const char* databaseFolderMode; // chmod of the database's folder
    const char* owner;              // chown of the database file
    const char* refusal;
};

class PlainUser : public DatabaseAloneRun, public testing::WithParamInterface<PlainUserCase> {};

TEST_P(PlainUser, IsRefusedAReplacementHeCannotMake) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the program as another user";
    int code = -1;
    for (const QString& entry : {folder.path(), data.path()})
        commandOutput("chmod", {"0777", entry});
    commandOutput("chmod", {"0666", database});
    commandOutput("chown", {GetParam().owner, database});
    commandOutput("chmod", {GetParam().databaseFolderMode, data.path()});
    const Outcome outcome =
        runThrough("runuser", {"-u", "nobody", "--", program, "--update", kServer, database, "SYSDBA", kAdminPassword});
    commandOutput("chmod", {"0700", data.path()}, &code);
    commandOutput("chown", {"root", database});

    EXPECT_EQ(outcome.exitCode, 3) << outcome.errors.toStdString();
    EXPECT_TRUE(outcome.errors.contains(GetParam().refusal)) << outcome.errors.toStdString();
    EXPECT_EQ(backups(), QStringList());
    expectUnchanged();
}

INSTANTIATE_TEST_SUITE_P(
    Replacements, PlainUser,
    testing::Values(PlainUserCase{"Root", "0777", "root",
                                  "Plik bazy danych należy do użytkownika root; odtworzonej bazie takiego właściciela "
                                  "może nadać tylko administrator systemu (root). Uruchom program jako root -"},
                    PlainUserCase{"AnotherUser", "0777", "daemon",
                                  "Plik bazy danych należy do użytkownika daemon; odtworzonej bazie takiego "
                                  "właściciela może nadać tylko administrator systemu (root). Uruchom program jako "
                                  "daemon lub root -"},
                    PlainUserCase{"AFolderHeMayNotWrite", "0755", "root", "ten użytkownik nie może tworzyć plików"}),
    CaseName{});

} // namespace
} // namespace akt::test
