// Frames: what changed is what gets redrawn, cached pictures are reused,
// and a frame drawn incrementally matches one drawn from scratch.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RenderTestUtil.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Log.h"
#include "platform/pixels/PixelCompare.h"
#include "platform/render/Renderer.h"
#include "support/LogCapture.h"

namespace rt {
namespace {

using namespace rt::testing;

IRect unionOf(const std::vector<IRect>& rs) {
    IRect u;
    for (auto& r : rs) {
        if (u.empty()) { u = r; continue; }
        int l = std::min(u.x, r.x), t = std::min(u.y, r.y);
        int rr = std::max(u.right(), r.right()), b = std::max(u.bottom(), r.bottom());
        u = {l, t, rr - l, b - t};
    }
    return u;
}

bool covers(const std::vector<IRect>& rs, const IRect& r) {
    // Every pixel of r lies in some rectangle of rs.
    for (int y = r.y; y < r.bottom(); ++y)
        for (int x = r.x; x < r.right(); ++x) {
            bool in = false;
            for (auto& q : rs) in = in || (x >= q.x && x < q.right() && y >= q.y && y < q.bottom());
            if (!in) return false;
        }
    return true;
}

bool touches(const std::vector<IRect>& rs, const IRect& r) {
    for (auto& q : rs)
        if (!q.intersect(r).empty()) return true;
    return false;
}

struct Frames : ::testing::Test {
    Scene scene{200, 100};
    Renderer renderer;
    std::shared_ptr<PixelBuffer> target = PixelBuffer::create(200, 100, false, 0xFF000000);
    std::vector<IRect> frame() { return renderer.render(scene.stage(), *target); }
};

TEST_F(Frames, FirstFrameIsWholeAndUnchangedFrameIsNothing) {
    scene.stage().addChild(rectShape(10, 10, 20, 20, 0xFF0000));
    auto first = frame();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], (IRect{0, 0, 200, 100}));
    EXPECT_EQ(target->getPixel32(15, 15), 0xFFFF0000u);
    EXPECT_EQ(target->getPixel32(50, 50), 0xFFFFFFFFu);

    const uint64_t drawn = renderer.stats().objectsDrawn;
    EXPECT_TRUE(frame().empty());
    EXPECT_TRUE(frame().empty());
    EXPECT_EQ(renderer.stats().objectsDrawn, drawn);
}

TEST_F(Frames, MovingOneObjectDirtiesItsOldAndNewBoundsOnly) {
    auto a = rectShape(10, 10, 20, 20, 0xFF0000);
    auto far = rectShape(150, 60, 30, 30, 0x0000FF);
    scene.stage().addChild(a);
    scene.stage().addChild(far);
    frame();
    a->setX(40);
    auto rects = frame();
    ASSERT_FALSE(rects.empty());
    EXPECT_TRUE(covers(rects, {10, 10, 20, 20}));
    EXPECT_TRUE(covers(rects, {40, 10, 20, 20}));
    EXPECT_FALSE(touches(rects, {150, 60, 30, 30}));
    const IRect u = unionOf(rects);
    EXPECT_LE(u.width, 20 + 30 + 4);
    EXPECT_LE(u.height, 20 + 4);
    EXPECT_EQ(target->getPixel32(15, 15), 0xFFFFFFFFu);  // old place cleared
    EXPECT_EQ(target->getPixel32(45, 15), 0xFFFF0000u);
    EXPECT_EQ(target->getPixel32(160, 70), 0xFF0000FFu);  // untouched neighbour kept
}

