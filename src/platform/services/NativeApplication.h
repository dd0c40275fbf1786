#pragma once
// The application object: hosts feed it the operating system's application
// events, and the game listens to it.
//   activate, deactivate    the application gained or lost the focus
//   invoke                  InvokeEvent: started or opened again with arguments
//   exiting                 cancelable; sent by requestExit() before exiting
// activate() asks the host to bring the window to the front; exit() ends
// the run through the host's exit hook.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/EventDispatcher.h"

namespace rt {

class InvokeEvent : public Event {
public:
    explicit InvokeEvent(std::vector<std::string> args, std::string currentDirectory = "")
        : Event(ev::INVOKE), arguments(std::move(args)), currentDirectory(std::move(currentDirectory)) {}
    std::vector<std::string> arguments;
    std::string currentDirectory;
};

class NativeApplication : public EventDispatcher {
public:
    // The current context's application object (the context makes it on
    // first use; a test may install one of its own).
    static NativeApplication& instance();
    NativeApplication() = default;

    // --- fed by the host ---
    void notifyActivated();
    void notifyDeactivated();
    void notifyInvoked(std::vector<std::string> args, std::string currentDirectory = "");
    bool active() const { return active_; }

    // --- asked by the game ---
    // Brings the window to the front (through the host's hook, when set).
    void activate();
    // Sends the cancelable exiting event; exits unless a listener prevented it.
    // Returns true when the exit went ahead.
    bool requestExit(int code = 0);
    // Exits at once, without the exiting event.
    void exit(int code = 0);

    void setActivateWindowHook(std::function<void()> hook) { activateHook_ = std::move(hook); }
    // The default exit hook quits the current runtime's loop.
    void setExitHook(std::function<void(int)> hook) { exitHook_ = std::move(hook); }
    int exitCode() const { return exitCode_; }

private:
    bool active_ = true;
    int exitCode_ = 0;
    std::function<void()> activateHook_;
    std::function<void(int)> exitHook_;
};

}  // namespace rt
