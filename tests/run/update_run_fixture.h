#pragma once

// Update mode through the server on 127.0.0.1: a program folder with scripts for every version, a
// database of the version a test asks for, and the database picked in the file dialog.
#include "tests/common/firebird_test_support.h"
#include "tests/run/run_fixture.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTime>

namespace akt::test {

inline const QString kServer = QStringLiteral("127.0.0.1");
inline const QDateTime kRunTime(QDate(2009, 6, 5), QTime(14, 30, 12));
inline const QString kNotice =
    QStringLiteral("Program automatycznie nie mógł wykonać konwersji danych ze starej bazy.\r\n"
                   "Proszę o kontakt z firmą Wendaphor w celu aktualizacji bazy danych do "
                   "najnowszej struktury.");

inline const QString kReturnQuestion =
    QStringLiteral("Przywrócić bazę danych z kopii bezpieczeństwa wykonanej przed aktualizacją?");
inline const QString kReturned = QStringLiteral("Baza danych przywrócona z kopii bezpieczeństwa.");
inline const QString kPartlyUpdated =
    QStringLiteral("Aktualizacja nie została dokończona - baza danych może być zaktualizowana tylko częściowo. Kopia "
                   "bezpieczeństwa sprzed aktualizacji: ");

class UpdateRunTest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        requireTestServer();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Folders of every version, so a listing shows which version's scripts were taken.
        script("DBSRC/1/10_JEDEN.SQL", "UPDATE t_program SET dbver = 11;\n");
        script("DBSRC/3/10_TRZY.SQL", "UPDATE t_program SET dbver = 33;\n");
        script("DBSRC/5/10_PIEC.SQL", "UPDATE t_program SET dbver = 55;\n");
        script("DBSRC/ADR/20_ADR.SQL", "INSERT INTO t_log VALUES ('ADR');\n");
        script("DBSRC/30_WSPOLNY.SQL", "INSERT INTO t_log VALUES ('WSPOLNY');\nCOMMIT;\n");
        database = data.path() + QStringLiteral("/stara.fdb");
    }

    QString databasePath() const { return database; }

    // A database made by the server, holding t_program with the version (no row for version 0).
    // `more` statements follow.
    void createVersioned(int version, const QStringList& more = {}) {
        QStringList statements = {"CREATE TABLE t_program (dbver INTEGER)", "CREATE TABLE t_log (s VARCHAR(20))"};
        if (version != 0)
            statements << QStringLiteral("INSERT INTO t_program VALUES (%1)").arg(version);
        createServerDatabase(databasePath(), statements + more);
    }

    // Update mode on the server with the database picked in the file dialog.
    void pick() {
        show({kServer, QString(), QStringLiteral("SYSDBA"), kAdminPassword});
        form->setClock(std::make_unique<FixedClock>(kRunTime));
        auto recording = std::make_unique<RecordingRunner>(view);
        runner = recording.get();
        form->setProgramRunner(std::move(recording));
        view.openDialogAnswers.push_back(databasePath());
        form->cxtxtNowaBazaPropertiesButtonClick();
    }

    int serverInt(const QByteArray& query) { return queryInt(kServer, databasePath(), query); }
    QString backupPath() const { return folder() + QStringLiteral("Kopia_20090605_143012.fbk"); }

    // The restore parameters of the run's stream up to the new file's name, which is random.
    QString streamedRestoreParametersHead() const {
        return "-r -REP -user SYSDBA -pas plumbjoin \"stdin\" \"" + QFileInfo(database).absolutePath() + "/odtw_";
    }
    // The restore parameters from the backup file (the way back) up to the new file's name: "-r -REP ...
    // backup" and the database's folder with the file's first letters.
    QString restoreParametersHead() const {
        return "-r -REP -user SYSDBA -pas plumbjoin \"" + backupPath() + "\" \"" + QFileInfo(database).absolutePath() +
               "/odtw_";
    }
    // The log says the backup and the restore as it always has, in their order, whichever way they ran.
    void expectBackupAndRestoreLogged() const {
        const QStringList& log = view.log.lines();
        const qsizetype first = log.indexOf("Rozpoczynam wykonanie kopii bezpieczestwa ...");
        ASSERT_GE(first, 0) << log.join('\n').toStdString();
        EXPECT_EQ(log.mid(first, 5),
                  QStringList({"Rozpoczynam wykonanie kopii bezpieczestwa ...", "Kopia zapisana - " + backupPath(),
                               "Rozpoczynam Odtwarzanie z kopi bezpieczestwa ...", "Kopia Odtworzona - " + backupPath(),
                               QString(59, '+')}));
    }
    // The files of historia/ beside the program, by name.
    QStringList historyFiles() const { return QDir(folder() + "historia").entryList(QDir::Files, QDir::Name); }
    QByteArray historyBytes(const QString& name) const {
        QFile file(folder() + "historia/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Files a restore left in the database's folder.
    QStringList restoreLeftovers() const {
        return QDir(QFileInfo(database).absolutePath()).entryList({"odtw_*"}, QDir::Files | QDir::Hidden);
    }

    QString database; // the database file, in `data` unless a test puts it elsewhere
    RecordingRunner* runner = nullptr;
};

} // namespace akt::test
