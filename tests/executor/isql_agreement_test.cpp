// Scripts whose statements set off what a failed block would not undo, or what depends on the moment a
// statement runs: each runs with blocks, without them and in isql -bail, each in a fresh database, and
// the three agree on the rows, every sequence, the side-effect tables, the failing statement with its
// line and error, and whether the run failed.
//
// isql rolls back when -bail stops it, where the program commits what came before the failure when it
// disconnects. The rows are therefore read from a second isql run, without -bail, of the script up to
// the statement the first run failed on, followed by COMMIT. The scripts hold one statement per line and
// no blank line, so the statement isql reports "After line N" of is on line N + 1.
//
// Every script runs embedded, through the Firebird 3 server and through the Firebird 4 one, isql with
// the program; a server that is not there skips its runs (fails them under CI).
#include "batch_side.h"

#include "tests/common/case_name.h"
#include "tests/common/database_target.h"

#include <QByteArrayList>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace akt::test {
namespace {

struct Outcome {
    QStringList observed;
    bool failed = false;
    int line = 0;
    QString statement;
    QStringList error;
};

struct AgreementCase : NamedCase {
    QByteArray script;
    std::vector<const char*> queries; // what each database is asked besides its sequences and row counts
    int blocks;                       // blocks the engine ran for the side with them
};

// The case's queries, every sequence (identity ones too) and every table's row count.
QStringList observe(Side& side, const std::vector<const char*>& queries) {
    side.database.defaultTransaction().commit();
    QStringList lines;
    for (const char* query : queries)
        lines << QString(query) + ": " + side.column(query).join(" / ");
    for (const QString& generator : side.column("select trim(rdb$generator_name) from rdb$generators "
                                                "where rdb$system_flag in (0, 6) order by 1"))
        lines << generator + " = " + side.column("select gen_id(" + generator.toUtf8() + ", 0) from rdb$database")[0];
    for (const QString& table : side.column("select trim(rdb$relation_name) from rdb$relations "
                                            "where rdb$system_flag = 0 and rdb$view_blr is null order by 1"))
        lines << table + " rows: " + side.column("select count(*) from \"" + table.toUtf8() + "\"")[0];
    return lines;
}

Outcome runExecutor(const QString& path, const AgreementCase& c, bool batching, int* blocks) {
    Side side(path, batching);
    Outcome outcome;
    auto record = side.executor.onExecuteError;
    side.executor.onExecuteError = [&outcome, record](const QString& error, const QString& text, int line,
                                                      bool& ignore) {
        outcome = Outcome{{}, true, line, text, error.split("\r\n")};
        record(error, text, line, ignore);
    };
    side.run(c.script);
    outcome.observed = observe(side, c.queries);
    if (blocks)
        *blocks = side.executor.batchCounts().sent;
    return outcome;
}

struct IsqlRun {
    int exitCode = -1;
    QString errors;
};

IsqlRun isql(const QString& database, const QString& scriptPath, bool bail) {
    QProcess process;
    QStringList arguments{"-q", "-e", "-user", "SYSDBA", "-password", kAdminPassword, "-i", scriptPath, database};
    if (bail)
        arguments.prepend("-bail");
    process.start("isql-fb", arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromLatin1(process.readAllStandardError())};
}

// Fills the failure from isql's "Statement failed, SQLSTATE = ...", its messages and "After line N".
void readFailure(const QString& errors, const QList<QByteArray>& lines, Outcome& outcome) {
    const QStringList output = errors.split('\n', Qt::SkipEmptyParts);
    int index = 0;
    while (index < output.size() && !output[index].startsWith("Statement failed"))
        ++index;
    for (++index; index < output.size(); ++index) {
        if (output[index].startsWith("After line ")) {
            outcome.line = output[index].section(' ', 2, 2).toInt() + 1;
            break;
        }
        // isql marks every message after the first with a "-".
        outcome.error << (outcome.error.isEmpty() ? output[index] : output[index].mid(output[index].startsWith('-')));
    }
    if (!outcome.error.isEmpty() && outcome.error.last().endsWith('.'))
        outcome.error.last().chop(1);
    outcome.statement = outcome.line >= 1 && outcome.line <= lines.size() ? QString(lines[outcome.line - 1]) : "";
    if (outcome.statement.endsWith(';'))
        outcome.statement.chop(1);
}

// Where the target's engine finds a file of the test's folder, as the client library and isql name it.
QString databaseAt(const Target& target, const QString& localPath) {
    return Connection::targetFor(target.server, enginePath(target, localPath));
}

Outcome runIsql(const QTemporaryDir& folder, const Target& target, const AgreementCase& c) {
    const QList<QByteArray> lines = c.script.split('\n');
    const auto write = [&folder](const char* name, const QByteArray& text) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    };
    Outcome outcome;
    const QString database = databaseAt(target, folder.filePath("isql.fdb"));
    {
        Side created(database, false);
        created.database.disconnect();
    }
    const IsqlRun bailing = isql(database, write("script.sql", c.script), true);
    outcome.failed = bailing.exitCode != 0;
    QByteArray committed = c.script;
    if (outcome.failed) {
        readFailure(bailing.errors, lines, outcome);
        committed = lines.mid(0, outcome.line).join('\n') + "\nCOMMIT;\n";
    }
    const QString committedDatabase = databaseAt(target, folder.filePath("isql_committed.fdb"));
    Side observed(committedDatabase, false);
    observed.database.disconnect();
    isql(committedDatabase, write("committed.sql", committed), false);
    observed.database.connect();
    outcome.observed = observe(observed, c.queries);
    return outcome;
}

