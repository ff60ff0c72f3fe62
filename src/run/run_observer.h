#pragma once

#include <QString>

namespace akt {

// What a run tells someone who keeps its facts (the command line's report). Every call is optional;
// the window has no observer. Scripts are named by their place in the list.
class RunObserver {
public:
    virtual ~RunObserver() = default;

    // This run's backup was written and will be kept.
    virtual void backupTaken(const QString& file) { (void)file; }
    // The script at `index` has its turn: it is loaded, then run or skipped.
    virtual void scriptLoading(int index) { (void)index; }
    virtual void scriptStarted() {}
    // Not run: an earlier script failed.
    virtual void scriptSkipped() {}
    virtual void statementDone() {}
    // A statement of the running script failed, or could not be read; the script stops there.
    virtual void scriptFailed(int line, const QString& error) { (void)line, (void)error; }
    virtual void scriptUnreadable(int line, const QString& error) { (void)line, (void)error; }
    // The running script reached its end, or stopped at what was reported above.
    virtual void scriptEnded() {}
    // An error nobody handled ended the run (a script file that could not be read, say).
    virtual void runFailed(const QString& error) { (void)error; }
    // After a failed update the database was restored from this run's backup.
    virtual void returnedToBackup() {}
};

} // namespace akt
