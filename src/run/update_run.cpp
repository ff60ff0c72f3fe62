// The update run `aktualizuj`: create the database, or back it up and restore it (into a new file that
// then replaces the database), then run every listed script in list order and save the log.
#include "run/aktualizacja_unit.h"

#include "run/backup_room.h"
#include "run/backup_tool.h"
#include "support/error_text.h"
#include "support/file_replacement.h"
#include "update/catalogue/script_list.h"
#include "update/database/database_session.h"
#include "update/database/other_attachments.h"
#include "update/executor/script_executor.h"
#include "update/firebird/database_error.h"
#include "update/firebird/transaction.h"
#include "update/parser/script_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace akt {
namespace {

const QString kRunFailed = QStringLiteral("Błąd wykonania skryptu. Przerywam działanie.");
const QString kReturnQuestion =
    QStringLiteral("Przywrócić bazę danych z kopii bezpieczeństwa wykonanej przed aktualizacją?");
const QString kReturned = QStringLiteral("Baza danych przywrócona z kopii bezpieczeństwa.");

} // namespace

void TFRM_aktualizacja::aktualizuj(const QString& serwer, const QString& baza, const QString& user,
                                   const QString& pass) {
    // The window pumps messages during a run: a second start would run inside the first.
    if (running())
        return;
    outcome_ = RunOutcome::Running;
    scriptStoppedEarly_ = false;
    stopAsked_ = false;
    const bool startWasEnabled = view.startEnabled();
    // Start and the path box's button stay off for the run: the loop walks the list as it was when
    // the run began, and a new database choice would rebuild it underneath.
    view.setStartEnabled(false);
    view.setPathEnabled(false);

    runStart_ = clock_->now();
    historyFile_.clear();
    historyDatabase_ = baza;
    view.clearLog();
    view.setCloseEnabled(false);
    RunOutcome outcome = RunOutcome::CutShort;
    const RunValues run{serwer, baza, user, pass};
    try {
        outcome = runSteps(run);
    } catch (const std::exception& error) {
        handleRunError(errorText(error));
    } catch (...) {
        handleRunError(QStringLiteral("Nieznany błąd"));
    }
    endRun(outcome, startWasEnabled, run);
}

RunOutcome TFRM_aktualizacja::runSteps(const RunValues& run) {
    const bool createMode = view.makeDatabaseChecked();
    if (createMode ? !createDatabase(run) : !backUpAndRestore(run)) {
        endCutShort();
        return RunOutcome::CutShort;
    }
    if (!ConnectDatabase(IBDatabase, view, run.serwer, run.baza, run.user, pass)) {
        endCutShort();
        return RunOutcome::CutShort;
    }

    ScriptList& list = view.scriptList();
    const int count = list.count();
    bool interrupted = false;
    for (int index = 0; index < count && !interrupted; ++index) {
        runScript(index, list.entry(index));
        interrupted = view.terminating();
    }

    if (interrupted)
        rollBackInterruptedWork();
    else
        commitRemainingWork();
    DisconnectDatabase(IBDatabase);
    view.appendLog(QStringLiteral("Baza odłączona"));
    saveLogFiles();
    if (interrupted)
        return RunOutcome::CutShort;
    return scriptStoppedEarly_ ? RunOutcome::ScriptStopped : RunOutcome::Complete;
}

// Disconnecting would commit what the last scripts left open, but it cannot say when that fails: the
// engine refuses a commit (a commit trigger, a full disk) and the rows are gone. Committing here first
// lets the run report it like a failed statement.
void TFRM_aktualizacja::commitRemainingWork() {
    Transaction& transaction = IBDatabase.defaultTransaction();
    try {
        transaction.commit();
    } catch (const DatabaseError& error) {
        rollBackQuietly(transaction);
        stop = true;
        scriptStoppedEarly_ = true;
        view.appendLog(QStringLiteral("Nie udało się zatwierdzić zmian na końcu przetwarzania - zmiany jeszcze "
                                      "niezatwierdzone zostały wycofane:"));
        view.appendLog(errorText(error));
        view.setLogRed();
    }
}

