/*
 * Converts a movie between its XML text and the Movie model, and loads a whole movie from
 * container bytes. readMovie works in a fixed order: unpack the entries, parse the manifest entry,
 * then validate the model against the entries that are left. parseManifest walks the XML tree with
 * a single Reader, which keeps the first error, while the read helpers fill model fields in place,
 * so an absent attribute leaves the field's initial value. writeManifest goes the other way and
 * leaves out many values that equal a default, so the defaults it compares with must match the
 * ones reading starts from.
 */
#include "platform/art/format/Manifest.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/art/format/Container.h"

namespace rt::art {

// The zero test also catches negative zero, which printf would write as "-0". Ten significant
// digits hide small rounding noise: 0.1 + 0.2 comes out as "0.3". The longest result, with sign,
// point and a three-digit exponent, is 17 characters and fits the buffer.
std::string formatNumber(double v) {
    if (v == 0) return "0";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// The mask drops the top byte, so exactly six digits are printed and the buffer holds "#", the
// digits and the terminator with nothing to spare: 0xFF00AB12 gives "#00AB12".
std::string formatColor(uint32_t rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06X", rgb & 0xFFFFFFu);
    return buf;
}

// Strips at most one prefix, then insists on exactly six hex digits, so short forms such as "#FFF"
// are refused. out is written only on success.
bool parseColor(std::string_view h, uint32_t& out) {
    if (!h.empty() && h[0] == '#') h.remove_prefix(1);
    else if (h.size() > 2 && h[0] == '0' && (h[1] == 'x' || h[1] == 'X')) h.remove_prefix(2);
    if (h.size() != 6) return false;
    uint32_t v = 0;
    for (char c : h) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        // Each digit shifts the earlier ones up by four bits: "1A" gives 1, then 1 * 16 + 10 = 26.
        // Six digits fill 24 bits, so v cannot overflow.
        v = v * 16 + d;
    }
    out = v;
    return true;
}

// Plain decimals only: an optional sign, digits, a point, an exponent. The
// manifest holds hundreds of thousands of them, so they are read in place
// (no copy, no locale), which also keeps a decimal comma from ever counting.
bool parseNumber(std::string_view s, double& out) {
    if (s.empty() || s.size() > 64) return false;
    // Turns hexadecimal forms away early. from_chars would stop at the x, and the end test below
    // would refuse the rest.
    if (s.find_first_of("xXpP") != std::string_view::npos) return false;
    // from_chars takes a minus but no leading plus, so the plus is removed here. A second sign
    // must be refused at this point, or "+-5" would be read as -5.
    if (s[0] == '+') {
        s.remove_prefix(1);
        if (s.empty() || s[0] == '-' || s[0] == '+') return false;
    }
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Each condition catches a different input: ec stands for no number at all or one out of range
    // ("1e999"), end for trailing characters ("12px"), and isfinite for "inf" and "nan", which
    // from_chars accepts. out stays untouched on failure.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Goes through parseNumber, so "3.0" and "1e3" count as 3 and 1000 while "2.5" fails the floor
// test. The bound of 2.0e9 lies below the largest 32-bit int, 2147483647, so the cast cannot
// overflow.
bool parseInt(std::string_view s, int& out) {
    double v;
    if (!parseNumber(s, v) || v != std::floor(v) || std::fabs(v) > 2.0e9) return false;
    out = static_cast<int>(v);
    return true;
}

// The match is exact and case-sensitive: "True", "yes" and an empty value are all refused, and out
// is then left alone.
bool parseBool(std::string_view s, bool& out) {
    if (s == "1" || s == "true") { out = true; return true; }
    if (s == "0" || s == "false") { out = false; return true; }
    return false;
}

namespace {

// Reads attributes into the model; the first problem wins and names the line.
class Reader {
public:
    // Notes the offset of each line feed once, in ascending order, so that lineAt can bisect
    // instead of rescanning the text for each element. Only offsets are stored, so the Reader does
    // not need the text afterwards.
    Reader(const char* text, size_t size) {
        for (const char* p = text; (p = static_cast<const char*>(std::memchr(p, '\n', size - (p - text)))); ++p)
            newlines_.push_back(static_cast<size_t>(p - text));
    }
    // The line of a byte offset (0 for none).
    int lineAt(ptrdiff_t off) const {
        if (off < 0) return 0;
        auto it = std::lower_bound(newlines_.begin(), newlines_.end(), static_cast<size_t>(off));
        return static_cast<int>(it - newlines_.begin()) + 1;
    }
    int line(const pugi::xml_node& n) const { return lineAt(n.offset_debug()); }
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // Later failures are dropped, so callers may go on reading after an error and test ok() where
    // it suits them; the message still names the first problem.
    void fail(const pugi::xml_node& n, const std::string& what) {
        if (error_.empty()) error_ = "line " + std::to_string(line(n)) + ": " + what;
    }

    // An absent attribute leaves v as the caller set it, while one that is present but empty
    // overwrites it with an empty string.
    void str(const pugi::xml_node& n, const char* attr, std::string& v) {
        if (auto a = n.attribute(attr)) v = a.value();
    }
    void num(const pugi::xml_node& n, const char* attr, double& v) { parsed(n, attr, v, parseNumber, "number"); }
    void integer(const pugi::xml_node& n, const char* attr, int& v) { parsed(n, attr, v, parseInt, "whole number"); }
    void boolean(const pugi::xml_node& n, const char* attr, bool& v) { parsed(n, attr, v, parseBool, "flag"); }
    void color(const pugi::xml_node& n, const char* attr, uint32_t& v) { parsed(n, attr, v, parseColor, "colour"); }

    // The same for an attribute already found.
    void num(const pugi::xml_node& n, const pugi::xml_attribute& a, double& v) { check(n, a, v, parseNumber, "number"); }
    void integer(const pugi::xml_node& n, const pugi::xml_attribute& a, int& v) { check(n, a, v, parseInt, "whole number"); }
    void boolean(const pugi::xml_node& n, const pugi::xml_attribute& a, bool& v) { check(n, a, v, parseBool, "flag"); }

private:
    // An attribute that is there must parse; the value stays otherwise.
    template <class T, class Parse>
    void parsed(const pugi::xml_node& n, const char* attr, T& v, Parse parse, const char* what) {
        // A missing attribute converts to false and is no error; the field keeps what it held
        // before.
        if (auto a = n.attribute(attr)) check(n, a, v, parse, what);
    }
    template <class T, class Parse>
    void check(const pugi::xml_node& n, const pugi::xml_attribute& a, T& v, Parse parse, const char* what) {
        if (!parse(a.value(), v)) fail(n, std::string("bad ") + what + " in " + a.name() + "=\"" + a.value() + "\"");
    }

    // Ascending by construction, which the bisection in lineAt depends on.
    std::vector<size_t> newlines_;
    // Empty means no failure so far; ok() has no other state to go by.
    std::string error_;
};

// f must arrive freshly constructed: attributes that are missing keep Filter's own defaults, the
// same ones writeManifest compares with for most fields.
void readFilter(Reader& r, const pugi::xml_node& n, Filter& f) {
    r.str(n, "type", f.type);
    r.num(n, "distance", f.distance);
    r.num(n, "angle", f.angle);
    r.num(n, "blurX", f.blurX);
    r.num(n, "blurY", f.blurY);
    r.num(n, "strength", f.strength);
    r.color(n, "color", f.color);
    r.num(n, "alpha", f.alpha);
    r.integer(n, "quality", f.quality);
    r.boolean(n, "inner", f.inner);
    r.boolean(n, "knockout", f.knockout);
}

// Keys are most of a manifest: their attributes are read in one pass rather
// than looked up name by name. A name given twice counts where it first
// stands, as a lookup finds it; names a key does not have are ignored.
void readKey(Reader& r, const pugi::xml_node& n, const Limits& lim, Key& k) {
    // The position of a name is both its case number in the switch and its bit in seen. A new name
    // therefore goes at the end, with a new case, and both uses of 14 below must grow with it.
    // seen has room for 32 names.
    static constexpr const char* kNames[] = {"frame", "sym", "name",  "inst",  "x",       "y",     "sx",
                                             "sy",    "r",   "alpha", "blend", "visible", "tween", "ease"};
    uint32_t seen = 0;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        const char* an = a.name();
        int i = 0;
        while (i < 14 && std::strcmp(an, kNames[i]) != 0) ++i;
        // "x" is entry 4, so it sets bit 16 in seen; a second "x" on the same key is skipped
        // before it is parsed and cannot cause an error.
        if (i == 14 || (seen & (1u << i))) continue;
        seen |= 1u << i;
        switch (i) {
        case 0: r.integer(n, a, k.frame); break;
        case 1: k.symbol = a.value(); break;
        case 2: k.name = a.value(); break;
        case 3: r.integer(n, a, k.inst); break;
        case 4: r.num(n, a, k.xf.x); break;
        case 5: r.num(n, a, k.xf.y); break;
        case 6: r.num(n, a, k.xf.scaleX); break;
        case 7: r.num(n, a, k.xf.scaleY); break;
        case 8: r.num(n, a, k.xf.rotation); break;
        case 9: r.num(n, a, k.alpha); break;
        case 10: k.blend = a.value(); break;
        case 11: r.boolean(n, a, k.visible); break;
        case 12: r.boolean(n, a, k.tween); break;
        case 13: r.num(n, a, k.ease); break;
        }
    }
    for (pugi::xml_node c : n.children()) {
        if (c.type() != pugi::node_element) continue;
        const char* tag = c.name();
        if (std::strcmp(tag, "color") == 0) {
            // The values are read over those already in the key, so a repeated <color> replaces
            // only the attributes it names.
            ColorXf& x = k.color;
            r.num(c, "rm", x.rm); r.num(c, "gm", x.gm); r.num(c, "bm", x.bm); r.num(c, "am", x.am);
            r.num(c, "ro", x.ro); r.num(c, "go", x.go); r.num(c, "bo", x.bo); r.num(c, "ao", x.ao);
        } else if (std::strcmp(tag, "filter") == 0) {
            // Tested before the filter is added, so a key never holds more than maxFilters: with a
            // limit of 8, the ninth fails. The count is per key.
            if (k.filters.size() >= lim.maxFilters) { r.fail(c, "too many filters"); return; }
            k.filters.emplace_back();
            readFilter(r, c, k.filters.back());
        } else {
            r.fail(c, std::string("unknown element <") + tag + "> in a key");
        }
    }
}

// keys is the running total for the whole manifest, carried from clip to clip by parseManifest, so
// the limit cannot be avoided by spreading keys over many clips or layers.
void readClip(Reader& r, const pugi::xml_node& n, const Limits& lim, Symbol& s, size_t& keys) {
    ClipDef& c = s.clip;
    r.integer(n, "frames", c.frames);
    r.boolean(n, "autoplay", c.autoplay);
    // Stands when the attribute is absent, to match writeManifest, which leaves out a role named
    // "clip".
    std::string role = "clip";
    r.str(n, "role", role);
    if (role == "clip") c.role = ClipRole::Plain;
    else if (role == "button") c.role = ClipRole::Button;
    else if (role == "holder") c.role = ClipRole::Holder;
    else r.fail(n, "unknown clip role \"" + role + "\"");
    if (auto a = n.attribute("stops")) {
        std::istringstream in(a.value());
        std::string w;
        while (in >> w) {
            int f;
            if (!parseInt(w, f)) { r.fail(n, "bad stop frame \"" + w + "\""); break; }
            // Counts the stops as listed, before duplicates are dropped below, so the vector stays
            // bounded while it is being filled.
            if (c.stops.size() >= static_cast<size_t>(lim.maxFrames)) { r.fail(n, "too many stops"); break; }
            c.stops.push_back(f);
        }
        // Kept in order: playback looks them up by bisection, and a file
        // need not list them sorted.
        std::sort(c.stops.begin(), c.stops.end());
        // unique removes only neighbouring repeats and so needs the sort first: "12 5 5" becomes 5
        // 5 12, then 5 12.
        c.stops.erase(std::unique(c.stops.begin(), c.stops.end()), c.stops.end());
    }
    for (pugi::xml_node e : n.children()) {
        // Checked on entry to each child, so errors from the clip's own attributes and stops also
        // end the reading here.
        if (!r.ok()) return;
        if (e.type() != pugi::node_element) continue;
        std::string tag = e.name();
        if (tag == "label") {
            if (c.labels.size() >= static_cast<size_t>(lim.maxFrames)) { r.fail(e, "too many labels"); return; }
            Label l;
            r.str(e, "name", l.name);
            r.integer(e, "frame", l.frame);
            c.labels.push_back(l);
        } else if (tag == "layer") {
            if (c.layers.size() >= lim.maxLayers) { r.fail(e, "too many layers"); return; }
            c.layers.emplace_back();
            // The reference stays valid because nothing is added to c.layers until this layer's
            // keys have been read.
            Layer& l = c.layers.back();
            r.str(e, "name", l.name);
            r.str(e, "mask", l.mask);
            r.boolean(e, "isMask", l.isMask);
            for (pugi::xml_node k : e.children()) {
                if (k.type() != pugi::node_element) continue;
                if (std::strcmp(k.name(), "key") != 0) { r.fail(k, std::string("unknown element <") + k.name() + "> in a layer"); return; }
                // Counted before the key is allocated: with a limit of 100, the hundredth key
                // passes and the next one fails.
                if (++keys > lim.maxKeys) { r.fail(k, "too many keys"); return; }
                l.keys.emplace_back();
                readKey(r, k, lim, l.keys.back());
                if (!r.ok()) return;
            }
        } else {
            r.fail(e, "unknown element <" + tag + "> in a clip");
        }
    }
}

// Attributes that are missing keep TextDef's initial values, but the text itself is assigned in
// any case and is empty when the element has no content.
void readText(Reader& r, const pugi::xml_node& n, TextDef& t) {
    r.num(n, "x", t.x);
    r.num(n, "y", t.y);
    r.num(n, "w", t.width);
    r.num(n, "h", t.height);
    r.str(n, "font", t.font);
    r.num(n, "size", t.size);
    r.color(n, "color", t.color);
    r.boolean(n, "bold", t.bold);
    r.boolean(n, "italic", t.italic);
    r.str(n, "align", t.align);
    r.num(n, "leading", t.leading);
    r.boolean(n, "multiline", t.multiline);
    r.boolean(n, "wrap", t.wordWrap);
    r.boolean(n, "input", t.input);
    r.boolean(n, "selectable", t.selectable);
    r.boolean(n, "html", t.html);
    r.integer(n, "maxChars", t.maxChars);
    r.str(n, "key", t.regKey);
    t.text = n.text().get();
}

// Shared by drawings, bitmaps and sounds. It accepts the same attributes for all three, whereas
// writeAsset writes only those that go with the kind.
void readAsset(Reader& r, const pugi::xml_node& n, AssetDef& a) {
    r.str(n, "src", a.src);
    r.num(n, "scale", a.scale);
    r.num(n, "ox", a.originX);
    r.num(n, "oy", a.originY);
    r.boolean(n, "smoothing", a.smoothing);
}

}  // namespace

// out is reset first and then filled as reading proceeds, so after a failure it may hold part of a
// movie; use it only when the result is true.
bool parseManifest(const char* text, size_t size, const Limits& lim, Movie& out, std::string* error) {
    // error may be null. Returning false lets each early exit be a single return statement.
    auto fail = [&](std::string e) {
        if (error) *error = "manifest: " + std::move(e);
        return false;
    };
    out = Movie{};
    // Comes before load_buffer, so an oversized text costs no parsing and no tree.
    if (size > lim.maxManifestBytes) return fail("too large");
    pugi::xml_document doc;
    // No custom entities, no DTD processing: pugixml never expands what it
    // does not know, so a hostile manifest cannot grow while it is read.
    pugi::xml_parse_result res = doc.load_buffer(text, size, pugi::parse_default, pugi::encoding_utf8);
    // Needed even when the XML is malformed, since the message below turns pugixml's offset into a
    // line. load_buffer works on its own copy, so text is still unchanged here.
    Reader r(text, size);
    if (!res)
        return fail("line " + std::to_string(r.lineAt(std::max<ptrdiff_t>(res.offset, 0))) + ": " + res.description());
    pugi::xml_node root = doc.child("reel");
    if (!root) return fail("no <reel> element");
    r.integer(root, "version", out.version);
    // r.ok() comes first so that an unreadable version is reported as a bad number and not as an
    // unsupported one.
    if (r.ok() && (out.version < 1 || out.version > kFormatVersion))
        return fail("unsupported format version " + std::to_string(out.version));
    r.num(root, "width", out.width);
    r.num(root, "height", out.height);
    r.num(root, "fps", out.fps);
    r.str(root, "root", out.root);
    r.str(root, "edition", out.edition);
    r.num(root, "scale", out.scale);
    size_t keys = 0;
    for (pugi::xml_node e : root.children()) {
        if (!r.ok()) break;
        if (e.type() != pugi::node_element) continue;
        if (out.symbols.size() >= lim.maxSymbols) { r.fail(e, "too many symbols"); break; }
        std::string tag = e.name();
        // A fresh Symbol for each element, so that nothing carries over from the one before and
        // absent attributes get their defaults.
        Symbol s;
        s.line = r.line(e);
        r.str(e, "name", s.name);
        r.boolean(e, "export", s.exported);
        if (tag == "clip") { s.kind = SymbolKind::Clip; readClip(r, e, lim, s, keys); }
        else if (tag == "text") { s.kind = SymbolKind::Text; readText(r, e, s.text); }
        else if (tag == "drawing") { s.kind = SymbolKind::Drawing; readAsset(r, e, s.asset); }
        else if (tag == "bitmap") { s.kind = SymbolKind::Bitmap; readAsset(r, e, s.asset); }
        else if (tag == "sound") { s.kind = SymbolKind::Sound; readAsset(r, e, s.asset); }
        else { r.fail(e, "unknown element <" + tag + ">"); break; }
        if (r.ok() && s.name.empty()) r.fail(e, "<" + tag + "> without a name");
        if (r.ok() && out.byName.count(s.name)) r.fail(e, "duplicate symbol name \"" + s.name + "\"");
        if (!r.ok()) break;
        // The current size is the index the symbol is about to take, so the third symbol is stored
        // under 2. This must come before push_back, which raises the size and moves the name away.
        out.byName.emplace(s.name, out.symbols.size());
        out.symbols.push_back(std::move(s));
    }
    if (!r.ok()) return fail(r.error());
    return true;
}

namespace {

// def must equal what the field holds before reading, or a value left out would come back changed.
// The comparison uses the full double, so 1.00000000001 differs from a default of 1 and is still
// written, as "1".
void setNum(pugi::xml_node n, const char* attr, double v, double def) {
    if (v != def) n.append_attribute(attr) = formatNumber(v).c_str();
}
// Has no default to compare with and so writes in every case; callers that want a value left out
// test it themselves.
void setInt(pugi::xml_node n, const char* attr, int v) {
    n.append_attribute(attr) = std::to_string(v).c_str();
}
void setBool(pugi::xml_node n, const char* attr, bool v, bool def) {
    if (v != def) n.append_attribute(attr) = v ? "1" : "0";
}
void setStr(pugi::xml_node n, const char* attr, const std::string& v, const std::string& def = {}) {
    if (v != def) n.append_attribute(attr) = v.c_str();
}

// A sound gets its source only; scale, origin and smoothing are dropped for it, as are smoothing
// for a drawing and the origin for a bitmap.
void writeAsset(pugi::xml_node n, const AssetDef& a, SymbolKind kind) {
    setStr(n, "src", a.src);
    if (kind == SymbolKind::Drawing) {
        setNum(n, "scale", a.scale, 1);
        setNum(n, "ox", a.originX, 0);
        setNum(n, "oy", a.originY, 0);
    } else if (kind == SymbolKind::Bitmap) {
        setNum(n, "scale", a.scale, 1);
        setBool(n, "smoothing", a.smoothing, true);
    }
}

}  // namespace

// Builds the tree from m.symbols alone and does not consult byName or check the model, so a movie
// with duplicate or empty names is written but refused when read back.
std::string writeManifest(const Movie& m) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("reel");
    setInt(root, "version", m.version);
    root.append_attribute("width") = formatNumber(m.width).c_str();
    root.append_attribute("height") = formatNumber(m.height).c_str();
    root.append_attribute("fps") = formatNumber(m.fps).c_str();
    setStr(root, "root", m.root);
    root.append_attribute("edition") = m.edition.c_str();
    root.append_attribute("scale") = formatNumber(m.scale).c_str();
    for (const Symbol& s : m.symbols) {
        // kindName supplies the element name, which must be one of the tags parseManifest compares
        // with.
        pugi::xml_node n = root.append_child(kindName(s.kind));
        n.append_attribute("name") = s.name.c_str();
        setBool(n, "export", s.exported, false);
        switch (s.kind) {
        case SymbolKind::Clip: {
            const ClipDef& c = s.clip;
            setInt(n, "frames", c.frames);
            setStr(n, "role", roleName(c.role), "clip");
            setBool(n, "autoplay", c.autoplay, true);
            if (!c.stops.empty()) {
                std::string st;
                // The blank goes before every number but the first: 5 and 12 give "5 12", which
                // readClip splits at white space.
                for (int f : c.stops) st += (st.empty() ? "" : " ") + std::to_string(f);
                n.append_attribute("stops") = st.c_str();
            }
            for (const Label& l : c.labels) {
                pugi::xml_node e = n.append_child("label");
                e.append_attribute("name") = l.name.c_str();
                setInt(e, "frame", l.frame);
            }
            for (const Layer& l : c.layers) {
                pugi::xml_node e = n.append_child("layer");
                e.append_attribute("name") = l.name.c_str();
                setStr(e, "mask", l.mask);
                setBool(e, "isMask", l.isMask, false);
                for (const Key& k : l.keys) {
                    pugi::xml_node kn = e.append_child("key");
                    setInt(kn, "frame", k.frame);
                    // A key that counts as empty is stored as its frame alone; whatever else it
                    // holds is not written.
                    if (k.isEmpty()) continue;
                    kn.append_attribute("sym") = k.symbol.c_str();
                    setStr(kn, "name", k.name);
                    setInt(kn, "inst", k.inst);
                    setNum(kn, "x", k.xf.x, 0);
                    setNum(kn, "y", k.xf.y, 0);
                    setNum(kn, "sx", k.xf.scaleX, 1);
                    setNum(kn, "sy", k.xf.scaleY, 1);
                    setNum(kn, "r", k.xf.rotation, 0);
                    setNum(kn, "alpha", k.alpha, 1);
                    setStr(kn, "blend", k.blend, "normal");
                    setBool(kn, "visible", k.visible, true);
                    setBool(kn, "tween", k.tween, false);
                    setNum(kn, "ease", k.ease, 0);
                    // When the element is written, members at their neutral value are still left
                    // out: 1 for the first four, 0 for the other four.
                    if (!k.color.isIdentity()) {
                        pugi::xml_node c = kn.append_child("color");
                        const ColorXf& x = k.color;
                        setNum(c, "rm", x.rm, 1); setNum(c, "gm", x.gm, 1); setNum(c, "bm", x.bm, 1); setNum(c, "am", x.am, 1);
                        setNum(c, "ro", x.ro, 0); setNum(c, "go", x.go, 0); setNum(c, "bo", x.bo, 0); setNum(c, "ao", x.ao, 0);
                    }
                    for (const Filter& f : k.filters) {
                        pugi::xml_node fn = kn.append_child("filter");
                        // A default-constructed Filter supplies the values to compare with, so
                        // most fields follow a change of Filter's defaults by themselves. inner
                        // and knockout compare with a literal false and would need changing here.
                        Filter d;
                        fn.append_attribute("type") = f.type.c_str();
                        setNum(fn, "distance", f.distance, d.distance);
                        setNum(fn, "angle", f.angle, d.angle);
                        setNum(fn, "blurX", f.blurX, d.blurX);
                        setNum(fn, "blurY", f.blurY, d.blurY);
                        setNum(fn, "strength", f.strength, d.strength);
                        if (f.color != d.color) fn.append_attribute("color") = formatColor(f.color).c_str();
                        setNum(fn, "alpha", f.alpha, d.alpha);
                        if (f.quality != d.quality) setInt(fn, "quality", f.quality);
                        setBool(fn, "inner", f.inner, false);
                        setBool(fn, "knockout", f.knockout, false);
                    }
                }
            }
            break;
        }
        case SymbolKind::Text: {
            const TextDef& t = s.text;
            TextDef d;
            setNum(n, "x", t.x, 0);
            setNum(n, "y", t.y, 0);
            n.append_attribute("w") = formatNumber(t.width).c_str();
            n.append_attribute("h") = formatNumber(t.height).c_str();
            n.append_attribute("font") = t.font.c_str();
            n.append_attribute("size") = formatNumber(t.size).c_str();
            n.append_attribute("color") = formatColor(t.color).c_str();
            setBool(n, "bold", t.bold, false);
            setBool(n, "italic", t.italic, false);
            setStr(n, "align", t.align, "left");
            setNum(n, "leading", t.leading, 0);
            setBool(n, "multiline", t.multiline, false);
            setBool(n, "wrap", t.wordWrap, false);
            setBool(n, "input", t.input, false);
            setBool(n, "selectable", t.selectable, false);
            setBool(n, "html", t.html, false);
            // Zero is not written; reading then leaves the field at its initial value.
            if (t.maxChars) setInt(n, "maxChars", t.maxChars);
            setStr(n, "key", t.regKey);
            // pugixml escapes markup characters when saving, so text holding "<" or "&" can be
            // passed as it is.
            if (!t.text.empty()) n.text().set(t.text.c_str());
            break;
        }
        case SymbolKind::Drawing:
        case SymbolKind::Bitmap:
        case SymbolKind::Sound:
            writeAsset(n, s.asset, s.kind);
            break;
        }
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

// Each step stops the load on failure and leaves its own message in error. out is cleared first
// but may be partly filled when the result is false.
bool readMovie(const uint8_t* data, size_t size, const Limits& lim, LoadedMovie& out, std::string* error) {
    out = LoadedMovie{};
    Entries entries;
    if (!readContainer(data, size, lim, entries, error)) return false;
    auto m = entries.find(kManifestName);
    if (m == entries.end()) {
        if (error) *error = std::string("no manifest (") + kManifestName + ") in the container";
        return false;
    }
    // Parses straight from the entry's bytes, so the entry must stay in the map until this
    // returns.
    if (!parseManifest(reinterpret_cast<const char*>(m->second.data()), m->second.size(), lim, out.movie, error))
        return false;
    // Removed before the move so that assets holds everything but the manifest; validation then
    // sees just the assets.
    entries.erase(m);
    out.assets = std::move(entries);
    // An empty string means the movie was accepted; anything else is the message passed on to the
    // caller.
    std::string e = validate(out.movie, lim, &out.assets);
    if (!e.empty()) {
        if (error) *error = e;
        return false;
    }
    return true;
}

}  // namespace rt::art
