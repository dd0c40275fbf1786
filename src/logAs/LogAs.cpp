/*
 * Sends log messages to the debug output and to event listeners, with one channel for each
 * rt::Context. The severity helpers and the static listener calls are thin wrappers that fetch the
 * instance, made on first use, and hand over to it. All messages pass through log, which builds
 * the event, applies the once-only rule and then the level. Level, trace switch and stack provider
 * are kept in the Channel, outside the LogAs object, while the record of once-only messages
 * belongs to the instance.
 */
#include "logAs/LogAs.h"

#include <stdexcept>

#include "platform/core/Context.h"
#include "platform/core/Log.h"

namespace {
// The current context's log channel and its class-wide state.
struct Channel {
    std::unique_ptr<LogAs> instance;
    // Set by the constructor itself, since instance is still null while make_unique is running.
    bool exists = false;
    unsigned logLevel = 0;
    bool traceLogs = true;
    LogAs::StackProvider stackProvider;
};
Channel& channel() { return rt::Context::current().service<Channel>(); }
}  // namespace

LogAs::LogAs() {
    if (channel().exists)
        throw std::logic_error(
            "LogAs is a singleton, it should never be created twice.\nUse LogAs.instance to get a reference to LogAs.");
    // setLevel works on the channel directly and doesn't call instance(), so using it inside the
    // constructor can't recurse. It lifts the level from the initial 0.
    channel().exists = true;
    setLevel(LOG_LEVEL_PRINT);
}

LogAs& LogAs::instance() {
    Channel& c = channel();
    if (!c.instance) c.instance = std::make_unique<LogAs>();
    return *c.instance;
}

// Touches only the channel, so a provider can be set before the LogAs exists.
void LogAs::setStackTraceProvider(StackProvider provider) { channel().stackProvider = std::move(provider); }

// Returns the event in all cases, even when the message is held back by its level or as a repeat.
LogAs::EventPtr LogAs::log(unsigned level, const std::string& message, Id id, bool getStackTrace,
                           bool showOnlyOnce, Id stackTrace) {
    const std::string text = LogAsEvent::toString(level, message, id);
    Id trace;
    // A trace handed in by the caller wins, and the provider isn't asked. Only a trace from the
    // provider gets the "Error: " prefix.
    if (stackTrace) {
        trace = text + "\n" + *stackTrace;
    } else if (getStackTrace && channel().stackProvider) {
        const std::optional<std::string> rendered = channel().stackProvider();
        if (rendered && !rendered->empty()) trace = "Error: " + text + "\n" + *rendered;
    }
    auto event = std::make_shared<LogAsEvent>(LOG_AS_EVENT, message, level, id, trace);
    if (showOnlyOnce) {
        // Messages without an id share one entry.
        if (id) {
            // The id is recorded before the level is tested, so a message too detailed for the
            // current level still uses up its one showing.
            if (_onceOnlyErrorsDisplayed.count(*id)) return event;
            _onceOnlyErrorsDisplayed.insert(*id);
        } else {
            if (_hadOnceWithoutId) return event;
            _hadOnceWithoutId = true;
        }
    }
    // Higher numbers mean more detail, so a message passes when its level is at or below the
    // channel's. Switching traceLogs off silences the debug line but not the listeners.
    if (level <= channel().logLevel) {
        if (channel().traceLogs) rt::debugLine(event->toString());
        dispatchEvent(*event);
    }
    return event;
}

void LogAs::setLevel(unsigned level) {
    // Setting the current level again returns before the range check and prints nothing. A level
    // above LOG_LEVEL_DEBUG throws and leaves the old one in place.
    if (level == channel().logLevel) return;
    if (level > LOG_LEVEL_DEBUG) throw std::invalid_argument("LogAs cannot change logging level to " + std::to_string(level));
    rt::debugLine("LogAs logging level set to LOG_LEVEL_" + LogAsEvent::levelName(level));
    channel().logLevel = level;
}

void LogAs::setTraceLogsOn(bool on) {
    if (on == channel().traceLogs) return;
    rt::debugLine(on ? "LogAs traceLogs switched ON" : "LogAs traceLogs switched OFF");
    channel().traceLogs = on;
}

// Only severe and warning accept a ready-made trace; the other three helpers can just ask for one
// through st.
LogAs::EventPtr LogAs::severe(const std::string& m, Id id, bool st, bool once, Id trace) {
    return instance().log(LOG_LEVEL_SEVERE, m, std::move(id), st, once, std::move(trace));
}
LogAs::EventPtr LogAs::warning(const std::string& m, Id id, bool st, bool once, Id trace) {
    return instance().log(LOG_LEVEL_WARNING, m, std::move(id), st, once, std::move(trace));
}
LogAs::EventPtr LogAs::info(const std::string& m, Id id, bool st, bool once) {
    return instance().log(LOG_LEVEL_INFO, m, std::move(id), st, once);
}
LogAs::EventPtr LogAs::print(const std::string& m, Id id, bool st, bool once) {
    return instance().log(LOG_LEVEL_PRINT, m, std::move(id), st, once);
}
LogAs::EventPtr LogAs::debug(const std::string& m, Id id, bool st, bool once) {
    return instance().log(LOG_LEVEL_DEBUG, m, std::move(id), st, once);
}

// The last flag is ignored, and addWeakListener registers in exactly the same way.
rt::ListenerId LogAs::addListener(const std::string& type, rt::Listener l, bool capture, int priority, bool) {
    return instance().addEventListener(type, std::move(l), capture, priority);
}
rt::ListenerId LogAs::addWeakListener(const std::string& type, rt::Listener l, bool capture, int priority, bool) {
    return instance().addEventListener(type, std::move(l), capture, priority);
}
void LogAs::removeListener(rt::ListenerId id) {
    // Without a channel there is nothing to remove (and none is made for it).
    if (Channel* c = rt::Context::current().find<Channel>(); c && c->instance) c->instance->removeEventListener(id);
}
bool LogAs::dispatch(rt::Event& e) { return instance().dispatchEvent(e); }
bool LogAs::hasListener(const std::string& type) { return instance().hasEventListener(type); }
bool LogAs::willTrigger(const std::string& type) { return instance().hasEventListener(type); }

bool LogAs::traceLogs() {
    instance();
    return channel().traceLogs;
}
void LogAs::setTraceLogs(bool on) { instance().setTraceLogsOn(on); }
// Reads the channel without making the LogAs, so it gives 0 until the first use has set
// LOG_LEVEL_PRINT. traceLogs, in contrast, makes the instance first.
unsigned LogAs::logLevel() { return channel().logLevel; }
void LogAs::setLogLevel(unsigned level) { instance().setLevel(level); }