TEST_F(Frames, HiddenAndRemovedObjectsDirtyTheirOldBounds) {
    struct Case {
        const char* name;
        std::function<void(Stage&, DisplayObject&)> change;
    } cases[] = {
        {"hide", [](Stage&, DisplayObject& o) { o.setVisible(false); }},
        {"remove", [](Stage& s, DisplayObject& o) { s.removeChild(&o); }},
        {"alpha 0", [](Stage&, DisplayObject& o) { o.setAlpha(0); }},
    };
    for (auto& c : cases) {
        Scene s(200, 100);
        Renderer r;
        auto t = PixelBuffer::create(200, 100, false, 0xFF000000);
        auto a = rectShape(10, 10, 20, 20, 0xFF0000);
        auto other = rectShape(120, 10, 20, 20, 0x00FF00);
        s.stage().addChild(a);
        s.stage().addChild(other);
        r.render(s.stage(), *t);
        c.change(s.stage(), *a);
        auto rects = r.render(s.stage(), *t);
        EXPECT_TRUE(covers(rects, {10, 10, 20, 20})) << c.name;
        EXPECT_FALSE(touches(rects, {120, 10, 20, 20})) << c.name;
        EXPECT_EQ(t->getPixel32(20, 20), 0xFFFFFFFFu) << c.name;
        EXPECT_TRUE(r.render(s.stage(), *t).empty()) << c.name;
    }
}

TEST_F(Frames, AChildReplacedByANewcomerAtTheSameAddressStillDirtiesItsPlace) {
    // Objects made with new (not make_shared) free their memory while a weak
    // pointer still holds the control block; the allocator tends to hand the
    // same address to the next object of that size.
    auto keep = rectShape(150, 60, 10, 10, 0x0000FF);
    scene.stage().addChild(keep);
    std::shared_ptr<Shape> old(new Shape);
    old->graphics().beginFill(0xFF0000);
    old->graphics().drawRect(0, 0, 20, 20);
    old->setPosition(10, 10);
    scene.stage().addChildAt(old, 0);
    frame();
    scene.stage().removeChild(old.get());
    old.reset();
    std::shared_ptr<Shape> newcomer(new Shape);
    newcomer->graphics().beginFill(0x00FF00);
    newcomer->graphics().drawRect(0, 0, 20, 20);
    newcomer->setPosition(60, 10);
    scene.stage().addChildAt(newcomer, 0);
    frame();
    EXPECT_EQ(target->getPixel32(15, 15), 0xFFFFFFFFu);
    EXPECT_EQ(target->getPixel32(65, 15), 0xFF00FF00u);
}

TEST_F(Frames, ParentMoveDirtiesTheWholeSubtreeAndReorderOnlyTheMovedChild) {
    auto group = std::make_shared<Sprite>();
    auto a = rectShape(0, 0, 10, 10, 0xFF0000);
    auto b = rectShape(5, 0, 10, 10, 0x00FF00);
    auto c = rectShape(60, 0, 10, 10, 0x0000FF);
    group->addChild(a);
    group->addChild(b);
    group->addChild(c);
    group->setPosition(20, 20);
    scene.stage().addChild(group);
    frame();
    EXPECT_EQ(target->getPixel32(27, 25), 0xFF00FF00u);

    group->setY(40);
    auto rects = frame();
    EXPECT_TRUE(covers(rects, {20, 20, 50, 10}));
    EXPECT_TRUE(covers(rects, {20, 40, 50, 10}));

    group->setChildIndex(a.get(), 2);  // a above b now; c does not move
    rects = frame();
    EXPECT_TRUE(covers(rects, {20, 40, 10, 10}));
    EXPECT_FALSE(touches(rects, {80, 40, 10, 10}));
    EXPECT_EQ(target->getPixel32(27, 45), 0xFFFF0000u);
}

