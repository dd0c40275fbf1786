#pragma once
// A one-shot call at a deadline on the runtime's millisecond clock, looked
// at on every frame event; it fires on the first frame event at or after
// the deadline. The deadline can be moved (newDelay) and the call fired
// early (trigger) or never (close).
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "assetLoader/FrameSource.h"

class Delayer {
public:
    using Fn = std::function<void(const std::vector<std::any>&)>;

    // Deadline now + ms; a delay of 0 or less counts as 1 ms.
    Delayer(double ms, Fn fn, std::vector<std::any> args = {});
    Delayer(const Delayer&) = delete;
    Delayer& operator=(const Delayer&) = delete;

    static std::unique_ptr<Delayer> delay(double ms, Fn fn, std::vector<std::any> args = {});

    // Stops polling, then calls the function with the arguments.
    void trigger();
    // Stops polling; a closed Delayer never fires.
    void close();
    // Deadline now + ms; does not make a closed or fired Delayer poll again.
    void newDelay(double ms);
    bool polling() const { return sub_.active(); }

    const Fn& funct() const { return _funct; }
    void setFunct(Fn fn) { _funct = std::move(fn); }
    const std::vector<std::any>& args() const { return _args; }
    void setArgs(std::vector<std::any> a) { _args = std::move(a); }
    std::int64_t triggerTime() const { return _triggerTime; }
    void setTriggerTime(std::int64_t t) { _triggerTime = t; }

    static FrameSource& frameSource();

private:
    void onFrame();

    Fn _funct;
    std::vector<std::any> _args;
    std::int64_t _triggerTime = 0;
    FrameSource::Subscription sub_;
};
