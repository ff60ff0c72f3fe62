#pragma once

#include <QString>

#include <optional>

namespace akt {

// A file system without the room an update's backup and restore need.
struct RoomShortage {
    QString place;        // the file system's mount point
    qint64 needed = 0;    // bytes
    qint64 available = 0; // bytes this process may use there
};

// Whether the backup (at most as large as the database file) fits in the program folder and the
// restore's new file (as large as the database) fits beside the database, both on one file system
// when they share it. The first file system that falls short, or nothing when both fit.
std::optional<RoomShortage> missingBackupRoom(const QString& programFolder, const QString& databaseFile);

// "Za mało miejsca na dysku ..." with the sizes in megabytes.
QString roomShortageText(const RoomShortage& shortage);

} // namespace akt
