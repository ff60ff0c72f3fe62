// The layer against the real engine, embedded: a database file in a temporary folder, no server.
#include "support/error_text.h"
#include "tests/common/firebird_test_support.h"
#include "update/firebird/client_library.h"
#include "update/firebird/connection.h"
#include "update/firebird/database_error.h"
#include "update/firebird/parameter_blocks.h"
#include "update/firebird/sql_execution.h"
#include "update/firebird/statement.h"
#include "update/firebird/transaction.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

namespace akt {
namespace {

// Prepares and executes the query, then reads only its first row, column by column. It returns an
// empty list when the query gives no rows.
QVariantList firstRow(Transaction& transaction, const QByteArray& sql) {
    Statement statement(transaction);
    statement.prepare(sql);
    statement.execute();
    QVariantList row;
    if (statement.fetch())
        for (int i = 0; i < statement.columnCount(); ++i)
            row << statement.value(i);
    return row;
}

class EmbeddedEngine : public testing::Test {
protected:
    // Each test gets a new database file in its own temporary folder. createDatabase leaves it
    // attached, as the first test checks.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        database.setTarget(folder.filePath("engine.fdb"));
        database.parameterLines() = creationLines("SYSDBA", "masterkey");
        database.createDatabase();
    }

    QTemporaryDir folder;
    Connection database{test::testClientLibrary()};
};

TEST_F(EmbeddedEngine, NewDatabaseIsAttachedInDialect3) {
    EXPECT_TRUE(database.connected());
    EXPECT_EQ(database.databaseDialect(), 3);
    EXPECT_EQ(database.sqlDialect(), 3);
}

TEST_F(EmbeddedEngine, DefaultTransactionIsReadCommittedRecordVersionNoWait) {
    // Reads the engine's monitoring row for the default transaction itself, through the helper
    // above.
    const QVariantList row =
        firstRow(database.defaultTransaction(), "select mon$isolation_mode, mon$lock_timeout, mon$read_only from "
                                                "mon$transactions where mon$transaction_id = current_transaction");
    // Isolation mode 2 is read committed with record versions; lock timeout 0 is no wait.
    EXPECT_EQ(row, QVariantList({2LL, 0LL, 0LL}));
}

TEST_F(EmbeddedEngine, EmptyParameterBlockGivesTheEngineDefaults) {
    Transaction ddl(database, QByteArray());
    const QVariantList row = firstRow(ddl, "select mon$isolation_mode, mon$lock_timeout from mon$transactions "
                                           "where mon$transaction_id = current_transaction");
    // Concurrency (snapshot), waiting without limit.
    EXPECT_EQ(row, QVariantList({1LL, -1LL}));
}

TEST_F(EmbeddedEngine, DisconnectCommitsTheDefaultTransaction) {
    // The table is created and committed in a transaction of its own, so only the insert is left
    // pending in the default transaction.
    Transaction ddl(database, QByteArray());
    executeImmediate(ddl, "create table t (id integer)");
    ddl.commit();
    executeImmediate(database.defaultTransaction(), "insert into t values (7)");
    ASSERT_TRUE(database.defaultTransaction().active());

    database.disconnect();
    EXPECT_FALSE(database.connected());
    EXPECT_FALSE(database.defaultTransaction().active());

    // Only the user name is passed on the second attach. The sum of 7 shows that the disconnect
    // committed the insert.
    database.parameterLines() = QStringList{"user_name=SYSDBA"};
    database.connect();
    EXPECT_EQ(firstRow(database.defaultTransaction(), "select sum(id) from t"), QVariantList({7LL}));
}

TEST_F(EmbeddedEngine, DisconnectReleasesOpenStatements) {
    Statement statement(database.defaultTransaction());
    statement.prepare("select rdb$relation_id from rdb$relations");
    statement.execute();
    ASSERT_TRUE(statement.fetch());

    // Disconnecting unprepares the statement, and a later fetch returns false rather than
    // throwing.
    database.disconnect();
    EXPECT_FALSE(statement.prepared());
    EXPECT_FALSE(statement.fetch());
}

TEST_F(EmbeddedEngine, StatementWithParameterMarkersFailsWithTheEnginesError) {
    Statement statement(database.defaultTransaction());
    // Preparing with a marker succeeds and reports one parameter. Executing without values throws,
    // on both the Statement path and executeDiscardingRows.
    statement.prepare("select 1 from rdb$database where 1 = ?");
    EXPECT_EQ(statement.parameterCount(), 1);
    EXPECT_THROW(statement.execute(), DatabaseError);
    EXPECT_THROW(executeDiscardingRows(database.defaultTransaction(), "select 1 from rdb$database where 1 = ?"),
                 DatabaseError);
}

// The markers' types as the engine describes them, and values sent for them as a script's literals would be.
TEST_F(EmbeddedEngine, ParametersAreDescribedAndTakeTheirValues) {
    Transaction ddl(database, QByteArray());
    executeImmediate(ddl, "create table t (n numeric(9,2), s varchar(10) character set utf8, d date)");
    ddl.commit();
    Statement statement(database.defaultTransaction());
    statement.prepare("insert into t (n, s, d) values (?, ?, ?)");
    const std::vector<ParameterType>& types = statement.parameterTypes();
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0].kind, ParameterType::Kind::ExactNumber);
    EXPECT_EQ(types[0].bytes, 4);
    EXPECT_EQ(types[0].scale, -2);
    EXPECT_EQ(types[1].kind, ParameterType::Kind::Text);
    // VARCHAR(10) in UTF8 is described in bytes: 10 characters at 4 bytes each gives 40.
    EXPECT_EQ(types[1].bytes, 40);
    EXPECT_EQ(types[1].characterSet, 4);
    EXPECT_EQ(types[2].kind, ParameterType::Kind::Other);

    ParameterValues values;
    // -1255 at scale -3 is -1.255. Stored at scale -2 it reads back as -1.26. The date travels as
    // text, and the engine converts it, giving day 31.
    values.addExactNumber(-1255, -3);
    values.addText("\xC5\xBC\xC3\xB3\xC5\x82w");
    values.addText("2024-01-31");
    statement.execute(values);
    EXPECT_EQ(firstRow(database.defaultTransaction(), "select n, s, extract(day from d) from t"),
              QVariantList({-1.26, QByteArray("\xC5\xBC\xC3\xB3\xC5\x82w"), 31LL}));
}

