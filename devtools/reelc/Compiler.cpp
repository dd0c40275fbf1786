/*
 * Turns a movie source in XML into the symbols and asset entries of one edition. load reads the
 * main source and its includes and settles the list of editions; build then walks the parsed XML
 * afresh for the chosen edition, so several editions can follow one load. The walk expands
 * templates and repeats, fills one vector of symbols, and notes each placed symbol as a reference
 * that is checked only when all definitions have been seen. Problems gather as diagnostics while
 * reading goes on, so one run can show several.
 */
#include "Compiler.h"

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "Expand.h"
#include "Resample.h"
#include "platform/art/format/Manifest.h"

namespace fs = std::filesystem;
using namespace rt::art;

namespace reelc {

std::string Diagnostic::text() const {
    std::string s = file;
    if (line > 0) s += ":" + std::to_string(line);
    return s + ": " + message;
}

namespace {

// Shared by use and repeat elements: 32 levels may nest and the 33rd is refused, which ends a
// template that uses itself.
constexpr int kMaxExpansionDepth = 32;
constexpr int kMaxRepeat = 10000;
// The name of the one symbol behind the holders placed in a movie; clip() refuses it as a name in
// the source.
constexpr const char* kHolderSymbol = "__holder";

// One file read from disk, kept for as long as the compiler lives. Shapes, templates and effects
// are stored as node handles into doc, so dropping the document or parsing it again would leave
// them dangling.
struct SourceFile {
    std::string path;
    fs::path dir;
    std::string text;
    pugi::xml_document doc;
    std::vector<size_t> newlines;
    bool isXml = false;

    int lineAt(ptrdiff_t off) const {
        if (off < 0) return 0;
        auto it = std::lower_bound(newlines.begin(), newlines.end(), static_cast<size_t>(off));
        return static_cast<int>(it - newlines.begin()) + 1;
    }
};

// Cuts at the first dot, not the last: "town.large.xml" becomes "town".
std::string baseName(std::string a) {
    size_t dot = a.find('.');
    return dot == std::string::npos ? a : a.substr(0, dot);
}

// Splits at runs of white space, line breaks included; an empty or blank string gives an empty
// list.
std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

}  // namespace

// The state behind Compiler. Parsed files, diagnostics, editions and defines last from one build
// to the next; the members from ed downwards are set anew at the start of run, and a new one has
// to be added to the resets there.
struct Compiler::Impl {
    // Keyed by canonical path, so one file reached by two spellings is read once. The unique_ptr
    // keeps each SourceFile at a fixed address, since docOf, symbolLoc and refs hold plain
    // pointers to it.
    std::map<std::string, std::unique_ptr<SourceFile>> files;
    // Leads from the root of a parsed document back to its file; fileOf needs it to turn a node
    // into a file and line.
    std::map<const void*, SourceFile*> docOf;
    std::vector<Diagnostic> diags;
    SourceFile* main = nullptr;
    std::string movieName;
    std::vector<Edition> editions;
    Env defines;  // from the command line

    // --- per build ---
    Edition ed;
    std::map<std::string, std::map<std::string, std::string>> fonts;
    // Each filter node with the variables as they stood where the effect was defined. The filters
    // are built from these only when a placement names the effect, so a mistake in an unused
    // effect goes unreported.
    std::map<std::string, std::vector<std::pair<pugi::xml_node, Env>>> effects;
    std::map<std::string, pugi::xml_node> shapes;
    std::map<std::string, pugi::xml_node> templates;
    // Grows while a clip is still being read, as inline texts and the first holder add symbols of
    // their own. A pointer or reference into it does not survive that; hold an index instead.
    std::vector<Symbol> symbols;
    // Also the register of taken names: addSymbol refuses a name found here.
    std::map<std::string, std::pair<SourceFile*, int>> symbolLoc;
    // A placed symbol to be looked up once the definitions have all been read. It is kept as
    // indices, since the symbols and the vectors inside them move when they grow.
    struct Ref { size_t sym, layer, key; SourceFile* file; int line; };
    std::vector<Ref> refs;
    Entries assets;
    // Leads from the bytes of an asset to the entry name they were stored under.
    std::map<std::string, std::string> entryOfContent;
    std::set<std::string> includeStack;
    int depth = 0;
    // Counts over the whole build and not per clip, so the generated names of inline texts stay
    // apart.
    int anon = 0;
    bool holderAdded = false;

    // ---------- files and messages ----------
    SourceFile* readFile(const std::string& path, bool xml, SourceFile* from, int line) {
        // With an error code in place of an exception, a path that cannot be resolved simply
        // becomes the key as it was given.
        std::error_code ec;
        fs::path canon = fs::weakly_canonical(fs::path(path), ec);
        std::string key = ec ? path : canon.string();
        if (auto it = files.find(key); it != files.end()) {
            // A file first read as plain data, such as an SVG, is parsed when it is later asked
            // for as XML.
            if (xml && !it->second->isXml) return parseXml(it->second.get()) ? it->second.get() : nullptr;
            return it->second.get();
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error(from, line, "cannot read \"" + path + "\"");
            return nullptr;
        }
        auto f = std::make_unique<SourceFile>();
        f->path = path;
        f->dir = fs::path(path).parent_path();
        std::ostringstream ss;
        ss << in.rdbuf();
        f->text = ss.str();
        for (size_t i = 0; i < f->text.size(); ++i)
            if (f->text[i] == '\n') f->newlines.push_back(i);
        SourceFile* raw = f.get();
        // Stored before parsing, so a file with an XML error still shows up in inputs().
        files.emplace(key, std::move(f));
        if (xml && !parseXml(raw)) return nullptr;
        return raw;
    }

    bool parseXml(SourceFile* f) {
        // load_buffer works on its own copy, so text stays as it was read and the byte offsets of
        // nodes and errors can be looked up in newlines.
        pugi::xml_parse_result r = f->doc.load_buffer(f->text.data(), f->text.size(), pugi::parse_default, pugi::encoding_utf8);
        if (!r) {
            error(f, f->lineAt(r.offset), std::string("XML error: ") + r.description());
            return false;
        }
        f->isXml = true;
        docOf[f->doc.internal_object()] = f;
        return true;
    }

    SourceFile* fileOf(const pugi::xml_node& n) {
        auto it = docOf.find(n.root().internal_object());
        return it == docOf.end() ? nullptr : it->second;
    }
    int lineOf(const pugi::xml_node& n) {
        SourceFile* f = fileOf(n);
        return f ? f->lineAt(n.offset_debug()) : 0;
    }
    void error(SourceFile* f, int line, std::string msg) {
        Diagnostic d{f ? f->path : std::string("<input>"), line, std::move(msg)};
        // A template expanded many times repeats its problems: say each once.
        for (const Diagnostic& x : diags)
            if (x.file == d.file && x.line == d.line && x.message == d.message) return;
        diags.push_back(std::move(d));
    }
    void error(const pugi::xml_node& n, std::string msg) { error(fileOf(n), lineOf(n), std::move(msg)); }

