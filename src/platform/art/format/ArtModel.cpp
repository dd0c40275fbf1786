/*
 * Names the enum values of the movie model, looks symbols up by name, eases tween fractions and
 * checks a whole movie for consistency. Lookups go through Movie::byName, which holds positions in
 * Movie::symbols, so reindex has to run after the symbols change and before find or validate.
 * validate works in two passes: the first checks each symbol's own values, with checkKey for the
 * keys, and records which symbols each clip places; the second walks those records depth first for
 * cycles, nesting and object counts. It stops at the first problem and returns its text; an empty
 * text means none was found.
 */
#include "platform/art/format/ArtModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

namespace rt::art {

const char* kindName(SymbolKind k) {
    switch (k) {
    case SymbolKind::Clip: return "clip";
    case SymbolKind::Drawing: return "drawing";
    case SymbolKind::Text: return "text";
    case SymbolKind::Bitmap: return "bitmap";
    case SymbolKind::Sound: return "sound";
    }
    // Reached only by a value outside the enumerators, such as one cast from a bad integer; the
    // caller still gets a printable string.
    return "?";
}

const char* roleName(ClipRole r) {
    switch (r) {
    case ClipRole::Plain: return "clip";
    case ClipRole::Button: return "button";
    case ClipRole::Holder: return "holder";
    }
    return "?";
}

// Compares whole names and minds case: "nor" and "nor_mc" match, "Nor" and "nor_mc_mc" do not.
bool isButtonStateName(const std::string& name) {
    for (const char* s : kButtonStates) {
        std::string n(s);
        if (name == n || name == n + "_mc") return true;
    }
    return false;
}

bool isKnownBlend(const std::string& name) {
    static const std::set<std::string> k = {"normal", "layer", "multiply", "screen", "lighten",
                                            "darken", "difference", "add", "subtract", "invert",
                                            "alpha", "erase", "overlay", "hardlight"};
    return k.count(name) != 0;
}

bool isKnownFilter(const std::string& name) {
    static const std::set<std::string> k = {"dropShadow", "innerShadow", "glow", "blur"};
    return k.count(name) != 0;
}

// The pointer aims into `symbols`, so adding or removing symbols may leave it dangling. Null means
// the index does not hold the name.
const Symbol* Movie::find(const std::string& name) const {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : &symbols[it->second];
}

void Movie::reindex() {
    byName.clear();
    // emplace leaves an existing name alone: symbols A, B, A give two map entries, with A at
    // position 0. validate notices duplicates by that difference in size.
    for (size_t i = 0; i < symbols.size(); ++i) byName.emplace(symbols[i].name, i);
}

double easeFraction(double t, double ease) {
    t = std::clamp(t, 0.0, 1.0);
    double e = std::clamp(ease, -100.0, 100.0) / 100.0;
    // e > 0 eases out (fast start), e < 0 eases in; the curve stays monotonic.
    return t + e * t * (1 - t);
}

namespace {

bool finite(double v) { return std::isfinite(v); }

// The cast drops the fraction digits that std::to_string prints for a double: "100000" and not
// "100000.000000".
std::string formatCount(double v) { return std::to_string(static_cast<long long>(v)); }

std::string where(const Symbol& s) {
    std::string w = "symbol \"" + s.name + "\"";
    if (s.line > 0) w += " (line " + std::to_string(s.line) + ")";
    return w;
}

// Checks one key; `ref` is the placed symbol (null when the key is empty or
// names none). The message's place is only spelled out for a key that fails.
std::string checkKey(const Symbol& s, const Layer& layer, const Key& k, const Symbol* ref, const Limits& lim) {
    auto at = [&] { return where(s) + " layer \"" + layer.name + "\" frame " + std::to_string(k.frame); };
    const Transform& x = k.xf;
    for (double v : {x.x, x.y}) {
        // The finite test is needed beside the limit: a NaN compares false with everything and
        // would pass the range check alone.
        if (!finite(v) || std::fabs(v) > lim.maxCoordinate) return at() + ": position out of range";
    }
    for (double v : {x.scaleX, x.scaleY}) {
        if (!finite(v) || std::fabs(v) > lim.maxScale) return at() + ": scale out of range";
    }
    if (!finite(x.rotation) || !finite(k.alpha) || !finite(k.ease)) return at() + ": bad number";
    for (double v : {k.color.rm, k.color.gm, k.color.bm, k.color.am, k.color.ro, k.color.go,
                     k.color.bo, k.color.ao}) {
        if (!finite(v) || std::fabs(v) > 1.0e4) return at() + ": colour transform out of range";
    }
    // "normal" is in the known set too; testing it first merely spares the common case a lookup.
    if (k.blend != "normal" && !isKnownBlend(k.blend)) return at() + ": unknown blend mode \"" + k.blend + "\"";
    if (k.filters.size() > lim.maxFilters) return at() + ": too many filters";
    for (const Filter& f : k.filters) {
        if (!isKnownFilter(f.type)) return at() + ": unknown filter \"" + f.type + "\"";
        for (double v : {f.distance, f.angle, f.blurX, f.blurY, f.strength, f.alpha}) {
            if (!finite(v) || std::fabs(v) > 1.0e4) return at() + ": filter value out of range";
        }
        if (f.quality < 0 || f.quality > 15) return at() + ": filter quality out of range";
    }
    // An empty key places nothing, so it needs no instance id or symbol. Its numbers, blend and
    // filters have been checked above all the same.
    if (k.isEmpty()) return {};
    if (k.inst <= 0) return at() + ": placement without an instance id";
    if (!ref) return at() + ": unknown symbol \"" + k.symbol + "\"";
    if (ref->kind == SymbolKind::Sound) return at() + ": a sound cannot be placed (\"" + k.symbol + "\")";
    return {};
}

}  // namespace

std::string validate(const Movie& m, const Limits& lim,
                     const std::map<std::string, std::vector<uint8_t>>* assets) {
    if (m.version < 1 || m.version > kFormatVersion)
        return "unsupported format version " + std::to_string(m.version);
    if (!finite(m.width) || !finite(m.height) || m.width <= 0 || m.height <= 0 ||
        m.width > 16384 || m.height > 16384)
        return "movie size out of range";
    if (!finite(m.fps) || m.fps < 0.01 || m.fps > 1000) return "frame rate out of range";
    if (!finite(m.scale) || m.scale <= 0 || m.scale > 100) return "edition scale out of range";
    if (m.symbols.size() > lim.maxSymbols) return "too many symbols";
    // reindex keeps one entry per distinct name, so a size difference means either a repeated name
    // or an index not rebuilt since the symbols changed. The set tells the two apart. This comes
    // before the first find, which uses the index's positions without a range check.
    if (m.byName.size() != m.symbols.size()) {
        std::set<std::string> seen;
        for (const Symbol& s : m.symbols)
            if (!seen.insert(s.name).second) return "duplicate symbol name \"" + s.name + "\"";
        return "symbol index out of date";
    }
    if (!m.root.empty()) {
        const Symbol* r = m.find(m.root);
        if (!r) return "root symbol \"" + m.root + "\" does not exist";
        if (r->kind != SymbolKind::Clip) return "root symbol \"" + m.root + "\" is not a clip";
    }
    // What each clip places, resolved once: (layer, placed symbol) per key
    // that places a child. The walk for cycles and sizes below reuses it.
    const size_t n = m.symbols.size();
    std::vector<std::vector<std::pair<size_t, size_t>>> placed(n);
    // Runs across all clips, because maxKeys caps the movie as a whole and not one clip.
    size_t keys = 0;
    for (size_t si = 0; si < n; ++si) {
        const Symbol& s = m.symbols[si];
        if (s.name.empty()) return "a symbol without a name";
        switch (s.kind) {
        case SymbolKind::Clip: {
            const ClipDef& c = s.clip;
            if (c.frames < 1 || c.frames > lim.maxFrames) return where(s) + ": frame count out of range";
            if (c.layers.size() > lim.maxLayers) return where(s) + ": too many layers";
            int prev = 0;
            for (const Label& l : c.labels) {
                if (l.frame < 1 || l.frame > c.frames) return where(s) + ": label \"" + l.name + "\" outside the timeline";
                // Labels may share a frame, so only a step backwards fails; keys below must
                // strictly ascend, since one layer cannot have two keys on one frame.
                if (l.frame < prev) return where(s) + ": labels not in frame order";
                prev = l.frame;
            }
            for (int f : c.stops)
                if (f < 1 || f > c.frames) return where(s) + ": stop frame outside the timeline";
            // Collected before the layers are checked, so that a layer can name a mask that comes
            // later in the list.
            std::set<std::string> layerNames;
            for (const Layer& l : c.layers) layerNames.insert(l.name);
            // An instance keeps its symbol and lives on one layer.
            std::map<int, std::pair<size_t, const Layer*>> instPlace;
            for (const Layer& l : c.layers) {
                if (!l.mask.empty()) {
                    if (!layerNames.count(l.mask)) return where(s) + ": layer \"" + l.name + "\" masked by unknown layer \"" + l.mask + "\"";
                    // Cannot come back as end(): the name was just found in layerNames, which was
                    // filled from these same layers.
                    auto ml = std::find_if(c.layers.begin(), c.layers.end(), [&](const Layer& x) { return x.name == l.mask; });
                    if (!ml->isMask) return where(s) + ": layer \"" + l.mask + "\" is not a mask layer";
                }
                int last = 0;
                keys += l.keys.size();
                if (keys > lim.maxKeys) return "too many keys";
                for (const Key& k : l.keys) {
                    if (k.frame < 1 || k.frame > c.frames) return where(s) + " layer \"" + l.name + "\": key outside the timeline";
                    if (k.frame <= last) return where(s) + " layer \"" + l.name + "\": keys not in ascending frame order";
                    last = k.frame;
                    const Symbol* ref = nullptr;
                    size_t refIndex = 0;
                    if (!k.isEmpty()) {
                        // Uses the index directly and not find, because the position is wanted as
                        // well, for instPlace and `placed`. An unknown name leaves ref null, which
                        // checkKey reports.
                        auto it = m.byName.find(k.symbol);
                        if (it != m.byName.end()) {
                            refIndex = it->second;
                            ref = &m.symbols[refIndex];
                        }
                    }
                    std::string e = checkKey(s, l, k, ref, lim);
                    if (!e.empty()) return e;
                    if (!k.isEmpty()) {
                        // emplace does not overwrite, so `it` shows the first key's symbol and
                        // layer for this id. If instance 3 first shows symbol A on one layer, a
                        // later key giving 3 to symbol B, or to another layer, fails here.
                        auto [it, fresh] = instPlace.emplace(k.inst, std::make_pair(refIndex, &l));
                        if (!fresh && it->second.first != refIndex)
                            return where(s) + ": instance " + std::to_string(k.inst) + " changes its symbol";
                        if (!fresh && it->second.second != &l)
                            return where(s) + ": instance " + std::to_string(k.inst) + " is placed by two layers";
                        // The layer's position comes from pointer distance, so `l` has to be a
                        // reference into c.layers and not a copy. Pairs of one layer end up next
                        // to each other, and the object count below depends on that.
                        placed[si].emplace_back(static_cast<size_t>(&l - c.layers.data()), refIndex);
                    }
                }
            }
            break;
        }
        case SymbolKind::Text: {
            const TextDef& t = s.text;
            for (double v : {t.x, t.y, t.width, t.height, t.size, t.leading}) {
                if (!finite(v) || std::fabs(v) > lim.maxCoordinate) return where(s) + ": text geometry out of range";
            }
            if (t.width < 0 || t.height < 0 || t.size <= 0 || t.size > 1000) return where(s) + ": text size out of range";
            if (t.align != "left" && t.align != "center" && t.align != "right" && t.align != "justify")
                return where(s) + ": unknown alignment \"" + t.align + "\"";
            if (t.maxChars < 0) return where(s) + ": negative maxChars";
            break;
        }
        case SymbolKind::Drawing:
        case SymbolKind::Bitmap:
        case SymbolKind::Sound: {
            const AssetDef& a = s.asset;
            if (a.src.empty()) return where(s) + ": no asset";
            if (!finite(a.scale) || a.scale <= 0 || a.scale > lim.maxScale) return where(s) + ": asset scale out of range";
            if (!finite(a.originX) || !finite(a.originY) || std::fabs(a.originX) > lim.maxCoordinate ||
                std::fabs(a.originY) > lim.maxCoordinate)
                return where(s) + ": origin out of range";
            // Without `assets` the presence of the bytes is not checked, only the record that
            // names them.
            if (assets && !assets->count(a.src)) return where(s) + ": missing asset \"" + a.src + "\"";
            break;
        }
        }
    }

    // Cycles and depth: an iterative depth-first walk over "places" edges, so
    // that a long hostile chain cannot exhaust the call stack.
    std::vector<std::vector<size_t>> edges(n);
    for (size_t i = 0; i < n; ++i) {
        for (auto [layer, sym] : placed[i]) edges[i].push_back(sym);
        // A child placed by many keys becomes one edge, so the walk looks at it once per parent.
        // `placed` keeps the repeats and the layer order for the object count.
        std::sort(edges[i].begin(), edges[i].end());
        edges[i].erase(std::unique(edges[i].begin(), edges[i].end()), edges[i].end());
    }
    std::vector<int> state(n, 0);   // 0 new, 1 on the path, 2 done
    std::vector<int> depth(n, 1);
    // How many objects building a symbol can make at one frame, at most
    // (each layer counts its largest child): a few small clips that each
    // place the previous one many times would otherwise multiply into
    // billions of objects from a tiny file.
    std::vector<double> tree(n, 1);
    for (size_t start = 0; start < n; ++start) {
        if (state[start]) continue;
        std::vector<std::pair<size_t, size_t>> stack{{start, 0}};
        state[start] = 1;
        while (!stack.empty()) {
            // Both names refer into the top stack element, so `next++` is remembered for when the
            // walk returns to it. The push_back below may move the stack's storage, so neither may
            // be used after it; `continue` binds them afresh.
            auto& [v, next] = stack.back();
            if (next < edges[v].size()) {
                size_t w = edges[v][next++];
                // State 1 means w is still open on the current path, so this edge closes a loop. A
                // symbol that places itself directly is caught too, as it is marked before its
                // edges are read.
                if (state[w] == 1)
                    return where(m.symbols[w]) + ": places itself through \"" + m.symbols[v].name + "\" (reference cycle)";
                if (state[w] == 0) {
                    state[w] = 1;
                    stack.push_back({w, 0});
                }
                continue;
            }
            int d = 1;
            // The children are all done by now, so their depths are final. A drawing has depth 1,
            // a clip placing it 2.
            for (size_t w : edges[v]) d = std::max(d, depth[w] + 1);
            depth[v] = d;
            state[v] = 2;
            if (d > lim.maxDepth) return where(m.symbols[v]) + ": symbols nested deeper than " + std::to_string(lim.maxDepth);
            // Keys are resolved layer by layer, bottom up: each run of one
            // layer adds its largest child.
            double t = 1, most = 0;
            // No layer has this index, so the first pair starts a new run and adds a `most` of 0.
            size_t run = SIZE_MAX;
            for (auto [layer, sym] : placed[v]) {
                if (layer != run) {
                    t += most;
                    most = 0;
                    run = layer;
                }
                most = std::max(most, tree[sym]);
            }
            // Adds the last run, which no change of layer has closed. Example: if layer 0 places
            // trees of 3 and 5 objects on different keys and layer 1 a tree of 2, the sum is 1 + 5
            // + 2 = 8, the 1 being the clip itself.
            t += most;
            tree[v] = std::min(t, lim.maxInstanceTree * 2);  // saturate, the sum stays finite
            // Depth alone would not stop this growth: a clip with 1024 layers of one drawing
            // counts 1025, and a second clip placing that one on 1024 layers counts 1 + 1024 *
            // 1025 = 1049601, past the default 100000.
            if (t > lim.maxInstanceTree)
                return where(m.symbols[v]) + ": would build more than " + formatCount(lim.maxInstanceTree) + " objects";
            stack.pop_back();
        }
    }
    return {};
}

// Returns 0 for an unknown name, so a key that names a missing symbol adds nothing to its clip's
// depth of 1. The name test skips a direct self-placement only; longer loops would recurse without
// end, which is why validate has to pass first.
int nestingDepth(const Movie& m, const std::string& name) {
    const Symbol* s = m.find(name);
    if (!s) return 0;
    if (s->kind != SymbolKind::Clip) return 1;
    int d = 1;
    for (const Layer& l : s->clip.layers)
        for (const Key& k : l.keys)
            if (!k.isEmpty() && k.symbol != name) d = std::max(d, nestingDepth(m, k.symbol) + 1);
    return d;
}

}  // namespace rt::art
