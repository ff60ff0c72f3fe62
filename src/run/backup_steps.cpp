// The update's safety net: what is checked before the backup, the backup, the restore into a new file that
// then replaces the database, and the way back after a failed update. From before the backup until the
// restored file stands in the database's place, the database is the run's alone (DatabaseGuard).
#include "run/aktualizacja_unit.h"

#include "run/backup_room.h"
#include "run/backup_tool.h"
#include "support/error_text.h"
#include "support/exclusive_file_lock.h"
#include "support/file_replacement.h"
#include "support/program_folder.h"
#include "update/database/database_facts.h"
#include "update/database/database_session.h"
#include "update/firebird/client_library.h"
#include "update/safety/database_guard.h"
#include "update/safety/database_refusals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace akt {
namespace {

const QString kReturned = QStringLiteral("Baza danych przywrócona z kopii bezpieczeństwa.");
const QString kReturnQuestion =
    QStringLiteral("Przywrócić bazę danych z kopii bezpieczeństwa wykonanej przed aktualizacją?");

} // namespace

// What the backup and the restore need, checked while nothing has been touched yet: a refusal here
// leaves the database and the program folder as they were. The server is asked which file the database
// is, as the administrator the backup tool runs as, and everything else is checked on that file.
bool TFRM_aktualizacja::readyForBackup(const RunValues& run) {
    // The choice of the database left this connection open; it would count as another attachment.
    DisconnectDatabase(IBDatabase);
    served_.reset();
    otherAttachments_ = -1;
    if (!fitsBackupTool(run.baza)) {
        refuseLongPath(run.baza);
        return false;
    }
    QString refusal;
    std::optional<ServedDatabase> served =
        findServedDatabase(administrator_, Connection::targetFor(run.serwer, run.baza), refusal);
    if (!served) {
        refuseBackup(refusal);
        return false;
    }
    otherAttachments_ = served->facts.otherAttachments;
    const QString& database = served->file;
    if (!fitsBackupTool(database) || !fitsBackupTool(restoreFileNameLike(database))) {
        refuseLongPath(database);
        return false;
    }
    for (const QString& problem : {stateRefusal(*served), replacementRefusal(database)}) {
        if (!problem.isEmpty()) {
            refuseBackup(problem);
            return false;
        }
    }
    // The backup goes into the program folder: one that takes no file is found before anything is touched.
    if (const QString why = whyNoFilesIn(filesFolder_); !why.isEmpty()) {
        refuseBackup(QStringLiteral("Nie można utworzyć pliku kopii bezpieczeństwa w folderze programu (") + why +
                     QLatin1Char(')') + kUnchanged);
        return false;
    }
    removeDeadRestores(database);
    if (const std::optional<RoomShortage> shortage = missingBackupRoom(filesFolder_, database)) {
        refuseBackup(roomShortageText(*shortage));
        return false;
    }
    if (backupToolCannotRead(locateBackupTool(programFolder)))
        return false;
    served_ = std::move(served);
    return true;
}

// gbak keeps a path in 255 bytes: a longer one would make a backup no restore can read.
void TFRM_aktualizacja::refuseLongPath(const QString& database) {
    refuseBackup(
        QStringLiteral("Ścieżka bazy danych jest za długa dla programu gbak (przyjmuje ścieżki do %1 bajtów): ")
            .arg(kBackupToolPathLimit) +
        database + kUnchanged);
}

// Files a killed restore left beside the database take the room the next restore needs. One is removed
// when no engine has it open and either the record of a run that no longer lives names it or nobody has
// written to it for kAbandonedAfterSeconds; any other may still be another run's, and is left and said.
void TFRM_aktualizacja::removeDeadRestores(const QString& database) {
    constexpr qint64 kAbandonedAfterSeconds = 600;
    const QStringList dead = RunRecord::filesOfDeadRestores(filesFolder_);
    const QDateTime now = QDateTime::currentDateTime();
    const QDir folder = QFileInfo(database).absoluteDir();
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("odtw_*.fdb")}, QDir::Files | QDir::Hidden)) {
        const QString path = file.absoluteFilePath();
        ExclusiveFileLock probe;
        const bool open = probe.tryLock(path) != ExclusiveFileLock::Result::Locked;
        probe.release();
        const bool abandoned = dead.contains(path) || file.lastModified().secsTo(now) > kAbandonedAfterSeconds;
        if (!open && abandoned && QFile::remove(path))
            view.appendLog(QStringLiteral("Usunięto plik niedokończonego odtwarzania z przerwanego przebiegu: ") +
                           path);
        else
            view.appendLog(
                QStringLiteral("Pozostawiono plik odtwarzania %1: może go jeszcze zapisywać inny przebieg.").arg(path));
    }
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

