#pragma once

#include "support/user_interface.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace akt {

struct RunResult {
    bool started = false;  // false: the program could not be started (the user has been told)
    bool finished = false; // false: the program did not end by itself (see stopped)
    int exitCode = 0;      // meaningful when finished
    bool crashed = false;  // the child ended by a signal or crash rather than by exiting
    bool stopped = false;  // the wait was given up (the application is ending, or a stop was asked) and the
                           // program was ended; nothing it was writing can be trusted
    QByteArray output;     // the end of what the program wrote to its standard output and error

    // The only outcome after which a backup file can be trusted.
    bool succeeded() const { return started && finished && !crashed && exitCode == 0; }
};

// Two programs joined by this one: what `source` writes to its standard output goes, as it comes, into
// the file `copy` and to `sink`'s standard input. See ProgramRunner::runPiped.
struct PipedCall {
    QString sourceFile;
    QString sourceParams;
    QString sinkFile;
    QString sinkParams;
    QString copy; // created or emptied, written, and flushed to the disk before sourceEnded is called
    // Called once, from inside the wait, when the source has ended by itself and every byte it wrote is in
    // the copy (on the disk) and on its way to the sink; false ends the sink. Not called when the source
    // failed or was ended.
    std::function<bool(const RunResult& source)> sourceEnded;
};

struct PipedRuns {
    bool joined = false; // false: programs cannot be joined here, and nothing was run
    RunResult source;    // its output holds what it wrote to its standard error
    RunResult sink;
    QString copyError; // what the system said when the copy could not be written; both were then ended
};

// Starts an external program with a parameter string and waits for its end. The update run goes
// through this so that tests can put their own runner in.
class ProgramRunner {
public:
    virtual ~ProgramRunner() = default;
    virtual RunResult run(const QString& file, const QString& params) = 0;
    // Asks the current wait, if any, to end its program and return; answered from inside a pump of
    // that wait (a click of Close).
    virtual void requestStop() = 0;

    // Runs a program that answers at once (a version query) with no standard input, and returns what it
    // wrote to its standard output and error; empty when it cannot be started, or has not ended after
    // kAnswerWaitMs or when a stop is asked, when it is ended. Shows nothing to the user.
    virtual QByteArray answerOf(const QString& file, const QStringList& arguments) = 0;
    static constexpr int kAnswerWaitMs = 10000;

    // Both programs of the call at once, joined (see PipedCall), while the window stays responsive. When
    // either fails, or a stop is asked, or the copy cannot be written, both are ended. Each result is as
    // run() gives it; a program never started has started false (the user has been told).
    virtual PipedRuns runPiped(const PipedCall& call) = 0;
};

// The real runner: QProcess, no shell. The parameter string is split by the Windows command-line
// rules. The child reads the null device, so a question it asks (gbak's "Name:" of a next volume)
// gets an end of file at once instead of waiting for an answer nobody sees; what it writes is kept
// (the last kOutputKept bytes) for the caller to show. While it waits the event loop runs, so the
// window stays responsive. When the application is ending or a stop is asked, the child is ended:
// first asked to, then killed when it has not ended within kEndGraceMs.
class QProcessRunner final : public ProgramRunner {
public:
    static constexpr int kOutputKept = 16 * 1024;
    static constexpr int kEndGraceMs = 2000;

    explicit QProcessRunner(UserInterface& ui);

    QProcessRunner(const QProcessRunner&) = delete;
    QProcessRunner& operator=(const QProcessRunner&) = delete;

    RunResult run(const QString& file, const QString& params) override;
    void requestStop() override { stopRequested_ = true; }
    // Waits as run() does, pumping and giving up when the application ends.
    QByteArray answerOf(const QString& file, const QStringList& arguments) override;
    // On Unix; elsewhere nothing is joined (joined false).
    PipedRuns runPiped(const PipedCall& call) override;

private:
    // True when the child ended by itself, false when the wait was given up (or timeoutMs, when not
    // negative, has passed).
    bool waitForEnd(QProcess& process, int timeoutMs = -1);
    bool shouldStop() const { return stopRequested_ || ui_.terminating(); }

    UserInterface& ui_;
    bool stopRequested_ = false;
};

// True when the program was started, whatever its exit code; false after "Error starting<file>".
bool RunProgramAndWait(ProgramRunner& runner, const QString& program, const QString& parameters);

// The last `count` non-empty lines of a program's output, decoded as the system's text, blanks around
// each removed.
QStringList lastOutputLines(const QByteArray& output, int count);

} // namespace akt