// The program is asked to end in the middle of the scripts: nothing the unfinished script left open is
// committed, and the log says so.
void TFRM_aktualizacja::rollBackInterruptedWork() {
    view.appendLog(QStringLiteral("Przerwano na żądanie zakończenia programu - zmiany jeszcze niezatwierdzone "
                                  "zostały wycofane"));
    // A cancel request sent to stop a long statement may still be pending on the attachment and fail
    // the first call; disconnecting would commit a transaction left active.
    Transaction& transaction = IBDatabase.defaultTransaction();
    rollBackQuietly(transaction);
    rollBackQuietly(transaction);
}

void TFRM_aktualizacja::rollBackQuietly(Transaction& transaction) {
    try {
        transaction.rollback();
    } catch (const DatabaseError&) {
        // Disconnecting ends the transaction in any case; the error that matters has been logged.
    }
}

bool TFRM_aktualizacja::createDatabase(const RunValues& run) {
    view.appendLog(QStringLiteral("Tworzenie bazy: ") + run.serwer + QLatin1Char(':') + run.baza);
    // Only a local file is ours to look at; on a server the path is the server's.
    const bool localFile = run.serwer.trimmed().isEmpty();
    const QFileInfo file(run.baza);
    const bool existedBefore = localFile && (file.exists() || file.isSymLink());
    if (DataBaseCreate(IBDatabase, view, Connection::targetFor(run.serwer, run.baza), run.user, run.pass))
        return true;
    // A creation that failed half way (a full disk) leaves a file the next attempt would refuse to overwrite.
    if (localFile && !existedBefore && QFileInfo::exists(run.baza)) {
        if (QFile::remove(run.baza))
            view.appendLog(QStringLiteral("Usunięto niedokończony plik bazy: ") + run.baza);
        else
            view.appendLog(QStringLiteral("Nie usunięto niedokończonego pliku bazy: ") + run.baza);
    }
    return false;
}

// A restore over a database that others hold open fails, after the backup and with an alarming text; the
// choice of the database left this connection open, so the others can be counted first.
bool TFRM_aktualizacja::databaseInUse() {
    int others = 0;
    otherAttachments_ = -1;
    try {
        others = otherAttachments_ = otherAttachments(IBDatabase);
    } catch (const std::exception& error) {
        // Without the count nobody knows whether the restore would replace a database others still use.
        refuseBackup(QStringLiteral("Nie udało się sprawdzić, czy baza danych jest używana przez inne połączenia - "
                                    "baza danych nie została zmieniona:\r\n") +
                     errorText(error));
        return true;
    }
    if (others == 0)
        return false;
    refuseBackup(QStringLiteral("Baza danych jest używana przez inne połączenia (%1). Zamknij programy "
                                "korzystające z bazy i spróbuj ponownie.")
                     .arg(others));
    return true;
}

// What the backup and the restore need, checked while nothing has been touched yet: a refusal here
// leaves the database and the program folder as they were.
bool TFRM_aktualizacja::readyForBackup(const RunValues& run) {
    const QFileInfo database(run.baza);
    // The backup tool opens the file itself, and the restore's new file goes beside it.
    if (!database.isFile()) {
        refuseBackup(QStringLiteral("Nie znaleziono pliku bazy danych na tym komputerze: ") + run.baza +
                     QStringLiteral(" - baza danych nie została zmieniona."));
        return false;
    }
    if (!fitsBackupTool(run.baza) || !fitsBackupTool(restoreFileNameLike(database.canonicalFilePath()))) {
        refuseBackup(QStringLiteral("Ścieżka bazy danych jest za długa dla programu gbak (przyjmuje ścieżki do %1 "
                                    "bajtów): ")
                         .arg(kBackupToolPathLimit) +
                     run.baza + QStringLiteral(" - baza danych nie została zmieniona."));
        return false;
    }
    if (databaseInUse())
        return false;
    if (const std::optional<RoomShortage> shortage = missingBackupRoom(programFolder, database.canonicalFilePath())) {
        refuseBackup(roomShortageText(*shortage));
        return false;
    }
    return !backupToolCannotRead(locateBackupTool(programFolder));
}

bool TFRM_aktualizacja::checkBeforeBackup() {
    return readyForBackup(RunValues{serwer, baza, user, pass});
}

// A step refused before anything was touched: logged, and told to whoever can still read it.
void TFRM_aktualizacja::refuseBackup(const QString& text) {
    view.appendLog(text);
    // When the application is ending there is nobody left to answer a dialog.
    if (!view.terminating())
        view.plainMessage(text);
}

