/*
 * Prints a readable summary of a built movie: a header line, the symbol counts, then an entry for
 * each exported symbol and for the root. listMovie() decodes the bytes first and writes nothing to
 * out if that fails. Text taken from the movie goes through shown() before it is printed, while
 * kind and role names come from the format library.
 */
#include <cstdio>
#include <ostream>
#include <set>

#include "Compiler.h"
#include "platform/art/format/Manifest.h"
#include "platform/base/ControlChars.h"

using namespace rt::art;

namespace reelc {

namespace {

// A name as it may be shown on a terminal: a hostile file could otherwise
// write control sequences (or lines of its own) through its symbol names.
std::string shown(const std::string& text) { return rt::escapeControlChars(text); }

// Clips are described by their role, other symbols by their kind. A child whose symbol is not in
// the movie gives "?" instead of stopping the listing.
std::string kindOf(const Movie& m, const std::string& sym) {
    const Symbol* s = m.find(sym);
    if (!s) return "?";
    if (s->kind == SymbolKind::Clip) return roleName(s->clip.role);
    return kindName(s->kind);
}

}  // namespace

// Returns the process exit code: 1 after a message on err when the movie cannot be read, otherwise
// 0.
int listMovie(const uint8_t* data, size_t size, std::ostream& out, std::ostream& err) {
    LoadedMovie lm;
    std::string error;
    if (!readMovie(data, size, Limits{}, lm, &error)) {
        err << "reelc: broken art movie: " << shown(error) << "\n";
        return 1;
    }
    const Movie& m = lm.movie;
    size_t exported = 0;
    // exported is a flag added as 0 or 1. The counts cover the whole movie, so they can exceed the
    // number of entries listed below.
    for (const Symbol& s : m.symbols) exported += s.exported;
    out << "movie " << formatNumber(m.width) << " x " << formatNumber(m.height) << ", " << formatNumber(m.fps)
        << " fps, edition " << shown(m.edition) << " (scale " << formatNumber(m.scale) << "), root "
        << (m.root.empty() ? "(none)" : shown(m.root)) << "\n";
    out << "symbols: " << m.symbols.size() << ", exported: " << exported << ", assets: " << lm.assets.size() << "\n";
    for (const Symbol& s : m.symbols) {
        // The root is listed even when it is not exported; other internal symbols are left out.
        if (!s.exported && s.name != m.root) continue;
        switch (s.kind) {
        case SymbolKind::Clip: {
            const ClipDef& c = s.clip;
            out << roleName(c.role) << " " << shown(s.name) << " (" << c.frames << (c.frames == 1 ? " frame" : " frames") << ")\n";
            if (!c.labels.empty()) {
                out << "  labels:";
                for (const Label& l : c.labels) out << " " << shown(l.name) << "@" << l.frame;
                out << "\n";
            }
            std::set<std::string> seen;
            std::string line;
            for (const Layer& l : c.layers)
                for (const Key& k : l.keys) {
                    // A child usually has many keys along a layer, so the set keeps one entry per
                    // name across all layers. If a name is used again with another symbol, the
                    // kind shown is that of the first key met.
                    if (k.isEmpty() || k.name.empty() || !seen.insert(k.name).second) continue;
                    line += " " + shown(k.name) + ":" + kindOf(m, k.symbol);
                }
            if (!line.empty()) out << "  children:" << line << "\n";
            break;
        }
        case SymbolKind::Text:
            out << "text " << shown(s.name) << " (" << shown(s.text.font) << " " << formatNumber(s.text.size)
                << (s.text.regKey.empty() ? "" : ", key " + shown(s.text.regKey)) << ")\n";
            break;
        case SymbolKind::Drawing:
        case SymbolKind::Bitmap:
        case SymbolKind::Sound:
            out << kindName(s.kind) << " " << shown(s.name) << " (" << shown(s.asset.src) << ", "
                << lm.assets.at(s.asset.src).size() << " bytes)\n";
            break;
        }
    }
    return 0;
}

}  // namespace reelc