TEST_F(Frames, BitmapPixelsAndMasksElsewhereAreNoticed) {
    auto data = PixelBuffer::create(10, 10, true, 0xFF00FF00);
    auto bm = std::make_shared<Bitmap>(data);
    bm->setPosition(10, 10);
    auto masked = rectShape(100, 10, 40, 40, 0x0000FF);
    auto maskShape = rectShape(100, 10, 10, 10, 0);
    scene.stage().addChild(bm);
    scene.stage().addChild(masked);
    scene.stage().addChild(maskShape);
    masked->setMask(maskShape);
    frame();
    EXPECT_EQ(target->getPixel32(105, 15), 0xFF0000FFu);
    EXPECT_EQ(target->getPixel32(125, 35), 0xFFFFFFFFu);

    data->fillRect({0, 0, 10, 10}, 0xFFFF0000);
    auto rects = frame();
    EXPECT_TRUE(covers(rects, {10, 10, 10, 10}));
    EXPECT_EQ(target->getPixel32(15, 15), 0xFFFF0000u);

    maskShape->setPosition(120, 30);
    frame();
    EXPECT_EQ(target->getPixel32(105, 15), 0xFFFFFFFFu);
    EXPECT_EQ(target->getPixel32(125, 35), 0xFF0000FFu);

    // Inside a blurred container, a pixel change spreads past the bitmap.
    auto blurred = std::make_shared<Sprite>();
    blurred->setPosition(10, 60);
    auto inner = std::make_shared<Bitmap>(PixelBuffer::create(10, 10, true, 0xFF000000));
    blurred->addChild(inner);
    blurred->setFilters({BlurFilter{16, 16, 1}});
    scene.stage().addChild(blurred);
    frame();
    const uint32_t before = target->getPixel32(22, 65);  // in the halo, outside the bitmap
    EXPECT_LT(red(before), 250);                           // the black blur greys the stage there
    inner->bitmapData()->fillRect({0, 0, 10, 10}, 0xFFFFFFFF);
    frame();
    EXPECT_NE(target->getPixel32(22, 65), before);
    EXPECT_EQ(target->getPixel32(22, 65), 0xFFFFFFFFu);  // white blurred over white
    inner->bitmapData()->fillRect({0, 0, 10, 10}, 0xFF000000);
    frame();
    EXPECT_EQ(target->getPixel32(22, 65), before);

    // Off the stage for a while, then back: its pixels are still watched.
    scene.stage().removeChild(bm.get());
    frame();
    data->fillRect({0, 0, 10, 10}, 0xFF00FFFF);
    frame();
    scene.stage().addChild(bm);
    frame();
    EXPECT_EQ(target->getPixel32(15, 15), 0xFF00FFFFu);
    data->fillRect({0, 0, 10, 10}, 0xFF000000);
    frame();
    EXPECT_EQ(target->getPixel32(15, 15), 0xFF000000u);
}

TEST_F(Frames, UnchangedFilteredObjectIsNotFilteredAgain) {
    auto glowing = rectSprite(20, 20, 30, 30, 0x336699);
    GlowFilter glow;
    glow.color = 0xFFCC00;
    glowing->setFilters({glow});
    auto mover = rectShape(0, 30, 10, 10, 0xFF0000);
    scene.stage().addChild(glowing);
    scene.stage().addChild(mover);
    frame();
    EXPECT_EQ(renderer.stats().filterPasses, 1u);

    // A neighbour moving across it makes it repaint, from its kept picture.
    for (int x = 5; x <= 60; x += 5) {
        mover->setX(x);
        frame();
    }
    EXPECT_EQ(renderer.stats().filterPasses, 1u);
    EXPECT_GT(renderer.stats().cacheHits, 5u);

    // A whole-pixel move keeps the picture too; a change inside does not.
    glowing->setX(25);
    frame();
    EXPECT_EQ(renderer.stats().filterPasses, 1u);
    glowing->graphics().drawRect(0, 0, 5, 5);
    frame();
    EXPECT_EQ(renderer.stats().filterPasses, 2u);
    glowing->setScaleX(1.5);
    frame();
    EXPECT_EQ(renderer.stats().filterPasses, 3u);

    renderer.setCaching(false);
    mover->setX(30);
    frame();
    EXPECT_EQ(renderer.stats().filterPasses, 4u);
}

