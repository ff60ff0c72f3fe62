#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>

namespace akt {

// Which programs hold a file's whole-file lock (the one Firebird's engines take on an open database) while
// something else runs: the kernel's lock table is looked at every few milliseconds on a thread of its own,
// from construction to destruction, and the program names of the holders are kept. Linux only; elsewhere
// it sees nobody.
class FileHolders {
public:
    explicit FileHolders(const QString& file);
    FileHolders(const FileHolders&) = delete;
    FileHolders& operator=(const FileHolders&) = delete;
    ~FileHolders() { stop(); }

    void stop();
    // The program names seen holding the lock so far, each once.
    QStringList seen() const;

private:
    void watch(unsigned long long device, unsigned long long inode);

    std::atomic<bool> stopping_{false};
    mutable std::mutex seenLock_;
    QStringList seen_;
    std::thread thread_;
};

} // namespace akt
