#pragma once
// The root of the display tree: stage size and scale mode, display state,
// keyboard focus, the mouse and keyboard routing from the host, windows,
// orientation and the context menu.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Container.h"
#include "platform/core/InputEvents.h"

namespace rt {

class Runtime;

enum class ScaleMode { NoScale, ShowAll, ExactFit, NoBorder };
enum class DisplayState { Normal, FullScreen, FullScreenInteractive };
enum class Orientation { Default, UpsideDown, RotatedLeft, RotatedRight, Unknown };

const char* toString(ScaleMode m);        // "noScale", "showAll", "exactFit", "noBorder"
const char* toString(DisplayState s);     // "normal", "fullScreen", "fullScreenInteractive"
const char* toString(Orientation o);      // "default", "upsideDown", "rotatedLeft", "rotatedRight"

class OrientationEvent : public Event {
public:
    OrientationEvent(std::string type, Orientation before, Orientation after)
        : Event(std::move(type), false, true), beforeOrientation(before), afterOrientation(after) {}
    Orientation beforeOrientation, afterOrientation;
};

struct ContextMenuItem {
    std::string caption;
    bool separatorBefore = false;
    bool enabled = true;
    bool visible = true;
    std::function<void()> onSelect;
};

// The custom items of the stage's right-click menu.
class ContextMenu : public EventDispatcher {
public:
    std::vector<ContextMenuItem> customItems;
    bool builtInItemsHidden = false;
    void hideBuiltInItems() { builtInItemsHidden = true; }
    // The host opened the menu, or the user picked an item.
    void notifyOpened();
    void select(size_t index);
};

// A top-level window of the application (the desktop host has one).
class NativeWindow : public EventDispatcher {
public:
    Rect bounds;
    std::string title;
    bool active = false;
    bool closed = false;
    void setBounds(const Rect& r);  // dispatches resize
    std::function<void()> onOrderToFront;  // host hook
    void orderToFront() { if (onOrderToFront) onOrderToFront(); }
    void activate() { orderToFront(); }
};

class Stage : public Container {
public:
    explicit Stage(Runtime& rt);
    ~Stage() override;

    // Size of the stage in stage pixels (the art's authored size in
    // no-scale mode, or the window's size otherwise).
    double stageWidth() const { return stageWidth_; }
    double stageHeight() const { return stageHeight_; }
    void setStageSize(double w, double h);  // dispatches resize when changed
    ScaleMode scaleMode() const { return scaleMode_; }
    void setScaleMode(ScaleMode m);
    const std::string& align() const { return align_; }
    void setAlign(std::string a) { align_ = std::move(a); }
    double frameRate() const;
    void setFrameRate(double fps);
    uint32_t color() const { return colour_; }
    void setColor(uint32_t rgb) { colour_ = rgb; invalidate(); }
    const char* quality() const { return "high"; }

    DisplayState displayState() const { return displayState_; }
    // Asks for a display state; the host applies it and dispatches fullScreen.
    void setDisplayState(DisplayState s);
    const std::optional<Rect>& fullScreenSourceRect() const { return fullScreenRect_; }
    void setFullScreenSourceRect(std::optional<Rect> r) { fullScreenRect_ = std::move(r); }
    double fullScreenWidth() const { return fullScreenWidth_; }
    double fullScreenHeight() const { return fullScreenHeight_; }
    bool allowsFullScreen() const { return true; }
    // Host side: the display state actually took effect.
    void applyDisplayState(DisplayState s);
    void setFullScreenSize(double w, double h) { fullScreenWidth_ = w; fullScreenHeight_ = h; }
    std::function<void(DisplayState)> onDisplayStateRequest;  // host hook

    // Keyboard focus.
    InteractiveObject* focus() const;
    void setFocus(InteractiveObject* obj);
    // Mouse input for the whole tree.
    bool stageMouseChildren() const { return mouseChildren(); }

    // The pointer is tested again where it stands, so objects that moved,
    // came or went under a still pointer get their over, out and roll
    // events (the runtime calls this once a frame).
    void refreshPointer();

    // Pointer state.
    double mouseX() const { return mouseX_; }
    double mouseY() const { return mouseY_; }
    bool buttonDown() const { return buttonDown_; }
    bool mouseInside() const { return mouseInside_; }
    // The object the pointer is over and whether it wants a hand cursor.
    InteractiveObject* pointerTarget() const;
    bool handCursorWanted() const;