TEST_F(Frames, StaticSubtreeMovesAsOnePictureAndRedrawsWhenItChanges) {
    auto card = std::make_shared<Sprite>();
    card->graphics().beginFill(0xFFFFFF);
    card->graphics().drawRoundRect(0, 0, 30, 40, 6);
    card->addChild(rectShape(4, 4, 6, 6, 0xCC0000));
    auto pip = rectShape(18, 28, 6, 6, 0x0000CC);
    card->addChild(pip);
    card->setPosition(10, 10);
    scene.stage().addChild(card);
    for (int i = 0; i < 5; ++i) {
        card->invalidate();  // keep it changing: no picture yet
        frame();
    }
    EXPECT_EQ(renderer.stats().cachesBuilt, 0u);
    for (int i = 0; i < 4; ++i) frame();  // unchanged frames draw nothing
    card->setX(11);
    frame();  // static long enough: its picture is made
    EXPECT_EQ(renderer.stats().cachesBuilt, 1u);

    const uint64_t drawn = renderer.stats().objectsDrawn;
    for (int x = 12; x < 40; ++x) {
        card->setX(x);
        frame();
    }
    EXPECT_EQ(renderer.stats().objectsDrawn, drawn);  // moved by whole pixels: painted, not drawn
    EXPECT_EQ(target->getPixel32(39 + 20, 40), 0xFF0000CCu);
    EXPECT_EQ(target->getPixel32(15, 15), 0xFFFFFFFFu);

    pip->setX(10);  // a change inside: drawn again, at the new place
    frame();
    EXPECT_GT(renderer.stats().objectsDrawn, drawn);
    EXPECT_EQ(target->getPixel32(39 + 12, 40), 0xFF0000CCu);
    EXPECT_EQ(target->getPixel32(39 + 20, 40), 0xFFFFFFFFu);
}

TEST(LargeStaticPictures, ALayeredBackgroundIsPicturedOnceCalmForASecond) {
    // Four layers of 700 x 500 (past the card-sized pictures): no picture
    // while it settles, one after 24 calm frames; a card flying over it then
    // paints that picture under the card instead of drawing the layers, and
    // the screen is as drawn from scratch.
    Scene scene{720, 520};
    Renderer renderer;
    auto target = PixelBuffer::create(720, 520, false, 0xFF000000);
    auto background = std::make_shared<Sprite>();
    const uint32_t colours[] = {0x3070D0, 0x40A040, 0xC0A060, 0x806040};
    for (int i = 0; i < 4; ++i) background->addChild(rectShape(i * 10, i * 20, 700 - i * 20, 500 - i * 40, colours[i]));
    scene.stage().addChild(background);
    auto card = rectShape(0, 0, 60, 84, 0xFFFFFF);
    card->setPosition(100, 100);
    scene.stage().addChild(card);
    auto frame = [&] { return renderer.render(scene.stage(), *target); };
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(renderer.stats().cachesBuilt, 0u) << "calm for ten frames: still drawn layer by layer";
    for (int i = 0; i < 20; ++i) frame();
    card->setX(101);
    frame();
    EXPECT_EQ(renderer.stats().cachesBuilt, 1u) << "calm for a second: pictured";
    const RenderStats before = renderer.stats();
    for (int x = 102; x < 160; ++x) {
        card->setPosition(x, 100 + (x - 100) / 2);
        frame();
    }
    EXPECT_EQ(renderer.stats().objectsDrawn - before.objectsDrawn, 58u) << "only the card is drawn";
    EXPECT_EQ(renderer.stats().cachesBuilt, 1u);
    auto fresh = takeScreenshot(scene.stage());
    PixelCompare cmp;
    cmp.tolerance = 2;
    auto res = cmp.compare(*target, *fresh);
    EXPECT_TRUE(res) << res.message;
}

