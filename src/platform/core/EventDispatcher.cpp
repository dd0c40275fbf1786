/*
 * Keeps each dispatcher's listeners in one list sorted by priority and runs the matching ones when
 * an event is sent. Entries are shared pointers with a removed flag, so a dispatch works on its
 * own snapshot while listeners add or remove others. A Subscription ties a listener's id to a
 * watch on the dispatcher's life, and so can be released after the dispatcher is gone. Subclasses
 * follow changes through the onListenerAdded and onListenerRemoved hooks, which run once the list
 * is up to date.
 */
#include "platform/core/EventDispatcher.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace rt {
namespace {
// Shared by all dispatchers, so an id is unique across them; counting starts at 1 because an empty
// Subscription holds 0.
std::atomic<uint64_t> g_ids{1};
}  // namespace

// Ending the life first makes outstanding Subscriptions skip their removal call. Marking the
// entries makes an invokeListeners() still under way pass over the rest of its snapshot.
EventDispatcher::~EventDispatcher() {
    life_.end();
    for (auto& e : entries_) e->removed = true;
}

Subscription& Subscription::operator=(Subscription&& o) noexcept {
    if (this != &o) {
        // The listener held so far is removed before the new one is taken over; the self check
        // above keeps a self-move from dropping it.
        release();
        target_ = o.target_;
        id_ = o.id_;
        targetLife_ = std::move(o.targetLife_);
        // Emptied so that releasing the source later does not remove the listener now held here.
        o.target_ = nullptr;
        o.id_ = 0;
    }
    return *this;
}

void Subscription::release() {
    EventDispatcher* target = target_;
    // Cleared before the removal, which runs a hook and may destroy the listener, so a nested
    // release() finds nothing to do.
    target_ = nullptr;
    if (target && !targetLife_.expired()) target->removeEventListener(id_);
    id_ = 0;
    targetLife_ = LifeWatch();
}

Subscription EventDispatcher::listen(const std::string& type, Listener fn, bool useCapture, int priority) {
    ListenerId id = addEventListener(type, std::move(fn), useCapture, priority);
    return Subscription(this, id, life_.watch());
}

// Each call makes a new entry, so the same function added twice runs twice and has two ids.
ListenerId EventDispatcher::addEventListener(const std::string& type, Listener fn, bool useCapture,
                                             int priority) {
    auto e = std::make_shared<Entry>();
    e->id = g_ids++;
    e->type = type;
    e->capture = useCapture;
    e->priority = priority;
    e->fn = std::make_shared<Listener>(std::move(fn));
    // Keep entries sorted: higher priority first, then insertion order.
    auto pos = std::find_if(entries_.begin(), entries_.end(), [&](const std::shared_ptr<Entry>& x) {
        // Strictly less, so equals keep their order: with priorities 5, 0, 0 a new 3 goes before
        // the first 0, and a new 0 goes last.
        return x->priority < priority;
    });
    entries_.insert(pos, e);
    onListenerAdded(type);
    return e->id;
}

// An unknown or already removed id is ignored, and no hook runs.
void EventDispatcher::removeEventListener(ListenerId id) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const std::shared_ptr<Entry>& x) { return x->id == id; });
    if (it == entries_.end()) return;
    // Copied because the erase may free the entry, and the hook still needs the type.
    std::string type = (*it)->type;
    (*it)->removed = true;
    entries_.erase(it);
    onListenerRemoved(type);
}

void EventDispatcher::removeEventListeners(const std::string& type) {
    bool any = false;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if ((*it)->type == type) {
            (*it)->removed = true;
            it = entries_.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    // One hook call for the type however many entries went, and none if there were none.
    if (any) onListenerRemoved(type);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<std::string> types;
    for (auto& e : entries_) {
        e->removed = true;
        // Notes each type once, before the list is cleared, for the hook calls below.
        if (std::find(types.begin(), types.end(), e->type) == types.end()) types.push_back(e->type);
    }
    entries_.clear();
    for (auto& t : types) onListenerRemoved(t);
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const std::shared_ptr<Entry>& x) { return x->type == type; });
}

bool EventDispatcher::hasListener(const std::string& type, bool capture) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const std::shared_ptr<Entry>& x) {
        return x->type == type && x->capture == capture;
    });
}

void EventDispatcher::invokeListeners(Event& e, bool capturePhase) {
    // Listeners added during the dispatch are not in the snapshot and wait for the next event;
    // ones removed meanwhile are caught by the flag.
    std::vector<std::shared_ptr<Entry>> snapshot;
    for (auto& x : entries_)
        if (x->type == e.type() && x->capture == capturePhase) snapshot.push_back(x);
    e.setCurrentTarget(this);
    for (auto& x : snapshot) {
        if (x->removed) continue;
        auto fn = x->fn;  // the listener may remove itself while it runs
        guarded("event listener", [&] { (*fn)(e); });
        if (e.immediatePropagationStopped()) break;
    }
}

// Reaches this object's non-capture listeners alone; DisplayObject overrides it to walk the parent
// chain. Returns false if the default was prevented.
bool EventDispatcher::dispatchEvent(Event& e) {
    e.resetPropagation();
    e.setTarget(this);
    e.setPhase(EventPhase::AtTarget);
    invokeListeners(e, false);
    return !e.isDefaultPrevented();
}

// A null e is logged as an unknown exception.
void reportUncaught(const char* where, const std::exception* e) {
    std::string line = "Uncaught exception in ";
    line += where;
    line += ": ";
    std::string what = e ? e->what() : "unknown exception";
    // A mask that throws must not take the report down with it.
    if (const Runtime* r = Runtime::currentOrNull()) {
        try {
            what = r->maskSecrets(std::move(what));
        } catch (...) {
            // The text was moved into the failed call, so it is replaced whole.
            what = "(an exception whose text could not be masked)";
        }
    }
    line += what;
    Log::line(line);
}

}  // namespace rt