// Asked while the guard waits for the engines to close the file: the window stays alive, and a request to
// end the program ends the wait.
bool TFRM_aktualizacja::keepWaitingForDatabase() {
    view.pump();
    return !view.terminating() && !stopAsked_;
}

bool TFRM_aktualizacja::backUpAndRestore(const RunValues& run) {
    if (!readyForBackup(run))
        return false;
    if (view.terminating()) {
        view.appendLog(QStringLiteral("Przerwano przed wykonaniem kopii bezpieczeństwa - baza danych nie została "
                                      "zmieniona."));
        return false;
    }
    const auto keepWaiting = [this] { return keepWaitingForDatabase(); };
    DatabaseGuard guard(IBDatabase.library(), &engineCalls_, *served_);
    // Said before the server is asked: a run killed while it shuts the database down has said how to bring
    // it back.
    record_.databaseShutDown(served_->file, DatabaseGuard::onlineByHand(*served_));
    QString why;
    if (!guard.closeForBackup(keepWaiting, why)) {
        refuseBackup(why);
        giveBackDatabase(guard);
        return false;
    }
    const bool restored = backUpAndRestoreGuarded(guard);
    giveBackDatabase(guard);
    return restored;
}

// The backup streams into the restore: gbak writes the backup to its standard output, the program keeps it
// in the backup file and passes it on, as it comes, to a second gbak that restores from its standard
// input into a new file. Where programs cannot be joined, the two steps run one after the other.
bool TFRM_aktualizacja::backUpAndRestoreGuarded(DatabaseGuard& guard) {
    const QString backupTool = locateBackupTool(programFolder);
    if (!reserveBackup())
        return false;
    QString reason;
    const QString restored = reserveRestoreFile(guard.database().file, reason);
    if (restored.isEmpty()) {
        dropBackupFile();
        refuseBackup(QStringLiteral("Nie można utworzyć pliku do odtworzenia bazy danych (") + reason +
                     QLatin1Char(')') + kUnchanged);
        return false;
    }
    record_.restoring(restored);
    view.appendLog(QStringLiteral("Rozpoczynam wykonanie kopii bezpieczestwa ..."));
    StreamedSteps steps;
    const PipedRuns runs = streamBackupIntoRestore(backupTool, restored, guard, steps);
    if (!runs.joined) {
        QFile::remove(restored);
        record_.restoring(QString());
        return backUpThenRestore(backupTool, guard);
    }
    if (!backupTaken(runs, steps)) {
        QFile::remove(restored);
        record_.restoring(QString());
        return false;
    }
    QString failure;
    if (!restoreJudged(runs.sink, restored, guard, failure)) {
        if (!failure.isEmpty() && !view.terminating())
            view.plainMessage(failure);
        return false;
    }
    sayRestored();
    return true;
}

// Both gbaks at work. When the backup side has ended well, the backup is complete and on the disk, and
// the database is locked before the restore side goes on.
PipedRuns TFRM_aktualizacja::streamBackupIntoRestore(const QString& backupTool, const QString& restored,
                                                     DatabaseGuard& guard, StreamedSteps& steps) {
    PipedCall call;
    call.sourceFile = backupTool;
    call.sourceParams = backupParameters(guard.database().file, QStringLiteral("stdout"));
    call.sinkFile = backupTool;
    call.sinkParams = restoreParameters(QStringLiteral("stdin"), restored);
    call.copy = nazwakopii;
    call.sourceEnded = [&](const RunResult& source) {
        if (!backupSucceeded(source, nazwakopii))
            return false;
        steps.backupWritten = true;
        sayBackupWritten();
        if (!guard.lockAfterBackup([this] { return keepWaitingForDatabase(); }, steps.lockRefused))
            return false;
        view.appendLog(QStringLiteral("Rozpoczynam Odtwarzanie z kopi bezpieczestwa ..."));
        backupStep_ = BackupStep::Restore;
        return true;
    };
    const bool closeWasEnabled = view.closeEnabled();
    backupStep_ = BackupStep::Backup;
    view.setCloseEnabled(true);
    const BusyProgress busy(view);
    const PipedRuns runs = runner_->runPiped(call);
    backupStep_ = BackupStep::None;
    view.setCloseEnabled(closeWasEnabled);
    return runs;
}

