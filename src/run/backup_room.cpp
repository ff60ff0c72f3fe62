#include "run/backup_room.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

#include <cmath>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/statvfs.h>
#endif

namespace akt {
namespace {

// A file system as the room check sees it: where it is mounted and what this process may write to it.
struct Disk {
    QString root;
    qint64 available = -1; // -1: not known
#ifdef Q_OS_UNIX
    dev_t device = 0;
#endif
    QStorageInfo storage;
};

#ifdef Q_OS_UNIX
bool deviceOf(const QString& path, dev_t& device) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    device = status.st_dev;
    return true;
}
#endif

// QStorageInfo names the mount from the system's mount table. Where the table holds none for the folder
// (a chroot whose root is no mount point) the file system is still measured: statvfs for the room, and
// the highest folder above on the same device for its name.
Disk diskOf(const QString& folder) {
    Disk disk;
    disk.storage = QStorageInfo(folder);
    if (disk.storage.isValid() && disk.storage.isReady() && disk.storage.bytesAvailable() >= 0) {
        disk.root = disk.storage.rootPath();
        disk.available = disk.storage.bytesAvailable();
    }
#ifdef Q_OS_UNIX
    if (!deviceOf(folder, disk.device))
        return disk;
    if (disk.available < 0) {
        struct statvfs room {};
        if (::statvfs(QFile::encodeName(folder).constData(), &room) == 0)
            disk.available = static_cast<qint64>(room.f_bavail) * static_cast<qint64>(room.f_frsize);
        QString path = QFileInfo(folder).canonicalFilePath();
        for (;;) {
            const QString parent = QFileInfo(path + QStringLiteral("/..")).canonicalFilePath();
            dev_t device = 0;
            if (parent.isEmpty() || parent == path || !deviceOf(parent, device) || device != disk.device)
                break;
            path = parent;
        }
        disk.root = path.isEmpty() ? folder : path;
    }
#endif
    return disk;
}

bool sameDisk(const Disk& one, const Disk& other) {
#ifdef Q_OS_UNIX
    if (one.device != 0 || other.device != 0)
        return one.device == other.device;
#endif
    return one.storage == other.storage;
}

RoomShortage need(const Disk& disk, qint64 needed) {
    return RoomShortage{disk.root, needed, disk.available};
}

// A place whose room could not be measured is not said to be short of it.
bool shortOf(const RoomShortage& place) {
    return place.available >= 0 && place.available < place.needed;
}

} // namespace

// Rounded up, so a shortage never reads as "1,0 of 1,0".
QString megabytes(qint64 bytes) {
    if (bytes < 0)
        return QStringLiteral("nieznane");
    const double tenths = std::ceil(static_cast<double>(bytes) / (1024.0 * 1024.0) * 10.0) / 10.0;
    return QLocale(QLocale::Polish, QLocale::Poland).toString(tenths, 'f', 1) + QStringLiteral(" MB");
}

QList<RoomShortage> backupRoomNeeds(const QString& programFolder, const QString& databaseFile) {
    const qint64 size = QFileInfo(databaseFile).size();
    const Disk backupPlace = diskOf(programFolder);
    const Disk restorePlace = diskOf(QFileInfo(databaseFile).absolutePath());
    if (sameDisk(backupPlace, restorePlace))
        return {need(backupPlace, 2 * size)};
    return {need(backupPlace, size), need(restorePlace, size)};
}

std::optional<RoomShortage> missingBackupRoom(const QString& programFolder, const QString& databaseFile) {
    for (const RoomShortage& place : backupRoomNeeds(programFolder, databaseFile))
        if (shortOf(place))
            return place;
    return std::nullopt;
}

std::optional<RoomShortage> missingRestoreRoom(const QString& databaseFile) {
    const RoomShortage place = need(diskOf(QFileInfo(databaseFile).absolutePath()), QFileInfo(databaseFile).size());
    if (shortOf(place))
        return place;
    return std::nullopt;
}

QString roomShortageText(const RoomShortage& shortage) {
    return QStringLiteral("Za mało miejsca na dysku %1 na kopię bezpieczeństwa i odtworzenie bazy danych: potrzeba "
                          "%2, wolne %3 - baza danych nie została zmieniona.")
        .arg(shortage.place, megabytes(shortage.needed), megabytes(shortage.available));
}

} // namespace akt