class AgreesWithIsql : public testing::TestWithParam<std::tuple<AgreementCase, Target>> {};

TEST_P(AgreesWithIsql, WithAndWithoutBlocks) {
    const auto& [c, target] = GetParam();
    AKT_REQUIRE_TARGET(target);
    QTemporaryDir folder(localFolderOf(target) + "/akt_agreement_XXXXXX");
    ASSERT_TRUE(folder.isValid());
    int blocks = 0;
    const Outcome batched = runExecutor(databaseAt(target, folder.filePath("batched.fdb")), c, true, &blocks);
    const Outcome single = runExecutor(databaseAt(target, folder.filePath("single.fdb")), c, false, nullptr);
    const Outcome reference = runIsql(folder, target, c);

    for (const Outcome* outcome : {&batched, &single}) {
        EXPECT_EQ(outcome->observed, reference.observed);
        EXPECT_EQ(outcome->failed, reference.failed);
        EXPECT_EQ(outcome->line, reference.line);
        EXPECT_EQ(outcome->statement, reference.statement);
        EXPECT_EQ(outcome->error, reference.error);
    }
    EXPECT_EQ(blocks, c.blocks);
}

QByteArray lines(std::initializer_list<QByteArray> statements) {
    QByteArray text;
    for (const QByteArray& statement : statements)
        text += statement + "\n";
    return text;
}

const char* const kKeyTrigger = "CREATE TRIGGER T_BI FOR T BEFORE INSERT AS BEGIN IF (NEW.ID IS NULL OR NEW.ID < 0) "
                                "THEN NEW.ID = GEN_ID(G, 1); END^";

// A stored function that writes what it is given in an autonomous transaction, which no undo reaches.
const char* const kLoggedFunction = "CREATE FUNCTION LOGGED (X INTEGER) RETURNS INTEGER AS BEGIN IN AUTONOMOUS "
                                    "TRANSACTION DO INSERT INTO AUDIT_LOG VALUES (:X); RETURN X; END^";

// Five INSERTs into T that each count a cross join of a few hundred thousand rows, so that each takes
// several milliseconds: alone they get five moments, in a block one. `more` follows the count in the
// values, `columns` receive them.
QByteArray fiveSlowInserts(const QByteArray& columns = "ID", const QByteArray& more = "") {
    const QByteArray insert = "INSERT INTO T (" + columns + ") SELECT COUNT(*)" + more +
                              " FROM RDB$RELATION_FIELDS A, RDB$RELATION_FIELDS B;";
    return QByteArrayList(5, insert).join('\n');
}

// A table whose inserts do join blocks, so that each case shows the rule forms some.
const char* const kPlainTable = "CREATE TABLE PLAIN (ID INTEGER NOT NULL PRIMARY KEY);";
const char* const kPlainRows[] = {"INSERT INTO PLAIN VALUES (1);", "INSERT INTO PLAIN VALUES (2);"};

// A blob literal of 20,000 characters.
const QByteArray kLongInsert = "INSERT INTO T (ID, S, B) VALUES (3, 'c', '" + QByteArray(20000, 'b') + "');";

