/*
 * Implements the test-server helpers. The two Firebird 4 folders come from an environment
 * variable, or a fixed path when it is empty or unset. serverListening probes a port with a single
 * TCP connect to the loopback address. requireTestServer combines that probe with
 * recordMissingServer, which fails the test when CI is "true" and skips it otherwise, naming the
 * start script for the port either way.
 */
#include "tests/common/firebird_test_support.h"

#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace akt::test {

namespace {

// Any port other than kFirebird4Port gets the Firebird 3 start script.
const char* startScriptFor(int port) {
    return port == kFirebird4Port ? "scripts/start-firebird4-server.sh" : "scripts/start-firebird-server.sh";
}

// GTEST_SKIP and GTEST_FAIL return from the function they are in, so they live in one of their own.
void recordMissingServer(int port) {
    // GTEST_FAIL returns here, so in CI the skip is never reached.
    if (qEnvironmentVariable("CI") == QStringLiteral("true"))
        GTEST_FAIL() << "no Firebird server on 127.0.0.1:" << port << " (run " << startScriptFor(port) << ")";
    GTEST_SKIP() << "no Firebird server on 127.0.0.1:" << port << "; run " << startScriptFor(port) << " as root";
}

} // namespace

QString firebird4Root() {
    const QString overridden = qEnvironmentVariable("AKT_FB4_ROOT");
    return overridden.isEmpty() ? QStringLiteral("/var/lib/aktualizacja-fb4root") : overridden;
}

QString firebird4SharedFolder() {
    const QString overridden = qEnvironmentVariable("AKT_FB4_SHARED");
    return overridden.isEmpty() ? QStringLiteral("/var/tmp/aktualizacja-fb4") : overridden;
}

bool serverListening(int port) {
    // If the socket cannot be created, the port counts as not listening.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Nothing is sent; any listener that accepts on the port counts as a server. The socket is
    // closed whether or not the connect succeeded.
    const bool listening = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return listening;
}

bool requireTestServer(int port) {
    if (serverListening(port))
        return true;
    // Returning false after recording lets the caller, or AKT_REQUIRE_TEST_SERVER, leave the test
    // itself.
    recordMissingServer(port);
    return false;
}

} // namespace akt::test