bool TFRM_aktualizacja::backUpAndRestore(const RunValues& run) {
    if (!readyForBackup(run))
        return false;
    if (view.terminating()) {
        view.appendLog(QStringLiteral("Przerwano przed wykonaniem kopii bezpieczeństwa - baza danych nie została "
                                      "zmieniona."));
        return false;
    }
    // The database choice left the connection open; the backup tool opens the file itself.
    DisconnectDatabase(IBDatabase);
    const QString backupTool = locateBackupTool(programFolder);
    if (!backUp(backupTool, run))
        return false;
    if (stopAsked_ || view.terminating()) {
        view.appendLog(QStringLiteral("Przerwano przed odtwarzaniem z kopii bezpieczeństwa - baza danych nie została "
                                      "zmieniona. Kopia bezpieczeństwa: ") +
                       nazwakopii);
        return false;
    }
    if (!restore(backupTool, run))
        return false;
    view.appendLog(QStringLiteral("Kopia Odtworzona - ") + nazwakopii);
    view.appendLog(QString(59, QLatin1Char('+')));
    return true;
}

bool TFRM_aktualizacja::backUp(const QString& backupTool, const RunValues& run) {
    QString reason;
    nazwakopii = reserveBackupFile(programFolder, clock_->now(), reason);
    if (nazwakopii.isEmpty()) {
        refuseBackup(QStringLiteral("Nie można utworzyć pliku kopii bezpieczeństwa w folderze programu (") + reason +
                     QStringLiteral(") - baza danych nie została zmieniona."));
        return false;
    }
    if (!fitsBackupTool(nazwakopii)) {
        dropBackupFile();
        refuseBackup(QStringLiteral("Ścieżka kopii bezpieczeństwa jest za długa dla programu gbak (przyjmuje ścieżki "
                                    "do %1 bajtów): ")
                         .arg(kBackupToolPathLimit) +
                     programFolder + QStringLiteral(" - baza danych nie została zmieniona."));
        return false;
    }
    view.appendLog(QStringLiteral("Rozpoczynam wykonanie kopii bezpieczestwa ..."));
    const RunResult result = runBackupTool(BackupStep::Backup, backupTool, backupParameters(run.baza, nazwakopii));
    // A half-written copy is no copy: nobody may later restore from it.
    if (result.stopped || (stopAsked_ && !result.finished)) {
        dropBackupFile();
        view.appendLog(QStringLiteral("Przerwano wykonywanie kopii bezpieczeństwa - niedokończona kopia została "
                                      "usunięta, baza danych nie została zmieniona."));
        return false;
    }
    // A copy the restore could not rely on ends the run here, before the database is touched.
    if (!backupSucceeded(result, nazwakopii)) {
        dropBackupFile();
        if (result.started)
            refuseBackup(QStringLiteral("Kopia bezpieczeństwa nie powiodła się (kod: %1) - baza danych nie została "
                                        "zmieniona.")
                             .arg(shownExitCode(result)) +
                         backupToolWords(result));
        return false;
    }
    view.appendLog(QStringLiteral("Kopia zapisana - ") + nazwakopii);
    observer_->backupTaken(nazwakopii);
    return true;
}

void TFRM_aktualizacja::dropBackupFile() {
    QFile::remove(nazwakopii);
    nazwakopii.clear();
}

bool TFRM_aktualizacja::restore(const QString& backupTool, const RunValues& run) {
    view.appendLog(QStringLiteral("Rozpoczynam Odtwarzanie z kopi bezpieczestwa ..."));
    QString failure;
    if (restoreOver(backupTool, run, failure))
        return true;
    if (!failure.isEmpty() && !view.terminating())
        view.plainMessage(failure);
    return false;
}

