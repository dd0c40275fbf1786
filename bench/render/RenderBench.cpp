// Frame costs of the renderer on a play-screen-like scene at 760 x 540:
// about 60 clips and bitmaps, 54 cards of 60 x 84 (rounded rectangles with
// glyph-like shapes), 20 text fields and 4 filtered objects.
//
//   BM_FullRedraw               everything drawn from nothing (no records, no kept pictures)
//   BM_FullRedrawKeptPictures   the whole target redrawn, kept pictures reused
//   BM_UnchangedFrame           nothing changed
//   BM_MovingCard               one card moves by a pixel each frame (a drag)
//   BM_PlainCairoDrawing        for comparison: the scene drawn by bare cairo calls
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Bitmap.h"
#include "platform/core/Clock.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"
#include "platform/render/Renderer.h"
#include "platform/text/TextField.h"

namespace {

using namespace rt;

// Glyph-like filled outlines (a rank letter and a suit mark), as text and
// art draw them: fills, not strokes.
void glyph(Graphics& g, double x, double y, double s, uint32_t rgb, int seed) {
    g.beginFill(rgb);
    g.moveTo(x, y + 12 * s);
    g.lineTo(x + 3 * s, y);
    g.lineTo(x + 5 * s, y);
    g.lineTo(x + 8 * s, y + 12 * s);
    g.lineTo(x + 6 * s, y + 12 * s);
    g.curveTo(x + 4 * s, y + (4 + seed % 3) * s, x + 2 * s, y + 12 * s);
    g.lineTo(x, y + 12 * s);
    g.endFill();
    g.beginFill(rgb);
    g.drawCircle(x + 4 * s, y + 18 * s, 2.5 * s);
    g.moveTo(x + 1 * s, y + 20 * s);
    g.lineTo(x + 4 * s, y + 25 * s);
    g.lineTo(x + 7 * s, y + 20 * s);
    g.endFill();
}

std::shared_ptr<Sprite> makeCard(int i) {
    auto card = std::make_shared<Sprite>();
    auto& g = card->graphics();
    g.lineStyle(1, 0x333333);
    g.beginFill(0xFFFFFF);
    g.drawRoundRect(0, 0, 60, 84, 10);
    g.endFill();
    const uint32_t ink = i % 2 ? 0xC01010 : 0x101010;
    auto corner = std::make_shared<Shape>();
    glyph(corner->graphics(), 5, 5, 1.0, ink, i);
    card->addChild(corner);
    auto pip = std::make_shared<Shape>();
    glyph(pip->graphics(), 22, 18, 1.6, ink, i + 1);
    card->addChild(pip);
    auto corner2 = std::make_shared<Shape>();
    glyph(corner2->graphics(), 0, 0, 1.0, ink, i + 2);
    corner2->setRotation(180);
    corner2->setPosition(55, 79);
    card->addChild(corner2);
    return card;
}

std::shared_ptr<PixelBuffer> noise(int w, int h, uint32_t seed) {
    auto b = PixelBuffer::create(w, h, true, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const uint32_t v = (seed >> 24) & 0x3F;
            b->setPixel32(x, y, 0xFF000000u | ((0x40 + v) << 16) | ((0x80 + v) << 8) | (0x30 + v / 2));
        }
    return b;
}

struct PlayScene {
    Runtime runtime{std::make_unique<ManualClock>()};
    Renderer renderer;
    std::shared_ptr<PixelBuffer> target = PixelBuffer::create(760, 540, false, 0xFF000000);
    std::vector<std::shared_ptr<Sprite>> cards;
    int objects = 0;

