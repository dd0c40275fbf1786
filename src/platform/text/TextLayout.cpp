/*
 * Turns the characters and formats of a text storage into Pango layouts, one for a paragraph, and
 * answers questions of measure, hit testing and drawing from them. A build cuts the text at '\n',
 * takes over or makes the paragraph layouts, and then flattens their lines into one list stacked
 * in text coordinates. Horizontal placement is a separate, cheaper pass that can run again when
 * just the box width changes. The query methods read that list and the paragraphs' byte offsets
 * without checking that a model exists, so update() has to run once before them. Lines borrow
 * pointers from the paragraph layouts, so both live and die together in one model.
 */
#include "platform/text/TextLayout.h"

#include <glib-object.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/text/TextStorage.h"
#include "platform/base/Utf8.h"

namespace rt {

// ---------------------------------------------------------------- Pango plumbing

namespace {

struct GObjectUnref {
    void operator()(gpointer p) const { if (p) g_object_unref(p); }
};
// Owns one reference. It fits pointers that a Pango or GObject constructor hands over; wrapping a
// borrowed pointer would drop a reference that belongs to someone else.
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
    // Built on first use and shared from then on. The pointer is borrowed, so callers must not
    // unref it.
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
        // Glyph positions stay fractional. With rounding on, advances would snap to whole pixels
        // and line widths would no longer scale evenly.
        pango_context_set_round_glyph_positions(context_.get(), FALSE);
    }
    GPtr<PangoFontMap> map_;
    GPtr<PangoContext> context_;
};

// Everything of a format that changes how its text is laid out or drawn.
std::string describe(const CharFormat& f) {
    std::string k = f.font;
    // The separator keeps a font name that ends in digits from running into the size.
    k.push_back('\x1f');
    for (double v : {f.size, f.leading, f.leftMargin, f.rightMargin, f.indent, f.blockIndent, f.letterSpacing}) {
        char buf[32];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double, so two different values can't share a spelling, and the locale plays no part.
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
        k.append(buf, ec == std::errc() ? p : buf);
        k.push_back(',');
    }
    k += std::to_string(f.color);
    // The three flags share one digit: bold and underlined gives 1 + 4, so '5'. This character and
    // the one for align have a fixed width, so the colour before them needs no separator.
    k.push_back(static_cast<char>('0' + (f.bold ? 1 : 0) + (f.italic ? 2 : 0) + (f.underline ? 4 : 0)));
    k.push_back(static_cast<char>('0' + static_cast<int>(f.align)));
    return k;
}

constexpr double kGutter = TextLayout::gutter;
constexpr double kScale = PANGO_SCALE;

double fromPango(int v) { return v / kScale; }
// Layout units are ints of 1/1024 pixel: a size past about a million pixels
// saturates (half the int range, so sums of two stay in range) rather than
// wrapping round to a negative width.
int toPango(double v) {
    constexpr double kLimit = std::numeric_limits<int>::max() / 2;
    const double units = v * kScale;
    // Written as a negated comparison so that NaN also ends here instead of reaching lround. An
    // ordinary value such as 12.5 becomes 12800.
    if (!(units > -kLimit)) return -static_cast<int>(kLimit);
    if (units > kLimit) return static_cast<int>(kLimit);
    return static_cast<int>(std::lround(units));
}

std::unique_ptr<PangoFontDescription, FontDescFree> fontDescription(const CharFormat& f) {
    std::unique_ptr<PangoFontDescription, FontDescFree> d(pango_font_description_new());
    FontFace face = resolveFontFace(f.font);
    pango_font_description_set_family(d.get(), face.family.c_str());
    // An absolute size is in device units and skips the dpi conversion: size 12 is passed as
    // 12288.
    pango_font_description_set_absolute_size(d.get(), f.size * kScale);
    // A heavy face wins over the bold flag, so bold text in such a face keeps the heavier weight.
    pango_font_description_set_weight(d.get(), face.heavy                ? PANGO_WEIGHT_HEAVY
                                               : f.bold || face.bold ? PANGO_WEIGHT_BOLD
                                                                     : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d.get(), f.italic || face.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    if (face.condensed) pango_font_description_set_stretch(d.get(), PANGO_STRETCH_CONDENSED);
    return d;
}

}  // namespace

// ---------------------------------------------------------------- model

