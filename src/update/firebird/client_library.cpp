#include "update/firebird/client_library.h"

namespace akt {

namespace {

// Records the name of a function the library lacks: QLibrary keeps no reason of its own for that.
template <typename Function> bool resolve(QLibrary& library, const char* name, Function& target, QString& missing) {
    target = reinterpret_cast<Function>(library.resolve(name));
    if (target == nullptr)
        missing = QStringLiteral("Cannot resolve symbol \"%1\" in %2").arg(QLatin1String(name), library.fileName());
    return target != nullptr;
}

} // namespace

QString ClientLibrary::defaultFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("gds32.dll");
#else
    return QStringLiteral("libfbclient.so.2");
#endif
}

QString ClientLibrary::fileNameToLoad() {
    const QString overridden = qEnvironmentVariable("AKT_FBCLIENT");
    return overridden.isEmpty() ? defaultFileName() : overridden;
}

QString ClientLibrary::notFoundText(const QString& fileName) {
    return QStringLiteral("InterBase library %1 not found in the path. Please install InterBase to use this "
                          "functionality")
        .arg(fileName);
}

std::unique_ptr<ClientLibrary> ClientLibrary::load(QString* errorText) {
    const QString fileName = fileNameToLoad();
    std::unique_ptr<ClientLibrary> library(new ClientLibrary);
    // The exact file name is wanted: QLibrary must not append suffixes or version numbers of its own.
    library->library_.setFileName(fileName);
    QString missing;
    if (library->library_.load() && library->resolveAll(missing))
        return library;
    // "Not found" is the program's old word for every failure; the loader's own text, on the next line,
    // says which it was (a missing file, a file for a newer C library, a library without these functions).
    if (errorText)
        *errorText = notFoundText(fileName) + QStringLiteral("\r\n") +
                     (missing.isEmpty() ? library->library_.errorString() : missing);
    return nullptr;
}

bool ClientLibrary::resolveAll(QString& missing) {
    QLibrary& l = library_;
    return resolve(l, "isc_attach_database", api_.attach_database, missing) &&
           resolve(l, "isc_detach_database", api_.detach_database, missing) &&
           resolve(l, "isc_database_info", api_.database_info, missing) &&
           resolve(l, "isc_start_transaction", api_.start_transaction, missing) &&
           resolve(l, "isc_commit_transaction", api_.commit_transaction, missing) &&
           resolve(l, "isc_rollback_transaction", api_.rollback_transaction, missing) &&
           resolve(l, "isc_commit_retaining", api_.commit_retaining, missing) &&
           resolve(l, "isc_rollback_retaining", api_.rollback_retaining, missing) &&
           resolve(l, "isc_dsql_execute_immediate", api_.dsql_execute_immediate, missing) &&
           resolve(l, "isc_dsql_allocate_statement", api_.dsql_allocate_statement, missing) &&
           resolve(l, "isc_dsql_prepare", api_.dsql_prepare, missing) &&
           resolve(l, "isc_dsql_describe", api_.dsql_describe, missing) &&
           resolve(l, "isc_dsql_describe_bind", api_.dsql_describe_bind, missing) &&
           resolve(l, "isc_dsql_execute", api_.dsql_execute, missing) &&
           resolve(l, "isc_dsql_execute2", api_.dsql_execute2, missing) &&
           resolve(l, "isc_dsql_fetch", api_.dsql_fetch, missing) &&
           resolve(l, "isc_dsql_free_statement", api_.dsql_free_statement, missing) &&
           resolve(l, "isc_dsql_sql_info", api_.dsql_sql_info, missing) &&
           resolve(l, "fb_interpret", api_.interpret, missing) && resolve(l, "fb_sqlstate", api_.sqlstate, missing) &&
           resolve(l, "isc_vax_integer", api_.vax_integer, missing) &&
           resolve(l, "fb_cancel_operation", api_.cancel_operation, missing) &&
           resolve(l, "fb_shutdown_callback", api_.shutdown_callback, missing) &&
           resolve(l, "isc_service_attach", api_.service_attach, missing) &&
           resolve(l, "isc_service_detach", api_.service_detach, missing) &&
           resolve(l, "isc_service_start", api_.service_start, missing) &&
           resolve(l, "isc_service_query", api_.service_query, missing);
}

namespace {

// Asked before the engine shuts down; a non-zero answer to a shutdown for a signal keeps it running.
int refuseShutdownForSignals(const int reason, const int, void*) {
    return reason == fb_shutrsn_signal ? 1 : 0;
}

} // namespace

void ClientLibrary::leaveTerminationSignalsToTheProgram() const {
    ISC_STATUS_ARRAY status;
    api_.shutdown_callback(status, refuseShutdownForSignals, fb_shut_confirmation, nullptr);
}

} // namespace akt
