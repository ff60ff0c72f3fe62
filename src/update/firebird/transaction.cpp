/*
 * Controls one transaction on a connection. It starts on demand from its parameter block and ends
 * by commit or rollback, plain or retaining. Like a statement, it registers with its connection;
 * once the connection forgets it, calls raise databaseNotOpen or do nothing.
 */
#include "update/firebird/transaction.h"

#include "update/firebird/client_library.h"
#include "update/firebird/connection.h"
#include "update/firebird/database_error.h"

namespace akt {

Transaction::Transaction(Connection& connection, const QByteArray& parameters)
    : connection_(&connection), parameters_(parameters) {
    connection.add(this);
}

Transaction::~Transaction() {
    if (!connection_)
        return;
    // A transaction still active at destruction is rolled back, and any error of that rollback is
    // dropped.
    if (active()) {
        ISC_STATUS_ARRAY status;
        connection_->library().api().rollback_transaction(status, &handle_);
    }
    connection_->remove(this);
}

Connection& Transaction::connection() {
    if (!connection_)
        throw DatabaseError::databaseNotOpen();
    return *connection_;
}

void Transaction::start() {
    Connection& owner = connection();
    if (!owner.connected())
        throw DatabaseError::databaseNotOpen();
    if (active())
        throw DatabaseError::transactionActive();
    ISC_STATUS_ARRAY status;
    owner.library().api().start_transaction(status, &handle_, 1, owner.handle(), int(parameters_.size()),
                                            parameters_.isEmpty() ? nullptr : parameters_.constData());
    checkStatus(owner.library(), status, handle_);
}

void Transaction::ensureStarted() {
    // Connecting comes first, because start refuses a connection that is not attached.
    connection().connect();
    if (!active())
        start();
}

// The four end calls share one signature, so each passes the API member it needs. Ending a
// transaction that is not active does nothing.
void Transaction::end(decltype(ClientLibrary::Api::commit_transaction) ClientLibrary::Api::*function) {
    if (!active())
        return;
    Connection& owner = connection();
    const ClientLibrary& library = owner.library();
    ISC_STATUS_ARRAY status;
    owner.callEngine([&] { (library.api().*function)(status, &handle_); });
    checkStatus(library, status);
}

void Transaction::commit() {
    end(&ClientLibrary::Api::commit_transaction);
}

void Transaction::rollback() {
    end(&ClientLibrary::Api::rollback_transaction);
}

void Transaction::commitRetaining() {
    end(&ClientLibrary::Api::commit_retaining);
}

void Transaction::rollbackRetaining() {
    end(&ClientLibrary::Api::rollback_retaining);
}

void Transaction::endQuietly() {
    if (!active() || !connection_)
        return;
    const ClientLibrary::Api& api = connection_->library().api();
    ISC_STATUS_ARRAY status;
    connection_->callEngine([&] {
        api.commit_transaction(status, &handle_);
        // A failed commit is followed by a rollback on the same status array, whose result is not
        // checked.
        if (failed(status))
            api.rollback_transaction(status, &handle_);
    });
    // The handle is cleared whichever of the two calls succeeded.
    handle_ = 0;
}

} // namespace akt