    // ---------- attributes ----------
    // An attribute "x.large" overrides "x" in the large edition.
    std::optional<std::string> attr(const pugi::xml_node& n, const Env& env, const char* name) {
        // In the large edition "x.large" is looked up first, and "x" only when it is absent.
        // Nothing comes back both for a missing attribute and for one whose variables fail to
        // substitute; the second case has been reported by then, so callers may fall back to a
        // default.
        pugi::xml_attribute a = n.attribute((std::string(name) + "." + ed.name).c_str());
        if (!a) a = n.attribute(name);
        if (!a) return std::nullopt;
        std::string out, err;
        if (!substitute(a.value(), env, out, &err)) {
            error(n, std::string("in ") + a.name() + ": " + err);
            return std::nullopt;
        }
        return out;
    }
    bool hasEditionAttr(const pugi::xml_node& n, const char* name) {
        return n.attribute((std::string(name) + "." + ed.name).c_str());
    }
    // Compares the part before the first dot, so "w.large" passes where "w" is allowed, whatever
    // stands after the dot. The editions attribute is accepted on every element checked here, as
    // inEdition reads it.
    void checkAttrs(const pugi::xml_node& n, std::initializer_list<const char*> allowed) {
        for (pugi::xml_attribute a : n.attributes()) {
            std::string name = a.name();
            size_t dot = name.find('.');
            std::string base = dot == std::string::npos ? name : name.substr(0, dot);
            if (base == "editions") continue;
            bool ok = false;
            for (const char* x : allowed) ok = ok || base == x;
            if (!ok) error(n, "unknown attribute \"" + name + "\" on <" + n.name() + ">");
        }
    }
    std::string str(const pugi::xml_node& n, const Env& env, const char* name, const std::string& def = {}) {
        auto v = attr(n, env, name);
        return v ? *v : def;
    }
    // Gives an empty string on failure, so callers test for empty and stop. If the plain attribute
    // exists but attr gave nothing, the substitution error is already on the list and no second
    // message is added.
    std::string required(const pugi::xml_node& n, const Env& env, const char* name) {
        auto v = attr(n, env, name);
        if (!v || v->empty()) {
            if (!v && !n.attribute(name)) error(n, std::string("<") + n.name() + "> needs " + name + "=\"...\"");
            else if (v) error(n, std::string("empty ") + name + " on <" + n.name() + ">");
            return {};
        }
        return *v;
    }
    // Like integer, flag and color, this leaves v untouched and returns false when the attribute
    // is absent or bad, so a caller puts the default in v first. Text that is no plain number is
    // tried as an expression. With scaled set, the result is multiplied by the edition's scale:
    // x="40" gives 80 at scale 2.
    bool num(const pugi::xml_node& n, const Env& env, const char* name, double& v, bool scaled = false) {
        auto s = attr(n, env, name);
        if (!s) return false;
        double d;
        if (!parseNumber(*s, d)) {
            std::string err;
            if (!evaluate(*s, env, d, &err)) {
                error(n, std::string("bad number in ") + name + "=\"" + *s + "\"");
                return false;
            }
        }
        v = scaled ? d * ed.scale : d;
        return true;
    }
    // Reads an attribute through `parse`; a value it refuses is reported as
    // "bad <what> in name=\"value\"" followed by `hint`.
    template <class T, class Parse>
    bool parsed(const pugi::xml_node& n, const Env& env, const char* name, T& v, Parse parse, const char* what,
                const char* hint = "") {
        auto s = attr(n, env, name);
        if (!s) return false;
        if (!parse(*s, v)) {
            error(n, std::string("bad ") + what + " in " + name + "=\"" + *s + "\"" + hint);
            return false;
        }
        return true;
    }
    bool integer(const pugi::xml_node& n, const Env& env, const char* name, int& v) {
        return parsed(n, env, name, v, parseInt, "whole number");
    }
    bool flag(const pugi::xml_node& n, const Env& env, const char* name, bool& v) {
        return parsed(n, env, name, v, parseBool, "flag", " (true or false)");
    }
    bool color(const pugi::xml_node& n, const Env& env, const char* name, uint32_t& v) {
        return parsed(n, env, name, v, parseColor, "colour");
    }

    // No attribute means the element belongs to every edition; an empty list means it belongs to
    // none. The names are compared as written, without substituting variables.
    bool inEdition(const pugi::xml_node& n) {
        pugi::xml_attribute a = n.attribute("editions");
        if (!a) return true;
        for (const std::string& w : words(a.value()))
            if (w == ed.name) return true;
        return false;
    }

    // ---------- control flow: templates and repeats ----------
    // Calls fn for every element below `parent`, expanding <use> and
    // <repeat> in place and skipping elements of other editions.
    void expand(const pugi::xml_node& parent, const Env& env,
                const std::function<void(const pugi::xml_node&, const Env&)>& fn) {
        // fn never sees a use or repeat element itself, only what comes out of it, together with
        // the variables of the innermost expansion.
        for (pugi::xml_node n : parent.children()) {
            if (n.type() != pugi::node_element || !inEdition(n)) continue;
            std::string tag = n.name();
            if (tag == "use") expandUse(n, env, fn);
            else if (tag == "repeat") expandRepeat(n, env, fn);
            else fn(n, env);
        }
    }

    void expandUse(const pugi::xml_node& n, const Env& env,
                   const std::function<void(const pugi::xml_node&, const Env&)>& fn) {
        std::string name = required(n, env, "template");
        if (name.empty()) return;
        auto it = templates.find(name);
        if (it == templates.end()) {
            error(n, "unknown template \"" + name + "\"");
            return;
        }
        if (depth >= kMaxExpansionDepth) {
            error(n, "templates nested deeper than " + std::to_string(kMaxExpansionDepth) + " (a template using itself?)");
            return;
        }
        // The template sees the variables of the place where it is used, with the attributes of
        // the use element laid on top. Those values are worked out in the caller's environment, so
        // one argument cannot refer to another.
        Env inner = env;
        for (pugi::xml_attribute a : n.attributes()) {
            std::string an = a.name();
            if (an == "template" || an == "editions") continue;
            auto v = attr(n, env, an.c_str());
            if (v) inner[an] = *v;
        }
        for (const std::string& p : words(it->second.attribute("params").value())) {
            // A variable of the same name in the surrounding scope does not count as an argument:
            // without the attribute on the use element the template's default is taken, and
            // without a default the expansion stops. The default, too, is substituted in the
            // caller's environment and cannot refer to the other arguments.
            if (!inner.count(p) || !n.attribute(p.c_str())) {
                if (auto d = it->second.attribute(("default." + p).c_str())) {
                    std::string v, err;
                    if (substitute(d.value(), env, v, &err)) inner[p] = v;
                    else error(it->second, err);
                } else {
                    error(n, "template \"" + name + "\" needs " + p + "=\"...\"");
                    return;
                }
            }
        }
        // depth is shared with expandRepeat and has to return to its old value on each way out;
        // the early returns above all come before it is raised.
        ++depth;
        expand(it->second, inner, fn);
        --depth;
    }

    void expandRepeat(const pugi::xml_node& n, const Env& env,
                      const std::function<void(const pugi::xml_node&, const Env&)>& fn) {
        checkAttrs(n, {"var", "values", "from", "to", "index"});
        std::string var = required(n, env, "var");
        if (var.empty()) return;
        std::vector<std::string> values;
        if (auto v = attr(n, env, "values")) {
            values = words(*v);
        } else {
            int from = 1, to = 0;
            if (!integer(n, env, "from", from) || !integer(n, env, "to", to)) {
                error(n, "<repeat> needs values=\"...\" or from=\"...\" to=\"...\"");
                return;
            }
            // Tested before the list is filled, so a huge range costs nothing. A range whose end
            // lies below its start gives no items and no error.
            if (static_cast<long>(to) - from + 1 > kMaxRepeat) {
                error(n, "repeat of more than " + std::to_string(kMaxRepeat) + " items");
                return;
            }
            for (int i = from; i <= to; ++i) values.push_back(std::to_string(i));
        }
        if (values.size() > static_cast<size_t>(kMaxRepeat)) {
            error(n, "repeat of more than " + std::to_string(kMaxRepeat) + " items");
            return;
        }
        std::string index = str(n, env, "index");
        if (depth >= kMaxExpansionDepth) {
            error(n, "repeats nested deeper than " + std::to_string(kMaxExpansionDepth));
            return;
        }
        ++depth;
        for (size_t i = 0; i < values.size(); ++i) {
            // Each round starts from a fresh copy, so nothing set in one round reaches the next.
            // With var="f" from="3" to="5" index="i" the rounds see f=3 and i=1, f=4 and i=2, f=5
            // and i=3; the index counts from 1.
            Env inner = env;
            inner[var] = values[i];
            if (!index.empty()) inner[index] = std::to_string(i + 1);
            expand(n, inner, fn);
        }
        --depth;
    }

