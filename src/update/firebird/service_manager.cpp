/*
 * Attaches to a server's service manager for the object's life and runs database property actions
 * through it. Each action is a block built here, with the action code and database name first,
 * that service_start hands to the server. waitUntilDone then polls the server's output lines until
 * none remain, because the action finishes on the server after the start. Every call that waits on
 * the server goes through call(), which hands it to the LongCalls object when one was given.
 * serviceTargetFor derives the service name from a database connection string.
 */
#include "update/firebird/service_manager.h"

#include "support/long_calls.h"
#include "update/firebird/client_library.h"
#include "update/firebird/database_error.h"
#include "update/firebird/parameter_blocks.h"

#include <QFile>

namespace akt {
namespace {

const QString kServiceName = QStringLiteral("service_mgr");

// One length byte, so the value must fit in 255 bytes.
void appendShortString(QByteArray& block, char code, const QByteArray& value) {
    block += code;
    block += char(value.size());
    block += value;
}

// Two length bytes, low byte first: a 300-byte name gives 0x2C, then 0x01.
void appendLongString(QByteArray& block, char code, const QByteArray& value) {
    block += code;
    block += char(value.size() & 0xff);
    block += char((value.size() >> 8) & 0xff);
    block += value;
}

// Four bytes, low byte first: 15 gives 15, 0, 0, 0.
void appendInteger(QByteArray& block, char code, quint32 value) {
    block += code;
    for (int shift = 0; shift < 32; shift += 8)
        block += char((value >> shift) & 0xff);
}

char modeByte(ShutdownMode mode) {
    switch (mode) {
    case ShutdownMode::Online:
        return isc_spb_prp_sm_normal;
    case ShutdownMode::Multi:
        return isc_spb_prp_sm_multi;
    case ShutdownMode::Single:
        return isc_spb_prp_sm_single;
    case ShutdownMode::Full:
        return isc_spb_prp_sm_full;
    }
    // Reached only for a value outside the four named ones, which falls back to the strictest
    // mode.
    return isc_spb_prp_sm_full;
}

// Every property action starts with its action code and the name the server knows the database
// file by.
QByteArray propertiesOf(const QString& database) {
    QByteArray block(1, char(isc_action_svc_properties));
    appendLongString(block, isc_spb_dbname, QFile::encodeName(database));
    return block;
}

// "inet://host/path", "inet4://", "inet6://", "wnet://host/path": the protocol and the server before the
// path; "xnet://path" names only the protocol.
QString serverOfUrl(const QString& target) {
    const qsizetype scheme = target.indexOf(QStringLiteral("://"));
    const QString protocol = target.left(scheme + 3);
    if (protocol.compare(QStringLiteral("xnet://"), Qt::CaseInsensitive) == 0)
        return protocol;
    const qsizetype slash = target.indexOf(QLatin1Char('/'), scheme + 3);
    return slash < 0 ? target + QLatin1Char('/') : target.left(slash + 1);
}

} // namespace

ServiceManager::ServiceManager(const ClientLibrary& library, LongCalls* calls, const QString& serviceTarget,
                               const QString& user, const QString& password)
    : library_(library), calls_(calls) {
    QByteArray parameters;
    // The block opens with its version items, before any parameter.
    parameters += char(isc_spb_version);
    parameters += char(isc_spb_current_version);
    appendShortString(parameters, isc_spb_user_name, user.toLocal8Bit());
    appendShortString(parameters, isc_spb_password, password.toLocal8Bit());
    // A server that takes the connection and never answers holds nobody for the client library's minutes.
    parameters += connectTimeoutItem();
    const QByteArray name = QFile::encodeName(serviceTarget);
    ISC_STATUS_ARRAY status;
    call([&] {
        library_.api().service_attach(status, static_cast<unsigned short>(name.size()), name.constData(), &handle_,
                                      static_cast<unsigned short>(parameters.size()), parameters.constData());
    });
    checkStatus(library_, status, handle_);
}

ServiceManager::~ServiceManager() {
    if (handle_ == 0)
        return;
    ISC_STATUS_ARRAY status;
    library_.api().service_detach(status, &handle_);
}

void ServiceManager::shutDown(const QString& database, ShutdownMode mode) {
    QByteArray parameters = propertiesOf(database);
    parameters += char(isc_spb_prp_shutdown_mode);
    parameters += modeByte(mode);
    // No time to wait: an attachment that is there now is a refusal, never an attachment ended by force.
    appendInteger(parameters, isc_spb_prp_attachments_shutdown, 0);
    runProperties(parameters);
}

void ServiceManager::bringOnline(const QString& database, ShutdownMode mode) {
    QByteArray parameters = propertiesOf(database);
    // Bringing a database online takes only the target mode, with no attachment timeout.
    parameters += char(isc_spb_prp_online_mode);
    parameters += modeByte(mode);
    runProperties(parameters);
}

void ServiceManager::runProperties(const QByteArray& parameters) {
    ISC_STATUS_ARRAY status;
    call([&] {
        library_.api().service_start(status, &handle_, nullptr, static_cast<unsigned short>(parameters.size()),
                                     parameters.constData());
    });
    checkStatus(library_, status);
    // Starting only hands the action to the server; its result, a refusal included, arrives
    // through the queries that follow.
    waitUntilDone();
}

// The action runs in the server after the start; its end, and its error, come with the answer that has no
// more lines.
void ServiceManager::waitUntilDone() {
    const char items[] = {isc_info_svc_line};
    char answer[1024];
    for (;;) {
        ISC_STATUS_ARRAY status;
        call([&] {
            library_.api().service_query(status, &handle_, nullptr, 0, nullptr, short(sizeof items), items,
                                         short(sizeof answer), answer);
        });
        checkStatus(library_, status);
        // The answer is the item code, a two-byte length and the line. An answer that does not
        // start with a line item ends the wait.
        if (answer[0] != isc_info_svc_line)
            return;
        const int length = int(library_.api().vax_integer(answer + 1, 2));
        // An empty line signals that the action has finished; non-empty lines are read and
        // dropped.
        if (length == 0)
            return;
    }
}

void ServiceManager::call(const std::function<void()>& engineCall) {
    // Without a LongCalls object the call runs here and blocks the caller until the server
    // answers.
    if (calls_)
        calls_->run(engineCall);
    else
        engineCall();
}

QString serviceTargetFor(const QString& databaseTarget, bool viaLocalServer) {
    const QString target = databaseTarget.trimmed();
    if (target.contains(QStringLiteral("://")))
        return serverOfUrl(target) + kServiceName;
    // "\\host\path": a Windows network name.
    if (target.startsWith(QStringLiteral("\\\\"))) {
        // For "\\server\share\db.fdb", the next backslash after the leading two gives
        // "\\server\service_mgr".
        const qsizetype slash = target.indexOf(QLatin1Char('\\'), 2);
        return (slash < 0 ? target + QLatin1Char('\\') : target.left(slash + 1)) + kServiceName;
    }
    // "host:path" or "host/port:path"; "C:\..." is a drive letter, and a path may hold a colon further on.
    const qsizetype colon = target.indexOf(QLatin1Char(':'));
    const QString before = target.left(colon);
    // "server:/db.fdb" gives "server:service_mgr", and "server/3051:db" gives
    // "server/3051:service_mgr". The name is a local path when the colon is at 1 (a drive letter),
    // when there is no colon (colon is -1), or when the text before the colon holds a backslash or
    // starts with a slash.
    if (colon > 1 && !before.contains(QLatin1Char('\\')) && !before.startsWith(QLatin1Char('/')))
        return before + QLatin1Char(':') + kServiceName;
    // A local name reaches the embedded engine's manager unless the caller says that the local
    // server was used.
    return viaLocalServer ? QStringLiteral("localhost:") + kServiceName : kServiceName;
}

} // namespace akt
