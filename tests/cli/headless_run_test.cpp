// The real executable, started by an administrator or a scheduler without a display: --update and
// --update-list through the server on 127.0.0.1 with the real backup tool, then the databases, the
// backups, log.txt, historia/ and the report read back.
#include "tests/cli/headless_run.h"

namespace akt::test {
namespace {

// A version 3 database is updated once, then run again: the second run must read the new version
// and stop before it writes a backup, a history entry or a new log.txt.
TEST_F(HeadlessRun, UpdatesAVersionThreeDatabaseThenRefusesItAgain) {
    const QString database = path("firma.fdb");
    createVersioned(database, 3);

    const Outcome first = update(database);

    ASSERT_EQ(first.exitCode, 0) << first.errors.toStdString();
    // Standard output and log.txt are the same lines, the choice of the database included.
    EXPECT_EQ(runLog(), first.out);
    // Stops the test when fewer than three lines came out, so the check of the first three lines
    // compares a full prefix rather than a shorter list.
    ASSERT_GE(first.out.size(), 3);
    EXPECT_EQ(first.out.mid(0, 3), QStringList({"Podłączanie do bazy: " + kServer + ":" + database, "Połączono z bazą",
                                                "Wersja bazy danych:3"}));
    // Script names are taken from the progress lines; mid(17) drops the prefix "Przetwarzanie...
    // ", which is 13 letters, 3 dots and a space, so 17 characters.
    QStringList scripts;
    for (const QString& line : first.out)
        if (line.startsWith("Przetwarzanie... "))
            scripts << line.mid(17);
    // The expected order is the version's own script, then the ADR one, then the common one; the
    // dry-run test below shows the folders each comes from.
    EXPECT_EQ(scripts, QStringList({"10_TRZY", "20_ADR", "30_WSPOLNY"}));
    EXPECT_EQ(first.out.last(), "Baza odłączona");
    // The closing message is looked for in the errors stream, not in standard output.
    EXPECT_TRUE(first.errors.contains("Aktualizacja zakoczona")) << first.errors.toStdString();
    // Three scripts took the database from version 3 to 33, the version the second run must then
    // refuse.
    EXPECT_EQ(queryInt(database, "select dbver from t_program"), 33);
    EXPECT_EQ(queryInt(database, "select count(*) from t_log"), 2);
    ASSERT_EQ(backups().size(), 1);
    EXPECT_TRUE(restoresTo(backups().first(), 3, 0)) << "the backup holds the database as it was";
    ASSERT_EQ(history().size(), 1);
    // A history entry is named after the database file, and its bytes equal log.txt, so it holds
    // this run's log.
    EXPECT_TRUE(history().first().endsWith("_firma.fdb.txt"));
    EXPECT_EQ(fileBytes("historia/" + history().first()), fileBytes("log.txt"));

    // Kept so that the refused run can be shown to leave log.txt byte for byte as it was.
    const QByteArray logBefore = fileBytes("log.txt");
    const Outcome again = update(database);

    // Exit code 4 is the refusal of a version no script updates; the list test ends version 7 the
    // same way.
    EXPECT_EQ(again.exitCode, 4);
    EXPECT_TRUE(again.errors.contains("Tej wersji bazy nie możesz aktualizować")) << again.errors.toStdString();
    // The refused run's output ends with the version it read, then the refusal.
    EXPECT_EQ(again.out.mid(again.out.size() - 2),
              QStringList({"Wersja bazy danych:33", "Tej wersji bazy nie możesz aktualizować"}));
    EXPECT_EQ(backups().size(), 1) << "nothing backed up";
    EXPECT_EQ(history().size(), 1);
    EXPECT_EQ(fileBytes("log.txt"), logBefore);
    EXPECT_EQ(queryInt(database, "select dbver from t_program"), 33);
}

TEST_F(HeadlessRun, ADryRunListsWhatWouldRunAndChangesNothing) {
    const QString database = path("firma.fdb");
    createVersioned(database, 5);

    const Outcome outcome = update(database, {"--dry-run"});

    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    // indexOf gives -1 when the header is absent; the assertion then prints the whole output
    // instead of slicing from a bad index.
    const int listed = outcome.out.indexOf("Skrypty do wykonania (3):");
    ASSERT_GE(listed, 0) << outcome.out.join('\n').toStdString();
    // Each script line is two spaces, its name, two spaces and its file under DBSRC: the version
    // folder 5, the ADR folder, then the folder's root; the connection count follows the list.
    EXPECT_EQ(outcome.out.mid(listed + 1, 4),
              QStringList({"  10_PIEC  DBSRC/5/10_PIEC.SQL", "  20_ADR  DBSRC/ADR/20_ADR.SQL",
                           "  30_WSPOLNY  DBSRC/30_WSPOLNY.SQL", "Inne połączenia z bazą: 0"}));
    // Only the start of the disk-space line is compared, because its end depends on the machine's
    // disk.
    EXPECT_TRUE(outcome.out.last().startsWith("Miejsce na kopię bezpieczeństwa i odtworzenie na dysku "))
        << outcome.out.last().toStdString();
    // A dry run leaves no trace: no backup, no history entry, no log.txt, and the version stays 5.
    EXPECT_EQ(backups(), QStringList());
    EXPECT_EQ(history(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("log.txt")));
    EXPECT_EQ(queryInt(database, "select dbver from t_program"), 5);
}

TEST_F(HeadlessRun, ADatabaseHeldByAnotherConnectionIsLeftAlone) {
    const QString database = path("firma.fdb");
    createVersioned(database, 3);
    // A second SYSDBA attachment is held open for the whole update and dropped only after the run
    // returns, so the run must see exactly one other connection.
    Connection other(testClientLibrary());
    other.setTarget(Connection::targetFor(kServer, database));
    other.parameterLines() << "user_name=SYSDBA"
                           << "password=" + kAdminPassword;
    other.connect();

    const Outcome outcome = update(database);
    other.disconnect();

    // Exit code 3 with the other connection counted, and nothing backed up because the run stopped
    // first.
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_TRUE(outcome.errors.contains("Baza danych jest używana przez inne połączenia (1)"))
        << outcome.errors.toStdString();
    EXPECT_EQ(backups(), QStringList());
    EXPECT_EQ(queryInt(database, "select dbver from t_program"), 3);
}

TEST_F(HeadlessRun, AFailedScriptReturnsToTheBackupAndTheReportNamesIt) {
    script("DBSRC/ADR/20_ADR.SQL", "INSERT INTO t_log VALUES ('ADR1');\nINSERT INTO brak VALUES (1);\n");
    const QString database = path("firma.fdb");
    // One row before the update, so a count of 1 afterwards shows the row ADR1 went when the
    // backup was restored.
    createVersioned(database, 3, {"INSERT INTO t_log VALUES ('STARY')"});
    const QString reportFile = path("raport.json");

    // --return-on-failure asks for the restore from the backup, and --report for the JSON file
    // read below.
    const Outcome outcome = update(database, {"--return-on-failure", "--report", reportFile});

    EXPECT_EQ(outcome.exitCode, 2) << outcome.errors.toStdString();
    EXPECT_TRUE(outcome.out.contains("Baza danych przywrócona z kopii bezpieczeństwa."));
    EXPECT_EQ(runLog(), outcome.out);
    // As before the update.
    EXPECT_EQ(queryInt(database, "select dbver from t_program"), 3);
    EXPECT_EQ(queryInt(database, "select count(*) from t_log"), 1);

    QFile file(reportFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject report = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(report.value("database"), database);
    EXPECT_EQ(report.value("server"), kServer);
    EXPECT_EQ(report.value("versionBefore"), 3);
    // backups() gives file names, while the report holds the backup's full path in the folder.
    EXPECT_EQ(report.value("backup"), folder.filePath(backups().value(0)));
    EXPECT_EQ(report.value("returnedToBackup"), true);
    EXPECT_EQ(report.value("exitCode"), 2);
    EXPECT_GT(report.value("seconds").toDouble(), 0);
    const QJsonArray scripts = report.value("scripts").toArray();
    ASSERT_EQ(scripts.size(), 3);
    // The first script finished, the second failed, and the third was never started after the
    // failure.
    EXPECT_EQ(scripts[0].toObject().value("status"), "done");
    const QJsonObject failed = scripts[1].toObject();
    EXPECT_EQ(failed.value("name"), "20_ADR");
    EXPECT_EQ(failed.value("file"), folder.filePath("DBSRC/ADR/20_ADR.SQL"));
    EXPECT_EQ(failed.value("status"), "failed");
    EXPECT_EQ(failed.value("statements"), 1);
    EXPECT_EQ(failed.value("line"), 2);
    EXPECT_TRUE(failed.value("error").toString().contains("BRAK")) << failed.value("error").toString().toStdString();
    EXPECT_EQ(scripts[2].toObject().value("status"), "skipped");
}

TEST_F(HeadlessRun, AListUpdatesEachDatabaseAndEndsWithTheWorstOutcome) {
    // The list file has a comment line first and a blank line after each entry; three reports
    // below mean neither became a database entry.
    QByteArray list = "# trzy firmy\n";
    for (int version : {3, 5, 7}) {
        const QString database = path(QStringLiteral("v%1.fdb").arg(version));
        createVersioned(database, version);
        list += (kServer + ":" + database + "\n\n").toUtf8();
    }
    QFile listFile(path("bazy.txt"));
    ASSERT_TRUE(listFile.open(QIODevice::WriteOnly));
    listFile.write(list);
    listFile.close();
    const QString reportFile = path("raport.json");

    const Outcome outcome =
        run({"--update-list", listFile.fileName(), "--report", reportFile, "SYSDBA", kAdminPassword});

    // Outcomes 0, 0 and 4 make the run end with 4, the worst of them.
    EXPECT_EQ(outcome.exitCode, 4) << outcome.errors.toStdString();
    const int summary = outcome.out.indexOf("=== Podsumowanie");
    ASSERT_GE(summary, 0);
    // The summary gives one line per database in list order, with the version read, the result and
    // the code.
    EXPECT_EQ(outcome.out.mid(summary + 1),
              QStringList({kServer + ":" + path("v3.fdb") + "  wersja: 3  zaktualizowana  kod: 0",
                           kServer + ":" + path("v5.fdb") + "  wersja: 5  zaktualizowana  kod: 0",
                           kServer + ":" + path("v7.fdb") + "  wersja: 7  wersja nie do aktualizacji  kod: 4"}));
    EXPECT_EQ(queryInt(path("v3.fdb"), "select dbver from t_program"), 33);
    EXPECT_EQ(queryInt(path("v5.fdb"), "select dbver from t_program"), 55);
    EXPECT_EQ(queryInt(path("v7.fdb"), "select dbver from t_program"), 7);
    // The refused version 7 database adds no backup and no history entry, so two of each remain.
    EXPECT_EQ(backups().size(), 2);
    EXPECT_EQ(history().size(), 2);
    QFile file(reportFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // With a list, the report is an array of one object per database, in list order.
    const QJsonArray reports = QJsonDocument::fromJson(file.readAll()).array();
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports[2].toObject().value("exitCode"), 4);
    EXPECT_EQ(reports[2].toObject().value("versionBefore"), 7);
}

// Two programs from one folder at once: each keeps its own backup, each database its own rows.
TEST_F(HeadlessRun, TwoProgramsFromOneFolderKeepTwoBackups) {
    createVersioned(path("a.fdb"), 3, {"INSERT INTO t_log VALUES ('A')"});
    createVersioned(path("b.fdb"), 3, {"INSERT INTO t_log VALUES ('B')"});
    QProcess first;
    QProcess second;
    QElapsedTimer clock;
    clock.start();
    // Both programs start before either is waited for, so their runs overlap in the same folder.
    start(first, {"--update", kServer, path("a.fdb"), "SYSDBA", kAdminPassword});
    start(second, {"--update", kServer, path("b.fdb"), "SYSDBA", kAdminPassword});
    const Outcome a = finish(first, clock);
    const Outcome b = finish(second, clock);

    EXPECT_EQ(a.exitCode, 0) << a.errors.toStdString();
    EXPECT_EQ(b.exitCode, 0) << b.errors.toStdString();
    // Two backups in one folder mean the concurrent runs did not write to the same backup file.
    EXPECT_EQ(backups().size(), 2);
    // Each database keeps its own row and has none of the other's, so neither run's work reached
    // the other database.
    for (const auto& [name, own, foreign] : {std::tuple{"a.fdb", "A", "B"}, std::tuple{"b.fdb", "B", "A"}}) {
        EXPECT_EQ(queryInt(path(name), QByteArray("select count(*) from t_log where s = '") + own + "'"), 1);
        EXPECT_EQ(queryInt(path(name), QByteArray("select count(*) from t_log where s = '") + foreign + "'"), 0);
    }
}

// A backup tool that hangs (a damaged database, a disk that asks for the next volume): SIGTERM ends it
// and the program within seconds, and nothing of the backup is left.
TEST_F(HeadlessRun, SigtermDuringAHangingBackupEndsEverythingWithinSeconds) {
    const QString database = path("firma.fdb");
    createVersioned(database, 3);
    const QString pidFile = folder.filePath("gbak.pid");
    QFile tool(folder.filePath("gbak"));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    // It answers the question of its version, then hangs in the backup.
    tool.write("#!/bin/sh\ncase \"$1\" in -B) echo $$ > '" + QFile::encodeName(pidFile) +
               "'; exec sleep 600 ;; esac\n" + "exec '" + QFile::encodeName(QStandardPaths::findExecutable("gbak")) +
               "' \"$@\"\n");
    tool.close();
    // Without the owner's execute bit the script could not be started as a program.
    ASSERT_TRUE(tool.setPermissions(tool.permissions() | QFile::ExeOwner));

    QProcess process;
    QElapsedTimer clock;
    clock.start();
    start(process, {"--update", kServer, database, "SYSDBA", kAdminPassword});
    // Polls every 50 ms, for up to 60 s, until the backup step has started.
    while (!QFileInfo::exists(pidFile) && clock.elapsed() < 60000)
        QThread::msleep(50);
    ASSERT_TRUE(QFileInfo::exists(pidFile)) << "the backup tool never started";
    // A short pause lets the program settle into waiting on the hanging tool before the signal.
    QThread::msleep(200);
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    const Outcome outcome = finish(process, clock);

    EXPECT_LT(sinceSignal.elapsed(), 5000);
    EXPECT_EQ(outcome.exitCode, 3) << outcome.errors.toStdString();
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    // Signal 0 only tests whether the process exists; a nonzero result means the hanging tool is
    // gone.
    EXPECT_NE(::kill(static_cast<pid_t>(pid.readAll().trimmed().toInt()), 0), 0) << "gbak still runs";
    EXPECT_EQ(backups(), QStringList()) << "no partial backup";
    EXPECT_EQ(runLog().last(), "Przerwano wykonywanie kopii bezpieczeństwa - niedokończona kopia została usunięta, "
                               "baza danych nie została zmieniona.");
    EXPECT_EQ(queryInt(database, "select dbver from t_program"), 3);
}

} // namespace
} // namespace akt::test