// This run's backup restored into a new file beside the database, which then takes the database's
// place in one rename; until then the database is exactly as it was, whatever happens to the tool.
// On failure `failure` holds the text that was logged, or stays empty when the user has been told
// already (the tool did not start) or the restore was stopped on request.
bool TFRM_aktualizacja::restoreOver(const QString& backupTool, const RunValues& run, QString& failure) {
    const QString unchanged =
        QStringLiteral(" - baza danych nie została zmieniona. Kopia bezpieczeństwa: ") + nazwakopii;
    // Nothing should hold the file while it is replaced.
    DisconnectDatabase(IBDatabase);
    // A link stays a link: the file it points to is the one replaced.
    const QString database = QFileInfo(run.baza).canonicalFilePath();
    QString reason;
    const QString restored = database.isEmpty() ? QString() : reserveRestoreFile(database, reason);
    if (restored.isEmpty()) {
        failure = QStringLiteral("Nie można utworzyć pliku do odtworzenia bazy danych (") +
                  (database.isEmpty() ? QStringLiteral("brak pliku bazy danych ") + run.baza : reason) +
                  QLatin1Char(')') + unchanged;
        view.appendLog(failure);
        return false;
    }
    const RunResult result = runBackupTool(BackupStep::Restore, backupTool, restoreParameters(nazwakopii, restored));
    if (result.stopped || stopAsked_ || view.terminating()) {
        QFile::remove(restored);
        view.appendLog(QStringLiteral("Przerwano odtwarzanie z kopii bezpieczeństwa") + unchanged);
        return false;
    }
    if (!restoreSucceeded(result, restored)) {
        QFile::remove(restored);
        if (!result.started)
            return false;
        failure =
            QStringLiteral("Odtwarzanie z kopii bezpieczeństwa nie powiodło się (kod: %1)").arg(shownExitCode(result)) +
            unchanged + backupToolWords(result);
        view.appendLog(failure);
        return false;
    }
    if (!replaceFile(restored, database, reason)) {
        QFile::remove(restored);
        failure =
            QStringLiteral("Nie można zastąpić bazy danych odtworzoną kopią (") + reason + QLatin1Char(')') + unchanged;
        view.appendLog(failure);
        return false;
    }
    return true;
}

// The backup tool at work: Close is offered meanwhile, as the way to stop it, and the progress bar is busy.
RunResult TFRM_aktualizacja::runBackupTool(BackupStep step, const QString& backupTool, const QString& parameters) {
    const bool closeWasEnabled = view.closeEnabled();
    backupStep_ = step;
    view.setCloseEnabled(true);
    // The tool says nothing while it works; the bar moves and the step's time shows that it does.
    const BusyProgress busy(view);
    const RunResult result = runner_->run(backupTool, parameters);
    backupStep_ = BackupStep::None;
    view.setCloseEnabled(closeWasEnabled);
    return result;
}

// Close while the backup tool works: stopping it leaves the database as it was, but the user is asked
// first, since the run then ends without an update.
void TFRM_aktualizacja::askToStopBackupTool() {
    const QString question = backupStep_ == BackupStep::Backup
                                 ? QStringLiteral("Przerwać wykonywanie kopii bezpieczeństwa?")
                                 : QStringLiteral("Przerwać odtwarzanie z kopii bezpieczeństwa?");
    if (!view.askYesNo(question) || backupStep_ == BackupStep::None)
        return;
    stopAsked_ = true;
    runner_->requestStop();
}

// After a failed update the backup of this run is the way back. Asked only after the notice, so a user who
// answers No is where he always was.
void TFRM_aktualizacja::offerReturnToBackup(const RunValues& run) {
    if (nazwakopii.isEmpty() || view.terminating() || !view.askYesNo(kReturnQuestion))
        return;
    stopAsked_ = false;
    view.appendLog(QStringLiteral("Przywracanie bazy danych z kopii bezpieczeństwa: ") + nazwakopii);
    view.setCursor(Cursor::DatabaseBusy);
    QString failure;
    const bool returned = restoreOver(locateBackupTool(programFolder), run, failure);
    if (returned) {
        view.appendLog(kReturned);
        observer_->returnedToBackup();
    }
    view.setCursor(Cursor::Normal);
    saveRunLog();
    if (view.terminating())
        return;
    if (returned)
        view.plainMessage(kReturned);
    else if (!failure.isEmpty())
        view.plainMessage(failure);
}

