// Frame costs of the real play screen mid-round: Hogpile launched offline
// on the built main art (standard edition, 760 x 540), Play Now pressed on
// the player screen (which goes; the board is made by realInit), the first
// round dealt and fourteen cards placed, drawn by the
// renderer into a target of the stage's size, beside a plain cairo drawing
// of the same scene in the same run.
//
//   BM_PlayScreenFullRedraw               everything drawn from nothing (no records, no kept
//                                         pictures: every object drawn, every filter run)
//   BM_PlayScreenFullRedrawKeptPictures   the whole target redrawn, kept pictures reused
//   BM_PlayScreenUnchangedFrame           nothing changed
//   BM_PlayScreenFlyingCard               the up card flying across the table, a step a frame
//   BM_PlayScreenPlainCairoDrawing        the same pictures at the same places by bare cairo calls
//
// Goals: a full redraw no slower than the plain drawing, an unchanged frame
// at most 1 % and a flying card at most 10 % of a full redraw. The drawings'
// rasters belong to the art, not to the renderer: they are made before any
// of these runs and every one of them paints from them.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/host/HostOptions.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/render/Renderer.h"
#include "platform/services/AppFolders.h"
#include "LaunchedGame.h"
#include "rounds/cardSpr.h"
#include "rounds/fpClient.h"
#include "shell/Hogpile.h"

namespace {

namespace fs = std::filesystem;

// A launched game in the middle of its first round. Made once per run.
struct MidRound : benchgame::LaunchedGame {
    fpClient* engine = nullptr;
    std::shared_ptr<cardSpr> flyer;  // the up card on the deal place
    std::string broken;

