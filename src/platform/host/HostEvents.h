#pragma once
// Application events both hosts raise: the application gaining or losing
// the focus, and the application exiting (its window closed).
namespace rt {

class Runtime;

// The window took (active) or lost the focus: the stage's window becomes
// active or not and dispatches activate / deactivate, the runtime
// broadcasts the same to every listener in the tree, and the application
// object (NativeApplication) reports it. Repeats are ignored.
void hostSetActive(Runtime& rt, bool active);

// The window is closing: the application dispatches its cancelable
// exiting event; unless a listener prevents it, the window is closed (it
// dispatches close) and the loop is asked to quit. Returns whether the
// exit went ahead.
bool hostExit(Runtime& rt);

// While a host runs: NativeApplication::activate() brings the window to the
// front and NativeApplication::exit() ends the loop. Dropping the returned
// guard takes the hooks away again.
class AppHooks {
public:
    explicit AppHooks(Runtime& rt);
    ~AppHooks();
    AppHooks(const AppHooks&) = delete;
    AppHooks& operator=(const AppHooks&) = delete;
};

}  // namespace rt
