/*
 * Counts whole milliseconds on the steady clock from the SystemClock's construction, so changes to
 * the wall clock do not move it.
 */
#include "platform/core/Clock.h"

#include <chrono>

namespace rt {
namespace {
int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

SystemClock::SystemClock() : originNs_(steadyNs()) {}
int64_t SystemClock::nowMs() const { return (steadyNs() - originNs_) / 1000000; }

}  // namespace rt
