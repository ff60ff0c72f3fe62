// The service manager of the server a connection string names, and the server's own shutdown through it.
#include "update/firebird/service_manager.h"

#include "tests/common/case_name.h"
#include "tests/common/firebird_test_support.h"
#include "tests/common/qstring_printer.h"
#include "update/firebird/connection.h"
#include "update/firebird/database_error.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace akt::test {
namespace {

// One case: a connection string, whether a local path should go through the local server, and the
// service name expected for it.
struct TargetCase : NamedCase {
    const char* database;
    bool viaLocalServer;
    const char* service;
};

class ServiceTarget : public testing::TestWithParam<TargetCase> {};

// The expected name keeps what names the server: a host with its port, a URL's scheme and host, or
// a Windows share's server. A plain path, a drive letter, a colon after the first slash or a bare
// alias gives plain service_mgr. The one exception is viaLocalServer, which puts localhost: in
// front.
TEST_P(ServiceTarget, IsTheServerPartAndServiceMgr) {
    EXPECT_EQ(serviceTargetFor(GetParam().database, GetParam().viaLocalServer), QString(GetParam().service));
}

INSTANTIATE_TEST_SUITE_P(
    Names, ServiceTarget,
    testing::Values(TargetCase{"Host", "127.0.0.1:/var/db/a.fdb", false, "127.0.0.1:service_mgr"},
                    TargetCase{"HostAndPort", "127.0.0.1/3051:/var/db/a.fdb", false, "127.0.0.1/3051:service_mgr"},
                    TargetCase{"HostAndAlias", "serwer:firma", false, "serwer:service_mgr"},
                    TargetCase{"Url", "inet://127.0.0.1//var/db/a.fdb", false, "inet://127.0.0.1/service_mgr"},
                    TargetCase{"UrlWithPort", "inet4://host:3051/firma", false, "inet4://host:3051/service_mgr"},
                    TargetCase{"LocalXnet", "xnet://firma", false, "xnet://service_mgr"},
                    TargetCase{"WindowsNetwork", "\\\\serwer\\c:\\bazy\\a.fdb", false, "\\\\serwer\\service_mgr"},
                    TargetCase{"LocalPath", "/var/db/a.fdb", false, "service_mgr"},
                    TargetCase{"LocalPathThroughServer", "/var/db/a.fdb", true, "localhost:service_mgr"},
                    TargetCase{"DriveLetter", "C:\\bazy\\a.fdb", false, "service_mgr"},
                    TargetCase{"PathWithAColonLater", "/var/db/a:b.fdb", false, "service_mgr"},
                    TargetCase{"Alias", "firma", false, "service_mgr"}),
    CaseName{});

// The modes as the server applies them: full keeps everybody out, single lets one administrator in, and
// a shutdown is refused, not forced, while somebody is attached.
class ServerShutdown : public testing::Test {
protected:
    void SetUp() override {
        AKT_REQUIRE_TEST_SERVER();
        ASSERT_TRUE(folder.isValid());
        file = folder.path() + "/wylaczana.fdb";
        Connection creator(testClientLibrary());
        creator.setTarget(target());
        // Creation takes statement lines such as "USER '...'", while `attaches` below uses
        // name=value lines for the attachment block.
        creator.parameterLines() = {"USER 'SYSDBA'", "PASSWORD '" + kAdminPassword + "'"};
        creator.createDatabase();
        creator.disconnect();
    }
    QString target() const { return "127.0.0.1:" + file; }
    // Whether an administrator's attachment gets in now; `held` keeps it.
    bool attaches(Connection& held) {
        // The lines are appended, so calling this again on the same Connection repeats user_name
        // and password. The block then holds them twice, which the attachment tests show is
        // written as given.
        held.setTarget(target());
        held.parameterLines() << "user_name=SYSDBA"
                              << "password=" + kAdminPassword;
        try {
            held.connect();
            return true;
        } catch (const DatabaseError&) {
            return false;
        }
    }
    QTemporaryDir folder;
    QString file;
};

TEST_F(ServerShutdown, FullKeepsEverybodyOutAndSingleLetsOneAdministratorIn) {
    ServiceManager manager(testClientLibrary(), nullptr, "127.0.0.1:service_mgr", "SYSDBA", kAdminPassword);
    {
        // While `holder` is attached, the full shutdown must fail and leave it connected. It then
        // disconnects so the next shutdown can succeed.
        Connection holder(testClientLibrary());
        ASSERT_TRUE(attaches(holder));
        EXPECT_THROW(manager.shutDown(file, ShutdownMode::Full), DatabaseError) << "refused, nobody ended";
        EXPECT_TRUE(holder.connected());
        holder.disconnect();
    }
    manager.shutDown(file, ShutdownMode::Full);
    Connection first(testClientLibrary());
    EXPECT_FALSE(attaches(first));
    // Going from full to single mode lets `first` attach again, while `second` is refused because
    // one attachment already holds the database.
    manager.bringOnline(file, ShutdownMode::Single);
    EXPECT_TRUE(attaches(first));
    Connection second(testClientLibrary());
    EXPECT_FALSE(attaches(second));
    // `first` is disconnected before the database goes fully online, and both attach afterwards.
    first.disconnect();
    manager.bringOnline(file);
    EXPECT_TRUE(attaches(first));
    EXPECT_TRUE(attaches(second));
}

TEST(ServiceManagerRefusal, AWrongPasswordIsTheServersWords) {
    AKT_REQUIRE_TEST_SERVER();
    try {
        // The constructor itself attaches to the service manager, so a wrong password throws here
        // and FAIL is reached only if it is accepted.
        ServiceManager manager(testClientLibrary(), nullptr, "127.0.0.1:service_mgr", "SYSDBA", "zle-haslo");
        FAIL() << "attached with a wrong password";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains("password")) << error.what();
    }
}

} // namespace
} // namespace akt::test
