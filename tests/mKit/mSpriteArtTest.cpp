// Sprites over pictures and clips compiled from art sources: presses fall
// through the transparent pixels of a decoded picture, and art clips stack
// among sprites by the priority they carry.
#include <gtest/gtest.h>

#include "ArtTestMovie.h"
#include "DisplayTestApp.h"
#include "mKit/mButton.h"

namespace {

class mSpriteArtTest : public DisplayTest {
protected:
    std::shared_ptr<mBitmap> artCell(const std::string& name) {
        auto m = mkitTestArt();
        auto pixels = m ? m->createBitmapData(name) : nullptr;
        EXPECT_TRUE(pixels) << "no bitmap " << name << " in the test art";
        return pixels ? std::make_shared<mBitmap>(pixels) : nullptr;
    }
    int indexOf(const rt::DisplayObject* o) const { return app->display->getChildIndex(o); }
};

TEST_F(mSpriteArtTest, PressesFallThroughTheTransparentHalfOfAPicture) {
    // The 40 x 40 pane is opaque on its left half only.
    auto back = cellSprite(1, artCell("paneFull"), 100, 100);
    auto front = cellSprite(2, artCell("paneHalf"), 100, 100);
    front->setPriority(1);
    ASSERT_GT(indexOf(front.get()), indexOf(back.get()));

    EXPECT_EQ(app->getSpriteAtPoint(130, 110), back.get());
    EXPECT_EQ(app->getSpriteAtPoint(110, 110), front.get());
    click(130, 110);
    EXPECT_EQ(back->downs, 1);
    EXPECT_EQ(front->downs, 0);
    click(110, 110);
    EXPECT_EQ(front->downs, 1);
    EXPECT_EQ(back->downs, 1);
}

TEST_F(mSpriteArtTest, AButtonBehindTheTransparentPartOfAPictureTakesTheClick) {
    auto clip = artClip("EightStates");
    ASSERT_TRUE(clip);
    clip->setPosition(100, 100);
    app->display->addChild(clip);
    int clicks = 0;
    auto button = mButton::create(1, clip, app.get(), [&](mButton*) { ++clicks; });
    // A picture over the button's left part, transparent on its right half.
    auto pane = cellSprite(2, artCell("paneHalf"), 100, 100);
    pane->setPriority(1);

    click(130, 110);  // over the pane's transparent half: the button's
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(pane->downs, 0);
    EXPECT_EQ(app->getCapture(), nullptr) << "the release ended the button's capture";
    click(110, 110);  // over the pane's opaque half: the pane's
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(pane->downs, 1);
}

TEST_F(mSpriteArtTest, ArtClipsStackAmongSpritesByTheirPriority) {
    auto low = boxSprite(1, 0, 0, 10, 10);
    auto high = boxSprite(2, 0, 0, 10, 10);
    high->setPriority(5);
    auto badge = artClip("Badge");
    ASSERT_TRUE(badge);
    app->display->addChild(badge);
    app->display->setChildPriority(badge, 3);
    EXPECT_EQ(badge->getInt(mSprite::kZValKey), 3);
    EXPECT_LT(indexOf(low.get()), indexOf(badge.get()));
    EXPECT_LT(indexOf(badge.get()), indexOf(high.get()));

    // A sprite of the clip's priority goes behind it; a lower one behind both.
    auto same = boxSprite(3, 0, 0, 10, 10);
    same->setPriority(3);
    EXPECT_EQ(indexOf(same.get()) + 1, indexOf(badge.get()));
    auto lowest = boxSprite(4, 0, 0, 10, 10);
    lowest->setPriority(-1);
    EXPECT_EQ(indexOf(lowest.get()), 0);
    // A clip without the property takes no part: even a sprite far below
    // every priority stacks past it.
    auto plain = artClip("Badge");
    app->display->addChildAt(plain, 0);
    auto bottom = boxSprite(5, 0, 0, 10, 10);
    bottom->setPriority(-5);
    EXPECT_EQ(indexOf(plain.get()), 0);
    EXPECT_EQ(indexOf(bottom.get()), 1);
}

}  // namespace
