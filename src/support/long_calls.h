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
};

} // namespace akt
