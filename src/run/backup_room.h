#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace akt {

// Room on a file system an update's backup and restore write to; a shortage when `available` is less
// than `needed`.
struct RoomShortage {
    QString place;        // the file system's mount point
    qint64 needed = 0;    // bytes
    qint64 available = 0; // bytes this process may use there; -1 when they could not be measured, which is
                          // never taken for a shortage
};

// What the backup and the restore's new file need of each file system they write to: the program
// folder's and the database's, one entry when they share it.
QList<RoomShortage> backupRoomNeeds(const QString& programFolder, const QString& databaseFile);

// Whether the backup (at most as large as the database file) fits in the program folder and the
// restore's new file (as large as the database) fits beside the database, both on one file system
// when they share it. The first file system that falls short, or nothing when both fit.
std::optional<RoomShortage> missingBackupRoom(const QString& programFolder, const QString& databaseFile);

// Whether the restore's new file, as large as the database file, fits beside it: the way back after a
// failed update, which takes no new backup. The shortage, or nothing.
std::optional<RoomShortage> missingRestoreRoom(const QString& databaseFile);

// "Za mało miejsca na dysku ..." with the sizes in megabytes.
QString roomShortageText(const RoomShortage& shortage);

// Bytes as the texts about room show them: megabytes with one decimal, rounded up; "nieznane" for -1.
QString megabytes(qint64 bytes);

} // namespace akt
