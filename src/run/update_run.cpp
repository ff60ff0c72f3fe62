// The update run `aktualizuj`: create the database, or back it up and restore it (into a new file that
// then replaces the database), then run every listed script in list order and save the log.
#include "run/aktualizacja_unit.h"

#include "support/error_text.h"
#include "update/catalogue/script_list.h"
#include "update/database/database_session.h"
#include "update/executor/script_executor.h"
#include "update/firebird/database_error.h"
#include "update/firebird/transaction.h"
#include "update/parser/script_file.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

namespace akt {
namespace {

const QString kRunFailed = QStringLiteral("Błąd wykonania skryptu. Przerywam działanie.");

} // namespace

void TFRM_aktualizacja::aktualizuj(const QString& serwer, const QString& baza, const QString& user,
                                   const QString& pass) {
    // The window pumps messages during a run: a second start would run inside the first.
    if (running())
        return;
    outcome_ = RunOutcome::Running;
    scriptStoppedEarly_ = false;
    scriptsBegun_ = false;
    stopAsked_ = false;
    const bool startWasEnabled = view.startEnabled();
    // Start and the path box's button stay off for the run: the loop walks the list as it was when
    // the run began, and a new database choice would rebuild it underneath.
    view.setStartEnabled(false);
    view.setPathEnabled(false);

    runStart_ = clock_->now();
    served_.reset();
    restoredHeader_.reset();
    nazwakopii.clear();
    view.clearLog();
    if (!view.logKeptAcrossRuns())
        sayFilesFolder();
    view.setCloseEnabled(false);
    RunOutcome outcome = RunOutcome::CutShort;
    const RunValues run{serwer, baza, user, pass};
    beginRecord();
    try {
        outcome = runSteps(run);
    } catch (const std::exception& error) {
        outcome = handleRunError(errorText(error));
    } catch (...) {
        outcome = handleRunError(QStringLiteral("Nieznany błąd"));
    }
    endRun(outcome, startWasEnabled);
    record_.end();
}

RunOutcome TFRM_aktualizacja::runSteps(const RunValues& run) {
    const bool createMode = view.makeDatabaseChecked();
    if (createMode ? !createDatabase(run) : !backUpAndRestore(run)) {
        endCutShort();
        return RunOutcome::CutShort;
    }
    if (!ConnectDatabase(IBDatabase, view, run.serwer, run.baza, run.user, pass) ||
        (!createMode && !servesRestoredFile())) {
        endCutShort();
        return RunOutcome::CutShort;
    }

    ScriptList& list = view.scriptList();
    const int count = list.count();
    bool interrupted = false;
    scriptsBegun_ = true;
    for (int index = 0; index < count && !interrupted; ++index) {
        runScript(index, list.entry(index));
        interrupted = view.terminating();
    }
    return endScripts(interrupted);
}

// What the scripts left open is committed (rolled back when the program is asked to end) and the database
// let go. From the first script on, whatever fails is a failed update: the database may hold part of it,
// and the log names the backup taken before it.
RunOutcome TFRM_aktualizacja::endScripts(bool interrupted) {
    scriptsBegun_ = false;
    if (interrupted)
        rollBackInterruptedWork();
    else
        commitRemainingWork();
    letGoOfDatabase();
    view.appendLog(QStringLiteral("Baza odłączona"));
    if (stop || interrupted)
        sayPartlyUpdated();
    saveLogFiles();
    if (interrupted)
        return RunOutcome::CutShort;
    return scriptStoppedEarly_ ? RunOutcome::ScriptStopped : RunOutcome::Complete;
}

// A disconnect the engine refuses (a transaction it can neither commit nor roll back, on a full disk) cuts
// the connection, and the server rolls back what it held: a failed step like a failed statement.
void TFRM_aktualizacja::letGoOfDatabase() {
    try {
        DisconnectDatabase(IBDatabase);
    } catch (const DatabaseError& error) {
        stop = true;
        scriptStoppedEarly_ = true;
        view.appendLog(QStringLiteral("Nie udało się odłączyć od bazy danych - połączenie zostało przerwane, a zmiany "
                                      "jeszcze niezatwierdzone wycofane:"));
        view.appendLog(errorText(error));
        view.setLogRed();
    }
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
        if (record_.begun())
            record_.save();
        else
            record_.begin(filesFolder_, runStart_, Connection::targetFor(serwer, baza), baza);
    } catch (const std::exception& error) {
        view.appendLog(QStringLiteral("Nie zapisano historii przebiegu: ") + errorText(error));
        view.saveLog(runLogFile());
    }
}

void TFRM_aktualizacja::saveLogOfRunThatNeverStarted() {
    runStart_ = clock_->now();
    saveRunLog();
    record_.end();
}

// The run's file in historia/ from its first step, so that a run killed on the way leaves a trace; one
// that cannot be made now is tried again when the log is saved.
void TFRM_aktualizacja::beginRecord() {
    try {
        record_.begin(filesFolder_, runStart_, Connection::targetFor(serwer, baza), baza);
    } catch (const std::exception&) {
    }
}

// The run's error guard: an error no step handled (a script file that cannot be read, say). Once the
// scripts have begun the database may hold part of the update, and the log names the backup taken before.
RunOutcome TFRM_aktualizacja::handleRunError(const QString& message) {
    observer_->runFailed(message);
    view.errorDialog(kRunFailed);
    view.appendLog(message);
    if (scriptsBegun_)
        sayPartlyUpdated();
    endCutShort();
    return RunOutcome::CutShort;
}

void TFRM_aktualizacja::sayPartlyUpdated() {
    if (!view.makeDatabaseChecked() && !nazwakopii.isEmpty())
        view.appendLog(QStringLiteral("Aktualizacja nie została dokończona - baza danych może być zaktualizowana tylko "
                                      "częściowo. Kopia bezpieczeństwa sprzed aktualizacji: ") +
                       nazwakopii);
}

void TFRM_aktualizacja::endRun(RunOutcome outcome, bool startWasEnabled) {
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
        offerReturnToBackup();
    } else
        view.plainMessage(QStringLiteral("Aktualizacja zakoczona"));
    view.setCloseEnabled(true);
    view.setStartEnabled(false);
}

QString TFRM_aktualizacja::runLogFile() const {
    return filesFolder_ + QStringLiteral("log.txt");
}

} // namespace akt
