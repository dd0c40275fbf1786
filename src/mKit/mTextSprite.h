#pragma once
// mTextSprite: a sprite that shows one piece of plain text, optionally with
// a border and a background fill, sized to its text (4 pixels wider and
// taller than the text). The sprite hover tip is one.
#include <cstdint>
#include <memory>
#include <string>

#include "mKit/mSprite.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFormat.h"

class mTextSprite : public mSprite {
public:
    mTextSprite(int id, mApp* app, const std::string& text, uint32_t colour = 0xFF000000);

    // Plain text and its colour, then resizes.
    virtual void setText(const std::string& text, uint32_t colour);
    uint32_t getTextColor() const;
    // Does not resize.
    void setTextColor(uint32_t colour);
    void setOutline(uint32_t colour);
    void setFill(uint32_t colour);
    // The format of [begin, end); the defaults mean the whole text.
    rt::TextFormat getTextFormat(int begin = -1, int end = -1) const;
    // Applies the format to the whole text, then resizes.
    void setTextFormat(const rt::TextFormat& format);

    const std::shared_ptr<rt::TextField>& textField() const { return m_text; }

protected:
    void setTextInternal(const std::string& text, uint32_t colour);
    void calcSize();

    std::shared_ptr<rt::TextField> m_text;
};

using mTextSpritePtr = std::shared_ptr<mTextSprite>;
