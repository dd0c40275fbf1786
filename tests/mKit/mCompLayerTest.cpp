/*
 * Checks that a layer built with a rectangle takes its corner as position and its size as a clip
 * for both drawing and presses, and that one built without has no mask.
 */
#include "mKit/mCompLayer.h"

#include <gtest/gtest.h>

#include "DisplayTestApp.h"
#include "platform/render/Renderer.h"

namespace {

using mCompLayerTest = DisplayTest;

TEST_F(mCompLayerTest, ARectangleGivesThePositionAndTheClip) {
    auto layer = mSprite::make<mCompLayer>(3, rt::Rect{10, 20, 100, 50}, app.get());
    layer->setParent(app->display.get());
    EXPECT_EQ(layer->getPosition(), (rt::Point{10, 20}));
    EXPECT_EQ(layer->getClipSize(), mDimension(100, 50));
    // The box is larger than the clip on both sides, so a probe beyond the clip would still hit it
    // if clipping failed.
    auto content = boxSprite(1, 0, 0, 300, 300, layer.get());

    // Only the part inside (0, 0)-(100, 50) of the layer shows ...
    auto shot = rt::takeScreenshot(stage());
    EXPECT_EQ(shot->getPixel32(15, 25), 0xFF808080u);
    EXPECT_EQ(shot->getPixel32(105, 65), 0xFF808080u);
    // The clip ends at x 10 + 100 = 110 and y 20 + 50 = 70, so 115 and 75 lie just outside.
    EXPECT_NE(shot->getPixel32(115, 25), 0xFF808080u);
    EXPECT_NE(shot->getPixel32(15, 75), 0xFF808080u);
    // ... and takes presses.
    click(50, 40);
    EXPECT_EQ(content->downs, 1);
    click(200, 40);
    EXPECT_EQ(content->downs, 1);
}

TEST_F(mCompLayerTest, WithoutARectangleItIsAPlainLayer) {
    auto layer = mSprite::make<mCompLayer>(3, std::nullopt, app.get());
    EXPECT_EQ(layer->getPosition(), (rt::Point{0, 0}));
    EXPECT_EQ(layer->mask(), nullptr);
    EXPECT_EQ(layer->numChildren(), 0);
    // The root layer is one, with the stage size as its logical size.
    EXPECT_EQ(app->display->getSize(), mDimension(app->DWIDTH, app->DHEIGHT));
}

}  // namespace
