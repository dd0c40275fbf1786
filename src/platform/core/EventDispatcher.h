#pragma once
// Listener registry with capture / bubble flags and priorities. Adding or
// removing listeners while an event is being dispatched is safe: a dispatch
// works on a snapshot, and a listener removed during dispatch is not called.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Event.h"

namespace rt {

using ListenerId = uint64_t;
using Listener = std::function<void(Event&)>;

class EventDispatcher {
public:
    EventDispatcher() = default;
    virtual ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Higher priority runs first; equal priorities run in the order added.
    ListenerId addEventListener(const std::string& type, Listener fn,
                                bool useCapture = false, int priority = 0);
    void removeEventListener(ListenerId id);
    void removeEventListeners(const std::string& type);
    void removeAllEventListeners();
    bool hasEventListener(const std::string& type) const;
    bool hasListener(const std::string& type, bool capture) const;

    // Dispatches at this object only (display objects override to add the
    // capture and bubble phases). Returns false when the default was prevented.
    virtual bool dispatchEvent(Event& e);

    // Calls the listeners of this object for the event's current phase.
    // Exceptions escaping a listener are written to the log and swallowed.
    void invokeListeners(Event& e, bool capturePhase);

protected:
    // Broadcast registration (enterFrame and friends) hooks.
    virtual void onListenerAdded(const std::string&) {}
    virtual void onListenerRemoved(const std::string&) {}

private:
    struct Entry {
        ListenerId id;
        std::string type;
        bool capture;
        int priority;
        std::shared_ptr<Listener> fn;  // shared so a snapshot keeps it alive
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
};

// Where the runtime sends exceptions that escape a listener or a callback.
// The default writes "Uncaught exception: <what>" to the log and goes on.
void reportUncaught(const char* where, const std::exception* e);

// Runs fn; an escaping exception is reported and swallowed.
template <class F>
void guarded(const char* where, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        reportUncaught(where, &e);
    } catch (...) {
        reportUncaught(where, nullptr);
    }
}

}  // namespace rt
