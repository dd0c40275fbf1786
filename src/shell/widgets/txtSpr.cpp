#include "shell/widgets/txtSpr.h"

#include <algorithm>

#include "mKit/mApp.h"
#include "platform/text/TextField.h"

txtSpr::txtSpr(const std::string& text, int id, const mFont& font, mApp* app, uint32_t txtColour,
               uint32_t bgColour)
    : mSprite(id, nullptr, std::nullopt, app), _font(font), _app(app), txtColor(txtColour), bgColor(bgColour) {
    setText(text);
}

void txtSpr::setText(const std::string& text) {
    _txt = text;
    const int margin = bgColor == 0 ? 0 : 5;
    const std::string markup = _font.formatString(text, txtColor);
    if (theTxt) removeChild(theTxt.get());
    theTxt = std::make_shared<rt::TextField>();
    theTxt->setSelectable(false);
    theTxt->setAutoSize(rt::TextFieldAutoSize::Left);
    theTxt->setMultiline(true);
    theTxt->setHtmlText(markup);
    if (_app && theTxt->width() > _app->DWIDTH) {
        theTxt->setWidth(_app->DWIDTH - 30);
        theTxt->setWordWrap(true);
        theTxt->setHtmlText(markup);
    }
    theTxt->setX(margin);
    theTxt->setY(margin);
    // A sprite still under construction adds its field once it is owned.
    whenOwned([this, field = theTxt] {
        if (field == theTxt) addChild(field);
    });
    tswidth = std::max(1, static_cast<int>(theTxt->width()) + 2 * margin);
    tsheight = std::max(1, static_cast<int>(theTxt->height()) + 2 * margin);
    setWidth(tswidth);
    setHeight(tsheight);
    if (bgColor != 0) setBgColor(bgColor & 0xFFFFFF, 1);
}