struct TextLayout::Model {
    struct Para {
        GPtr<PangoLayout> layout;
        std::string key;            // what the layout was made from, for reuse
        size_t start = 0;           // first character
        size_t length = 0;          // characters, without the '\n'
        // Holds length + 1 entries in rising order and links character indices to Pango's byte
        // indices. For "aéb" it is 0, 1, 3, 4.
        std::vector<uint32_t> byteAt;  // byte offset of each character, and of the end
        CharFormat format;          // paragraph format (from its first character)
        // Says who aligns and indents: Pango when true, startX and placeLines() when false.
        bool wrapped = false;
    };
    struct PlacedLine : Line {
        size_t para = 0;
        int pangoLine = 0;
        double layoutX = 0;  // x of the line in its paragraph layout (wrapped paragraphs)
        double startX = 0;   // margins and indent, before alignment
        // Stays valid while the layout lives unchanged; moving the Para doesn't disturb it, since
        // the layout itself stays where it is.
        PangoLayoutLine* line = nullptr;  // owned by the paragraph layout
    };
    std::vector<Para> paras;
    std::vector<PlacedLine> lines;
    double textWidth = 0;
    double textHeight = 0;

    // Turns a text index into a position in byteAt. The cap sends the paragraph's '\n' to the end
    // entry, so the lookup stays in range.
    size_t charInPara(const Para& p, size_t index) const { return std::min(index - p.start, p.length); }
};

TextLayout::TextLayout() = default;
// Defined here because destroying the unique_ptr needs the complete Model, which the header just
// declares.
TextLayout::~TextLayout() = default;

// A new width alone moves lines but doesn't break them again, and the word wrap and password
// settings are read only in a build. A caller that changes those, or the width of a wrapped field,
// has to call markDirty() first.
bool TextLayout::update(const TextStorage& text, const Box& box) {
    if (model_ && !dirty_) {
        if (placedWidth_ != box.width) placeLines(box.width);
        return false;
    }
    build(text, box);
    return true;
}

