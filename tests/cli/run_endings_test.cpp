// Every way a run of the real executable ends is said as what it is: a killed run leaves a trace the next
// run finds, a run that ends before its first step still writes its own log, a server that never answers
// holds nobody for minutes, a dry run checks what the run checks, a report is made before the update, and
// credentials Firebird's own tools accept are accepted.
#include "tests/cli/headless_run.h"
#include "tests/common/case_name.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <csignal>

namespace akt::test {
namespace {

class RunEndings : public HeadlessRun {
protected:
    void TearDown() override {
        for (auto it = mounts.rbegin(); it != mounts.rend(); ++it)
            runs("umount", {"-l", *it});
        HeadlessRun::TearDown();
    }

    // A stand-in gbak beside the program that waits before the real one for the given step (-B or -r),
    // writing its process number where the test finds it.
    void slowBackupTool(const char* step) {
        QFile tool(folder.filePath("gbak"));
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        tool.write("#!/bin/sh\nif [ \"$1\" = \"" + QByteArray(step) + "\" ]; then echo $$ > '" +
                   QFile::encodeName(path("gbak.pid")) + "'; sleep 60; fi\nexec '" +
                   QFile::encodeName(QStandardPaths::findExecutable("gbak")) + "' \"$@\"\n");
        tool.close();
        ASSERT_TRUE(tool.setPermissions(tool.permissions() | QFile::ExeOwner));
    }

    // Starts --update and kills the program with SIGKILL once its output holds `marker` (and, with a slow
    // tool, once the tool waits), then ends the stand-in tool too.
    void killWhenSaid(const QString& database, const QByteArray& marker, bool waitForTool) {
        QProcess process;
        start(process, {"--update", kServer, database, "SYSDBA", kAdminPassword});
        QElapsedTimer clock;
        clock.start();
        QByteArray out;
        while (clock.elapsed() < 60000 &&
               !(out.contains(marker) && (!waitForTool || QFile::exists(path("gbak.pid"))))) {
            process.waitForReadyRead(50);
            out += process.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains(marker)) << out.toStdString();
        // What the line announces has begun by now.
        QThread::msleep(1000);
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished(10000);
        QFile pid(path("gbak.pid"));
        if (pid.open(QIODevice::ReadOnly))
            ::kill(static_cast<pid_t>(pid.readAll().trimmed().toInt()), SIGKILL);
        QFile::remove(path("gbak.pid"));
        QFile::remove(folder.filePath("gbak"));
    }

    // Waits for the program while this test's own events run (its silent server takes connections).
    Outcome waitProcessingEvents(QProcess& process, const QElapsedTimer& clock, qint64 limit) {
        while (process.state() != QProcess::NotRunning && clock.elapsed() < limit) {
            QCoreApplication::processEvents();
            process.waitForFinished(20);
        }
        if (process.state() != QProcess::NotRunning) {
            ADD_FAILURE() << "the program did not end";
            process.kill();
            process.waitForFinished();
        }
        return outcomeOf(process, clock);
    }

    QStringList leftoversBeside(const QString& database) const {
        return QFileInfo(database).absoluteDir().entryList({"odtw_*"}, QDir::Files);
    }

