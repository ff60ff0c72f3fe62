/*
 * Tests how command lines and database lists are read for the update mode. UpdateCommandLine
 * parses argument lists with an environment that returns nothing and compares every field of the
 * result. Credentials passes ISC_USER and ISC_PASSWORD through the environment callback, showing
 * when they fill in a missing user or password and which error text a refusal gives.
 * ConnectionStrings splits one list line into server and database. The DatabaseList tests read a
 * list file and rank exit codes.
 */
#include "cli/update_command.h"
#include "cli/update_list.h"

#include "tests/common/case_name.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace akt {
namespace {

using test::CaseName;
using test::NamedCase;

// expected is aggregate-initialized in field order: kind, dryRun, returnOnFailure, reportFile,
// serwer, baza, listFile, user, pass, continueInterrupted. Trailing fields left out take their
// defaults.
struct CommandCase : NamedCase {
    QStringList arguments;
    bool parsed;
    UpdateCommand expected; // when parsed
};

class UpdateCommandLine : public testing::TestWithParam<CommandCase> {};

TEST_P(UpdateCommandLine, ReadsOptionsBeforeThePositionalArguments) {
    const CommandCase& c = GetParam();
    QString error;
    // An environment without ISC_USER and ISC_PASSWORD: the arguments alone decide.
    const std::optional<UpdateCommand> command =
        parseUpdateCommand(c.arguments, error, [](const char*) { return QString(); });

    // On a mismatch, the parser's error text is printed with the failure.
    ASSERT_EQ(command.has_value(), c.parsed) << error.toStdString();
    // The error must be empty exactly when parsing succeeded or the arguments are not an update
    // command. NotAnUpdate is the case that fails without an error, so refusals are reported only
    // for lists that isUpdateCommand accepts.
    EXPECT_EQ(error.isEmpty(), c.parsed || !isUpdateCommand(c.arguments));
    if (!command)
        return;
    EXPECT_EQ(command->kind, c.expected.kind);
    EXPECT_EQ(command->dryRun, c.expected.dryRun);
    EXPECT_EQ(command->returnOnFailure, c.expected.returnOnFailure);
    EXPECT_EQ(command->reportFile, c.expected.reportFile);
    EXPECT_EQ(command->serwer, c.expected.serwer);
    EXPECT_EQ(command->baza, c.expected.baza);
    EXPECT_EQ(command->listFile, c.expected.listFile);
    EXPECT_EQ(command->user, c.expected.user);
    EXPECT_EQ(command->pass, c.expected.pass);
    EXPECT_EQ(command->continueInterrupted, c.expected.continueInterrupted);
}

using Kind = UpdateCommand::Kind;

// Plain shows the server " srv " trimmed to "srv", while EveryOption keeps an empty server as
// empty. In PasswordLikeAnOption, "--dry-run" after the positional arguments is taken as the
// password, so options are read only before them. In List, "--report" follows the list file,
// because that file is the argument of "--update-list". ListHasNoDryRun shows that the dry run is
// refused with a list.
INSTANTIATE_TEST_SUITE_P(
    Arguments, UpdateCommandLine,
    testing::Values(CommandCase{"Plain",
                                {"--update", " srv ", "/d/b.fdb", "SYSDBA", "pw"},
                                true,
                                {Kind::One, false, false, {}, "srv", "/d/b.fdb", {}, "SYSDBA", "pw"}},
                    CommandCase{"EveryOption",
                                {"--update", "--dry-run", "--return-on-failure", "--continue-interrupted", "--report",
                                 "r.json", "", "b.fdb", "U", "P"},
                                true,
                                {Kind::One, true, true, "r.json", "", "b.fdb", {}, "U", "P", true}},
                    CommandCase{"PasswordLikeAnOption",
                                {"--update", "s", "b.fdb", "U", "--dry-run"},
                                true,
                                {Kind::One, false, false, {}, "s", "b.fdb", {}, "U", "--dry-run"}},
                    CommandCase{"List",
                                {"--update-list", "bazy.txt", "--report", "r.json", "U", "P"},
                                true,
                                {Kind::List, false, false, "r.json", {}, {}, "bazy.txt", "U", "P"}},
                    CommandCase{"ListHasNoDryRun", {"--update-list", "bazy.txt", "--dry-run", "U", "P"}, false, {}},
                    CommandCase{"MissingPassword", {"--update", "s", "b.fdb", "U"}, false, {}},
                    CommandCase{"ReportWithoutFile", {"--update", "--report"}, false, {}},
                    CommandCase{"UnknownOption", {"--update", "--fast", "s", "b.fdb", "U", "P"}, false, {}},
                    CommandCase{"NotAnUpdate", {"127.0.0.1", "b.fdb", "U", "P", "T"}, false, {}}),
    CaseName{});

// A user and a password left out, or given as "-", come from ISC_USER and ISC_PASSWORD; one that is set
// nowhere is refused, never taken as empty.
struct CredentialCase : NamedCase {
    // The user and password given on the command line; "-" or a missing argument asks for the
    // environment value.
    QStringList arguments;
    const char* user;     // ISC_USER, nullptr: not set
    const char* password; // ISC_PASSWORD
    const char* expectedUser;
    const char* expectedPassword; // nullptr: refused
    // The exact refusal text expected; the accepted cases give "" and it is not read for them.
    const char* error;
};

class Credentials : public testing::TestWithParam<CredentialCase> {};

TEST_P(Credentials, ComeFromTheEnvironmentWhenLeftOut) {
    const CredentialCase& c = GetParam();
    // Any name other than ISC_USER returns the password. A nullptr becomes an empty QString, so an
    // unset variable and one set to "" look the same to the parser; that is why
    // EmptyPasswordInTheEnvironment is refused like PasswordSetNowhere.
    const auto environment = [&c](const char* name) {
        const char* value = QByteArray(name) == "ISC_USER" ? c.user : c.password;
        return value ? QString::fromUtf8(value) : QString();
    };
    QString error;
    const std::optional<UpdateCommand> command = parseUpdateCommand(c.arguments, error, environment);
    // Whether parsing succeeds is predicted from expectedPassword alone: nullptr means refused.
    ASSERT_EQ(command.has_value(), c.expectedPassword != nullptr) << error.toStdString();
    if (command) {
        EXPECT_EQ(command->user, QString::fromUtf8(c.expectedUser));
        EXPECT_EQ(command->pass, QString::fromUtf8(c.expectedPassword));
    } else {
        EXPECT_EQ(error, QString::fromUtf8(c.error));
    }
}

// BothLeftOut is accepted with only server and database given, while TooFewArguments is refused
// with one positional argument, and its message counts that 1. PasswordLeftOut shows that an
// environment password containing spaces and Polish letters is taken as it is.
INSTANTIATE_TEST_SUITE_P(
    Sources, Credentials,
    testing::Values(
        CredentialCase{"BothLeftOut", {"--update", "s", "b.fdb"}, "SYSDBA", "tajne", "SYSDBA", "tajne", ""},
        CredentialCase{"BothDashes", {"--update", "s", "b.fdb", "-", "-"}, "SYSDBA", "tajne", "SYSDBA", "tajne", ""},
        CredentialCase{
            "PasswordLeftOut", {"--update", "s", "b.fdb", "ADAM"}, "SYSDBA", "zaż ółć", "ADAM", "zaż ółć", ""},
        CredentialCase{
            "GivenWinOverTheEnvironment", {"--update", "s", "b.fdb", "ADAM", "x"}, "SYSDBA", "tajne", "ADAM", "x", ""},
        CredentialCase{"ListLeftOut", {"--update-list", "bazy.txt"}, "SYSDBA", "tajne", "SYSDBA", "tajne", ""},
        CredentialCase{"PasswordSetNowhere",
                       {"--update", "s", "b.fdb", "ADAM"},
                       "SYSDBA",
                       nullptr,
                       nullptr,
                       nullptr,
                       "Brak hasła: podaj je w wierszu poleceń albo w zmiennej środowiska ISC_PASSWORD"},
        CredentialCase{"EmptyPasswordInTheEnvironment",
                       {"--update", "s", "b.fdb", "-", "-"},
                       "SYSDBA",
                       "",
                       nullptr,
                       nullptr,
                       "Brak hasła: podaj je w wierszu poleceń albo w zmiennej środowiska ISC_PASSWORD"},
        CredentialCase{"UserSetNowhere",
                       {"--update-list", "bazy.txt"},
                       nullptr,
                       "tajne",
                       nullptr,
                       nullptr,
                       "Brak nazwy użytkownika: podaj ją w wierszu poleceń albo w zmiennej środowiska ISC_USER"},
        CredentialCase{"TooFewArguments",
                       {"--update", "s"},
                       "SYSDBA",
                       "tajne",
                       nullptr,
                       nullptr,
                       "Oczekiwano 4 argumentów po opcjach, podano 1"}),
    CaseName{});

struct ConnectionCase : NamedCase {
    QString line;
    QString serwer;
    QString baza;
};

class ConnectionStrings : public testing::TestWithParam<ConnectionCase> {};

// The server is cut off at the first colon only when what comes before it is neither a single
// drive letter nor part of a path. Example: "srv:C:\\dane\\a.fdb" gives "srv", while
// "C:\\dane\\a.fdb" and "/data/x:y.fdb" stay whole as the database. Spaces around the line are
// trimmed, and a port written as "srv/3051" stays in the server.
TEST_P(ConnectionStrings, SplitAsFirebirdReadsThem) {
    const ListedDatabase database = splitConnectionString(GetParam().line);
    EXPECT_EQ(database.serwer, GetParam().serwer);
    EXPECT_EQ(database.baza, GetParam().baza);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ConnectionStrings,
    testing::Values(ConnectionCase{"Host", "srv:/data/a.fdb", "srv", "/data/a.fdb"},
                    ConnectionCase{"HostAndPort", " srv/3051:/data/a.fdb ", "srv/3051", "/data/a.fdb"},
                    ConnectionCase{"WindowsPathOnAHost", "srv:C:\\dane\\a.fdb", "srv", "C:\\dane\\a.fdb"},
                    ConnectionCase{"BarePath", "/data/a.fdb", "", "/data/a.fdb"},
                    ConnectionCase{"DriveLetter", "C:\\dane\\a.fdb", "", "C:\\dane\\a.fdb"},
                    ConnectionCase{"ColonLaterInAPath", "/data/x:y.fdb", "", "/data/x:y.fdb"}),
    CaseName{});

// The list mixes CRLF and LF endings, blank and whitespace-only lines, and "#" lines with and
// without leading spaces. Only the two database lines remain: the first keeps its full connection
// string, and the bare path of the second becomes baza.
TEST(DatabaseList, SkipsBlankLinesAndComments) {
    QTemporaryDir dir;
    QFile list(dir.filePath("bazy.txt"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("# firmy\r\n127.0.0.1:/a.fdb\r\n\r\n   \n  # stara\n/b.fdb\n");
    list.close();
    QString error;

    const auto databases = readDatabaseList(list.fileName(), error);

    ASSERT_TRUE(databases.has_value());
    ASSERT_EQ(databases->size(), 2u);
    EXPECT_EQ((*databases)[0].connection, "127.0.0.1:/a.fdb");
    EXPECT_EQ((*databases)[1].baza, "/b.fdb");
    // A list file that does not exist gives no value and leaves a nonempty error.
    EXPECT_FALSE(readDatabaseList(dir.filePath("brak.txt"), error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

TEST(DatabaseList, TheWorstOutcomeDecidesTheExitCode) {
    // From best to worst: updated, refused, a script stopped, cut short.
    EXPECT_EQ(worseExitCode(0, 4), 4);
    // The ranking is not numeric: best to worst is 0, 4, 2, 3. So worseExitCode(4, 2) is 2
    // although 2 is smaller, and worseExitCode(3, 2) stays 3.
    EXPECT_EQ(worseExitCode(4, 2), 2);
    EXPECT_EQ(worseExitCode(3, 2), 3);
    EXPECT_EQ(worseExitCode(2, 0), 2);
    EXPECT_EQ(worseExitCode(0, 0), 0);
}

} // namespace
} // namespace akt
