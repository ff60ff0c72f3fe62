/*
 * Names the programs holding a whole-file lock on one file, on Linux: the constructor stats the
 * file and starts a thread that rebuilds the /proc/locks key from its device and inode, then polls
 * every millisecond, adding each holder's program name once under seenLock_. stop raises the flag
 * and joins; seen copies the list under the same lock. If stat fails no thread starts and seen
 * stays empty.
 */
#include "update/safety/file_holders.h"

#include <QFile>

#include <chrono>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace akt {
namespace {

constexpr std::chrono::milliseconds kLookEvery(1);

#ifdef Q_OS_LINUX

QString programName(const QByteArray& pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid)));
    // comm ends with a newline, which trimmed drops; a pid that has exited gives an empty name,
    // which watch skips.
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
}

// The pids of /proc/locks lines of whole-file locks ("FLOCK") on this device and inode; the device is
// written as major:minor in hexadecimal, then the inode in decimal.
QList<QByteArray> holderPids(const QByteArray& fileKey) {
    QFile locks(QStringLiteral("/proc/locks"));
    QList<QByteArray> pids;
    if (!locks.open(QIODevice::ReadOnly))
        return pids;
    for (const QByteArray& line : locks.readAll().split('\n')) {
        // simplified collapses runs of spaces, so each field keeps its index.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // "1: FLOCK ADVISORY WRITE 4005 08:01:1234 0 EOF"; a waiter's line has "->" after the number.
        if (fields.size() >= 6 && fields.at(1) == "FLOCK" && fields.at(5) == fileKey)
            pids << fields.at(4);
    }
    return pids;
}

#endif

} // namespace

FileHolders::FileHolders(const QString& file) {
#ifdef Q_OS_LINUX
    struct stat status {};
    if (::stat(QFile::encodeName(file).constData(), &status) != 0)
        return;
    // stopping_, seenLock_ and seen_ are declared before thread_, so they exist when watch starts.
    thread_ = std::thread([this, device = status.st_dev, inode = status.st_ino] { watch(device, inode); });
#else
    (void)file;
#endif
}

void FileHolders::stop() {
    stopping_ = true;
    // The joinable check makes a second stop, such as the destructor's after an explicit one, do
    // nothing.
    if (thread_.joinable())
        thread_.join();
}

QStringList FileHolders::seen() const {
    const std::lock_guard<std::mutex> guard(seenLock_);
    return seen_;
}

void FileHolders::watch(unsigned long long device, unsigned long long inode) {
#ifdef Q_OS_LINUX
    // Device major 8, minor 1 and inode 1234 give "08:01:1234".
    const QByteArray key = QByteArray::number(major(device), 16).rightJustified(2, '0') + ':' +
                           QByteArray::number(minor(device), 16).rightJustified(2, '0') + ':' +
                           QByteArray::number(inode);
    while (!stopping_) {
        for (const QByteArray& pid : holderPids(key)) {
            const QString name = programName(pid);
            const std::lock_guard<std::mutex> guard(seenLock_);
            if (!name.isEmpty() && !seen_.contains(name))
                seen_ << name;
        }
        std::this_thread::sleep_for(kLookEvery);
    }
#else
    (void)device, (void)inode;
#endif
}

} // namespace akt