    QStringList mounts;
};

// Killed in the middle of a script: the next run says so before it starts, names the killed run's backup,
// and without being told to go on refuses with exit code 3; told to go on, it updates.
TEST_F(RunEndings, AKilledRunIsSaidByTheNextOneWithItsBackup) {
    const QString database = path("firma.fdb");
    createVersioned(database, 3);
    script("DBSRC/3/10_TRZY.SQL", "UPDATE t_program SET dbver = 33;\nCOMMIT;\nSET TERM ^ ;\n"
                                  "EXECUTE BLOCK AS DECLARE i BIGINT = 0; BEGIN WHILE (i < 300000000) DO i = i + 1; "
                                  "END^\nSET TERM ; ^\n");
    killWhenSaid(database, "Przetwarzanie... 10_TRZY", false);
    ASSERT_EQ(backups().size(), 1);
    const QString killedBackup = folder.filePath(backups().first());
    EXPECT_EQ(queryInt(database, "select dbver from t_program"), 33) << "half updated";

    const Outcome refused = update(database);
    EXPECT_EQ(refused.exitCode, 3) << refused.errors.toStdString();
    const QString said = refused.out.join('\n');
    EXPECT_TRUE(said.contains("Poprzednia aktualizacja tej bazy danych nie została zakończona - program przerwano"))
        << said.toStdString();
    EXPECT_TRUE(said.contains("Kopia bezpieczeństwa sprzed tamtej aktualizacji: " + killedBackup))
        << said.toStdString();
    EXPECT_TRUE(said.contains("Aktualizacja nie została rozpoczęta - baza danych nie została zmieniona."));
    EXPECT_EQ(backups().size(), 1) << "nothing backed up";
    EXPECT_EQ(runLog(), refused.out) << "the refused run's own log";

    // Told to go on, the run finds the version the killed run committed, one no script updates, and says
    // that; the killed program's attachment is gone from the server.
    const Outcome again = update(database, {"--continue-interrupted"});
    EXPECT_EQ(again.exitCode, 4) << again.errors.toStdString();
    EXPECT_TRUE(again.out.join('\n').contains("Poprzednia aktualizacja tej bazy danych nie została zakończona"));
    EXPECT_EQ(queryInt(database, "select count(*) from mon$attachments where mon$attachment_id <> current_connection "
                                 "and mon$system_flag = 0"),
              0);
    // Once a run went on after it, the killed run is not said again.
    const Outcome third = update(database);
    EXPECT_EQ(third.exitCode, 4);
    EXPECT_FALSE(third.out.join('\n').contains("Poprzednia aktualizacja")) << third.out.join('\n').toStdString();
}

// Killed while gbak restores: the database stays shut down, and the restore's file stays beside it. The
// next run, told to go on, brings the database back online, removes the dead run's file, and updates.
TEST_F(RunEndings, AKilledRestoreIsCleanedUpByTheNextRun) {
    const QString database = path("firma.fdb");
    createVersioned(database, 3, {"INSERT INTO t_log VALUES ('STARY')"});
    slowBackupTool("-r");
    killWhenSaid(database, "Rozpoczynam Odtwarzanie", true);
    const QStringList left = leftoversBeside(database);
    ASSERT_EQ(left.size(), 1) << "the restore's file is left by the killed run";

    const Outcome outcome = update(database, {"--continue-interrupted"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString() << outcome.out.join('\n').toStdString();
    const QString said = outcome.out.join('\n');
    EXPECT_TRUE(said.contains("Tamten przebieg wyłączył bazę danych (shutdown); dalsza aktualizacja ją włączy."))
        << said.toStdString();
    EXPECT_TRUE(said.contains("Baza danych wyłączona przez przerwany przebieg została włączona."));
    EXPECT_TRUE(said.contains("Usunięto plik niedokończonego odtwarzania z przerwanego przebiegu: " +
                              QFileInfo(database).absolutePath() + "/" + left.first()))
        << said.toStdString();
    EXPECT_EQ(leftoversBeside(database), QStringList());
    EXPECT_EQ(queryInt(database, "select dbver from t_program"), 33);
    EXPECT_EQ(queryInt(database, "select count(*) from t_log where s = 'STARY'"), 1);
}

// A run that cannot even connect writes its own log, so log.txt never shows an earlier run instead.
TEST_F(RunEndings, ARunThatCannotConnectWritesItsOwnLog) {
    const QString database = path("firma.fdb");
    createVersioned(database, 3);
    ASSERT_EQ(update(database).exitCode, 0);
    const QStringList before = history();

    const Outcome failed = update(path("brak.fdb"));
    EXPECT_EQ(failed.exitCode, 3);
    EXPECT_EQ(runLog(), failed.out);
    EXPECT_TRUE(runLog().first().startsWith("Podłączanie do bazy: " + kServer + ":" + path("brak.fdb")));
    EXPECT_EQ(history().size(), before.size() + 1);
}

// A server that takes the connection and never answers: the run gives up after the bound it names, and a
// request to end the program ends it at once; in each way a run reaches a server: an update, a list of
// databases (each entry within the bound), and create mode, whose CREATE DATABASE takes no timeout of its
// own.
struct SilentCase : NamedCase {
    enum class Mode { Update, List, Create } mode;
    int databases; // how many the run tries
};

class SilentServer : public RunEndings, public testing::WithParamInterface<SilentCase> {
protected:
    QStringList arguments(const QString& server) {
        const QString database = path("firma.fdb");
        switch (GetParam().mode) {
        case SilentCase::Mode::Update:
            return {"--update", server, database, "SYSDBA", kAdminPassword};
        case SilentCase::Mode::List: {
            QFile list(path("bazy.txt"));
            EXPECT_TRUE(list.open(QIODevice::WriteOnly));
            list.write(QFile::encodeName(server + ":" + database + "\n" + server + ":" + path("druga.fdb") + "\n"));
            return {"--update-list", list.fileName(), "SYSDBA", kAdminPassword};
        }
        case SilentCase::Mode::Create:
            break;
        }
        return {server, path("nowa.fdb"), "SYSDBA", kAdminPassword, "T"};
    }
};

TEST_P(SilentServer, HoldsNobodyForMinutes) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    std::vector<QTcpSocket*> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { held.push_back(silent.nextPendingConnection()); });
    const QString server = QStringLiteral("127.0.0.1/%1").arg(silent.serverPort());

    QProcess process;
    QElapsedTimer clock;
    clock.start();
    start(process, arguments(server));
    const Outcome timedOut = waitProcessingEvents(process, clock, 120000);
    const QString said = timedOut.out.join('\n') + '\n' + timedOut.errors;
    EXPECT_EQ(timedOut.exitCode, 3) << said.toStdString();
    EXPECT_LT(timedOut.milliseconds, GetParam().databases * 20000);
    EXPECT_EQ(said.count("Serwer bazy danych nie odpowiedział w ciągu 15 s"), GetParam().databases)
        << said.toStdString();

    QProcess ended;
    QElapsedTimer sinceStart;
    sinceStart.start();
    start(ended, arguments(server));
    while (sinceStart.elapsed() < 1000) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ::kill(static_cast<pid_t>(ended.processId()), SIGTERM);
    const Outcome outcome = waitProcessingEvents(ended, sinceSignal, 30000);
    const qint64 afterSignal = outcome.milliseconds;
    EXPECT_LT(afterSignal, 2000) << "ended " << afterSignal << " ms after SIGTERM";
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_TRUE((outcome.out.join('\n') + outcome.errors)
                    .contains("Przerwano łączenie z bazą danych na żądanie zakończenia programu"))
        << outcome.out.join('\n').toStdString() << outcome.errors.toStdString();
    EXPECT_FALSE(QFile::exists(path("nowa.fdb")));
}

INSTANTIATE_TEST_SUITE_P(Runs, SilentServer,
                         testing::Values(SilentCase{"Update", SilentCase::Mode::Update, 1},
                                         SilentCase{"ListOfTwo", SilentCase::Mode::List, 2},
                                         SilentCase{"CreateMode", SilentCase::Mode::Create, 1}),
                         CaseName{});

// The program folder on a read-only file system, and no state folder of the user's to go to instead (its
// place is inside that file system): the dry run says what the run would, with its code.
TEST_F(RunEndings, ADryRunOnAReadOnlyProgramFolderEndsAsTheRunWould) {
    const QString database = path("firma.fdb");
    createVersioned(database, 3);
    if (!runs("mount", {"--bind", folder.path(), folder.path()})) {
        if (qgetenv("CI") == "true")
            FAIL() << "mount --bind is refused here";
        GTEST_SKIP() << "mount --bind is refused here";
    }
    mounts << folder.path();
    ASSERT_TRUE(runs("mount", {"-o", "remount,bind,ro", folder.path()}));

    environment << "XDG_STATE_HOME=" + folder.filePath("stan");
    const Outcome dry = update(database, {"--dry-run"});
    EXPECT_EQ(dry.exitCode, 3) << dry.out.join('\n').toStdString();
    EXPECT_TRUE(dry.out.join('\n').contains("Nie można utworzyć pliku kopii bezpieczeństwa w folderze programu"))
        << dry.out.join('\n').toStdString();
    const Outcome real = update(database);
    EXPECT_EQ(real.exitCode, 3);
    EXPECT_EQ(queryInt(database, "select dbver from t_program"), 3);
}

// A report that cannot be written is found before the update: nothing is backed up or changed.
TEST_F(RunEndings, AReportIntoAMissingFolderIsRefusedBeforeTheUpdate) {
    const QString database = path("firma.fdb");
    createVersioned(database, 3);
    const Outcome outcome = update(database, {"--report", path("brak/raport.json")});
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_TRUE(outcome.errors.contains("Raport nie może zostać zapisany - aktualizacja nie została rozpoczęta."))
        << outcome.errors.toStdString();
    EXPECT_EQ(backups(), QStringList());
    EXPECT_EQ(queryInt(database, "select dbver from t_program"), 3);

    // An earlier night's report is replaced as the run begins, whatever happens after.
    QFile old(path("raport.json"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("{\"exitCode\": 0}");
    old.close();
    const Outcome cut = update(path("brak.fdb"), {"--report", path("raport.json")});
    EXPECT_EQ(cut.exitCode, 3);
    QFile report(path("raport.json"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(report.readAll()).object().value("exitCode").toInt(), 3);
}

// A user and a password with Polish letters, as isql takes them: the update logs in.
TEST_F(RunEndings, PolishLettersInTheUserAndThePasswordLogIn) {
    const QString database = path("firma.fdb");
    createVersioned(database, 3);
    const QByteArray user = "\"ŻÓŁW_AKT\"";
    const QByteArray create = "CREATE USER " + user + " PASSWORD 'zaż ółć';\nCOMMIT;\nGRANT ALL ON t_program TO " +
                              user + ";\nGRANT ALL ON t_log TO " + user + ";\nGRANT CREATE DATABASE TO USER " + user +
                              ";\nCOMMIT;\n";
    // As an administrator makes such a user: through a UTF8 connection.
    runs("isql-fb", {"-q", "-ch", "UTF8", "-user", "SYSDBA", "-password", kAdminPassword, kServer + ":" + database},
         "DROP USER " + user + ";\nCOMMIT;\n");
    ASSERT_TRUE(
        runs("isql-fb",
             {"-q", "-bail", "-ch", "UTF8", "-user", "SYSDBA", "-password", kAdminPassword, kServer + ":" + database},
             create));
    ASSERT_TRUE(runs("isql-fb", {"-q", "-bail", "-user", "ŻÓŁW_AKT", "-password", "zaż ółć", kServer + ":" + database},
                     "SELECT COUNT(*) FROM t_program;\n"))
        << "isql itself logs in";

    const Outcome outcome = run({"--update", kServer, database, "ŻÓŁW_AKT", "zaż ółć"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.out.join("\n").toStdString() << "\n" << outcome.errors.toStdString();
    EXPECT_EQ(queryInt(database, "select dbver from t_program"), 33);

    // Create mode as that user, through the server: the new database is his, and he connects to it (this
    // folder's scripts are for an existing database: they stop at their first statement).
    const Outcome created = run({kServer, path("nowa.fdb"), "ŻÓŁW_AKT", "zaż ółć", "T"});
    EXPECT_TRUE(created.out.mid(0, 3).contains("Połączono z bazą")) << created.out.join("\n").toStdString();
    EXPECT_EQ(queryInt(path("nowa.fdb"), "select count(*) from mon$database where mon$owner = 'ŻÓŁW_AKT'"), 1);
    runs("isql-fb", {"-q", "-ch", "UTF8", "-user", "SYSDBA", "-password", kAdminPassword, kServer + ":" + database},
         "DROP USER " + user + ";\nCOMMIT;\n");
}

} // namespace
} // namespace akt::test
