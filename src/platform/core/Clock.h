#pragma once
#include <cstdint>

namespace rt {

// A monotonic millisecond clock, counted from the runtime's start.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t nowMs() const = 0;
    // True when time only moves by advance(): the runtime then never sleeps.
    virtual bool isManual() const { return false; }
};

class SystemClock final : public Clock {
public:
    SystemClock();
    int64_t nowMs() const override;
private:
    int64_t originNs_;
};

// Time that moves only when a test says so.
class ManualClock final : public Clock {
public:
    int64_t nowMs() const override { return now_; }
    bool isManual() const override { return true; }
    void advance(int64_t ms) { if (ms > 0) now_ += ms; }
    void set(int64_t ms) { if (ms > now_) now_ = ms; }
private:
    int64_t now_ = 0;
};

}  // namespace rt
