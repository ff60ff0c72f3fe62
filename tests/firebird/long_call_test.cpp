// A statement that keeps the engine busy, run through a worker thread on the real engine (embedded): the
// calling thread goes on with its events, and cancelling the call from there ends it with the engine's error.
#include "support/error_text.h"
#include "support/worker_thread_calls.h"
#include "tests/common/application_environment.h"
#include "tests/common/firebird_test_support.h"
#include "update/firebird/connection.h"
#include "update/firebird/database_error.h"
#include "update/firebird/parameter_blocks.h"
#include "update/firebird/sql_execution.h"
#include "update/firebird/statement.h"
#include "update/firebird/transaction.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

namespace akt {
namespace {

// The calls process the calling thread's events, which needs an application object.
const testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new test::ApplicationEnvironment<QCoreApplication>("firebird_tests"));

// Counts to a number far beyond what a second allows.
const QByteArray kLongStatement =
    "EXECUTE BLOCK AS DECLARE I BIGINT = 0; BEGIN WHILE (I < 100000000000) DO I = I + 1; END";

TEST(LongCall, RunsWhileTheCallerProcessesEventsAndEndsWhenCancelled) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    WorkerThreadCalls calls;
    Connection database(test::testClientLibrary());
    database.setLongCalls(&calls);
    database.setTarget(folder.filePath("long.fdb"));
    database.parameterLines() = creationLines("SYSDBA", "masterkey");
    database.createDatabase();

    QElapsedTimer running;
    running.start();
    // Cancelled from the calling thread, as the window cancels a call when the program is asked to end.
    calls.setWhileWaiting([&] {
        if (running.elapsed() >= 1000)
            database.cancelRunningCall();
    });
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);

    QString error;
    try {
        executeImmediate(database.defaultTransaction(), kLongStatement);
    } catch (const DatabaseError& caught) {
        error = errorText(caught);
    }
    timer.stop();

    EXPECT_TRUE(error.contains("operation was cancelled")) << error.toStdString();
    EXPECT_GE(running.elapsed(), 1000);
    // About twenty in the second the statement ran; a blocked thread would have seen none.
    EXPECT_GE(ticks, 10);
    // The attachment goes on working: what was open is rolled back, and the next statement runs.
    database.defaultTransaction().rollback();
    Statement statement(database.defaultTransaction());
    statement.prepare("select 1 from rdb$database");
    statement.execute();
    ASSERT_TRUE(statement.fetch());
    EXPECT_EQ(statement.value(0).toLongLong(), 1);
}

} // namespace
} // namespace akt
