// Loading a movie of 300 symbols and creating 100 instances from it.
#include <benchmark/benchmark.h>

#include "platform/art/ArtMovie.h"
#include "platform/art/format/Container.h"
#include "platform/art/format/Manifest.h"
#include "platform/core/Log.h"

using namespace rt::art;

namespace {

// 100 drawings, 50 text fields and 150 clips: each clip has a tweened
// layer, a masked layer, a text field, and from the 50th on a nested clip.
Bytes makeMovie() {
    Movie m;
    Entries assets;
    for (int i = 0; i < 100; ++i) {
        Symbol d;
        d.name = "d" + std::to_string(i);
        d.kind = SymbolKind::Drawing;
        d.asset.src = "svg/" + d.name + ".svg";
        std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" height=\"40\"><rect x=\"1\" y=\"1\" "
                          "width=\"58\" height=\"38\" rx=\"8\" fill=\"#F2C46D\" stroke=\"#8A5A2B\" stroke-width=\"" +
                          std::to_string(1 + i % 4) + "\"/></svg>";
        // The entry is stored under the same path the symbol holds in asset.src, so the manifest
        // and the container agree on where the drawing is. Stroke widths run from 1 to 4 (i = 7
        // gives 4), and each drawing has an entry of its own.
        assets[d.asset.src] = Bytes(svg.begin(), svg.end());
        m.symbols.push_back(d);
    }
    for (int i = 0; i < 50; ++i) {
        Symbol t;
        t.name = "t" + std::to_string(i);
        t.kind = SymbolKind::Text;
        t.text.text = "Text " + std::to_string(i);
        t.text.regKey = "IDS_T" + std::to_string(i);
        m.symbols.push_back(t);
    }
    for (int i = 0; i < 150; ++i) {
        Symbol c;
        c.name = "c" + std::to_string(i);
        c.exported = true;
        c.kind = SymbolKind::Clip;
        c.clip.frames = 24;
        c.clip.labels = {{"labA", 1}, {"labE", 24}};
        Layer mask;
        mask.name = "mask";
        mask.isMask = true;
        Key mk;
        // The mask takes the drawing after the one the body uses, wrapping at the end: clip 99 is
        // masked by d0 and shows d99.
        mk.symbol = "d" + std::to_string((i + 1) % 100);
        mk.inst = 1;
        mask.keys.push_back(mk);
        Layer body;
        body.name = "body";
        body.mask = "mask";
        Key a;
        a.symbol = "d" + std::to_string(i % 100);
        a.name = "face_mc";
        a.inst = 2;
        a.tween = true;
        // The copy keeps the symbol, the instance name, inst 2 and the tween flag, so both keys
        // describe the same placed object and differ just in frame, x and alpha.
        Key b = a;
        b.frame = 12;
        b.xf.x = 40;
        b.alpha = 0.5;
        Key e;
        // Unlike a and b, this key names no symbol.
        e.frame = 20;
        body.keys = {a, b, e};
        Layer text;
        text.name = "text";
        Key tk;
        tk.symbol = "t" + std::to_string(i % 50);
        tk.name = "label_txt";
        tk.inst = 3;
        text.keys.push_back(tk);
        c.clip.layers = {mask, body, text};
        if (i >= 50) {
            Layer nested;
            nested.name = "nested";
            Key nk;
            // The index points 50 back, to a clip already made, so the nesting can't form a cycle.
            // It can chain, though: c149 holds c99, which holds c49, and c49 has no nested layer.
            nk.symbol = "c" + std::to_string(i - 50);
            nk.name = "inner_mc";
            nk.inst = 4;
            nested.keys.push_back(nk);
            c.clip.layers.push_back(nested);
        }
        m.symbols.push_back(c);
    }
    // Indexing waits until the last symbol is in, because the loops above push straight into the
    // vector.
    m.reindex();
    std::string text = writeManifest(m);
    assets[kManifestName] = Bytes(text.begin(), text.end());
    Bytes zip;
    writeContainer(assets, zip, nullptr);
    return zip;
}

const Bytes& movieBytes() {
    // Built on the first call and kept; the benchmarks call this before their timed loops, so
    // making the movie isn't measured.
    static const Bytes b = makeMovie();
    return b;
}

void BM_LoadMovie300(benchmark::State& state) {
    const Bytes& b = movieBytes();
    for (auto _ : state) {
        auto m = rt::ArtMovie::load(b.data(), b.size(), "bench.reel");
        if (!m) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(m);
    }
    // The rate counts the packed container's bytes, not the size of what is unpacked from it.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}
BENCHMARK(BM_LoadMovie300)->Unit(benchmark::kMicrosecond);

// 100 instances of a movie already in use (drawings parsed once before).
void BM_Create100Instances(benchmark::State& state) {
    auto m = rt::ArtMovie::load(movieBytes().data(), movieBytes().size(), "bench.reel");
    // One untimed pass over every clip, whose body layers between them use all 100 drawings.
    for (int i = 0; i < 150; ++i) m->create("c" + std::to_string(i));
    for (auto _ : state) {
        std::vector<rt::DisplayObjectPtr> made;
        made.reserve(100);
        // Starts at c50, so each of the 100 clips, c50 to c149, has a nested layer. The vector
        // goes out of scope at the end of the iteration, so releasing the instances is timed too.
        for (int i = 0; i < 100; ++i) made.push_back(m->create("c" + std::to_string(50 + i)));
        benchmark::DoNotOptimize(made);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Create100Instances)->Unit(benchmark::kMicrosecond);

// From bytes to 100 instances: load, parse the drawings, build the clips.
void BM_LoadAndCreate100(benchmark::State& state) {
    const Bytes& b = movieBytes();
    for (auto _ : state) {
        // A new movie is loaded on each pass, where BM_Create100Instances keeps one for the whole
        // run.
        auto m = rt::ArtMovie::load(b.data(), b.size(), "bench.reel");
        std::vector<rt::DisplayObjectPtr> made;
        for (int i = 0; i < 100; ++i) made.push_back(m->create("c" + std::to_string(50 + i)));
        benchmark::DoNotOptimize(made);
    }
}
BENCHMARK(BM_LoadAndCreate100)->Unit(benchmark::kMillisecond);

}  // namespace
