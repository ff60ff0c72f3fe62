#include "run/aktualizacja_unit.h"

#include "run/command_line.h"
#include "run/script_folders.h"
#include "support/program_folder.h"
#include "support/termination_signals.h"
#include "update/catalogue/add_matching_scripts.h"
#include "update/catalogue/script_list.h"
#include "update/executor/script_executor.h"
#include "update/safety/administrator.h"

#include <QDir>

#include <utility>

namespace akt {

TFRM_aktualizacja::TFRM_aktualizacja(MainWindowView& view, QString programFolder, QStringList arguments,
                                     const ClientLibrary& library)
    : view(view), programFolder(std::move(programFolder)), filesFolder_(filesFolderFor(this->programFolder)),
      arguments(std::move(arguments)), IBDatabase(library), administrator_(library),
      skrypt(std::make_unique<TScriptExecutor>(IBDatabase)), runner_(std::make_unique<QProcessRunner>(view)),
      clock_(std::make_unique<SystemClock>()) {
    IBDatabase.setLongCalls(&engineCalls_);
    administrator_.setLongCalls(&engineCalls_);
    administrator_.parameterLines() << QStringLiteral("user_name=") + kAdministratorUser
                                    << QStringLiteral("password=") + kAdministratorPassword;
    engineCalls_.setWhileWaiting([this] { cancelCallWhenEnding(); });
    skrypt->onStatementDone = [this](StatementKind kind, const QString& text) { skryptParse(kind, text); };
    skrypt->onParseError = [this](const QString& error, const QString& text, int lineIndex) {
        skryptParseError(error, text, lineIndex);
    };
    skrypt->onExecuteError = [this](const QString& error, const QString& text, int lineIndex, bool& ignore) {
        skryptExecuteError(error, text, lineIndex, ignore);
    };
}

// The executor is released before the connection it runs on. What the connection still does at its end is
// done here, without processing the window's events under a form that is going away.
TFRM_aktualizacja::~TFRM_aktualizacja() {
    IBDatabase.setLongCalls(nullptr);
    administrator_.setLongCalls(nullptr);
}

// The window takes a request to end the program at once, even while an engine call runs; a statement that
// keeps the engine busy would hold the run for as long as it lasts. The script stops before its next
// statement (the engine may be running a group of them); the statement gets the time a request the window
// could not take would get, then it is cancelled, again after each such time.
void TFRM_aktualizacja::cancelCallWhenEnding() {
    if (!view.terminating()) {
        endingSince_.invalidate();
        return;
    }
    // An attachment the server does not answer holds nothing to roll back: its wait ends at once.
    engineCalls_.giveUpWaiting();
    if (!endingSince_.isValid()) {
        skrypt->stop();
        endingSince_.start();
        return;
    }
    if (endingSince_.hasExpired(TerminationSignals::kCancelAfterMs)) {
        IBDatabase.cancelRunningCall();
        endingSince_.restart();
    }
}

void TFRM_aktualizacja::FormCreate() {
    stop = false;
}

void TFRM_aktualizacja::FormShow() {
    if (view.logKeptAcrossRuns())
        sayFilesFolder();
    const CommandLine line = parseCommandLine(arguments);
    serwer = line.serwer;
    baza = line.baza;
    user = line.user;
    pass = line.pass;
    addcatalog = line.addcatalog;
    view.setMakeDatabaseChecked(line.createMode);

    const bool createMode = view.makeDatabaseChecked();
    if (createMode) {
        // The blank stays even without a server, so the box always reads "server path".
        view.setPathText(serwer + QLatin1Char(' ') + baza);
        for (const QString& sub : createModeFolders())
            FillScriptList(scriptFolder(sub));
        if (!addcatalog.isEmpty())
            FillScriptList(addcatalog);
    } else {
        view.setPathText(QStringLiteral(">>> Wczytaj plik bazy <<<"));
        view.setPathEnabled(true);
    }
    view.setTimerEnabled(createMode);
}

void TFRM_aktualizacja::tmrPrzetwarzanieTimer() {
    // The run pumps messages for far longer than the interval; a timer still armed would start
    // it again from inside itself.
    view.setTimerEnabled(false);
    aktualizuj(serwer, baza, user, pass);
}

void TFRM_aktualizacja::btnAktualizujClick() {
    aktualizuj(serwer, baza, user, pass);
}

void TFRM_aktualizacja::btnzakonczClick() {
    // Close is offered during a run only while the backup tool works, as the way to stop it.
    if (backupStep_ != BackupStep::None) {
        askToStopBackupTool();
        return;
    }
    view.closeWindow();
}

void TFRM_aktualizacja::FillScriptList(const QString& directory) {
    if (addMatchingScripts(view.scriptList(), directory) > 0)
        view.setProgressMaximum(view.scriptList().count());
}

// Said first in a run's log, and only when the run's files do not go beside the program, as they always have.
void TFRM_aktualizacja::sayFilesFolder() {
    if (filesFolder_ != programFolder)
        view.appendLog(QStringLiteral("Folder programu %1 nie pozwala na zapis - kopie bezpieczeństwa, log.txt i "
                                      "historia przebiegów są w folderze %2")
                           .arg(QDir::toNativeSeparators(programFolder), QDir::toNativeSeparators(filesFolder_)));
}

int TFRM_aktualizacja::exitCode() const {
    return exitCodeFor(outcome_, view.makeDatabaseChecked());
}

QString TFRM_aktualizacja::scriptFolder(const QString& sub) const {
    const QString separator = QDir::separator();
    QString folder = programFolder + QStringLiteral("DBSRC") + separator;
    if (!sub.isEmpty())
        folder += sub + separator;
    return folder;
}

} // namespace akt
