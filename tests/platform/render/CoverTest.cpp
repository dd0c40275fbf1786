// What an opaque drawing covers is not drawn, and every pixel stays as if it
// were: only covers that copy opaque pixels one for one count, and frames
// after a cover moves, hides or changes draw what it left bare.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "RenderTestUtil.h"
#include "platform/core/Bitmap.h"
#include "platform/render/Renderer.h"

namespace rt {
namespace {

using namespace rt::testing;

bool sameBytes(PixelBuffer& a, PixelBuffer& b) {
    cairo_surface_flush(a.surface());
    cairo_surface_flush(b.surface());
    if (a.width() != b.width() || a.height() != b.height()) return false;
    const int stride = cairo_image_surface_get_stride(a.surface());
    return std::memcmp(cairo_image_surface_get_data(a.surface()), cairo_image_surface_get_data(b.surface()),
                       static_cast<size_t>(stride) * a.height()) == 0;
}

// An opaque bitmap: it copies its pixels one for one where it is placed on whole pixels.
std::shared_ptr<Bitmap> opaqueBitmap(double x, double y, int w, int h, uint32_t argb = 0xFF3060C0) {
    auto bm = std::make_shared<Bitmap>(PixelBuffer::create(w, h, false, argb));
    bm->setPosition(x, y);
    return bm;
}

// A shape with antialiased round edges and a gradient: drawn, not copied.
std::shared_ptr<Sprite> roundThing(double x, double y) {
    auto s = std::make_shared<Sprite>();
    s->graphics().beginLinearGradientFill(0xC02020, 1, 0x20C020, 0.6, {0, 0, 30, 30});
    s->graphics().drawCircle(15, 15, 14);
    s->graphics().endFill();
    s->setPosition(x, y);
    return s;
}

struct Drawn {
    std::shared_ptr<PixelBuffer> pixels;
    RenderStats stats;
};

// One frame drawn from nothing, with or without covering.
Drawn drawFresh(Stage& stage, bool covering, int w = 160, int h = 120) {
    Renderer r;
    r.setCovering(covering);
    Drawn d{PixelBuffer::create(w, h, false, 0xFF000000), {}};
    r.render(stage, *d.pixels);
    d.stats = r.stats();
    return d;
}

TEST(Covers, WhatAnOpaqueBitmapHidesIsNotDrawnAndEveryPixelStays) {
    Scene scene(160, 120, 0x808080);
    Stage& st = scene.stage();
    auto under = std::make_shared<Sprite>();
    under->addChild(roundThing(30, 30));  // all under the cover
    under->addChild(roundThing(60, 40));
    st.addChild(under);
    auto half = roundThing(75, 60);  // half out from under it
    st.addChild(half);
    st.addChild(opaqueBitmap(20, 20, 80, 60));

    const Drawn off = drawFresh(st, false), on = drawFresh(st, true);
    EXPECT_TRUE(sameBytes(*on.pixels, *off.pixels));
    EXPECT_EQ(off.stats.objectsDrawn, 4u);
    EXPECT_EQ(off.stats.objectsCovered, 0u);
    EXPECT_EQ(on.stats.objectsDrawn, 2u) << "the half-covered shape and the cover";
    EXPECT_EQ(on.stats.objectsCovered, 1u) << "the container under it, once";
}

TEST(Covers, AnExactDrawingPartlyCoveredAndTheStageColourShowOnlyWhereNothingCovers) {
    Scene scene(160, 120, 0x40A040);
    Stage& st = scene.stage();
    // Exact drawings under exact covers: the lower one is clipped to what shows.
    auto lower = std::make_shared<Bitmap>(PixelBuffer::create(100, 80, true, 0x80FF0000));
    lower->setPosition(10, 10);
    st.addChild(lower);
    st.addChild(opaqueBitmap(0, 0, 160, 50));  // the top: hides the lower's upper part
    st.addChild(opaqueBitmap(0, 90, 160, 30, 0xFFC0C000));
    st.addChild(roundThing(120, 50));
    const Drawn off = drawFresh(st, false), on = drawFresh(st, true);
    EXPECT_TRUE(sameBytes(*on.pixels, *off.pixels));
    EXPECT_EQ(on.stats.objectsDrawn, off.stats.objectsDrawn);

    // Covered all over, the stage colour is not needed anywhere.
    st.addChild(opaqueBitmap(0, 0, 160, 120, 0xFF102030));
    const Drawn offAll = drawFresh(st, false), onAll = drawFresh(st, true);
    EXPECT_TRUE(sameBytes(*onAll.pixels, *offAll.pixels));
    EXPECT_EQ(onAll.stats.objectsDrawn, 1u);
}

// A drawing that is not an exact copy of opaque pixels, or that is not
// drawn as it is, hides nothing.
TEST(Covers, OnlyPlainOpaqueCopiesCover) {
    struct Case {
        const char* name;
        std::function<void(Bitmap& cover, Sprite& holder, Stage& stage)> make;
    };
    const std::vector<Case> cases = {
        {"partly transparent pixels",
         [](Bitmap& c, Sprite&, Stage&) { c.setBitmapData(PixelBuffer::create(80, 60, true, 0xFF3060C0)); }},
        {"alpha", [](Bitmap& c, Sprite&, Stage&) { c.setAlpha(0.99); }},
        {"alpha of its container", [](Bitmap&, Sprite& h, Stage&) { h.setAlpha(0.5); }},
        {"colour transform",
         [](Bitmap& c, Sprite&, Stage&) {
             ColorTransform t;
             t.redMultiplier = 0.5;
             c.setColorTransform(t);
         }},
        {"blend", [](Bitmap& c, Sprite&, Stage&) { c.setBlendMode(BlendMode::Multiply); }},
        {"filter", [](Bitmap& c, Sprite&, Stage&) { c.setFilters({GlowFilter{}}); }},
        {"mask",
         [](Bitmap& c, Sprite&, Stage& st) {
             auto m = rectShape(25, 25, 60, 50, 0);
             st.addChild(m);
             c.setMask(m);
         }},
        {"scaled", [](Bitmap& c, Sprite&, Stage&) { c.setScale(1.25); }},
        {"turned", [](Bitmap& c, Sprite&, Stage&) { c.setRotation(3); }},
        {"between pixels, unsnapped",
         [](Bitmap& c, Sprite&, Stage&) {
             c.setPixelSnapping(PixelSnapping::Never);
             c.setX(20.5);
         }},
        {"under a scroll rectangle", [](Bitmap&, Sprite& h, Stage&) { h.setScrollRect(Rect{0, 0, 60, 50}); }},
    };
    for (const Case& c : cases) {
        Scene scene(160, 120, 0x808080);
        Stage& st = scene.stage();
        st.addChild(roundThing(30, 30));
        auto holder = std::make_shared<Sprite>();
        auto cover = opaqueBitmap(20, 20, 80, 60);
        holder->addChild(cover);
        st.addChild(holder);
        c.make(*cover, *holder, st);
        const Drawn off = drawFresh(st, false), on = drawFresh(st, true);
        EXPECT_TRUE(sameBytes(*on.pixels, *off.pixels)) << c.name;
        EXPECT_EQ(on.stats.objectsCovered, 0u) << c.name;
        EXPECT_EQ(on.stats.objectsDrawn, off.stats.objectsDrawn) << c.name;
    }
}

// Frames after the first: what a cover leaves bare as it moves, hides,
// fades or turns is drawn again.
TEST(Covers, FramesAfterACoverChangesMatchFramesFromNothing) {
    Scene scene(200, 140, 0xEEEEEE);
    Stage& st = scene.stage();
    auto table = opaqueBitmap(0, 60, 200, 80, 0xFF206020);
    st.addChild(table);
    std::vector<std::shared_ptr<Sprite>> things;
    for (int i = 0; i < 5; ++i) {
        things.push_back(roundThing(10 + i * 36, 70 + (i % 2) * 20));
        st.addChild(things.back());
    }
    auto shadowed = roundThing(100, 20);
    shadowed->setFilters({DropShadowFilter{}});
    st.addChild(shadowed);
    auto card = opaqueBitmap(5, 65, 60, 70, 0xFFF0F0F0);
    st.addChild(card);

    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"cover moves away", [&] { card->setPosition(120, 10); }},
        {"over the filtered one", [&] { card->setPosition(95, 12); }},
        {"a pixel on", [&] { card->setX(96); }},
        {"between pixels", [&] { card->setX(96.5); }},
        {"back on the table", [&] { card->setPosition(40, 62); }},
        {"hidden", [&] { card->setVisible(false); }},
        {"shown", [&] { card->setVisible(true); }},
        {"faded", [&] { card->setAlpha(0.5); }},
        {"opaque again", [&] { card->setAlpha(1); }},
        {"turned", [&] { card->setRotation(10); }},
        {"straight", [&] { card->setRotation(0); }},
        {"its pixels change", [&] { card->bitmapData()->fillRect({0, 0, 20, 20}, 0xFF000000); }},
        {"a covered thing moves", [&] { things[1]->setX(things[1]->x() + 3); }},
        {"the table goes", [&] { st.removeChild(table.get()); }},
        {"and comes back", [&] { st.addChildAt(table, 0); }},
        {"nothing", [] {}},
    };
    for (const bool caching : {true, false}) {
        // The same frames drawn with and without covering: the same
        // rectangles are redrawn, and must come out the same.
        Renderer on, off;
        off.setCovering(false);
        on.setCaching(caching);
        off.setCaching(caching);
        auto tOn = PixelBuffer::create(200, 140, false, 0xFF000000), tOff = PixelBuffer::create(200, 140, false, 0xFF000000);
        for (int settle = 0; settle < 4; ++settle) {
            on.render(st, *tOn);
            off.render(st, *tOff);
        }
        ASSERT_TRUE(sameBytes(*tOn, *tOff));
        for (auto& [name, change] : steps) {
            change();
            on.render(st, *tOn);
            off.render(st, *tOff);
            EXPECT_TRUE(sameBytes(*tOn, *tOff)) << name << (caching ? " (cached)" : " (uncached)");
        }
        EXPECT_GT(on.stats().objectsCovered, 0u);
        EXPECT_EQ(off.stats().objectsCovered, 0u);
        card->setPosition(5, 65);
    }
}

}  // namespace
}  // namespace rt