    PlayScene() {
        Stage& st = runtime.stage();
        st.setStageSize(760, 540);
        st.setColor(0x1A3A1A);
        // Table: a background bitmap and clips for the frame and panels.
        auto table = std::make_shared<Bitmap>(noise(760, 540, 7));
        st.addChild(table);
        objects++;
        for (int i = 0; i < 30; ++i) {
            auto clip = std::make_shared<MovieClip>();
            auto& g = clip->graphics();
            g.beginLinearGradientFill(0x806040, 1, 0x403020, 1, {0, 0, 70, 30});
            g.drawRoundRect(0, 0, 70, 30, 8);
            g.endFill();
            g.lineStyle(1, 0xE0C080);
            g.drawRoundRect(2, 2, 66, 26, 6);
            clip->setPosition(10 + (i % 10) * 75, i < 10 ? 5 : (i < 20 ? 470 : 505));
            st.addChild(clip);
            objects++;
        }
        for (int i = 0; i < 29; ++i) {
            auto icon = std::make_shared<Bitmap>(noise(24, 24, 100 + i));
            icon->setPosition(20 + (i % 15) * 48, i < 15 ? 40 : 430);
            st.addChild(icon);
            objects++;
        }
        // Nine piles of six overlapping cards.
        for (int i = 0; i < 54; ++i) {
            auto card = makeCard(i);
            card->setPosition(40 + (i / 6) * 76, 80 + (i % 6) * 22);
            st.addChild(card);
            cards.push_back(card);
            objects++;
        }
        // Twenty labels: real text fields.
        for (int i = 0; i < 20; ++i) {
            auto tf = std::make_shared<TextField>();
            tf->setDefaultTextFormat(TextFormat("Arial", 12 + (i % 3) * 2, 0xFFFFE0));
            tf->setAutoSize(TextFieldAutoSize::Left);
            tf->setText("Score " + std::to_string(1000 + i * 37));
            tf->setPosition(20 + (i % 5) * 150, 330 + (i / 5) * 24);
            st.addChild(tf);
            objects++;
        }
        // Four filtered objects: a glowing button, a shadowed panel, an inner
        // shadowed score box and a blurred decoration.
        auto button = std::make_shared<Sprite>();
        button->graphics().beginFill(0x3070D0);
        button->graphics().drawRoundRect(0, 0, 120, 36, 12);
        button->setPosition(620, 300);
        GlowFilter glow;
        glow.color = 0xFFE060;
        button->setFilters({glow});
        auto panel = std::make_shared<Sprite>();
        panel->graphics().beginFill(0xF0E8D0);
        panel->graphics().drawRoundRect(0, 0, 140, 90, 10);
        panel->setPosition(600, 80);
        DropShadowFilter ds;
        ds.distance = 5;
        ds.blurX = ds.blurY = 6;
        ds.alpha = 0.6;
        panel->setFilters({ds});
        auto score = std::make_shared<Sprite>();
        score->graphics().beginFill(0x202020);
        score->graphics().drawRoundRect(0, 0, 110, 40, 8);
        score->setPosition(620, 200);
        DropShadowFilter inner;
        inner.inner = true;
        score->setFilters({inner});
        auto deco = std::make_shared<Shape>();
        deco->graphics().beginFill(0xFFFFFF, 0.6);
        deco->graphics().drawEllipse(0, 0, 90, 30);
        deco->setPosition(640, 380);
        BlurFilter blur;
        blur.blurX = blur.blurY = 8;
        blur.quality = 2;
        deco->setFilters({blur});
        for (auto o : std::vector<DisplayObjectPtr>{button, panel, score, deco}) {
            st.addChild(o);
            objects++;
        }
        // The dragged card is on top, as a drag would put it.
        st.setChildIndex(cards.back().get(), st.numChildren() - 1);
        renderer.render(st, *target);
    }

    Stage& stage() { return runtime.stage(); }
    void frame() { benchmark::DoNotOptimize(renderer.render(stage(), *target)); }
};

void BM_FullRedraw(benchmark::State& state) {
    PlayScene s;
    for (auto _ : state) {
        s.renderer.reset();
        s.frame();
    }
    state.counters["objects"] = s.objects;
    state.counters["drawn/frame"] = benchmark::Counter(static_cast<double>(s.renderer.stats().objectsDrawn) / s.renderer.stats().frames);
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

void BM_FullRedrawKeptPictures(benchmark::State& state) {
    PlayScene s;
    for (int i = 0; i < 5; ++i) { s.renderer.invalidateAll(); s.frame(); }
    s.renderer.resetStats();
    for (auto _ : state) {
        s.renderer.invalidateAll();
        s.frame();
    }
    const auto& st = s.renderer.stats();
    state.counters["drawn/frame"] = benchmark::Counter(static_cast<double>(st.objectsDrawn) / st.frames);
    state.counters["pictures/frame"] = benchmark::Counter(static_cast<double>(st.cacheHits) / st.frames);
}
BENCHMARK(BM_FullRedrawKeptPictures)->Unit(benchmark::kMillisecond);

void BM_UnchangedFrame(benchmark::State& state) {
    PlayScene s;
    for (auto _ : state) s.frame();
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMillisecond);

void BM_MovingCard(benchmark::State& state) {
    PlayScene s;
    auto& card = *s.cards.back();
    const double x0 = card.x(), y0 = card.y();
    int step = 0;
    for (auto _ : state) {
        // Back and forth across the table, a pixel a frame.
        const int t = step++ % 400;
        const int d = t < 200 ? t : 400 - t;
        card.setPosition(x0 - 200 + d * 2, y0 + d / 2);
        s.frame();
    }
    const auto& st = s.renderer.stats();
    state.counters["drawn/frame"] = benchmark::Counter(static_cast<double>(st.objectsDrawn) / st.frames);
}
BENCHMARK(BM_MovingCard)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// For comparison: the same scene drawn by plain cairo calls, object by object,
// with no filters, colour work, records or caching, at the renderer's curve
// tolerance.
void plainDraw(cairo_t* cr, DisplayObject& o, const Matrix& parent) {
    const Matrix m = parent * o.matrix();
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_save(cr);
    cairo_set_matrix(cr, &cm);
    RenderContext ctx{cr, 1};
    o.renderContent(ctx);
    cairo_restore(cr);
    std::vector<DisplayObject*> kids;
    o.collectRenderChildren(kids);
    for (auto* k : kids) plainDraw(cr, *k, m);
}

void BM_PlainCairoDrawing(benchmark::State& state) {
    PlayScene s;
    for (auto _ : state) {
        CairoPtr cr(cairo_create(s.target->surface()));
        cairo_set_tolerance(cr.get(), 0.2);  // as the renderer draws curves
        cairo_set_source_rgb(cr.get(), 0.1, 0.23, 0.1);
        cairo_paint(cr.get());
        plainDraw(cr.get(), s.stage(), {});
    }
}
BENCHMARK(BM_PlainCairoDrawing)->Unit(benchmark::kMillisecond);

}  // namespace
