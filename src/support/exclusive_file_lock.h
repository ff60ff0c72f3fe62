#pragma once

#include <QString>

namespace akt {

// An exclusive lock on a whole file, of the kind Firebird's engines take on a database file they open
// (flock on Linux, a file opened without sharing on Windows): while one holds it, no other process, and
// no other open of the same process, can take it. So it cannot be taken while a server or an embedded
// engine has the database open, and while it is held, none can open it. Released when the object ends.
class ExclusiveFileLock {
public:
    enum class Result {
        Locked, // the lock is held now
        Busy,   // someone has the file open with such a lock
        Failed, // the file could not be opened (see reason())
    };

    ExclusiveFileLock() = default;
    ExclusiveFileLock(const ExclusiveFileLock&) = delete;
    ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;
    ~ExclusiveFileLock() { release(); }

    // One attempt, without waiting. Only reading the file is needed.
    Result tryLock(const QString& path);
    // The same lock as a sign between programs only: others may still open, read and write the file (on
    // Linux the two are one; on Windows this one locks a range beyond any file's end).
    Result tryMarkerLock(const QString& path);
    void release();
    // The system's words when tryLock failed.
    const QString& reason() const { return reason_; }

private:
#ifdef Q_OS_WIN
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
    QString reason_;
};

} // namespace akt
