#include "mKit/mTimer.h"

#include "mKit/mApp.h"
#include "platform/core/Runtime.h"

mTimer::mTimer(double ms, bool rep, SimpleCallback callback, mApp* app, std::any p, bool updateAfterEvent)
    : mTimer(ms, rep,
             callback ? Callback([cb = std::move(callback)](double t, const std::any&) { cb(t); }) : Callback(),
             app, std::move(p), updateAfterEvent) {}

mTimer::mTimer(double ms, bool rep, Callback callback, mApp* app, std::any p, bool updateAfterEvent)
    : cbFunc(std::move(callback)), param(std::move(p)), to(ms), repeats(rep), update(updateAfterEvent) {
    // The error hook is fixed now: a timer made before the host parameters
    // were read never has one.
    if (app && app->m_handleErrors) {
        // An interval timer may outlive its application: the error then goes
        // on to the loop unreported instead of to an application that is gone.
        std::weak_ptr<void> life = static_cast<rt::DisplayObject*>(app)->weak_from_this();
        const bool owned = !life.expired();
        handleErrorFunc = [app, life, owned](std::exception_ptr e) {
            if (owned && life.expired()) std::rethrow_exception(e);
            app->handleError(e);
        };
    }
    if (to == 0 && app && app->ver_majorVersion <= 9) to = -1;
    if (to <= 0 && app) theApp = app;
    start();
}

mTimer::~mTimer() { cancel(); }

void mTimer::start() {
    if (to < 0 || to == 0) {
        if (!theApp) return;  // a frame timer needs the application
        // An application destroyed first takes the listener with it.
        frameListener = theApp->listen(to < 0 ? rt::ev::ENTER_FRAME : rt::ev::EXIT_FRAME,
                                       [this, alive = life.watch()](rt::Event&) {
                                           if (!alive.expired()) tick(false);
                                       });
        return;
    }
    timer = std::make_unique<rt::IntervalTimer>(to, repeats ? 0 : 1);
    timer->onTick = [this, alive = life.watch()] {
        if (!alive.expired()) tick(true);
    };
    timer->start();
}

void mTimer::tick(bool intervalTick) {
    rt::LifeWatch alive = life.watch();
    if (cbFunc) {
        Callback cb = cbFunc;  // the callback may cancel or destroy this timer
        const double now = getCurTime();
        try {
            if (handleErrorFunc) {
                auto onError = handleErrorFunc;
                try {
                    cb(now, param);
                } catch (...) {
                    onError(std::current_exception());
                }
            } else {
                cb(now, param);
            }
        } catch (...) {
            // A one-shot frame timer has had its one call even when it threw:
            // left listening, it would throw again on every frame.
            if (!alive.expired() && !intervalTick && !repeats) cancel();
            throw;
        }
        if (alive.expired()) return;
    }
    if (!intervalTick && !repeats) cancel();
    if (intervalTick && update) {
        if (auto* r = rt::Runtime::currentOrNull()) r->requestRedraw();
    }
}

void mTimer::cancel() {
    frameListener.release();
    if (timer) {
        cbFunc = nullptr;
        timer->stop();
        timer.reset();
    }
}

bool mTimer::isCyclic() const {
    if (timer) return timer->repeatCount() == 0 || timer->currentCount() < timer->repeatCount();
    return frameListener.active();
}

double mTimer::getCurTime() {
    auto* r = rt::Runtime::currentOrNull();
    return r ? static_cast<double>(r->now()) : 0.0;
}
