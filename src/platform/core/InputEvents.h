#pragma once
// Mouse, keyboard, touch and focus events. Key codes follow the classic
// virtual-key numbering (VK_ESCAPE 27, VK_LEFT 37, 'A' 65, F1 112 ...).
#include <string>

#include "platform/core/Event.h"

namespace rt {

class InteractiveObject;

class MouseEvent : public Event {
public:
    MouseEvent(std::string type, bool bubbles = true) : Event(std::move(type), bubbles) {}
    double stageX = 0, stageY = 0;
    double localX = 0, localY = 0;
    bool buttonDown = false;
    bool ctrlKey = false, altKey = false, shiftKey = false;
    int delta = 0;  // wheel lines, positive away from the user
    InteractiveObject* relatedObject = nullptr;
};

class TouchEvent : public Event {
public:
    TouchEvent(std::string type, bool bubbles = true) : Event(std::move(type), bubbles) {}
    int touchPointID = 0;
    bool isPrimaryTouchPoint = true;
    double stageX = 0, stageY = 0;
    double localX = 0, localY = 0;
};

enum class KeyLocation { Standard = 0, Left = 1, Right = 2, NumPad = 3 };

class KeyboardEvent : public Event {
public:
    KeyboardEvent(std::string type, bool bubbles = true) : Event(std::move(type), bubbles, true) {}
    unsigned charCode = 0;  // Unicode of the typed character, 0 for none
    unsigned keyCode = 0;   // virtual-key code
    KeyLocation keyLocation = KeyLocation::Standard;
    bool ctrlKey = false, altKey = false, shiftKey = false;
    bool repeat = false;    // an auto-repeat key down
};

class FocusEvent : public Event {
public:
    FocusEvent(std::string type) : Event(std::move(type), true) {}
    InteractiveObject* relatedObject = nullptr;
};

// Virtual-key codes the framework uses.
namespace vk {
inline constexpr unsigned BACK = 8, TAB = 9, RETURN = 13, SHIFT = 16, CONTROL = 17, MENU = 18,
    PAUSE = 19, CAPITAL = 20, ESCAPE = 27, SPACE = 32, PRIOR = 33, NEXT = 34, END = 35,
    HOME = 36, LEFT = 37, UP = 38, RIGHT = 39, DOWN = 40, INSERT = 45, DELETE_ = 46,
    NUMPAD0 = 96, MULTIPLY = 106, ADD = 107, SUBTRACT = 109, DECIMAL = 110, DIVIDE = 111,
    F1 = 112, F12 = 123, BROWSER_BACK = 0x01000016;
}

}  // namespace rt
