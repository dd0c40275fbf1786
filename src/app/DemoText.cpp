/*
 * Builds the demo's labels and input fields as text fields but hands them out as general display
 * objects, so callers need not know the text class. A label's text is changed later through that
 * same pointer, and an input field passes its edits to a callback.
 */
#include "app/DemoText.h"

#include "platform/text/TextField.h"

namespace demo {

namespace {
rt::TextFormat formatOf(const LabelStyle& s) {
    rt::TextFormat f(s.font, s.size, s.colour);
    f.bold = s.bold;
    return f;
}
}  // namespace

rt::DisplayObjectPtr makeLabel(const std::string& text, const LabelStyle& style) {
    auto tf = std::make_shared<rt::TextField>();
    tf->setDefaultTextFormat(formatOf(style));
    tf->setSelectable(false);
    tf->setMouseEnabled(false);
    tf->setAutoSize(style.centred ? rt::TextFieldAutoSize::Center : rt::TextFieldAutoSize::Left);
    tf->setText(text);
    return tf;
}

void setLabelText(rt::DisplayObject* label, const std::string& text) {
    // The cast gives null for a null label or another kind of display object, and the call then
    // does nothing.
    if (auto* tf = dynamic_cast<rt::TextField*>(label)) tf->setText(text);
}

rt::DisplayObjectPtr makeInputField(double width, const LabelStyle& style, int maxChars,
                                    std::function<void(const std::string&)> onChange) {
    auto tf = std::make_shared<rt::TextField>();
    tf->setType(rt::TextFieldType::Input);
    tf->setDefaultTextFormat(formatOf(style));
    tf->setSize(width, style.size + 10);
    tf->setBorder(true);
    tf->setBorderColor(0x8A5A2B);
    tf->setBackground(true);
    tf->setBackgroundColor(0xFFFFFF);
    tf->setMaxChars(maxChars);
    // The listener keeps a raw pointer: a shared one, stored inside the field itself, would keep
    // the field alive for good.
    rt::TextField* raw = tf.get();
    tf->addEventListener(rt::ev::CHANGE, [raw, onChange](rt::Event&) {
        if (onChange) onChange(raw->text());
    });
    return tf;
}

}  // namespace demo
