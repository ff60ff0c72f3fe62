/*
 * Runs SQL text in a transaction without keeping a statement. Text that needs no result is
 * executed immediately; other text goes through a prepared statement whose rows are fetched and
 * dropped.
 */
#include "update/firebird/sql_execution.h"

#include "update/firebird/client_library.h"
#include "update/firebird/connection.h"
#include "update/firebird/database_error.h"
#include "update/firebird/statement.h"
#include "update/firebird/statement_text.h"
#include "update/firebird/transaction.h"

namespace akt {

void executeImmediate(Transaction& transaction, const QByteArray& sql) {
    // The transaction handle must exist before the engine call reads it.
    transaction.ensureStarted();
    Connection& connection = transaction.connection();
    ISC_STATUS_ARRAY status;
    connection.callEngine([&] {
        // No descriptor is passed, so no parameter values go in and no result comes back.
        connection.library().api().dsql_execute_immediate(
            status, connection.handle(), transaction.handle(), statementTextLength(sql), sql.constData(),
            static_cast<unsigned short>(connection.sqlDialect()), nullptr);
    });
    checkStatus(connection.library(), status);
}

void executeDiscardingRows(Transaction& transaction, const QByteArray& sql) {
    Statement statement(transaction);
    statement.prepare(sql);
    statement.execute();
    // One long call for all the rows: a hand-over per row would cost more than reading it.
    transaction.connection().callEngine([&] {
        // fetch returns false at once for a statement without a cursor, so text that is not a
        // SELECT ends the loop straight away.
        while (statement.fetch()) {
        }
    });
}

} // namespace akt
