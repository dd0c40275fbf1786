#pragma once
// Application events both hosts raise: the application gaining or losing
// the focus, and the application exiting (its window closed).
namespace rt {

class Runtime;

// The window took (active) or lost the focus: the stage's window becomes
// active or not and dispatches activate / deactivate, the runtime
// broadcasts the same to every listener in the tree, and the application
// events follow when the services are in the build. Repeats are ignored.
void hostSetActive(Runtime& rt, bool active);

// The window was closed: the window dispatches close, the application
// dispatches exiting, and the loop is asked to quit.
void hostExit(Runtime& rt);

}  // namespace rt
