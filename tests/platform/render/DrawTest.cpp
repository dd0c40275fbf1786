// drawDisplayObject and takeScreenshot: pixel values under matrices,
// colour transforms, clips and opaque targets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RenderTestUtil.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
#include "support/LogCapture.h"

namespace rt {
namespace {

using namespace rt::testing;

TEST(DrawDisplayObject, MatrixPlacesLocalCoordinatesAndOwnTransformIsIgnored) {
    auto shape = rectShape(0, 0, 10, 10, 0xFF0000);
    shape->setPosition(300, 300);  // ignored: the matrix alone places it
    shape->setAlpha(0.2);          // ignored as well
    auto dst = PixelBuffer::create(40, 40, true, 0);
    // The right-hand matrix applies first: the square is doubled to 20 pixels, then moved,
    // covering x 5 to 24 and y 6 to 25. The checks sit on the first and last covered pixels and
    // just outside them.
    drawDisplayObject(*dst, *shape, Matrix::translation(5, 6) * Matrix::scaling(2, 2));
    EXPECT_EQ(dst->getPixel32(5, 6), 0xFFFF0000u);
    EXPECT_EQ(dst->getPixel32(24, 25), 0xFFFF0000u);
    EXPECT_EQ(dst->getPixel32(25, 26), 0u);
    EXPECT_EQ(dst->getPixel32(4, 10), 0u);
    EXPECT_EQ(dst->getPixel32(10, 5), 0u);
}

TEST(DrawDisplayObject, BitmapFillsTileOrStopAtThePicturesEdge) {
    auto tile = PixelBuffer::create(2, 2, true, 0);
    tile->setPixel32(0, 0, 0xFFFF0000);
    tile->setPixel32(1, 0, 0xFF00FF00);
    tile->setPixel32(0, 1, 0xFF0000FF);
    tile->setPixel32(1, 1, 0xFFFFFFFF);
    for (bool repeat : {true, false}) {
        SCOPED_TRACE(repeat ? "repeat" : "once");
        auto shape = std::make_shared<Shape>();
        shape->graphics().lineStyle(0);
        // Texel 0 covers pixels 1 to 5 and texel 1 covers 6 to 10 on each axis, so the picture
        // ends before pixel 11 while the rectangle runs on to 22.
        shape->graphics().beginBitmapFill(tile, Matrix::translation(1, 1) * Matrix::scaling(5, 5), repeat);
        shape->graphics().drawRect(0, 0, 22, 22);
        shape->graphics().endFill();
        auto dst = PixelBuffer::create(22, 22, true, 0);
        drawDisplayObject(*dst, *shape, Matrix{});
        // The fill's matrix places the picture: 5 pixels a texel, from (1, 1).
        EXPECT_EQ(dst->getPixel32(3, 3), 0xFFFF0000u);
        EXPECT_EQ(dst->getPixel32(8, 3), 0xFF00FF00u);
        EXPECT_EQ(dst->getPixel32(3, 8), 0xFF0000FFu);
        EXPECT_EQ(dst->getPixel32(8, 8), 0xFFFFFFFFu);
        // Beyond the picture: the next tile, or nothing at all.
        EXPECT_EQ(dst->getPixel32(13, 3), repeat ? 0xFFFF0000u : 0u);
        // (18 - 1) / 5 falls in texel 3, which wraps to texel 1, the white one.
        EXPECT_EQ(dst->getPixel32(18, 18), repeat ? 0xFFFFFFFFu : 0u);
        // Pixel 0 lies before the picture's origin, in texel -1. Tiling must wrap that to texel 1
        // as well, so the pattern extends in both directions.
        EXPECT_EQ(dst->getPixel32(0, 0), repeat ? 0xFFFFFFFFu : 0u);
    }
    // A fill without a picture draws nothing.
    auto empty = std::make_shared<Shape>();
    // A null picture is accepted; the shape drawn with it must leave the target empty.
    empty->graphics().beginBitmapFill(nullptr);
    empty->graphics().drawRect(0, 0, 10, 10);
    empty->graphics().endFill();
    auto dst = PixelBuffer::create(10, 10, true, 0);
    drawDisplayObject(*dst, *empty, Matrix{});
    EXPECT_EQ(dst->getPixel32(5, 5), 0u);
}

TEST(DrawDisplayObject, ColourTransformValues) {
    struct Case {
        ColorTransform ct;
        uint32_t source;  // fill colour, opaque
        uint32_t expected;
    };
    // Red 255 * 0.5 rounds to 0x80, and blue 0 + 100 is 0x64.
    ColorTransform half;
    half.redMultiplier = 0.5;
    half.blueOffset = 100;
    // Both ends of the range: green 0x60 is 96, and 96 * 3 = 288 is held at 255, while red 255 -
    // 300 is held at 0.
    ColorTransform clamp;
    clamp.greenMultiplier = 3;
    clamp.redOffset = -300;
    ColorTransform fade;
    fade.alphaMultiplier = 0.5;
    const Case cases[] = {
        {half, 0xFF0000, 0xFF800064},
        {clamp, 0xFF6040, 0xFF00FF40},
        {ColorTransform::solid(0x123456), 0xFFFFFF, 0xFF123456},
        {fade, 0x0000FF, 0x800000FF},
    };
    for (const Case& c : cases) {
        auto shape = rectShape(0, 0, 8, 8, c.source);
        auto dst = PixelBuffer::create(8, 8, true, 0);
        drawDisplayObject(*dst, *shape, {}, &c.ct);
        const uint32_t got = dst->getPixel32(4, 4);
        // Alpha may be off by 1 and colours by 2, since going through premultiplied storage and
        // back can round more than once.
        EXPECT_NEAR(alphaOf(got), alphaOf(c.expected), 1) << std::hex << got;
        EXPECT_NEAR(red(got), red(c.expected), 2) << std::hex << got;
        EXPECT_NEAR(green(got), green(c.expected), 2) << std::hex << got;
        EXPECT_NEAR(blue(got), blue(c.expected), 2) << std::hex << got;
    }
}

TEST(DrawDisplayObject, ChildTransformsNestUnderTheGivenOne) {
    auto parent = std::make_shared<Sprite>();
    auto child = rectShape(4, 0, 4, 4, 0x00FF00);
    ColorTransform tint;
    tint.greenMultiplier = 0.5;
    // Only the object passed to the draw call has its own transform ignored; those of its children
    // still count. Green is halved here to about 128, then the outer transform adds 255 to red.
    child->setColorTransform(tint);
    parent->addChild(child);
    ColorTransform outer;
    outer.redOffset = 255;
    auto dst = PixelBuffer::create(16, 16, true, 0);
    drawDisplayObject(*dst, *parent, Matrix::translation(2, 2), &outer);
    // The child covers x 6 to 9 and y 2 to 5 after the move by (2, 2), so (7, 3) is inside it.
    const uint32_t p = dst->getPixel32(7, 3);
    EXPECT_EQ(red(p), 255);
    EXPECT_NEAR(green(p), 128, 1);
    EXPECT_EQ(dst->getPixel32(3, 3), 0u);  // the child starts at 4 + 2
}

TEST(DrawDisplayObject, ClipLimitsPixelsAndOpaqueTargetsStayOpaque) {
    auto shape = rectShape(0, 0, 20, 20, 0x0000FF, 0.5);
    auto dst = PixelBuffer::create(20, 20, false, 0xFFFFFFFF);
    IRect clip{0, 0, 10, 20};
    // Half-opaque blue over white leaves blue at 255 and brings red to about 128. Beyond the clip,
    // from x = 10 on, the white must be exactly untouched.
    drawDisplayObject(*dst, *shape, {}, nullptr, false, &clip);
    const uint32_t in = dst->getPixel32(5, 5), out = dst->getPixel32(15, 5);
    EXPECT_EQ(alphaOf(in), 255);
    EXPECT_NEAR(red(in), 128, 1);
    EXPECT_EQ(blue(in), 255);
    EXPECT_EQ(out, 0xFFFFFFFFu);
}

TEST(DrawDisplayObject, SmoothingBlendsScaledBitmaps) {
    auto data = PixelBuffer::create(2, 1, true, 0);
    data->setPixel32(0, 0, 0xFF000000);
    data->setPixel32(1, 0, 0xFFFFFFFF);
    Bitmap bm(data);
    auto hard = PixelBuffer::create(20, 10, true, 0);
    auto soft = PixelBuffer::create(20, 10, true, 0);
    // Each texel becomes 10 pixels wide, with the seam at x = 10. Pixel 8 is still inside the
    // black texel, but linear mixing between the texel centres at 5 and 15 already brings in some
    // white there.
    drawDisplayObject(*hard, bm, Matrix::scaling(10, 10), nullptr, false);
    drawDisplayObject(*soft, bm, Matrix::scaling(10, 10), nullptr, true);
    // Next to the seam: nearest keeps black, smoothing mixes in some white.
    EXPECT_EQ(red(hard->getPixel32(8, 5)), 0);
    EXPECT_GT(red(soft->getPixel32(8, 5)), 20);
    EXPECT_LT(red(soft->getPixel32(8, 5)), 235);
}

TEST(DrawDisplayObject, FiltersOfTheObjectApply) {
    // A two-pixel vertical bar; each filter's effect is read along a row.
    auto bar = std::make_shared<Sprite>();
    bar->graphics().beginFill(0x000000);
    bar->graphics().drawRect(0, 0, 2, 40);
    struct Case {
        const char* name;
        Filter filter;
        std::function<void(const PixelBuffer&)> check;
    };
    // With angle 0 and distance 10 the shadow falls straight to the right, moving the bar from
    // columns 20 and 21 to 30 and 31. Zero blur keeps its edges hard, which allows exact colour
    // checks.
    DropShadowFilter hidden;
    hidden.distance = 10;
    hidden.angle = 0;
    hidden.blurX = hidden.blurY = 0;
    hidden.color = 0x0000FF;
    hidden.hideObject = true;
    const Case cases[] = {
        {"blur spreads evenly", BlurFilter{6, 0, 1},
         [](const PixelBuffer& b) {
             // 20..21 is the bar; a box of 6 spreads it 3 to the left, 2 or 3 right.
             EXPECT_EQ(alphaOf(b.getPixel32(15, 20)), 0);
             EXPECT_EQ(alphaOf(b.getPixel32(26, 20)), 0);
             // A box of even width can't be centred on a pixel, so the two sides may differ by one
             // step of 255 / 6, about 43.
             EXPECT_NEAR(alphaOf(b.getPixel32(18, 20)), alphaOf(b.getPixel32(23, 20)), 45);
             int total = 0;
             for (int x = 10; x < 32; ++x) total += alphaOf(b.getPixel32(x, 20));
             // Two opaque columns hold 510 units of alpha along the row; the margin of 12 allows
             // for rounding in each pixel.
             EXPECT_NEAR(total, 2 * 255, 12);  // a box blur keeps the amount of ink
         }},
        {"blur passes widen", BlurFilter{6, 0, 3},
         [](const PixelBuffer& b) {
             // Columns 14 and 27 lie outside the reach of the single pass above, so ink there
             // shows that the passes build on one another.
             EXPECT_GT(alphaOf(b.getPixel32(14, 20)), 0);
             EXPECT_GT(alphaOf(b.getPixel32(27, 20)), 0);
         }},
        {"hidden object, shadow only", hidden,
         [](const PixelBuffer& b) {
             EXPECT_EQ(alphaOf(b.getPixel32(20, 20)), 0);
             EXPECT_EQ(b.getPixel32(30, 20), 0xFF0000FFu);
             EXPECT_EQ(b.getPixel32(31, 20), 0xFF0000FFu);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar->setFilters({c.filter});
        auto dst = PixelBuffer::create(48, 48, true, 0);
        // Puts the bar in rows 4 to 43, so row 20, where the checks read, is far from its ends.
        drawDisplayObject(*dst, *bar, Matrix::translation(20, 4));
        c.check(*dst);
    }
}

TEST(DrawDisplayObject, SingularMatrixDrawsNothingAndSaysSo) {
    testsupport::LogCapture log;
    // A reference, so it shows lines captured after this point.
    const auto& lines = log.lines;
    auto shape = rectShape(0, 0, 10, 10, 0xFF0000);
    auto dst = PixelBuffer::create(10, 10, true, 0);
    // A zero horizontal scale makes the determinant 0. The call must return normally, leave the
    // target empty and log exactly one line.
    drawDisplayObject(*dst, *shape, Matrix::scaling(0, 1));
    EXPECT_EQ(dst->getPixel32(5, 5), 0u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("cannot be inverted"), std::string::npos);
}

TEST(Screenshot, ScaleSizesAndDrawsTheStage) {
    Scene scene(100, 50, 0x336699);
    scene.stage().addChild(rectShape(10, 10, 20, 20, 0xFF0000));
    auto shot = takeScreenshot(scene.stage(), 2.0);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 200);
    EXPECT_EQ(shot->height(), 100);
    // The square at 10 to 30 on the stage covers 20 to 60 in the picture, so this pixel is inside
    // it.
    EXPECT_EQ(shot->getPixel32(30, 30), 0xFFFF0000u);
    EXPECT_EQ(shot->getPixel32(5, 5), 0xFF336699u);
    EXPECT_EQ(shot->getPixel32(70, 30), 0xFF336699u);  // 30 stage px * 2 is the right edge

    // The echo setting is shared by the whole program, so it is switched back on before the
    // assertion, which could leave the test early.
    Log::setEchoToStderr(false);
    // A negative scale falls back to 1, giving the stage's own width of 100 instead of a null
    // result.
    auto fallback = takeScreenshot(scene.stage(), -3);
    Log::setEchoToStderr(true);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->width(), 100);
}

}  // namespace
}  // namespace rt
