#pragma once
// Text for the demo stage. In a build without text fields these give
// nothing and the demo shows its drawings alone.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/DisplayObject.h"

namespace demo {

struct LabelStyle {
    std::string font = "Liberation Sans";
    double size = 14;
    uint32_t colour = 0x3B2A1A;
    bool bold = false;
    bool centred = false;
};

// A one-line, auto-sized, non-selectable label (null without text fields).
rt::DisplayObjectPtr makeLabel(const std::string& text, const LabelStyle& style);
void setLabelText(rt::DisplayObject* label, const std::string& text);

// An input field with a border; onChange gets its text after every edit.
rt::DisplayObjectPtr makeInputField(double width, const LabelStyle& style, int maxChars,
                                    std::function<void(const std::string&)> onChange);

}  // namespace demo
