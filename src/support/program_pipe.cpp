// Two programs joined by this one (QProcessRunner::runPiped): the first's standard output is read on a
// thread of its own, written into a file and passed on to the second's standard input, a block at a time.
// Both ends are pipes the children get as their standard output and input, so a reader that falls behind
// holds the writer back instead of filling this program's memory.
#include "support/program_runner.h"

#include "support/child_process.h"
#include "support/program_path.h"
#include "support/windows_command_line.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#endif

namespace akt {

#ifndef Q_OS_UNIX

PipedRuns QProcessRunner::runPiped(const PipedCall&) {
    return {};
}

#else

namespace {

constexpr int kStopCheckMs = 50;
constexpr std::size_t kBlockBytes = 1024 * 1024;
constexpr int kPipeBytes = 1024 * 1024;

QString systemWords(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A file descriptor closed when it goes out of scope, or earlier on request.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

bool writeAll(int fd, const char* data, std::size_t size, int& error) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The copying thread: from the source's pipe into the copy and into the sink's pipe, until the source's end.
// When the sink is gone the copy goes on, so that the source is not held; when the copy cannot be written,
// everything stops. The sink's pipe is closed at the end, which is the sink's end of input.
class StreamCopy {
public:
    StreamCopy(int from, int copy, int to) : from_(from), copy_(copy), to_(to) {}
    // Called on the copying thread once it is done.
    void setOnDone(std::function<void()> onDone) { onDone_ = std::move(onDone); }
    ~StreamCopy() { join(); }
    StreamCopy(const StreamCopy&) = delete;
    StreamCopy& operator=(const StreamCopy&) = delete;

    void start() {
        thread_ = std::thread([this] { copy(); });
    }
    void join() {
        if (thread_.joinable())
            thread_.join();
    }
    bool done() const { return done_.load(); }
    // After done(): the system's words when the copy could not be written, else empty.
    const QString& copyError() const { return copyError_; }

private:
    void copy() {
        // A sink that ends early must show as a failed write here, not end this program.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        std::vector<char> block(kBlockBytes);
        bool sinkGone = false;
        for (;;) {
            const ssize_t read = ::read(from_.get(), block.data(), block.size());
            if (read < 0 && errno == EINTR)
                continue;
            if (read <= 0)
                break;
            int error = 0;
            if (!writeAll(copy_.get(), block.data(), static_cast<std::size_t>(read), error)) {
                copyError_ = systemWords(error);
                break;
            }
            if (!sinkGone && !writeAll(to_.get(), block.data(), static_cast<std::size_t>(read), error))
                sinkGone = true;
        }
        if (copyError_.isEmpty() && ::fsync(copy_.get()) != 0)
            copyError_ = systemWords(errno);
        to_.close();
        from_.close();
        done_.store(true);
        if (onDone_)
            onDone_();
    }

    Descriptor from_;
    Descriptor copy_;
    Descriptor to_;
    QString copyError_;
    std::atomic<bool> done_{false};
    std::function<void()> onDone_;
    std::thread thread_;
};

// A child whose standard input or output is one end of a pipe of this program's.
bool startJoined(QProcess& process, const QString& file, const QString& params, int stdinFd, int stdoutFd) {
    process.setProgram(resolveProgram(file));
    process.setArguments(splitWindowsCommandLine(params));
    process.setStandardInputFile(QProcess::nullDevice());
    if (stdoutFd >= 0) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setReadChannel(QProcess::StandardError);
    } else {
        process.setProcessChannelMode(QProcess::MergedChannels);
    }
    // In the child, after QProcess has set up its channels: the pipe's end in place of one of them. The
    // pipes are opened close-on-exec, so the other child's ends do not reach this one.
    process.setChildProcessModifier([stdinFd, stdoutFd] {
        if (stdinFd >= 0)
            ::dup2(stdinFd, STDIN_FILENO);
        if (stdoutFd >= 0)
            ::dup2(stdoutFd, STDOUT_FILENO);
    });
    process.start();
    return process.waitForStarted(-1);
}

void collect(QProcess& process, RunResult& result, bool endedByItself) {
    keepTail(result.output, process.readAll(), QProcessRunner::kOutputKept);
    if (!endedByItself) {
        result.stopped = true;
        return;
    }
    result.finished = true;
    result.exitCode = process.exitCode();
    result.crashed = process.exitStatus() == QProcess::CrashExit;
}

// Until both have ended: a source that fails, a sink that ends before the source, a copy that cannot be
// written and a stop asked for end the other one too.
void waitForPipe(UserInterface& ui, const std::function<bool()>& shouldStop, const PipedCall& call,
                 QProcess& sourceProcess, QProcess& sinkProcess, StreamCopy& copying, PipedRuns& runs) {
    const auto keep = [&](QProcess& process, RunResult& result) {
        keepTail(result.output, process.readAll(), QProcessRunner::kOutputKept);
    };
    QObject::connect(&sourceProcess, &QProcess::readyReadStandardError, &sourceProcess,
                     [&] { keep(sourceProcess, runs.source); });
    QObject::connect(&sinkProcess, &QProcess::readyReadStandardOutput, &sinkProcess,
                     [&] { keep(sinkProcess, runs.sink); });
    bool sourceDone = false;
    bool sinkDone = false;
    bool stopped = false;
    bool told = false;
    QEventLoop loop;
    QTimer check;
    const auto look = [&] {
        if (!sourceDone && sourceProcess.state() == QProcess::NotRunning && copying.done()) {
            sourceDone = true;
            collect(sourceProcess, runs.source, true);
            runs.copyError = copying.copyError();
            if (runs.source.succeeded() && runs.copyError.isEmpty() && !stopped && !told) {
                told = true;
                if (call.sourceEnded && !call.sourceEnded(runs.source))
                    stopped = true;
            } else if (!sinkDone) {
                stopped = true;
            }
        }
        if (!sinkDone && sinkProcess.state() == QProcess::NotRunning) {
            sinkDone = true;
            collect(sinkProcess, runs.sink, true);
            // The sink ended while the source still writes: nobody reads it any more.
            if (!sourceDone)
                stopped = true;
        }
        if (shouldStop() || (copying.done() && !copying.copyError().isEmpty()))
            stopped = true;
        if (stopped) {
            if (!sourceDone) {
                endChild(sourceProcess);
                collect(sourceProcess, runs.source, false);
                sourceDone = true;
            }
            if (!sinkDone) {
                endChild(sinkProcess);
                collect(sinkProcess, runs.sink, false);
                sinkDone = true;
            }
        }
        if (sourceDone && sinkDone)
            loop.quit();
    };
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        ui.pump();
        look();
    });
    QObject::connect(&sourceProcess, &QProcess::finished, &loop, look);
    QObject::connect(&sinkProcess, &QProcess::finished, &loop, look);
    // The end of the source's output, seen on the copying thread, is looked at here at once: the database is
    // locked the moment the backup is complete.
    copying.setOnDone([&loop, &look] { QMetaObject::invokeMethod(&loop, look, Qt::QueuedConnection); });
    copying.start();
    check.start(kStopCheckMs);
    look();
    if (!(sourceDone && sinkDone))
        loop.exec();
    copying.join();
    if (runs.copyError.isEmpty())
        runs.copyError = copying.copyError();
}

} // namespace

