/*
 * Runs one update without a person. Each call to update builds a fresh ConsoleView and
 * TFRM_aktualizacja, whose command line is {serwer, baza, user, pass, "A"}. It then drives the
 * window's handlers in the window's own order: FormCreate, FormShow, the path button, then Start.
 * The results are collected in an UpdateReport. form_ is set and cleared under formLock_, so
 * cancelRunningCall can reach the running form from another thread.
 */
#include "cli/headless_update.h"

#include "cli/console_view.h"
#include "run/aktualizacja_unit.h"
#include "run/backup_room.h"
#include "update/catalogue/script_list.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <utility>

namespace akt {
namespace {

const QString kRefusal = QStringLiteral("Tej wersji bazy nie możesz aktualizować");

// Whatever the mode letter, it is not "T": the window's update mode.
const QString kUpdateMode = QStringLiteral("A");

} // namespace

HeadlessUpdater::HeadlessUpdater(const ClientLibrary& library, QString programFolder, QTextStream& out,
                                 QTextStream& errors)
    : library_(library), programFolder_(std::move(programFolder)), out_(out), errors_(errors) {}

// The report is reset first, so a reused UpdateReport carries nothing over from an earlier call.
// The returned code is also stored in report.exitCode.
int HeadlessUpdater::update(const UpdateCommand& command, const QString& serwer, const QString& baza,
                            UpdateReport& report) {
    QElapsedTimer clock;
    clock.start();
    report = UpdateReport{};
    report.database = baza;
    report.server = serwer;
    // The file dialog of the path button "picks" baza. The failure and interrupted-run questions
    // take their answers from the command.
    ConsoleView view(out_, errors_, baza, {command.returnOnFailure, command.continueInterrupted});
    TFRM_aktualizacja form(view, programFolder_, {serwer, baza, command.user, command.pass, kUpdateMode}, library_);
    ReportObserver observer(report);
    form.setObserver(&observer);
    view_ = &view;
    {
        const std::lock_guard<std::mutex> lock(formLock_);
        form_ = &form;
    }
    // An end request that came before this view existed is passed on, so the run stops at its
    // first look.
    if (endRequested_)
        view.requestEnd();

    const int code = pickAndStart(command, view, form, report);

    {
        const std::lock_guard<std::mutex> lock(formLock_);
        // form_ is cleared before form is destroyed at the end of this scope. After this,
        // cancelRunningCall does nothing.
        form_ = nullptr;
    }
    view_ = nullptr;
    report.exitCode = code;
    // Milliseconds become seconds, for example 1500 gives 1.5.
    report.seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    return code;
}

// Returns 3 when no connection was made. Returns kRefusedVersion when a version was read but
// refused. Returns dryRun's result for a dry run, and 3 when an end was requested before Start.
// Otherwise it returns the form's exit code after the run.
int HeadlessUpdater::pickAndStart(const UpdateCommand& command, ConsoleView& view, TFRM_aktualizacja& form,
                                  UpdateReport& report) {
    form.FormCreate();
    form.FormShow();
    form.cxtxtNowaBazaPropertiesButtonClick();
    const TFRM_aktualizacja::Pick& pick = form.lastPick();
    if (!pick.connected) {
        form.saveLogOfRunThatNeverStarted();
        return 3;
    }
    report.versionBefore = pick.version;
    if (!pick.accepted) {
        // The window shows the refusal as a message; here it also belongs in what the log shows.
        view.appendLog(kRefusal);
        // A version that could not be read is a failure, not a database the scripts have already passed;
        // a refused version leaves everything, the logs included, as it was.
        if (pick.version >= 0)
            return kRefusedVersion;
        form.saveLogOfRunThatNeverStarted();
        return 3;
    }
    report.listScripts(view.scriptList());
    // A dry run returns before Start, so no backup is taken and the database is not changed.
    if (command.dryRun)
        return dryRun(view, form);
    if (view.terminating())
        return 3;
    form.btnAktualizujClick();
    return form.exitCode();
}

// What Start would do, said without doing it.
int HeadlessUpdater::dryRun(ConsoleView& view, TFRM_aktualizacja& form) {
    const ScriptList& list = view.scriptList();
    out_ << "Skrypty do wykonania (" << list.count() << "):" << Qt::endl;
    const QDir folder(programFolder_);
    for (int i = 0; i < list.count(); ++i) {
        const ScriptEntry& entry = list.entry(i);
        // An entry without an object is printed with an empty path.
        const QString file = entry.object() ? folder.relativeFilePath(entry.object()->str) : QString();
        out_ << "  " << entry.displayText() << "  " << file << Qt::endl;
    }
    const bool ready = form.checkBeforeBackup();
    const int others = form.otherAttachmentsCounted();
    // A negative count means the count is unknown and is printed as "nieznane".
    out_ << "Inne połączenia z bazą: " << (others < 0 ? QStringLiteral("nieznane") : QString::number(others))
         << Qt::endl;
    const QString database = form.servedFile();
    // With no served file name, the disk room check is skipped.
    if (!database.isEmpty()) {
        for (const RoomShortage& place : backupRoomNeeds(form.filesFolder(), database))
            out_ << "Miejsce na kopię bezpieczeństwa i odtworzenie na dysku " << place.place << ": potrzeba "
                 << megabytes(place.needed) << ", wolne " << megabytes(place.available) << Qt::endl;
    }
    return ready ? 0 : 3;
}

// The flag is kept even when no update is running, so that the next update starts already
// terminating.
void HeadlessUpdater::requestEnd() {
    endRequested_ = true;
    if (view_)
        view_->requestEnd();
}

void HeadlessUpdater::cancelRunningCall() const noexcept {
    const std::lock_guard<std::mutex> lock(formLock_);
    if (form_)
        form_->cancelRunningCall();
}

} // namespace akt
