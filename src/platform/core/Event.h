/*
 * Defines the object that travels through a dispatch, together with string constants for event
 * types. A sender builds an Event, or a subclass with a payload, and passes it by reference to a
 * dispatcher's dispatchEvent(). The dispatcher writes the target, phase and current target into it
 * before listeners run. Listeners answer through the same object by setting stop or prevent flags,
 * which the dispatcher reads back between calls and for its result. That shared state makes one
 * event object serve one dispatch at a time.
 */
#pragma once
// Events and their phases, shaped after the classic display runtime:
// a type string, capture / target / bubble phases, stop propagation.
#include <string>

namespace rt {

// A forward declaration is enough, since events hold plain pointers to dispatchers and call
// nothing on them.
class EventDispatcher;

// None is the state of a new event; the dispatcher sets the other values as it goes.
enum class EventPhase { None = 0, Capturing = 1, AtTarget = 2, Bubbling = 3 };

// Well-known event types.
namespace ev {
// Listeners are matched by comparing string contents, not pointers, so a type outside this list
// works just as well. A changed value here breaks code that spells the string out.
inline constexpr const char* ENTER_FRAME = "enterFrame";
inline constexpr const char* EXIT_FRAME = "exitFrame";
inline constexpr const char* FRAME_CONSTRUCTED = "frameConstructed";
inline constexpr const char* RENDER = "render";
inline constexpr const char* ADDED = "added";
inline constexpr const char* REMOVED = "removed";
inline constexpr const char* ADDED_TO_STAGE = "addedToStage";
inline constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
inline constexpr const char* ACTIVATE = "activate";
inline constexpr const char* DEACTIVATE = "deactivate";
inline constexpr const char* RESIZE = "resize";
inline constexpr const char* FULL_SCREEN = "fullScreen";
inline constexpr const char* CHANGE = "change";
inline constexpr const char* COMPLETE = "complete";
inline constexpr const char* CLOSE = "close";
inline constexpr const char* CONNECT = "connect";
inline constexpr const char* OPEN = "open";
inline constexpr const char* SELECT = "select";
inline constexpr const char* SCROLL = "scroll";
inline constexpr const char* MOUSE_LEAVE = "mouseLeave";
inline constexpr const char* SOUND_COMPLETE = "soundComplete";
inline constexpr const char* EXITING = "exiting";
inline constexpr const char* INVOKE = "invoke";
// mouse
inline constexpr const char* MOUSE_DOWN = "mouseDown";
inline constexpr const char* MOUSE_UP = "mouseUp";
inline constexpr const char* MOUSE_MOVE = "mouseMove";
inline constexpr const char* MOUSE_OVER = "mouseOver";
inline constexpr const char* MOUSE_OUT = "mouseOut";
inline constexpr const char* ROLL_OVER = "rollOver";
inline constexpr const char* ROLL_OUT = "rollOut";
inline constexpr const char* CLICK = "click";
inline constexpr const char* DOUBLE_CLICK = "doubleClick";
inline constexpr const char* MOUSE_WHEEL = "mouseWheel";
inline constexpr const char* RIGHT_MOUSE_DOWN = "rightMouseDown";
inline constexpr const char* RIGHT_MOUSE_UP = "rightMouseUp";
inline constexpr const char* RIGHT_CLICK = "rightClick";
// touch
inline constexpr const char* TOUCH_BEGIN = "touchBegin";
inline constexpr const char* TOUCH_MOVE = "touchMove";
inline constexpr const char* TOUCH_END = "touchEnd";
inline constexpr const char* TOUCH_TAP = "touchTap";
// keyboard and text
inline constexpr const char* KEY_DOWN = "keyDown";
inline constexpr const char* KEY_UP = "keyUp";
inline constexpr const char* TEXT_INPUT = "textInput";
inline constexpr const char* FOCUS_IN = "focusIn";
inline constexpr const char* FOCUS_OUT = "focusOut";
// timers
inline constexpr const char* TIMER = "timer";
inline constexpr const char* TIMER_COMPLETE = "timerComplete";
// I/O
inline constexpr const char* IO_ERROR = "ioError";
inline constexpr const char* SECURITY_ERROR = "securityError";
inline constexpr const char* PROGRESS = "progress";
inline constexpr const char* HTTP_STATUS = "httpStatus";
inline constexpr const char* HTTP_RESPONSE_STATUS = "httpResponseStatus";
inline constexpr const char* SOCKET_DATA = "socketData";
inline constexpr const char* STATUS = "status";
// stage
inline constexpr const char* ORIENTATION_CHANGING = "orientationChanging";
inline constexpr const char* ORIENTATION_CHANGE = "orientationChange";
inline constexpr const char* MENU_SELECT = "menuSelect";
inline constexpr const char* MENU_ITEM_SELECT = "menuItemSelect";
}  // namespace ev

// The propagation flags are only recorded here; stopping takes effect where the dispatcher checks
// them.
class Event {
public:
    // By default an event neither bubbles nor can be cancelled, so a sender that wants to honour
    // preventDefault() must pass cancelable as true.
    explicit Event(std::string type, bool bubbles = false, bool cancelable = false)
        : type_(std::move(type)), bubbles_(bubbles), cancelable_(cancelable) {}
    virtual ~Event() = default;
    // A copy takes the flags, phase and target pointers along; dispatching it sets the target and
    // phase anew.
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;