TEST(LargeStaticPictures, AMapLargerThanOtherPicturesIsOnePictureMovedWhenDragged) {
    // A map of layers 2400 x 2000 (past the 2048 x 2048 other pictures keep)
    // calm for a second is pictured once; dragged by whole pixels it is that
    // picture moved, nothing drawn again, and the screen is exactly as drawn
    // from scratch.
    Scene scene{720, 520};
    Renderer renderer;
    auto target = PixelBuffer::create(720, 520, false, 0xFF000000);
    auto map = std::make_shared<Sprite>();
    const uint32_t colours[] = {0x4C9A2A, 0xC98B3C, 0x3E8E3E, 0xF2C46D};
    map->addChild(rectShape(0, 0, 2400, 2000, colours[0]));
    for (int i = 1; i < 4; ++i) map->addChild(rectShape(i * 300, i * 250, 700, 500, colours[i]));
    map->setPosition(-600, -500);
    scene.stage().addChild(map);
    auto frame = [&] { return renderer.render(scene.stage(), *target); };
    for (int i = 0; i < 30; ++i) frame();
    map->setX(-601);
    frame();
    EXPECT_EQ(renderer.stats().cachesBuilt, 1u) << "calm for a second: pictured whole";
    const uint64_t drawn = renderer.stats().objectsDrawn;
    for (int k = 0; k < 20; ++k) {
        map->setPosition(-601 + (k % 2 ? 40 : -40) + k, -500 - 3 * k);
        frame();
    }
    EXPECT_EQ(renderer.stats().objectsDrawn, drawn) << "each drag step moves the picture";
    auto fresh = takeScreenshot(scene.stage());
    PixelCompare cmp;
    cmp.tolerance = 0;
    auto res = cmp.compare(*target, *fresh);
    EXPECT_TRUE(res) << res.message;
}

TEST_F(Frames, CacheAsBitmapKeepsItsPicture) {
    auto clip = rectSprite(20, 20, 30, 30, 0x228822);
    clip->addChild(rectShape(5, 5, 10, 10, 0xFFFF00));
    clip->setCacheAsBitmap(true);
    auto mover = rectShape(0, 0, 10, 10, 0xFF0000);
    scene.stage().addChild(clip);
    scene.stage().addChild(mover);
    frame();
    EXPECT_EQ(renderer.stats().cachesBuilt, 1u);
    const uint64_t drawn = renderer.stats().objectsDrawn;
    for (int y = 0; y < 60; y += 6) {
        mover->setPosition(30, y);
        frame();
    }
    // Only the mover is drawn; the clip repaints from its picture.
    EXPECT_EQ(renderer.stats().objectsDrawn, drawn + 10);
    EXPECT_EQ(renderer.stats().cachesBuilt, 1u);
    EXPECT_EQ(target->getPixel32(28, 28), 0xFFFFFF00u);
}

TEST_F(Frames, MaskCyclesAndMasksHoldingTheirObjectDrawWithoutEndlessRecursion) {
    testsupport::LogCapture log;
    // a and b mask each other; c is masked by a.
    auto a = rectShape(10, 10, 20, 20, 0);
    auto b = rectShape(15, 15, 20, 20, 0);
    auto c = rectShape(0, 0, 60, 60, 0xFF0000);
    // h holds k, and k is masked by h; d is masked by h.
    auto h = rectSprite(100, 10, 10, 40, 0);
    auto k = rectShape(10, 0, 10, 20, 0);
    h->addChild(k);
    auto d = rectShape(90, 0, 60, 60, 0x00FF00);
    // s masks itself: no mask at all.
    auto s = rectShape(160, 60, 20, 20, 0x0000FF);
    for (auto& o : std::vector<DisplayObjectPtr>{c, d, s, a, b, h}) scene.stage().addChild(o);
    a->setMask(b);
    b->setMask(a);
    c->setMask(a);
    k->setMask(h);
    d->setMask(h);
    s->setMask(s);
    frame();
    s->setX(161);
    frame();
    EXPECT_EQ(target->getPixel32(12, 12), 0xFFFF0000u);   // c inside a
    EXPECT_EQ(target->getPixel32(32, 32), 0xFFFFFFFFu);   // inside b only: not a's shape
    EXPECT_EQ(target->getPixel32(105, 45), 0xFF00FF00u);  // d inside h
    EXPECT_EQ(target->getPixel32(115, 15), 0xFF00FF00u);  // d inside h's child k
    EXPECT_EQ(target->getPixel32(115, 45), 0xFFFFFFFFu);
    EXPECT_EQ(target->getPixel32(170, 70), 0xFF0000FFu);  // s drawn, unmasked
    EXPECT_EQ(log.count("the mask is ignored"), 1) << "s, once, not every frame";
}

