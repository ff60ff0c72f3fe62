#pragma once

#include "cli/update_command.h"
#include "cli/update_report.h"

#include <QString>
#include <QTextStream>

#include <mutex>

namespace akt {

class ClientLibrary;
class ConsoleView;
class TFRM_aktualizacja;

// Updates databases without a window: for each, what the window's pick and Start do, in the same
// order and with the same log lines, through a ConsoleView. One database at a time.
class HeadlessUpdater {
public:
    // The exit code of a database whose version is not one the scripts update: nothing was done.
    static constexpr int kRefusedVersion = 4;

    HeadlessUpdater(const ClientLibrary& library, QString programFolder, QTextStream& out, QTextStream& errors);

    // One database: 0, 2 or 3 as the window's run ends, 3 when it cannot be connected or its version
    // not read, kRefusedVersion when its version is refused. With `command.dryRun` nothing is changed:
    // the version, the scripts, the other attachments and the room the backup needs are printed, and
    // the code is the one the run would start with (0, 3 or 4). The report gets the run's facts.
    int update(const UpdateCommand& command, const QString& serwer, const QString& baza, UpdateReport& report);

    // From the termination signals: the current run stops at its next look, and no other begins.
    void requestEnd();
    bool endRequested() const { return endRequested_; }
    // May be called from another thread: makes the engine call the current run waits in fail.
    void cancelRunningCall() const noexcept;

private:
    int pickAndStart(const UpdateCommand& command, ConsoleView& view, TFRM_aktualizacja& form, UpdateReport& report);
    int dryRun(ConsoleView& view, TFRM_aktualizacja& form);

    const ClientLibrary& library_;
    const QString programFolder_;
    QTextStream& out_;
    QTextStream& errors_;
    bool endRequested_ = false;
    ConsoleView* view_ = nullptr;
    // The run a cancel from the signal watcher's thread reaches; changed and used under the lock.
    mutable std::mutex formLock_;
    TFRM_aktualizacja* form_ = nullptr;
};

} // namespace akt
