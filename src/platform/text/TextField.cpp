#include "platform/text/TextField.h"

#include <glib-object.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <limits>
#include <charconv>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/core/InputEvents.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/text/Utf8.h"

namespace rt {

// ---------------------------------------------------------------- Pango plumbing

namespace {

struct GObjectUnref {
    void operator()(gpointer p) const { if (p) g_object_unref(p); }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

struct AttrListUnref {
    void operator()(PangoAttrList* l) const { if (l) pango_attr_list_unref(l); }
};
struct FontDescFree {
    void operator()(PangoFontDescription* d) const { if (d) pango_font_description_free(d); }
};
struct IterFree {
    void operator()(PangoLayoutIter* i) const { if (i) pango_layout_iter_free(i); }
};
struct FontOptionsFree {
    void operator()(cairo_font_options_t* o) const { if (o) cairo_font_options_destroy(o); }
};

// One font map and one context for every field. The context works at
// 72 dpi with unhinted metrics, so a layout measures the same whatever scale
// it is later drawn at, and one point is one stage pixel.
class PangoEnv {
public:
    static PangoContext* context() {
        static PangoEnv env;
        return env.context_.get();
    }

private:
    PangoEnv() {
        map_.reset(pango_cairo_font_map_new());
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map_.get()), 72.0);
        context_.reset(pango_font_map_create_context(map_.get()));
        pango_cairo_context_set_resolution(context_.get(), 72.0);
        std::unique_ptr<cairo_font_options_t, FontOptionsFree> opts(cairo_font_options_create());
        cairo_font_options_set_hint_metrics(opts.get(), CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(opts.get(), CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(opts.get(), CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context_.get(), opts.get());
        pango_context_set_round_glyph_positions(context_.get(), FALSE);
    }
    GPtr<PangoFontMap> map_;
    GPtr<PangoContext> context_;
};

// Everything of a format that changes how its text is laid out or drawn.
std::string describe(const CharFormat& f) {
    std::string k = f.font;
    k.push_back('\x1f');
    for (double v : {f.size, f.leading, f.leftMargin, f.rightMargin, f.indent, f.blockIndent, f.letterSpacing}) {
        char buf[32];
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
        k.append(buf, ec == std::errc() ? p : buf);
        k.push_back(',');
    }
    k += std::to_string(f.color);
    k.push_back(static_cast<char>('0' + (f.bold ? 1 : 0) + (f.italic ? 2 : 0) + (f.underline ? 4 : 0)));
    k.push_back(static_cast<char>('0' + static_cast<int>(f.align)));
    return k;
}

constexpr double kGutter = 2;
constexpr double kScale = PANGO_SCALE;

double fromPango(int v) { return v / kScale; }
// Layout units are ints of 1/1024 pixel: a size past about a million pixels
// saturates (half the int range, so sums of two stay in range) rather than
// wrapping round to a negative width.
int toPango(double v) {
    constexpr double kLimit = std::numeric_limits<int>::max() / 2;
    const double units = v * kScale;
    if (!(units > -kLimit)) return -static_cast<int>(kLimit);
    if (units > kLimit) return static_cast<int>(kLimit);
    return static_cast<int>(std::lround(units));
}

std::unique_ptr<PangoFontDescription, FontDescFree> fontDescription(const CharFormat& f) {
    std::unique_ptr<PangoFontDescription, FontDescFree> d(pango_font_description_new());
    FontFace face = resolveFontFace(f.font);
    pango_font_description_set_family(d.get(), face.family.c_str());
    pango_font_description_set_absolute_size(d.get(), f.size * kScale);
    pango_font_description_set_weight(d.get(), face.heavy                ? PANGO_WEIGHT_HEAVY
                                               : f.bold || face.bold ? PANGO_WEIGHT_BOLD
                                                                     : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d.get(), f.italic || face.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    if (face.condensed) pango_font_description_set_stretch(d.get(), PANGO_STRETCH_CONDENSED);
    return d;
}

std::string normaliseNewlines(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

}  // namespace

const char* toString(TextFieldAutoSize a) {
    switch (a) {
        case TextFieldAutoSize::None: return "none";
        case TextFieldAutoSize::Left: return "left";
        case TextFieldAutoSize::Center: return "center";
        case TextFieldAutoSize::Right: return "right";
    }
    return "none";
}

std::optional<TextFieldAutoSize> parseAutoSize(std::string_view s) {
    std::string l(s);
    for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (l == "none") return TextFieldAutoSize::None;
    if (l == "left") return TextFieldAutoSize::Left;
    if (l == "center" || l == "centre") return TextFieldAutoSize::Center;
    if (l == "right") return TextFieldAutoSize::Right;
    return std::nullopt;
}

// ---------------------------------------------------------------- layout model

struct TextField::Layout {
    struct Para {
        GPtr<PangoLayout> layout;
        std::string key;            // what the layout was made from, for reuse
        size_t start = 0;           // first character
        size_t length = 0;          // characters, without the '\n'
        std::vector<uint32_t> byteAt;  // byte offset of each character, and of the end
        CharFormat format;          // paragraph format (from its first character)
        bool wrapped = false;
    };
    struct Line {
        size_t para = 0;
        int pangoLine = 0;
        size_t start = 0;   // first character
        size_t length = 0;  // characters, the line's '\n' included
        double top = 0;     // text coordinates: 0 = first line's top, gutter excluded
        double ascent = 0, descent = 0, leading = 0;
        double width = 0;
        double layoutX = 0;  // x of the line in its paragraph layout (wrapped paragraphs)
        double startX = 0;   // margins and indent, before alignment
        double x = 0;        // where the line's origin is drawn (text coordinates)
        PangoLayoutLine* line = nullptr;  // owned by the paragraph layout
    };
    std::vector<Para> paras;
    std::vector<Line> lines;
    double textWidth = 0;
    double textHeight = 0;
};

// ---------------------------------------------------------------- construction

TextField::TextField() = default;
TextField::~TextField() = default;

std::string TextField::className() const {
    // The platform's own fields (art fields included) report the runtime's
    // class name, as traces of the game expect; game subclasses keep theirs.
    std::string n = DisplayObject::className();
    return n.rfind("rt::", 0) == 0 ? "flash.text::TextField" : n;
}

uint32_t TextField::intern(const CharFormat& f) {
    // Fields hold few distinct formats; a linear look from the back finds
    // the one just used first.
    for (size_t i = formats_.size(); i-- > 0;)
        if (formats_[i] == f) return static_cast<uint32_t>(i);
    formats_.push_back(f);
    return static_cast<uint32_t>(formats_.size() - 1);
}

void TextField::resetFormats() {
    formats_.clear();
    compactAt_ = 64;
}

void TextField::compactFormats() {
    if (formats_.size() < compactAt_) return;
    std::vector<int> remap(formats_.size(), -1);
    std::vector<CharFormat> kept;
    for (uint32_t& i : fmt_) {
        if (remap[i] < 0) {
            remap[i] = static_cast<int>(kept.size());
            kept.push_back(formats_[i]);
        }
        i = static_cast<uint32_t>(remap[i]);
    }
    formats_ = std::move(kept);
    // A text that truly holds many formats is not compacted on every edit.
    compactAt_ = std::max<size_t>(64, 2 * formats_.size());
}

void TextField::setChars(std::u32string text, std::vector<uint32_t> fmt) {
    chars_ = std::move(text);
    fmt_ = std::move(fmt);
    normaliseParagraphs();
    compactFormats();
    caret_ = std::clamp(caret_, 0, length());
    anchor_ = std::clamp(anchor_, 0, length());
    textChanged();
}

void TextField::normaliseParagraphs() {
    // Every character of a paragraph carries the paragraph members of its
    // first character, so that a range's format reports them truthfully.
    size_t i = 0, n = chars_.size();
    while (i < n) {
        size_t end = chars_.find('\n', i);
        end = end == std::u32string::npos ? n : end + 1;
        uint32_t first = fmt_[i];
        for (size_t k = i + 1; k < end; ++k) {
            if (fmt_[k] == first || formats_[fmt_[k]].sameParagraph(formats_[first])) continue;
            CharFormat f = formats_[fmt_[k]];
            f.copyParagraph(formats_[first]);
            fmt_[k] = intern(f);
        }
        i = end;
    }
}

// ---------------------------------------------------------------- text

std::string TextField::text() const { return utf8::encode(chars_); }

void TextField::setText(std::string_view s) {
    htmlSource_.clear();
    resetFormats();
    std::u32string t = utf8::decode(normaliseNewlines(s));
    uint32_t f = intern(base_);
    std::vector<uint32_t> fmt(t.size(), f);
    setChars(std::move(t), std::move(fmt));
}

void TextField::appendText(std::string_view s) { replaceText(length(), length(), s); }

void TextField::replaceText(int begin, int end, std::string_view s) {
    edit(begin, end, utf8::decode(normaliseNewlines(s)), false);
}

void TextField::replaceSelectedText(std::string_view s) {
    edit(selectionBeginIndex(), selectionEndIndex(), utf8::decode(normaliseNewlines(s)), false);
}

void TextField::edit(int begin, int end, const std::u32string& insert, bool user) {
    int n = length();
    begin = std::clamp(begin, 0, n);
    end = std::clamp(end, begin, n);
    // Inserted text takes the format of the character it replaces or
    // follows, so typing continues the look of the text around the caret.
    uint32_t f;
    if (begin < n && begin < end) f = fmt_[begin];
    else if (begin > 0) f = fmt_[begin - 1];
    else if (n > 0) f = fmt_[0];
    else f = intern(base_);
    chars_.replace(begin, end - begin, insert);
    fmt_.erase(fmt_.begin() + begin, fmt_.begin() + end);
    fmt_.insert(fmt_.begin() + begin, insert.size(), f);
    htmlSource_.clear();
    if (user) {
        caret_ = anchor_ = begin + static_cast<int>(insert.size());
    } else {
        caret_ = std::clamp(caret_, 0, length());
        anchor_ = std::clamp(anchor_, 0, length());
    }
    normaliseParagraphs();
    textChanged();
}

RichText TextField::rich() const {
    RichText r;
    r.text = chars_;
    for (size_t i = 0; i < fmt_.size(); ++i) {
        if (!r.runs.empty() && fmt_[i] == fmt_[i - 1]) r.runs.back().length++;
        else r.runs.push_back({i, 1, formats_[fmt_[i]]});
    }
    return r;
}

void TextField::setRich(const RichText& rich) {
    resetFormats();
    std::vector<uint32_t> fmt;
    fmt.reserve(rich.text.size());
    for (const auto& run : rich.runs) fmt.insert(fmt.end(), run.length, intern(run.format));
    fmt.resize(rich.text.size(), intern(base_));
    setChars(rich.text, std::move(fmt));
}

std::string TextField::htmlText() const {
    if (styleSheet_) return htmlSource_;
    return toHtml(rich());
}

void TextField::readHtml(std::string_view html) {
    std::vector<std::string> problems;
    HtmlOptions opt;
    opt.styles = styleSheet_.get();
    opt.condenseWhite = condenseWhite_;
    RichText r = parseHtml(html, base_, opt, &problems);
    if (!problems.empty()) {
        std::string msg = "TextField";
        if (!name().empty()) msg += " '" + name() + "'";
        msg += ": html text read leniently: " + problems.front();
        if (problems.size() > 1) msg += " (and " + std::to_string(problems.size() - 1) + " more)";
        Log::line(msg);
    }
    setRich(r);
}

void TextField::setHtmlText(std::string_view html) {
    std::string source(html);
    readHtml(source);
    // The source is kept (until the next plain edit) so that a style sheet
    // set later can read it again.
    htmlSource_ = std::move(source);
}

void TextField::setStyleSheet(std::shared_ptr<StyleSheet> sheet) {
    styleSheet_ = std::move(sheet);
    if (styleSheet_ && !htmlSource_.empty()) setHtmlText(std::string(htmlSource_));
}

// ---------------------------------------------------------------- formats

namespace {
// Drops the members no text can be drawn with, saying so; sizes beyond what
// Pango draws are brought into range.
TextFormat checkedFormat(const TextFormat& in, const char* where) {
    TextFormat f = in;
    auto complain = [&](const std::string& what) { Log::line(std::string("TextField: ") + where + ": " + what); };
    if (f.size && (!std::isfinite(*f.size) || *f.size <= 0)) {
        complain("a font size must be above 0; the size stays as it was");
        f.size.reset();
    } else if (f.size && *f.size > 1000) {
        complain("a font size of " + std::to_string(*f.size) + " px is drawn at 1000 px");
        f.size = 1000;
    }
    for (auto* m : {&f.leading, &f.leftMargin, &f.rightMargin, &f.indent, &f.blockIndent, &f.letterSpacing}) {
        if (*m && !std::isfinite(**m)) {
            complain("spacing and margins must be numbers; one is ignored");
            m->reset();
        }
    }
    return f;
}
}  // namespace

void TextField::setDefaultTextFormat(const TextFormat& in) {
    base_.apply(checkedFormat(in, "defaultTextFormat"));
    // An empty field shows its one line in the default format.
    if (chars_.empty()) textChanged();
}

TextFormat TextField::getTextFormat(int begin, int end) const {
    int n = length();
    if (n == 0) return base_.toTextFormat();
    if (begin < 0) { begin = 0; end = n; }
    else if (end < 0) end = begin + 1;
    begin = std::clamp(begin, 0, n);
    end = std::clamp(end, 0, n);
    if (begin >= end) {
        // An empty range: the format typing there would get.
        int at = std::min(begin, n - 1);
        return formats_[fmt_[at]].toTextFormat();
    }
    TextFormat out = formats_[fmt_[begin]].toTextFormat();
    uint32_t last = fmt_[begin];
    for (int i = begin + 1; i < end; ++i) {
        if (fmt_[i] == last) continue;
        last = fmt_[i];
        out.intersect(formats_[last].toTextFormat());
    }
    return out;
}

void TextField::setTextFormat(const TextFormat& in, int begin, int end) {
    const TextFormat f = checkedFormat(in, "setTextFormat");
    if (styleSheet_) {
        Log::line("TextField: setTextFormat is ignored while a style sheet is set");
        return;
    }
    int n = length();
    if (n == 0) return;
    if (begin < 0) { begin = 0; end = n; }
    else if (end < 0) end = begin + 1;
    if (begin >= n || end <= begin) return;
    end = std::min(end, n);
    std::map<uint32_t, uint32_t> done;  // old format -> new, per distinct format
    auto applyTo = [&](int from, int to, bool paragraphOnly) {
        for (int i = from; i < to; ++i) {
            uint32_t old = fmt_[i];
            auto key = old | (paragraphOnly ? 0x80000000u : 0);
            auto it = done.find(key);
            if (it == done.end()) {
                CharFormat c = formats_[old];
                if (paragraphOnly) c.applyParagraph(f);
                else c.apply(f);
                it = done.emplace(key, intern(c)).first;
            }
            fmt_[i] = it->second;
        }
    };
    applyTo(begin, end, false);
    if (f.hasParagraphMembers()) {
        // Widen to the paragraphs the range touches.
        int pb = begin;
        while (pb > 0 && chars_[pb - 1] != '\n') --pb;
        int pe = end;
        if (chars_[pe - 1] != '\n') {  // a range ending in a break already ends its paragraph
            while (pe < n && chars_[pe] != '\n') ++pe;
            if (pe < n) ++pe;
        }
        applyTo(pb, begin, true);
        applyTo(end, pe, true);
    }
    normaliseParagraphs();
    compactFormats();
    textChanged();
}

uint32_t TextField::textColor() const { return chars_.empty() ? base_.color : formats_[fmt_[0]].color; }

void TextField::setTextColor(uint32_t rgb) {
    base_.color = rgb & 0xFFFFFF;
    TextFormat f;
    f.color = rgb & 0xFFFFFF;
    if (styleSheet_) {
        // Colours of a styled text come from its sheet; the default still changes.
        return;
    }
    if (!chars_.empty()) setTextFormat(f);
    else textChanged();
}

// ---------------------------------------------------------------- box and flags

void TextField::setWidth(double w) {
    if (!std::isfinite(w) || w < 0) {
        Log::line("TextField: width must be a number of 0 or more");
        return;
    }
    if (w == width_) return;
    width_ = w;
    boxChanged();
}

void TextField::setHeight(double h) {
    if (!std::isfinite(h) || h < 0) {
        Log::line("TextField: height must be a number of 0 or more");
        return;
    }
    if (h == height_) return;
    height_ = h;
    boxChanged();
}

void TextField::setSize(double w, double h) {
    setWidth(w);
    setHeight(h);
}

void TextField::setMultiline(bool m) {
    // Only what the user may type depends on it: breaks already in the text
    // show either way.
    multiline_ = m;
}

void TextField::setWordWrap(bool w) {
    if (w == wordWrap_) return;
    wordWrap_ = w;
    textChanged();
}

void TextField::setAutoSize(TextFieldAutoSize a) {
    if (a == autoSize_) return;
    autoSize_ = a;
    afterLayoutChange();
}

void TextField::setDisplayAsPassword(bool p) {
    if (p == password_) return;
    password_ = p;
    textChanged();
}

void TextField::setBorder(bool b) { if (b != border_) { border_ = b; invalidate(); } }
void TextField::setBorderColor(uint32_t c) { if ((c & 0xFFFFFF) != borderColor_) { borderColor_ = c & 0xFFFFFF; invalidate(); } }
void TextField::setBackground(bool b) { if (b != background_) { background_ = b; invalidate(); } }
void TextField::setBackgroundColor(uint32_t c) {
    if ((c & 0xFFFFFF) != backgroundColor_) { backgroundColor_ = c & 0xFFFFFF; invalidate(); }
}
void TextField::setAlwaysShowSelection(bool a) { if (a != alwaysShowSelection_) { alwaysShowSelection_ = a; invalidate(); } }

void TextField::setType(TextFieldType t) {
    if (t == type_) return;
    type_ = t;
    updateBlink();
    invalidate();
}

void TextField::setSelectable(bool s) {
    selectable_ = s;
    if (!s && type_ == TextFieldType::Dynamic) { anchor_ = caret_; invalidate(); }
}

void TextField::setRestrict(std::optional<std::string> r) {
    restrict_ = std::move(r);
    restrictRanges_.clear();
    restrictDefault_ = true;
    if (!restrict_) return;
    std::u32string s = utf8::decode(*restrict_);
    // A leading '^' accepts everything at first; each later '^' flips
    // between listing accepted and refused characters.
    bool include = true;
    restrictDefault_ = false;
    size_t i = 0;
    if (!s.empty() && s[0] == '^') { restrictDefault_ = true; include = false; i = 1; }
    while (i < s.size()) {
        char32_t c = s[i];
        if (c == '^') { include = !include; ++i; continue; }
        if (c == '\\' && i + 1 < s.size()) { c = s[++i]; }
        char32_t hi = c;
        if (i + 2 < s.size() && s[i + 1] == '-') {
            size_t j = i + 2;
            hi = s[j];
            if (hi == '\\' && j + 1 < s.size()) hi = s[++j];
            i = j;
            if (hi < c) std::swap(c, hi);
        }
        restrictRanges_.push_back({{c, hi}, include});
        ++i;
    }
}

bool TextField::allowedChar(char32_t c) const {
    if (!restrict_) return true;
    bool ok = restrictDefault_;
    for (const auto& [range, include] : restrictRanges_)
        if (c >= range.first && c <= range.second) ok = include;
    return ok;
}

void TextField::textChanged() {
    layoutDirty_ = true;
    afterLayoutChange();
}

void TextField::boxChanged() {
    // A wrapped text breaks at the box width; otherwise only the alignment
    // of the lines depends on it.
    if (wordWrap_) layoutDirty_ = true;
    afterLayoutChange();
}

void TextField::afterLayoutChange() {
    if (autoSize_ != TextFieldAutoSize::None) applyAutoSize();
    invalidate();
}

void TextField::applyAutoSize() {
    const Layout& l = layout();
    double h = l.textHeight + 2 * kGutter;
    if (!wordWrap_) {
        double w = l.textWidth + 2 * kGutter;
        double dx = 0;
        if (autoSize_ == TextFieldAutoSize::Center) dx = (width_ - w) / 2;
        else if (autoSize_ == TextFieldAutoSize::Right) dx = width_ - w;
        width_ = w;
        if (dx != 0) setX(x() + dx);
    }
    height_ = h;
    placedWidth_ = -1;
}

// ---------------------------------------------------------------- layout

const TextField::Layout& TextField::layout() const {
    if (layout_ && !layoutDirty_) {
        if (placedWidth_ != width_) placeLines(*layout_);
        return *layout_;
    }
    ++layoutBuilds_;
    // Paragraph layouts that did not change are taken over from the last
    // build: a long log that grows by a line lays out one new paragraph.
    std::unordered_map<std::string, GPtr<PangoLayout>> old;
    if (layout_)
        for (auto& p : layout_->paras) old.emplace(std::move(p.key), std::move(p.layout));
    auto next = std::make_unique<Layout>();
    Layout& L = *next;
    // Keys spell formats out (format numbers change meaning when the table
    // is rebuilt); each format is spelled once per build.
    std::vector<std::string> formatKeys(formats_.size());
    auto formatKey = [&](uint32_t f) -> const std::string& {
        std::string& k = formatKeys[f];
        if (k.empty()) k = describe(formats_[f]);
        return k;
    };
    PangoContext* ctx = PangoEnv::context();
    size_t n = chars_.size();
    size_t i = 0;
    for (;;) {
        size_t end = chars_.find('\n', i);
        bool last = end == std::u32string::npos;
        if (last) end = n;
        Layout::Para p;
        p.start = i;
        p.length = end - i;
        // The paragraph's format: its first character, or for an empty
        // paragraph its '\n', or the previous paragraph's, or the default.
        if (i < n) p.format = formats_[fmt_[i]];
        else if (n > 0) p.format = formats_[fmt_[n - 1]];
        else p.format = base_;
        const CharFormat& pf = p.format;
        std::string utf;
        p.byteAt.reserve(p.length + 1);
        for (size_t k = i; k < end; ++k) {
            p.byteAt.push_back(static_cast<uint32_t>(utf.size()));
            char32_t c = password_ ? U'*' : chars_[k];
            utf8::append(utf, c);
        }
        p.byteAt.push_back(static_cast<uint32_t>(utf.size()));
        double avail = width_ - 2 * kGutter - pf.leftMargin - pf.rightMargin - pf.blockIndent;
        p.wrapped = wordWrap_;
        // The key: text, formats by run, the paragraph's base font and
        // what it breaks at.
        std::string key = utf;
        key.push_back('\0');
        for (size_t k = i; k < end; ++k)
            if (k == i || fmt_[k] != fmt_[k - 1]) key += std::to_string(k - i) + ":" + formatKey(fmt_[k]) + ";";
        key += "|" + pf.font + "/" + std::to_string(pf.size) + (pf.bold ? "b" : "") + (pf.italic ? "i" : "");
        if (wordWrap_)
            key += "|w" + std::to_string(avail) + "/" + std::to_string(static_cast<int>(pf.align)) + "/" +
                   std::to_string(pf.indent);
        auto hit = old.find(key);
        if (hit != old.end() && hit->second) {
            p.layout = std::move(hit->second);
            old.erase(hit);
        } else {
            ++paragraphsMade_;
            p.layout.reset(pango_layout_new(ctx));
            PangoLayout* pl = p.layout.get();
            pango_layout_set_single_paragraph_mode(pl, TRUE);
            pango_layout_set_auto_dir(pl, FALSE);
            pango_layout_set_text(pl, utf.data(), static_cast<int>(utf.size()));
            auto desc = fontDescription(pf);
            pango_layout_set_font_description(pl, desc.get());
            std::unique_ptr<PangoAttrList, AttrListUnref> attrs(pango_attr_list_new());
            size_t k = i;
            while (k < end) {
                size_t r = k;
                while (r < end && fmt_[r] == fmt_[k]) ++r;
                const CharFormat& f = formats_[fmt_[k]];
                guint bs = p.byteAt[k - i], be = p.byteAt[r - i];
                auto add = [&](PangoAttribute* a) {
                    a->start_index = bs;
                    a->end_index = be;
                    pango_attr_list_insert(attrs.get(), a);
                };
                add(pango_attr_font_desc_new(fontDescription(f).get()));
                add(pango_attr_foreground_new(static_cast<guint16>(((f.color >> 16) & 0xFF) * 257),
                                              static_cast<guint16>(((f.color >> 8) & 0xFF) * 257),
                                              static_cast<guint16>((f.color & 0xFF) * 257)));
                if (f.underline) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
                if (f.letterSpacing != 0) add(pango_attr_letter_spacing_new(toPango(f.letterSpacing)));
                k = r;
            }
            pango_layout_set_attributes(pl, attrs.get());
            if (wordWrap_) {
                pango_layout_set_width(pl, std::max(1, toPango(avail)));
                pango_layout_set_wrap(pl, PANGO_WRAP_WORD_CHAR);
                pango_layout_set_indent(pl, toPango(pf.indent));
                pango_layout_set_alignment(pl, pf.align == TextAlign::Center  ? PANGO_ALIGN_CENTER
                                               : pf.align == TextAlign::Right ? PANGO_ALIGN_RIGHT
                                                                              : PANGO_ALIGN_LEFT);
                pango_layout_set_justify(pl, pf.align == TextAlign::Justify);
            } else {
                pango_layout_set_width(pl, -1);
                pango_layout_set_alignment(pl, PANGO_ALIGN_LEFT);
            }
        }
        p.key = std::move(key);
        L.paras.push_back(std::move(p));
        if (last) break;
        i = end + 1;
    }
    // Lines, stacked top to bottom with each paragraph's leading after
    // every line.
    double y = 0;
    double lastLeading = 0;
    for (size_t pi = 0; pi < L.paras.size(); ++pi) {
        Layout::Para& p = L.paras[pi];
        std::unique_ptr<PangoLayoutIter, IterFree> it(pango_layout_get_iter(p.layout.get()));
        int li = 0;
        size_t firstLine = L.lines.size();
        do {
            PangoLayoutLine* pl = pango_layout_iter_get_line_readonly(it.get());
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(it.get(), nullptr, &logical);
            int baseline = pango_layout_iter_get_baseline(it.get());
            Layout::Line ln;
            ln.para = pi;
            ln.pangoLine = li;
            ln.line = pl;
            auto byteToChar = [&](int b) {
                auto pos = std::lower_bound(p.byteAt.begin(), p.byteAt.end(), static_cast<uint32_t>(b));
                return static_cast<size_t>(pos - p.byteAt.begin());
            };
            ln.start = p.start + byteToChar(pl->start_index);
            ln.ascent = fromPango(baseline - logical.y);
            ln.descent = fromPango(logical.y + logical.height - baseline);
            ln.leading = p.format.leading;
            ln.width = fromPango(logical.width);
            ln.layoutX = fromPango(logical.x);
            ln.startX = p.format.leftMargin + p.format.blockIndent + (li == 0 && !p.wrapped ? p.format.indent : 0);
            ln.top = y;
            y += ln.ascent + ln.descent + ln.leading;
            lastLeading = ln.leading;
            L.lines.push_back(ln);
            ++li;
        } while (pango_layout_iter_next_line(it.get()));
        // Line lengths: up to the next line's start; the last line of a
        // paragraph takes the paragraph's '\n'.
        for (size_t k = firstLine; k < L.lines.size(); ++k) {
            size_t next = k + 1 < L.lines.size() ? L.lines[k + 1].start : p.start + p.length;
            L.lines[k].length = next - L.lines[k].start;
        }
        if (p.start + p.length < chars_.size()) L.lines.back().length++;
    }
    L.textHeight = std::max(0.0, y - lastLeading);
    double tw = 0;
    for (const auto& ln : L.lines) {
        const CharFormat& pf = L.paras[ln.para].format;
        double indentPart = ln.pangoLine == 0 && L.paras[ln.para].wrapped ? pf.indent : 0;
        tw = std::max(tw, ln.startX + indentPart + ln.width + pf.rightMargin);
    }
    L.textWidth = tw;
    layout_ = std::move(next);
    layoutDirty_ = false;
    placeLines(*layout_);
    // The scroll position stays within the new text.
    scrollV_ = std::clamp(scrollV_, 1, maxScrollV());
    scrollH_ = std::clamp(scrollH_, 0.0, maxScrollH());
    return *layout_;
}

void TextField::placeLines(Layout& L) const {
    for (auto& ln : L.lines) {
        const CharFormat& pf = L.paras[ln.para].format;
        if (L.paras[ln.para].wrapped) {
            ln.x = pf.leftMargin + pf.blockIndent + ln.layoutX;
        } else {
            double room = width_ - 2 * kGutter - ln.startX - pf.rightMargin;
            double off = 0;
            if (pf.align == TextAlign::Center) off = (room - ln.width) / 2;
            else if (pf.align == TextAlign::Right) off = room - ln.width;
            ln.x = ln.startX + off;
        }
    }
    placedWidth_ = width_;
}

// ---------------------------------------------------------------- metrics

double TextField::textWidth() const { return layout().textWidth; }
double TextField::textHeight() const { return layout().textHeight; }
int TextField::numLines() const { return static_cast<int>(layout().lines.size()); }

LineMetrics TextField::getLineMetrics(int line) const {
    const Layout& L = layout();
    if (line < 0 || line >= static_cast<int>(L.lines.size())) {
        Log::line("TextField: getLineMetrics: no line " + std::to_string(line) + " (the field has " +
                  std::to_string(L.lines.size()) + ")");
        return {};
    }
    const auto& ln = L.lines[line];
    LineMetrics m;
    m.x = kGutter + ln.x;
    m.width = ln.width;
    m.ascent = ln.ascent;
    m.descent = ln.descent;
    m.leading = ln.leading;
    m.height = ln.ascent + ln.descent + ln.leading;
    return m;
}

std::string TextField::getLineText(int line) const {
    const Layout& L = layout();
    if (line < 0 || line >= static_cast<int>(L.lines.size())) return {};
    const auto& ln = L.lines[line];
    size_t len = ln.length;
    if (len > 0 && ln.start + len <= chars_.size() && chars_[ln.start + len - 1] == '\n') --len;
    return utf8::encode(std::u32string_view(chars_).substr(ln.start, len));
}

int TextField::getLineOffset(int line) const {
    const Layout& L = layout();
    if (line < 0 || line >= static_cast<int>(L.lines.size())) return -1;
    return static_cast<int>(L.lines[line].start);
}

int TextField::getLineLength(int line) const {
    const Layout& L = layout();
    if (line < 0 || line >= static_cast<int>(L.lines.size())) return -1;
    return static_cast<int>(L.lines[line].length);
}

int TextField::lineOfIndex(int index) const {
    const Layout& L = layout();
    // The last line that starts at or before the index.
    int lo = 0, hi = static_cast<int>(L.lines.size()) - 1;
    while (lo < hi) {
        int mid = (lo + hi + 1) / 2;
        if (static_cast<int>(L.lines[mid].start) <= index) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

int TextField::getLineIndexOfChar(int index) const {
    if (index < 0 || index >= length()) return -1;
    return lineOfIndex(index);
}

namespace {
double lineBottom(const TextField::Layout& L, size_t i) {
    const auto& ln = L.lines[i];
    return ln.top + ln.ascent + ln.descent;
}
}  // namespace

int TextField::getLineIndexAtPoint(double x, double y) const {
    const Layout& L = layout();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
    double ty = y - kGutter + L.lines[scrollV() - 1].top;
    for (size_t i = scrollV() - 1; i < L.lines.size(); ++i)
        if (ty >= L.lines[i].top && ty < L.lines[i].top + L.lines[i].ascent + L.lines[i].descent + L.lines[i].leading)
            return static_cast<int>(i);
    return -1;
}

int TextField::getCharIndexAtPoint(double x, double y) const {
    int li = getLineIndexAtPoint(x, y);
    if (li < 0) return -1;
    const Layout& L = layout();
    const auto& ln = L.lines[li];
    const auto& p = L.paras[ln.para];
    double lx = x - kGutter + scrollH_ - ln.x;
    if (lx < 0 || lx >= ln.width) return -1;
    int index = 0, trailing = 0;
    pango_layout_line_x_to_index(ln.line, toPango(lx), &index, &trailing);
    auto pos = std::upper_bound(p.byteAt.begin(), p.byteAt.end(), static_cast<uint32_t>(index));
    size_t c = static_cast<size_t>(pos - p.byteAt.begin()) - 1;
    return static_cast<int>(p.start + c);
}

int TextField::nearestIndexAt(double x, double y) const {
    const Layout& L = layout();
    double ty = y - kGutter + L.lines[scrollV() - 1].top;
    size_t li = 0;
    while (li + 1 < L.lines.size() && ty >= L.lines[li + 1].top) ++li;
    const auto& ln = L.lines[li];
    const auto& p = L.paras[ln.para];
    double lx = x - kGutter + scrollH_ - ln.x;
    int index = 0, trailing = 0;
    pango_layout_line_x_to_index(ln.line, toPango(lx), &index, &trailing);
    auto pos = std::upper_bound(p.byteAt.begin(), p.byteAt.end(), static_cast<uint32_t>(index));
    size_t c = static_cast<size_t>(pos - p.byteAt.begin()) - 1;
    c += static_cast<size_t>(trailing);
    size_t lineEnd = ln.start + ln.length;
    if (lineEnd > ln.start && lineEnd <= chars_.size() && chars_[lineEnd - 1] == '\n') --lineEnd;
    return static_cast<int>(std::clamp(p.start + c, ln.start, lineEnd));
}

Rect TextField::getCharBoundaries(int index) const {
    if (index < 0 || index >= length()) return {};
    const Layout& L = layout();
    const auto& ln = L.lines[lineOfIndex(index)];
    const auto& p = L.paras[ln.para];
    size_t c = index - p.start;
    if (c >= p.length) {
        // A '\n': a zero-width box at the line's end.
        return {kGutter + ln.x + ln.width - scrollH_, kGutter + ln.top - L.lines[scrollV() - 1].top, 0,
                ln.ascent + ln.descent};
    }
    PangoRectangle r;
    pango_layout_index_to_pos(p.layout.get(), static_cast<int>(p.byteAt[c]), &r);
    double x0 = fromPango(std::min(r.x, r.x + r.width));
    double w = std::fabs(fromPango(r.width));
    double lineOrigin = p.wrapped ? p.format.leftMargin + p.format.blockIndent : ln.x - ln.layoutX;
    return {kGutter + lineOrigin + x0 - scrollH_, kGutter + ln.top - L.lines[scrollV() - 1].top, w,
            ln.ascent + ln.descent};
}

// ---------------------------------------------------------------- scrolling

int TextField::scrollV() const {
    const Layout& L = layout();
    return std::clamp(scrollV_, 1, static_cast<int>(L.lines.size()));
}

int TextField::maxScrollV() const {
    const Layout& L = layout();
    double view = height_ - 2 * kGutter;
    double bottom = lineBottom(L, L.lines.size() - 1);
    int s = static_cast<int>(L.lines.size());
    // The smallest first line from which everything to the end fits.
    while (s > 1 && bottom - L.lines[s - 2].top <= view + 0.01) --s;
    return s;
}

int TextField::bottomScrollV() const {
    const Layout& L = layout();
    int first = scrollV();
    double view = height_ - 2 * kGutter;
    double top = L.lines[first - 1].top;
    int last = first;
    while (last < static_cast<int>(L.lines.size()) && lineBottom(L, last) - top <= view + 0.01) ++last;
    return last;
}

double TextField::scrollH() const { return scrollH_; }

double TextField::maxScrollH() const {
    const Layout& L = layout();
    double widest = 0;
    for (const auto& ln : L.lines) widest = std::max(widest, ln.x + ln.width);
    return std::max(0.0, std::ceil(widest - (width_ - 2 * kGutter)));
}

void TextField::setScroll(int v, double h, bool notify) {
    v = std::clamp(v, 1, maxScrollV());
    h = std::clamp(std::isfinite(h) ? h : 0.0, 0.0, maxScrollH());
    if (v == scrollV_ && h == scrollH_) return;
    scrollV_ = v;
    scrollH_ = h;
    invalidate();
    if (notify) {
        Event e(ev::SCROLL);
        dispatchEvent(e);
    }
}

void TextField::setScrollV(int line) { setScroll(line, scrollH_, true); }
void TextField::setScrollH(double px) { setScroll(scrollV(), px, true); }

// ---------------------------------------------------------------- selection

void TextField::setSelection(int begin, int end) {
    int n = length();
    begin = std::clamp(begin, 0, n);
    end = std::clamp(end, 0, n);
    if (begin > end) std::swap(begin, end);
    if (anchor_ == begin && caret_ == end) return;
    anchor_ = begin;
    caret_ = end;
    invalidate();
}

bool TextField::isFocused() const {
    Stage* s = stage();
    return s && s->focus() == this;
}

// ---------------------------------------------------------------- drawing

Rect TextField::contentBounds() const { return {0, 0, width_, height_}; }

bool TextField::hitContent(double x, double y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

void TextField::renderContent(RenderContext& ctx) const {
    cairo_t* cr = ctx.cr;
    if (!cr || width_ <= 0 || height_ <= 0) return;
    const Layout& L = layout();
    cairo_save(cr);
    if (background_) {
        setSourceRgb(cr, backgroundColor_);
        cairo_rectangle(cr, 0, 0, width_, height_);
        cairo_fill(cr);
    }
    if (border_) {
        // A one-pixel line just inside the box.
        setSourceRgb(cr, borderColor_);
        cairo_set_line_width(cr, 1.0);
        cairo_rectangle(cr, 0.5, 0.5, std::max(0.0, width_ - 1), std::max(0.0, height_ - 1));
        cairo_stroke(cr);
    }
    cairo_rectangle(cr, 0, 0, width_, height_);
    cairo_clip(cr);
    int first = scrollV() - 1;
    double oy = kGutter - L.lines[first].top;
    double ox = kGutter - scrollH_;
    bool focused = isFocused();
    int sb = selectionBeginIndex(), se = selectionEndIndex();
    bool showSelection = sb < se && (focused || alwaysShowSelection_);
    for (size_t i = first; i < L.lines.size(); ++i) {
        const auto& ln = L.lines[i];
        double top = oy + ln.top;
        if (top >= height_) break;
        const auto& p = L.paras[ln.para];
        double originX = ox + ln.x;
        // pango_layout_line_index_to_x counts from the line's own origin.
        double indexBase = originX;
        if (showSelection) {
            size_t a = std::max<size_t>(sb, ln.start), b = std::min<size_t>(se, ln.start + ln.length);
            if (a < b) {
                size_t ca = std::min(a - p.start, p.length), cb = std::min(b - p.start, p.length);
                int xa = 0, xb = 0;
                pango_layout_line_index_to_x(ln.line, static_cast<int>(p.byteAt[ca]), 0, &xa);
                pango_layout_line_index_to_x(ln.line, static_cast<int>(p.byteAt[cb]), 0, &xb);
                double x0 = indexBase + fromPango(std::min(xa, xb));
                double x1 = indexBase + fromPango(std::max(xa, xb));
                if (b - p.start > p.length) x1 += 4;  // the selected '\n'
                cairo_set_source_rgba(cr, 0.2, 0.45, 0.9, 0.35);
                cairo_rectangle(cr, x0, top, x1 - x0, ln.ascent + ln.descent);
                cairo_fill(cr);
            }
        }
        cairo_move_to(cr, originX, top + ln.ascent);
        pango_cairo_show_layout_line(cr, ln.line);
        cairo_new_path(cr);
    }
    if (focused && type_ == TextFieldType::Input && caretOn_) {
        int li = lineOfIndex(caret_);
        const auto& ln = L.lines[li];
        const auto& p = L.paras[ln.para];
        if (li >= first) {
            size_t c = std::min<size_t>(caret_ - p.start, p.length);
            int xp = 0;
            pango_layout_line_index_to_x(ln.line, static_cast<int>(p.byteAt[c]), 0, &xp);
            double base = ox + ln.x;
            double cx = std::floor(base + fromPango(xp)) + 0.5;
            uint32_t colour = chars_.empty() ? base_.color
                                             : formats_[fmt_[std::clamp(caret_ - 1, 0, length() - 1)]].color;
            setSourceRgb(cr, colour);
            cairo_set_line_width(cr, 1.0);
            cairo_move_to(cr, cx, oy + ln.top);
            cairo_line_to(cr, cx, oy + ln.top + ln.ascent + ln.descent);
            cairo_stroke(cr);
        }
    }
    cairo_restore(cr);
}

// ---------------------------------------------------------------- input

bool TextField::dispatchEvent(Event& e) {
    bool result = InteractiveObject::dispatchEvent(e);
    if (e.target() != this) return result;
    const std::string& t = e.type();
    if (t == ev::KEY_DOWN) {
        if (auto* k = dynamic_cast<KeyboardEvent*>(&e); k && !k->isDefaultPrevented()) onKey(*k);
    } else if (t == ev::TEXT_INPUT) {
        if (auto* te = dynamic_cast<TextEvent*>(&e)) onTextInput(*te);
    } else if (t == ev::MOUSE_DOWN || t == ev::MOUSE_MOVE || t == ev::MOUSE_UP || t == ev::MOUSE_WHEEL) {
        if (auto* m = dynamic_cast<MouseEvent*>(&e)) onMouse(*m);
    } else if (t == ev::FOCUS_IN || t == ev::FOCUS_OUT) {
        dragging_ = false;
        updateBlink();
        invalidate();
    }
    return result;
}

namespace {
TextField::ClipboardHooks& clipboardHooks() {
    static TextField::ClipboardHooks hooks;
    return hooks;
}
std::string& localClipboard() {
    static std::string text;
    return text;
}
std::string clipboardText() {
    auto& h = clipboardHooks();
    return h.get ? h.get() : localClipboard();
}
void setClipboardText(std::string_view t) {
    auto& h = clipboardHooks();
    if (h.set) h.set(t);
    else localClipboard() = std::string(t);
}
}  // namespace

void TextField::setClipboardHooks(ClipboardHooks hooks) { clipboardHooks() = std::move(hooks); }

void TextField::copySelection() {
    int b = selectionBeginIndex(), e = selectionEndIndex();
    // A password is never handed out.
    if (b == e || password_) return;
    setClipboardText(utf8::encode(std::u32string_view(chars_).substr(b, e - b)));
}

// The caret blinks: half a second shown, half a second hidden, shown again
// at once whenever it moves or the text changes.
void TextField::updateBlink() {
    bool want = type_ == TextFieldType::Input && isFocused() && Runtime::currentOrNull();
    if (!want) {
        if (blink_) blink_->stop();
        return;
    }
    if (!blink_) {
        blink_ = std::make_unique<IntervalTimer>(500);
        blink_->onTick = [this] {
            caretOn_ = !caretOn_;
            invalidate();
        };
    }
    if (!caretOn_) invalidate();
    caretOn_ = true;
    blink_->reset();
    blink_->start();
}

void TextField::onStageChanged(bool onStage) {
    if (!onStage) {
        dragging_ = false;
        if (blink_) blink_->stop();
    }
}

void TextField::dispatchChange() {
    Event e(ev::CHANGE, true);
    dispatchEvent(e);
}

void TextField::moveCaret(int index, bool extend) {
    index = std::clamp(index, 0, length());
    if (index == caret_ && (extend || anchor_ == caret_)) return;
    caret_ = index;
    if (!extend) anchor_ = index;
    keepCaretVisible();
    updateBlink();
    invalidate();
}

void TextField::keepCaretVisible() {
    const Layout& L = layout();
    int li = lineOfIndex(caret_);
    int v = scrollV();
    if (li + 1 < v) v = li + 1;
    else if (li + 1 > bottomScrollV()) {
        // Scroll down until the caret's line is the last one shown.
        double view = height_ - 2 * kGutter;
        v = li + 1;
        while (v > 1 && lineBottom(L, li) - L.lines[v - 2].top <= view + 0.01) --v;
    }
    double h = scrollH_;
    if (!wordWrap_) {
        const auto& ln = L.lines[li];
        const auto& p = L.paras[ln.para];
        size_t c = std::min<size_t>(caret_ - p.start, p.length);
        int xp = 0;
        pango_layout_line_index_to_x(ln.line, static_cast<int>(p.byteAt[c]), 0, &xp);
        double cx = ln.x + fromPango(xp);
        double view = width_ - 2 * kGutter;
        if (cx < h) h = cx;
        else if (cx > h + view) h = cx - view + 1;
    }
    setScroll(v, h, true);
}

void TextField::userInsert(std::u32string s) {
    if (styleSheet_) return;
    std::u32string ok;
    for (char32_t c : s) {
        if (c == '\r') c = '\n';
        if (c == '\n' && !multiline_) continue;
        if (c < 0x20 && c != '\n' && c != '\t') continue;
        if (c == 0x7F) continue;
        if (!allowedChar(c)) continue;
        ok.push_back(c);
    }
    int b = selectionBeginIndex(), e = selectionEndIndex();
    if (maxChars_ > 0) {
        int room = maxChars_ - (length() - (e - b));
        if (room <= 0) ok.clear();
        else if (static_cast<int>(ok.size()) > room) ok.resize(room);
    }
    if (ok.empty() && b == e) return;
    if (ok.empty() && !s.empty()) return;  // nothing typable: the selection stays
    edit(b, e, ok, true);
    keepCaretVisible();
    updateBlink();
    dispatchChange();
}

void TextField::onTextInput(TextEvent& e) {
    if (type_ != TextFieldType::Input) return;
    if (e.text.empty()) return;
    userInsert(utf8::decode(e.text));
}

namespace {
bool isWordChar(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0xC0;
}
}  // namespace

void TextField::onKey(KeyboardEvent& e) {
    bool input = type_ == TextFieldType::Input;
    if (!input && !selectable_) return;
    bool shift = e.shiftKey;
    int n = length();
    auto wordLeft = [&](int i) {
        while (i > 0 && !isWordChar(chars_[i - 1])) --i;
        while (i > 0 && isWordChar(chars_[i - 1])) --i;
        return i;
    };
    auto wordRight = [&](int i) {
        while (i < n && !isWordChar(chars_[i])) ++i;
        while (i < n && isWordChar(chars_[i])) ++i;
        return i;
    };
    switch (e.keyCode) {
        case vk::LEFT:
            if (!shift && anchor_ != caret_) moveCaret(selectionBeginIndex(), false);
            else moveCaret(e.ctrlKey ? wordLeft(caret_) : caret_ - 1, shift);
            return;
        case vk::RIGHT:
            if (!shift && anchor_ != caret_) moveCaret(selectionEndIndex(), false);
            else moveCaret(e.ctrlKey ? wordRight(caret_) : caret_ + 1, shift);
            return;
        case vk::HOME: {
            if (e.ctrlKey) { moveCaret(0, shift); return; }
            moveCaret(getLineOffset(lineOfIndex(caret_)), shift);
            return;
        }
        case vk::END: {
            if (e.ctrlKey) { moveCaret(n, shift); return; }
            int li = lineOfIndex(caret_);
            int start = getLineOffset(li);
            int end = start + getLineLength(li);
            // Before the line's '\n', or before the space a wrapped line broke at.
            if (end > start && (chars_[end - 1] == '\n' || (li + 1 < numLines() && chars_[end - 1] == ' '))) --end;
            moveCaret(end, shift);
            return;
        }
        case vk::UP:
        case vk::DOWN:
        case vk::PRIOR:
        case vk::NEXT: {
            int li = lineOfIndex(caret_);
            // Page keys move by the lines the field shows.
            int step = e.keyCode == vk::UP || e.keyCode == vk::DOWN ? 1 : std::max(1, bottomScrollV() - scrollV() + 1);
            int target = li + (e.keyCode == vk::UP || e.keyCode == vk::PRIOR ? -step : step);
            if (target < 0) { moveCaret(0, shift); return; }
            if (target >= numLines()) { moveCaret(n, shift); return; }
            Rect r = caret_ < n ? getCharBoundaries(caret_) : Rect{};
            double x = caret_ < n ? r.x : kGutter + layout().lines[li].x + layout().lines[li].width - scrollH_;
            const Layout& L = layout();
            double y = kGutter + L.lines[target].top - L.lines[scrollV() - 1].top + 1;
            moveCaret(nearestIndexAt(x, y), shift);
            return;
        }
        default: break;
    }
    if (e.ctrlKey && e.keyCode == 'A') {
        setSelection(0, n);
        return;
    }
    if (e.ctrlKey && (e.keyCode == 'C' || e.keyCode == vk::INSERT)) {
        copySelection();
        return;
    }
    if (!input || styleSheet_) return;
    if (e.ctrlKey && e.keyCode == 'X') {
        if (password_ || anchor_ == caret_) return;
        copySelection();
        edit(selectionBeginIndex(), selectionEndIndex(), U"", true);
        keepCaretVisible();
        dispatchChange();
        return;
    }
    if ((e.ctrlKey && e.keyCode == 'V') || (e.shiftKey && e.keyCode == vk::INSERT)) {
        std::string t = clipboardText();
        if (!t.empty()) userInsert(utf8::decode(normaliseNewlines(t)));
        return;
    }
    if (e.keyCode == vk::BACK || e.keyCode == vk::DELETE_) {
        int b = selectionBeginIndex(), en = selectionEndIndex();
        if (b == en) {
            if (e.keyCode == vk::BACK) {
                if (b == 0) return;
                b = e.ctrlKey ? wordLeft(b) : b - 1;
            } else {
                if (en >= n) return;
                en = e.ctrlKey ? wordRight(en) : en + 1;
            }
        }
        edit(b, en, U"", true);
        keepCaretVisible();
        updateBlink();
        dispatchChange();
        return;
    }
    if (e.keyCode == vk::RETURN && multiline_) {
        userInsert(U"\n");
        return;
    }
}

void TextField::selectWordAt(int index) {
    int n = length();
    int b = std::clamp(index, 0, n), e = b;
    // The word under the press, or the one just before it at a word's end.
    if (b > 0 && (b == n || !isWordChar(chars_[b])) && isWordChar(chars_[b - 1])) --b, --e;
    if (b < n && isWordChar(chars_[b])) {
        while (b > 0 && isWordChar(chars_[b - 1])) --b;
        while (e < n && isWordChar(chars_[e])) ++e;
    }
    setSelection(b, e);
}

void TextField::onMouse(MouseEvent& e) {
    const std::string& t = e.type();
    if (t == ev::MOUSE_WHEEL) {
        if (wheel_ && e.delta != 0) setScroll(scrollV() - e.delta, scrollH_, true);
        return;
    }
    if (!selectable_ && type_ != TextFieldType::Input) return;
    if (t == ev::MOUSE_DOWN) {
        dragging_ = true;
        int index = nearestIndexAt(e.localX, e.localY);
        // A second press soon after the first, at the same place, selects a word.
        Runtime* rt = Runtime::currentOrNull();
        int64_t now = rt ? rt->now() : 0;
        bool twice = rt && now - lastPressMs_ <= 500 && std::fabs(e.localX - lastPressX_) < 4 &&
                     std::fabs(e.localY - lastPressY_) < 4;
        lastPressMs_ = twice ? -1000000 : now;
        lastPressX_ = e.localX;
        lastPressY_ = e.localY;
        if (twice && !e.shiftKey) {
            dragging_ = false;
            selectWordAt(index);
            return;
        }
        moveCaret(index, e.shiftKey);
        invalidate();
    } else if (t == ev::MOUSE_MOVE) {
        Stage* s = stage();
        if (!dragging_ || !s || !s->buttonDown()) { dragging_ = false; return; }
        moveCaret(nearestIndexAt(e.localX, e.localY), true);
    } else if (t == ev::MOUSE_UP) {
        dragging_ = false;
    }
}

}  // namespace rt