TEST_F(Frames, MaskPlacementCountsScrollOffsets) {
    // The masked square sits in a scrolled pane; the mask is on the stage
    // right where the square shows.
    auto pane = std::make_shared<Sprite>();
    pane->setScrollRect(Rect{0, 20, 100, 80});
    auto square = rectShape(10, 30, 20, 20, 0xFF00FF);
    pane->addChild(square);
    auto maskShape = rectShape(10, 10, 20, 20, 0);
    scene.stage().addChild(pane);
    scene.stage().addChild(maskShape);
    square->setMask(maskShape);
    frame();
    EXPECT_EQ(target->getPixel32(15, 15), 0xFFFF00FFu);
    EXPECT_EQ(target->getPixel32(25, 27), 0xFFFF00FFu);
    pane->setScrollRect(Rect{0, 25, 100, 80});  // content up by 5, the mask stays
    frame();
    EXPECT_EQ(target->getPixel32(15, 27), 0xFFFFFFFFu);
    EXPECT_EQ(target->getPixel32(15, 12), 0xFFFF00FFu);
}

TEST_F(Frames, NewTargetOrViewRedrawsEverything) {
    scene.stage().addChild(rectShape(10, 10, 20, 20, 0xFF0000));
    frame();
    auto other = PixelBuffer::create(200, 100, false, 0xFF000000);
    auto rects = renderer.render(scene.stage(), *other);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], other->rect());
    EXPECT_EQ(other->getPixel32(15, 15), 0xFFFF0000u);

    rects = renderer.render(scene.stage(), *other, Matrix::translation(50, 0));
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(other->getPixel32(65, 15), 0xFFFF0000u);
    EXPECT_EQ(other->getPixel32(15, 15), 0xFFFFFFFFu);

    other->setPixel32(0, 0, 0xFF123456);  // someone drew into it: not reusable
    rects = renderer.render(scene.stage(), *other, Matrix::translation(50, 0));
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(other->getPixel32(0, 0), 0xFFFFFFFFu);
}

TEST(BlendModes, AgainstWhatLiesBelow) {
    struct Case {
        BlendMode mode;
        uint32_t expected;  // 0x4080C0 blended onto 0x808080
    } cases[] = {
        {BlendMode::Normal, 0xFF4080C0},   {BlendMode::Layer, 0xFF4080C0},
        {BlendMode::Multiply, 0xFF204060}, {BlendMode::Screen, 0xFFA0C0E0},
        {BlendMode::Add, 0xFFC0FFFF},      {BlendMode::Lighten, 0xFF8080C0},
        {BlendMode::Darken, 0xFF408080},   {BlendMode::Difference, 0xFF400040},
    };
    for (const Case& c : cases) {
        Scene scene(40, 40, 0xFFFFFF);
        scene.stage().addChild(rectShape(0, 0, 40, 40, 0x808080));
        // Inside a plain container, so the blend reaches through it to the backdrop.
        auto holder = std::make_shared<Sprite>();
        auto top = rectShape(10, 10, 20, 20, 0x4080C0);
        top->setBlendMode(c.mode);
        holder->addChild(top);
        scene.stage().addChild(holder);
        Renderer r;
        auto t = PixelBuffer::create(40, 40, false, 0xFF000000);
        r.render(scene.stage(), *t);
        const uint32_t got = t->getPixel32(20, 20);
        EXPECT_NEAR(red(got), red(c.expected), 2) << static_cast<int>(c.mode) << std::hex << " " << got;
        EXPECT_NEAR(green(got), green(c.expected), 2) << static_cast<int>(c.mode) << std::hex << " " << got;
        EXPECT_NEAR(blue(got), blue(c.expected), 2) << static_cast<int>(c.mode) << std::hex << " " << got;
        EXPECT_EQ(t->getPixel32(5, 5), 0xFF808080u);
    }
}

