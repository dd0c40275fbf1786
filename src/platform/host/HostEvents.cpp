#include "platform/host/HostEvents.h"

#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"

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
}

void hostExit(Runtime& rt) {
    NativeWindow& w = rt.stage().window();
    if (!w.closed) {
        w.closed = true;
        w.active = false;
        Event close(ev::CLOSE);
        w.dispatchEvent(close);
        Event exiting(ev::EXITING);
        w.dispatchEvent(exiting);
    }
    rt.quit();
}

}  // namespace rt
