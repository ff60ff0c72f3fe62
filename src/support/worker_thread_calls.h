#pragma once

#include "support/long_calls.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class QAbstractEventDispatcher;

namespace akt {

// Makes each call on a worker thread of its own while the calling thread goes on processing its Qt
// events, and returns on the calling thread when the call has ended: a window stays painted and answers
// accessibility queries while one statement keeps the engine busy for minutes. User input waits until
// the call has ended, so no click can start a second call in the middle of one. Everything but the call
// itself stays on the calling thread, in its order.
//
// A call that ends within kQuietMs returns before any event is processed, as a plain call would; the
// many short calls of a run cost one hand-over each and change nothing else. One call at a time: a call
// made while one is running (from an event processed meanwhile, or from within the call) runs at once on
// the thread that makes it.
//
//     WorkerThreadCalls calls;
//     calls.setWhileWaiting([&] { if (ending()) cancelTheCall(); });
//     calls.run([&] { api.dsql_execute_immediate(...); });
class WorkerThreadCalls final : public LongCalls {
public:
    static constexpr int kQuietMs = 100;
    static constexpr int kTickMs = 100;
    // How long each side looks for the other before it sleeps: the caller for the end of a call, the
    // worker for the next call. Most engine calls of a run take less, and a script's statements come one
    // after another: a hand-over that never sleeps costs a fraction of a microsecond, one that wakes a
    // sleeping thread tens of them, which made a script of 20,000 single statements three times slower.
    static constexpr int kSpinMicroseconds = 500;

    WorkerThreadCalls() = default;
    // Ends the worker thread; no call may be running.
    ~WorkerThreadCalls() override;
    WorkerThreadCalls(const WorkerThreadCalls&) = delete;
    WorkerThreadCalls& operator=(const WorkerThreadCalls&) = delete;

    void run(const std::function<void()>& call) override;
    // On a thread of its own, which is left to end by itself when the wait is given up.
    bool runUnlessGivenUp(std::function<void()> call) override;
    // From the waiting tick: a call of runUnlessGivenUp stops being waited for (the others are not).
    void giveUpWaiting() { givingUp_ = true; }
    // How many calls nobody waits for are still running in this process. The client library's exit
    // handlers would wait for them, for as long as a silent server keeps them: a program that ends with
    // any left ends without those handlers.
    static int callsLeftRunning() { return leftRunning_.load(); }

    // Called on the calling thread every kTickMs while it waits beyond kQuietMs; the one place to ask
    // another thread's engine call to give up.
    void setWhileWaiting(std::function<void()> tick) { whileWaiting_ = std::move(tick); }

private:
    void work();
    void waitProcessingEvents();
    bool done();
    void lookFor(const std::atomic<bool>& flag);

    std::function<void()> whileWaiting_;
    std::mutex mutex_;
    std::condition_variable changed_;
    const std::function<void()>* call_ = nullptr; // the call handed to the worker, until it has ended
    bool done_ = false;
    // The same as call_ and done_, for the looks without the lock.
    std::atomic<bool> handedOver_{false};
    std::atomic<bool> ended_{false};
    bool ending_ = false;
    bool givingUp_ = false;
    std::exception_ptr error_;
    QAbstractEventDispatcher* caller_ = nullptr; // woken when the call has ended
    std::thread worker_;
    static std::atomic<int> leftRunning_;
};

} // namespace akt
