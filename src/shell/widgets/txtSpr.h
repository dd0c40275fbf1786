#pragma once
// txtSpr: a padded text box on a solid background, at most as wide as the
// design area, for messages without art behind them.
#include <cstdint>
#include <memory>
#include <string>

#include "mKit/mFont.h"
#include "mKit/mSprite.h"

namespace rt {
class TextField;
}

class txtSpr : public mSprite {
public:
    txtSpr(const std::string& text, int id, const mFont& font, mApp* app, uint32_t txtColor = 0xFF000000,
           uint32_t bgColor = 0xFFFFC800);

    // Replaces the shown text and resizes the box to it.
    void setText(const std::string& text);
    // The text field now shown (for tests and callers that place it).
    const std::shared_ptr<rt::TextField>& textField() const { return theTxt; }

    int tswidth = 1, tsheight = 1;

private:
    std::string _txt;
    mFont _font;
    mApp* _app;
    uint32_t txtColor, bgColor;
    std::shared_ptr<rt::TextField> theTxt;
};