    MidRound() : LaunchedGame("hogpile-render-bench") {
        // The player screen comes up after the hand-over.
        for (int i = 0; i < 2000 && !app->welc; ++i) runtime->advance(10);
        if (!app->handedOver() || !app->welc) {
            broken = "the start-up chain did not reach the player screen";
            return;
        }
        // As the welcome screen's Play Now button does: the screen goes,
        // the board is made by realInit.
        app->onPlayNow();
        engine = app->liveEngine();
        if (!engine) {
            broken = "realInit made no round engine";
            return;
        }
        if (app->welc) {
            broken = "the player screen still stands over the board";
            return;
        }
        engine->interMouseDown();
        run(2460);
        const char* keys[] = {"1", "2", "3", "4"};
        for (int i = 0; i < 14; ++i) {
            app->fpOnKey(keys[i % 4]);
            run(400);
        }
        if (engine->currDealerCard >= 0 && engine->currDealerCard < static_cast<int>(engine->cardSprites.size()))
            flyer = engine->cardSprites[engine->currDealerCard];
        if (!flyer) broken = "no up card on the deal place";
    }
};

MidRound& midRound() {
    static MidRound scene;
    return scene;
}

// The renderer and its target, drawn once so that later frames start from
// a drawn screen.
struct Frames {
    rt::Renderer renderer;
    std::shared_ptr<rt::PixelBuffer> target;
    explicit Frames(rt::Stage& stage)
        : target(rt::PixelBuffer::create(static_cast<int>(stage.stageWidth()), static_cast<int>(stage.stageHeight()),
                                         false, 0xFF000000u)) {
        benchgame::drawStandingScreen(renderer, stage, *target);
        renderer.resetStats();
    }
    void frame(rt::Stage& stage) { benchmark::DoNotOptimize(renderer.render(stage, *target)); }
};

bool ready(benchmark::State& state) {
    if (!midRound().broken.empty()) {
        state.SkipWithError(midRound().broken.c_str());
        return false;
    }
    return true;
}

void perFrame(benchmark::State& state, const rt::Renderer& r) {
    const auto& st = r.stats();
    const double frames = std::max<double>(1, static_cast<double>(st.frames));
    state.counters["drawn/frame"] = static_cast<double>(st.objectsDrawn) / frames;
    state.counters["pictures/frame"] = static_cast<double>(st.cacheHits) / frames;
    state.counters["filterWork/frame"] = static_cast<double>(st.filterWork) / frames;
    state.counters["colourPasses/frame"] = static_cast<double>(st.colourPasses) / frames;
}

// The whole target drawn each frame, after `forget` told the renderer
// what to let go of.
void wholeFrames(benchmark::State& state, void (*forget)(rt::Renderer&)) {
    if (!ready(state)) return;
    Frames f(midRound().stage());
    for (auto _ : state) {
        forget(f.renderer);
        f.frame(midRound().stage());
    }
    perFrame(state, f.renderer);
}

void BM_PlayScreenFullRedraw(benchmark::State& state) {
    wholeFrames(state, [](rt::Renderer& r) { r.reset(); });
}
BENCHMARK(BM_PlayScreenFullRedraw)->Unit(benchmark::kMillisecond);

void BM_PlayScreenFullRedrawKeptPictures(benchmark::State& state) {
    wholeFrames(state, [](rt::Renderer& r) { r.invalidateAll(); });
}
BENCHMARK(BM_PlayScreenFullRedrawKeptPictures)->Unit(benchmark::kMillisecond);

void BM_PlayScreenUnchangedFrame(benchmark::State& state) {
    if (!ready(state)) return;
    Frames f(midRound().stage());
    for (auto _ : state) f.frame(midRound().stage());
    perFrame(state, f.renderer);
}
BENCHMARK(BM_PlayScreenUnchangedFrame)->Unit(benchmark::kMillisecond);

void BM_PlayScreenFlyingCard(benchmark::State& state) {
    if (!ready(state)) return;
    MidRound& m = midRound();
    cardSpr& card = *m.flyer;
    const rt::Point home = card.getPosition();
    // On top while it flies, as a flight puts it.
    const int priority = card.getPriority();
    card.setPriority(cardSpr::kTopPriority);
    Frames f(m.stage());
    int step = 0;
    for (auto _ : state) {
        // From the deal place to the far pile and back, whole pixels a step
        // as a flight moves it: a 300 ms flight is about twenty frames.
        const int t = step++ % 40;
        const int d = t < 20 ? t : 40 - t;
        card.setPositionXY(static_cast<int>(home.x) - d * 14, static_cast<int>(home.y) + d * 9);
        f.frame(m.stage());
    }
    perFrame(state, f.renderer);
    card.setPositionXY(static_cast<int>(home.x), static_cast<int>(home.y));
    card.setPriority(priority);
}
BENCHMARK(BM_PlayScreenFlyingCard)->Unit(benchmark::kMillisecond);

// For comparison: the same scene by plain cairo calls, object by object:
// what shows (visible, not a mask, not fully transparent), each drawing's
// own pictures (the drawings' rasters as the renderer paints them) at its
// place, alpha through a group, scroll rectangles as clips; no filters,
// colour transforms, masks, records or kept pictures.
void plainDraw(cairo_t* cr, const rt::DisplayObject& o, const rt::Matrix& parent, const rt::IRect& view) {
    if (!o.visible() || o.isMask() || o.alpha() <= 0) return;
    const rt::Matrix m = parent * o.matrix();
    const bool faded = o.alpha() < 1;
    if (faded) cairo_push_group(cr);
    cairo_save(cr);
    rt::Matrix content = m;
    if (const auto& sr = o.scrollRect()) {
        cairo_matrix_t cm;
        cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
        cairo_set_matrix(cr, &cm);
        cairo_rectangle(cr, 0, 0, sr->width, sr->height);
        cairo_identity_matrix(cr);
        cairo_clip(cr);
        content = m * rt::Matrix::translation(-sr->x, -sr->y);
    }
    {
        cairo_matrix_t cm;
        cairo_matrix_init(&cm, content.a, content.b, content.c, content.d, content.tx, content.ty);
        cairo_save(cr);
        cairo_set_matrix(cr, &cm);
        rt::RenderContext ctx{cr, 1, view.width, view.height};
        o.renderContent(ctx);
        cairo_restore(cr);
    }
    std::vector<rt::DisplayObject*> kids;
    o.collectRenderChildren(kids);
    for (auto* k : kids) plainDraw(cr, *k, content, view);
    cairo_restore(cr);
    if (faded) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, o.alpha());
    }
}

void BM_PlayScreenPlainCairoDrawing(benchmark::State& state) {
    if (!ready(state)) return;
    rt::Stage& stage = midRound().stage();
    Frames f(stage);  // the drawings' rasters are made, as for the renderer
    const rt::IRect view = f.target->rect();
    const uint32_t c = stage.color();
    for (auto _ : state) {
        rt::CairoPtr cr(cairo_create(f.target->surface()));
        cairo_set_tolerance(cr.get(), 0.2);  // as the renderer draws curves
        cairo_set_source_rgb(cr.get(), ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
        cairo_paint(cr.get());
        plainDraw(cr.get(), stage, {}, view);
    }
}
BENCHMARK(BM_PlayScreenPlainCairoDrawing)->Unit(benchmark::kMillisecond);

}  // namespace
