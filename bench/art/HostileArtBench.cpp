// Hostile art movies, each loaded, instanced onto a 760 x 540 stage and
// drawn for one frame, from bytes to pixels:
//   BM_SharedDrawing  1024 drawing symbols over one 20000 x 20000 SVG, each shown at 1 %
//   BM_SharedPicture  1024 bitmap symbols over one 2048 x 2048 PNG
//   BM_CappedFilters  eight drawings blurred by 255 at quality 15, and a
//                     blur and a glow at their caps on a placement scaled by 10000
// Each should finish within a second and stay within the movie's picture
// budget and the renderer's picture budget. The counters report the
// movie's decoded bytes, the renderer's kept bytes, the frame's filter
// work, the frames the renderer needs to catch up on what the budget put
// off, and the process's peak resident size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/art/ArtMovie.h"
#include "platform/art/format/Container.h"
#include "platform/art/format/Manifest.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/render/Renderer.h"

using namespace rt::art;

namespace {

constexpr int kSymbols = 1024;

Bytes pack(Movie& m, Entries assets) {
    m.reindex();
    const std::string text = writeManifest(m);
    assets[kManifestName] = Bytes(text.begin(), text.end());
    Bytes zip;
    writeContainer(assets, zip, nullptr);
    return zip;
}

Bytes textBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A root clip "scene" placing the given symbols, one layer each.
Symbol sceneOf(const std::vector<Key>& keys) {
    Symbol scene;
    scene.name = "scene";
    scene.exported = true;
    scene.kind = SymbolKind::Clip;
    int inst = 0;
    for (const Key& k : keys) {
        Layer l;
        l.name = "l" + std::to_string(inst);
        Key placed = k;
        placed.inst = ++inst;
        l.keys.push_back(placed);
        scene.clip.layers.push_back(l);
    }
    return scene;
}

Key keyOf(const std::string& symbol, double x, double y, double scale = 1) {
    Key k;
    k.symbol = symbol;
    k.xf.x = x;
    k.xf.y = y;
    k.xf.scaleX = k.xf.scaleY = scale;
    return k;
}

// kSymbols symbols of one kind over one asset entry, and a scene placing
// symbol i where `at(name, i)` says.
Movie sharedAsset(SymbolKind kind, const std::string& src, const std::function<Key(const std::string&, int)>& at) {
    Movie m;
    std::vector<Key> keys;
    for (int i = 0; i < kSymbols; ++i) {
        Symbol s;
        s.name = "s" + std::to_string(i);
        s.kind = kind;
        s.asset.src = src;
        m.symbols.push_back(s);
        keys.push_back(at(s.name, i));
    }
    m.symbols.push_back(sceneOf(keys));
    return m;
}

Bytes sharedDrawingMovie() {
    const std::string src = "svg/big.svg";
    Movie m = sharedAsset(SymbolKind::Drawing, src, [](const std::string& name, int i) {
        return keyOf(name, (i % 32) * 22, (i / 32) * 16, 0.01);
    });
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20000\" height=\"20000\">"
                            "<circle cx=\"10000\" cy=\"10000\" r=\"9000\" fill=\"#3C8D2F\" stroke=\"#12330E\" "
                            "stroke-width=\"400\"/></svg>";
    return pack(m, {{src, textBytes(svg)}});
}

Bytes sharedPictureMovie() {
    const std::string src = "img/big.png";
    Movie m = sharedAsset(SymbolKind::Bitmap, src, [](const std::string& name, int i) {
        return keyOf(name, -(i % 32) * 40, -(i / 32) * 40);
    });
    auto png = rt::PixelBuffer::create(2048, 2048, true, 0xFF8A5A2Bu)->encodePng();
    return pack(m, {{src, png}});
}

Filter capFilter(const std::string& type) {
    Filter f;
    f.type = type;
    f.blurX = f.blurY = 255;
    f.quality = 15;
    f.strength = 2;
    f.color = 0xFFD23F;
    return f;
}

Bytes cappedFiltersMovie() {
    Movie m;
    Symbol d;
    d.name = "card";
    d.kind = SymbolKind::Drawing;
    d.asset.src = "svg/card.svg";
    m.symbols.push_back(d);
    std::vector<Key> keys;
    for (int i = 0; i < 8; ++i) {
        Key k = keyOf("card", 40 + (i % 4) * 180, 60 + (i / 4) * 260);
        k.filters = {capFilter("blur")};
        keys.push_back(k);
    }
    Key huge = keyOf("card", 100, 100, 1e4);
    huge.filters = {capFilter("blur"), capFilter("glow")};
    keys.push_back(huge);
    m.symbols.push_back(sceneOf(keys));
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"160\"><rect x=\"2\" "
                            "y=\"2\" width=\"116\" height=\"156\" rx=\"10\" fill=\"#FFFFFF\" stroke=\"#222222\" "
                            "stroke-width=\"3\"/></svg>";
    return pack(m, {{"svg/card.svg", textBytes(svg)}});
}

double peakRssMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// From bytes to the first frame on the stage; then the frames the renderer
// needs to catch up, outside the timing.
void loadAndDraw(benchmark::State& state, const Bytes& bytes) {
    rt::Log::setEchoToStderr(false);
    rt::RenderStats last;
    uint64_t movieBytes = 0, movieBudget = 0, kept = 0, keptBudget = 0;
    int catchUp = 0;
    for (auto _ : state) {
        rt::Runtime runtime(std::make_unique<rt::ManualClock>());
        runtime.stage().setStageSize(760, 540);
        auto target = rt::PixelBuffer::create(760, 540, false, 0xFF000000);
        rt::Renderer renderer;
        auto movie = rt::ArtMovie::load(bytes.data(), bytes.size(), "hostile.reel");
        if (!movie) {
            state.SkipWithError("load failed");
            return;
        }
        auto scene = movie->create("scene");
        if (!scene) {
            state.SkipWithError("no scene");
            return;
        }
        runtime.stage().addChild(scene);
        renderer.render(runtime.stage(), *target);
        state.PauseTiming();
        last = renderer.stats();
        movieBytes = movie->pictureBytes();
        movieBudget = movie->pictureBudget();
        kept = renderer.pictureBytes();
        keptBudget = renderer.pictureBudget();
        for (catchUp = 0; catchUp < 100 && !renderer.render(runtime.stage(), *target).empty();) ++catchUp;
        state.ResumeTiming();
    }
    rt::Log::setEchoToStderr(true);
    if (movieBytes > movieBudget || kept > keptBudget) state.SkipWithError("past a memory budget");
    state.counters["movieMiB"] = static_cast<double>(movieBytes) / (1 << 20);
    state.counters["keptMiB"] = static_cast<double>(kept) / (1 << 20);
    state.counters["filterWorkM"] = static_cast<double>(last.filterWork) / 1e6;
    state.counters["degraded"] = static_cast<double>(last.filtersDegraded);
    state.counters["catchUpFrames"] = catchUp;
    state.counters["peakRssMiB"] = peakRssMiB();
}

void BM_SharedDrawing(benchmark::State& state) {
    static const Bytes b = sharedDrawingMovie();
    loadAndDraw(state, b);
}
BENCHMARK(BM_SharedDrawing)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SharedPicture(benchmark::State& state) {
    static const Bytes b = sharedPictureMovie();
    loadAndDraw(state, b);
}
BENCHMARK(BM_SharedPicture)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CappedFilters(benchmark::State& state) {
    static const Bytes b = cappedFiltersMovie();
    loadAndDraw(state, b);
}
BENCHMARK(BM_CappedFilters)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