// The backup side of a stream: a backup that failed, was stopped or could not be written is removed; one
// after which the database could not be locked is kept and named. True when the restore side is to be
// judged.
bool TFRM_aktualizacja::backupTaken(const PipedRuns& runs, const StreamedSteps& steps) {
    if (!steps.backupWritten) {
        dropBackupFile();
        if (!runs.copyError.isEmpty())
            refuseBackup(QStringLiteral("Nie można zapisać kopii bezpieczeństwa w folderze programu (") +
                         runs.copyError + QLatin1Char(')') + kUnchanged);
        else if (runs.source.stopped || stopAsked_ || view.terminating())
            sayBackupStopped();
        else if (runs.source.started)
            refuseFailedBackup(runs.source);
        return false;
    }
    if (!steps.lockRefused.isEmpty()) {
        refuseBackup(steps.lockRefused + keptBackup());
        return false;
    }
    return true;
}

// Today's two steps, one after the other: the backup into its file, then the restore from it.
bool TFRM_aktualizacja::backUpThenRestore(const QString& backupTool, DatabaseGuard& guard) {
    if (!backUp(backupTool, guard.database().file))
        return false;
    if (stopAsked_ || view.terminating()) {
        view.appendLog(QStringLiteral("Przerwano przed odtwarzaniem z kopii bezpieczeństwa") +
                       unchangedKeepingBackup());
        return false;
    }
    QString why;
    if (!guard.lockAfterBackup([this] { return keepWaitingForDatabase(); }, why)) {
        refuseBackup(why + keptBackup());
        return false;
    }
    if (!restore(backupTool, guard))
        return false;
    sayRestored();
    return true;
}

void TFRM_aktualizacja::sayRestored() {
    view.appendLog(QStringLiteral("Kopia Odtworzona - ") + nazwakopii);
    view.appendLog(QString(59, QLatin1Char('+')));
}

// The database back for everyone, whichever way the guarded steps ended; a failure to bring it back is said
// with the way to do it by hand.
void TFRM_aktualizacja::giveBackDatabase(DatabaseGuard& guard) {
    const QString failure = guard.giveBack();
    if (failure.isEmpty()) {
        record_.databaseGivenBack();
        return;
    }
    view.appendLog(failure);
    if (!view.terminating())
        view.plainMessage(failure);
}

// The backup file, made before anything writes it: a name of its own, short enough for gbak.
bool TFRM_aktualizacja::reserveBackup() {
    QString reason;
    nazwakopii = reserveBackupFile(filesFolder_, clock_->now(), reason);
    if (nazwakopii.isEmpty()) {
        refuseBackup(QStringLiteral("Nie można utworzyć pliku kopii bezpieczeństwa w folderze programu (") + reason +
                     QLatin1Char(')') + kUnchanged);
        return false;
    }
    if (!fitsBackupTool(nazwakopii)) {
        dropBackupFile();
        refuseBackup(QStringLiteral("Ścieżka kopii bezpieczeństwa jest za długa dla programu gbak (przyjmuje ścieżki "
                                    "do %1 bajtów): ")
                         .arg(kBackupToolPathLimit) +
                     filesFolder_ + kUnchanged);
        return false;
    }
    return true;
}

// The backup into its reserved file ("Rozpoczynam wykonanie ..." has been said).
bool TFRM_aktualizacja::backUp(const QString& backupTool, const QString& database) {
    const RunResult result = runBackupTool(BackupStep::Backup, backupTool, backupParameters(database, nazwakopii));
    // A half-written copy is no copy: nobody may later restore from it.
    if (result.stopped || (stopAsked_ && !result.finished)) {
        dropBackupFile();
        sayBackupStopped();
        return false;
    }
    // A copy the restore could not rely on ends the run here, before the database is touched.
    if (!backupSucceeded(result, nazwakopii)) {
        dropBackupFile();
        if (result.started)
            refuseFailedBackup(result);
        return false;
    }
    sayBackupWritten();
    return true;
}

