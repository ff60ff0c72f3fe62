#include "update/safety/database_guard.h"

#include "support/error_text.h"
#include "update/safety/administrator.h"
#include "update/safety/database_refusals.h"

#include <QFile>
#include <QThread>

#include <chrono>
#include <utility>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace akt {
namespace {

// How long the run waits for the engines to close the file after their last attachment ended, and how
// often it looks meanwhile.
constexpr std::chrono::milliseconds kCloseWait(10000);
constexpr std::chrono::milliseconds kLookEvery(2);
constexpr int kLooksBetweenAsks = 25;
constexpr int kOnlineAttempts = 10;
constexpr unsigned long kOnlineRetryMs = 500;

// The attachments the backup tool's session makes, counted on Firebird 3 and 4. Opening the file itself:
// its own and the two helpers every engine starts when it opens a database (the cache writer and the
// garbage collector). Through a server, which opens the database for it: five. Transactions are no such
// measure: an engine starts some of its own, now and then, in the tool's session (garbage collection, a
// login's mapping read again).
constexpr std::uint64_t kToolAttachmentsOpeningFile = 3;
constexpr std::uint64_t kToolAttachmentsThroughServer = 5;

// The one user the backup tool runs as can open the file itself when the file lets it read and write.
bool fileOpensForTool(const QString& file) {
#ifdef Q_OS_WIN
    (void)file;
    return true;
#else
    return ::access(QFile::encodeName(file).constData(), R_OK | W_OK) == 0;
#endif
}

} // namespace

DatabaseGuard::DatabaseGuard(const ClientLibrary& library, LongCalls* calls, ServedDatabase database)
    : library_(library), calls_(calls), database_(std::move(database)) {}

DatabaseGuard::~DatabaseGuard() {
    giveBack();
}

QString DatabaseGuard::onlineByHand(const ServedDatabase& database) {
    return QStringLiteral("gfix -online normal -user SYSDBA -password <hasło SYSDBA> \"%1\"").arg(database.target);
}

bool DatabaseGuard::shutDown(ShutdownMode mode, QString& why) {
    try {
        administratorServices(library_, calls_, database_.serviceTarget).shutDown(database_.file, mode);
        shutDown_ = true;
        return true;
    } catch (const std::exception& error) {
        // A refused shutdown leaves the database as it was.
        why = QStringLiteral("Serwer nie wyłączył bazy danych na czas kopii bezpieczeństwa - inne połączenia mogą "
                             "z niej korzystać. Zamknij programy korzystające z bazy i spróbuj ponownie") +
              kUnchanged + QStringLiteral("\r\n") + errorText(error);
        return false;
    }
}

bool DatabaseGuard::closeForBackup(const std::function<bool()>& keepWaiting, QString& why) {
    // Full first: refused while anybody is attached, and the server closes the file (a linger ends). Then
    // single: the backup tool's attachment is the one that gets in.
    if (!shutDown(ShutdownMode::Full, why))
        return false;
    try {
        administratorServices(library_, calls_, database_.serviceTarget)
            .bringOnline(database_.file, ShutdownMode::Single);
    } catch (const std::exception& error) {
        why = QStringLiteral("Serwer nie przygotował bazy danych do kopii bezpieczeństwa") + kUnchanged +
              QStringLiteral("\r\n") + errorText(error);
        return false;
    }
    // Nobody may have the file open when the tool starts: the counter read now is the tool's starting point.
    if (!lockFile(keepWaiting, why))
        return false;
    const std::optional<DatabaseHeader> header = readHeader(why);
    lock_.release();
    if (!header)
        return false;
    attachmentBeforeTool_ = header->nextAttachment;
    toolCanOpenFile_ = fileOpensForTool(database_.file);
    holders_ = std::make_unique<FileHolders>(database_.file);
    return true;
}

