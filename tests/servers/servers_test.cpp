// The program against both test servers with this machine's Firebird 3 client: Firebird 3 on 3050 and
// Firebird 4 on 3051, which runs in a Debian 13 root of its own. The folders of these tests are made in the
// folder that root shares with this machine, so that both servers, the root's gbak and the program know
// every file by the same path.
#include "tests/common/case_name.h"
#include "tests/common/database_target.h"
#include "tests/common/peer_corpus.h"
#include "tests/common/qstring_printer.h"
#include "tests/run/run_fixture.h"
#include "update/database/database_facts.h"
#include "update/database/ods_version.h"
#include "update/firebird/connection.h"
#include "update/firebird/database_error.h"
#include "update/firebird/statement.h"
#include "update/firebird/transaction.h"
#include "update/safety/database_header.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <ostream>
#include <string>
#include <vector>

namespace akt::test {
namespace {

using Kind = DialogKind;

const QDateTime kRunTime(QDate(2009, 6, 5), QTime(14, 30, 12));

void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + "/" + entry.fileName();
        if (entry.isDir())
            copyTree(entry.filePath(), target);
        else
            ASSERT_TRUE(QFile::copy(entry.filePath(), target)) << target.toStdString();
    }
}

// A run of the program's window logic on one server, in the folder shared with the Firebird 4 root.
class ServerRun : public RunFixture {
protected:
    ServerRun() : RunFixture(localFolderOf(kFirebird4)) {}

    QString localDatabase(const QString& name) const { return data.path() + "/" + name; }

    // Create mode on the server with the scripts of the program folder's DBSRC, the timer fired; the exit
    // code of the run.
    int runCreateMode(const Target& target, const QString& database) {
        show({target.server, enginePath(target, database), "SYSDBA", kAdminPassword, "T"});
        EXPECT_TRUE(view.timer);
        form->tmrPrzetwarzanieTimer();
        return form->exitCode();
    }

    int serverInt(const Target& target, const QString& database, const QByteArray& query) {
        return queryInt(target.server, enginePath(target, database), query);
    }

