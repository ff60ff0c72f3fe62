#include "run/backup_room.h"

#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

#include <cmath>

namespace akt {
namespace {

RoomShortage need(const QStorageInfo& place, qint64 needed) {
    return RoomShortage{place.rootPath(), needed, place.bytesAvailable()};
}

} // namespace

// Rounded up, so a shortage never reads as "1,0 of 1,0".
QString megabytes(qint64 bytes) {
    const double tenths = std::ceil(static_cast<double>(bytes) / (1024.0 * 1024.0) * 10.0) / 10.0;
    return QLocale(QLocale::Polish, QLocale::Poland).toString(tenths, 'f', 1) + QStringLiteral(" MB");
}

QList<RoomShortage> backupRoomNeeds(const QString& programFolder, const QString& databaseFile) {
    const qint64 size = QFileInfo(databaseFile).size();
    const QStorageInfo backupPlace(programFolder);
    const QStorageInfo restorePlace(QFileInfo(databaseFile).absolutePath());
    if (backupPlace == restorePlace)
        return {need(backupPlace, 2 * size)};
    return {need(backupPlace, size), need(restorePlace, size)};
}

std::optional<RoomShortage> missingBackupRoom(const QString& programFolder, const QString& databaseFile) {
    for (const RoomShortage& place : backupRoomNeeds(programFolder, databaseFile))
        if (place.available < place.needed)
            return place;
    return std::nullopt;
}

std::optional<RoomShortage> missingRestoreRoom(const QString& databaseFile) {
    const RoomShortage place =
        need(QStorageInfo(QFileInfo(databaseFile).absolutePath()), QFileInfo(databaseFile).size());
    if (place.available < place.needed)
        return place;
    return std::nullopt;
}

QString roomShortageText(const RoomShortage& shortage) {
    return QStringLiteral("Za mało miejsca na dysku %1 na kopię bezpieczeństwa i odtworzenie bazy danych: potrzeba "
                          "%2, wolne %3 - baza danych nie została zmieniona.")
        .arg(shortage.place, megabytes(shortage.needed), megabytes(shortage.available));
}

} // namespace akt
