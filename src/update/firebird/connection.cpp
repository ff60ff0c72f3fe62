#include "update/firebird/connection.h"

#include "support/long_calls.h"
#include "update/firebird/client_library.h"
#include "update/firebird/database_error.h"
#include "update/firebird/parameter_blocks.h"
#include "update/firebird/service_manager.h"
#include "update/firebird/statement.h"
#include "update/firebird/statement_text.h"
#include "update/firebird/transaction.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>

namespace akt {

Connection::Connection(const ClientLibrary& library)
    : library_(library), defaultTransaction_(std::make_unique<Transaction>(*this, defaultTransactionParameters())) {}

Connection::~Connection() {
    try {
        disconnect();
    } catch (const DatabaseError&) {
    }
    for (Statement* statement : statements_)
        statement->forgetConnection();
    for (Transaction* transaction : transactions_)
        if (transaction != defaultTransaction_.get())
            transaction->forgetConnection();
    statements_.clear();
    transactions_.clear();
}

QString Connection::targetFor(const QString& server, const QString& path) {
    if (server.trimmed().isEmpty())
        return path;
    return server + QLatin1Char(':') + path;
}

void Connection::remove(Transaction* transaction) {
    transactions_.erase(std::remove(transactions_.begin(), transactions_.end(), transaction), transactions_.end());
}

void Connection::remove(Statement* statement) {
    statements_.erase(std::remove(statements_.begin(), statements_.end(), statement), statements_.end());
}

namespace {

// An attachment being made, shared by the caller and the call, which may outlive the caller's wait: a
// server that takes the connection and never answers holds the call until the connect timeout.
struct Attaching {
    ISC_STATUS_ARRAY status{};
    FB_API_HANDLE handle = 0;
    std::mutex mutex;
    bool ended = false;
    bool givenUp = false;
};

using AttachCall = std::function<void(ISC_STATUS*, FB_API_HANDLE*)>;

// Makes `attach` where a request to end the program stops the wait for it (DatabaseError::connectionGivenUp);
// an attachment that comes after that is let go by `release` on the call's own thread. `attach` and
// `release` must hold copies of what they use: they may run after the caller has gone. A failure that
// came only with the connect timeout is said as the server's silence (DatabaseError::serverSilent).
std::shared_ptr<Attaching> attachUnlessGivenUp(const ClientLibrary& library, LongCalls* calls, AttachCall attach,
                                               AttachCall release) {
    QElapsedTimer clock;
    clock.start();
    auto attaching = std::make_shared<Attaching>();
    const auto call = [attaching, attach = std::move(attach), release = std::move(release)] {
        Attaching& a = *attaching;
        attach(a.status, &a.handle);
        const std::lock_guard<std::mutex> lock(a.mutex);
        a.ended = true;
        // Nobody waits for this attachment any more: it is let go at once.
        if (a.givenUp && a.handle != 0) {
            ISC_STATUS_ARRAY ignored;
            release(ignored, &a.handle);
        }
    };
    const bool ended = calls ? calls->runUnlessGivenUp(call) : (call(), true);
    {
        const std::lock_guard<std::mutex> lock(attaching->mutex);
        if (!ended && !attaching->ended) {
            attaching->givenUp = true;
            throw DatabaseError::connectionGivenUp();
        }
    }
    if (failed(attaching->status) && clock.elapsed() >= (kConnectTimeoutSeconds - 1) * 1000)
        throw DatabaseError::serverSilent(kConnectTimeoutSeconds, statusText(library, attaching->status));
    return attaching;
}

// The service manager's parameters for a look at the server: the connect timeout alone.
QByteArray serverLookParameters() {
    QByteArray block;
    block += char(isc_spb_version);
    block += char(isc_spb_current_version);
    block += connectTimeoutItem();
    return block;
}

} // namespace

void Connection::connect() {
    if (connected())
        return;
    if (target_.isEmpty())
        throw DatabaseError::databaseNameMissing();
    const QByteArray name = QFile::encodeName(target_);
    const QByteArray parameters = attachmentParameters(parameterLines_);
    // The functions, not the library object: the call may still run while the program ends.
    const ClientLibrary::Api api = library_.api();
    const std::shared_ptr<Attaching> attaching = attachUnlessGivenUp(
        library_, longCalls_,
        [api, name, parameters](ISC_STATUS* status, FB_API_HANDLE* handle) {
            api.attach_database(status, short(name.size()), name.constData(), handle, short(parameters.size()),
                                parameters.constData());
        },
        [api](ISC_STATUS* status, FB_API_HANDLE* handle) { api.detach_database(status, handle); });
    handle_ = attaching->handle;
    checkStatus(library_, attaching->status, handle_);
    sharedHandle_ = handle_;
    readDatabaseDialect();
}

// CREATE DATABASE takes no connect timeout: a server that takes the connection and never answers would
// hold it for the client library's three minutes, and no request to end the program could end it. The
// server's service manager is looked at first, under this program's bound; any answer, a refused login
// included, shows that the server answers. A local name needs no look.
void Connection::checkServerAnswers() {
    const QByteArray service = QFile::encodeName(serviceTargetFor(target_));
    if (service == "service_mgr")
        return;
    const QByteArray parameters = serverLookParameters();
    const ClientLibrary::Api api = library_.api();
    const std::shared_ptr<Attaching> looked = attachUnlessGivenUp(
        library_, longCalls_,
        [api, service, parameters](ISC_STATUS* status, FB_API_HANDLE* handle) {
            api.service_attach(status, static_cast<unsigned short>(service.size()), service.constData(), handle,
                               static_cast<unsigned short>(parameters.size()), parameters.constData());
        },
        [api](ISC_STATUS* status, FB_API_HANDLE* handle) { api.service_detach(status, handle); });
    if (looked->handle != 0) {
        ISC_STATUS_ARRAY ignored;
        api.service_detach(ignored, &looked->handle);
    }
}

void Connection::createDatabase() {
    if (connected())
        throw DatabaseError::databaseAlreadyOpen();
    checkServerAnswers();
    const QByteArray statement = creationStatement(target_, parameterLines_);
    isc_tr_handle noTransaction = 0;
    ISC_STATUS_ARRAY status;
    // A new database is always created in dialect 3, whatever dialect later statements use.
    callEngine([&] {
        library_.api().dsql_execute_immediate(status, &handle_, &noTransaction, statementTextLength(statement),
                                              statement.constData(), 3, nullptr);
    });
    checkStatus(library_, status, handle_);
    sharedHandle_ = handle_;
    readDatabaseDialect();
}

void Connection::readDatabaseDialect() {
    const char items[] = {isc_info_db_sql_dialect, isc_info_end};
    char answer[32] = {};
    ISC_STATUS_ARRAY status;
    library_.api().database_info(status, &handle_, short(sizeof items), items, short(sizeof answer), answer);
    if (failed(status)) {
        const DatabaseError error(statusText(library_, status));
        // The attachment is of no use without its dialect; the reason the caller needs is the one above.
        try {
            detach();
        } catch (const DatabaseError&) {
        }
        throw error;
    }
    // Servers that predate dialects answer with an error item: those databases are dialect 1.
    databaseDialect_ = 1;
    if (answer[0] == isc_info_db_sql_dialect) {
        const short length = short(library_.api().vax_integer(answer + 1, 2));
        databaseDialect_ = int(library_.api().vax_integer(answer + 3, length));
    }
    sqlDialect_ = std::min(sqlDialect_, databaseDialect_);
}

void Connection::disconnect() {
    if (!connected())
        return;
    for (Statement* statement : statements_)
        statement->release();
    for (Transaction* transaction : transactions_)
        transaction->endQuietly();
    detach();
}

void Connection::detach() {
    sharedHandle_ = 0;
    ISC_STATUS_ARRAY status;
    callEngine([&] { library_.api().detach_database(status, &handle_); });
    databaseDialect_ = 0;
    if (failed(status) && handle_ != 0) {
        // The engine would not let go (it holds a transaction it could neither commit nor roll back, on a
        // full disk say). Forgetting the handle would leave the attachment, and that transaction, alive in
        // the server until this process ends; cutting the connection makes the server roll it back.
        ISC_STATUS_ARRAY ignored;
        library_.api().cancel_operation(ignored, &handle_, fb_cancel_abort);
    }
    checkStatus(library_, status, handle_);
    handle_ = 0;
}

void Connection::cancelRunningCall() const noexcept {
    isc_db_handle handle = sharedHandle_;
    if (handle == 0)
        return;
    ISC_STATUS_ARRAY status;
    // A call that has just ended, or a handle detached meanwhile, makes this fail harmlessly.
    library_.api().cancel_operation(status, &handle, fb_cancel_raise);
}

void Connection::callEngine(const std::function<void()>& call) {
    if (longCalls_)
        longCalls_->run(call);
    else
        call();
}

void Connection::reconnect() {
    disconnect();
    connect();
}

} // namespace akt
