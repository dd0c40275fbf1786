/*
 * Builds text sprites on a test application and checks that a sprite's size follows its text
 * field, so new text or a new format resizes it while a new colour does not. Outline and fill are
 * read back from the field, and a sprite's hover text turns out to be a hidden text sprite of its
 * own.
 */
#include "mKit/mTextSprite.h"

#include <gtest/gtest.h>

#include "DisplayTestApp.h"

namespace {

using mTextSpriteTest = DisplayTest;

TEST_F(mTextSpriteTest, SizedFourPixelsAroundItsText) {
    auto t = mSprite::make<mTextSprite>(1, app.get(), "Hello");
    const auto& f = t->textField();
    EXPECT_EQ(t->getWidth(), static_cast<int>(f->textWidth() + 4));
    EXPECT_EQ(t->getHeight(), static_cast<int>(f->textHeight() + 4));
    EXPECT_EQ(f->parent(), t.get());
    EXPECT_FALSE(f->selectable());

    const int before = t->getWidth();
    t->setText("Hello there, a longer text", 0xFF0000);
    EXPECT_GT(t->getWidth(), before);
    EXPECT_EQ(t->getTextColor(), 0xFF0000u);

    const int w = t->getWidth();
    t->setTextColor(0x00FF00);  // a colour does not resize
    EXPECT_EQ(t->getWidth(), w);
    EXPECT_EQ(t->getTextColor(), 0x00FF00u);

    rt::TextFormat big;
    big.size = 30;
    t->setTextFormat(big);  // a format does
    EXPECT_GT(t->getHeight(), 30);
    EXPECT_EQ(t->getTextFormat().size, std::optional<double>(30));
}

TEST_F(mTextSpriteTest, OutlineAndFill) {
    auto t = mSprite::make<mTextSprite>(1, app.get(), "Tip", 0xFF000000);
    t->setOutline(0xFF000000);
    t->setFill(0xFFFFC800);
    EXPECT_TRUE(t->textField()->border());
    EXPECT_TRUE(t->textField()->background());
    // The field's colour lacks the top byte of the value passed in: 0xFFFFC800 comes back as
    // 0xFFC800.
    EXPECT_EQ(t->textField()->backgroundColor(), 0xFFC800u);
}

TEST_F(mTextSpriteTest, HoverTextIsATextSprite) {
    auto s = boxSprite(1, 100, 100, 40, 20);
    s->setHoverText("Feed the pig");
    // The cast gives null for any other kind of hover image, so the assertion has to come before
    // the reads through tip.
    auto tip = std::dynamic_pointer_cast<mTextSprite>(s->getHoverImage());
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->textField()->text(), "Feed the pig");
    EXPECT_EQ(tip->textField()->backgroundColor(), 0xFFC800u);
    EXPECT_FALSE(tip->getVisible());
}

}  // namespace