    // What the scripts left: every user table with its row count, then the counts of the other objects.
    QStringList contents(const Target& target, const QString& database) {
        Connection connection(testClientLibrary());
        connection.setTarget(Connection::targetFor(target.server, enginePath(target, database)));
        connection.parameterLines() << "user_name=SYSDBA"
                                    << "password=" + kAdminPassword;
        connection.connect();
        Transaction reader(connection, QByteArray());
        QStringList tables;
        {
            Statement list(reader);
            list.prepare("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND "
                         "RDB$VIEW_BLR IS NULL ORDER BY 1");
            list.execute();
            while (list.fetch())
                tables << QString::fromUtf8(list.value(0).toByteArray());
        }
        QStringList result;
        for (const QString& table : tables) {
            // An external table the server's configuration keeps closed counts as unreadable.
            try {
                Statement count(reader);
                count.prepare("SELECT COUNT(*) FROM \"" + table.toUtf8() + "\"");
                count.execute();
                result << table + "=" + (count.fetch() ? count.value(0).toString() : QString("?"));
            } catch (const DatabaseError&) {
                result << table + "=?";
            }
        }
        for (const char* objects : {"RDB$PROCEDURES", "RDB$TRIGGERS", "RDB$GENERATORS", "RDB$FUNCTIONS"}) {
            Statement count(reader);
            count.prepare("SELECT COUNT(*) FROM " + QByteArray(objects) + " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
            count.execute();
            result << QString(objects) + "=" + (count.fetch() ? count.value(0).toString() : QString("?"));
        }
        reader.commit();
        return result;
    }

    // The log's lines that say a statement failed, without what follows them (the engine's own words
    // differ between the servers).
    QStringList failureLines() const {
        QStringList lines;
        for (const QString& line : view.log.lines())
            if (line.startsWith("Niepodzenie"))
                lines << line;
        return lines;
    }
};

class OnServers : public ServerRun, public testing::WithParamInterface<Target> {
protected:
    void SetUp() override {
        ServerRun::SetUp();
        AKT_REQUIRE_TARGET(GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(Servers, OnServers, testing::Values(kServer, kFirebird4), CaseName{});

TEST_P(OnServers, CreateModeBuildsTheExampleDatabase) {
    copyTree(AKT_EXAMPLES, folder() + "DBSRC");
    const QString database = localDatabase("przyklad.fdb");

    EXPECT_EQ(runCreateMode(GetParam(), database), 0) << view.log.lines().join('\n').toStdString();
    EXPECT_TRUE(view.closed);
    EXPECT_EQ(serverInt(GetParam(), database, "SELECT dbver FROM t_program"), 5);
    EXPECT_EQ(serverInt(GetParam(), database, "SELECT COUNT(*) FROM klienci"), 2);
    EXPECT_EQ(serverInt(GetParam(), database,
                        "SELECT COUNT(*) FROM rdb$procedures WHERE rdb$procedure_name = 'NASTEPNY_NUMER'"),
              1);
}

// What the server says of a database, and the file's own header on this computer, agree on both servers:
// the run proves with them that the file it backs up is the one the server serves.
TEST_P(OnServers, ReadsWhatTheServerSaysOfTheDatabase) {
    const QString database = localDatabase("polaczenia.fdb");
    createServerDatabase(enginePath(GetParam(), database), {}, GetParam().server);
    const auto attach = [&](Connection& connection) {
        connection.setTarget(Connection::targetFor(GetParam().server, enginePath(GetParam(), database)));
        connection.parameterLines() << "user_name=SYSDBA"
                                    << "password=" + kAdminPassword;
        connection.connect();
    };
    Connection own(testClientLibrary());
    Connection other(testClientLibrary());
    attach(own);
    DatabaseFacts facts = readDatabaseFacts(own);
    EXPECT_EQ(facts.otherAttachments, 0);
    EXPECT_EQ(facts.fileName, enginePath(GetParam(), database));
    EXPECT_EQ(facts.owner, "SYSDBA");
    EXPECT_FALSE(facts.readOnly);
    EXPECT_EQ(facts.shutdownMode, 0);
    EXPECT_EQ(facts.backupState, 0);
    EXPECT_EQ(facts.secondaryFiles + facts.shadowFiles, 0);
    EXPECT_TRUE(facts.remote);
    QString reason;
    const std::optional<DatabaseHeader> header = readDatabaseHeader(database, reason);
    ASSERT_TRUE(header) << reason.toStdString();
    EXPECT_EQ(header->pageSize, facts.pageSize);
    EXPECT_EQ(header->creationDay, facts.creationDay);
    EXPECT_EQ(header->creationTime, facts.creationTime);
    attach(other);
    EXPECT_EQ(readDatabaseFacts(own).otherAttachments, 1);
    other.disconnect();
    EXPECT_EQ(readDatabaseFacts(own).otherAttachments, 0);
}

// Every type Firebird 4 added, written, read back by SELECTs of the script and compared in the database:
// a Firebird 4 server sends them in the legacy types the attachment asks for; a Firebird 3 server does
// not know them and stops the script at its first statement.
const char* const kNewTypesScript =
    "CREATE TABLE typy (i128 INT128, df DECFLOAT(34), df16 DECFLOAT(16), n38 NUMERIC(38,4),\n"
    "  ttz TIME WITH TIME ZONE, tstz TIMESTAMP WITH TIME ZONE, b BINARY(4), vb VARBINARY(8),\n"
    "  big BIGINT, n18 NUMERIC(18,2));\n"
    "INSERT INTO typy VALUES (-9000000000000000001, '1.5E300', 2.5, 123456789.1234,\n"
    "  TIME '10:00:00 Europe/Warsaw', TIMESTAMP '2024-01-02 03:04:05 UTC', x'01020304', x'0A0B',\n"
    "  3000000000, 12.34);\n"
    "COMMIT;\n"
    "SELECT * FROM typy;\n"
    "SELECT CURRENT_TIMESTAMP, CURRENT_TIME, LOCALTIMESTAMP FROM RDB$DATABASE;\n"
    "SELECT SUM(n18), SUM(big), big * big, AVG(df), MAX(i128) FROM typy GROUP BY big;\n"
    "SET TERM ^;\n"
    "EXECUTE BLOCK RETURNS (s DECFLOAT(34), t TIMESTAMP WITH TIME ZONE) AS\n"
    "BEGIN\n"
    "  SELECT df * 2, tstz FROM typy INTO :s, :t;\n"
    "  SUSPEND;\n"
    "END^\n"
    "SET TERM ;^\n"
    "SET BIND OF DECFLOAT TO DOUBLE PRECISION;\n"
    "SELECT df FROM typy;\n"
    "CREATE TABLE wynik (n INTEGER);\n"
    "INSERT INTO wynik SELECT COUNT(*) FROM typy WHERE i128 = -9000000000000000001\n"
    "  AND df = CAST('1.5E300' AS DECFLOAT(34)) AND df16 = 2.5\n"
    "  AND n38 = 123456789.1234 AND b = x'01020304' AND vb = x'0A0B'\n"
    "  AND tstz = TIMESTAMP '2024-01-02 04:04:05 Europe/Warsaw';\n"
    "COMMIT;\n";

struct NewTypesCase : NamedCase {
    Target target;
    int exitCode;
    QStringList failures;
    int matchingRows; // -1: the table of the comparison is not there
};

class NewTypes : public ServerRun, public testing::WithParamInterface<NewTypesCase> {
protected:
    void SetUp() override {
        ServerRun::SetUp();
        AKT_REQUIRE_TARGET(GetParam().target);
    }
};

TEST_P(NewTypes, ScriptWritesAndSelectsThem) {
    script("DBSRC/0/01_TYPY.SQL", kNewTypesScript);
    const QString database = localDatabase("typy.fdb");

    EXPECT_EQ(runCreateMode(GetParam().target, database), GetParam().exitCode)
        << view.log.lines().join('\n').toStdString();
    EXPECT_EQ(failureLines(), GetParam().failures) << view.log.lines().join('\n').toStdString();
    EXPECT_EQ(serverInt(GetParam().target, database, "SELECT n FROM wynik"), GetParam().matchingRows);
}

INSTANTIATE_TEST_SUITE_P(Servers, NewTypes,
                         testing::Values(NewTypesCase{"Server", kServer, 2, {"Niepodzenie linia:1"}, -1},
                                         NewTypesCase{"Firebird4", kFirebird4, 0, {}, 1}),
                         CaseName{});

// The largest INT128 and DECFLOAT(34) values, and the NUMERIC of 38 digits INT128 holds, read by a SELECT
// of the script: no overflow into a type of the old client, and the statements after it run.
TEST_F(ServerRun, Firebird4ValuesOfAnySizeAreRead) {
    AKT_REQUIRE_TARGET(kFirebird4);
    script("DBSRC/0/01_DUZE.SQL", "CREATE TABLE duze (i INT128, d DECFLOAT(34), n NUMERIC(38,2));\n"
                                  "INSERT INTO duze VALUES (170141183460469231731687303715884105727, "
                                  "CAST('9.999999999999999999999999999999999E6144' AS DECFLOAT(34)), "
                                  "999999999999999999999999999999999999.99);\n"
                                  "INSERT INTO duze VALUES (-170141183460469231731687303715884105728, "
                                  "CAST('-9.999999999999999999999999999999999E6144' AS DECFLOAT(34)), -1);\n"
                                  "COMMIT;\n"
                                  "SELECT i, d, n, i + 0, d * 1, SUM(n) OVER () FROM duze;\n"
                                  "SELECT MAX(i), MIN(d), SUM(n) FROM duze;\n"
                                  "CREATE TABLE po (n INTEGER);\n"
                                  "INSERT INTO po VALUES (1);\n"
                                  "COMMIT;\n");
    const QString database = localDatabase("duze.fdb");

    EXPECT_EQ(runCreateMode(kFirebird4, database), 0) << view.log.lines().join('\n').toStdString();
    EXPECT_EQ(failureLines(), QStringList()) << view.log.lines().join('\n').toStdString();
    EXPECT_EQ(serverInt(kFirebird4, database, "SELECT COUNT(*) FROM po"), 1);
}

// A failure whose code is newer than this client's message file: the log shows its number and SQLSTATE.
TEST_F(ServerRun, UnknownEngineCodeShowsItsNumberAndSqlState) {
    AKT_REQUIRE_TARGET(kFirebird4);
    script("DBSRC/0/01_DZIEL.SQL", "SELECT CAST(1 AS DECFLOAT(16)) / 0 FROM RDB$DATABASE;\n");

    EXPECT_EQ(runCreateMode(kFirebird4, localDatabase("dziel.fdb")), 2);
    // Firebird 4's "Decimal float divide by zero". The server sends no SQLSTATE with it, and this client
    // maps only the codes it knows: HY000, the general error, is all it can say of this one.
    EXPECT_TRUE(view.log.lines().contains("unknown ISC error 335545139 (SQLSTATE = HY000)"))
        << view.log.lines().join('\n').toStdString();
}

// Update mode with the gbak beside the program or, without one, this machine's (Firebird 3).
struct UpdateCase : NamedCase {
    Target target;
    bool firebird4Gbak; // a stand-in gbak beside the program that runs the root's gbak inside the root
    bool refused;
};

class UpdateMode : public ServerRun, public testing::WithParamInterface<UpdateCase> {
protected:
    void SetUp() override {
        ServerRun::SetUp();
        AKT_REQUIRE_TARGET(GetParam().target);
    }

    // Firebird 4's gbak, run inside the root, opens the file with its own engine; the folders of these tests
    // have the same paths there.
    void placeFirebird4Gbak() {
        QFile gbak(folder() + "gbak");
        ASSERT_TRUE(gbak.open(QIODevice::WriteOnly));
        gbak.write("#!/bin/sh\nexec chroot '" + firebird4Root().toUtf8() + "' /usr/bin/gbak \"$@\"\n");
        gbak.close();
        ASSERT_TRUE(gbak.setPermissions(gbak.permissions() | QFileDevice::ExeOwner));
    }
};

TEST_P(UpdateMode, BacksUpAndRunsTheScriptsOrRefusesAnOlderGbak) {
    const Target& target = GetParam().target;
    const QString database = localDatabase("stara.fdb");
    createServerDatabase(enginePath(target, database),
                         {"CREATE TABLE t_program (dbver INTEGER)", "INSERT INTO t_program VALUES (3)"}, target.server);
    script("DBSRC/3/10_TRZY.SQL", "UPDATE t_program SET dbver = 33;\n"
                                  "SELECT CURRENT_TIMESTAMP, SUM(dbver) FROM t_program;\n");
    if (GetParam().firebird4Gbak)
        placeFirebird4Gbak();

    show({target.server, QString(), "SYSDBA", kAdminPassword});
    form->setClock(std::make_unique<FixedClock>(kRunTime));
    auto recording = std::make_unique<RecordingRunner>(view);
    RecordingRunner* runner = recording.get();
    form->setProgramRunner(std::move(recording));
    view.openDialogAnswers.push_back(enginePath(target, database));
    form->cxtxtNowaBazaPropertiesButtonClick();
    ASSERT_TRUE(view.start) << view.log.lines().join('\n').toStdString();
    form->btnAktualizujClick();

    const QString log = view.log.lines().join('\n');
    const QString backup = folder() + "Kopia_20090605_143012.fbk";
    if (GetParam().refused) {
        const QString refusal = "Baza danych ma format ODS 13.0 (Firebird 4); gbak w wersji 3.0 nie wykona jej "
                                "kopii. Umieść gbak z Firebird 4 w folderze programu.";
        EXPECT_EQ(form->exitCode(), 3);
        EXPECT_TRUE(view.log.lines().contains(refusal)) << log.toStdString();
        EXPECT_TRUE(hasDialog(Kind::Plain, refusal));
        EXPECT_TRUE(runner->calls.empty()) << "nothing is backed up";
        EXPECT_FALSE(QFileInfo::exists(backup));
        EXPECT_EQ(serverInt(target, database, "SELECT dbver FROM t_program"), 3);
        return;
    }
    EXPECT_EQ(form->exitCode(), 0) << log.toStdString();
    EXPECT_EQ(runner->calls.size(), 2u);
    EXPECT_GT(QFileInfo(backup).size(), 0);
    EXPECT_TRUE(hasDialog(Kind::Plain, "Aktualizacja zakoczona")) << log.toStdString();
    EXPECT_EQ(serverInt(target, database, "SELECT dbver FROM t_program"), 33);
}

INSTANTIATE_TEST_SUITE_P(Servers, UpdateMode,
                         testing::Values(UpdateCase{"Firebird3WithItsGbak", kServer, false, false},
                                         UpdateCase{"Firebird4WithFirebird4Gbak", kFirebird4, true, false},
                                         UpdateCase{"Firebird4WithFirebird3Gbak", kFirebird4, false, true}),
                         CaseName{});

// The on-disk structure each server writes, as the program reads it when a database is picked.
TEST_P(OnServers, ReadsTheOnDiskStructureOfTheServersDatabases) {
    const QString database = localDatabase("ods.fdb");
    createServerDatabase(enginePath(GetParam(), database), {}, GetParam().server);
    Connection connection(testClientLibrary());
    connection.setTarget(Connection::targetFor(GetParam().server, enginePath(GetParam(), database)));
    connection.parameterLines() << "user_name=SYSDBA"
                                << "password=" + kAdminPassword;
    connection.connect();
    const OdsVersion ods = odsVersion(connection);
    EXPECT_EQ(ods, (GetParam().port == kFirebird4Port ? OdsVersion{13, 0} : OdsVersion{12, 0}))
        << ods.major << "." << ods.minor;
}

// The peer corpus: each script, alone in create mode, does on each server what that server's own isql
// (-bail, in a new database made with the same parameters) does with it: both run to the end or both
// stop, and they leave the same tables, rows and objects.
struct CorpusCase {
    Target target;
    std::string file;

    friend std::ostream& operator<<(std::ostream& out, const CorpusCase& c) {
        return out << c.target.name << " " << c.file;
    }
};

class Corpus : public ServerRun, public testing::WithParamInterface<CorpusCase> {
protected:
    void SetUp() override {
        ServerRun::SetUp();
        AKT_REQUIRE_TARGET(GetParam().target);
    }

    QByteArray scriptBytes() const {
        QFile file(corpusFolder() + "/" + QString::fromStdString(GetParam().file));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // The server's own isql on the script, through that server; whether it ran to the end.
    bool runIsql(const QString& database) {
        const Target& target = GetParam().target;
        const QString input = data.path() + "/isql.sql";
        QFile file(input);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("CREATE DATABASE '" + Connection::targetFor(target.server, enginePath(target, database)).toUtf8() +
                   "' USER 'SYSDBA' PASSWORD '" + kAdminPassword.toUtf8() +
                   "' PAGE_SIZE 4096 DEFAULT CHARACTER SET WIN1250;\n" + scriptBytes());
        file.close();
        QProcess isql;
        const QStringList arguments{"-q", "-bail", "-i", enginePath(target, input)};
        if (target.inFirebird4Root)
            isql.start("chroot", QStringList{firebird4Root(), "/usr/bin/isql-fb"} + arguments);
        else
            isql.start("isql-fb", arguments);
        EXPECT_TRUE(isql.waitForFinished(120000));
        return isql.exitStatus() == QProcess::NormalExit && isql.exitCode() == 0;
    }
};

TEST_P(Corpus, DoesWhatTheServersIsqlDoes) {
    const Target& target = GetParam().target;
    const QString name = QString::fromStdString(GetParam().file);
    ASSERT_TRUE(QDir().mkpath(folder() + "DBSRC/0"));
    ASSERT_TRUE(QFile::copy(corpusFolder() + "/" + name, folder() + "DBSRC/0/" + name));
    const QString program = localDatabase("program.fdb");
    const QString reference = localDatabase("isql.fdb");

    const int exitCode = runCreateMode(target, program);
    const bool isqlRanToTheEnd = runIsql(reference);

    EXPECT_EQ(exitCode, isqlRanToTheEnd ? 0 : 2) << view.log.lines().join('\n').toStdString();
    const QStringList contents = this->contents(target, program);
    EXPECT_EQ(contents, this->contents(target, reference));
    // Both stop at the first statement on some servers (sqlprovider_extract on Firebird 4: SUSPEND in a
    // procedure without RETURNS); a script that runs to its end makes tables.
    if (isqlRanToTheEnd) {
        EXPECT_FALSE(contents.filter(QRegularExpression("^[^R].*=")).isEmpty()) << "tables were made";
    }
}

std::vector<CorpusCase> corpusCases() {
    std::vector<CorpusCase> cases;
    for (const Target& target : {kServer, kFirebird4})
        for (const std::string& file : corpusFiles())
            cases.push_back({target, file});
    return cases;
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Corpus);
INSTANTIATE_TEST_SUITE_P(Peer, Corpus, testing::ValuesIn(corpusCases()), [](const auto& info) {
    return std::string(info.param.target.name) + "_" +
           QString::fromStdString(info.param.file).section('.', 0, 0).toStdString();
});

} // namespace
} // namespace akt::test
