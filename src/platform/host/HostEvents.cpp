/*
 * Carries focus changes and exits to the stage's window, the runtime and the shared application
 * object. The window's flags are set before its own events go out, so its listeners read the new
 * state and a repeated focus change sends nothing. AppHooks leads the other way, from the
 * application object to the runtime, which it holds by reference and which must outlive it.
 */
#include "platform/host/HostEvents.h"

#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/services/NativeApplication.h"

namespace rt {

void hostSetActive(Runtime& rt, bool active) {
    NativeWindow& w = rt.stage().window();
    if (w.active == active) return;
    w.active = active;
    const char* type = active ? ev::ACTIVATE : ev::DEACTIVATE;
    Event onWindow(type);
    w.dispatchEvent(onWindow);
    Event all(type);
    rt.broadcast(all);
    auto& app = NativeApplication::instance();
    if (active) app.notifyActivated();
    else app.notifyDeactivated();
}

bool hostExit(Runtime& rt) {
    NativeWindow& w = rt.stage().window();
    // A window that is already closed, for instance through the exit hook, sends no events again;
    // only the quit request is repeated.
    if (!w.closed) {
        Event exiting(ev::EXITING, false, true);
        NativeApplication::instance().dispatchEvent(exiting);
        if (exiting.isDefaultPrevented()) return false;
        w.closed = true;
        w.active = false;
        Event close(ev::CLOSE);
        w.dispatchEvent(close);
    }
    rt.quit();
    return true;
}

AppHooks::AppHooks(Runtime& rt) {
    auto& app = NativeApplication::instance();
    app.setActivateWindowHook([&rt] { rt.stage().window().orderToFront(); });
    app.setExitHook([&rt](int) {
        rt.stage().window().closed = true;
        rt.quit();
    });
}

AppHooks::~AppHooks() {
    auto& app = NativeApplication::instance();
    app.setActivateWindowHook(nullptr);
    app.setExitHook(nullptr);
}

}  // namespace rt
