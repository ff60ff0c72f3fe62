#pragma once

#include <ibase.h>

#include <QByteArray>
#include <QString>

#include <functional>

namespace akt {

class ClientLibrary;
class LongCalls;

// The server's own shutdown modes of a database, from the least strict to the most: online, then only the
// administrator or the owner (multi), only one such attachment (single), nobody at all (full).
enum class ShutdownMode { Online, Multi, Single, Full };

// The service manager of the server a database's connection string names ("host:service_mgr",
// "host/port:service_mgr", "inet://host/service_mgr", or the local "service_mgr" of the embedded engine),
// attached as one user for the life of the object. Its calls raise DatabaseError with the server's words.
//
//   ServiceManager services(library, calls, serviceTargetFor(target), "SYSDBA", password);
//   services.shutDown(file, ShutdownMode::Single); // refused while others are attached
//   ...
//   services.bringOnline(file);
class ServiceManager {
public:
    // `calls` (may be null) is where the calls that wait for the server are made, see Connection::callEngine.
    ServiceManager(const ClientLibrary& library, LongCalls* calls, const QString& serviceTarget, const QString& user,
                   const QString& password);
    ServiceManager(const ServiceManager&) = delete;
    ServiceManager& operator=(const ServiceManager&) = delete;
    // Detaches; an error then has nobody to go to.
    ~ServiceManager();

    // Shuts the database down to `mode` without waiting and without ending anybody's work: the server refuses
    // when an attachment other than the administrator's own would stay (single, full) and when the database
    // is already in a stricter mode. `database` is the file as the server knows it.
    void shutDown(const QString& database, ShutdownMode mode);
    // Brings the database back from a shutdown mode to a less strict one: online by default, or from full
    // to single (one administrator's attachment) or multi.
    void bringOnline(const QString& database, ShutdownMode mode = ShutdownMode::Online);

private:
    void runProperties(const QByteArray& parameters);
    void waitUntilDone();
    void call(const std::function<void()>& engineCall);

    const ClientLibrary& library_;
    LongCalls* calls_;
    isc_svc_handle handle_ = 0;
};

// The service manager's name on the server `databaseTarget` names: its server part followed by
// "service_mgr", or "service_mgr" alone for a local file or alias. `viaLocalServer` gives "localhost:" for
// a local name that the client library reached through the local server rather than the embedded engine.
QString serviceTargetFor(const QString& databaseTarget, bool viaLocalServer = false);

} // namespace akt