    // --- input from the host, in stage coordinates ---
    void setModifiers(bool ctrl, bool alt, bool shift) { ctrl_ = ctrl; alt_ = alt; shift_ = shift; }
    void inputMouseMove(double x, double y);
    void inputMouseDown(double x, double y, int button = 1);
    void inputMouseUp(double x, double y, int button = 1);
    void inputMouseWheel(double x, double y, int delta);
    void inputMouseLeave();
    // A key-down; Escape then leaves full screen: the plain state always,
    // the interactive state (the installed application's) unless a listener
    // prevented the key's default action. True when that action was prevented.
    bool inputKeyDown(unsigned keyCode, unsigned charCode, KeyLocation loc = KeyLocation::Standard,
                      bool repeat = false);
    void inputKeyUp(unsigned keyCode, unsigned charCode, KeyLocation loc = KeyLocation::Standard);
    void inputText(const std::string& utf8);
    void inputTouch(const char* type, int id, double x, double y, bool primary = true);
    // The topmost interactive target at a stage point (what a press would hit).
    InteractiveObject* hitTarget(double x, double y) const;

    // Windows.
    NativeWindow& window() { return *window_; }
    std::vector<NativeWindow*> openedWindows() const;
    NativeWindow* activeWindow() const;

    // Orientation (device profiles that have one).
    bool supportsOrientationChange() const { return supportsOrientation_; }
    void setSupportsOrientationChange(bool s) { supportsOrientation_ = s; }
    bool autoOrients() const { return autoOrients_; }
    void setAutoOrients(bool a) { autoOrients_ = a; }
    Orientation orientation() const { return orientation_; }
    Orientation deviceOrientation() const { return deviceOrientation_; }
    // The device turned: orientationChanging (cancelable) then orientationChange.
    void deviceRotated(Orientation o);
    void setOrientation(Orientation o);

    ContextMenu& contextMenu() { return menu_; }

    // The system pointer over the window: the window host shows or hides
    // its cursor to match; the headless host only keeps the state.
    void setSystemCursorVisible(bool visible) { systemCursorVisible_ = visible; }
    bool systemCursorVisible() const { return systemCursorVisible_; }

    // Events of the runtime.
    bool hasMouseCursor = true;   // a pointer with a cursor is present
    bool hasTouchScreen = false;  // a touch screen is present

    std::string className() const override { return "flash.display::Stage"; }

private:
    friend class Container;
    void forgetFocusWithin(const DisplayObject& gone);
    void dispatchMouse(InteractiveObject* target, const char* type, double x, double y, int delta = 0,
                       InteractiveObject* related = nullptr);
    void updateHover(double x, double y);
    InteractiveObject* resolve(const std::weak_ptr<DisplayObject>& w) const;
    // True when a listener prevented the key's default action.
    bool dispatchKey(const char* type, unsigned keyCode, unsigned charCode, KeyLocation loc, bool repeat);

    Runtime& runtime_;
    double stageWidth_ = 760, stageHeight_ = 540;
    ScaleMode scaleMode_ = ScaleMode::ShowAll;
    std::string align_;
    uint32_t colour_ = 0xFFFFFF;
    DisplayState displayState_ = DisplayState::Normal;
    std::optional<Rect> fullScreenRect_;
    double fullScreenWidth_ = 1920, fullScreenHeight_ = 1080;
    std::weak_ptr<DisplayObject> focus_;
    std::weak_ptr<DisplayObject> hover_;
    // What heard rollOver and not yet rollOut, deepest first (never the stage).
    std::vector<std::weak_ptr<DisplayObject>> rolled_;
    std::weak_ptr<DisplayObject> pressed_;
    double mouseX_ = 0, mouseY_ = 0;
    bool buttonDown_ = false;
    bool mouseInside_ = false;
    bool systemCursorVisible_ = true;
    bool ctrl_ = false, alt_ = false, shift_ = false;
    std::unique_ptr<NativeWindow> window_;
    bool supportsOrientation_ = false;
    bool autoOrients_ = false;
    Orientation orientation_ = Orientation::Default;
    Orientation deviceOrientation_ = Orientation::Default;
    ContextMenu menu_;
};

}  // namespace rt