TEST(BlendModes, EraseAndAlphaWorkInsideALayerOnly) {
    Scene scene(60, 20, 0xFFFFFF);
    scene.stage().addChild(rectShape(0, 0, 60, 20, 0x808080));
    auto layer = std::make_shared<Sprite>();
    layer->setBlendMode(BlendMode::Layer);
    layer->addChild(rectShape(0, 0, 40, 20, 0x0000FF));
    auto eraser = rectShape(0, 0, 10, 20, 0);
    eraser->setBlendMode(BlendMode::Erase);
    layer->addChild(eraser);
    auto keeper = rectShape(30, 0, 20, 20, 0, 0.5);  // alpha: keeps half of what is under it
    keeper->setBlendMode(BlendMode::Alpha);
    auto clipLayer = std::make_shared<Sprite>();
    clipLayer->setBlendMode(BlendMode::Layer);
    clipLayer->addChild(rectShape(20, 0, 20, 20, 0xFF0000));
    clipLayer->addChild(keeper);
    scene.stage().addChild(layer);
    scene.stage().addChild(clipLayer);
    auto loose = rectShape(50, 0, 10, 20, 0);  // erase straight onto the stage: nothing
    loose->setBlendMode(BlendMode::Erase);
    scene.stage().addChild(loose);
    Renderer r;
    auto t = PixelBuffer::create(60, 20, false, 0xFF000000);
    r.render(scene.stage(), *t);
    EXPECT_EQ(t->getPixel32(5, 10), 0xFF808080u);   // erased out of the layer: backdrop
    EXPECT_EQ(t->getPixel32(15, 10), 0xFF0000FFu);
    EXPECT_EQ(t->getPixel32(25, 10), 0xFFFF0000u);  // red beside the alpha shape: untouched
    const uint32_t half = t->getPixel32(35, 10);    // red kept at half over the blue
    EXPECT_NEAR(red(half), 128, 2);
    EXPECT_NEAR(blue(half), 127, 2);
    EXPECT_EQ(t->getPixel32(55, 10), 0xFF808080u);
}