void TFRM_aktualizacja::sayBackupWritten() {
    view.appendLog(QStringLiteral("Kopia zapisana - ") + nazwakopii);
    record_.backupTaken(nazwakopii);
    observer_->backupTaken(nazwakopii);
}

// A backup that was stopped is no backup: its file is gone.
void TFRM_aktualizacja::sayBackupStopped() {
    view.appendLog(QStringLiteral("Przerwano wykonywanie kopii bezpieczeństwa - niedokończona kopia została "
                                  "usunięta, baza danych nie została zmieniona."));
}

void TFRM_aktualizacja::refuseFailedBackup(const RunResult& result) {
    refuseBackup(QStringLiteral("Kopia bezpieczeństwa nie powiodła się (kod: %1)").arg(shownExitCode(result)) +
                 kUnchanged + backupToolWords(result));
}

void TFRM_aktualizacja::dropBackupFile() {
    QFile::remove(nazwakopii);
    nazwakopii.clear();
}

// Said after a text that ends with kUnchanged when the run ends with its backup taken: that backup stays.
QString TFRM_aktualizacja::keptBackup() const {
    return QStringLiteral(" Kopia bezpieczeństwa: ") + nazwakopii;
}

QString TFRM_aktualizacja::unchangedKeepingBackup() const {
    return kUnchanged + keptBackup();
}

bool TFRM_aktualizacja::restore(const QString& backupTool, DatabaseGuard& guard) {
    view.appendLog(QStringLiteral("Rozpoczynam Odtwarzanie z kopi bezpieczestwa ..."));
    QString failure;
    if (restoreOver(backupTool, guard, failure))
        return true;
    if (!failure.isEmpty() && !view.terminating())
        view.plainMessage(failure);
    return false;
}

// This run's backup restored into a new file beside the database, which then takes the database's
// place in one rename; until then the database is exactly as it was, whatever happens to the tool.
// The guard keeps everyone else away from the database meanwhile. On failure `failure` holds the text
// that was logged, or stays empty when the user has been told already (the tool did not start) or the
// restore was stopped on request.
bool TFRM_aktualizacja::restoreOver(const QString& backupTool, DatabaseGuard& guard, QString& failure) {
    const QString unchanged = unchangedKeepingBackup();
    const QString& database = guard.database().file;
    QString reason;
    const QString restored = reserveRestoreFile(database, reason);
    if (restored.isEmpty()) {
        failure = QStringLiteral("Nie można utworzyć pliku do odtworzenia bazy danych (") + reason + QLatin1Char(')') +
                  unchanged;
        view.appendLog(failure);
        return false;
    }
    record_.restoring(restored);
    const RunResult result = runBackupTool(BackupStep::Restore, backupTool, restoreParameters(nazwakopii, restored));
    return restoreJudged(result, restored, guard, failure);
}

// How gbak's restore into `restored` ended decides: a file it finished takes the database's place; any
// other is removed, and the database is as it was. `failure` as for restoreOver.
bool TFRM_aktualizacja::restoreJudged(const RunResult& result, const QString& restored, DatabaseGuard& guard,
                                      QString& failure) {
    const QString unchanged = unchangedKeepingBackup();
    const QString& database = guard.database().file;
    QString reason;
    const auto dropRestored = [&] {
        QFile::remove(restored);
        record_.restoring(QString());
    };
    if (result.stopped || stopAsked_ || view.terminating()) {
        dropRestored();
        view.appendLog(QStringLiteral("Przerwano odtwarzanie z kopii bezpieczeństwa") + unchanged);
        return false;
    }
    if (!restoreSucceeded(result, restored)) {
        dropRestored();
        if (!result.started)
            return false;
        failure =
            QStringLiteral("Odtwarzanie z kopii bezpieczeństwa nie powiodło się (kod: %1)").arg(shownExitCode(result)) +
            unchanged + backupToolWords(result);
        view.appendLog(failure);
        return false;
    }
    // What the new file is, read before it takes the database's name: the server must serve this file.
    restoredHeader_ = readDatabaseHeader(restored, reason);
    if (!replaceFile(restored, database, reason)) {
        dropRestored();
        failure =
            QStringLiteral("Nie można zastąpić bazy danych odtworzoną kopią (") + reason + QLatin1Char(')') + unchanged;
        view.appendLog(failure);
        return false;
    }
    guard.replaced();
    record_.restoring(QString());
    return true;
}

