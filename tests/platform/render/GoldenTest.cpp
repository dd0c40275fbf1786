// Golden pictures of the appearance features, plus spot checks of the
// pixel values that matter in each. HOGPILE_UPDATE_GOLDENS=1 rewrites them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "RenderTestUtil.h"
#include "platform/core/MovieClip.h"
#include "platform/pixels/PixelCompare.h"
#include "platform/render/Renderer.h"

namespace rt {
namespace {

using namespace rt::testing;

std::shared_ptr<PixelBuffer> renderScene(Stage& stage) {
    Renderer r;
    auto t = PixelBuffer::create(static_cast<int>(stage.stageWidth()), static_cast<int>(stage.stageHeight()), false,
                                 0xFF000000);
    r.render(stage, *t);
    return t;
}

void expectGolden(const PixelBuffer& actual, const std::string& name) {
    PixelCompare cmp;
    cmp.tolerance = 3;
    cmp.maxDiffering = 4;
    const auto dir = std::filesystem::path(HOGPILE_BINARY_DIR) / "render_golden_failures";
    std::filesystem::create_directories(dir);
    cmp.failureDir = dir.string();
    const std::string path = std::string(HOGPILE_SOURCE_DIR) + "/tests/platform/render/golden/" + name + ".png";
    auto res = cmp.compareGolden(actual, path);
    EXPECT_TRUE(res.match) << name << ": " << res.message;
}

void expectNear(uint32_t got, uint32_t want, int tol, const char* what) {
    EXPECT_NEAR(alphaOf(got), alphaOf(want), tol) << what << std::hex << " got " << got << " want " << want;
    EXPECT_NEAR(red(got), red(want), tol) << what << std::hex << " got " << got << " want " << want;
    EXPECT_NEAR(green(got), green(want), tol) << what << std::hex << " got " << got << " want " << want;
    EXPECT_NEAR(blue(got), blue(want), tol) << what << std::hex << " got " << got << " want " << want;
}

std::shared_ptr<Shape> circle(double cx, double cy, double r, uint32_t rgb, double alpha = 1) {
    auto s = std::make_shared<Shape>();
    s->graphics().beginFill(rgb, alpha);
    s->graphics().drawCircle(cx, cy, r);
    s->graphics().endFill();
    return s;
}

TEST(Golden, NestedColourTransforms) {
    Scene scene(160, 80, 0xFFFFFF);
    auto outer = std::make_shared<Sprite>();
    ColorTransform o;
    o.greenMultiplier = 0.5;
    o.blueOffset = 80;
    outer->setColorTransform(o);
    outer->addChild(rectShape(10, 10, 30, 30, 0xFF8040));
    auto inner = std::make_shared<Sprite>();
    ColorTransform i;
    i.greenMultiplier = 2;
    i.redOffset = 60;
    inner->setColorTransform(i);
    inner->addChild(rectShape(0, 0, 30, 30, 0x40C000));
    inner->addChild(circle(40, 15, 14, 0x0080FF, 0.5));
    inner->setPosition(50, 10);
    outer->addChild(inner);
    scene.stage().addChild(outer);
    // Alpha on a container reaches each child: the overlap shows through.
    auto faded = std::make_shared<Sprite>();
    faded->addChild(rectShape(0, 0, 30, 30, 0xFF0000));
    faded->addChild(rectShape(15, 15, 30, 30, 0x0000FF));
    faded->setPosition(10, 42);
    faded->setAlpha(0.5);
    faded->setScale(0.8);
    scene.stage().addChild(faded);
    auto img = renderScene(scene.stage());

    // Outer alone: g 0x80 * 0.5, b 0x40 + 80.
    expectNear(img->getPixel32(20, 20), 0xFFFF4090, 2, "outer ");
    // Both, concatenated then clamped once: r 0x40+60, g 0xC0*2*0.5, b 0+80.
    expectNear(img->getPixel32(60, 20), 0xFF7CC050, 2, "nested ");
    // Overlap of the faded children: blue over red over white, each at half.
    expectNear(img->getPixel32(10 + 20, 42 + 20), 0xFF7F40BF, 3, "faded overlap ");
    expectGolden(*img, "nested_colour");
}

TEST(Golden, MultiplyOverGradient) {
    Scene scene(160, 80, 0xFFFFFF);
    auto bg = std::make_shared<Shape>();
    bg->graphics().beginLinearGradientFill(0x000000, 1, 0xFFFFFF, 1, {0, 0, 160, 80}, 0);
    bg->graphics().drawRect(0, 0, 160, 80);
    scene.stage().addChild(bg);
    auto yellow = circle(40, 40, 30, 0xFFFF00);
    yellow->setBlendMode(BlendMode::Multiply);
    scene.stage().addChild(yellow);
    auto grey = rectShape(90, 10, 60, 60, 0x808080);
    grey->setBlendMode(BlendMode::Multiply);
    scene.stage().addChild(grey);
    // A screen child inside a layer only sees its layer, not the gradient.
    auto layer = std::make_shared<Sprite>();
    layer->setBlendMode(BlendMode::Layer);
    layer->addChild(rectShape(0, 0, 20, 20, 0x202080));
    auto scr = rectShape(10, 10, 20, 20, 0x00C000);
    scr->setBlendMode(BlendMode::Screen);
    layer->addChild(scr);
    layer->setPosition(120, 45);
    scene.stage().addChild(layer);
    auto img = renderScene(scene.stage());

    // Multiply by yellow keeps red and green of the gradient, zeroes blue.
    uint32_t bgAt = img->getPixel32(40, 2);
    uint32_t mul = img->getPixel32(40, 40);
    EXPECT_NEAR(red(mul), red(bgAt), 3);
    EXPECT_NEAR(green(mul), green(bgAt), 3);
    EXPECT_LE(blue(mul), 2);
    // Grey halves the gradient under it.
    uint32_t under = img->getPixel32(120, 5);
    EXPECT_NEAR(red(img->getPixel32(120, 30)), red(under) * 128 / 255, 3);
    // Screen of green over the layer's blue square (g: 1 - (1 - 0xC0)(1 - 0x20));
    // the gradient is not seen.
    expectNear(img->getPixel32(135, 60), 0xFF20C880, 3, "screen in layer ");
    expectGolden(*img, "multiply_gradient");
}

TEST(Golden, ChildClipAsMask) {
    Scene scene(120, 80, 0xFFFFFF);
    auto striped = std::make_shared<MovieClip>();
    for (int k = 0; k < 10; ++k) {
        striped->graphics().beginFill(k % 2 ? 0x2050C0 : 0xE0A020);
        striped->graphics().drawRect(k * 10, 0, 10, 60);
        striped->graphics().endFill();
    }
    auto maskClip = std::make_shared<MovieClip>();
    maskClip->graphics().beginFill(0x000000);
    maskClip->graphics().drawCircle(0, 0, 25);
    maskClip->graphics().drawRect(30, -10, 30, 20);
    maskClip->setPosition(40, 30);
    striped->addChild(maskClip);
    striped->setMask(maskClip);
    striped->setPosition(10, 10);
    scene.stage().addChild(striped);
    auto img = renderScene(scene.stage());

    EXPECT_EQ(img->getPixel32(50, 40), 0xFFE0A020u);  // centre of the circle, stripe 4
    EXPECT_EQ(img->getPixel32(62, 40), 0xFF2050C0u);  // stripe 5 still inside
    EXPECT_EQ(img->getPixel32(12, 12), 0xFFFFFFFFu);  // outside the mask
    EXPECT_EQ(img->getPixel32(95, 40), 0xFFE0A020u);  // inside the mask's rectangle, stripe 8
    EXPECT_EQ(img->getPixel32(95, 60), 0xFFFFFFFFu);
    expectGolden(*img, "mask_child");
}

TEST(Golden, InnerDropShadow) {
    Scene scene(160, 80, 0xFFFFFF);
    auto card = std::make_shared<Sprite>();
    card->graphics().beginFill(0xF0E0B0);
    card->graphics().drawRoundRect(0, 0, 60, 60, 16);
    card->setPosition(10, 10);
    DropShadowFilter inner;
    inner.inner = true;
    inner.distance = 6;
    inner.blurX = inner.blurY = 8;
    inner.quality = 2;
    inner.alpha = 0.8;
    card->setFilters({inner});
    scene.stage().addChild(card);
    auto knocked = std::make_shared<Sprite>();
    knocked->graphics().beginFill(0x4080C0);
    knocked->graphics().drawCircle(30, 30, 28);
    knocked->setPosition(90, 10);
    DropShadowFilter ko = inner;
    ko.knockout = true;
    ko.color = 0x800000;
    knocked->setFilters({ko});
    scene.stage().addChild(knocked);
    auto img = renderScene(scene.stage());

    uint32_t topLeft = img->getPixel32(13, 13), centre = img->getPixel32(40, 40), bottomRight = img->getPixel32(66, 66);
    EXPECT_LT(red(topLeft), red(centre) - 40);  // darkened where the light is blocked
    EXPECT_NEAR(red(bottomRight), 0xF0, 8);      // the far side stays lit
    expectNear(centre, 0xFFF0E0B0, 3, "centre ");
    // Knockout: the fill is gone, white shows at the centre; shadow at the top left.
    expectNear(img->getPixel32(120, 40), 0xFFFFFFFF, 3, "knockout centre ");
    EXPECT_GT(red(img->getPixel32(100, 20)), blue(img->getPixel32(100, 20)) + 20);
    expectGolden(*img, "inner_shadow");
}

TEST(Golden, GlowOuterInnerKnockout) {
    Scene scene(180, 70, 0x202020);
    auto make = [&](double x, GlowFilter g) {
        auto s = std::make_shared<Sprite>();
        s->graphics().beginFill(0x3060FF);
        s->graphics().drawRect(0, 0, 36, 36);
        s->setPosition(x, 17);
        s->setFilters({g});
        scene.stage().addChild(s);
        return s;
    };
    GlowFilter outer;
    outer.color = 0xFFD000;
    outer.blurX = outer.blurY = 10;
    outer.strength = 2;
    make(12, outer);
    GlowFilter inner = outer;
    inner.inner = true;
    make(72, inner);
    GlowFilter ko = outer;
    ko.knockout = true;
    ko.quality = 3;
    make(132, ko);
    auto img = renderScene(scene.stage());

    uint32_t halo = img->getPixel32(9, 35), far = img->getPixel32(1, 2);
    EXPECT_GT(red(halo), 0x60);                  // yellow halo outside the square
    expectNear(far, 0xFF202020, 2, "far ");
    expectNear(img->getPixel32(30, 35), 0xFF3060FF, 2, "outer centre ");
    EXPECT_GT(red(img->getPixel32(74, 35)), 0xA0);  // inner glow at the inside edge
    expectNear(img->getPixel32(90, 35), 0xFF3060FF, 6, "inner centre ");
    expectNear(img->getPixel32(69, 35), 0xFF202020, 2, "no glow outside ");
    expectNear(img->getPixel32(150, 35), 0xFF202020, 2, "knocked-out centre ");
    EXPECT_GT(red(img->getPixel32(129, 35)), 0x80);
    expectGolden(*img, "glow");
}

TEST(Golden, ScrollRect) {
    Scene scene(120, 80, 0xFFFFFF);
    auto board = std::make_shared<Sprite>();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            board->graphics().beginFill((x + y) % 2 ? 0x303030 : 0xC04040);
            board->graphics().drawRect(x * 10, y * 10, 10, 10);
            board->graphics().endFill();
        }
    board->addChild(circle(50, 50, 12, 0x40C040));
    board->setScrollRect(Rect{35, 35, 60, 40});
    board->setPosition(20, 20);
    scene.stage().addChild(board);
    auto img = renderScene(scene.stage());

    // Board point (50, 50), the circle's centre, shows at 20 + 15.
    EXPECT_EQ(img->getPixel32(35, 35), 0xFF40C040u);
    // Board (35, 35) is the top left: cell (3,3) is even -> red.
    EXPECT_EQ(img->getPixel32(21, 21), 0xFFC04040u);
    EXPECT_EQ(img->getPixel32(19, 30), 0xFFFFFFFFu);  // clipped left
    EXPECT_EQ(img->getPixel32(81, 30), 0xFFFFFFFFu);  // clipped right (20 + 60)
    EXPECT_EQ(img->getPixel32(79, 59), 0xFFC04040u);  // board (94, 74): cell (9,7) even
    EXPECT_EQ(img->getPixel32(50, 61), 0xFFFFFFFFu);  // clipped below (20 + 40)
    expectGolden(*img, "scroll_rect");
}

}  // namespace
}  // namespace rt
