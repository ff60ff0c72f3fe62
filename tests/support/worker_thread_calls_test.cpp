#include "support/worker_thread_calls.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace akt {
namespace {

struct CallCase {
    const char* name;
    int callMs;              // how long the call keeps its thread
    bool eventsProcessed;    // a queued call posted before it ran while the caller waited
    bool whileWaitingCalled; // the caller's tick came
};

void PrintTo(const CallCase& c, std::ostream* out) {
    *out << c.name;
}

class Calls : public testing::TestWithParam<CallCase> {};

TEST_P(Calls, RunElsewhereWhileTheCallerProcessesItsEventsOnlyWhenTheyTakeLong) {
    WorkerThreadCalls calls;
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id tickThread;
    int ticks = 0;
    calls.setWhileWaiting([&] {
        ++ticks;
        tickThread = std::this_thread::get_id();
    });
    bool queuedRan = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { queuedRan = true; }, Qt::QueuedConnection);
    std::thread::id callThread;
    bool queuedRanBeforeTheEnd = true;

    calls.run([&] {
        callThread = std::this_thread::get_id();
        std::this_thread::sleep_for(std::chrono::milliseconds(GetParam().callMs));
        queuedRanBeforeTheEnd = queuedRan;
    });

    EXPECT_NE(callThread, caller);
    EXPECT_EQ(queuedRan, GetParam().eventsProcessed);
    EXPECT_EQ(queuedRanBeforeTheEnd, GetParam().eventsProcessed);
    EXPECT_EQ(ticks > 0, GetParam().whileWaitingCalled);
    if (ticks > 0) {
        EXPECT_EQ(tickThread, caller);
    }
    QCoreApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(
    WorkerThread, Calls,
    testing::Values(CallCase{"shortCall", 1, false, false},
                    CallCase{"longCall", WorkerThreadCalls::kQuietMs + 3 * WorkerThreadCalls::kTickMs, true, true}),
    [](const testing::TestParamInfo<CallCase>& info) { return std::string(info.param.name); });

TEST(WorkerThreadCalls, PassOnWhatTheCallThrows) {
    WorkerThreadCalls calls;
    for (const int ms : {0, WorkerThreadCalls::kQuietMs * 2}) {
        EXPECT_THROW(calls.run([ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            throw std::runtime_error("refused");
        }),
                     std::runtime_error);
    }
    int after = 0;
    calls.run([&] { after = 1; });
    EXPECT_EQ(after, 1);
}

// A call made from within a call, or from an event processed while one runs, cannot wait for the worker
// that is busy with the first: it runs at once where it is made.
TEST(WorkerThreadCalls, RunACallMadeDuringACallWhereItIsMade) {
    WorkerThreadCalls calls;
    std::thread::id outer;
    std::thread::id inner;
    std::thread::id fromEvent;
    QTimer::singleShot(WorkerThreadCalls::kQuietMs + 50,
                       [&] { calls.run([&] { fromEvent = std::this_thread::get_id(); }); });
    calls.run([&] {
        outer = std::this_thread::get_id();
        calls.run([&] { inner = std::this_thread::get_id(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(WorkerThreadCalls::kQuietMs + 300));
    });
    EXPECT_EQ(inner, outer);
    EXPECT_EQ(fromEvent, std::this_thread::get_id());
}

} // namespace
} // namespace akt
