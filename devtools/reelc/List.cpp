#include <ostream>
#include <set>

#include "Compiler.h"
#include "platform/art/format/Manifest.h"

using namespace rt::art;

namespace reelc {

namespace {

std::string kindOf(const Movie& m, const std::string& sym) {
    const Symbol* s = m.find(sym);
    if (!s) return "?";
    if (s->kind == SymbolKind::Clip) return roleName(s->clip.role);
    return kindName(s->kind);
}

}  // namespace

int listMovie(const uint8_t* data, size_t size, std::ostream& out, std::ostream& err) {
    LoadedMovie lm;
    std::string error;
    if (!readMovie(data, size, Limits{}, lm, &error)) {
        err << "reelc: broken art movie: " << error << "\n";
        return 1;
    }
    const Movie& m = lm.movie;
    size_t exported = 0;
    for (const Symbol& s : m.symbols) exported += s.exported;
    out << "movie " << formatNumber(m.width) << " x " << formatNumber(m.height) << ", " << formatNumber(m.fps)
        << " fps, edition " << m.edition << " (scale " << formatNumber(m.scale) << "), root "
        << (m.root.empty() ? "(none)" : m.root) << "\n";
    out << "symbols: " << m.symbols.size() << ", exported: " << exported << ", assets: " << lm.assets.size() << "\n";
    for (const Symbol& s : m.symbols) {
        if (!s.exported && s.name != m.root) continue;
        switch (s.kind) {
        case SymbolKind::Clip: {
            const ClipDef& c = s.clip;
            out << roleName(c.role) << " " << s.name << " (" << c.frames << (c.frames == 1 ? " frame" : " frames") << ")\n";
            if (!c.labels.empty()) {
                out << "  labels:";
                for (const Label& l : c.labels) out << " " << l.name << "@" << l.frame;
                out << "\n";
            }
            std::set<std::string> seen;
            std::string line;
            for (const Layer& l : c.layers)
                for (const Key& k : l.keys) {
                    if (k.isEmpty() || k.name.empty() || !seen.insert(k.name).second) continue;
                    line += " " + k.name + ":" + kindOf(m, k.symbol);
                }
            if (!line.empty()) out << "  children:" << line << "\n";
            break;
        }
        case SymbolKind::Text:
            out << "text " << s.name << " (" << s.text.font << " " << formatNumber(s.text.size)
                << (s.text.regKey.empty() ? "" : ", key " + s.text.regKey) << ")\n";
            break;
        case SymbolKind::Drawing:
        case SymbolKind::Bitmap:
        case SymbolKind::Sound:
            out << kindName(s.kind) << " " << s.name << " (" << s.asset.src << ", "
                << lm.assets.at(s.asset.src).size() << " bytes)\n";
            break;
        }
    }
    return 0;
}

}  // namespace reelc
