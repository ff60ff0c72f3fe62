// The executor against the real engine: a fresh database per test, scripts given as the bytes of their files.
#include "executor_fixture.h"

#include "update/firebird/database_error.h"
#include "update/firebird/transaction.h"

namespace akt::test {
namespace {

// Each test that inserts by id runs this first; the primary key makes a second insert of the same
// id fail.
const char* const kTable = "create table t (id integer not null primary key);\n";

// Run on both the embedded engine and the server: the commit rules are the heart of the executor.
class OnBothTargets : public ExecutorTest, public testing::WithParamInterface<Target> {
protected:
    // Each instantiation below hands the fixture kEmbedded or kServer through this override, so
    // the same test body runs on both.
    Target target() const override { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Targets, OnBothTargets, testing::Values(kEmbedded, kServer), CaseName{});

TEST_P(OnBothTargets, FailingInsertStopsTheFileAndTheFinalDisconnectCommitsTheEarlierRows) {
    run("create table t (id integer not null primary key);\n"
        "insert into t values (1);\n"
        "insert into t values (2);\n"
        "insert into t values (1);\n"
        "insert into t values (3);\n");

    ASSERT_EQ(events.lines.size(), 4);
    EXPECT_EQ(events.lines[1], "done stmtDML insert into t values (1)");
    EXPECT_EQ(events.lines[2], "done stmtDML insert into t values (2)");
    // The event carries only the engine's first message, then the statement text, then the script
    // line of the failure.
    EXPECT_EQ(events.lines[3], "error violation of PRIMARY or UNIQUE KEY constraint \"INTEG_2\" on table \"T\" | "
                               "insert into t values (1) | 4");
    // The failure neither commits nor rolls back. Rows 1 and 2 stay pending in the still-active
    // default transaction, so nothing is committed yet.
    EXPECT_TRUE(database.defaultTransaction().active());
    EXPECT_EQ(committedCount("select count(*) from t"), 0);

    // Reattaching disconnects first, and the disconnect commits the pending rows. A sum of 3 means
    // the rows are 1 and 2, without the duplicate.
    reattach();
    EXPECT_EQ(committedCount("select count(*) from t"), 2);
    EXPECT_EQ(committedCount("select sum(id) from t"), 3);
}

// SET BIND is the engine's to judge: this Firebird 3 engine does not know it and says so in its own words,
// as for any statement it refuses; the file stops there.
TEST_F(ExecutorTest, SetBindGoesToTheEngineWhichAFirebird3OneRefuses) {
    run("create table a (id integer);\n"
        "set bind of int128 to legacy;\n"
        "create table b (id integer);\n");

    ASSERT_EQ(events.lines.size(), 2);
    EXPECT_EQ(events.lines[1], "error Dynamic SQL Error | set bind of int128 to legacy | 2");
    EXPECT_TRUE(events.errorTexts[0].contains("Token unknown - line 1, column 5\r\nbind"))
        << events.errorTexts[0].toStdString();
    // Table A was committed on its own line before the failure, and B, after it, never ran.
    EXPECT_TRUE(tableExists("A"));
    EXPECT_FALSE(tableExists("B"));
}

TEST_F(ExecutorTest, FailingCreateTableUnderAutoDdlIsRolledBackAndStopsTheFile) {
    run("create table a (id integer);\n"
        "create table b (id integer, id integer);\n"
        "create table c (id integer);\n");

    ASSERT_EQ(events.lines.size(), 2);
    EXPECT_EQ(events.lines[0], "done stmtDDL create table a (id integer)");
    EXPECT_TRUE(events.lines[1].startsWith("error unsuccessful metadata update | create table b"));
    EXPECT_TRUE(events.lines[1].endsWith("| 2"));
    // Under automatic DDL the failed statement's transaction is rolled back. Neither the DDL nor
    // the default transaction is left active.
    EXPECT_FALSE(executor.ddlTransaction().active());
    EXPECT_FALSE(database.defaultTransaction().active());
    EXPECT_TRUE(tableExists("A"));
    EXPECT_FALSE(tableExists("B"));
    EXPECT_FALSE(tableExists("C"));
}

TEST_F(ExecutorTest, AutoDdlOffCarriesIntoTheNextFileWhereRollbackUndoesTheDdl) {
    // The setting outlives the run call. In the next file the DDL runs in the default transaction,
    // which stays active and uncommitted, so X is not yet seen.
    run("set autoddl off;");
    run("create table x (id integer);");
    EXPECT_FALSE(executor.settings().autoDdl);
    EXPECT_TRUE(database.defaultTransaction().active());
    EXPECT_FALSE(executor.ddlTransaction().active());
    EXPECT_FALSE(tableExists("X"));

    // The ROLLBACK ends the default transaction that held X. With automatic DDL back on, Y is
    // committed by its own statement.
    run("rollback;\nset autoddl on;\ncreate table y (id integer);");
    EXPECT_FALSE(tableExists("X"));
    EXPECT_TRUE(tableExists("Y"));
    EXPECT_EQ(events.lines, QStringList({"done stmtSET autoddl OFF", "done stmtDDL create table x (id integer)",
                                         "done stmtROLLBACK rollback", "done stmtSET autoddl ON",
                                         "done stmtDDL create table y (id integer)"}));
}

TEST_F(ExecutorTest, SetTermCarriesAProcedureAndATrigger) {
    // With "^" as terminator, the bodies may hold ";". The events show that line breaks in a
    // statement's text come back as "\r\n".
    run("SET TERM ^ ;\n"
        "CREATE TABLE t (id INTEGER, n INTEGER)^\n"
        "CREATE PROCEDURE twice (a INTEGER) RETURNS (b INTEGER) AS\n"
        "BEGIN\n  b = a * 2;\n  SUSPEND;\nEND^\n"
        "CREATE TRIGGER t_bi FOR t BEFORE INSERT AS\n"
        "BEGIN\n  NEW.n = NEW.id + 1;\nEND^\n"
        "SET TERM ; ^\n");
    // The terminator stays ";" for the next file.
    run("INSERT INTO t (id) SELECT b FROM twice(4);\nCOMMIT;");

    // Seven events: the two TERM changes, the table, the procedure, the trigger, the INSERT and
    // the COMMIT. twice(4) gives 8, and the trigger makes n = 8 + 1 = 9.
    ASSERT_EQ(events.lines.size(), 7);
    EXPECT_EQ(events.lines[0], "done stmtTERM ^");
    EXPECT_TRUE(events.lines[2].startsWith("done stmtDDL CREATE PROCEDURE twice"));
    EXPECT_TRUE(events.lines[3].endsWith("NEW.n = NEW.id + 1;\r\nEND"));
    EXPECT_EQ(events.lines[4], "done stmtTERM ;");
    EXPECT_EQ(committedCount("select n from t where id = 8"), 9);
}

TEST_F(ExecutorTest, StatementsThatNeedNoDatabaseSucceedOnAClosedConnection) {
    database.disconnect();
    run("set term ^ ;\n"
        "set autoddl off^\n"
        "commit^\n"
        "rollback retaining^\n"
        "insert into t values (1)^\n"
        "commit^\n");

    EXPECT_EQ(events.lines, QStringList({"done stmtTERM ^", "done stmtSET autoddl OFF", "done stmtCOMMIT commit",
                                         "done stmtROLLBACKRetaining rollback retaining",
                                         "error Cannot perform operation -- DB is not open | "
                                         "insert into t values (1) | 5"}));
    // The failure does not attach again on its own.
    EXPECT_FALSE(database.connected());
}

TEST_F(ExecutorTest, DdlOnAClosedConnectionReportsTheDatabaseIsNotOpen) {
    database.disconnect();
    run("create table t (id integer);");
    EXPECT_EQ(events.errorTexts, QStringList({"Cannot perform operation -- DB is not open"}));
}

TEST_F(ExecutorTest, CommitWithNothingActiveSucceeds) {
    run("commit;\ncommit retaining;");
    EXPECT_EQ(events.lines, QStringList({"done stmtCOMMIT commit", "done stmtCOMMITRetaining commit retaining"}));
}

TEST_F(ExecutorTest, CommitEndsTheDefaultTransactionAndRetainingKeepsItActive) {
    run(kTable);
    // COMMIT RETAINING commits row 1 but keeps the transaction open. The later ROLLBACK ends it
    // and drops row 2.
    run("insert into t values (1);\ncommit retaining;");
    EXPECT_TRUE(database.defaultTransaction().active());
    EXPECT_EQ(committedCount("select count(*) from t"), 1);
    run("insert into t values (2);\nrollback;");
    EXPECT_FALSE(database.defaultTransaction().active());
    EXPECT_EQ(committedCount("select count(*) from t"), 1);
}

TEST_F(ExecutorTest, SavepointsRunInTheDefaultTransaction) {
    run(kTable);
    // Trace: 1 stays. 2 is undone by the rollback to s1. 3 and 4 go in, and releasing s2 keeps
    // them. Rolling back to s1 then undoes 3 and 4. 5 goes in, so the committed rows are 1 and 5,
    // count 2 and sum 6.
    run("insert into t values (1);\n"
        "savepoint s1;\n"
        "insert into t values (2);\n"
        "rollback to savepoint s1;\n"
        "insert into t values (3);\n"
        "savepoint s2;\n"
        "insert into t values (4);\n"
        "release savepoint s2;\n"
        "rollback work to s1;\n"
        "insert into t values (5);\n"
        "commit;\n");

    EXPECT_TRUE(events.errorTexts.isEmpty()) << events.errorTexts.join("\n").toStdString();
    EXPECT_TRUE(events.lines.contains("done stmtStartSavepoint savepoint s1"));
    EXPECT_TRUE(events.lines.contains("done stmtReleaseSavePoint release savepoint s2"));
    EXPECT_TRUE(events.lines.contains("done stmtRollbackSavePoint rollback work to s1"));
    EXPECT_EQ(committedCount("select count(*) from t"), 2);
    EXPECT_EQ(committedCount("select sum(id) from t"), 6);
}

TEST_F(ExecutorTest, RowsOfASelectAreReadAndIgnored) {
    run(kTable);
    // Clearing here makes index 0 the INSERT, so index 3 is the SET TERM. The failing EXECUTE
    // PROCEDURE on the last line ends the list at six events.
    events.lines.clear();
    run("insert into t values (1);\n"
        "select * from t;\n"
        "select * from rdb$relations;\n"
        "set term ^;\n"
        "execute block returns (x integer) as begin x = 1; suspend; x = 2; suspend; end^\n"
        "execute procedure no_such_procedure^\n");

    ASSERT_EQ(events.lines.size(), 6);
    EXPECT_EQ(events.lines[1], "done stmtDML select * from t");
    EXPECT_EQ(events.lines[2], "done stmtDML select * from rdb$relations");
    EXPECT_TRUE(events.lines[4].startsWith("done stmtDML execute block returns"));
    EXPECT_TRUE(events.lines[5].startsWith("error Dynamic SQL Error | execute procedure no_such_procedure"));
}

TEST_F(ExecutorTest, ProcedureOutputsAndReturningNeedNoCursor) {
    run("set term ^;\n"
        "create table t (id integer)^\n"
        "create procedure p returns (x integer) as begin x = 5; end^\n"
        "execute procedure p^\n"
        "insert into t values (7) returning id^\n");
    EXPECT_TRUE(events.errorTexts.isEmpty()) << events.errorTexts.join("\n").toStdString();
    // One event for each of the five statements, with no errors; neither output row is read
    // through a cursor.
    EXPECT_EQ(events.lines.size(), 5);
}

TEST_F(ExecutorTest, ColonInsideAnExecuteBlockIsAVariable) {
    run(kTable);
    // Inside the block, ":x" names the declared variable rather than a value to be supplied, so 7
    // is inserted and committed.
    run("set term ^;\n"
        "execute block as declare x integer = 7; begin insert into t values (:x); end^\n"
        "commit^");
    EXPECT_TRUE(events.errorTexts.isEmpty()) << events.errorTexts.join("\n").toStdString();
    EXPECT_EQ(committedCount("select id from t"), 7);
}

TEST_F(ExecutorTest, StatementThatNeedsValuesFailsWithTheEnginesText) {
    run(kTable);
    run("insert into t values (?);\ninsert into t values (2);");
    EXPECT_EQ(events.errorTexts, QStringList({"Dynamic SQL Error\r\nSQLDA error\r\nData type unknown\r\n"
                                              "at SQLVAR index 0"}));
    EXPECT_EQ(events.lines.last(), "error Dynamic SQL Error | insert into t values (?) | 1");
}

TEST_F(ExecutorTest, IgnoredErrorLetsTheFileGoOn) {
    // With errors ignored, the second CREATE TABLE (T already exists) and the duplicate insert
    // both fail, yet all six statements give an event. The committed ids are 1 and 2, sum 3.
    events.ignoreErrors = true;
    run("create table t (id integer not null primary key);\n"
        "create table t (id integer);\n"
        "insert into t values (1);\n"
        "insert into t values (1);\n"
        "insert into t values (2);\n"
        "commit;\n");
    EXPECT_EQ(events.errorTexts.size(), 2);
    EXPECT_EQ(events.lines.size(), 6);
    EXPECT_EQ(committedCount("select sum(id) from t"), 3);
}

struct EventText {
    const char* script;
    const char* expected;
};

class EventTexts : public ExecutorTest, public testing::WithParamInterface<EventText> {};

// Each script is one statement, so exactly one event comes back. It shows the keywords and ON/OFF
// in capitals and runs of spaces and line breaks collapsed.
TEST_P(EventTexts, SettingsAndTerminatorChanges) {
    run(GetParam().script);
    EXPECT_EQ(events.lines, QStringList({GetParam().expected}));
}

INSTANTIATE_TEST_SUITE_P(Cases, EventTexts,
                         testing::Values(EventText{"set autoddl off;", "done stmtSET autoddl OFF"},
                                         EventText{"SET   names\n win1250 ;", "done stmtSET names win1250"},
                                         EventText{"set statistics on;", "done stmtSET statistics ON"},
                                         EventText{"set sql dialect 3;", "done stmtSET sql dialect 3"},
                                         EventText{"set term ^;", "done stmtTERM ^"},
                                         EventText{"SET TERM !! ;", "done stmtTERM !!"},
                                         EventText{"SET TERM \xA3 ;", "done stmtTERM Ł"}));

TEST_F(ExecutorTest, SettingsFollowTheirStatements) {
    run("set autoddl On ;\nset statistics ON;\nset names WIN1250;");
    // Only a third word of exactly ON turns automatic DDL commit on; "On" is not it (a last word is in
    // capitals only when it stands directly before the terminator).
    EXPECT_FALSE(executor.settings().autoDdl);
    EXPECT_TRUE(executor.settings().statistics);
    EXPECT_EQ(executor.settings().names, "WIN1250");
    // Here ON stands in capitals directly before the terminator, so automatic DDL turns on.
    run("set autoddl ON;\nset statistics off;");
    EXPECT_TRUE(executor.settings().autoDdl);
    EXPECT_FALSE(executor.settings().statistics);
}

TEST_F(ExecutorTest, LowerDialectReattachesAndChangesHowQuotesRead) {
    // Dialect 1 reattaches the connection, which then reports dialect 1. The double-quoted "abc"
    // is read as a string, not an identifier.
    run("set sql dialect 1;\n"
        "create table t (s varchar(10));\n"
        "insert into t values (\"abc\");\n"
        "commit;");
    EXPECT_TRUE(events.errorTexts.isEmpty()) << events.errorTexts.join("\n").toStdString();
    EXPECT_EQ(database.sqlDialect(), 1);
    EXPECT_EQ(executor.settings().sqlDialect, 1);
    EXPECT_EQ(committedCount("select count(*) from t where s = 'abc'"), 1);
}

TEST_F(ExecutorTest, DialectThatIsNotAWholeNumberLeavesTheRun) {
    run(kTable);
    events.lines.clear();
    // A dialect that is not a whole number throws out of the run. Events before it stay, and the
    // dialect keeps its previous value of 3.
    EXPECT_THROW(run("insert into t values (1);\nset sql dialect three;\ninsert into t values (2);"),
                 ScriptSettingError);
    EXPECT_EQ(events.lines, QStringList({"done stmtDML insert into t values (1)"}));
    EXPECT_EQ(executor.settings().sqlDialect, 3);
    executor.run(); // the rest of the file stays unread
    EXPECT_EQ(events.lines.size(), 1);
}

class RefusedStatements : public ExecutorTest, public testing::WithParamInterface<const char*> {};

TEST_P(RefusedStatements, AreInvalidAndStopTheFile) {
    const std::string script = std::string("commit;\n") + GetParam() + ";\ncommit;";
    run(script.c_str());
    EXPECT_EQ(events.lines,
              QStringList({"done stmtCOMMIT commit", QString("parse Invalid statement | %1 | 2").arg(GetParam())}));
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedStatements,
                         testing::Values("create database 'other.fdb'", "CREATE SCHEMA 'other.fdb'",
                                         "connect 'other.fdb'", "drop database", "input 'other.sql'", "batch start",
                                         "batch execute", "set savepoints off", "commit work",
                                         "recreate table t (id integer)"));

TEST_F(ExecutorTest, ReconnectCommitsAndAttachesAgain) {
    run(kTable);
    // RECONNECT commits row 1 and attaches again. Row 2 goes into the new default transaction
    // uncommitted, so the committed count is 1.
    run("insert into t values (1);\nreconnect;\ninsert into t values (2);");
    EXPECT_TRUE(database.connected());
    EXPECT_EQ(committedCount("select count(*) from t"), 1);
    EXPECT_EQ(events.lines.last(), "done stmtDML insert into t values (2)");
}

} // namespace
} // namespace akt::test
