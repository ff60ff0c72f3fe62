#include "update/safety/database_header.h"

#include <QFile>

#include <cstring>

namespace akt {
namespace {

// Where the fields stand on the header page (little-endian, as the engines of this platform write them).
constexpr int kPageType = 0;
constexpr int kPageSize = 16;
constexpr int kOdsVersion = 18;
constexpr int kNextTransaction = 36;
constexpr int kCreationDate = 44;
constexpr int kNextAttachment = 52;
constexpr int kAttachmentHighWord = 116;
// The high words of the four transaction counters, the next one's among them.
constexpr int kTransactionHighWords = 120;
constexpr int kBytesRead = 128;
constexpr char kHeaderPageType = 1;
// The engine marks its own on-disk structures with this bit of the version number.
constexpr int kOdsFirebirdFlag = 0x8000;

template <typename T> T at(const QByteArray& bytes, int offset) {
    T value{};
    std::memcpy(&value, bytes.constData() + offset, sizeof value);
    return value;
}

} // namespace

std::optional<DatabaseHeader> parseDatabaseHeader(const QByteArray& bytes) {
    if (bytes.size() < kBytesRead || bytes.at(kPageType) != kHeaderPageType)
        return std::nullopt;
    const int ods = at<std::uint16_t>(bytes, kOdsVersion);
    DatabaseHeader header;
    header.pageSize = at<std::uint16_t>(bytes, kPageSize);
    header.odsMajor = ods & ~kOdsFirebirdFlag;
    if (!(ods & kOdsFirebirdFlag) || header.pageSize < 1024)
        return std::nullopt;
    header.nextTransaction = at<std::uint32_t>(bytes, kNextTransaction);
    header.transactionHighWords = at<std::uint64_t>(bytes, kTransactionHighWords);
    header.creationDay = at<std::int32_t>(bytes, kCreationDate);
    header.creationTime = at<std::uint32_t>(bytes, kCreationDate + 4);
    header.nextAttachment = (std::uint64_t(at<std::uint32_t>(bytes, kAttachmentHighWord)) << 32) |
                            at<std::uint32_t>(bytes, kNextAttachment);
    return header;
}

std::optional<DatabaseHeader> readDatabaseHeader(const QString& path, QString& reason) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return std::nullopt;
    }
    const std::optional<DatabaseHeader> header = parseDatabaseHeader(file.read(kBytesRead));
    if (!header)
        reason = QStringLiteral("plik nie jest bazą danych Firebird");
    return header;
}

} // namespace akt
