#pragma once
// LogAs: the log channel of the batch asset loader. One object for the
// whole run, made on first use. A message whose level is within the
// logging level (PRINT by default) is written to the debug output while
// the trace switch is on, and dispatched to the channel's listeners as a
// LogAsEvent. Every call returns the event it built, also when nothing was
// written. Show-once messages are emitted once per id (all those without
// an id share one entry).
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "logAs/LogAsEvent.h"
#include "platform/core/EventDispatcher.h"

class LogAs : public rt::EventDispatcher {
public:
    static constexpr const char* LOG_AS_EVENT = LogAsEvent::LOG_AS_EVENT;
    static constexpr unsigned LOG_LEVEL_NONE = 0;
    static constexpr unsigned LOG_LEVEL_SEVERE = 1;
    static constexpr unsigned LOG_LEVEL_WARNING = 2;
    static constexpr unsigned LOG_LEVEL_INFO = 3;
    static constexpr unsigned LOG_LEVEL_PRINT = 4;
    static constexpr unsigned LOG_LEVEL_DEBUG = 5;

    using Id = std::optional<std::string>;
    using EventPtr = std::shared_ptr<LogAsEvent>;

    // --- class-wide operations; each makes the instance first if needed ---
    static EventPtr severe(const std::string& message, Id id = std::nullopt, bool getStackTrace = true,
                           bool showOnlyOnce = false, Id stackTrace = std::nullopt);
    static EventPtr warning(const std::string& message, Id id = std::nullopt, bool getStackTrace = false,
                            bool showOnlyOnce = false, Id stackTrace = std::nullopt);
    static EventPtr info(const std::string& message, Id id = std::nullopt, bool getStackTrace = false,
                         bool showOnlyOnce = false);
    static EventPtr print(const std::string& message, Id id = std::nullopt, bool getStackTrace = false,
                          bool showOnlyOnce = false);
    static EventPtr debug(const std::string& message, Id id = std::nullopt, bool getStackTrace = false,
                          bool showOnlyOnce = false);

    // Listeners get the LogAsEvent. Weak references are not kept apart:
    // the platform's listeners are held until removed.
    static rt::ListenerId addListener(const std::string& type, rt::Listener listener, bool useCapture = false,
                                      int priority = 0, bool useWeakReference = false);
    static rt::ListenerId addWeakListener(const std::string& type, rt::Listener listener, bool useCapture = false,
                                          int priority = 0, bool useWeakReference = true);
    static void removeListener(rt::ListenerId id);
    static bool dispatch(rt::Event& event);
    static bool hasListener(const std::string& type);
    static bool willTrigger(const std::string& type);

    static bool traceLogs();
    static void setTraceLogs(bool on);
    // 0 before the instance exists.
    static unsigned logLevel();
    // Throws std::invalid_argument for a value above 5; the level stays.
    static void setLogLevel(unsigned level);
    // The current context's channel, made now if needed.
    static LogAs& instance();

    // The platform's rendering of the current call stack, or none. The
    // default gives none (this runtime keeps no call stacks to show).
    using StackProvider = std::function<std::optional<std::string>()>;
    static void setStackTraceProvider(StackProvider provider);

    // Only the first construction succeeds; a second throws std::logic_error.
    LogAs();

    EventPtr log(unsigned logLevel, const std::string& message, Id id = std::nullopt, bool getStackTrace = false,
                 bool showOnlyOnce = false, Id stackTrace = std::nullopt);
    void setTraceLogsOn(bool on);
    void setLevel(unsigned level);


private:
    std::set<std::string> _onceOnlyErrorsDisplayed;
    bool _hadOnceWithoutId = false;
};
