/*
 * Takes a whole-file exclusive lock in one attempt that does not wait: on Windows by opening the
 * file without sharing, or, for the marker form, sharing fully and locking one byte far past the
 * end; elsewhere with flock. Each attempt first releases whatever the object held, so it holds at
 * most one lock.
 */
#include "support/exclusive_file_lock.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace akt {

#ifdef Q_OS_WIN

ExclusiveFileLock::Result ExclusiveFileLock::tryLock(const QString& path) {
    // Because the earlier lock is dropped first, a failed attempt leaves the object holding
    // nothing.
    release();
    // With a share mode of 0 the open is itself the lock, so it is refused while another open of
    // the file conflicts with it.
    HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        handle_ = handle;
        return Result::Locked;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
        return Result::Busy;
    reason_ = qt_error_string(static_cast<int>(error));
    return Result::Failed;
}

ExclusiveFileLock::Result ExclusiveFileLock::tryMarkerLock(const QString& path) {
    release();
    HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        reason_ = qt_error_string(static_cast<int>(GetLastError()));
        return Result::Failed;
    }
    OVERLAPPED farAway{};
    farAway.OffsetHigh = 0x40000000;
    // LOCKFILE_FAIL_IMMEDIATELY keeps this to one attempt, and the locked byte lies where no
    // file's data reaches, so reads and writes are never blocked.
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &farAway)) {
        handle_ = handle;
        return Result::Locked;
    }
    CloseHandle(handle);
    return Result::Busy;
}

void ExclusiveFileLock::release() {
    if (handle_)
        CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}

#else

ExclusiveFileLock::Result ExclusiveFileLock::tryLock(const QString& path) {
    release();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason_ = QString::fromLocal8Bit(std::strerror(errno));
        return Result::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        fd_ = fd;
        return Result::Locked;
    }
    // errno is kept before close, which could overwrite it.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK)
        return Result::Busy;
    reason_ = QString::fromLocal8Bit(std::strerror(error));
    return Result::Failed;
}

ExclusiveFileLock::Result ExclusiveFileLock::tryMarkerLock(const QString& path) {
    // flock already lets others open and write the file, so both kinds of lock are the same here.
    return tryLock(path);
}

void ExclusiveFileLock::release() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

#endif

} // namespace akt
