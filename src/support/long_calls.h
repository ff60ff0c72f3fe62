#pragma once

#include <functional>

namespace akt {

// Where calls that can keep their thread waiting for long are made: the database engine's. run() returns
// when the call has ended, as a plain call would, and passes on what the call throws; what happens on the
// calling thread meanwhile is the runner's business.
class LongCalls {
public:
    virtual ~LongCalls() = default;
    virtual void run(const std::function<void()>& call) = 0;

    // A call the caller may stop waiting for: `call` owns everything it uses, since it may go on after the
    // caller has returned. False when the wait was given up before the call ended (the program is ending);
    // what the call throws is passed on as by run(). By default the wait is never given up.
    virtual bool runUnlessGivenUp(std::function<void()> call) {
        run(call);
        return true;
    }
};

} // namespace akt
