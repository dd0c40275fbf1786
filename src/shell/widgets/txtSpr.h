#pragma once
// txtSpr: a padded box of formatted text on a solid background, never wider
// than the design area. The shell's system-message overlay and its start-up
// messages use it.
//
// The box is the text plus a 5-pixel margin on every side, filled with the
// background colour at full opacity; a background of 0 means no fill and no
// margin. Text wider than DWIDTH wraps at DWIDTH - 30. The text is plain:
// it is escaped before it goes into the field's html, so a name holding
// "<" or "&" shows as written; line feeds break the line.
#include <cstdint>
#include <memory>
#include <string>

#include "mKit/mFont.h"
#include "mKit/mSprite.h"
#include "platform/text/TextField.h"

class txtSpr : public mSprite {
public:
    static constexpr int kMargin = 5;
    static constexpr int kWrapInset = 30;

    txtSpr(const std::string& text, int id, const mFont& font, mApp* app, uint32_t txtColor = 0xFF000000,
           uint32_t bgColor = 0xFFFFC800);

    // Replaces the shown text: a new field, a new size.
    void setText(const std::string& text);

    // The markup of the current text.
    const std::string& markup() const { return _txt; }
    const std::shared_ptr<rt::TextField>& textField() const { return theTxt; }

    // The box: the text's size plus the margins, at least 1 each. The
    // sprite's logical size is the same.
    int tswidth = 1;
    int tsheight = 1;

    uint32_t txtColor;
    uint32_t bgColor;

private:
    std::string _txt;
    mFont _font;
    mApp* _app;
    std::shared_ptr<rt::TextField> theTxt;
};
