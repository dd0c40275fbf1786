/*
 * Lays out escaped text in a new field, wraps it when it is wider than the design area, and sizes
 * the sprite to the field plus its margins. The constructor and later text changes share setText()
 * for this.
 */
#include "shell/widgets/txtSpr.h"

#include <algorithm>

#include "mKit/mApp.h"
#include "platform/text/HtmlText.h"

txtSpr::txtSpr(const std::string& text, int id, const mFont& font, mApp* app, uint32_t textColour,
               uint32_t background)
    : mSprite(id, app), txtColor(textColour), bgColor(background), _font(font), _app(app) {
    setText(text);
    init(id, nullptr, std::nullopt);
}

void txtSpr::setText(const std::string& text) {
    // The whole 32-bit value is tested, so opaque black (0xFF000000) still gets a fill and a
    // margin; setBgColor() receives the low 24 bits.
    const int m = bgColor == 0 ? 0 : kMargin;
    if (bgColor != 0) setBgColor(bgColor & 0xFFFFFF, 1);

    _txt = _font.formatString(rt::htmlEscape(text), txtColor);

    if (theTxt && theTxt->parent() == this) removeChild(theTxt.get());
    auto field = std::make_shared<rt::TextField>();
    field->setSelectable(false);
    field->setAutoSize(rt::TextFieldAutoSize::Left);
    field->setMultiline(true);
    field->setHtmlText(_txt);
    const int limit = _app ? _app->DWIDTH : 0;
    if (limit > 0 && field->fieldWidth() > limit) {
        // Wrapping first: an auto-sized field that does not wrap takes its
        // text's width back at once.
        field->setWordWrap(true);
        field->setWidth(limit - kWrapInset);
        field->setHtmlText(_txt);
    }
    field->setX(m);
    field->setY(m);
    theTxt = field;
    whenOwned([this, field] {
        if (theTxt == field) addChild(field);
    });

    // Fractions are cut off before the margins are added: a field 100.6 wide with margin 5 gives
    // 110.
    tswidth = std::max(1, static_cast<int>(field->fieldWidth()) + 2 * m);
    tsheight = std::max(1, static_cast<int>(field->fieldHeight()) + 2 * m);
    setWidth(tswidth);
    setHeight(tsheight);
}
