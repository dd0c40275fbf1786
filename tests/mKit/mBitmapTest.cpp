/*
 * Checks mBitmap at the level of single pixels, from making and filling pictures to showing them.
 * A picture has two layers: the pixels in bmd, and a list of text fields laid over them by
 * drawString, which stay separate until duplicate draws them into a copy. Scale is kept beside the
 * pixels and takes effect when an mSprite shows the picture, so those tests put a sprite into the
 * app's display and read a screenshot of the stage. Colours are written as ARGB, alpha first.
 */
#include "mKit/mBitmap.h"

#include <gtest/gtest.h>

#include "DisplayTestApp.h"
#include "platform/render/Renderer.h"
#include "platform/text/TextField.h"

namespace {

using mBitmapTest = DisplayTest;

// Compares all 32 bits, so a pixel with the right colour but another alpha fails.
bool allPixels(const mBitmap& b, uint32_t argb) {
    for (int y = 0; y < b.getHeight(); ++y)
        for (int x = 0; x < b.getWidth(); ++x)
            if (b.bmd->getPixel32(x, y) != argb) return false;
    return true;
}

TEST_F(mBitmapTest, CreateGivesATransparentPicture) {
    auto b = mBitmap::create(3, 2);
    EXPECT_EQ(b->getWidth(), 3);
    EXPECT_EQ(b->getHeight(), 2);
    EXPECT_TRUE(allPixels(*b, 0x00000000));
    EXPECT_EQ(b->m_ScaleX, 1);
    // The text list does not exist until something is drawn with drawString, which is a different
    // state from an existing but empty list.
    EXPECT_FALSE(b->_txtFields.has_value());
    auto bad = mBitmap::create(0, -4);  // a clear message and a usable picture
    EXPECT_EQ(bad->getWidth(), 1);
}

TEST_F(mBitmapTest, FillSetsEveryPixelAlphaIncluded) {
    auto b = mBitmap::create(4, 4);
    b->fill(0xFF112233, 0, 0, 4, 4);
    EXPECT_TRUE(allPixels(*b, 0xFF112233));
    b->fill(0x80FF0000, 1, 1, 2, 2);
    EXPECT_EQ(b->bmd->getPixel32(1, 1), 0x80FF0000u);  // replaced, not blended
    b->fill(0, 0, 0, 4, 4);
    EXPECT_TRUE(allPixels(*b, 0));
}

TEST_F(mBitmapTest, Create2TakesColourFromOneAndAlphaFromTheOther) {
    auto colour = mBitmap::create(4, 2);
    colour->fill(0xFF0000FF, 0, 0, 4, 2);
    auto mask = mBitmap::create(4, 2);
    mask->fill(0xFF000000, 0, 0, 2, 2);  // green 0 on the left half
    mask->fill(0xFF00FF00, 2, 0, 2, 2);  // green 255 on the right
    // Without a channel argument the mask's green value becomes the alpha: 0 on the left gives a
    // transparent pixel, 255 on the right leaves the blue opaque. The mask's own alpha is 255
    // everywhere and plays no part.
    auto out = mBitmap::create2(colour.get(), mask.get());
    ASSERT_TRUE(out);
    EXPECT_EQ(out->bmd->getPixel32(0, 0) >> 24, 0u);
    EXPECT_EQ(out->bmd->getPixel32(3, 1), 0xFF0000FFu);
    // Another channel: red (1) of this mask is 0 everywhere.
    auto red = mBitmap::create2(colour.get(), mask.get(), 1);
    EXPECT_EQ(red->bmd->getPixel32(3, 1) >> 24, 0u);
    // Either picture missing gives null, so callers must check the result.
    EXPECT_EQ(mBitmap::create2(nullptr, mask.get()), nullptr);
    EXPECT_EQ(mBitmap::create2(colour.get(), nullptr), nullptr);
}

TEST_F(mBitmapTest, CopyFromBlendsARectangle) {
    auto src = mBitmap::create(4, 4);
    src->fill(0xFFFF0000, 2, 2, 2, 2);
    auto dst = mBitmap::create(4, 4);
    dst->fill(0xFF0000FF, 0, 0, 4, 4);
    // The target corner comes first, then the source corner, then the size. Target (1, 1)
    // therefore reads source (2, 2), which is red, and target (0, 0) reads source (1, 1), which is
    // transparent. The 3 by 3 area ends before (3, 3).
    dst->copyFrom(*src, 0, 0, 1, 1, 3, 3);
    EXPECT_EQ(dst->bmd->getPixel32(0, 0), 0xFF0000FFu);  // transparent source: the target shows
    EXPECT_EQ(dst->bmd->getPixel32(1, 1), 0xFFFF0000u);
    EXPECT_EQ(dst->bmd->getPixel32(3, 3), 0xFF0000FFu);  // outside the copied rectangle
}

TEST_F(mBitmapTest, StretchScalesTheWholeSource) {
    auto src = mBitmap::create(10, 10);
    src->fill(0xFF00FF00, 0, 0, 10, 10);
    auto dst = mBitmap::create(40, 20);
    // 10 by 10 grows to 40 by 20, a factor of 4 across and 2 down, so the pixel (34, 16) checked
    // below comes from about (8, 8) of the source.
    dst->stretch(*src);
    EXPECT_EQ(dst->bmd->getPixel32(20, 10), 0xFF00FF00u);
    EXPECT_EQ(dst->bmd->getPixel32(34, 16), 0xFF00FF00u);  // the far corner is covered too
}

TEST_F(mBitmapTest, OverlayLineBreaks) {
    auto b = mBitmap::create(100, 50);
    // The C++ text holds a backslash followed by an n, not a line break. drawString treats this
    // pair like a real break, which the next call uses.
    b->drawString("one\\ntwo", 0, 0, true, 200);
    b->drawString("one\ntwo", 0, 0, true, 200);
    b->drawString("one two", 0, 0, true, 200);
    ASSERT_EQ(b->_txtFields->size(), 3u);
    EXPECT_EQ((*b->_txtFields)[0].field->numLines(), 2);
    EXPECT_EQ((*b->_txtFields)[1].field->numLines(), 2);
    EXPECT_EQ((*b->_txtFields)[2].field->numLines(), 1);
    EXPECT_FALSE((*b->_txtFields)[0].field->selectable());
    // The default font is Arial 9, in the picture's text colour.
    b->setTextColor(0xFF00AA00);
    b->drawString("x", 5, 6);
    auto& last = b->_txtFields->back();
    EXPECT_EQ(last.x, 5);
    EXPECT_EQ(last.y, 6);
    EXPECT_EQ(last.field->getTextFormat().size, std::optional<double>(9));
    // The text colour was set with an alpha of FF, but the format holds just the RGB part.
    EXPECT_EQ(last.field->getTextFormat().color, std::optional<uint32_t>(0x00AA00));
    b->clearText();
    // The list is emptied but still exists, so it can be reached without another has_value check.
    EXPECT_TRUE(b->_txtFields->empty());
}

TEST_F(mBitmapTest, OverlayTextIsShownAsWritten) {
    auto b = mBitmap::create(10, 10);
    b->drawString("<b>Bob</b> & co", 0, 0);
    // The characters of the markup are kept as text here, unlike button captions, where tags are
    // read as formatting.
    EXPECT_EQ(b->_txtFields->front().field->text(), "<b>Bob</b> & co");
}

TEST_F(mBitmapTest, TextBounds) {
    auto b = mBitmap::create(10, 10);
    const mDimension one = b->getTextBounds("a few words here");
    // A width of 0 with wrapping on means the picture's own width, here 10. With 500 the text fits
    // on one line, so the height is that of the unwrapped text.
    const mDimension wrapped = b->getTextBounds("a few words here", true, 0);
    EXPECT_GT(one.width, 10);
    EXPECT_EQ(wrapped.width, 10);            // wrapped at 10 pixels
    EXPECT_GT(wrapped.height, one.height);   // on several lines
    const mDimension wide = b->getTextBounds("a few words here", true, 500);
    EXPECT_EQ(wide.height, one.height);
}

TEST_F(mBitmapTest, DuplicateCopiesPixelsAndDrawsOverlaysWithoutTakingThem) {
    auto plain = mBitmap::create(6, 6);
    plain->fill(0xFF445566, 0, 0, 3, 6);
    plain->setScale(2, 2);
    auto copy = mBitmap::duplicate(*plain);
    EXPECT_EQ(copy->bmd->getPixel32(1, 1), 0xFF445566u);
    EXPECT_EQ(copy->bmd->getPixel32(4, 1), 0u);
    // The scale of 2 is not taken over: the copy holds the unscaled pixels and starts at 1.
    EXPECT_EQ(copy->m_ScaleX, 1);
    plain->fill(0, 0, 0, 6, 6);
    EXPECT_EQ(copy->bmd->getPixel32(1, 1), 0xFF445566u);  // its own pixels

    auto withText = mBitmap::create(60, 30);
    withText->setTextColor(0x000000);
    withText->drawString("WWW", 0, 0);
    // Showing the picture gives its text field a parent. Drawing the field into a copy must not
    // move it out of there, or the text would vanish from the screen.
    auto shown = mSprite::make<mSprite>(1, withText, std::nullopt, app.get());
    auto field = withText->_txtFields->front().field;
    ASSERT_NE(field->parent(), nullptr);
    auto* holder = field->parent();
    auto drawn = mBitmap::duplicate(*withText);
    EXPECT_EQ(field->parent(), holder);  // still shown by the sprite
    EXPECT_FALSE(drawn->_txtFields.has_value());
    // Looks for any pixel that is not fully transparent, because which pixels the letters cover
    // depends on the font.
    bool ink = false;
    for (int y = 0; y < 30 && !ink; ++y)
        for (int x = 0; x < 60 && !ink; ++x) ink = (drawn->bmd->getPixel32(x, y) >> 24) != 0;
    EXPECT_TRUE(ink) << "the overlay text is drawn into the copy";
}

TEST_F(mBitmapTest, ANegativeScaleMirrorsInPlace) {
    auto b = mBitmap::create(20, 10);
    b->fill(0xFFFF0000, 0, 0, 10, 10);   // red left
    b->fill(0xFF0000FF, 10, 0, 10, 10);  // blue right
    b->setScale(-1, 1);
    auto s = mSprite::make<mSprite>(1, b, std::nullopt, app.get());
    s->setPositionXY(100, 100);
    s->setParent(app->display.get());
    auto shot = rt::takeScreenshot(stage());
    // The sprite covers x 100 to 119. Mirrored in place, x 103 shows source column 19 - 3 = 16,
    // which is blue, and x 116 shows column 3, which is red.
    EXPECT_EQ(shot->getPixel32(103, 105), 0xFF0000FFu);  // blue now on the left
    EXPECT_EQ(shot->getPixel32(116, 105), 0xFFFF0000u);
    EXPECT_NE(shot->getPixel32(96, 105), 0xFF0000FFu);   // nothing outside its place
}

TEST_F(mBitmapTest, ASourceRectangleShowsOnlyThatPart) {
    auto b = mBitmap::create(20, 10);
    b->fill(0xFFFF0000, 0, 0, 10, 10);
    b->fill(0xFF00FF00, 10, 0, 10, 10);
    // Selects the right, green half. It is drawn at the sprite's own corner, so it covers x 50 to
    // 59, and at x 62 neither half may show.
    auto s = mSprite::make<mSprite>(1, b, rt::Rect{10, 0, 10, 10}, app.get());
    s->setPositionXY(50, 50);
    s->setParent(app->display.get());
    auto shot = rt::takeScreenshot(stage());
    EXPECT_EQ(shot->getPixel32(52, 55), 0xFF00FF00u);
    EXPECT_NE(shot->getPixel32(62, 55), 0xFF00FF00u);
    EXPECT_NE(shot->getPixel32(62, 55), 0xFFFF0000u);
}

}  // namespace