// Whether the tool opened the file itself, as the kernel's lock table showed while it ran; where it could
// not be seen, whether the file would have let it.
std::uint64_t DatabaseGuard::attachmentsOfTool() const {
    const QStringList seen = holders_ ? holders_->seen() : QStringList();
    if (seen.contains(QStringLiteral("gbak")))
        return kToolAttachmentsOpeningFile;
    if (!seen.isEmpty())
        return kToolAttachmentsThroughServer;
    return toolCanOpenFile_ ? kToolAttachmentsOpeningFile : kToolAttachmentsThroughServer;
}

bool DatabaseGuard::lockAfterBackup(const std::function<bool()>& keepWaiting, QString& why) {
    if (!lockFile(keepWaiting, why))
        return false;
    if (holders_)
        holders_->stop();
    const std::optional<DatabaseHeader> header = readHeader(why);
    if (!header)
        return false;
    const std::uint64_t made = header->nextAttachment - attachmentBeforeTool_;
    const std::uint64_t tool = attachmentsOfTool();
    if (made == tool)
        return true;
    why = QStringLiteral("Podczas kopii bezpieczeństwa lub tuż po niej z bazą danych łączył się jeszcze ktoś poza "
                         "programem gbak (połączeń: %1, samego programu gbak: %2), a kopia mogłaby nie zawierać jego "
                         "zmian. Spróbuj ponownie, gdy nikt nie będzie łączył się z bazą")
              .arg(made)
              .arg(tool) +
          kUnchanged;
    return false;
}

bool DatabaseGuard::closeAndLock(const std::function<bool()>& keepWaiting, QString& why) {
    return shutDown(ShutdownMode::Full, why) && lockFile(keepWaiting, why);
}

bool DatabaseGuard::lockFile(const std::function<bool()>& keepWaiting, QString& why) {
    const auto deadline = std::chrono::steady_clock::now() + kCloseWait;
    for (int look = 1;; ++look) {
        switch (lock_.tryLock(database_.file)) {
        case ExclusiveFileLock::Result::Locked:
            return true;
        case ExclusiveFileLock::Result::Failed:
            why = QStringLiteral("Nie można zablokować pliku bazy danych %1 (%2)").arg(database_.file, lock_.reason()) +
                  kUnchanged;
            return false;
        case ExclusiveFileLock::Result::Busy:
            break;
        }
        const bool asked = look % kLooksBetweenAsks == 0;
        if (std::chrono::steady_clock::now() > deadline || (asked && keepWaiting && !keepWaiting())) {
            why = QStringLiteral("Plik bazy danych %1 jest wciąż otwarty przez serwer lub inny program, choć baza "
                                 "danych jest wyłączona. Zamknij programy korzystające z bazy i spróbuj ponownie")
                      .arg(database_.file) +
                  kUnchanged;
            return false;
        }
        QThread::msleep(static_cast<unsigned long>(kLookEvery.count()));
    }
}

std::optional<DatabaseHeader> DatabaseGuard::readHeader(QString& why) const {
    QString reason;
    std::optional<DatabaseHeader> header = readDatabaseHeader(database_.file, reason);
    if (!header)
        why = QStringLiteral("Nie można odczytać nagłówka pliku bazy danych %1 (%2)").arg(database_.file, reason) +
              kUnchanged;
    return header;
}

// A program that opens the file itself (an embedded engine) keeps the server from it while it works: the
// server is asked again a few times before the database is left to be brought back by hand.
QString DatabaseGuard::giveBack() {
    if (holders_)
        holders_->stop();
    lock_.release();
    if (!shutDown_ || replaced_)
        return QString();
    QString failure;
    for (int attempt = 0; attempt < kOnlineAttempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(kOnlineRetryMs);
        try {
            administratorServices(library_, calls_, database_.serviceTarget).bringOnline(database_.file);
            shutDown_ = false;
            return QString();
        } catch (const std::exception& error) {
            failure = errorText(error);
        }
    }
    return QStringLiteral("Nie udało się z powrotem włączyć bazy danych, wyłączonej na czas kopii bezpieczeństwa: ") +
           failure + QStringLiteral("\r\nAby ją włączyć: ") + onlineByHand(database_);
}

} // namespace akt
