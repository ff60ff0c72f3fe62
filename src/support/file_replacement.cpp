#include "support/file_replacement.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace akt {

bool createNewFile(const QString& path, QString& reason) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return true;
    reason = file.errorString();
    return false;
}

QString createFirstFreeFile(const std::function<QString(int)>& nameAt, QString& reason) {
    // Only a folder that refuses every new file, or a flood of runs in one second, gets this far.
    constexpr int kNamesTried = 1000;
    for (int number = 1; number <= kNamesTried; ++number) {
        const QString name = nameAt(number);
        if (createNewFile(name, reason))
            return name;
        // Anything but a name that is taken will not go away with another name.
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return QString();
    }
    return QString();
}

QString createNumberedFile(const QString& stem, const QString& extension, QString& reason) {
    return createFirstFreeFile(
        [&](int number) {
            return number == 1 ? stem + extension : stem + QStringLiteral("_%1").arg(number) + extension;
        },
        reason);
}

#ifdef Q_OS_WIN

bool replaceFile(const QString& replacement, const QString& target, QString& reason) {
    const auto from = reinterpret_cast<const wchar_t*>(replacement.utf16());
    const auto to = reinterpret_cast<const wchar_t*>(target.utf16());
    if (MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    reason = qt_error_string(static_cast<int>(GetLastError()));
    return false;
}

#else

namespace {

QString systemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A file descriptor closed when it goes out of scope.
class OpenFile {
public:
    OpenFile(const QByteArray& path, int flags) : fd_(::open(path.constData(), flags | O_CLOEXEC)) {}
    ~OpenFile() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd() const { return fd_; }

private:
    int fd_;
};

// Owner, group and permission bits of `target` on the open file `file`; the owner is changed only
// where it differs, which an unprivileged user may not do.
bool takeOverOwnership(const OpenFile& file, const struct stat& target) {
    struct stat own {};
    if (::fstat(file.fd(), &own) != 0)
        return false;
    if ((own.st_uid != target.st_uid || own.st_gid != target.st_gid) &&
        ::fchown(file.fd(), target.st_uid, target.st_gid) != 0)
        return false;
    return ::fchmod(file.fd(), target.st_mode & 07777) == 0;
}

} // namespace

bool replaceFile(const QString& replacement, const QString& target, QString& reason) {
    const QByteArray from = QFile::encodeName(replacement);
    const QByteArray to = QFile::encodeName(target);
    struct stat old {};
    if (::stat(to.constData(), &old) != 0) {
        reason = systemReason();
        return false;
    }
    {
        const OpenFile file(from, O_RDONLY);
        if (file.fd() < 0 || !takeOverOwnership(file, old) || ::fsync(file.fd()) != 0) {
            reason = systemReason();
            return false;
        }
    }
    if (::rename(from.constData(), to.constData()) != 0) {
        reason = systemReason();
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const OpenFile folder(QFile::encodeName(QFileInfo(target).absolutePath()), O_RDONLY | O_DIRECTORY);
    if (folder.fd() >= 0)
        ::fsync(folder.fd());
    return true;
}

#endif

} // namespace akt