const std::vector<AgreementCase> kScripts{
    AgreementCase{"KeyTakingTriggerMeetsATakenKey",
                  lines({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(20));", "CREATE SEQUENCE G;",
                         "SET TERM ^ ;", kKeyTrigger, "SET TERM ; ^", "INSERT INTO T VALUES (1, 'first');", "COMMIT;",
                         "INSERT INTO T (S) VALUES ('a');", "INSERT INTO T (S) VALUES ('b');",
                         "INSERT INTO T (S) VALUES ('c');", "COMMIT;"}),
                  {"select id, s from t order by id"},
                  0},
    AgreementCase{
        "NextValueForThenAFailure",
        lines({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(20) NOT NULL);", "CREATE SEQUENCE G;",
               "INSERT INTO T VALUES (NEXT VALUE FOR G, 'a');", "INSERT INTO T VALUES (NEXT VALUE FOR G, 'b');",
               "INSERT INTO T VALUES (10, NULL);", "COMMIT;"}),
        {"select id, s from t order by id"},
        0},
    AgreementCase{"IdentityThenAFailure",
                  lines({"CREATE TABLE T (ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, S VARCHAR(20) "
                         "NOT NULL);",
                         "INSERT INTO T (S) VALUES ('a');", "INSERT INTO T (S) VALUES ('b');",
                         "INSERT INTO T (S) VALUES (NULL);", "COMMIT;"}),
                  {"select id, s from t order by id"},
                  0},
    AgreementCase{"AutonomousAuditTrigger",
                  lines({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);", "CREATE TABLE AUDIT_LOG (ID INTEGER);",
                         "SET TERM ^ ;",
                         "CREATE TRIGGER T_AI FOR T AFTER INSERT AS BEGIN IN AUTONOMOUS TRANSACTION DO INSERT "
                         "INTO AUDIT_LOG VALUES (NEW.ID); END^",
                         "SET TERM ; ^", "INSERT INTO T VALUES (1);", "INSERT INTO T VALUES (2);",
                         "INSERT INTO T VALUES (1);", "COMMIT;"}),
                  {"select id from audit_log order by id"},
                  0},
    AgreementCase{"SetContextInTheStatements",
                  lines({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, N INTEGER);",
                         "INSERT INTO T VALUES (1, RDB$SET_CONTEXT('USER_SESSION', 'K', 'v'));",
                         "INSERT INTO T VALUES (2, RDB$SET_CONTEXT('USER_SESSION', 'K', 'v'));",
                         "INSERT INTO T VALUES (1, 0);", "COMMIT;"}),
                  {"select id, n from t order by id"},
                  0},
    // Each INSERT counts a cross join of a few hundred thousand rows, so that the five take several
    // milliseconds each: five statements alone get five moments, a block would get one.
    AgreementCase{
        "DefaultCurrentTimestampOnSlowInserts",
        lines({"CREATE TABLE T (ID INTEGER, D TIMESTAMP DEFAULT CURRENT_TIMESTAMP);",
               "INSERT INTO T (ID) SELECT COUNT(*) FROM RDB$RELATION_FIELDS A, RDB$RELATION_FIELDS B;",
               "INSERT INTO T (ID) SELECT COUNT(*) FROM RDB$RELATION_FIELDS A, RDB$RELATION_FIELDS B;",
               "INSERT INTO T (ID) SELECT COUNT(*) FROM RDB$RELATION_FIELDS A, RDB$RELATION_FIELDS B;",
               "INSERT INTO T (ID) SELECT COUNT(*) FROM RDB$RELATION_FIELDS A, RDB$RELATION_FIELDS B;",
               "INSERT INTO T (ID) SELECT COUNT(*) FROM RDB$RELATION_FIELDS A, RDB$RELATION_FIELDS B;", "COMMIT;"}),
        {"select count(distinct d), count(*) from t"},
        0},
    AgreementCase{"TriggerCreatedAfterBlocksFilledItsTable",
                  lines({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(20));", "CREATE SEQUENCE G;",
                         "INSERT INTO T VALUES (1, 'a');", "INSERT INTO T VALUES (2, 'b');",
                         "INSERT INTO T VALUES (3, 'c');", "SET TERM ^ ;", kKeyTrigger, "SET TERM ; ^",
                         "INSERT INTO T VALUES (-1, 'd');", "INSERT INTO T VALUES (-1, 'e');", "COMMIT;"}),
                  {"select id, s from t order by id"},
                  1},
    AgreementCase{
        "CascadeIntoATableWithATrigger",
        lines({"CREATE TABLE P (ID INTEGER NOT NULL PRIMARY KEY);",
               "CREATE TABLE C (ID INTEGER NOT NULL PRIMARY KEY, PID INTEGER REFERENCES P (ID) ON "
               "DELETE CASCADE);",
               "CREATE TABLE R (PID INTEGER REFERENCES P (ID));", "CREATE SEQUENCE G;", "SET TERM ^ ;",
               "CREATE TRIGGER C_AD FOR C AFTER DELETE AS DECLARE N BIGINT; BEGIN N = GEN_ID(G, 1); "
               "END^",
               "SET TERM ; ^", "INSERT INTO P VALUES (1);", "INSERT INTO P VALUES (2);", "INSERT INTO P VALUES (3);",
               "INSERT INTO C VALUES (10, 1);", "INSERT INTO C VALUES (11, 2);", "INSERT INTO C VALUES (12, 3);",
               "INSERT INTO R VALUES (3);", "COMMIT;", "DELETE FROM P WHERE ID = 1;", "DELETE FROM P WHERE ID = 2;",
               "DELETE FROM P WHERE ID = 3;", "COMMIT;"}),
        {"select id from p order by id", "select id, pid from c order by id"},
        1},
    AgreementCase{"StoredFunctionInTheValues",
                  lines({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(20));", "CREATE SEQUENCE G;",
                         "SET TERM ^ ;", "CREATE FUNCTION NEXT_KEY RETURNS INTEGER AS BEGIN RETURN GEN_ID(G, 1); END^",
                         "SET TERM ; ^", "INSERT INTO T VALUES (NEXT_KEY(), 'a');",
                         "INSERT INTO T VALUES (NEXT_KEY(), 'b');", "INSERT INTO T VALUES (1, 'c');", "COMMIT;"}),
                  {"select id, s from t order by id"},
                  0},
    // Blocks as before: rows limits, binary and long literals on a plain table; a view's trigger runs
    // its inserts alone. The duplicate at the end sends the last block back to be replayed.
    AgreementCase{
        "FormsThatAgreedAlready",
        lines({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(20), B BLOB SUB_TYPE TEXT, X VARCHAR(8) "
               "CHARACTER SET OCTETS);",
               "CREATE VIEW V AS SELECT ID, S FROM T;", "SET TERM ^ ;",
               "CREATE TRIGGER V_BI FOR V BEFORE INSERT AS BEGIN INSERT INTO T (ID, S) VALUES (NEW.ID + 100, "
               "NEW.S); END^",
               "SET TERM ; ^", "INSERT INTO T (ID, S) VALUES (1, 'a');",
               "INSERT INTO T (ID, S, X) VALUES (2, 'b', x'414243');", kLongInsert.constData(),
               "INSERT INTO V VALUES (4, 'd');", "INSERT INTO V VALUES (5, 'e');",
               "UPDATE T SET S = 'z' ORDER BY ID ROWS 2;", "DELETE FROM T ORDER BY ID DESC ROWS 1;",
               "INSERT INTO T (ID, S) VALUES (6, 'f');", "INSERT INTO T (ID, S) VALUES (2, 'again');", "COMMIT;"}),
        {"select id, s, char_length(b), iif(x = x'414243', 'ABC', 'other') from t order by id"},
        1},
    // What the engine evaluates when it stores, checks or undoes a row, beyond defaults and CHECKs: computed
    // columns and index expressions, of the target, of the tables it reads and of those cascades reach.
    AgreementCase{
        "ComputedSequenceReadByACheck",
        lines({kPlainTable, "CREATE SEQUENCE G;",
               "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, N COMPUTED BY (GEN_ID(G, 1)), CHECK (N > 0));",
               kPlainRows[0], kPlainRows[1], "INSERT INTO T VALUES (1);", "INSERT INTO T VALUES (2);",
               "INSERT INTO T VALUES (3);", "INSERT INTO T VALUES (1);", "COMMIT;"}),
        {"select id from t order by id"},
        1},
    AgreementCase{"ComputedStoredFunctionReadByACheck",
                  lines({kPlainTable, "CREATE SEQUENCE G;", "SET TERM ^ ;",
                         "CREATE FUNCTION NEXT_KEY RETURNS INTEGER AS BEGIN RETURN GEN_ID(G, 1); END^", "SET TERM ; ^",
                         "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, N COMPUTED BY (NEXT_KEY()), CHECK (N > 0));",
                         kPlainRows[0], kPlainRows[1], "INSERT INTO T VALUES (1);", "INSERT INTO T VALUES (2);",
                         "INSERT INTO T VALUES (1);", "COMMIT;"}),
                  {"select id from t order by id"},
                  1},
    AgreementCase{"ExpressionIndexOnAnAutonomousWriter",
                  lines({kPlainTable, "CREATE TABLE AUDIT_LOG (N INTEGER);", "SET TERM ^ ;", kLoggedFunction,
                         "SET TERM ; ^", "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);",
                         "CREATE INDEX T_LOGGED ON T COMPUTED BY (LOGGED(ID));", kPlainRows[0], kPlainRows[1],
                         "INSERT INTO T VALUES (1);", "INSERT INTO T VALUES (2);", "INSERT INTO T VALUES (3);",
                         "INSERT INTO T VALUES (1);", "COMMIT;"}),
                  {"select n from audit_log order by n", "select id from t order by id"},
                  1},
    AgreementCase{"ExpressionIndexOnASequence",
                  lines({kPlainTable, "CREATE SEQUENCE G;", "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);",
                         "CREATE INDEX T_COUNTED ON T COMPUTED BY (ID + GEN_ID(G, 1));", kPlainRows[0], kPlainRows[1],
                         "INSERT INTO T VALUES (1);", "INSERT INTO T VALUES (2);", "INSERT INTO T VALUES (3);",
                         "INSERT INTO T VALUES (1);", "COMMIT;"}),
                  {"select id from t order by id"},
                  1},
    AgreementCase{"ComputedCurrentTimestampOnSlowInserts",
                  lines({kPlainTable, "CREATE TABLE T (ID INTEGER, D TIMESTAMP, AT_ COMPUTED BY (CURRENT_TIMESTAMP));",
                         kPlainRows[0], kPlainRows[1], "INSERT INTO T (ID) VALUES (0);",
                         fiveSlowInserts("ID, D", ", (SELECT MAX(AT_) FROM T)"), "COMMIT;"}),
                  {"select count(distinct d), count(d), count(*) from t"},
                  1},
    AgreementCase{
        "InsertSelectFromAComputedCurrentTimestamp",
        lines({kPlainTable, "CREATE TABLE CLOCK (ID INTEGER, AT_ COMPUTED BY (CURRENT_TIMESTAMP));",
               "CREATE TABLE T (ID INTEGER, D TIMESTAMP);", "INSERT INTO CLOCK (ID) VALUES (1);", kPlainRows[0],
               kPlainRows[1], fiveSlowInserts("ID, D", ", (SELECT AT_ FROM CLOCK)"), "COMMIT;"}),
        {"select count(distinct d), count(*) from t"},
        1},
    // Rows an update cascades into are checked again. (An index expression with a side effect is no case for
    // this table when rows are updated or deleted: the engine evaluates it again whenever it collects the old
    // versions' garbage, which a reading transaction may set off at any time.)
    AgreementCase{"CascadeIntoAComputedSequenceReadByACheck",
                  lines({"CREATE SEQUENCE G;", "CREATE TABLE P (ID INTEGER NOT NULL PRIMARY KEY);",
                         "CREATE TABLE C (ID INTEGER NOT NULL PRIMARY KEY, PID INTEGER REFERENCES P (ID) ON UPDATE "
                         "CASCADE, N COMPUTED BY (GEN_ID(G, 1)), CHECK (N > 0));",
                         "INSERT INTO P VALUES (1);", "INSERT INTO P VALUES (2);", "INSERT INTO P VALUES (3);",
                         "INSERT INTO C (ID, PID) VALUES (10, 1);", "INSERT INTO C (ID, PID) VALUES (11, 2);",
                         "COMMIT;", "UPDATE P SET ID = 21 WHERE ID = 1;", "UPDATE P SET ID = 22 WHERE ID = 2;",
                         "UPDATE P SET ID = 21 WHERE ID = 3;", "COMMIT;"}),
                  {"select id from p order by id", "select id, pid from c order by id"},
                  1},
    AgreementCase{
        "CheckReadsATableWithAComputedSequence",
        lines({kPlainTable, "CREATE SEQUENCE G;", "CREATE TABLE COUNTER (ID INTEGER, N COMPUTED BY (GEN_ID(G, 1)));",
               "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY CHECK (ID < (SELECT MAX(N) FROM COUNTER) + "
               "100));",
               "INSERT INTO COUNTER (ID) VALUES (1);", kPlainRows[0], kPlainRows[1], "INSERT INTO T VALUES (1);",
               "INSERT INTO T VALUES (2);", "INSERT INTO T VALUES (1);", "COMMIT;"}),
        {"select id from t order by id"},
        1},
    AgreementCase{
        "DomainCheckReadsATableWithAComputedSequence",
        lines({kPlainTable, "CREATE SEQUENCE G;", "CREATE TABLE COUNTER (ID INTEGER, N COMPUTED BY (GEN_ID(G, 1)));",
               "CREATE DOMAIN SMALL AS INTEGER CHECK (VALUE < (SELECT MAX(N) FROM COUNTER) + 100);",
               "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V SMALL);", "INSERT INTO COUNTER (ID) VALUES (1);",
               kPlainRows[0], kPlainRows[1], "INSERT INTO T VALUES (1, 1);", "INSERT INTO T VALUES (2, 2);",
               "INSERT INTO T VALUES (1, 3);", "COMMIT;"}),
        {"select id, v from t order by id"},
        1},
    // Computed columns and index expressions that take no moment and move nothing still join blocks.
    AgreementCase{"HarmlessComputedColumnAndExpressionIndex",
                  lines({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(20), TWICE COMPUTED BY (ID * 2), "
                         "CHECK (TWICE < 100));",
                         "CREATE INDEX T_UPPER ON T COMPUTED BY (UPPER(S));", "INSERT INTO T (ID, S) VALUES (1, 'a');",
                         "INSERT INTO T (ID, S) VALUES (2, 'b');", "COMMIT;", "INSERT INTO T (ID, S) VALUES (3, 'c');",
                         "INSERT INTO T (ID, S) VALUES (60, 'd');", "COMMIT;"}),
                  {"select id, s, twice from t order by id"},
                  1},
    // The engine goes on using a trigger, check or default that the script's uncommitted DDL removed (SET
    // AUTODDL OFF, or EXECUTE STATEMENT in the default transaction) until the COMMIT.
    AgreementCase{
        "TriggerDeactivatedUnderAutoddlOff",
        lines({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(20));", "CREATE SEQUENCE G;", "SET TERM ^ ;",
               kKeyTrigger, "SET TERM ; ^", kPlainTable, kPlainRows[0], kPlainRows[1], "COMMIT;", "SET AUTODDL OFF;",
               "ALTER TRIGGER T_BI INACTIVE;", "INSERT INTO T (S) VALUES ('a');", "INSERT INTO T (S) VALUES ('b');",
               "INSERT INTO T (S) VALUES ('c');", "INSERT INTO PLAIN VALUES (3);", "INSERT INTO PLAIN VALUES (4);",
               "INSERT INTO T (S) VALUES ('longer than twenty characters');", "COMMIT;"}),
        {"select id, s from t order by id", "select id from plain order by id"},
        1},
    AgreementCase{"TriggerDroppedUnderAutoddlOff",
                  lines({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(20));", "CREATE SEQUENCE G;",
                         "SET TERM ^ ;", kKeyTrigger, "SET TERM ; ^", kPlainTable, kPlainRows[0], kPlainRows[1],
                         "COMMIT;", "SET AUTODDL OFF;", "DROP TRIGGER T_BI;", "INSERT INTO T (S) VALUES ('a');",
                         "INSERT INTO T (S) VALUES ('b');", "INSERT INTO T (S) VALUES ('c');",
                         "INSERT INTO T (S) VALUES ('longer than twenty characters');", "COMMIT;"}),
                  {"select id, s from t order by id"},
                  1},
    // Once committed, the trigger is off for the engine too, and the rows join blocks again.
    AgreementCase{
        "BlocksAgainAfterTheCommitOfADeactivatedTrigger",
        lines({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(20));", "CREATE SEQUENCE G;", "SET TERM ^ ;",
               kKeyTrigger, "SET TERM ; ^", "COMMIT;", "SET AUTODDL OFF;", "ALTER TRIGGER T_BI INACTIVE;",
               "INSERT INTO T (S) VALUES ('a');", "INSERT INTO T (S) VALUES ('b');", "COMMIT;",
               "INSERT INTO T VALUES (10, 'c');", "INSERT INTO T VALUES (11, 'd');", "COMMIT;",
               "INSERT INTO T VALUES (12, 'e');", "INSERT INTO T VALUES (1, 'f');", "COMMIT;"}),
        {"select id, s from t order by id"},
        1},
    AgreementCase{
        "CheckDroppedUnderAutoddlOff",
        lines({kPlainTable, "CREATE SEQUENCE G;",
               "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, CONSTRAINT COUNTS CHECK (GEN_ID(G, 1) > 0));",
               kPlainRows[0], kPlainRows[1], "COMMIT;", "SET AUTODDL OFF;", "ALTER TABLE T DROP CONSTRAINT COUNTS;",
               "INSERT INTO T VALUES (1);", "INSERT INTO T VALUES (2);", "INSERT INTO T VALUES (3);",
               "INSERT INTO T VALUES (1);", "COMMIT;"}),
        {"select id from t order by id"},
        1},
    AgreementCase{"DomainCheckDroppedUnderAutoddlOff",
                  lines({kPlainTable, "CREATE SEQUENCE G;",
                         "CREATE DOMAIN COUNTED_INT AS INTEGER CHECK (VALUE < GEN_ID(G, 1) + 1000);",
                         "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V COUNTED_INT);", kPlainRows[0],
                         kPlainRows[1], "COMMIT;", "SET AUTODDL OFF;", "ALTER DOMAIN COUNTED_INT DROP CONSTRAINT;",
                         "INSERT INTO T VALUES (1, 1);", "INSERT INTO T VALUES (2, 2);", "INSERT INTO T VALUES (1, 3);",
                         "COMMIT;"}),
                  {"select id, v from t order by id"},
                  1},
    AgreementCase{"DefaultDroppedUnderAutoddlOffOnSlowInserts",
                  lines({kPlainTable, "CREATE TABLE T (ID INTEGER, D TIMESTAMP DEFAULT CURRENT_TIMESTAMP);",
                         kPlainRows[0], kPlainRows[1], "COMMIT;", "SET AUTODDL OFF;",
                         "ALTER TABLE T ALTER COLUMN D DROP DEFAULT;", fiveSlowInserts(), "COMMIT;"}),
                  {"select count(distinct d), count(d), count(*) from t"},
                  1},
    AgreementCase{"DomainDefaultDroppedUnderAutoddlOffOnSlowInserts",
                  lines({kPlainTable, "CREATE DOMAIN STAMP AS TIMESTAMP DEFAULT CURRENT_TIMESTAMP;",
                         "CREATE TABLE T (ID INTEGER, D STAMP);", kPlainRows[0], kPlainRows[1], "COMMIT;",
                         "SET AUTODDL OFF;", "ALTER DOMAIN STAMP DROP DEFAULT;", fiveSlowInserts(), "COMMIT;"}),
                  {"select count(distinct d), count(d), count(*) from t"},
                  1},
    AgreementCase{
        "TriggerDeactivatedThroughExecuteStatement",
        lines({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(20));", "CREATE SEQUENCE G;", "SET TERM ^ ;",
               kKeyTrigger, "SET TERM ; ^", kPlainTable, kPlainRows[0], kPlainRows[1], "COMMIT;", "SET TERM ^ ;",
               "EXECUTE BLOCK AS BEGIN EXECUTE STATEMENT 'ALTER TRIGGER T_BI INACTIVE'; END^", "SET TERM ; ^",
               "INSERT INTO T (S) VALUES ('a');", "INSERT INTO T (S) VALUES ('b');",
               "INSERT INTO T (S) VALUES ('longer than twenty characters');", "COMMIT;"}),
        {"select id, s from t order by id"},
        1},
};

INSTANTIATE_TEST_SUITE_P(Scripts, AgreesWithIsql,
                         testing::Combine(testing::ValuesIn(kScripts), testing::Values(kEmbedded, kServer, kFirebird4)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

} // namespace
} // namespace akt::test
