/*
 * Builds the text of every DatabaseError: fixed messages for failures caught before the engine is
 * called, and the engine's status vector turned into lines. statusText reads each message with
 * fb_interpret, tags unknown codes with the SQLSTATE through withSqlState, and joinStatusMessages
 * joins and trims them, decoding the bytes as Windows-1250. checkStatus raises the error only when
 * failed() finds an error in the vector, and its second form clears a handle first.
 */
#include "update/firebird/database_error.h"

#include "support/windows1250.h"
#include "update/firebird/client_library.h"

namespace akt {

// The QString becomes std::string through toStdString, which gives UTF-8, so what() returns UTF-8
// bytes.
DatabaseError::DatabaseError(const QString& text) : std::runtime_error(text.toStdString()) {}

DatabaseError DatabaseError::databaseNameMissing() {
    return DatabaseError(QStringLiteral("Database name is missing"));
}

DatabaseError DatabaseError::unknownDpbConstant(const QString& nameAsWritten) {
    return DatabaseError(QStringLiteral("DPB Constant (%1) is unknown").arg(nameAsWritten));
}

DatabaseError DatabaseError::dpbValueTooLong(const QString& nameAsWritten) {
    return DatabaseError(QStringLiteral("Value of DPB Constant (%1) is too long").arg(nameAsWritten));
}

DatabaseError DatabaseError::databaseNotOpen() {
    return DatabaseError(QStringLiteral("Cannot perform operation -- DB is not open"));
}

DatabaseError DatabaseError::databaseAlreadyOpen() {
    return DatabaseError(QStringLiteral("Database is already open"));
}

DatabaseError DatabaseError::transactionActive() {
    return DatabaseError(QStringLiteral("Transaction is active"));
}

DatabaseError DatabaseError::statementNotPrepared() {
    return DatabaseError(QStringLiteral("Statement is not prepared"));
}

DatabaseError DatabaseError::columnOutOfRange(int column) {
    return DatabaseError(QStringLiteral("Column index %1 out of range").arg(column));
}

// The caller counts columns from zero but the text counts from one: column 0 reads as "Column 1",
// unlike columnOutOfRange, which shows the index as given.
DatabaseError DatabaseError::columnTypeUnreadable(int column) {
    return DatabaseError(QStringLiteral("Column %1 has a type that cannot be read here").arg(column + 1));
}

DatabaseError DatabaseError::connectionGivenUp() {
    return DatabaseError(
        QStringLiteral("Przerwano łączenie z bazą danych na żądanie zakończenia programu - serwer nie odpowiedział"));
}

DatabaseError DatabaseError::serverSilent(int seconds, const QString& engineText) {
    return DatabaseError(QStringLiteral("Serwer bazy danych nie odpowiedział w ciągu %1 s\r\n").arg(seconds) +
                         engineText);
}

QString joinStatusMessages(const std::vector<QByteArray>& messages) {
    QByteArray text;
    for (const QByteArray& message : messages) {
        // A break goes only between messages: none before the first, and none after a message that
        // already ends in a line feed, so "a\n" then "b" gives "a\nb" rather than "a\n\r\nb".
        if (!text.isEmpty() && !text.endsWith('\n'))
            text += "\r\n";
        text += message;
    }
    // Breaks at either end are trimmed, including any a message itself began or ended with; an
    // empty list, or text made only of breaks, yields an empty string.
    int begin = 0;
    while (begin < text.size() && (text[begin] == '\r' || text[begin] == '\n'))
        ++begin;
    int end = text.size();
    while (end > begin && (text[end - 1] == '\r' || text[end - 1] == '\n'))
        --end;
    text = text.mid(begin, end - begin);
    // Only one final full stop is removed: "Failed.." keeps one.
    if (text.endsWith('.'))
        text.chop(1);
    return fromWindows1250(text);
}

QByteArray withSqlState(const QByteArray& message, const QByteArray& sqlState) {
    // A message is tagged only when it starts with the unknown-code wording and the engine gave a
    // SQLSTATE; an empty state leaves it unchanged.
    if (!message.startsWith(kUnknownMessage) || sqlState.isEmpty())
        return message;
    return message + " (SQLSTATE = " + sqlState + ")";
}

QString statusText(const ClientLibrary& library, const ISC_STATUS* status) {
    std::vector<QByteArray> messages;
    const ISC_STATUS* cursor = status;
    char buffer[1024];
    // fb_interpret moves the cursor past each message it formats and returns 0 after the last.
    while (library.api().interpret(buffer, sizeof buffer, &cursor) > 0)
        messages.emplace_back(buffer);
    // A newer server's code this client's message file lacks reads only as its number; the SQLSTATE
    // still says what kind of failure it was.
    FB_SQLSTATE_STRING sqlState = {};
    // The state is read once from the whole vector, so every unknown message in it gets the same
    // SQLSTATE.
    library.api().sqlstate(sqlState, status);
    for (QByteArray& message : messages)
        message = withSqlState(message, QByteArray(sqlState));
    return joinStatusMessages(messages);
}

void checkStatus(const ClientLibrary& library, const ISC_STATUS* status) {
    if (failed(status))
        throw DatabaseError(statusText(library, status));
}

void checkStatus(const ClientLibrary& library, const ISC_STATUS* status, FB_API_HANDLE& handle) {
    if (!failed(status))
        return;
    // The handle is cleared before the throw, because nothing here touches it after the throw.
    handle = 0;
    throw DatabaseError(statusText(library, status));
}

} // namespace akt
