/*
 * Decides whether an update may go ahead, returning a Polish reason to refuse or an empty string
 * to proceed. stateRefusal reads the database's state from the facts already gathered about it,
 * while replacementRefusal looks at the file on disk to see whether a restored copy could take its
 * place with the same name, owner and group. Each function stops at its first failed check, and
 * most reasons end with kUnchanged. On Windows the file check always passes.
 */
#include "update/safety/database_refusals.h"

#include "update/safety/served_database.h"

#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#endif

namespace akt {
namespace {

// Turns the facts' shutdown mode into the word gfix uses: 1 gives multi, 2 gives single, and any
// other value gives full. It is only called when the mode is not 0.
QString shutdownModeName(int mode) {
    switch (mode) {
    case 1:
        return QStringLiteral("multi");
    case 2:
        return QStringLiteral("single");
    default:
        return QStringLiteral("full");
    }
}

#ifndef Q_OS_WIN

// Falls back to the number when the system has no entry, so uid 1001 without a passwd line shows
// as "1001".
QString userName(uid_t uid) {
    const passwd* entry = ::getpwuid(uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}

QString groupName(gid_t gid) {
    const group* entry = ::getgrgid(gid);
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(gid);
}

// Checks the effective group first, then the supplementary groups. The first getgroups call only
// asks how many there are. If the count changes before the second call, the equality test fails
// and the answer is false.
bool inOwnGroups(gid_t gid) {
    if (gid == ::getegid())
        return true;
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? count : 0);
    if (count > 0 && ::getgroups(count, groups.data()) == count)
        for (const gid_t own : groups)
            if (own == gid)
                return true;
    return false;
}

#endif

} // namespace

// The checks run in a fixed order and the first one that matches is the only reason given.
QString stateRefusal(const ServedDatabase& database) {
    const DatabaseFacts& facts = database.facts;
    if (facts.readOnly)
        return QStringLiteral("Baza danych jest tylko do odczytu (read-only), więc skrypty nie mogłyby jej zmienić. "
                              "Przełącz ją do zapisu (gfix -mode read_write) i spróbuj ponownie") +
               kUnchanged;
    if (facts.shutdownMode != 0)
        return QStringLiteral("Baza danych jest wyłączona (shutdown %1). Włącz ją (gfix -online normal) i spróbuj "
                              "ponownie")
                   .arg(shutdownModeName(facts.shutdownMode)) +
               kUnchanged;
    if (facts.backupState != 0)
        return QStringLiteral("Baza danych jest zablokowana do kopii fizycznej (ALTER DATABASE BEGIN BACKUP, nbackup); "
                              "odtworzenie zgubiłoby jej zmiany z pliku .delta. Zakończ blokadę (ALTER DATABASE END "
                              "BACKUP) i spróbuj ponownie") +
               kUnchanged;
    if (facts.shadowFiles > 0)
        return QStringLiteral("Baza danych ma plik cienia (shadow), z którym odtworzenie się nie powiedzie. Usuń cień "
                              "(DROP SHADOW) i spróbuj ponownie") +
               kUnchanged;
    // secondaryFiles counts files beyond the main one, so 2 secondary files are reported as 3
    // files.
    if (facts.secondaryFiles > 0)
        return QStringLiteral("Baza danych składa się z %1 plików; odtworzenie zrobiłoby z niej jeden plik, a jej "
                              "pozostałe pliki zostałyby bez niej. Połącz ją w jeden plik (gbak -b, potem gbak -c) i "
                              "spróbuj ponownie")
                   .arg(facts.secondaryFiles + 1) +
               kUnchanged;
    if (facts.otherAttachments > 0)
        return QStringLiteral("Baza danych jest używana przez inne połączenia (%1). Zamknij programy korzystające z "
                              "bazy i spróbuj ponownie.")
            .arg(facts.otherAttachments);
    return QString();
}

#ifdef Q_OS_WIN

QString replacementRefusal(const QString&) {
    return QString();
}

#else

// The restore writes a new file and puts it in place of this one, so the checks below concern that
// file's links, its folder and its ownership.
QString replacementRefusal(const QString& file) {
    struct stat status {};
    if (::stat(QFile::encodeName(file).constData(), &status) != 0)
        return QStringLiteral("Nie można odczytać pliku bazy danych %1 (%2)")
                   .arg(file, QString::fromLocal8Bit(std::strerror(errno))) +
               kUnchanged;
    if (status.st_nlink > 1)
        return QStringLiteral("Plik bazy danych %1 ma %2 nazwy (dowiązania twarde); po odtworzeniu pozostałe nazwy "
                              "wskazywałyby starą bazę. Zostaw mu jedną nazwę i spróbuj ponownie")
                   .arg(file)
                   .arg(status.st_nlink) +
               kUnchanged;
    const QString folder = QFileInfo(file).absolutePath();
    // Creating a file in a folder needs both write and search permission on it; errno still holds
    // access's error when the message reads it.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("W folderze bazy danych %1 ten użytkownik nie może tworzyć plików (%2), więc odtworzona "
                              "baza nie mogłaby zastąpić obecnej")
                   .arg(folder, QString::fromLocal8Bit(std::strerror(errno))) +
               kUnchanged;
    // Root can give the restored file any owner and group, so the ownership checks below do not
    // apply.
    if (::geteuid() == 0)
        return QString();
    if (status.st_uid != ::geteuid()) {
        const QString owner = userName(status.st_uid);
        // When the owner is root, the advice names root once; otherwise it offers the owner or
        // root.
        return QStringLiteral("Plik bazy danych należy do użytkownika %1; odtworzonej bazie takiego właściciela może "
                              "nadać tylko administrator systemu (root). Uruchom program jako %2")
                   .arg(owner, status.st_uid == 0 ? owner : owner + QStringLiteral(" lub root")) +
               kUnchanged;
    }
    if (!inOwnGroups(status.st_gid))
        return QStringLiteral("Plik bazy danych należy do grupy %1, do której ten użytkownik nie należy, więc "
                              "odtworzona baza nie mogłaby jej dostać. Uruchom program jako root lub członek grupy %1")
                   .arg(groupName(status.st_gid)) +
               kUnchanged;
    return QString();
}

#endif

} // namespace akt
