#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace akt {

// What the first page of a Firebird database file says of it, read from the file itself. The layout is
// the same in the on-disk structures of Firebird 3 (12) and Firebird 4 (13).
struct DatabaseHeader {
    int pageSize = 0;
    int odsMajor = 0;
    // The number the next transaction will get (its lower 32 bits). While an engine has the file open the
    // file may lag behind; once every engine has closed it, it holds the last transaction anybody started.
    std::uint32_t nextTransaction = 0;
    // The high words of the engine's transaction counters, for counters beyond 32 bits.
    std::uint64_t transactionHighWords = 0;
    // When the database was created (or restored), as the engine stores it: a day and a time of day.
    std::int32_t creationDay = 0;
    std::uint32_t creationTime = 0;
    // The number the next attachment will get. Every attachment takes one, the engine's own helpers among
    // them; the file holds the last one once every engine has closed it.
    std::uint64_t nextAttachment = 0;
};

// The header of the database file at `path`; nothing when it cannot be read or is not a database's first
// page (`reason` then says why, in Polish).
std::optional<DatabaseHeader> readDatabaseHeader(const QString& path, QString& reason);

// The same from the file's first bytes.
std::optional<DatabaseHeader> parseDatabaseHeader(const QByteArray& bytes);

} // namespace akt
