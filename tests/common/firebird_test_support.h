// What tests against the real engine share: the client library, and the servers they may need.
#pragma once

#include <QString>

namespace akt {
class ClientLibrary;
}

namespace akt::test {

// The Firebird client library, loaded once for the whole test program; throws when it cannot be.
const ClientLibrary& testClientLibrary();

// The password of SYSDBA on the test servers (the backup tool is run with it too).
inline const QString kAdminPassword = QStringLiteral("plumbjoin");

// The test servers: Firebird 3 of this machine on 127.0.0.1:3050 (scripts/start-firebird-server.sh), and
// Firebird 4 on 127.0.0.1:3051 (scripts/start-firebird4-server.sh), which runs in a Debian 13 root of this
// machine: what it sees as /x is firebird4Root() + "/x" here, except firebird4SharedFolder(), which is
// the same folder at the same path on both sides.
constexpr int kFirebird3Port = 3050;
constexpr int kFirebird4Port = 3051;

// AKT_FB4_ROOT when set, else the folder the start script keeps the root in.
QString firebird4Root();
// AKT_FB4_SHARED when set, else the folder the start script shares with the root.
QString firebird4SharedFolder();

// Whether a server accepts connections on 127.0.0.1 at that port.
bool serverListening(int port = kFirebird3Port);

// Records a skip, or a fatal failure when CI=true (where the servers must be there), unless
// serverListening(port). Returns serverListening(port); the caller still has to return itself, which
// AKT_REQUIRE_TEST_SERVER does.
bool requireTestServer(int port = kFirebird3Port);

} // namespace akt::test

// For SetUp and test bodies: leaves the function when the test server is missing.
#define AKT_REQUIRE_TEST_SERVER()                                                                                      \
    do {                                                                                                               \
        if (!::akt::test::requireTestServer())                                                                         \
            return;                                                                                                    \
    } while (false)
