// Failed updates through the real executable, with real faults: whatever step fails once the scripts have
// begun (a statement on a disk that fills, the final commit refused by a trigger, the rollback and the
// disconnect after it), the run ends with exit code 2, says that the database may be half updated and
// names the backup; with --return-on-failure it goes back to the backup, or says why it cannot.
#include "tests/cli/headless_run.h"
#include "tests/common/case_name.h"

namespace akt::test {
namespace {

const QString kPartlyUpdated = QStringLiteral("Aktualizacja nie została dokończona - baza danych może być "
                                              "zaktualizowana tylko częściowo. Kopia bezpieczeństwa sprzed "
                                              "aktualizacji: ");

// Firebird's full validation of the database, less its warnings (pages a write refused on a full disk left
// unused lose room, not data): empty when the database has no error.
QString validationErrors(const QString& database) {
    QProcess gfix;
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    gfix.start("gfix", {"-v", "-full", "-n", "-user", "SYSDBA", "-password", kAdminPassword, kServer + ":" + database});
    gfix.waitForFinished(120000);
    QStringList errors;
    for (const QString& line : QString::fromLocal8Bit(gfix.readAll()).split('\n', Qt::SkipEmptyParts))
        if (!line.startsWith("Summary of validation errors") && !line.contains("warnings"))
            errors << line.trimmed();
    return errors.join('\n');
}

class FailedUpdate : public HeadlessRun {
protected:
    void TearDown() override {
        if (!disk.isEmpty())
            runs("umount", {"-l", disk});
        HeadlessRun::TearDown();
    }

    // The database on a tmpfs of its own, with room for the restore's copy and little more.
    void databaseOnSmallDisk() {
        disk = path("dysk");
        ASSERT_TRUE(QDir().mkpath(disk));
        if (!runs("mount", {"-t", "tmpfs", "-o", "size=4m", "tmpfs", disk})) {
            disk.clear();
            if (qgetenv("CI") == "true")
                FAIL() << "mount -t tmpfs is refused here";
            GTEST_SKIP() << "mount -t tmpfs is refused here";
        }
        database = disk + "/firma.fdb";
        createVersioned(database, 3, {"INSERT INTO t_log VALUES ('STARY')"});
    }

    void expectFailedUpdateSaid(const Outcome& outcome) {
        EXPECT_EQ(outcome.exitCode, 2) << outcome.errors.toStdString();
        ASSERT_EQ(backups().size(), 1);
        EXPECT_TRUE(runLog().contains(kPartlyUpdated + folder.filePath(backups().first())))
            << runLog().join('\n').toStdString();
        EXPECT_TRUE(outcome.errors.contains("Program automatycznie nie mógł wykonać konwersji danych"))
            << outcome.errors.toStdString();
        EXPECT_TRUE(restoresTo(backups().first(), 3, 1)) << "the backup is the database before the run";
        EXPECT_EQ(validationErrors(database), QString());
    }

    QJsonObject report() const { return QJsonDocument::fromJson(fileBytes("raport.json")).object(); }

    QString disk;
    QString database;
};

// The scripts fill the database's disk: a statement fails with the system's words, the rest is skipped, and
// what the run could not commit or roll back is cut off with the connection.
TEST_F(FailedUpdate, ADiskThatFillsDuringTheScripts) {
    databaseOnSmallDisk();
    if (IsSkipped() || HasFatalFailure())
        return;
    script("DBSRC/3/10_TRZY.SQL",
           "UPDATE t_program SET dbver = 33;\nCREATE TABLE t_duzo (s VARCHAR(8000));\nSET TERM ^ ;\n"
           "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 100000) DO BEGIN "
           "INSERT INTO t_duzo VALUES (RPAD('x', 8000, 'x')); i = i + 1; END END^\nSET TERM ; ^\n");

    const Outcome outcome = update(database, {"--report", folder.filePath("raport.json")});

    expectFailedUpdateSaid(outcome);
    EXPECT_TRUE(runLog().join('\n').contains("space")) << runLog().join('\n').toStdString();
    EXPECT_FALSE(report().value("returnedToBackup").toBool());
    EXPECT_EQ(report().value("exitCode").toInt(), 2);
}

TEST_F(FailedUpdate, ADiskThatFillsWhenTheWayBackNeedsRoomSaysSo) {
    databaseOnSmallDisk();
    if (IsSkipped() || HasFatalFailure())
        return;
    script("DBSRC/3/10_TRZY.SQL",
           "UPDATE t_program SET dbver = 33;\nCOMMIT;\nCREATE TABLE t_duzo (s VARCHAR(8000));\nSET TERM ^ ;\n"
           "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 100000) DO BEGIN "
           "INSERT INTO t_duzo VALUES (RPAD('x', 8000, 'x')); i = i + 1; END END^\nSET TERM ; ^\n");

    const Outcome outcome = update(database, {"--return-on-failure", "--report", folder.filePath("raport.json")});

    expectFailedUpdateSaid(outcome);
    const QString log = runLog().join("\n");
    if (report().value("returnedToBackup").toBool()) {
        EXPECT_EQ(queryInt(database, "select dbver from t_program"), 3);
    } else {
        EXPECT_TRUE(
            log.contains("Nie można przywrócić bazy danych z kopii bezpieczeństwa: za mało miejsca na dysku " + disk))
            << log.toStdString();
        EXPECT_TRUE(log.contains("Kopia bezpieczeństwa: " + folder.filePath(backups().first()))) << log.toStdString();
        EXPECT_EQ(queryInt(database, "select dbver from t_program"), 33) << "half updated, as said";
    }
}

// The last commit is refused by the database's own trigger: exit code 2, and the way back returns the
// database to its state before the run.
TEST_F(FailedUpdate, AFinalCommitRefusedByATrigger) {
    database = path("firma.fdb");
    createVersioned(database, 3, {"INSERT INTO t_log VALUES ('STARY')"});
    script("DBSRC/3/10_TRZY.SQL", "UPDATE t_program SET dbver = 33;\nCOMMIT;\n"
                                  "CREATE EXCEPTION e_odmowa 'Odmowa zatwierdzenia';\nSET TERM ^ ;\n"
                                  "CREATE TRIGGER t_zatwierdzenie ON TRANSACTION COMMIT AS BEGIN\n"
                                  "  IF (EXISTS (SELECT 1 FROM t_log WHERE s = 'ODMOWA')) THEN EXCEPTION e_odmowa;\n"
                                  "END^\nSET TERM ; ^\nINSERT INTO t_log VALUES ('ODMOWA');\n");

    const Outcome outcome = update(database, {"--return-on-failure", "--report", folder.filePath("raport.json")});

    expectFailedUpdateSaid(outcome);
    EXPECT_TRUE(runLog().contains("Odmowa zatwierdzenia")) << runLog().join('\n').toStdString();
    EXPECT_TRUE(report().value("returnedToBackup").toBool());
    EXPECT_EQ(queryInt(database, "select dbver from t_program"), 3);
    EXPECT_EQ(queryInt(database, "select count(*) from t_log"), 1);
}

} // namespace
} // namespace akt::test