// Before the first script: the server serves the restored file under the database's name, not a file it
// kept open by that name while the restored one took its place. A restore that changed the database's
// owner is said here too.
bool TFRM_aktualizacja::servesRestoredFile() {
    if (!served_ || !restoredHeader_)
        return true;
    DatabaseFacts now;
    try {
        now = readDatabaseFacts(IBDatabase);
    } catch (const std::exception& error) {
        refuseScripts(QStringLiteral("Nie można sprawdzić, czy serwer udostępnia odtworzoną bazę danych: ") +
                      errorText(error));
        return false;
    }
    if (now.creationDay != restoredHeader_->creationDay || now.creationTime != restoredHeader_->creationTime ||
        now.pageSize != restoredHeader_->pageSize) {
        refuseScripts(QStringLiteral("Serwer nie udostępnia jako %1 odtworzonej bazy danych, tylko plik %2 o innej "
                                     "dacie utworzenia (zapewne stary plik bazy, który trzymał otwarty)")
                          .arg(served_->target, now.fileName));
        return false;
    }
    if (now.owner != served_->facts.owner)
        view.appendLog(QStringLiteral("Odtworzenie z kopii bezpieczeństwa zmieniło właściciela bazy danych: był %1, "
                                      "jest %2.")
                           .arg(served_->facts.owner, now.owner));
    return true;
}

void TFRM_aktualizacja::refuseScripts(const QString& text) {
    const QString said = text + QStringLiteral(" - skrypty nie zostały wykonane. Kopia bezpieczeństwa: ") + nazwakopii;
    DisconnectDatabase(IBDatabase);
    refuseBackup(said);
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
    if (!view.askYesNo(question, MainWindowView::Question::StopBackupTool) || backupStep_ == BackupStep::None)
        return;
    stopAsked_ = true;
    runner_->requestStop();
}

// After a failed update the backup of this run is the way back. Asked only after the notice, so a user who
// answers No is where he always was.
void TFRM_aktualizacja::offerReturnToBackup() {
    if (nazwakopii.isEmpty() || !served_ || view.terminating() ||
        !view.askYesNo(kReturnQuestion, MainWindowView::Question::ReturnToBackup))
        return;
    stopAsked_ = false;
    view.appendLog(QStringLiteral("Przywracanie bazy danych z kopii bezpieczeństwa: ") + nazwakopii);
    view.setCursor(Cursor::DatabaseBusy);
    QString failure;
    const bool returned = returnToBackup(failure);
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

// The updated database shut down fully (nobody else attached) and locked, this run's backup restored into
// a new file that replaces it.
bool TFRM_aktualizacja::returnToBackup(QString& failure) {
    DisconnectDatabase(IBDatabase);
    if (const std::optional<RoomShortage> shortage = missingRestoreRoom(served_->file)) {
        failure = QStringLiteral("Nie można przywrócić bazy danych z kopii bezpieczeństwa: za mało miejsca na dysku %1 "
                                 "- potrzeba %2, wolne %3. Baza danych została w stanie po nieudanej aktualizacji. "
                                 "Kopia bezpieczeństwa: %4")
                      .arg(shortage->place, megabytes(shortage->needed), megabytes(shortage->available), nazwakopii);
        view.appendLog(failure);
        return false;
    }
    DatabaseGuard guard(IBDatabase.library(), &engineCalls_, *served_);
    record_.databaseShutDown(served_->file, DatabaseGuard::onlineByHand(*served_));
    if (!guard.closeAndLock([this] { return keepWaitingForDatabase(); }, failure)) {
        failure.replace(kUnchanged, QStringLiteral(" - baza danych nie została przywrócona z kopii."));
        view.appendLog(failure);
        giveBackDatabase(guard);
        return false;
    }
    const bool returned = restoreOver(locateBackupTool(programFolder), guard, failure);
    giveBackDatabase(guard);
    return returned;
}

} // namespace akt