void TFRM_aktualizacja::runScript(int index, ScriptEntry& entry) {
    observer_->scriptLoading(index);
    ScriptList& list = view.scriptList();
    const QString text = entry.displayText();
    const QByteArray path = entry.object() ? entry.object()->nativePath : QByteArray();
    ScriptLines lines = loadScriptFile(path.toStdString());
    const std::size_t lineCount = lines.size();
    skrypt->setScript(std::move(lines));
    view.appendLog(QStringLiteral("Przetwarzanie... ") + text);
    view.setProgressMaximum(static_cast<double>(lineCount) - 1);
    progres = 1;
    view.repaintProgress();

    view.setCursor(Cursor::DatabaseBusy);
    if (stop) {
        scriptStoppedEarly_ = true;
        observer_->scriptSkipped();
        view.appendLog(QStringLiteral("Wystąpił błąd - niezgodna struktura bazy danych - pomijam wykonanie:") + text);
    } else {
        observer_->scriptStarted();
        skrypt->run();
        observer_->scriptEnded();
    }
    view.setCursor(Cursor::Normal);
    view.appendLog(QStringLiteral("Przetwarzanie zakoczone: ") + text);
    list.setChecked(entry, true);
    view.pump();
}

// Every run that ends early leaves its own log in log.txt, so the file never shows an earlier run
// instead of the failed one; Close and the cursor come back even when the log cannot be written.
void TFRM_aktualizacja::endCutShort() {
    saveRunLog();
    view.setCloseEnabled(true);
    view.setCursor(Cursor::Normal);
}

void TFRM_aktualizacja::saveRunLog() {
    try {
        saveLogFiles();
    } catch (const std::exception& error) {
        const QString text = QStringLiteral("Nie zapisano przebiegu wykonania: ") + errorText(error);
        view.appendLog(text);
        view.plainMessage(text);
    }
}

// A history that cannot be written does not make a run fail that did its work: it is said in the log,
// which is saved again with that line.
void TFRM_aktualizacja::saveLogFiles() {
    view.saveLog(runLogFile());
    try {
        view.saveLog(historyFile());
    } catch (const std::exception& error) {
        view.appendLog(QStringLiteral("Nie zapisano historii przebiegu: ") + errorText(error));
        view.saveLog(runLogFile());
    }
}

// The run's own file in historia/, named by when the run began and the database's file name; made at
// the first save of the run and saved again with the log's later lines, never another run's.
QString TFRM_aktualizacja::historyFile() {
    if (!historyFile_.isEmpty())
        return historyFile_;
    const QString folder = programFolder + QStringLiteral("historia");
    QDir().mkpath(folder);
    QString reason;
    historyFile_ =
        createNumberedFile(folder + QDir::separator() + runStart_.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
                               QLatin1Char('_') + QFileInfo(historyDatabase_).fileName(),
                           QStringLiteral(".txt"), reason);
    if (historyFile_.isEmpty())
        throw FileError::cannotCreate(folder, reason);
    return historyFile_;
}

void TFRM_aktualizacja::handleRunError(const QString& message) {
    observer_->runFailed(message);
    view.errorDialog(kRunFailed);
    view.appendLog(message);
    endCutShort();
}

void TFRM_aktualizacja::endRun(RunOutcome outcome, bool startWasEnabled, const RunValues& run) {
    outcome_ = outcome;
    const bool createMode = view.makeDatabaseChecked();
    // In update mode the path box is usable whenever no run is active; create mode never offers it.
    view.setPathEnabled(!createMode);
    if (outcome == RunOutcome::CutShort) {
        view.setStartEnabled(startWasEnabled);
        // Without a display the window waits for a Close nobody can press; the installer that
        // started the run learns of the failure from the exit code and standard error instead. A run
        // ended by a request to end the program ends the program too.
        if ((createMode && view.unattended()) || view.terminating())
            view.closeWindow();
        return;
    }
    if (createMode) {
        view.closeWindow();
        return;
    }
    if (stop) {
        view.noticeDialog(QStringLiteral("Program automatycznie nie mógł wykonać konwersji danych ze starej bazy.\r\n"
                                         "Proszę o kontakt z firmą Wendaphor w celu aktualizacji bazy danych do "
                                         "najnowszej struktury."));
        offerReturnToBackup(run);
    } else
        view.plainMessage(QStringLiteral("Aktualizacja zakoczona"));
    view.setCloseEnabled(true);
    view.setStartEnabled(false);
}

QString TFRM_aktualizacja::runLogFile() const {
    return programFolder + QStringLiteral("log.txt");
}

} // namespace akt
