#include "support/file_replacement.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <vector>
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

// The names of a file's extended attributes (ACL entries among them), or of an open file's when `path` is
// empty; none on a file system that has no such attributes.
bool attributeNames(const QByteArray& path, int fd, std::vector<QByteArray>& names) {
    names.clear();
    const auto list = [&](char* buffer, std::size_t size) {
        return path.isEmpty() ? ::flistxattr(fd, buffer, size) : ::listxattr(path.constData(), buffer, size);
    };
    const ssize_t size = list(nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    const ssize_t read = list(buffer.data(), buffer.size());
    if (read < 0)
        return false;
    for (const char* name = buffer.data(); name < buffer.data() + read; name += std::strlen(name) + 1)
        names.emplace_back(name);
    return true;
}

// The extended attributes of `target`, its ACL entries (system.posix_acl_access and _default) among them,
// and no others, on the open file: who may read the database stays who could.
bool takeOverAttributes(const OpenFile& file, const QByteArray& target) {
    std::vector<QByteArray> wanted;
    std::vector<QByteArray> present;
    if (!attributeNames(target, -1, wanted) || !attributeNames(QByteArray(), file.fd(), present))
        return false;
    for (const QByteArray& name : present)
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() &&
            ::fremovexattr(file.fd(), name.constData()) != 0)
            return false;
    for (const QByteArray& name : wanted) {
        const ssize_t size = ::getxattr(target.constData(), name.constData(), nullptr, 0);
        if (size < 0)
            return false;
        std::vector<char> value(static_cast<std::size_t>(size));
        const ssize_t read = ::getxattr(target.constData(), name.constData(), value.data(), value.size());
        if (read < 0 || ::fsetxattr(file.fd(), name.constData(), value.data(), static_cast<std::size_t>(read), 0) != 0)
            return false;
    }
    return true;
}

// Owner, group, extended attributes and permission bits of `target` on the open file `file`; the owner is
// changed only where it differs, which an unprivileged user may not do. The bits come last: they also set
// the mask of an ACL, as they were on the target.
bool takeOverOwnership(const OpenFile& file, const QByteArray& targetPath, const struct stat& target) {
    struct stat own {};
    if (::fstat(file.fd(), &own) != 0)
        return false;
    if ((own.st_uid != target.st_uid || own.st_gid != target.st_gid) &&
        ::fchown(file.fd(), target.st_uid, target.st_gid) != 0)
        return false;
    return takeOverAttributes(file, targetPath) && ::fchmod(file.fd(), target.st_mode & 07777) == 0;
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
        if (file.fd() < 0 || !takeOverOwnership(file, to, old) || ::fsync(file.fd()) != 0) {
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
