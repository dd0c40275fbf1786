#pragma once
// Listener registry with capture / bubble flags and priorities. Adding or
// removing listeners while an event is being dispatched is safe: a dispatch
// works on a snapshot, and a listener removed during dispatch is not called.
//
// A listener is removed by its id, or held by a Subscription (from listen())
// that removes it when dropped; a Subscription outliving its dispatcher is
// safe and removes nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/LifeToken.h"

namespace rt {

using ListenerId = uint64_t;
using Listener = std::function<void(Event&)>;

class EventDispatcher;

// A listener that stays while the handle lives: dropping (or release())
// removes it. Move-only, so one listener has one owner; an empty handle
// holds nothing.
class Subscription {
public:
    Subscription() = default;
    ~Subscription() { release(); }
    Subscription(Subscription&& o) noexcept
        : target_(o.target_), id_(o.id_), targetLife_(std::move(o.targetLife_)) {
        o.target_ = nullptr;
        o.id_ = 0;
    }
    Subscription& operator=(Subscription&& o) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // Removes the listener now (nothing when empty or the dispatcher is gone).
    void release();
    // Whether it holds a listener on a dispatcher that is still alive.
    bool active() const { return target_ && !targetLife_.expired(); }
    explicit operator bool() const { return active(); }

private:
    friend class EventDispatcher;
    Subscription(EventDispatcher* target, ListenerId id, LifeWatch life)
        : target_(target), id_(id), targetLife_(std::move(life)) {}
    EventDispatcher* target_ = nullptr;
    ListenerId id_ = 0;
    LifeWatch targetLife_;
};

class EventDispatcher {
public:
    EventDispatcher() = default;
    virtual ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Higher priority runs first; equal priorities run in the order added.
    ListenerId addEventListener(const std::string& type, Listener fn,
                                bool useCapture = false, int priority = 0);
    // The same, held by a handle that removes the listener when dropped.
    [[nodiscard]] Subscription listen(const std::string& type, Listener fn, bool useCapture = false,
                                      int priority = 0);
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
    LifeToken life_;  // what subscriptions check before they remove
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
