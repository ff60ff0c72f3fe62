#include "support/program_runner.h"

#include "support/child_process.h"
#include "support/program_path.h"
#include "support/windows_command_line.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace akt {
namespace {

// How often the wait asks whether it should give up; the child's end itself is a signal.
constexpr int kStopCheckMs = 50;

} // namespace

QProcessRunner::QProcessRunner(UserInterface& ui) : ui_(ui) {}

RunResult QProcessRunner::run(const QString& file, const QString& params) {
    stopRequested_ = false;
    QProcess process;
    RunResult result;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process,
                     [&] { keepTail(result.output, process.readAllStandardOutput(), kOutputKept); });
    if (!startWithoutInput(process, file, splitWindowsCommandLine(params), -1)) {
        ui_.plainMessage(QStringLiteral("Error starting") + file);
        return {};
    }
    result.started = true;

    const bool endedByItself = waitForEnd(process);
    if (!endedByItself)
        endChild(process);
    keepTail(result.output, process.readAllStandardOutput(), kOutputKept);
    if (!endedByItself) {
        result.stopped = true;
        return result;
    }
    result.finished = true;
    result.exitCode = process.exitCode();
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    return result;
}

QByteArray QProcessRunner::answerOf(const QString& file, const QStringList& arguments) {
    stopRequested_ = false;
    QProcess process;
    if (!startWithoutInput(process, file, arguments, kAnswerWaitMs))
        return {};
    if (!waitForEnd(process, kAnswerWaitMs)) {
        endChild(process);
        return {};
    }
    return process.readAll();
}

bool QProcessRunner::waitForEnd(QProcess& process, int timeoutMs) {
    // Without an application there are no events to process and no loop to run them in.
    if (!QCoreApplication::instance())
        return process.waitForFinished(timeoutMs);
    if (process.state() != QProcess::NotRunning && !shouldStop()) {
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [this, &loop, &clock, timeoutMs] {
            ui_.pump();
            if (shouldStop() || (timeoutMs >= 0 && clock.hasExpired(timeoutMs)))
                loop.quit();
        });
        check.start(kStopCheckMs);
        // Returns early as well when the application quits all its event loops.
        loop.exec();
    }
    // A child that ended just as the wait was given up has ended by itself.
    return process.state() == QProcess::NotRunning || process.waitForFinished(0);
}

bool RunProgramAndWait(ProgramRunner& runner, const QString& program, const QString& parameters) {
    return runner.run(program, parameters).started;
}

QStringList lastOutputLines(const QByteArray& output, int count) {
    QStringList lines;
    for (const QString& line : QString::fromLocal8Bit(output).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    return lines.mid(qMax(0, static_cast<int>(lines.size()) - count));
}

} // namespace akt
