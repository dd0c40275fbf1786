#pragma once
// The framework's timer. A positive interval (ms) uses a runtime interval
// timer; 0 runs at the end of every frame (on every frame when the runtime's
// major version is 9 or lower); a negative interval runs on every frame.
// The callback gets the clock reading and, when one was given, the param.
//
// Owners hold their timers (unique_ptr or shared_ptr) and cancel them; the
// destructor cancels too. A timer may cancel, and its owner may destroy it,
// from inside its own callback.
#include <any>
#include <exception>
#include <functional>
#include <memory>

#include "mKit/DisposeIFace.h"
#include "platform/core/EventDispatcher.h"

namespace rt {
class IntervalTimer;
}
class mApp;

class mTimer : public DisposeIFace {
public:
    // callback(clockMs, param); param is empty when none was given.
    using Callback = std::function<void(double, const std::any&)>;
    using SimpleCallback = std::function<void(double)>;

    mTimer(double ms, bool repeats, Callback callback, mApp* app, std::any param = {},
           bool updateAfterEvent = false);
    mTimer(double ms, bool repeats, SimpleCallback callback, mApp* app, std::any param = {},
           bool updateAfterEvent = false);
    ~mTimer() override;
    mTimer(const mTimer&) = delete;
    mTimer& operator=(const mTimer&) = delete;

    // Stops the timer: the callback is not called again. Harmless twice.
    void cancel();
    void dispose() override { cancel(); }

    // The adjusted interval: positive, 0 (end of frame) or negative (every frame).
    double getTimeOut() const { return to; }
    // For a running interval timer: repeats, or has not fired yet. A frame
    // timer answers whether it is still listening.
    bool isCyclic() const;

    // Milliseconds since the runtime started.
    static double getCurTime();

private:
    void start();
    void tick(bool intervalTick);

    std::unique_ptr<rt::IntervalTimer> timer;
    Callback cbFunc;
    std::any param;
    mApp* theApp = nullptr;
    double to = 0;
    bool repeats = false;
    bool update = false;
    std::function<void(std::exception_ptr)> handleErrorFunc;
    rt::Subscription frameListener;  // on theApp, for a frame timer
    rt::LifeToken life;
};