TEST_F(EmbeddedEngine, SelectRowsAreReadAndDiscarded) {
    EXPECT_NO_THROW(executeDiscardingRows(database.defaultTransaction(), "select * from rdb$relations"));
    EXPECT_TRUE(database.defaultTransaction().active());
}

TEST_F(EmbeddedEngine, ValuesOfEachKind) {
    const QVariantList row =
        firstRow(database.defaultTransaction(), "select cast(12.5 as numeric(9,2)), cast('ab' as varchar(5)), "
                                                "cast('x' as char(3)), cast(null as integer), true from rdb$database");
    // The NUMERIC comes back as a double and text as raw bytes. CHAR(3) is padded with spaces to
    // "x  ", NULL is an empty QVariant, and the boolean is a bool.
    EXPECT_EQ(row, QVariantList({12.5, QByteArray("ab"), QByteArray("x  "), QVariant(), true}));
}

TEST_F(EmbeddedEngine, SetDialectIsUsedForStatements) {
    database.setSqlDialect(1);
    // Double quotes delimit strings in dialect 1 and identifiers in dialect 3.
    EXPECT_EQ(firstRow(database.defaultTransaction(), "select \"abc\" from rdb$database"),
              QVariantList({QByteArray("abc")}));
    database.setSqlDialect(3);
    // Back in dialect 3, "abc" names a column that does not exist, so the engine refuses the
    // query.
    EXPECT_THROW(firstRow(database.defaultTransaction(), "select \"abc\" from rdb$database"), DatabaseError);
}

TEST_F(EmbeddedEngine, ReconnectKeepsTheTarget) {
    // A single empty parameter line is enough to attach again to the same file.
    database.parameterLines() = QStringList{""};
    database.reconnect();
    EXPECT_TRUE(database.connected());
    EXPECT_EQ(database.databaseDialect(), 3);
}

TEST_F(EmbeddedEngine, TransactionOnAClosedConnectionIsRefused) {
    database.disconnect();
    Transaction transaction(database, QByteArray());
    try {
        // Starting a transaction without an attachment throws a DatabaseError with the engine's
        // "not open" text.
        transaction.start();
        FAIL() << "no error raised";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(errorText(error), "Cannot perform operation -- DB is not open");
    }
}

TEST(EngineErrors, EmptyTargetIsRefusedBeforeTheEngine) {
    Connection database(test::testClientLibrary());
    try {
        // With no target set, connect fails with its own text, not an engine message.
        database.connect();
        FAIL() << "no error raised";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(errorText(error), "Database name is missing");
    }
}

TEST(EngineErrors, EngineMessagesJoinedByCrLfWithoutFinalFullStop) {
    QTemporaryDir folder;
    Connection database(test::testClientLibrary());
    database.setTarget(folder.filePath("missing.fdb"));
    try {
        database.connect();
        FAIL() << "no error raised";
    } catch (const DatabaseError& error) {
        const QString text = errorText(error);
        EXPECT_TRUE(text.startsWith("I/O error during \"open\" operation for file")) << text.toStdString();
        EXPECT_TRUE(text.contains(folder.filePath("missing.fdb")));
        EXPECT_GE(text.count("\r\n"), 1);
        // The pattern rejects a bare "\n", a leading "\r", a trailing "\n" and a final full stop,
        // so the messages are joined only by "\r\n".
        EXPECT_FALSE(text.contains(QRegularExpression("[^\r]\n|^\r|\n$|\\.$"))) << text.toStdString();
        EXPECT_FALSE(text.contains("SQLCODE", Qt::CaseInsensitive));
    }
    EXPECT_FALSE(database.connected());
}

} // namespace
} // namespace akt
