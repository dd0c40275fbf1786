#pragma once
// Drives the loop of a runtime on a manual clock while real I/O (loopback
// servers on their own threads, child processes) makes progress. Time on
// the runtime's clock does not move; each turn polls the I/O with zero
// timeout, and between turns the test thread waits at most a millisecond
// for the peer. The wait is bounded in turns, never used for timing.
#include <poll.h>

#include <functional>

#include "platform/core/Runtime.h"

namespace svctest {

inline bool pumpUntil(rt::Runtime& runtime, const std::function<bool()>& done, int maxTurns = 10000) {
    for (int i = 0; i < maxTurns; ++i) {
        if (done()) return true;
        runtime.runOnce();
        if (done()) return true;
        ::poll(nullptr, 0, 1);
    }
    return done();
}

// Runs a fixed number of turns (to show that nothing more arrives).
inline void pumpTurns(rt::Runtime& runtime, int turns) {
    for (int i = 0; i < turns; ++i) {
        runtime.runOnce();
        ::poll(nullptr, 0, 1);
    }
}

}  // namespace svctest