    const std::string& type() const { return type_; }
    bool bubbles() const { return bubbles_; }
    bool cancelable() const { return cancelable_; }
    EventPhase eventPhase() const { return phase_; }
    // The dispatcher the event was sent to, while currentTarget() is the one whose listeners are
    // running now. They differ when ancestors get the event too.
    EventDispatcher* target() const { return target_; }
    EventDispatcher* currentTarget() const { return currentTarget_; }

    // The other listeners of the current dispatcher still run, as invokeListeners() breaks off
    // only for the immediate flag.
    void stopPropagation() { stopped_ = true; }
    // Sets both flags, so an immediate stop also counts as an ordinary one.
    void stopImmediatePropagation() { stopped_ = stoppedNow_ = true; }
    // Without effect on an event that is not cancelable, so dispatchEvent() still returns true for
    // it.
    void preventDefault() { if (cancelable_) prevented_ = true; }
    bool isDefaultPrevented() const { return prevented_; }
    bool propagationStopped() const { return stopped_; }
    bool immediatePropagationStopped() const { return stoppedNow_; }

    // For the dispatcher only.
    void setPhase(EventPhase p) { phase_ = p; }
    void setTarget(EventDispatcher* t) { target_ = t; }
    void setCurrentTarget(EventDispatcher* t) { currentTarget_ = t; }
    // Clears what an earlier dispatch left, so that an event can be sent again. A prevented
    // default is kept.
    void resetPropagation() { stopped_ = stoppedNow_ = false; }

private:
    std::string type_;
    bool bubbles_ = false;
    bool cancelable_ = false;
    bool stopped_ = false;
    bool stoppedNow_ = false;
    bool prevented_ = false;
    EventPhase phase_ = EventPhase::None;
    // Non-owning: these pointers are good only as long as the dispatchers they name, so a listener
    // that keeps a copy of the event must not rely on them later.
    EventDispatcher* target_ = nullptr;
    EventDispatcher* currentTarget_ = nullptr;
};

// An event that carries a text (errors, status, data as text).
class TextEvent : public Event {
public:
    // Cannot be cancelled, since the base gets no cancelable argument.
    TextEvent(std::string type, std::string text, bool bubbles = false)
        : Event(std::move(type), bubbles), text(std::move(text)) {}
    std::string text;
};

// Level "error" or "status" plus a code, as local channels and extensions report.
class StatusEvent : public Event {
public:
    // The type is fixed to ev::STATUS, and the event neither bubbles nor can be cancelled.
    StatusEvent(std::string code, std::string level)
        : Event(ev::STATUS), code(std::move(code)), level(std::move(level)) {}
    std::string code;
    std::string level;
};

// Carries a pair of byte counts, done and expected, for a transfer.
class ProgressEvent : public Event {
public:
    ProgressEvent(std::string type, double loaded, double total)
        : Event(std::move(type)), bytesLoaded(loaded), bytesTotal(total) {}
    // As doubles the counts stay exact for whole numbers up to 2^53.
    double bytesLoaded = 0;
    double bytesTotal = 0;
};

}  // namespace rt