// A long run of changes: after each one the incremental frame must look
// like a frame drawn from nothing.
TEST(IncrementalFrames, MatchFreshFramesThroughManyChanges) {
    Scene scene(240, 160, 0xEEEEEE);
    Stage& st = scene.stage();
    auto table = std::make_shared<Sprite>();
    table->graphics().beginLinearGradientFill(0x206020, 1, 0x60A060, 1, {0, 0, 240, 160});
    table->graphics().drawRect(0, 0, 240, 160);
    st.addChild(table);
    std::vector<std::shared_ptr<Sprite>> cards;
    for (int i = 0; i < 8; ++i) {
        auto card = std::make_shared<Sprite>();
        card->graphics().beginFill(0xFFFFFF);
        card->graphics().lineStyle(1, 0x000000);
        card->graphics().drawRoundRect(0, 0, 30, 42, 6);
        card->addChild(rectShape(4, 4, 8, 8, i % 2 ? 0xCC0000 : 0x000000));
        card->addChild(rectShape(18, 30, 8, 8, 0x0000CC));
        card->setPosition(10 + i * 26, 20 + (i % 3) * 10);
        st.addChild(card);
        cards.push_back(card);
    }
    DropShadowFilter shadow;
    shadow.distance = 3;
    cards[2]->setFilters({shadow});
    ColorTransform tint;
    tint.blueMultiplier = 0.3;
    tint.redOffset = 40;
    cards[4]->setColorTransform(tint);
    cards[5]->setBlendMode(BlendMode::Multiply);
    // A multiply child inside a static card: the card must not be kept as a
    // picture of its own (the child needs what lies under the card).
    auto stamp = rectShape(18, 28, 24, 24, 0x8080FF);  // reaches past the card
    stamp->setBlendMode(BlendMode::Multiply);
    cards[7]->addChild(stamp);
    auto maskShape = rectShape(0, 0, 20, 20, 0);
    st.addChild(maskShape);
    cards[6]->setMask(maskShape);
    maskShape->setPosition(cards[6]->x(), cards[6]->y());
    auto data = PixelBuffer::create(12, 12, true, 0xFF884400);
    auto bm = std::make_shared<Bitmap>(data);
    bm->setPosition(200, 120);
    st.addChild(bm);

    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"move card", [&] { cards[0]->setPosition(60, 90); }},
        {"card under stamp", [&] { cards[6]->setPosition(cards[7]->x() + 4, cards[7]->y() + 6); }},
        {"move stamped", [&] { cards[7]->setX(cards[7]->x() + 12); }},
        {"move again", [&] { cards[0]->setPosition(61, 91); }},
        {"subpixel", [&] { cards[0]->setX(61.5); }},
        {"rotate", [&] { cards[1]->setRotation(20); }},
        {"to front", [&] { st.setChildIndex(cards[3].get(), st.numChildren() - 1); }},
        {"hide", [&] { cards[7]->setVisible(false); }},
        {"show", [&] { cards[7]->setVisible(true); }},
        {"move shadowed", [&] { cards[2]->setPosition(100, 100); }},
        {"shadowed at the edge", [&] { cards[2]->setPosition(225, 140); }},
        {"shadowed further in", [&] { cards[2]->setPosition(215, 125); }},
        {"shadowed back", [&] { cards[2]->setPosition(100, 100); }},
        {"tint", [&] { tint.greenOffset = -60; cards[4]->setColorTransform(tint); }},
        {"move multiply", [&] { cards[5]->setX(cards[5]->x() - 30); }},
        {"move mask", [&] { maskShape->setX(maskShape->x() + 10); }},
        {"redraw child", [&] { static_cast<Shape&>(*cards[1]->getChildAt(0)).graphics().drawCircle(4, 4, 6); }},
        {"bitmap pixels", [&] { data->fillRect({0, 0, 6, 6}, 0xFF00FFFF); }},
        {"remove", [&] { st.removeChild(cards[0].get()); }},
        {"add back", [&] { st.addChildAt(cards[0], 1); cards[0]->setAlpha(0.5); }},
        {"nothing", [] {}},
        {"scroll rect", [&] { cards[3]->setScrollRect(Rect{5, 5, 20, 20}); }},
        {"scroll", [&] { cards[3]->setScrollRect(Rect{0, 10, 20, 20}); }},
        {"table", [&] { table->setAlpha(0.8); }},
    };
    struct Config {
        const char* name;
        bool caching;
        Matrix view;  // the host's scale and letterbox offset
        int w, h;
    };
    const Config configs[] = {
        {"cached", true, {}, 240, 160},
        {"uncached", false, {}, 240, 160},
        {"cached, scaled 1.5 with bars", true, Matrix::translation(20, 10) * Matrix::scaling(1.5, 1.5), 400, 260},
    };
    for (const Config& cfg : configs) {
        Renderer r;
        r.setCaching(cfg.caching);
        auto t = PixelBuffer::create(cfg.w, cfg.h, false, 0xFF000000);
        r.render(st, *t, cfg.view);
        for (int settle = 0; settle < 4; ++settle) r.render(st, *t, cfg.view);  // let static pictures form
        for (auto& [name, change] : steps) {
            change();
            r.render(st, *t, cfg.view);
            // The reference keeps no state at all between frames.
            auto expected = PixelBuffer::create(cfg.w, cfg.h, false, 0xFF000000u | st.color());
            drawDisplayObject(*expected, st, cfg.view);
            // Antialiased edges may move by a sample where an object is drawn
            // at another placement; stale or missing pixels differ by far more.
            PixelCompare cmp;
            cmp.tolerance = 16;
            auto res = cmp.compare(*t, *expected);
            EXPECT_TRUE(res.match) << cfg.name << ": " << name << ": " << res.message;
            if (!res.match) {
                const std::string base = std::string(HOGPILE_BINARY_DIR) + "/incremental_" + cfg.name;
                t->savePng(base + "_actual.png");
                expected->savePng(base + "_expected.png");
            }
            // Frames after a change settle into nothing to do.
            for (int settle = 0; settle < 4; ++settle) r.render(st, *t, cfg.view);
            EXPECT_TRUE(r.render(st, *t, cfg.view).empty()) << cfg.name << ": " << name;
            auto settled = cmp.compare(*t, *expected);
            EXPECT_TRUE(settled.match) << cfg.name << ", settled: " << name << ": " << settled.message;
        }
    }
}

}  // namespace
}  // namespace rt
