#pragma once

#include "run/main_window_events.h"
#include "run/main_window_view.h"
#include "run/run_observer.h"
#include "run/run_outcome.h"
#include "run/run_record.h"
#include "support/clock.h"
#include "support/program_runner.h"
#include "support/worker_thread_calls.h"
#include "update/database/ods_version.h"
#include "update/firebird/connection.h"
#include "update/parser/parse_result.h"
#include "update/safety/database_header.h"
#include "update/safety/served_database.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace akt {

class ClientLibrary;
class DatabaseGuard;
class ScriptEntry;
class TScriptExecutor;
class Transaction;

// The main window's state and handlers. It reaches the controls only through MainWindowView. It owns
// the database connection `IBDatabase` (with its default transaction `tranzakcja`) and the script
// executor `skrypt` bound to both; the client library they use must outlive the window. The connection
// makes its long engine calls on a worker thread while this thread keeps the window painted; the
// handlers, the executor's events and every control change stay on this thread.
//
// Where the handlers live:
//   aktualizacja_unit.cpp  FormCreate, FormShow (command line, unattended start), tmrPrzetwarzanieTimer,
//                          btnAktualizujClick, btnzakonczClick, FillScriptList, exitCode
//   database_choice.cpp    cxtxtNowaBazaPropertiesButtonClick (the path box's button: choose, connect, list)
//   update_run.cpp         aktualizuj and its steps: create or back up and restore, run every script, end
//   backup_steps.cpp       the checks before the backup, the backup, the restore and the way back, guarded
//   backup_tool_check.cpp  whether the gbak of the run can read the picked database at all
//   script_events.cpp      skryptParse, skryptParseError, skryptExecuteError (the executor's events)
class TFRM_aktualizacja : public MainWindowEvents {
public:
    // programFolder ends with a separator; arguments come without the program name.
    TFRM_aktualizacja(MainWindowView& view, QString programFolder, QStringList arguments, const ClientLibrary& library);
    ~TFRM_aktualizacja() override;

    TFRM_aktualizacja(const TFRM_aktualizacja&) = delete;
    TFRM_aktualizacja& operator=(const TFRM_aktualizacja&) = delete;

    void FormCreate();
    void FormShow() override;
    void tmrPrzetwarzanieTimer() override;
    void btnAktualizujClick() override;
    void btnzakonczClick() override;
    void cxtxtNowaBazaPropertiesButtonClick() override;

    // Adds the scripts matching directory + "*.SQL" to the list; when any were found, the
    // progress maximum becomes the number of entries in the list.
    void FillScriptList(const QString& directory);

    // The update run: create (or back up and restore) the database, then run every listed script.
    // A request while a run is active is ignored.
    virtual void aktualizuj(const QString& serwer, const QString& baza, const QString& user, const QString& pass);

    // The executor's events. skryptParse is called after a statement ran without error (not when one
    // was parsed): it advances the progress and stops the script when the window is ending.
    void skryptParse(StatementKind kind, const QString& text);
    void skryptParseError(const QString& error, const QString& text, int lineIndex);
    void skryptExecuteError(const QString& error, const QString& text, int lineIndex, bool& ignore);

    // Makes the engine call the window's thread is waiting for fail; the one member another thread may call.
    void cancelRunningCall() const noexcept { IBDatabase.cancelRunningCall(); }

    // What the process should end with, see RunOutcome.
    int exitCode() const;
    bool running() const { return outcome_ == RunOutcome::Running; }

    // The last choice of a database: whether it connected, the version it read (-1 when reading failed)
    // and whether that version is one the scripts update.
    struct Pick {
        bool made = false;
        bool connected = false;
        int version = -1;
        bool accepted = false;
    };
    const Pick& lastPick() const { return pick_; }

    // A run that ended before its first step (the database could not be connected, its version not read):
    // its log is saved as log.txt and in historia/ as any run's, so that neither shows an earlier run.
    void saveLogOfRunThatNeverStarted();

    // What Start checks before the backup, without taking it: true when the run would go on to the
    // backup; a refusal is logged and shown as Start shows it. The database must have been picked.
    bool checkBeforeBackup();
    // How many other attachments the last check counted; -1 when it could not count them.
    int otherAttachmentsCounted() const { return otherAttachments_; }
    // Where the runs' files go, see filesFolderFor.
    const QString& filesFolder() const { return filesFolder_; }
    // The database's file as its server named it in the last check; empty when the check did not get there.
    QString servedFile() const { return served_ ? served_->file : QString(); }

    // Told of the run's facts; null for none. Must outlive the runs it observes.
    void setObserver(RunObserver* observer) { observer_ = observer ? observer : &noObserver_; }

    // Seams: the backup tool's runner (a QProcessRunner on the view by default) and the clock that
    // names the backup file.
    void setProgramRunner(std::unique_ptr<ProgramRunner> runner) { runner_ = std::move(runner); }
    void setClock(std::unique_ptr<Clock> clock) { clock_ = std::move(clock); }

protected:
    // programFolder + "DBSRC" + separator + sub + separator (no sub: the DBSRC folder itself).
    QString scriptFolder(const QString& sub = QString()) const;

