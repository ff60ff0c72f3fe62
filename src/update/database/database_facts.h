#pragma once

#include <QString>

#include <cstdint>

namespace akt {

class Connection;

// What the engine that serves a database says of it, read through one attachment. The administrator (or
// the owner) sees every attachment; another user sees only his own.
struct DatabaseFacts {
    // The file the engine opened, as its own full name: what an alias or a relative name resolved to.
    QString fileName;
    int pageSize = 0;
    // The lower 32 bits of the number the next transaction will get.
    std::uint32_t nextTransaction = 0;
    // When the database was created or restored, as the engine stores it: a day and a time of day.
    std::int32_t creationDay = 0;
    std::uint32_t creationTime = 0;
    QString owner;
    bool readOnly = false;
    // 0 online, 1 multi, 2 single, 3 full (MON$SHUTDOWN_MODE).
    int shutdownMode = 0;
    // 0 normal, 1 locked for a physical backup (ALTER DATABASE BEGIN BACKUP), 2 merging its changes back.
    int backupState = 0;
    // Attachments other than the one that read the facts, the engine's own left out.
    int otherAttachments = 0;
    // Files of the database beyond its first, and files of its shadows.
    int secondaryFiles = 0;
    int shadowFiles = 0;
    // The attachment reached the engine over the network (a local name through the local server included).
    bool remote = false;
};

// Reads the facts through `database`, which must be attached; the queries run in a read-only transaction
// of their own. Throws DatabaseError when the engine does not answer.
DatabaseFacts readDatabaseFacts(Connection& database);

// Only the facts of the database's file the engine keeps in its header (name aside): page size, next
// transaction and creation. Starts no transaction.
DatabaseFacts readHeaderFacts(Connection& database);

} // namespace akt