    // ---------- top level ----------
    void top(const pugi::xml_node& n, Env& env) {
        // env comes by reference because var and color elements write into it for the elements
        // that follow. Other definitions go to members and hold from there on for the rest of the
        // build.
        std::string tag = n.name();
        if (tag == "include") {
            checkAttrs(n, {"src"});
            std::string src = required(n, env, "src");
            if (src.empty()) return;
            SourceFile* f = fileOf(n);
            std::string path = (f->dir / src).lexically_normal().string();
            // includeStack holds just the files being expanded at this moment, so only a circle is
            // refused. A file included twice in sequence is expanded twice, and its symbols then
            // clash in addSymbol.
            if (includeStack.count(path)) {
                error(n, "\"" + src + "\" includes itself");
                return;
            }
            SourceFile* inc = readFile(path, true, f, lineOf(n));
            if (!inc) return;
            pugi::xml_node root = inc->doc.document_element();
            includeStack.insert(path);
            // The same env goes in, so variables and colours of the included file hold for what
            // follows the include.
            expandTop(root, env);
            includeStack.erase(path);
        } else if (tag == "color") {
            checkAttrs(n, {"name", "value"});
            std::string name = required(n, env, "name");
            uint32_t c;
            // The colour is kept as text in the one form formatColor writes, whatever notation the
            // source used. A bad value has been reported by color(), which leaves the absent
            // attribute for the message below.
            if (!name.empty() && color(n, env, "value", c)) env[name] = formatColor(c);
            else if (!name.empty() && !n.attribute("value")) error(n, "<color> needs value=\"#RRGGBB\"");
        } else if (tag == "var") {
            checkAttrs(n, {"name", "value"});
            std::string name = required(n, env, "name");
            if (!name.empty()) env[name] = str(n, env, "value");
        } else if (tag == "font") {
            checkAttrs(n, {"name", "family", "size", "color", "bold", "italic", "align", "leading"});
            std::string name = required(n, env, "name");
            std::map<std::string, std::string> a;
            for (pugi::xml_attribute x : n.attributes()) {
                std::string an = x.name();
                // An attribute such as "size.large" needs no entry of its own: reading "size"
                // through attr already prefers it in that edition.
                if (an == "name" || an.find('.') != std::string::npos) continue;
                if (auto v = attr(n, env, an.c_str())) a[an] = *v;
            }
            if (!name.empty()) fonts[name] = a;
        } else if (tag == "effect") {
            checkAttrs(n, {"name"});
            std::string name = required(n, env, "name");
            std::vector<std::pair<pugi::xml_node, Env>> fl;
            for (pugi::xml_node c : n.children("filter")) fl.push_back({c, env});
            if (!name.empty()) effects[name] = fl;
        } else if (tag == "shape") {
            // The attributes are not checked here, because whatever else a shape carries is a
            // parameter with its default value, read later in drawing().
            std::string name = required(n, env, "name");
            if (!n.child("svg")) error(n, "<shape> needs an <svg> element inside");
            else if (!name.empty()) shapes[name] = n;
        } else if (tag == "template") {
            checkAttrs(n, {"name", "params", "default"});
            std::string name = required(n, env, "name");
            if (!name.empty()) {
                auto it = templates.find(name);
                // collectTemplates has already met the templates of the main file, so finding the
                // same node again is normal; only a different node under that name is a duplicate.
                if (it != templates.end() && it->second != n) error(n, "template \"" + name + "\" defined twice");
                templates[name] = n;
            }
        } else if (tag == "edition") {
            // collected when the sources are loaded
        } else if (tag == "clip") {
            clip(n, env);
        } else if (tag == "drawing") {
            drawing(n, env);
        } else if (tag == "bitmap" || tag == "sound") {
            media(n, env, tag == "bitmap" ? SymbolKind::Bitmap : SymbolKind::Sound);
        } else if (tag == "text") {
            std::string name = required(n, env, "name");
            if (!name.empty()) text(n, env, name, true, nullptr);
        } else {
            error(n, "unknown element <" + tag + ">");
        }
    }

    void expandTop(const pugi::xml_node& parent, Env& env) {
        for (pugi::xml_node n : parent.children()) {
            if (n.type() != pugi::node_element || !inEdition(n)) continue;
            std::string tag = n.name();
            if (tag == "use" || tag == "repeat") {
                // Definitions made inside a template stay inside it.
                auto fn = [this](const pugi::xml_node& c, const Env& e) {
                    // Only variables and colours are bound to this copy. A symbol, font, effect,
                    // shape or template defined in here still lands in the shared members.
                    Env local = e;
                    top(c, local);
                };
                if (tag == "use") expandUse(n, env, fn);
                else expandRepeat(n, env, fn);
            } else {
                top(n, env);
            }
        }
    }

    // ---------- symbols ----------
    Symbol* addSymbol(const pugi::xml_node& n, const std::string& name, SymbolKind kind) {
        // Names are shared by all kinds, so a clip and a sound cannot both be called "bell". The
        // pointer returned is good only until the next symbol is added; null means the name was
        // taken and the error is filed.
        if (symbolLoc.count(name)) {
            auto [f, l] = symbolLoc[name];
            error(n, "symbol \"" + name + "\" already defined at " + (f ? f->path : "") + ":" + std::to_string(l));
            return nullptr;
        }
        symbolLoc[name] = {fileOf(n), lineOf(n)};
        symbols.emplace_back();
        Symbol& s = symbols.back();
        s.name = name;
        s.kind = kind;
        s.line = lineOf(n);
        return &s;
    }

    // Stores an asset once per content; returns its entry name.
    std::string storeAsset(const std::string& wanted, std::string bytes) {
        // Equal bytes share one entry, under the name the first of them asked for.
        if (auto it = entryOfContent.find(bytes); it != entryOfContent.end()) return it->second;
        std::string name = wanted;
        // A name taken by other content gets a number before its extension: "svg/door.svg" becomes
        // "svg/door-2.svg", then "svg/door-3.svg". wanted must have an extension, since substr
        // throws when no dot is found.
        for (int i = 2; assets.count(name); ++i) {
            size_t dot = wanted.rfind('.');
            name = wanted.substr(0, dot) + "-" + std::to_string(i) + wanted.substr(dot);
        }
        assets[name] = Bytes(bytes.begin(), bytes.end());
        entryOfContent[bytes] = name;
        return name;
    }

    static std::string safeEntryStem(const std::string& name) {
        std::string s;
        // Different names can come out alike, as "a b" and "a.b" both give "a_b"; storeAsset then
        // keeps differing contents apart by number.
        for (char c : name) s += (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') ? c : '_';
        return s.empty() ? "asset" : s;
    }

    // Checks an SVG text: well-formed, an <svg> root with a size, and every
    // "#id" reference inside it (href, url(#id)) defined.
    bool checkSvg(const pugi::xml_node& at, const std::string& svg, const std::string& what) {
        pugi::xml_document d;
        pugi::xml_parse_result r = d.load_buffer(svg.data(), svg.size());
        if (!r) {
            // Counts the line breaks before the error within the SVG text itself, as it stands
            // after substitution; the diagnostic is still filed at the element passed in as at.
            int line = 1;
            for (ptrdiff_t i = 0; i < r.offset && static_cast<size_t>(i) < svg.size(); ++i) line += svg[i] == '\n';
            error(at, what + ": SVG line " + std::to_string(line) + ": " + r.description());
            return false;
        }
        pugi::xml_node root = d.document_element();
        if (std::string(root.name()) != "svg") {
            error(at, what + ": not an SVG document");
            return false;
        }
        if (!root.attribute("viewBox") && !(root.attribute("width") && root.attribute("height"))) {
            error(at, what + ": the <svg> needs width and height or a viewBox");
            return false;
        }
        std::set<std::string> ids;
        std::vector<std::string> used, external;
        // Gathers ids and references in one pass and leaves the comparison for afterwards, so a
        // reference may stand before the id it names.
        std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node e) {
            for (pugi::xml_attribute a : e.attributes()) {
                std::string an = a.name(), v = a.value();
                if (an == "id") ids.insert(v);
                if (an == "href" || an == "xlink:href") {
                    if (v.starts_with("#")) used.push_back(v.substr(1));
                    else if (!v.starts_with("data:")) external.push_back(v);
                }
                // Takes each url(#...) of a value, as one attribute can hold several. In
                // "url(#sky)" p is 0 and the closing bracket is at 8, so substr(5, 3) gives "sky".
                for (size_t p = v.find("url(#"); p != std::string::npos; p = v.find("url(#", p + 1)) {
                    size_t e2 = v.find(')', p);
                    if (e2 != std::string::npos) used.push_back(v.substr(p + 5, e2 - p - 5));
                }
            }
            for (pugi::xml_node c : e.children())
                if (c.type() == pugi::node_element) walk(c);
        };
        walk(root);
        // An art file is self-contained: no drawing may reach outside it.
        if (!external.empty()) {
            error(at, what + ": external reference \"" + external.front() + "\" (embed it instead)");
            return false;
        }
        for (const std::string& u : used)
            if (!ids.count(u)) {
                error(at, what + ": reference to undefined id \"#" + u + "\"");
                return false;
            }
        return true;
    }

