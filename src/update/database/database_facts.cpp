/*
 * Reads facts about an attached database in two steps: one database_info request for what the
 * engine keeps in the file's header (page size, next transaction, creation date), parsed by
 * InfoAnswer, and one row of the monitoring and system tables read through a short read-only
 * transaction of its own. readDatabaseFacts runs the header read first, then fills the remaining
 * fields from the query's nine columns in the order the query lists them. Both steps throw
 * DatabaseError when the database is not attached or the engine's answer lacks what is asked.
 */
#include "update/database/database_facts.h"

#include "update/firebird/client_library.h"
#include "update/firebird/connection.h"
#include "update/firebird/database_error.h"
#include "update/firebird/statement.h"
#include "update/firebird/transaction.h"

#include <ibase.h>

#include <QFile>

namespace akt {
namespace {

// Columns 5 to 8 come from subqueries: user attachments other than this one, the database's own
// files (shadow number null or 0), shadow files, and this attachment's remote protocol, which
// readDatabaseFacts counts as remote whenever it is not null.
const QByteArray kFactsQuery =
    "SELECT D.MON$DATABASE_NAME, D.MON$OWNER, D.MON$READ_ONLY, D.MON$SHUTDOWN_MODE, D.MON$BACKUP_STATE, "
    "(SELECT COUNT(*) FROM MON$ATTACHMENTS A WHERE A.MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
    "AND A.MON$SYSTEM_FLAG = 0), "
    "(SELECT COUNT(*) FROM RDB$FILES F WHERE COALESCE(F.RDB$SHADOW_NUMBER, 0) = 0), "
    "(SELECT COUNT(*) FROM RDB$FILES F WHERE F.RDB$SHADOW_NUMBER > 0), "
    "(SELECT A.MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS A WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION) "
    "FROM MON$DATABASE D";

// A read-only, read-committed transaction: the facts of this moment, and nothing held.
QByteArray readingParameters() {
    // With nowait, a lock conflict raises an error at once instead of waiting.
    const char block[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
    return QByteArray(block, sizeof block);
}

// The items of a database information answer: code, two-byte length, value.
class InfoAnswer {
public:
    InfoAnswer(const ClientLibrary& library, const char* answer, int size)
        : library_(library), answer_(answer), size_(size) {}

    // Walks item by item: for a buffer holding the code, a length of 4 in two bytes, then four
    // value bytes, length becomes 4, the value starts 3 bytes in and the next item 7 bytes in. An
    // item whose length runs past the buffer ends the walk, and a code not found before
    // isc_info_end throws.
    const char* find(char code, int& length) const {
        int at = 0;
        while (at + 3 <= size_ && answer_[at] != isc_info_end) {
            length = int(library_.api().vax_integer(answer_ + at + 1, 2));
            if (at + 3 + length > size_)
                break;
            if (answer_[at] == code)
                return answer_ + at + 3;
            at += 3 + length;
        }
        throw DatabaseError(QStringLiteral("The engine did not report item %1 of the database").arg(int(code)));
    }
    qint64 integer(char code) const {
        int length = 0;
        const char* value = find(code, length);
        return library_.api().vax_integer(value, short(length));
    }
    qint64 integerAt(const char* value, int length) const { return library_.api().vax_integer(value, short(length)); }

private:
    const ClientLibrary& library_;
    const char* answer_;
    int size_;
};

// Decodes the bytes as a file name in the local 8-bit encoding and trims surrounding whitespace,
// such as the blanks that pad fixed-length columns.
QString text(const QVariant& value) {
    return QFile::decodeName(value.toByteArray()).trimmed();
}

} // namespace

DatabaseFacts readHeaderFacts(Connection& database) {
    if (!database.connected())
        throw DatabaseError::databaseNotOpen();
    const ClientLibrary& library = database.library();
    const char items[] = {isc_info_page_size, isc_info_next_transaction, isc_info_creation_date, isc_info_end};
    char answer[128] = {};
    ISC_STATUS_ARRAY status;
    database.callEngine([&] {
        library.api().database_info(status, database.handle(), short(sizeof items), items, short(sizeof answer),
                                    answer);
    });
    checkStatus(library, status);
    const InfoAnswer info(library, answer, int(sizeof answer));
    DatabaseFacts facts;
    facts.pageSize = int(info.integer(isc_info_page_size));
    facts.nextTransaction = std::uint32_t(info.integer(isc_info_next_transaction));
    int length = 0;
    const char* creation = info.find(isc_info_creation_date, length);
    // A shorter creation value leaves day and time at 0.
    if (length >= 8) {
        facts.creationDay = std::int32_t(info.integerAt(creation, 4));
        facts.creationTime = std::uint32_t(info.integerAt(creation + 4, 4));
    }
    return facts;
}

DatabaseFacts readDatabaseFacts(Connection& database) {
    DatabaseFacts facts = readHeaderFacts(database);
    Transaction reader(database, readingParameters());
    Statement statement(reader);
    statement.prepare(kFactsQuery);
    statement.execute();
    if (!statement.fetch())
        throw DatabaseError(QStringLiteral("The engine did not report the database's monitoring row"));
    facts.fileName = text(statement.value(0));
    facts.owner = text(statement.value(1));
    facts.readOnly = statement.value(2).toInt() != 0;
    facts.shutdownMode = statement.value(3).toInt();
    facts.backupState = statement.value(4).toInt();
    facts.otherAttachments = statement.value(5).toInt();
    facts.secondaryFiles = statement.value(6).toInt();
    facts.shadowFiles = statement.value(7).toInt();
    facts.remote = !statement.value(8).isNull();
    statement.close();
    reader.commit();
    return facts;
}

} // namespace akt
