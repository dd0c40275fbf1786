/*
 * Builds the small display pieces that stats panels share: styled HTML labels, framed boxes and
 * buttons made from a caller's drawing function. A label gets its look from a style sheet rule for
 * the p tag, so its text must always be wrapped in that tag. The stage lookup also serves objects
 * that are not yet on display.
 */
#include "tools/stats/PanelKit.h"

#include <cstdio>
#include <map>

#include "platform/base/NumberText.h"
#include "platform/core/InputEvents.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/text/HtmlText.h"

namespace statskit {

namespace {
std::string cssColour(uint32_t rgb) {
    char buf[16];
    // The mask drops the top byte and the padding keeps six digits, so 0x3366 becomes #003366.
    std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return buf;
}
}  // namespace

std::shared_ptr<rt::TextField> makeLabel(const std::string& html, const LabelStyle& style, double width,
                                         double height) {
    auto tf = std::make_shared<rt::TextField>();
    tf->setSize(width, height);
    tf->setCondenseWhite(true);
    tf->setSelectable(false);
    tf->setMouseEnabled(false);
    tf->setMultiline(true);
    auto sheet = std::make_shared<rt::StyleSheet>();
    std::map<std::string, std::string> p{{"font-size", rt::numberText(style.size) + "px"},
                                         {"leading", "-2"},
                                         {"text-align", style.align},
                                         {"color", cssColour(style.colour)}};
    if (!style.font.empty()) p["font-family"] = style.font;
    sheet->setStyle("p", p);
    // The sheet is attached before the text, so the p rule is in place when the markup is set.
    tf->setStyleSheet(sheet);
    setLabel(*tf, html);
    return tf;
}

// Use this to change a label's text later, since text without the p tag would miss the style. The
// string goes in as markup, unescaped.
void setLabel(rt::TextField& label, const std::string& html) { label.setHtmlText("<p>" + html + "</p>"); }

std::shared_ptr<rt::Sprite> frameBox(double w, double h, uint32_t fill) {
    auto s = std::make_shared<rt::Sprite>();
    auto& g = s->graphics();
    g.lineStyle(2, kFrameColour, 1);
    g.beginFill(fill);
    g.drawRect(0, 0, w, h);
    g.endFill();
    return s;
}

std::shared_ptr<rt::SimpleButton> makeButton(const std::function<rt::DisplayObjectPtr(uint32_t fill)>& display,
                                             const ButtonColours& colours, bool hitIsRestDisplay,
                                             std::function<void()> onClick) {
    auto up = display(colours.up);
    // Each state gets its own display object, though the hit area can share the resting one.
    // Argument evaluation order is unspecified, so the drawing function must not depend on call
    // order.
    auto b = std::make_shared<rt::SimpleButton>(up, display(colours.over), display(colours.down),
                                                hitIsRestDisplay ? up : display(colours.up));
    b->setUseHandCursor(true);
    if (onClick) b->addEventListener(rt::ev::CLICK, [fn = std::move(onClick)](rt::Event&) { fn(); });
    return b;
}

void refuseFocus(rt::SimpleButton& button) {
    // The listener is registered on the button it refers to, and gives focus away as soon as it
    // arrives.
    button.addEventListener(rt::ev::FOCUS_IN, [&button](rt::Event&) {
        if (rt::Stage* s = button.stage()) s->setFocus(nullptr);
    });
}

rt::Stage* stageOf(const rt::DisplayObject* o) {
    if (o && o->stage()) return o->stage();
    // Falls back to the running runtime's stage; the result is null when there is no runtime
    // either.
    if (auto* r = rt::Runtime::currentOrNull()) return &r->stage();
    return nullptr;
}


}  // namespace statskit