PipedRuns QProcessRunner::runPiped(const PipedCall& call) {
    stopRequested_ = false;
    PipedRuns runs;
    runs.joined = true;
    int source[2];
    int sink[2];
    if (::pipe2(source, O_CLOEXEC) != 0) {
        runs.copyError = systemWords(errno);
        return runs;
    }
    Descriptor sourceRead(source[0]);
    Descriptor sourceWrite(source[1]);
    if (::pipe2(sink, O_CLOEXEC) != 0) {
        runs.copyError = systemWords(errno);
        return runs;
    }
    Descriptor sinkRead(sink[0]);
    Descriptor sinkWrite(sink[1]);
    // Larger pipes than the kernel's 64 KiB: the three of them hand over fewer, larger pieces.
    for (const int fd : {source[1], sink[1]})
        ::fcntl(fd, F_SETPIPE_SZ, kPipeBytes);
    Descriptor copy(::open(QFile::encodeName(call.copy).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (copy.get() < 0) {
        runs.copyError = systemWords(errno);
        return runs;
    }

    QProcess sinkProcess;
    QProcess sourceProcess;
    if (!startJoined(sinkProcess, call.sinkFile, call.sinkParams, sinkRead.get(), -1)) {
        ui_.plainMessage(QStringLiteral("Error starting") + call.sinkFile);
        return runs;
    }
    runs.sink.started = true;
    if (!startJoined(sourceProcess, call.sourceFile, call.sourceParams, -1, sourceWrite.get())) {
        sinkWrite.close();
        endChild(sinkProcess);
        collect(sinkProcess, runs.sink, false);
        ui_.plainMessage(QStringLiteral("Error starting") + call.sourceFile);
        return runs;
    }
    runs.source.started = true;
    // Only the children hold these ends now: the source's end of output reaches the copying thread, and the
    // thread's end of the copy is the sink's end of input.
    sinkRead.close();
    sourceWrite.close();
    StreamCopy copying(sourceRead.release(), copy.release(), sinkWrite.release());
    waitForPipe(
        ui_, [this] { return shouldStop(); }, call, sourceProcess, sinkProcess, copying, runs);
    return runs;
}

#endif

} // namespace akt
