#include "support/worker_thread_calls.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <memory>
#include <utility>

namespace akt {

WorkerThreadCalls::~WorkerThreadCalls() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void WorkerThreadCalls::run(const std::function<void()>& call) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (call_ || std::this_thread::get_id() == worker_.get_id()) {
        lock.unlock();
        call();
        return;
    }
    if (!worker_.joinable())
        worker_ = std::thread([this] { work(); });
    call_ = &call;
    done_ = false;
    error_ = nullptr;
    caller_ = QAbstractEventDispatcher::instance();
    ended_.store(false);
    handedOver_.store(true);
    changed_.notify_all();
    lock.unlock();
    lookFor(ended_);
    lock.lock();
    if (!changed_.wait_for(lock, std::chrono::milliseconds(kQuietMs), [this] { return done_; })) {
        lock.unlock();
        waitProcessingEvents();
        lock.lock();
    }
    call_ = nullptr;
    if (std::exception_ptr error = std::exchange(error_, nullptr))
        std::rethrow_exception(error);
}

std::atomic<int> WorkerThreadCalls::leftRunning_{0};

namespace {

// A call left to a thread of its own: the caller and that thread share it, whoever ends last frees it.
struct DetachedCall {
    std::function<void()> call;
    std::mutex mutex;
    bool done = false;
    bool givenUp = false;
    std::exception_ptr error;
    QAbstractEventDispatcher* caller = nullptr;
};

} // namespace

bool WorkerThreadCalls::runUnlessGivenUp(std::function<void()> call) {
    auto shared = std::make_shared<DetachedCall>();
    shared->call = std::move(call);
    shared->caller = QAbstractEventDispatcher::instance();
    givingUp_ = false;
    std::thread([shared] {
        std::exception_ptr error;
        try {
            shared->call();
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->error = error;
        shared->done = true;
        if (shared->caller)
            shared->caller->wakeUp();
        if (shared->givenUp)
            --leftRunning_;
    }).detach();
    const auto done = [&] {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        return shared->done;
    };
    QTimer tick;
    if (whileWaiting_ && QCoreApplication::instance()) {
        QObject::connect(&tick, &QTimer::timeout, whileWaiting_);
        tick.start(kTickMs);
    }
    while (!done() && !givingUp_) {
        if (shared->caller && QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::lock_guard<std::mutex> lock(shared->mutex);
    if (!shared->done) {
        // Nobody waits any more, and the dispatcher may be gone before the call ends.
        shared->caller = nullptr;
        shared->givenUp = true;
        ++leftRunning_;
        return false;
    }
    if (shared->error)
        std::rethrow_exception(shared->error);
    return true;
}

// Without an event dispatcher on this thread there is nothing to process: the wait is a plain one.
void WorkerThreadCalls::waitProcessingEvents() {
    if (!caller_ || !QCoreApplication::instance()) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return done_; });
        return;
    }
    QTimer tick;
    if (whileWaiting_) {
        QObject::connect(&tick, &QTimer::timeout, whileWaiting_);
        tick.start(kTickMs);
    }
    // The worker wakes the dispatcher when the call has ended; until then each round sleeps until an event
    // comes. A request to quit the event loops only makes a round return early.
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
}

// Looks at the flag for up to kSpinMicroseconds, giving the processor away between looks; the caller
// then takes the lock and finds what the flag says under it.
void WorkerThreadCalls::lookFor(const std::atomic<bool>& flag) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kSpinMicroseconds);
    while (!flag.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

bool WorkerThreadCalls::done() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return done_;
}

void WorkerThreadCalls::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        lock.unlock();
        lookFor(handedOver_);
        lock.lock();
        changed_.wait(lock, [this] { return ending_ || (call_ && !done_); });
        if (ending_)
            return;
        const std::function<void()>* call = call_;
        handedOver_.store(false);
        lock.unlock();
        std::exception_ptr error;
        try {
            (*call)();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        error_ = error;
        done_ = true;
        ended_.store(true);
        changed_.notify_all();
        if (caller_)
            caller_->wakeUp();
    }
}

} // namespace akt
