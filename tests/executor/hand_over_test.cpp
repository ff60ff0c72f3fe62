// Plain DML statements that run alone go to the engine's thread in groups: the events, their order, the
// failing statement and the database are those of a run that hands each statement over by itself, and a
// stop asked for while a group runs ends it before its next statement.
#include "batch_side.h"

#include "support/worker_thread_calls.h"
#include "tests/common/application_environment.h"
#include "tests/common/case_name.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace akt::test {
namespace {

// A group waits for the engine's thread while the calling thread processes its events.
const testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new ApplicationEnvironment<QCoreApplication>("executor_tests"));

// A table whose trigger takes its keys from a sequence: its INSERTs never join a block.
const QByteArray kKeyedTable = "CREATE TABLE K (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(20), N INTEGER);\n"
                               "CREATE SEQUENCE G;\n"
                               "SET TERM ^ ;\n"
                               "CREATE TRIGGER K_BI FOR K BEFORE INSERT AS BEGIN IF (NEW.ID IS NULL) THEN "
                               "NEW.ID = GEN_ID(G, 1); END^\n"
                               "SET TERM ; ^\n";

QByteArray keyedInserts(int from, int to) {
    QByteArray text;
    for (int i = from; i <= to; ++i)
        text += "INSERT INTO K (S, N) VALUES ('row " + QByteArray::number(i) + "', " + QByteArray::number(i) + ");\n";
    return text;
}

struct GroupCase : NamedCase {
    QByteArray script;
    bool ignoreErrors;
};

class GroupedAndOneByOne : public testing::TestWithParam<GroupCase> {};

TEST_P(GroupedAndOneByOne, GiveTheSameEventsAndDatabase) {
    const GroupCase& c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Side grouped(folder.filePath("grouped.fdb"), true);
    Side single(folder.filePath("single.fdb"), true);
    single.executor.setHandOverTogether(false);
    for (Side* side : {&grouped, &single}) {
        side->ignoreErrors = c.ignoreErrors;
        side->run(c.script);
    }
    EXPECT_EQ(grouped.events, single.events);
    EXPECT_EQ(grouped.contents(), single.contents());
    EXPECT_GT(grouped.events.size(), 100);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, GroupedAndOneByOne,
    testing::Values(
        // A taken key half way through the second group: the rows before it stay, nothing after it runs.
        GroupCase{"FailureStopsTheFileInTheMiddleOfAGroup",
                  kKeyedTable + keyedInserts(1, 150) + "INSERT INTO K (ID, S) VALUES (1, 'taken');\n" +
                      keyedInserts(151, 250) + "COMMIT;\n",
                  false},
        GroupCase{"IgnoredFailureLetsTheRestOfTheGroupRun",
                  kKeyedTable + keyedInserts(1, 150) + "INSERT INTO K (ID, S) VALUES (1, 'taken');\n" +
                      "INSERT INTO K (S, N) VALUES ('too long for the column', 0);\n" + keyedInserts(151, 250) +
                      "COMMIT;\n",
                  true},
        // Statements of other kinds between the groups, a block of a plain table among them, and a
        // parse error at the end that comes only after every statement before it has run.
        GroupCase{"OtherStatementsBetweenTheGroups",
                  kKeyedTable + "CREATE TABLE P (ID INTEGER);\n" + keyedInserts(1, 40) +
                      "UPDATE K SET N = N * 2 WHERE ID < 20;\nDELETE FROM K WHERE ID = 3;\nSELECT COUNT(*) FROM K;\n" +
                      keyedInserts(41, 80) + "INSERT INTO P VALUES (1);\nINSERT INTO P VALUES (2);\n" +
                      keyedInserts(81, 120) + "COMMIT;\nALTER TABLE K ADD M INTEGER;\n" + keyedInserts(121, 160) +
                      "/* never closed\n",
                  false}),
    CaseName{});

// A closed connection fails the group's first statement in the engine layer's words, as it would alone.
TEST(GroupedStatements, OnAClosedConnectionTheFirstOneMeetsTheError) {
    QTemporaryDir folder;
    Side side(folder.filePath("closed.fdb"), true);
    side.run(kKeyedTable);
    side.database.disconnect();
    side.events.clear();
    side.run(keyedInserts(1, 3));
    EXPECT_EQ(side.events,
              QStringList({"error Cannot perform operation -- DB is not open | INSERT INTO K (S, N) VALUES ('row 1', "
                           "1) | 1"}));
}

// Each statement counts a cross join of a few hundred thousand rows: a group of them would take seconds. The
// executor is stopped from an event the calling thread processes meanwhile, as the window does when the
// program is asked to end.
TEST(GroupedStatements, AStopWhileAGroupRunsEndsItBeforeItsNextStatement) {
    QTemporaryDir folder;
    Side side(folder.filePath("stopped.fdb"), true);
    WorkerThreadCalls calls;
    side.database.setLongCalls(&calls);
    side.run(kKeyedTable + "COMMIT;\n");
    side.events.clear();
    QByteArray slow;
    for (int i = 0; i < 100; ++i)
        slow += "INSERT INTO K (N) SELECT COUNT(*) FROM RDB$RELATION_FIELDS A, RDB$RELATION_FIELDS B;\n";

    int ticks = 0;
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
    ticking.start(20);
    QElapsedTimer clock;
    clock.start();
    qsizetype reportedBeforeTheStop = 0;
    QTimer::singleShot(500, [&] {
        reportedBeforeTheStop = side.events.size();
        side.executor.stop();
    });
    side.run(slow);
    const qint64 elapsed = clock.elapsed();
    ticking.stop();
    side.database.setLongCalls(nullptr);

    // Some ran, each reported; the rest never started, and nothing failed.
    ASSERT_GT(side.events.size(), 0);
    ASSERT_LT(side.events.size(), 100);
    for (const QString& event : side.events)
        EXPECT_TRUE(event.startsWith("done stmtDML INSERT INTO K")) << event.toStdString();
    EXPECT_EQ(side.column("select count(*) from k"), QStringList({QString::number(side.events.size())}));
    // The calling thread went on with its events while the group ran, and a group of slow statements came
    // back with its events long before its last statement.
    EXPECT_GE(ticks, elapsed / 20 / 4);
    EXPECT_GT(reportedBeforeTheStop, 0);
}

} // namespace
} // namespace akt::test
