#pragma once
// What the developer panels share: labels (styled text fields that take
// their text as one block of markup), framed boxes and four-state buttons,
// all drawn in code.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/SimpleButton.h"
#include "platform/core/Sprite.h"
#include "platform/text/TextField.h"

namespace rt {
class Stage;
}

namespace statskit {

// The 2-pixel frame line of every panel button and message box.
inline constexpr uint32_t kFrameColour = 0x33621E;

struct LabelStyle {
    double size = 11;        // px
    uint32_t colour = 0xFFFFFF;
    const char* align = "center";
    // Empty: generic sans-serif; the input fields of the trace viewer use
    // the field's default font instead.
    std::string font = "_sans";
};

// A label: width x height, white space condensed, not selectable, no mouse,
// multi-line, with html as one block in the style.
std::shared_ptr<rt::TextField> makeLabel(const std::string& html, const LabelStyle& style, double width,
                                         double height);
// Replaces a label's block.
void setLabel(rt::TextField& label, const std::string& html);

// A frame from (0, 0) of w x h, drawn with the frame line and filled.
std::shared_ptr<rt::Sprite> frameBox(double w, double h, uint32_t fill);

// A four-state button from a maker of displays by fill colour: at rest up,
// pressed down, pointer over over; the hit area is `hit` (a further display
// when null). The hand cursor shows, and a click calls onClick.
struct ButtonColours {
    uint32_t up, down, over;
};
std::shared_ptr<rt::SimpleButton> makeButton(const std::function<rt::DisplayObjectPtr(uint32_t fill)>& display,
                                             const ButtonColours& colours, bool hitIsRestDisplay,
                                             std::function<void()> onClick);
// Whenever the button gets the keyboard focus, the stage's focus is cleared.
void refuseFocus(rt::SimpleButton& button);

// The stage the panel measures: the object's own, else the runtime's.
rt::Stage* stageOf(const rt::DisplayObject* o);

}  // namespace statskit