    void drawing(const pugi::xml_node& n, const Env& env) {
        std::string name = required(n, env, "name");
        if (name.empty()) return;
        std::string src = str(n, env, "src"), shape = str(n, env, "shape");
        // With a shape, the remaining attributes are its parameters and are compared with the
        // shape's own further down.
        if (shape.empty())
            checkAttrs(n, {"name", "export", "src", "scale", "ox", "oy"});
        // Added before the source is looked at, so a drawing that fails below is still a known
        // name and its placements raise no further errors.
        Symbol* s = addSymbol(n, name, SymbolKind::Drawing);
        if (!s) return;
        bool ex = false;
        flag(n, env, "export", ex);
        s->exported = ex;
        double scale = 1;
        num(n, env, "scale", scale);
        // The edition's scale is folded into the drawing's own: scale 0.5 in an edition of scale 2
        // gives 1. The origin is taken as written, without the edition's scale.
        s->asset.scale = scale * ed.scale;
        num(n, env, "ox", s->asset.originX);
        num(n, env, "oy", s->asset.originY);
        std::string svg;
        std::string what;
        // True when both are given or neither is.
        if (!src.empty() == !shape.empty()) {
            error(n, "<drawing> needs either src=\"file.svg\" or shape=\"name\"");
            return;
        }
        if (!src.empty()) {
            SourceFile* f = fileOf(n);
            std::string path = (f->dir / src).lexically_normal().string();
            SourceFile* sf = readFile(path, false, f, lineOf(n));
            if (!sf) return;
            std::string err;
            // The SVG file goes through substitution with the variables in force at this drawing,
            // so two drawings of one file may end up as different assets.
            if (!substitute(sf->text, env, svg, &err, true)) {
                error(n, src + ": " + err);
                return;
            }
            what = src;
        } else {
            auto it = shapes.find(shape);
            if (it == shapes.end()) {
                error(n, "unknown shape \"" + shape + "\"");
                return;
            }
            // The shape's own attributes are its parameters' defaults; the
            // drawing's attributes override them.
            Env inner = env;
            for (pugi::xml_attribute a : it->second.attributes()) {
                std::string an = a.name();
                if (an == "name") continue;
                // A default is worked out with the variables in force at the drawing, not with
                // those at the place where the shape was written.
                if (auto v = attr(it->second, env, an.c_str())) inner[an] = *v;
            }
            for (pugi::xml_attribute a : n.attributes()) {
                std::string an = a.name();
                if (an == "name" || an == "shape" || an == "export" || an == "scale" || an == "ox" || an == "oy" ||
                    an.find('.') != std::string::npos)
                    continue;
                // The attributes on the shape are the full list of its parameters, so a misspelt
                // one on the drawing is caught here.
                if (!it->second.attribute(an.c_str())) {
                    error(n, "shape \"" + shape + "\" has no parameter \"" + an + "\"");
                    continue;
                }
                if (auto v = attr(n, env, an.c_str())) inner[an] = *v;
            }
            std::ostringstream raw;
            it->second.child("svg").print(raw, "", pugi::format_raw);
            std::string err;
            if (!substitute(raw.str(), inner, svg, &err, true)) {
                error(n, "shape \"" + shape + "\": " + err);
                return;
            }
            // An inline svg element may lack the namespace that a file of its own has to declare.
            // The printed text begins with "<svg", so position 4 is right behind the tag name. An
            // "xmlns:xlink=" does not match the search and so does not keep the default namespace
            // from being added.
            if (svg.find("xmlns=") == std::string::npos)
                svg.insert(4, " xmlns=\"http://www.w3.org/2000/svg\"");
            what = "shape \"" + shape + "\"";
        }
        if (!checkSvg(n, svg, what)) return;
        // No symbol has been added since addSymbol, so the last one is still this drawing.
        s = &symbols.back();
        s->asset.src = storeAsset("svg/" + safeEntryStem(name) + ".svg", svg);
    }