void TextLayout::build(const TextStorage& text, const Box& box) {
    ++builds_;
    const std::u32string& chars = text.chars();
    // Paragraph layouts that did not change are taken over from the last
    // build: a long log that grows by a line lays out one new paragraph.
    std::unordered_map<std::string, GPtr<PangoLayout>> old;
    // This empties the old model's paragraphs, so it can't be queried again before the new one
    // replaces it below. Of several paragraphs with the same key, one layout is kept.
    if (model_)
        for (auto& p : model_->paras) old.emplace(std::move(p.key), std::move(p.layout));
    auto next = std::make_unique<Model>();
    Model& L = *next;
    // Keys spell formats out (format numbers change meaning when the table
    // is rebuilt); each format is spelled once per build.
    std::vector<std::string> formatKeys(text.formatCount());
    auto formatKey = [&](uint32_t f) -> const std::string& {
        std::string& k = formatKeys[f];
        // An empty string means not spelled yet; describe() puts in at least its separators, so a
        // finished key can't be empty.
        if (k.empty()) k = describe(text.format(f));
        return k;
    };
    PangoContext* ctx = PangoEnv::context();
    size_t n = chars.size();
    size_t i = 0;
    // Runs at least once, so an empty text still gets one empty paragraph, and "ab\n" gets two:
    // characters 0 to 2, and an empty one starting at 3. The methods that take the last line or
    // search the list rely on there being a line.
    for (;;) {
        size_t end = chars.find('\n', i);
        bool last = end == std::u32string::npos;
        if (last) end = n;
        Model::Para p;
        p.start = i;
        p.length = end - i;
        // The paragraph's format: its first character, or for an empty
        // paragraph its '\n', or the previous paragraph's, or the default.
        if (i < n) p.format = text.formatAt(i);
        else if (n > 0) p.format = text.formatAt(n - 1);
        else p.format = text.base();
        const CharFormat& pf = p.format;
        std::string utf;
        p.byteAt.reserve(p.length + 1);
        for (size_t k = i; k < end; ++k) {
            p.byteAt.push_back(static_cast<uint32_t>(utf.size()));
            // One '*' stands for one character, so indices into the real text still fit the masked
            // layout.
            char32_t c = box.password ? U'*' : chars[k];
            utf8::append(utf, c);
        }
        p.byteAt.push_back(static_cast<uint32_t>(utf.size()));
        // A box 200 wide with margins 10 and 20 and a block indent of 5 leaves 200 - 4 - 10 - 20 -
        // 5 = 161. The result can be negative in a narrow box. The first-line indent is not taken
        // off, because Pango applies it within this width.
        double avail = box.width - 2 * kGutter - pf.leftMargin - pf.rightMargin - pf.blockIndent;
        p.wrapped = box.wordWrap;
        // The key: text, formats by run, the paragraph's base font and
        // what it breaks at.
        std::string key = utf;
        key.push_back('\0');
        // Run offsets count from the paragraph's start, so a paragraph that merely moves within
        // the text keeps its key.
        for (size_t k = i; k < end; ++k)
            if (k == i || text.formatIdAt(k) != text.formatIdAt(k - 1))
                key += std::to_string(k - i) + ":" + formatKey(text.formatIdAt(k)) + ";";
        // An empty paragraph has no runs, so its height depends on this font alone and the font
        // must be part of the key.
        key += "|" + pf.font + "/" + std::to_string(pf.size) + (pf.bold ? "b" : "") + (pf.italic ? "i" : "");
        // Without wrapping, the width stays out of the key, and a rebuild at another width can
        // reuse the layout.
        if (box.wordWrap)
            key += "|w" + std::to_string(avail) + "/" + std::to_string(static_cast<int>(pf.align)) + "/" +
                   std::to_string(pf.indent);
        auto hit = old.find(key);
        if (hit != old.end() && hit->second) {
            p.layout = std::move(hit->second);
            // A layout has one owner, so the entry goes once taken. A second paragraph with the
            // same text and formats finds nothing and gets its own layout.
            old.erase(hit);
        } else {
            ++paragraphsMade_;
            p.layout.reset(pango_layout_new(ctx));
            PangoLayout* pl = p.layout.get();
            // Paragraphs are cut at '\n' alone. This stops Pango from starting another one at
            // other separator characters inside the text.
            pango_layout_set_single_paragraph_mode(pl, TRUE);
            // With automatic direction, a paragraph that starts with right-to-left text would have
            // its left and right alignment swapped.
            pango_layout_set_auto_dir(pl, FALSE);
            pango_layout_set_text(pl, utf.data(), static_cast<int>(utf.size()));
            auto desc = fontDescription(pf);
            pango_layout_set_font_description(pl, desc.get());
            std::unique_ptr<PangoAttrList, AttrListUnref> attrs(pango_attr_list_new());
            size_t k = i;
            while (k < end) {
                size_t r = k;
                while (r < end && text.formatIdAt(r) == text.formatIdAt(k)) ++r;
                const CharFormat& f = text.formatAt(k);
                // The run covers the bytes [bs, be). A run that reaches the paragraph's end reads
                // the extra last entry of byteAt.
                guint bs = p.byteAt[k - i], be = p.byteAt[r - i];
                auto add = [&](PangoAttribute* a) {
                    a->start_index = bs;
                    a->end_index = be;
                    // The list takes ownership of the attribute, so it must not be freed here.
                    pango_attr_list_insert(attrs.get(), a);
                };
                add(pango_attr_font_desc_new(fontDescription(f).get()));
                // Multiplying by 257 spreads 8 bits over Pango's 16: 0xFF becomes 65535 and 0
                // stays 0.
                add(pango_attr_foreground_new(static_cast<guint16>(((f.color >> 16) & 0xFF) * 257),
                                              static_cast<guint16>(((f.color >> 8) & 0xFF) * 257),
                                              static_cast<guint16>((f.color & 0xFF) * 257)));
                if (f.underline) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
                if (f.letterSpacing != 0) add(pango_attr_letter_spacing_new(toPango(f.letterSpacing)));
                k = r;
            }
            pango_layout_set_attributes(pl, attrs.get());
            if (box.wordWrap) {
                // Pango reads a negative width as no wrapping at all, so a box too narrow for its
                // margins gets the smallest positive width instead.
                pango_layout_set_width(pl, std::max(1, toPango(avail)));
                // Breaks between words, and inside a word when it is wider than the line.
                pango_layout_set_wrap(pl, PANGO_WRAP_WORD_CHAR);
                pango_layout_set_indent(pl, toPango(pf.indent));
                pango_layout_set_alignment(pl, pf.align == TextAlign::Center  ? PANGO_ALIGN_CENTER
                                               : pf.align == TextAlign::Right ? PANGO_ALIGN_RIGHT
                                                                              : PANGO_ALIGN_LEFT);
                pango_layout_set_justify(pl, pf.align == TextAlign::Justify);
            } else {
                // With no width there is nothing for Pango to align against; placeLines() does it
                // from the line's measured width.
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
        Model::Para& p = L.paras[pi];
        std::unique_ptr<PangoLayoutIter, IterFree> it(pango_layout_get_iter(p.layout.get()));
        int li = 0;
        size_t firstLine = L.lines.size();
        // A layout has at least one line even when its text is empty, so testing after the body is
        // right.
        do {
            PangoLayoutLine* pl = pango_layout_iter_get_line_readonly(it.get());
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(it.get(), nullptr, &logical);
            int baseline = pango_layout_iter_get_baseline(it.get());
            Model::PlacedLine ln;
            ln.para = pi;
            ln.pangoLine = li;
            ln.line = pl;
            auto byteToChar = [&](int b) {
                auto pos = std::lower_bound(p.byteAt.begin(), p.byteAt.end(), static_cast<uint32_t>(b));
                return static_cast<size_t>(pos - p.byteAt.begin());
            };
            ln.start = p.start + byteToChar(pl->start_index);
            // The extents and the baseline are both measured from the layout's top, and their
            // difference gives the line's own metrics. With logical.y 15360, height 15360 and
            // baseline 27648, the ascent is 12 and the descent 3.
            ln.ascent = fromPango(baseline - logical.y);
            ln.descent = fromPango(logical.y + logical.height - baseline);
            // Leading comes from the format and not from the layout, so a reused layout still gets
            // the current value.
            ln.leading = p.format.leading;
            ln.width = fromPango(logical.width);
            ln.layoutX = fromPango(logical.x);
            // For a wrapped paragraph the indent is already inside layoutX, and adding it here
            // would count it twice.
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
        // True for a paragraph that is followed by a '\n', which leaves out the last one.
        if (p.start + p.length < chars.size()) L.lines.back().length++;
    }
    // The leading after the last line doesn't count: three lines of 12 + 3 with leading 2 stack to
    // 51 and measure 49. The floor covers negative leading.
    L.textHeight = std::max(0.0, y - lastLeading);
    double tw = 0;
    for (const auto& ln : L.lines) {
        const CharFormat& pf = L.paras[ln.para].format;
        // startX leaves the indent out for wrapped paragraphs, so it is added back for their first
        // line. The shift from alignment stays out of the width altogether.
        double indentPart = ln.pangoLine == 0 && L.paras[ln.para].wrapped ? pf.indent : 0;
        tw = std::max(tw, ln.startX + indentPart + ln.width + pf.rightMargin);
    }
    L.textWidth = tw;
    model_ = std::move(next);
    dirty_ = false;
    // Needs the new model in place, and gives the lines their x, which the loop above left at 0.
    placeLines(box.width);
}

void TextLayout::placeLines(double width) {
    Model& L = *model_;
    for (auto& ln : L.lines) {
        const CharFormat& pf = L.paras[ln.para].format;
        if (L.paras[ln.para].wrapped) {
            // Pango's offset already holds alignment and indent, so a new box width has no effect
            // on this line until the next build.
            ln.x = pf.leftMargin + pf.blockIndent + ln.layoutX;
        } else {
            double room = width - 2 * kGutter - ln.startX - pf.rightMargin;
            double off = 0;
            if (pf.align == TextAlign::Center) off = (room - ln.width) / 2;
            else if (pf.align == TextAlign::Right) off = room - ln.width;
            ln.x = ln.startX + off;
        }
    }
    placedWidth_ = width;
}

// ---------------------------------------------------------------- metrics

size_t TextLayout::lineCount() const { return model_->lines.size(); }
// The reference lasts until the next build, and i must be below lineCount().
const TextLayout::Line& TextLayout::line(size_t i) const { return model_->lines[i]; }
double TextLayout::textWidth() const { return model_->textWidth; }
double TextLayout::textHeight() const { return model_->textHeight; }

size_t TextLayout::lineOfIndex(int index) const {
    const auto& lines = model_->lines;
    int lo = 0, hi = static_cast<int>(lines.size()) - 1;
    while (lo < hi) {
        int mid = (lo + hi + 1) / 2;
        if (static_cast<int>(lines[mid].start) <= index) lo = mid;
        else hi = mid - 1;
    }
    return static_cast<size_t>(lo);
}

int TextLayout::lineAtY(double y, size_t firstLine) const {
    const auto& lines = model_->lines;
    // A line's range includes its leading, so a height in the gap below a line belongs to that
    // line. The height counts from the top of the text, not from firstLine.
    for (size_t i = firstLine; i < lines.size(); ++i)
        if (y >= lines[i].top && y < lines[i].top + lines[i].ascent + lines[i].descent + lines[i].leading)
            return static_cast<int>(i);
    return -1;
}

int TextLayout::maxFirstLine(double view) const {
    const auto& lines = model_->lines;
    double bottom = lines.back().bottom();
    int s = static_cast<int>(lines.size());
    while (s > 1 && bottom - lines[s - 2].top <= view + 0.01) --s;
    return s;
}

int TextLayout::lastLineShown(int first, double view) const {
    const auto& lines = model_->lines;
    double top = lines[first - 1].top;
    // As first counts from 1, lines[last] is the line after the last one accepted. The first line
    // itself isn't tested, so it is returned even when it doesn't fit.
    int last = first;
    while (last < static_cast<int>(lines.size()) && lines[last].bottom() - top <= view + 0.01) ++last;
    return last;
}

double TextLayout::widestLineRight() const {
    double widest = 0;
    // Uses the placed x, so unlike textWidth() the result follows alignment and box width, and it
    // leaves out the right margin.
    for (const auto& ln : model_->lines) widest = std::max(widest, ln.x + ln.width);
    return widest;
}

// ---------------------------------------------------------------- hit tests and drawing

double TextLayout::xOfIndex(size_t line, size_t index) const {
    const auto& ln = model_->lines[line];
    const auto& p = model_->paras[ln.para];
    int xp = 0;
    pango_layout_line_index_to_x(ln.line, static_cast<int>(p.byteAt[model_->charInPara(p, index)]), 0, &xp);
    return fromPango(xp);
}

size_t TextLayout::indexAtX(size_t line, double x, bool nearest) const {
    const auto& ln = model_->lines[line];
    const auto& p = model_->paras[ln.para];
    int index = 0, trailing = 0;
    pango_layout_line_x_to_index(ln.line, toPango(x), &index, &trailing);
    // Finds the last character that starts at or before the byte. With offsets 0, 1, 3, 4, byte 1
    // gives character 1. The first offset is 0, so the step back can't leave the array.
    auto pos = std::upper_bound(p.byteAt.begin(), p.byteAt.end(), static_cast<uint32_t>(index));
    size_t c = static_cast<size_t>(pos - p.byteAt.begin()) - 1;
    if (!nearest) return p.start + c;
    // Pango gives trailing as a number of characters, so a cluster of several code points is
    // passed as a whole.
    c += static_cast<size_t>(trailing);
    size_t lineEnd = ln.start + ln.length;
    // Just a paragraph's last line can reach past the paragraph's text. For a line holding nothing
    // but '\n', lineEnd drops back to its start, which keeps the clamp's bounds in order.
    if (lineEnd > ln.start && lineEnd > p.start + p.length) --lineEnd;  // before the line's '\n'
    return std::clamp(p.start + c, ln.start, lineEnd);
}

std::pair<double, double> TextLayout::spanX(size_t line, size_t a, size_t b) const {
    const auto& ln = model_->lines[line];
    const auto& p = model_->paras[ln.para];
    int xa = 0, xb = 0;
    pango_layout_line_index_to_x(ln.line, static_cast<int>(p.byteAt[model_->charInPara(p, a)]), 0, &xa);
    pango_layout_line_index_to_x(ln.line, static_cast<int>(p.byteAt[model_->charInPara(p, b)]), 0, &xb);
    // In right-to-left text the later character lies further left, so the two edges are sorted.
    double x0 = fromPango(std::min(xa, xb));
    double x1 = fromPango(std::max(xa, xb));
    if (b - p.start > p.length) x1 += 4;  // the selected '\n'
    return {x0, x1};
}

Rect TextLayout::charBox(size_t index) const {
    const auto& ln = model_->lines[lineOfIndex(static_cast<int>(index))];
    const auto& p = model_->paras[ln.para];
    size_t c = index - p.start;
    // Catches the '\n' and also an index at or past the end of the text, before byteAt is read for
    // a character that isn't there.
    if (c >= p.length) return {ln.x + ln.width, ln.top, 0, ln.ascent + ln.descent};
    PangoRectangle r;
    pango_layout_index_to_pos(p.layout.get(), static_cast<int>(p.byteAt[c]), &r);
    // Pango reports a negative width for right-to-left characters, with x at their right edge.
    double x0 = fromPango(std::min(r.x, r.x + r.width));
    double w = std::fabs(fromPango(r.width));
    // The position is measured from the layout's origin, not the line's, so the line's own offset
    // must not be counted again. Top and height come from the line because the layout knows
    // nothing of the leading.
    double lineOrigin = p.wrapped ? p.format.leftMargin + p.format.blockIndent : ln.x - ln.layoutX;
    return {lineOrigin + x0, ln.top, w, ln.ascent + ln.descent};
}

void TextLayout::drawLine(cairo_t* cr, size_t line, double x, double baseline) const {
    cairo_move_to(cr, x, baseline);
    pango_cairo_show_layout_line(cr, model_->lines[line].line);
    // Clears the current point, so a path the caller starts next doesn't connect to the text
    // position.
    cairo_new_path(cr);
}

}  // namespace rt
