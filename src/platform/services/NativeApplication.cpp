/*
 * Turns host notifications into events for the game's listeners and hands the game's activate and
 * exit requests to hooks. The focus flag changes before its event goes out, so a listener that
 * asks active() sees the new state.
 */
#include "platform/services/NativeApplication.h"

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace rt {

NativeApplication& NativeApplication::instance() { return Context::current().service<NativeApplication>(); }

void NativeApplication::notifyActivated() {
    active_ = true;
    Event e(ev::ACTIVATE);
    dispatchEvent(e);
}

void NativeApplication::notifyDeactivated() {
    active_ = false;
    Event e(ev::DEACTIVATE);
    dispatchEvent(e);
}

void NativeApplication::notifyInvoked(std::vector<std::string> args, std::string currentDirectory) {
    InvokeEvent e(std::move(args), std::move(currentDirectory));
    dispatchEvent(e);
}

void NativeApplication::activate() {
    if (activateHook_) activateHook_();
    else Log::line("NativeApplication.activate: no window to bring to the front");
}

bool NativeApplication::requestExit(int code) {
    Event e(ev::EXITING, false, true);
    dispatchEvent(e);
    if (e.isDefaultPrevented()) return false;
    exit(code);
    return true;
}

void NativeApplication::exit(int code) {
    // Stored before the hook runs, so exitCode() already gives the code inside the hook, and also
    // when there is no runtime to quit.
    exitCode_ = code;
    if (exitHook_) {
        exitHook_(code);
        return;
    }
    if (Runtime* rt = Runtime::currentOrNull()) rt->quit();
}

}  // namespace rt
