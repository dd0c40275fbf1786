/*
 * Shows one text field inside a sprite and keeps the two sizes in step: changes of text or format
 * end in calcSize, while colours go straight to the field without their top byte.
 */
#include "mKit/mTextSprite.h"

mTextSprite::mTextSprite(int id, mApp* a, const std::string& text, uint32_t colour)
    : mSprite(id, nullptr, std::nullopt, a), m_text(std::make_shared<rt::TextField>()) {
    m_text->setSelectable(false);
    // Adding a child has to wait for a shared_ptr to this sprite; the field itself exists already,
    // so setText below can fill and measure it.
    whenOwned([this] { addChild(m_text); });
    setText(text, colour);
}

void mTextSprite::setText(const std::string& text, uint32_t colour) {
    setTextInternal(text, colour);
    calcSize();
}

void mTextSprite::setTextInternal(const std::string& text, uint32_t colour) {
    m_text->setText(text);
    m_text->setTextColor(colour & 0xFFFFFF);
}

uint32_t mTextSprite::getTextColor() const { return m_text->textColor(); }
void mTextSprite::setTextColor(uint32_t colour) { m_text->setTextColor(colour & 0xFFFFFF); }

void mTextSprite::setOutline(uint32_t colour) {
    m_text->setBorder(true);
    m_text->setBorderColor(colour & 0xFFFFFF);
}

void mTextSprite::setFill(uint32_t colour) {
    m_text->setBackground(true);
    m_text->setBackgroundColor(colour & 0xFFFFFF);
}

rt::TextFormat mTextSprite::getTextFormat(int begin, int end) const { return m_text->getTextFormat(begin, end); }

void mTextSprite::setTextFormat(const rt::TextFormat& format) {
    m_text->setTextFormat(format);
    calcSize();
}

void mTextSprite::calcSize() {
    // The field keeps fractions and the logical size drops them: a text 50.6 wide gives 54.6 and
    // 54.
    const double w = m_text->textWidth() + 4, h = m_text->textHeight() + 4;
    m_text->setSize(w, h);
    setWidth(static_cast<int>(w));
    setHeight(static_cast<int>(h));
}
