#include "assetLoader/Delayer.h"

#include "platform/core/Runtime.h"

namespace {
std::int64_t nowMs() { return rt::Runtime::current().now(); }
}  // namespace

FrameSource& Delayer::frameSource() {
    static FrameSource source;
    return source;
}

Delayer::Delayer(double ms, Fn fn, std::vector<std::any> args) : _funct(std::move(fn)), _args(std::move(args)) {
    const auto delay = ms <= 0 ? std::int64_t{1} : static_cast<std::int64_t>(ms);
    _triggerTime = nowMs() + delay;
    sub_ = frameSource().add([this] { onFrame(); });
    polling_ = true;
}

Delayer::~Delayer() { stop(); }

std::unique_ptr<Delayer> Delayer::delay(double ms, Fn fn, std::vector<std::any> args) {
    return std::make_unique<Delayer>(ms, std::move(fn), std::move(args));
}

void Delayer::stop() {
    if (!polling_) return;
    polling_ = false;
    frameSource().remove(sub_);
}

void Delayer::trigger() {
    stop();
    if (_funct) {
        auto fn = _funct;  // the call may destroy this Delayer
        auto args = _args;
        fn(args);
    }
}

void Delayer::close() { stop(); }

void Delayer::newDelay(double ms) { _triggerTime = nowMs() + static_cast<std::int64_t>(ms); }

void Delayer::onFrame() {
    if (polling_ && nowMs() >= _triggerTime) trigger();
}
