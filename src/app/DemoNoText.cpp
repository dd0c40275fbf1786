// The demo's text helpers in a build without text fields.
#include "app/DemoText.h"

namespace demo {

rt::DisplayObjectPtr makeLabel(const std::string&, const LabelStyle&) { return nullptr; }
void setLabelText(rt::DisplayObject*, const std::string&) {}
rt::DisplayObjectPtr makeInputField(double, const LabelStyle&, int, std::function<void(const std::string&)>) {
    return nullptr;
}

}  // namespace demo