    void media(const pugi::xml_node& n, const Env& env, SymbolKind kind) {
        checkAttrs(n, {"name", "export", "src", "scale", "smoothing"});
        std::string name = required(n, env, "name");
        std::string src = required(n, env, "src");
        if (name.empty() || src.empty()) return;
        Symbol* s = addSymbol(n, name, kind);
        if (!s) return;
        bool ex = false;
        flag(n, env, "export", ex);
        s->exported = ex;
        double scale = 1;
        num(n, env, "scale", scale);
        // A picture drawn for this edition keeps its pixels; a PNG shared by
        // every edition is resampled to the edition's scale, a JPEG shown at it.
        const bool ownPicture = hasEditionAttr(n, "src");
        // With scale 0.5 in an edition of scale 2, a picture of the edition's own gets 0.5 and a
        // shared JPEG gets 1. A shared PNG also gets 1 here, but goes back to 0.5 once its pixels
        // have been resampled below.
        s->asset.scale = ownPicture ? scale : scale * ed.scale;
        flag(n, env, "smoothing", s->asset.smoothing);
        SourceFile* f = fileOf(n);
        std::string path = (f->dir / src).lexically_normal().string();
        SourceFile* sf = readFile(path, false, f, lineOf(n));
        if (!sf) return;
        const std::string& b = sf->text;
        std::string ext;
        // The type is read from the first bytes and not from the file name, and the stored entry
        // gets the extension that fits the content.
        if (kind == SymbolKind::Bitmap) {
            if (b.size() > 8 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) ext = ".png";
            else if (b.size() > 3 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8 &&
                     static_cast<unsigned char>(b[2]) == 0xFF)
                ext = ".jpg";
            else { error(n, src + ": not a PNG or JPEG picture"); return; }
        } else {
            if (b.size() > 12 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WAVE") == 0) ext = ".wav";
            else if (b.size() > 4 && b.compare(0, 4, "OggS") == 0) ext = ".ogg";
            else { error(n, src + ": not a WAV or OGG sound"); return; }
        }
        std::string bytes = b;
        if (kind == SymbolKind::Bitmap && ext == ".png") {
            // Every PNG is decoded once here, so that a broken one stops the
            // build instead of the game.
            const bool resample = !ownPicture && ed.scale != 1;
            std::string scaled, err;
            // At scale 1.0 the call serves as a check only: its output is dropped and the file's
            // own bytes are stored.
            if (!resamplePng(b, resample ? ed.scale : 1.0, scaled, &err)) {
                error(n, src + ": " + err);
                return;
            }
            if (resample) {
                bytes = std::move(scaled);
                // The resampled pixels now carry the edition's scale; leaving it in asset.scale as
                // well would apply it twice.
                symbols.back().asset.scale = scale;
            }
        }
        symbols.back().asset.src = storeAsset((kind == SymbolKind::Bitmap ? "img/" : "snd/") + safeEntryStem(name) + ext, bytes);
    }

    // A text field symbol; `topLevel` ones carry their own name, placed
    // ones are anonymous and their position goes to the placing key.
    std::string text(const pugi::xml_node& n, const Env& env, const std::string& symName, bool topLevel, Key* key) {
        checkAttrs(n, {"name", "export", "style", "x", "y", "w", "h", "font", "size", "color", "bold", "italic",
                       "align", "leading", "multiline", "wrap", "input", "selectable", "html", "maxChars", "key",
                       "frame", "sx", "sy", "r", "alpha", "blend", "visible", "effect"});
        Symbol* s = addSymbol(n, symName, SymbolKind::Text);
        if (!s) return {};
        TextDef t;
        bool ex = false;
        if (topLevel) flag(n, env, "export", ex);
        s->exported = ex;
        std::string style = str(n, env, "style");
        std::map<std::string, std::string> defs;
        if (!style.empty()) {
            auto it = fonts.find(style);
            if (it == fonts.end()) error(n, "unknown font style \"" + style + "\"");
            else defs = it->second;
        }
        // The element's own attribute wins over the font style, and the style over the default in
        // TextDef.
        auto pick = [&](const char* name) -> std::optional<std::string> {
            if (auto v = attr(n, env, name)) return v;
            if (auto d = defs.find(name); d != defs.end()) return d->second;
            return std::nullopt;
        };
        // A font style names its face as family and a text element as font; font is asked for
        // first, so the element can override its style.
        if (auto v = pick("font")) t.font = *v;
        else if (auto v2 = pick("family")) t.font = *v2;
        auto pnum = [&](const char* name, double& out, bool scaled) {
            auto v = pick(name);
            if (!v) return;
            double d;
            if (!parseNumber(*v, d)) { error(n, std::string("bad number in ") + name + "=\"" + *v + "\""); return; }
            out = scaled ? d * ed.scale : d;
        };
        auto pflag = [&](const char* name, bool& out) {
            auto v = pick(name);
            if (v && !parseBool(*v, out)) error(n, std::string("bad flag in ") + name + "=\"" + *v + "\"");
        };
        // Type grows with the edition: size 12 becomes 24 at scale 2.
        pnum("size", t.size, true);
        pnum("leading", t.leading, true);
        if (auto v = pick("color"); v && !parseColor(*v, t.color)) error(n, "bad colour \"" + *v + "\"");
        pflag("bold", t.bold);
        pflag("italic", t.italic);
        if (auto v = pick("align")) t.align = *v;
        if (t.align != "left" && t.align != "center" && t.align != "right" && t.align != "justify")
            error(n, "unknown alignment \"" + t.align + "\"");
        num(n, env, "w", t.width, true);
        num(n, env, "h", t.height, true);
        flag(n, env, "multiline", t.multiline);
        flag(n, env, "wrap", t.wordWrap);
        flag(n, env, "input", t.input);
        flag(n, env, "selectable", t.selectable);
        flag(n, env, "html", t.html);
        integer(n, env, "maxChars", t.maxChars);
        t.regKey = str(n, env, "key");
        std::string raw;
        // An HTML text keeps its child elements as markup, printed back without added white space;
        // a plain one takes just character data.
        if (t.html) {
            std::ostringstream o;
            for (pugi::xml_node c : n.children()) c.print(o, "", pugi::format_raw);
            raw = o.str();
        } else {
            raw = n.text().get();
        }
        std::string err;
        if (!substitute(raw, env, t.text, &err)) error(n, "in the text: " + err);
        // A top-level text keeps its position in its definition. A placed one hands it to the key,
        // so that later keys on the layer can move it.
        if (topLevel) {
            num(n, env, "x", t.x, true);
            num(n, env, "y", t.y, true);
        } else if (key) {
            placement(n, env, *key);
        }
        symbols[symbolIndex(symName)].text = t;
        return symName;
    }

    size_t symbolIndex(const std::string& name) {
        // Searches from the end, where the symbol just added stands. A name that is not there
        // gives 0 as well, so the caller must know that it exists.
        for (size_t i = symbols.size(); i-- > 0;)
            if (symbols[i].name == name) return i;
        return 0;
    }

    void holderSymbol() {
        // One symbol serves all holders of a build. It has no place in the source, so it bypasses
        // addSymbol and is filed with a null file, which code reading symbolLoc has to allow for.
        if (holderAdded) return;
        holderAdded = true;
        Symbol s;
        s.name = kHolderSymbol;
        s.kind = SymbolKind::Clip;
        s.clip.role = ClipRole::Holder;
        symbols.push_back(s);
        symbolLoc[kHolderSymbol] = {nullptr, 0};
    }

    // Reads the placement properties of a key (everything not given stays
    // as inherited from the previous key of the same child).
    void placement(const pugi::xml_node& n, const Env& env, Key& k) {
        if (auto v = attr(n, env, "name")) k.name = *v;
        num(n, env, "x", k.xf.x, true);
        num(n, env, "y", k.xf.y, true);
        num(n, env, "sx", k.xf.scaleX);
        num(n, env, "sy", k.xf.scaleY);
        // Read after sx and sy, so scale replaces both when they are given together.
        if (double s; num(n, env, "scale", s)) k.xf.scaleX = k.xf.scaleY = s;
        num(n, env, "r", k.xf.rotation);
        num(n, env, "alpha", k.alpha);
        if (auto v = attr(n, env, "blend")) {
            if (!isKnownBlend(*v)) error(n, "unknown blend mode \"" + *v + "\"");
            k.blend = *v;
        }
        flag(n, env, "visible", k.visible);
        uint32_t tint;
        if (color(n, env, "tint", tint)) {
            double amount = 1;
            num(n, env, "tintAmount", amount);
            k.color = ColorXf{};
            // Mixes towards the tint: each channel keeps 1 - amount of itself and gains amount of
            // the tint's. #FF8000 at 0.5 gives multipliers of 0.5 and offsets of 127.5, 64 and 0.
            // Without tintAmount the multipliers are 0 and the tint replaces the colour outright.
            k.color.rm = k.color.gm = k.color.bm = 1 - amount;
            k.color.ro = ((tint >> 16) & 0xFF) * amount;
            k.color.go = ((tint >> 8) & 0xFF) * amount;
            k.color.bo = (tint & 0xFF) * amount;
        }
        bool newFilters = false;
        if (auto v = attr(n, env, "effect")) {
            // Naming an effect drops the filters inherited from the previous key; effect="" drops
            // them and puts nothing in their place.
            k.filters.clear();
            newFilters = true;
            for (const std::string& e : words(*v)) {
                auto it = effects.find(e);
                if (it == effects.end()) { error(n, "unknown effect \"" + e + "\""); continue; }
                for (auto& [fn, fenv] : it->second) k.filters.push_back(filter(fn, fenv));
            }
        }
        for (pugi::xml_node c : n.children()) {
            if (c.type() != pugi::node_element || !inEdition(c)) continue;
            std::string tag = c.name();
            if (tag == "color") {
                checkAttrs(c, {"rm", "gm", "bm", "am", "ro", "go", "bo", "ao"});
                ColorXf x;
                num(c, env, "rm", x.rm); num(c, env, "gm", x.gm); num(c, env, "bm", x.bm); num(c, env, "am", x.am);
                num(c, env, "ro", x.ro); num(c, env, "go", x.go); num(c, env, "bo", x.bo); num(c, env, "ao", x.ao);
                // Replaces the whole transform, including a tint given by the attributes.
                k.color = x;
            } else if (tag == "filter") {
                // The first filter element clears the inherited list, once. After an effect it is
                // not cleared again, so filters written here are added to those of the effect.
                if (!newFilters) { k.filters.clear(); newFilters = true; }
                k.filters.push_back(filter(c, env));
            }
        }
    }

    Filter filter(const pugi::xml_node& n, const Env& env) {
        checkAttrs(n, {"type", "distance", "angle", "blur", "blurX", "blurY", "strength", "color", "alpha",
                       "quality", "inner", "knockout"});
        Filter f;
        f.type = str(n, env, "type", "dropShadow");
        if (!isKnownFilter(f.type)) error(n, "unknown filter \"" + f.type + "\"");
        // The defaults in Filter know nothing of the edition, so they are scaled before the
        // attributes are read. A value that is given then replaces the scaled default and is
        // scaled by num itself.
        f.distance *= ed.scale;
        f.blurX *= ed.scale;
        f.blurY *= ed.scale;
        num(n, env, "distance", f.distance, true);
        num(n, env, "angle", f.angle);
        // blur sets both directions first, so that blurX or blurY can still change one of them:
        // blur="4" with blurY="8" at scale 2 gives 8 and 16.
        if (double b; num(n, env, "blur", b, true)) f.blurX = f.blurY = b;
        num(n, env, "blurX", f.blurX, true);
        num(n, env, "blurY", f.blurY, true);
        num(n, env, "strength", f.strength);
        color(n, env, "color", f.color);
        num(n, env, "alpha", f.alpha);
        integer(n, env, "quality", f.quality);
        flag(n, env, "inner", f.inner);
        flag(n, env, "knockout", f.knockout);
        return f;
    }

    // What is carried along while one clip is read. index stands in for a pointer, as symbols may
    // be reallocated meanwhile. inst numbers the children placed, maxFrame is the highest frame
    // that a key, label or stop has named, and the two maps serve to find duplicates and the
    // element to blame in a message.
    struct ClipBuild {
        size_t index;
        int inst = 0;
        int maxFrame = 1;
        std::map<std::string, pugi::xml_node> layerAt;
        std::map<std::string, pugi::xml_node> labelAt;
    };

    void clip(const pugi::xml_node& n, const Env& env) {
        checkAttrs(n, {"name", "export", "role", "frames", "autoplay", "stops"});
        std::string name = required(n, env, "name");
        if (name.empty()) return;
        if (name == kHolderSymbol) { error(n, "the name \"" + name + "\" is reserved"); return; }
        Symbol* s = addSymbol(n, name, SymbolKind::Clip);
        if (!s) return;
        ClipBuild cb;
        // s is good only up to the expand call below, which may add symbols; from there on the
        // clip is reached through this index.
        cb.index = symbols.size() - 1;
        bool ex = false;
        flag(n, env, "export", ex);
        s->exported = ex;
        std::string role = str(n, env, "role", "clip");
        if (role == "button") s->clip.role = ClipRole::Button;
        else if (role == "holder") s->clip.role = ClipRole::Holder;
        else if (role != "clip") error(n, "unknown role \"" + role + "\" (clip, button or holder)");
        flag(n, env, "autoplay", s->clip.autoplay);
        int declared = 0;
        integer(n, env, "frames", declared);
        if (auto v = attr(n, env, "stops")) {
            for (const std::string& w : words(*v)) {
                int f;
                if (!parseInt(w, f) || f < 1) error(n, "bad stop frame \"" + w + "\"");
                else { symbols[cb.index].clip.stops.push_back(f); cb.maxFrame = std::max(cb.maxFrame, f); }
            }
        }
        expand(n, env, [&](const pugi::xml_node& c, const Env& e) { clipChild(cb, c, e); });
        ClipDef& c = symbols[cb.index].clip;
        std::sort(c.stops.begin(), c.stops.end());
        c.stops.erase(std::unique(c.stops.begin(), c.stops.end()), c.stops.end());
        // A declared length wins but has to cover each frame used; without one the clip ends at
        // the highest frame named. Keys up to 10, a label at 15 and a stop at 20 give 20 frames.
        if (declared > 0) {
            if (cb.maxFrame > declared)
                error(n, "clip \"" + name + "\" has " + std::to_string(declared) + " frames but uses frame " + std::to_string(cb.maxFrame));
            c.frames = declared;
        } else {
            c.frames = cb.maxFrame;
        }
        // Stable, so labels on the same frame keep the order of the source.
        std::stable_sort(c.labels.begin(), c.labels.end(), [](const Label& a, const Label& b) { return a.frame < b.frame; });
        if (c.role == ClipRole::Holder && !c.layers.empty()) error(n, "a holder clip has no children");
        // Masks.
        for (const Layer& l : c.layers) {
            if (l.mask.empty()) continue;
            // Looked up after the layers have all been read, so a mask may stand before or after
            // the layer it covers.
            auto m = std::find_if(c.layers.begin(), c.layers.end(), [&](const Layer& x) { return x.name == l.mask; });
            if (m == c.layers.end()) error(cb.layerAt[l.name], "mask layer \"" + l.mask + "\" does not exist");
            else if (!m->isMask) error(cb.layerAt[l.name], "layer \"" + l.mask + "\" is not marked isMask=\"true\"");
        }
        // Has to come after c.frames is settled, which ends the span of the last key on each
        // layer.
        checkNames(cb, n, name);
    }

    // Two layers may not show children of the same name at the same frame,
    // and a button's state children must be drawings or clips, one each.
    void checkNames(ClipBuild& cb, const pugi::xml_node& n, const std::string& name) {
        ClipDef& c = symbols[cb.index].clip;
        struct Span { size_t layer; int from, to; };
        std::map<std::string, std::vector<Span>> spans;
        for (size_t li = 0; li < c.layers.size(); ++li) {
            const auto& keys = c.layers[li].keys;
            for (size_t ki = 0; ki < keys.size(); ++ki) {
                if (keys[ki].isEmpty() || keys[ki].name.empty()) continue;
                // A child stands until the frame before the next key, or to the end of the clip
                // after the last one. Keys at 1 and 10 in a clip of 20 frames give 1 to 9 and 10
                // to 20.
                int to = ki + 1 < keys.size() ? keys[ki + 1].frame - 1 : c.frames;
                spans[keys[ki].name].push_back({li, keys[ki].frame, to});
            }
        }
        // Two spans overlap when each starts no later than the other ends, and the later start is
        // their first shared frame: 1 to 9 and 5 to 20 clash at 5. Spans on the same layer are
        // passed over, as its keys rise strictly. The first clash found ends the check.
        for (auto& [child, list] : spans)
            for (size_t i = 0; i < list.size(); ++i)
                for (size_t j = i + 1; j < list.size(); ++j)
                    if (list[i].layer != list[j].layer && list[i].from <= list[j].to && list[j].from <= list[i].to) {
                        error(n, "clip \"" + name + "\" shows two children named \"" + child + "\" at frame " +
                                     std::to_string(std::max(list[i].from, list[j].from)));
                        return;
                    }
        if (c.role != ClipRole::Button) return;
        std::set<std::string> states;
        for (const Layer& l : c.layers)
            for (const Key& k : l.keys) {
                if (k.isEmpty() || !isButtonStateName(k.name)) continue;
                // Cuts the "_mc" ending, so that both spellings of a state come to one entry and
                // the loop below can refuse a button that has both. Whether a state is a text
                // field is tested in run, once the symbols are all known.
                std::string st = k.name.size() > 3 && k.name.compare(k.name.size() - 3, 3, "_mc") == 0
                                     ? k.name.substr(0, k.name.size() - 3) : k.name;
                states.insert(st);
            }
        for (const std::string& st : states)
            if (spans.count(st) && spans.count(st + "_mc"))
                error(n, "button \"" + name + "\" has both \"" + st + "\" and \"" + st + "_mc\"");
    }

    void clipChild(ClipBuild& cb, const pugi::xml_node& n, const Env& env) {
        std::string tag = n.name();
        // Not to be used after a call of key(), which can add symbols and so move the clip.
        ClipDef* c = &symbols[cb.index].clip;
        if (tag == "label") {
            checkAttrs(n, {"name", "frame"});
            Label l;
            l.name = required(n, env, "name");
            integer(n, env, "frame", l.frame);
            if (l.frame < 1) { error(n, "label frame must be 1 or more"); return; }
            if (cb.labelAt.count(l.name)) { error(n, "label \"" + l.name + "\" defined twice in this clip"); return; }
            cb.labelAt[l.name] = n;
            cb.maxFrame = std::max(cb.maxFrame, l.frame);
            c->labels.push_back(l);
        } else if (tag == "layer") {
            checkAttrs(n, {"name", "mask", "isMask"});
            Layer l;
            l.name = str(n, env, "name");
            // Numbered by position: a nameless layer that comes third is "layer3".
            if (l.name.empty()) l.name = "layer" + std::to_string(c->layers.size() + 1);
            if (cb.layerAt.count(l.name)) { error(n, "layer \"" + l.name + "\" defined twice in this clip"); return; }
            l.mask = str(n, env, "mask");
            flag(n, env, "isMask", l.isMask);
            cb.layerAt[l.name] = n;
            c->layers.push_back(l);
            size_t li = c->layers.size() - 1;
            expand(n, env, [&](const pugi::xml_node& k, const Env& e) {
                if (std::string(k.name()) != "key") { error(k, std::string("unknown element <") + k.name() + "> in a layer"); return; }
                key(cb, li, k, e);
            });
        } else if (tag == "place" || tag == "text" || tag == "holder") {
            // A child on a layer of its own, from frame 1 to the end.
            Layer l;
            std::string inst = str(n, env, "name");
            // With name="door" as the third layer this gives "layer3:door".
            l.name = "layer" + std::to_string(c->layers.size() + 1) + (inst.empty() ? "" : ":" + inst);
            cb.layerAt[l.name] = n;
            c->layers.push_back(l);
            // Goes the same way as a key element, so frame checks, placement and references are
            // shared. As no other key follows on this layer, the child stays to the end.
            key(cb, c->layers.size() - 1, n, env);
        } else {
            error(n, "unknown element <" + tag + "> in a clip");
        }
    }

    void key(ClipBuild& cb, size_t li, const pugi::xml_node& n, const Env& env) {
        std::string tag = n.name();
        Layer* layer = &symbols[cb.index].clip.layers[li];
        Key k;
        integer(n, env, "frame", k.frame);
        if (k.frame < 1) { error(n, "frame must be 1 or more"); return; }
        // Frames rise strictly within a layer; checkNames relies on it when it ends each span just
        // before the next key.
        if (!layer->keys.empty() && k.frame <= layer->keys.back().frame) {
            error(n, "key at frame " + std::to_string(k.frame) + " does not come after frame " +
                         std::to_string(layer->keys.back().frame));
            return;
        }
        cb.maxFrame = std::max(cb.maxFrame, k.frame);
        const std::string clipName = symbols[cb.index].name;
        bool empty = false;
        pugi::xml_node inlineText = tag == "text" ? n : n.child("text");
        bool isHolder = tag == "holder" || n.child("holder");
        if (tag == "key") {
            checkAttrs(n, {"frame", "sym", "name", "x", "y", "sx", "sy", "scale", "r", "alpha", "blend", "visible",
                           "tween", "ease", "empty", "tint", "tintAmount", "effect"});
            flag(n, env, "empty", empty);
        } else if (tag == "place") {
            checkAttrs(n, {"frame", "sym", "name", "x", "y", "sx", "sy", "scale", "r", "alpha", "blend", "visible",
                           "tint", "tintAmount", "effect"});
        } else if (tag == "holder") {
            checkAttrs(n, {"frame", "name", "x", "y", "sx", "sy", "scale", "r", "alpha", "visible"});
        }
        std::string sym = str(n, env, "sym");
        // An empty key carries no symbol and so ends the child before it. Its frame has been
        // counted above and can still lengthen the clip.
        if (empty) {
            if (!sym.empty()) error(n, "an empty key places nothing");
            layer->keys.push_back(k);
            return;
        }
        // The order of these branches decides when a key carries more than one: an inline text
        // comes first, then a holder, then sym. A key with none of them continues the child before
        // it.
        if (!inlineText.empty()) {
            std::string field = str(inlineText, env, "name");
            // The running number makes the name unique within the build: the field "title" in the
            // clip "Shop", as the third inline text, is "Shop/title#3".
            std::string anon = clipName + "/" + (field.empty() ? "text" : field) + "#" + std::to_string(++this->anon);
            k.inst = ++cb.inst;
            k.symbol = anon;
            // The key's own placement is read first and that of the text inside it second, so the
            // text's values win. When the text element is itself the child of the clip, text()
            // alone reads the placement.
            if (inlineText != n) placement(n, env, k);
            text(inlineText, env, anon, false, &k);
            layer = &symbols[cb.index].clip.layers[li];  // symbols may have grown
        } else if (isHolder) {
            holderSymbol();
            layer = &symbols[cb.index].clip.layers[li];
            k.inst = ++cb.inst;
            k.symbol = kHolderSymbol;
            // The other way round than for an inline text: the key's attributes are read last and
            // win over those of the holder inside it.
            placement(tag == "holder" ? n : n.child("holder"), env, k);
            if (tag != "holder") placement(n, env, k);
        } else if (!sym.empty()) {
            // A new number marks a new child, even if the symbol is the one the previous key
            // showed; only a continuing key keeps the old number.
            k.inst = ++cb.inst;
            k.symbol = sym;
            placement(n, env, k);
        } else {
            // Continues the previous key's child with changed values.
            if (layer->keys.empty() || layer->keys.back().isEmpty()) {
                error(n, "key without sym=\"...\" has no child to continue");
                return;
            }
            // Copies the instance number, symbol, placement, colour and filters, so that only what
            // is written on this key changes. tween and ease belong to a single key and start
            // again from off and 0.
            Key prev = layer->keys.back();
            prev.frame = k.frame;
            prev.tween = false;
            prev.ease = 0;
            k = prev;
            if (n.attribute("name")) error(n, "a continuing key cannot rename its child");
            placement(n, env, k);
        }
        flag(n, env, "tween", k.tween);
        num(n, env, "ease", k.ease);
        if (k.ease < -100 || k.ease > 100) error(n, "ease must be between -100 and 100");
        layer->keys.push_back(k);
        // Holders need no check, as holderSymbol has put their symbol in place. The others wait
        // for run, since a clip may place a symbol that is defined further on.
        if (k.symbol != kHolderSymbol)
            refs.push_back({cb.index, li, layer->keys.size() - 1, fileOf(n), lineOf(n)});
    }

    // ---------- whole build ----------
    bool run(const std::string& edition, Movie& movie, Entries& out) {
        auto e = std::find_if(editions.begin(), editions.end(), [&](const Edition& x) { return x.name == edition; });
        if (e == editions.end()) {
            error(main, 0, "no edition \"" + edition + "\"");
            return false;
        }
        ed = *e;
        // Clears what a former build left behind. The parsed files and the diagnostics stay, so
        // the next edition walks the same XML without reading it again.
        fonts.clear(); effects.clear(); shapes.clear(); templates.clear();
        symbols.clear(); symbolLoc.clear(); refs.clear(); assets.clear(); entryOfContent.clear();
        includeStack.clear();
        depth = anon = 0;
        holderAdded = false;
        size_t before = diags.size();

        pugi::xml_node root = main->doc.document_element();
        Env env = defines;
        // Set after the command line's variables are copied, so a define called edition or
        // editionScale gives way to these.
        env["edition"] = ed.name;
        env["editionScale"] = formatNumber(ed.scale);
        // Templates first, so that a template may be used before it is written.
        collectTemplates(root);
        expandTop(root, env);

        movie = Movie{};
        movie.width = ed.width;
        movie.height = ed.height;
        movie.edition = ed.name;
        movie.scale = ed.scale;
        double fps = 24;
        // Read after expandTop, so that the fps and root attributes can use variables defined in
        // the movie itself.
        num(root, env, "fps", fps);
        movie.fps = fps;
        movie.root = str(root, env, "root");
        if (!movie.root.empty() && !symbolLoc.count(movie.root)) error(root, "root symbol \"" + movie.root + "\" is not defined");

        // References, now that every symbol is known.
        std::map<std::string, size_t> index;
        for (size_t i = 0; i < symbols.size(); ++i) index[symbols[i].name] = i;
        for (const Ref& r : refs) {
            const Key& k = symbols[r.sym].clip.layers[r.layer].keys[r.key];
            auto it = index.find(k.symbol);
            if (it == index.end()) error(r.file, r.line, "unknown symbol \"" + k.symbol + "\"");
            else if (symbols[it->second].kind == SymbolKind::Sound) error(r.file, r.line, "a sound (\"" + k.symbol + "\") cannot be placed");
        }
        // Button states: a text field cannot be a state look.
        for (const Symbol& s : symbols) {
            if (s.kind != SymbolKind::Clip || s.clip.role != ClipRole::Button) continue;
            for (const Layer& l : s.clip.layers)
                for (const Key& k : l.keys)
                    if (!k.isEmpty() && isButtonStateName(k.name) && index.count(k.symbol) &&
                        symbols[index[k.symbol]].kind == SymbolKind::Text) {
                        auto [f, line] = symbolLoc[s.name];
                        error(f, line, "button \"" + s.name + "\": state \"" + k.name + "\" is a text field");
                    }
        }
        if (diags.size() != before) return false;

        movie.symbols = symbols;
        movie.reindex();
        // Looks at the finished movie together with its assets; an empty string means that nothing
        // was found.
        std::string problem = validate(movie, Limits{}, &assets);
        if (!problem.empty()) {
            SourceFile* f = main;
            int line = 0;
            // Takes the first quoted word of the message for a symbol name, to find a line in the
            // source. In a message that starts with symbol "door" the quotes are at 7 and 12, so
            // substr(8, 4) gives door. A name without an entry in symbolLoc leaves the message at
            // the main file, without a line.
            size_t q = problem.find('"');
            if (q != std::string::npos) {
                size_t q2 = problem.find('"', q + 1);
                auto loc = symbolLoc.find(problem.substr(q + 1, q2 - q - 1));
                if (loc != symbolLoc.end() && loc->second.first) { f = loc->second.first; line = loc->second.second; }
            }
            error(f, line, problem);
            return false;
        }
        // Filled on success only, whereas movie has been overwritten even in a build that fails
        // its checks.
        out = assets;
        return true;
    }

    void collectTemplates(const pugi::xml_node& parent) {
        // Looks at direct children only. The templates of an included file are entered by top when
        // the include is reached, so the main file can use them only from there on.
        for (pugi::xml_node n : parent.children()) {
            if (n.type() != pugi::node_element || !inEdition(n)) continue;
            if (std::string(n.name()) == "template") {
                std::string name = n.attribute("name").value();
                if (!name.empty()) {
                    if (templates.count(name)) error(n, "template \"" + name + "\" defined twice");
                    templates[name] = n;
                }
            }
        }
    }

    void loadEditions(const pugi::xml_node& parent, std::set<std::string>& seen) {
        for (pugi::xml_node n : parent.children()) {
            // No edition has been chosen yet, so an editions attribute on an include is not looked
            // at here.
            if (n.type() != pugi::node_element) continue;
            std::string tag = n.name();
            if (tag == "include") {
                SourceFile* f = fileOf(n);
                // The command line's variables may name where a generated
                // source is ("${farmDir}/village.xml").
                std::string path = (f->dir / str(n, defines, "src")).lexically_normal().string();
                // seen only grows during the walk, so each included file is searched for editions
                // once and a circle of includes comes to an end here.
                if (seen.count(path)) continue;
                seen.insert(path);
                if (SourceFile* inc = readFile(path, true, f, lineOf(n))) loadEditions(inc->doc.document_element(), seen);
            } else if (tag == "edition") {
                Edition e;
                e.name = n.attribute("name").value();
                e.suffix = n.attribute("suffix").value();
                Env none;
                ed.scale = 1;
                if (e.name.empty()) { error(n, "<edition> needs a name"); continue; }
                num(n, none, "scale", e.scale);
                double base = 760, baseH = 540;
                num(main->doc.document_element(), none, "width", base);
                num(main->doc.document_element(), none, "height", baseH);
                // Sizes start from the main source's base size, also for an edition declared in an
                // include: 760 x 540 at scale 2 gives 1520 x 1080. A width or height on the
                // edition itself replaces the result and is not scaled.
                e.width = base * e.scale;
                e.height = baseH * e.scale;
                num(n, none, "width", e.width);
                num(n, none, "height", e.height);
                // Written as a negated range so that a scale that is not a number is refused too.
                if (!(e.scale > 0 && e.scale <= 100)) { error(n, "edition scale out of range"); continue; }
                auto old = std::find_if(editions.begin(), editions.end(), [&](const Edition& x) { return x.name == e.name; });
                if (old != editions.end()) *old = e;  // the movie may override the style's edition
                else editions.push_back(e);
            }
        }
    }
};

Compiler::Compiler() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, as the unique_ptr needs for deleting it.
Compiler::~Compiler() = default;

// Reads the sources as far as the list of editions; symbols and their files are looked at only in
// build.
bool Compiler::load(const std::string& path) {
    Impl& m = *impl_;
    size_t before = m.diags.size();
    m.main = m.readFile(path, true, nullptr, 0);
    if (!m.main) return false;
    pugi::xml_node root = m.main->doc.document_element();
    if (std::string(root.name()) != "movie") {
        m.error(root, "the movie source must have a <movie> root element");
        return false;
    }
    m.checkAttrs(root, {"name", "fps", "root", "width", "height", "editions"});
    m.movieName = root.attribute("name").value();
    // Without a name attribute the file's own name serves, cut at its first dot.
    if (m.movieName.empty()) m.movieName = baseName(fs::path(path).filename().string());
    std::set<std::string> seen;
    m.loadEditions(root, seen);
    // A source that declares no edition is built as a single one at scale 1.
    if (m.editions.empty()) m.editions.push_back(Edition{"standard", "", 760, 540, 1});
    // A movie may build only some of the declared editions.
    if (auto only = root.attribute("editions")) {
        // Names that match no declared edition are reported before the list is cut down. The
        // editions kept stay in the order of their declaration, not in that of this attribute.
        std::vector<std::string> keep = words(only.value());
        for (const std::string& k : keep)
            if (std::none_of(m.editions.begin(), m.editions.end(), [&](const Edition& e) { return e.name == k; }))
                m.error(root, "no edition \"" + k + "\" is declared");
        m.editions.erase(std::remove_if(m.editions.begin(), m.editions.end(), [&](const Edition& e) {
                             return std::find(keep.begin(), keep.end(), e.name) == keep.end();
                         }), m.editions.end());
    }
    return m.diags.size() == before;
}

// Has to come before load when an include path uses the variable, since load already follows the
// includes. A later call still counts for the next build.
void Compiler::define(const std::string& name, const std::string& value) { impl_->defines[name] = value; }

const std::string& Compiler::movieName() const { return impl_->movieName; }
const std::vector<Edition>& Compiler::editions() const { return impl_->editions; }
const std::vector<Diagnostic>& Compiler::diagnostics() const { return impl_->diags; }

bool Compiler::build(const std::string& edition, Movie& movie, Entries& assets) {
    if (!impl_->main) return false;
    return impl_->run(edition, movie, assets);
}

bool Compiler::buildContainer(const std::string& edition, Bytes& out) {
    Movie movie;
    Entries entries;
    if (!build(edition, movie, entries)) return false;
    std::string manifest = writeManifest(movie);
    // The manifest joins the entries only after the build, so validate has seen the assets without
    // it.
    entries[kManifestName] = Bytes(manifest.begin(), manifest.end());
    std::string err;
    if (!writeContainer(entries, out, &err)) {
        impl_->error(impl_->main, 0, err);
        return false;
    }
    return true;
}

// Lists each file read so far once, ordered by its key in files. After load these are just the XML
// sources; a build adds the SVGs, pictures and sounds it read. A file that could not be opened is
// absent.
std::vector<std::string> Compiler::inputs() const {
    std::vector<std::string> out;
    for (const auto& [k, f] : impl_->files) out.push_back(f->path);
    return out;
}

}  // namespace reelc
