/*
 * Wraps one dynamic SQL statement handle. prepare allocates the handle once, prepares the text in
 * the transaction and describes the columns and parameter markers. execute runs the statement,
 * with parameter values when given, and fetch walks the rows into buffers owned here, from which
 * value reads them. The statement registers with its connection, which can make it forget that
 * connection. After that, calls that need the engine raise databaseNotOpen, and close and release
 * do nothing. Execution and preparation each close the last cursor themselves before going on.
 */
#include "update/firebird/statement.h"

#include "update/firebird/client_library.h"
#include "update/firebird/connection.h"
#include "update/firebird/database_error.h"
#include "update/firebird/statement_text.h"
#include "update/firebird/transaction.h"

#include <cmath>
#include <cstring>

namespace akt {

namespace {

// 150 with scale -2 gives 150 × 10^-2 = 1.5; as a double, the result may not be exact.
double scaled(qlonglong value, int scale) {
    return double(value) * std::pow(10.0, scale);
}

} // namespace

Statement::Statement(Transaction& transaction) : connection_(&transaction.connection()), transaction_(transaction) {
    connection_->add(this);
}

Statement::~Statement() {
    // Once the connection has forgotten the statement, there is nothing left to free or to
    // deregister from.
    if (!connection_)
        return;
    release();
    connection_->remove(this);
}

Connection& Statement::connection() {
    if (!connection_)
        throw DatabaseError::databaseNotOpen();
    return *connection_;
}

void Statement::allocate() {
    if (handle_ != 0)
        return;
    ISC_STATUS_ARRAY status;
    // A handle is allocated once; later prepares reuse it.
    connection().library().api().dsql_allocate_statement(status, connection().handle(), &handle_);
    checkStatus(connection().library(), status, handle_);
}

void Statement::prepare(const QByteArray& sql) {
    transaction_.ensureStarted();
    allocate();
    // A cursor still open from the last execution must be closed before the handle takes new text.
    close();
    // Cleared first, so that a failed prepare leaves the statement unprepared.
    prepared_ = false;
    parameterTypes_.clear();
    const ClientLibrary& library = connection().library();
    // dsql_prepare fills sqld with the real column count even when room for one variable is too
    // small; describeColumns then asks again with enough room.
    columns_ = newSqlDescriptor(1);
    ISC_STATUS_ARRAY status;
    Connection& owner = connection();
    owner.callEngine([&] {
        library.api().dsql_prepare(status, transaction_.handle(), &handle_, statementTextLength(sql), sql.constData(),
                                   static_cast<unsigned short>(owner.sqlDialect()), columns_.get());
    });
    checkStatus(library, status);
    // The statement type later decides whether execution opens a cursor or reads a single row.
    readStatementType();
    describeColumns();
    describeParameters();
    prepared_ = true;
}

void Statement::describeParameters() {
    const ClientLibrary& library = connection().library();
    ISC_STATUS_ARRAY status;
    // Described first with room for one marker, then again with room for all of them when sqld
    // says there are more.
    SqlDescriptor parameters = newSqlDescriptor(1);
    library.api().dsql_describe_bind(status, &handle_, SQLDA_VERSION1, parameters.get());
    checkStatus(library, status);
    if (parameters->sqld > parameters->sqln) {
        parameters = newSqlDescriptor(parameters->sqld);
        library.api().dsql_describe_bind(status, &handle_, SQLDA_VERSION1, parameters.get());
        checkStatus(library, status);
    }
    parameterTypes_.assign(std::size_t(parameters->sqld), ParameterType{});
    for (int i = 0; i < parameters->sqld; ++i) {
        const XSQLVAR& var = parameters->sqlvar[i];
        ParameterType& type = parameterTypes_[std::size_t(i)];
        // The low bit of sqltype marks a nullable value; masking it off lets each case name the
        // plain type.
        switch (var.sqltype & ~1) {
        case SQL_TEXT:
        case SQL_VARYING:
            type.kind = ParameterType::Kind::Text;
            type.bytes = var.sqllen;
            // The low byte is the character set, the high one its collation.
            type.characterSet = var.sqlsubtype & 0xFF;
            break;
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            type.kind = ParameterType::Kind::ExactNumber;
            type.bytes = var.sqllen;
            type.scale = var.sqlscale;
            break;
        // Any other type stays Kind::Other, with zero bytes and zero scale.
        default:
            break;
        }
    }
}

void Statement::readStatementType() {
    const char items[] = {isc_info_sql_stmt_type};
    // Zeroed, so that a missing answer leaves no stray item code in the first byte.
    char answer[16] = {};
    ISC_STATUS_ARRAY status;
    const ClientLibrary& library = connection().library();
    library.api().dsql_sql_info(status, &handle_, short(sizeof items), items, short(sizeof answer), answer);
    checkStatus(library, status);
    statementType_ = 0;
    // The answer is the item code, a two-byte length, then the value in that many bytes. Without
    // the item, the type stays 0, which matches neither returnsRows nor execute's procedure case.
    if (answer[0] == isc_info_sql_stmt_type) {
        const short length = short(library.api().vax_integer(answer + 1, 2));
        statementType_ = int(library.api().vax_integer(answer + 3, length));
    }
}

void Statement::describeColumns() {
    const ClientLibrary& library = connection().library();
    // Room for one variable was enough unless sqld reports more columns; only then is the
    // statement described again.
    if (columns_->sqld > columns_->sqln) {
        columns_ = newSqlDescriptor(columns_->sqld);
        ISC_STATUS_ARRAY status;
        library.api().dsql_describe(status, &handle_, SQLDA_VERSION1, columns_.get());
        checkStatus(library, status);
    }
    const int count = columns_->sqld;
    buffers_.assign(count, {});
    nullFlags_.assign(count, 0);
    for (int i = 0; i < count; ++i) {
        XSQLVAR& column = columns_->sqlvar[i];
        // A varying text carries its 2-byte length in front of the characters.
        const std::size_t bytes = std::size_t(column.sqllen) + 2;
        // Rounded up to whole 64-bit words: a 10-byte column needs 12 bytes and gets two words, 16
        // bytes.
        buffers_[i].assign((bytes + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t), 0);
        // These pointers stay valid because buffers_ is not resized again until the next prepare.
        column.sqldata = reinterpret_cast<ISC_SCHAR*>(buffers_[i].data());
        column.sqlind = &nullFlags_[i];
        column.sqltype = short(column.sqltype | 1); // always ask for the null flag
    }
}

int Statement::columnCount() const {
    return columns_ ? columns_->sqld : 0;
}

bool Statement::returnsRows() const {
    return statementType_ == isc_info_sql_stmt_select || statementType_ == isc_info_sql_stmt_select_for_upd;
}

void Statement::execute() {
    execute(static_cast<XSQLDA*>(nullptr));
}

void Statement::execute(ParameterValues& values) {
    execute(values.descriptor());
}

void Statement::execute(XSQLDA* input) {
    if (!prepared())
        throw DatabaseError::statementNotPrepared();
    // Executing again starts from a closed cursor and no pending row.
    close();
    transaction_.ensureStarted();
    ISC_STATUS_ARRAY status;
    const ClientLibrary::Api& api = connection().library().api();
    // A procedure call with outputs returns its one row with the execution itself, into columns_,
    // and opens no cursor; fetch then reports that row once.
    if (statementType_ == isc_info_sql_stmt_exec_procedure && columnCount() > 0) {
        connection().callEngine(
            [&] { api.dsql_execute2(status, transaction_.handle(), &handle_, SQLDA_VERSION1, input, columns_.get()); });
        checkStatus(connection().library(), status);
        singletonPending_ = true;
        return;
    }
    connection().callEngine([&] { api.dsql_execute(status, transaction_.handle(), &handle_, SQLDA_VERSION1, input); });
    checkStatus(connection().library(), status);
    // Only a SELECT leaves a cursor open; for any other statement, fetch returns false at once.
    cursorOpen_ = returnsRows();
}

bool Statement::fetch() {
    if (singletonPending_) {
        singletonPending_ = false;
        return true;
    }
    if (!cursorOpen_)
        return false;
    ISC_STATUS_ARRAY status;
    const ISC_STATUS result = connection().library().api().dsql_fetch(status, &handle_, SQLDA_VERSION1, columns_.get());
    // A result of 100 is the end of the cursor, not an error, so it is tested before checkStatus.
    if (result == 100) {
        close();
        return false;
    }
    checkStatus(connection().library(), status);
    return true;
}

QVariant Statement::value(int column) const {
    if (!columns_ || column < 0 || column >= columns_->sqld)
        throw DatabaseError::columnOutOfRange(column);
    const XSQLVAR& var = columns_->sqlvar[column];
    // describeColumns asked for a null flag on every column; a negative flag marks null.
    if (nullFlags_[column] < 0)
        return QVariant();
    const char* data = var.sqldata;
    // Copying out with memcpy reads the value whatever the alignment of the data pointer.
    const auto read = [data](auto sample) {
        std::memcpy(&sample, data, sizeof sample);
        return sample;
    };
    switch (var.sqltype & ~1) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        // A scaled integer comes back as a double: a NUMERIC(9,2) column that holds 150 with scale
        // -2 gives 1.5.
        const qlonglong whole = (var.sqltype & ~1) == SQL_SHORT  ? read(short())
                                : (var.sqltype & ~1) == SQL_LONG ? qlonglong(read(ISC_LONG()))
                                                                 : qlonglong(read(ISC_INT64()));
        return var.sqlscale == 0 ? QVariant(whole) : QVariant(scaled(whole, var.sqlscale));
    }
    case SQL_FLOAT:
        return QVariant(double(read(float())));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QVariant(read(double()));
    case SQL_BOOLEAN:
        return QVariant(read(FB_BOOLEAN()) != 0);
    case SQL_TEXT:
        // A fixed-length text comes back at its declared length, padding included.
        return QVariant(QByteArray(data, var.sqllen));
    case SQL_VARYING:
        // The first two bytes of a varying text hold its length; only that many bytes follow.
        return QVariant(QByteArray(data + 2, read(short())));
    default:
        throw DatabaseError::columnTypeUnreadable(column);
    }
}

void Statement::close() {
    // A pending single row is dropped even when no cursor is open.
    singletonPending_ = false;
    if (!cursorOpen_ || !connection_)
        return;
    cursorOpen_ = false;
    ISC_STATUS_ARRAY status;
    // Committing the transaction closes the cursor on the server already; that error is of no interest.
    connection_->library().api().dsql_free_statement(status, &handle_, DSQL_close);
}

void Statement::release() {
    cursorOpen_ = false;
    singletonPending_ = false;
    prepared_ = false;
    // The flags are reset first, so prepared() is false even when there is no handle to free.
    if (handle_ == 0 || !connection_)
        return;
    ISC_STATUS_ARRAY status;
    connection_->library().api().dsql_free_statement(status, &handle_, DSQL_drop);
    // With the handle at 0, the next prepare allocates a new one.
    handle_ = 0;
}

} // namespace akt
