#include "logAs/LogAs.h"

#include <stdexcept>

#include "platform/core/Log.h"

namespace {
std::unique_ptr<LogAs>& holder() {
    static std::unique_ptr<LogAs> i;
    return i;
}
bool exists = false;
unsigned _logLevel = 0;
bool _traceLogs = true;
LogAs::StackProvider& stackProvider() {
    static LogAs::StackProvider p;
    return p;
}
}  // namespace

LogAs::LogAs() {
    if (exists)
        throw std::logic_error(
            "LogAs is a singleton, it should never be created twice.\nUse LogAs.instance to get a reference to LogAs.");
    exists = true;
    setLevel(LOG_LEVEL_PRINT);
}

LogAs& LogAs::instance() {
    if (!holder()) holder() = std::make_unique<LogAs>();
    return *holder();
}

void LogAs::resetForTesting() {
    holder().reset();
    exists = false;
    _logLevel = 0;
    _traceLogs = true;
}

void LogAs::setStackTraceProvider(StackProvider provider) { stackProvider() = std::move(provider); }

LogAs::EventPtr LogAs::log(unsigned level, const std::string& message, Id id, bool getStackTrace,
                           bool showOnlyOnce, Id stackTrace) {
    const std::string text = LogAsEvent::toString(level, message, id);
    Id trace;
    if (stackTrace) {
        trace = text + "\n" + *stackTrace;
    } else if (getStackTrace && stackProvider()) {
        const std::optional<std::string> rendered = stackProvider()();
        if (rendered && !rendered->empty()) trace = "Error: " + text + "\n" + *rendered;
    }
    auto event = std::make_shared<LogAsEvent>(LOG_AS_EVENT, message, level, id, trace);
    if (showOnlyOnce) {
        // Messages without an id share one entry.
        if (id) {
            if (_onceOnlyErrorsDisplayed.count(*id)) return event;
            _onceOnlyErrorsDisplayed.insert(*id);
        } else {
            if (_hadOnceWithoutId) return event;
            _hadOnceWithoutId = true;
        }
    }
    if (level <= _logLevel) {
        if (_traceLogs) rt::debugLine(event->toString());
        dispatchEvent(*event);
    }
    return event;
}

void LogAs::setLevel(unsigned level) {
    if (level == _logLevel) return;
    if (level > LOG_LEVEL_DEBUG) throw std::invalid_argument("LogAs cannot change logging level to " + std::to_string(level));
    rt::debugLine("LogAs logging level set to LOG_LEVEL_" + LogAsEvent::levelName(level));
    _logLevel = level;
}

void LogAs::setTraceLogsOn(bool on) {
    if (on == _traceLogs) return;
    rt::debugLine(on ? "LogAs traceLogs switched ON" : "LogAs traceLogs switched OFF");
    _traceLogs = on;
}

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

rt::ListenerId LogAs::addListener(const std::string& type, rt::Listener l, bool capture, int priority, bool) {
    return instance().addEventListener(type, std::move(l), capture, priority);
}
rt::ListenerId LogAs::addWeakListener(const std::string& type, rt::Listener l, bool capture, int priority, bool) {
    return instance().addEventListener(type, std::move(l), capture, priority);
}
void LogAs::removeListener(rt::ListenerId id) { instance().removeEventListener(id); }
bool LogAs::dispatch(rt::Event& e) { return instance().dispatchEvent(e); }
bool LogAs::hasListener(const std::string& type) { return instance().hasEventListener(type); }
bool LogAs::willTrigger(const std::string& type) { return instance().hasEventListener(type); }

bool LogAs::traceLogs() {
    instance();
    return _traceLogs;
}
void LogAs::setTraceLogs(bool on) { instance().setTraceLogsOn(on); }
unsigned LogAs::logLevel() { return _logLevel; }
void LogAs::setLogLevel(unsigned level) { instance().setLevel(level); }
