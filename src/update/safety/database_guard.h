#pragma once

#include "support/exclusive_file_lock.h"
#include "update/firebird/service_manager.h"
#include "update/safety/file_holders.h"
#include "update/safety/served_database.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace akt {

class ClientLibrary;
class LongCalls;

// Keeps a database to the run from before its backup until the restored file has replaced it, and gives
// it back on every way out. Nobody else gets in meanwhile, by the server's own refusal:
//   1. closeForBackup: the server shuts the database down fully (refused while anybody is attached; a
//      linger ends), then lets one administrator's attachment back in (single): the backup tool's.
//   2. the backup tool backs the database up.
//   3. lockAfterBackup: the run locks the file as the engines do, so that no server and no embedded engine
//      can open it any more, and proves from the file's header that nobody attached but the backup tool:
//      the one moment between the tool's end and the lock is covered too.
//   4. the restored file replaces the database (replaced()).
// The way back after a failed update (a restore without a backup) takes closeAndLock instead of 1 to 3.
// Destroying the guard gives the database back as giveBack() does, dropping its errors; call giveBack()
// first to report them.
class DatabaseGuard {
public:
    // `calls` (may be null) is where the calls that wait for the server are made.
    DatabaseGuard(const ClientLibrary& library, LongCalls* calls, ServedDatabase database);
    DatabaseGuard(const DatabaseGuard&) = delete;
    DatabaseGuard& operator=(const DatabaseGuard&) = delete;
    ~DatabaseGuard();

    // Step 1. False when the server refuses or somebody got in first; `why` then says so in Polish, and the
    // database is online as it was.
    bool closeForBackup(const std::function<bool()>& keepWaiting, QString& why);
    // Step 3. `keepWaiting` is asked between tries while an engine still holds the file (false stops
    // waiting). False with `why` when the file could not be locked or somebody started a transaction.
    bool lockAfterBackup(const std::function<bool()>& keepWaiting, QString& why);
    // Steps 1 to 3 for a restore without a backup: shut down fully, then lock.
    bool closeAndLock(const std::function<bool()>& keepWaiting, QString& why);
    // The restored file stands at the database's name now; there is nothing left to give back but the lock
    // on the old file.
    void replaced() { replaced_ = true; }

    // Releases the lock and, unless the database was replaced, brings it back online. Empty when done (or
    // nothing was held); otherwise what failed and how to bring the database online by hand.
    QString giveBack();

    // How an administrator brings the database back online by hand, for the log and the run's record.
    static QString onlineByHand(const ServedDatabase& database);

    const ServedDatabase& database() const { return database_; }

private:
    bool shutDown(ShutdownMode mode, QString& why);
    bool lockFile(const std::function<bool()>& keepWaiting, QString& why);
    std::optional<DatabaseHeader> readHeader(QString& why) const;
    std::uint64_t attachmentsOfTool() const;

    const ClientLibrary& library_;
    LongCalls* calls_;
    ServedDatabase database_;
    ExclusiveFileLock lock_;
    bool shutDown_ = false;
    bool replaced_ = false;
    // The file's attachment counter when the backup tool started; who held the file while the tool ran.
    std::uint64_t attachmentBeforeTool_ = 0;
    bool toolCanOpenFile_ = false;
    std::unique_ptr<FileHolders> holders_;
};

} // namespace akt
