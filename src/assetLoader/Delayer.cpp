/*
 * Keeps a call and its deadline, compares the clock with it on each event of one shared frame
 * source, and takes the live subscription as the sign that the call is still due.
 */
#include "assetLoader/Delayer.h"

#include "platform/core/Runtime.h"

namespace {
std::int64_t nowMs() { return rt::Runtime::current().now(); }
}  // namespace

FrameSource& Delayer::frameSource() {
    static FrameSource source;
    return source;
}

// A fraction is cut off: 0.5 gives a deadline of now, while 0 gives now + 1.
Delayer::Delayer(double ms, Fn fn, std::vector<std::any> args)
    : _funct(std::move(fn)),
      _args(std::move(args)),
      _triggerTime(nowMs() + (ms <= 0 ? std::int64_t{1} : static_cast<std::int64_t>(ms))),
      sub_(frameSource(), [this] { onFrame(); }) {}

std::unique_ptr<Delayer> Delayer::delay(double ms, Fn fn, std::vector<std::any> args) {
    return std::make_unique<Delayer>(ms, std::move(fn), std::move(args));
}

void Delayer::trigger() {
    // Cancelled before the call, so that a function which throws is not called again on the next
    // frame.
    sub_.cancel();
    if (_funct) {
        auto fn = _funct;  // the call may destroy this Delayer
        auto args = _args;
        fn(args);
    }
}

void Delayer::close() { sub_.cancel(); }

void Delayer::newDelay(double ms) { _triggerTime = nowMs() + static_cast<std::int64_t>(ms); }

void Delayer::onFrame() {
    if (sub_.active() && nowMs() >= _triggerTime) trigger();
}