    MainWindowView& view;
    const QString programFolder;
    // Where the run's files go (backups, log.txt, historia/): the program folder, unless this user may not
    // write there (see filesFolderFor).
    const QString filesFolder_;
    const QStringList arguments;

    QString serwer;
    QString baza;
    QString user;
    QString pass;
    QString addcatalog;
    // The run's error flag, not a request: a step failed, so later scripts are skipped and the run ends with
    // the notice instead of "Aktualizacja zakoczona".
    bool stop = false;
    std::int32_t progres = 0;
    QString nazwakopii;

private:
    // The four values a run was started with.
    struct RunValues {
        QString serwer;
        QString baza;
        QString user;
        QString pass;
    };

    // The steps under the run's error guard. Steps that end the run early say so by their result
    // (after telling the user); errors nobody handled are thrown to the guard.
    RunOutcome runSteps(const RunValues& run);
    bool createDatabase(const RunValues& run);
    bool backUpAndRestore(const RunValues& run);
    bool backUpAndRestoreGuarded(DatabaseGuard& guard);
    // What the streamed backup's end left for the rest of the run to judge.
    struct StreamedSteps {
        bool backupWritten = false;
        QString lockRefused; // why the database could not be locked after the backup
    };
    PipedRuns streamBackupIntoRestore(const QString& backupTool, const QString& restored, DatabaseGuard& guard,
                                      StreamedSteps& steps);
    bool backupTaken(const PipedRuns& runs, const StreamedSteps& steps);
    bool backUpThenRestore(const QString& backupTool, DatabaseGuard& guard);
    bool reserveBackup();
    bool restoreJudged(const RunResult& result, const QString& restored, DatabaseGuard& guard, QString& failure);
    bool readyForBackup(const RunValues& run);
    void refuseBackup(const QString& text);
    void refuseLongPath(const QString& database);
    bool backupToolCannotRead(const QString& backupTool);
    bool keepWaitingForDatabase();
    void giveBackDatabase(DatabaseGuard& guard);
    bool backUp(const QString& backupTool, const QString& database);
    void sayBackupWritten();
    void sayBackupStopped();
    void refuseFailedBackup(const RunResult& result);
    void sayRestored();
    QString keptBackup() const;
    QString unchangedKeepingBackup() const;
    void dropBackupFile();
    bool restore(const QString& backupTool, DatabaseGuard& guard);
    bool restoreOver(const QString& backupTool, DatabaseGuard& guard, QString& failure);
    bool servesRestoredFile();
    bool goOnAfterUnfinishedRun();
    void bringBackOnline(const QString& target, const QString& file);
    void removeDeadRestores(const QString& database);
    void refuseScripts(const QString& text);
    // What the backup tool is doing, while it works; Close asks whether to stop it.
    enum class BackupStep { None, Backup, Restore };
    RunResult runBackupTool(BackupStep step, const QString& backupTool, const QString& parameters);
    void askToStopBackupTool();
    void offerReturnToBackup();
    bool returnToBackup(QString& failure);
    void runScript(int index, ScriptEntry& entry);
    // log.txt and the run's file in historia/, both from the log box. Throws FileError like saveLog.
    void saveLogFiles();
    void beginRecord();
    RunOutcome endScripts(bool interrupted);
    void letGoOfDatabase();
    void commitRemainingWork();
    void rollBackInterruptedWork();
    static void rollBackQuietly(Transaction& transaction);
    void endCutShort();
    void saveRunLog();
    RunOutcome handleRunError(const QString& message);
    void sayPartlyUpdated();
    void endRun(RunOutcome outcome, bool startWasEnabled);
    QString runLogFile() const;
    void sayFilesFolder();
    void cancelCallWhenEnding();

    // Declared before the connection, which uses it until its end.
    WorkerThreadCalls engineCalls_;
    // Since when the program has been asked to end while an engine call kept it waiting.
    QElapsedTimer endingSince_;
    Connection IBDatabase;
    // The administrator's attachment that asks the server about the database before the backup.
    Connection administrator_;
    std::unique_ptr<TScriptExecutor> skrypt;
    std::unique_ptr<ProgramRunner> runner_;
    std::unique_ptr<Clock> clock_;
    RunOutcome outcome_ = RunOutcome::None;
    // A script of the current run that did not run to its end: failed, unreadable or skipped.
    bool scriptStoppedEarly_ = false;
    // The scripts have begun and their end has not been reached: a failure now is a failed update.
    bool scriptsBegun_ = false;
    BackupStep backupStep_ = BackupStep::None;
    Pick pick_;
    int otherAttachments_ = -1;
    RunObserver noObserver_;
    RunObserver* observer_ = &noObserver_;
    // When the current run began, which names its file in historia/, and that file.
    QDateTime runStart_;
    RunRecord record_{view};
    // The database as its server serves it, once the checks before the backup found it; the restored file's
    // header, read before it took the database's place.
    std::optional<ServedDatabase> served_;
    std::optional<DatabaseHeader> restoredHeader_;
    // The user answered Yes to stopping the backup tool; the run ends without touching the database.
    bool stopAsked_ = false;
    // The on-disk structure of the picked database, read when it was picked; none when unknown.
    std::optional<OdsVersion> pickedOds_;
};

} // namespace akt
