/*
 * Reads a small HTML dialect and CSS-like style sheets into formatted text, and writes such text
 * back as HTML. parseHtml runs one HtmlReader over the input: tags go to tryTag, which keeps a
 * stack of open elements, and characters go to emit, which appends them with the format on top of
 * that stack. A StyleSheet is looked up while tags open, so it has to be filled before the parse.
 * The result is UTF-32 text plus format runs over consecutive characters, and the two must stay in
 * step. Bad input does not stop the reading: sheets log it, and the reader can list problems for
 * its caller.
 */
#include "platform/text/HtmlText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/core/Log.h"
#include "platform/base/Utf8.h"

namespace rt {

// Works byte by byte on UTF-8: the bytes of a multi-byte character are all 0x80 or above, so none
// can be mistaken for one of the five escaped characters.
std::string htmlEscape(std::string_view text) {
    std::string out;
    // The extra eighth is only a first guess at the growth; the string still grows when more is
    // escaped.
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
    // can hold.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The result is a view into the caller's characters, so it must not outlive them. Text that is all
// white space gives an empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// A no-break space is not in this list, so it survives the condensing of white space.
bool isSpace32(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Reads a number with an optional px or pt, both taken as the same unit: "12px" and "12 pt" give
// 12, while "12em" and "50%" give nothing.
std::optional<double> parseNumber(std::string_view s) {
    s = trim(s);
    if (s.empty()) return std::nullopt;
    // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
    std::string tmp(s);
    char* end = nullptr;
    double v = std::strtod(tmp.c_str(), &end);
    // Without the isfinite test "inf", "nan" and an overflowing "1e999" would get through as sizes
    // and margins.
    if (end == tmp.c_str() || !std::isfinite(v)) return std::nullopt;
    std::string_view rest = trim(std::string_view(end));
    if (!rest.empty() && lower(rest) != "px" && lower(rest) != "pt") return std::nullopt;
    return v;
}

// Sizes stay in a range Pango draws without trouble.
constexpr double kMinSize = 1, kMaxSize = 1000;

}  // namespace

// Takes a colour name or three or six hex digits, with "#", "0x" or no prefix, in either letter
// case. The result is 0xRRGGBB.
std::optional<uint32_t> parseHtmlColor(std::string_view s) {
    s = trim(s);
    std::string l = lower(s);
    static const std::pair<const char*, uint32_t> names[] = {
        {"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0xFF0000}, {"green", 0x008000},
        {"blue", 0x0000FF}, {"yellow", 0xFFFF00}, {"gray", 0x808080}, {"grey", 0x808080},
        {"orange", 0xFFA500}, {"purple", 0x800080}, {"silver", 0xC0C0C0}, {"navy", 0x000080},
    };
    for (auto& [n, v] : names)
        if (l == n) return v;
    std::string_view hex = l;
    if (!hex.empty() && hex[0] == '#') hex.remove_prefix(1);
    else if (hex.size() > 2 && hex[0] == '0' && hex[1] == 'x') hex.remove_prefix(2);
    if (hex.size() != 6 && hex.size() != 3) return std::nullopt;
    uint32_t v = 0;
    auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
    // from_chars stops quietly at the first character that is no hex digit, so the end must be
    // checked as well: "12z" would otherwise pass as 0x12.
    if (ec != std::errc() || p != hex.data() + hex.size()) return std::nullopt;
    // Each of the three digits is doubled: "fa0" is 0xFA0, whose F becomes 0xFF0000, A becomes
    // 0x00AA00 and 0 stays 0, together 0xFFAA00.
    if (hex.size() == 3)
        v = ((v & 0xF00) << 12) | ((v & 0xF00) << 8) | ((v & 0x0F0) << 8) | ((v & 0x0F0) << 4) |
            ((v & 0x00F) << 4) | (v & 0x00F);
    return v;
}

// ---------------------------------------------------------------- style sheets

namespace {

// Brings the spellings of a property to one form, so "font-size", "fontSize" and "FONT_SIZE" all
// become "fontsize". The names compared in applyProperty must therefore be lower case without
// hyphens.
std::string normaliseProperty(std::string_view name) {
    std::string out;
    for (char c : trim(name))
        if (c != '-' && c != '_') out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

// Applies one property to a style; false when the name or value is unknown.
bool applyProperty(TextStyle& st, const std::string& prop, std::string_view rawValue) {
    std::string_view value = trim(rawValue);
    // Keywords are compared in lower case; the trimmed original is kept beside it because a font
    // name must not lose its capitals.
    std::string v = lower(value);
    TextFormat& f = st.format;
    // Lengths in pixels, taken as written (negative ones too).
    static constexpr std::pair<std::string_view, std::optional<double> TextFormat::*> kLengths[] = {
        {"leading", &TextFormat::leading},       {"marginleft", &TextFormat::leftMargin},
        {"marginright", &TextFormat::rightMargin}, {"textindent", &TextFormat::indent},
        {"letterspacing", &TextFormat::letterSpacing},
    };
    for (const auto& [name, member] : kLengths) {
        if (prop != name) continue;
        // A length that is no number leaves the member as it was, and false lets the caller report
        // it.
        auto n = parseNumber(v);
        if (!n) return false;
        f.*member = *n;
        return true;
    }
    if (prop == "fontsize") {
        auto n = parseNumber(v);
        // Zero and negative sizes are refused, but a positive one out of range is pulled in: 0.5
        // becomes 1 and 5000 becomes 1000.
        if (!n || *n <= 0) return false;
        f.size = std::clamp(*n, kMinSize, kMaxSize);
    } else if (prop == "color") {
        auto c = parseHtmlColor(v);
        if (!c) return false;
        f.color = *c;
    } else if (prop == "fontfamily") {
        std::string fam(value);
        // Quotes are removed wherever they stand, and a comma-separated list stays one string. A
        // name made of nothing but quotes and spaces is refused.
        fam.erase(std::remove(fam.begin(), fam.end(), '"'), fam.end());
        fam.erase(std::remove(fam.begin(), fam.end(), '\''), fam.end());
        if (trim(fam).empty()) return false;
        f.font = std::string(trim(fam));
    } else if (prop == "fontweight") {
        if (v == "bold" || v == "bolder" || v == "700" || v == "800" || v == "900") f.bold = true;
        else if (v == "normal" || v == "lighter" || v == "400") f.bold = false;
        else return false;
    } else if (prop == "fontstyle") {
        if (v == "italic" || v == "oblique") f.italic = true;
        else if (v == "normal") f.italic = false;
        else return false;
    } else if (prop == "textdecoration") {
        if (v == "underline") f.underline = true;
        else if (v == "none") f.underline = false;
        else return false;
    } else if (prop == "textalign") {
        auto a = parseTextAlign(v);
        if (!a) return false;
        f.align = *a;
    } else if (prop == "display") {
        if (v == "block") st.display = TextStyle::Display::Block;
        else if (v == "inline") st.display = TextStyle::Display::Inline;
        else if (v == "none") st.display = TextStyle::Display::None;
        else return false;
    } else if (prop == "kerning") {
        // Pango always kerns; accepted so that sheets written for it load.
    } else {
        return false;
    }
    return true;
}

}  // namespace

// A property that cannot be used is logged and left out; the style is still stored with the rest.
void StyleSheet::setStyle(const std::string& name, const std::map<std::string, std::string>& properties) {
    TextStyle st;
    for (const auto& [k, v] : properties)
        if (!applyProperty(st, normaliseProperty(k), v))
            Log::line("StyleSheet: style '" + name + "': cannot use " + k + ": " + v);
    setStyle(name, st);
}

// Replaces a style of the same name completely. Adding to an existing style is done by parseCSS,
// which merges first and then calls this.
void StyleSheet::setStyle(const std::string& name, const TextStyle& style) {
    std::string key = lower(trim(name));
    if (key.empty()) {
        Log::line("StyleSheet: a style needs a name");
        return;
    }
    styles_[key] = style;
    // The version grows with each stored style, even one equal to the old, and also in clear(). A
    // style refused for its empty name leaves it alone.
    ++version_;
}

// Null when there is no such style. The pointer leads into styles_, so it must not be used after
// clear().
const TextStyle* StyleSheet::getStyle(const std::string& name) const {
    auto it = styles_.find(lower(name));
    return it == styles_.end() ? nullptr : &it->second;
}

std::vector<std::string> StyleSheet::styleNames() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : styles_) out.push_back(k);
    return out;
}

void StyleSheet::clear() {
    styles_.clear();
    ++version_;
}

// False means that something could not be used, not that nothing was stored: the good properties
// of a faulty rule and the other rules still take effect.
bool StyleSheet::parseCSS(std::string_view css) {
    // Comments out first.
    std::string text;
    text.reserve(css.size());
    for (size_t i = 0; i < css.size();) {
        if (css.compare(i, 2, "/*") == 0) {
            size_t e = css.find("*/", i + 2);
            // A comment without an end swallows the rest of the sheet.
            i = e == std::string_view::npos ? css.size() : e + 2;
            text.push_back(' ');
        } else {
            text.push_back(css[i++]);
        }
    }
    bool ok = true;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t open = text.find('{', pos);
        if (open == std::string::npos) {
            if (!trim(std::string_view(text).substr(pos)).empty()) {
                Log::line("StyleSheet: text after the last rule is not a rule: " +
                          std::string(trim(std::string_view(text).substr(pos))).substr(0, 40));
                ok = false;
            }
            break;
        }
        size_t close = text.find('}', open);
        if (close == std::string::npos) {
            Log::line("StyleSheet: a rule has no closing brace");
            ok = false;
            // The unfinished rule is still read, with the end of the text as its end; pos then
            // lands past the text and the loop stops.
            close = text.size();
        }
        // Everything between the previous rule and the brace names the styles; the body between
        // the braces is read once into st and then stored under each of those names.
        std::string_view selectors = std::string_view(text).substr(pos, open - pos);
        std::string_view body = std::string_view(text).substr(open + 1, close - open - 1);
        TextStyle st;
        size_t p = 0;
        while (p < body.size()) {
            size_t semi = body.find(';', p);
            // The last declaration needs no semicolon. With semi at the end of the body, p goes
            // one past it and ends the loop.
            if (semi == std::string_view::npos) semi = body.size();
            std::string_view decl = trim(body.substr(p, semi - p));
            p = semi + 1;
            if (decl.empty()) continue;
            // The first colon separates name and value, so later colons belong to the value.
            size_t colon = decl.find(':');
            if (colon == std::string_view::npos) {
                Log::line("StyleSheet: not a property: " + std::string(decl));
                ok = false;
                continue;
            }
            std::string prop = normaliseProperty(decl.substr(0, colon));
            std::string_view val = decl.substr(colon + 1);
            if (!applyProperty(st, prop, val)) {
                Log::line("StyleSheet: cannot use " + std::string(trim(decl.substr(0, colon))) + ": " +
                          std::string(trim(val)));
                ok = false;
            }
        }
        size_t s = 0;
        bool any = false;
        while (s <= selectors.size()) {
            size_t comma = selectors.find(',', s);
            if (comma == std::string_view::npos) comma = selectors.size();
            // For "p, .big" this gives "p" and then ".big", dot included. The reader looks up
            // classes with that dot, so it must stay in the name.
            std::string_view sel = trim(selectors.substr(s, comma - s));
            s = comma + 1;
            if (sel.empty()) continue;
            any = true;
            // Later rules for the same selector add to the earlier ones, as in CSS.
            TextStyle merged = st;
            if (const TextStyle* had = getStyle(std::string(sel))) {
                merged = *had;
                // The format merge does not cover display, which is carried over below and only
                // when this rule set it; Default means that it did not.
                merged.format.merge(st.format);
                if (st.display != TextStyle::Display::Default) merged.display = st.display;
            }
            setStyle(std::string(sel), merged);
        }
        if (!any) {
            Log::line("StyleSheet: a rule has no selector");
            ok = false;
        }
        pos = close + 1;
    }
    return ok;
}

// ---------------------------------------------------------------- html reading

namespace {

// Keeps a badly broken text from filling the caller's list; run() adds one last line with the
// number left out.
constexpr size_t kMaxProblems = 20;

// One open tag. The format is the complete one in force inside it, not just its own changes, so
// closing the tag restores the outer format by a mere pop. A block element starts and ends a
// paragraph; text inside a hidden one is dropped.
struct Element {
    std::string tag;
    CharFormat format;
    bool block = false;
    bool hidden = false;
};

// Holds the state of a single parse. Characters of the result enter through emitRaw and leave
// through popLast, which change text and runs together; code that touches out_.text alone would
// break the runs.
class HtmlReader {
public:
    HtmlReader(std::string_view html, const CharFormat& base, const HtmlOptions& opt,
               std::vector<std::string>* problems)
        : src_(utf8::decode(html)), opt_(opt), problems_(problems) {
        // The bottom element carries the base format and has no tag name. No closing tag can match
        // it, since names start with a letter, so top() has something to return throughout.
        stack_.push_back({"", base, false, false});
    }

    RichText run() {
        size_t i = 0, n = src_.size();
        while (i < n) {
            char32_t c = src_[i];
            if (c == '<') {
                // Zero means no tag. A tag that was read ends at least one character after i, so
                // the two cannot be confused.
                size_t end = tryTag(i);
                if (end != 0) { i = end; continue; }
                problem("a '<' that starts no tag stays as text", i);
                emit('<');
                ++i;
            } else if (c == '&') {
                i = entity(i);
            } else {
                emit(c);
                ++i;
            }
        }
        // Starts above the bottom element. An html or body left open is not worth a report.
        for (size_t k = 1; k < stack_.size(); ++k)
            if (!isWrapper(stack_[k].tag)) problem("<" + stack_[k].tag + "> is never closed", n);
        if (problems_ && dropped_ > 0)
            problems_->push_back(std::to_string(dropped_) + " more problems");
        // A trailing condensed space before the end is dropped too.
        if (opt_.condenseWhite && lastWasSpace_ && !out_.text.empty() && out_.text.back() == ' ') popLast();
        // Comes last because it rebuilds the runs from the finished text.
        ownParagraphs();
        // Moves the result out, so a reader is good for one run.
        return std::move(out_);
    }

private:
    static bool isWrapper(const std::string& t) { return t == "html" || t == "body"; }

    void problem(const std::string& what, size_t at) {
        if (!problems_) return;
        // The limit counts entries the caller's list already held.
        if (problems_->size() >= kMaxProblems) { ++dropped_; return; }
        problems_->push_back(what + " (at character " + std::to_string(at) + ")");
    }

    const Element& top() const { return stack_.back(); }

    // False at the start of the text and right after a line break, where a block needs no further
    // break and condensed white space is dropped.
    bool paragraphHasContent() const { return !out_.text.empty() && out_.text.back() != '\n'; }

    // A textformat or p that opens or closes inside a paragraph would give
    // it two alignments or leadings; the paragraph takes those in force at
    // its first character (its '\n' for an empty one), as a field does.
    void ownParagraphs() {
        const std::u32string& t = out_.text;
        std::vector<FormatRun> runs;
        CharFormat paragraph;
        bool atStart = true;
        for (const FormatRun& r : out_.runs) {
            // For example, "a" with leading 0 and "b" with leading 5 in one paragraph: both take
            // leading 0 from "a", and if nothing else differs they become one run of length 2.
            size_t i = r.start, end = r.start + r.length;
            while (i < end) {
                if (atStart) paragraph = r.format;
                size_t nl = t.find('\n', i);
                bool endsParagraph = nl != std::u32string::npos && nl < end;
                // A piece ends just after its line break, so the break belongs to the paragraph it
                // closes. A run {0, 5} over "ab\ncd" is handled as {0, 3} and {3, 2}, and joined
                // again if both formats come out equal.
                size_t stop = endsParagraph ? nl + 1 : end;
                CharFormat f = r.format;
                f.copyParagraph(paragraph);
                if (!runs.empty() && runs.back().format == f) runs.back().length += stop - i;
                else runs.push_back({i, stop - i, f});
                // Kept across runs, since a paragraph may consist of several and only its first
                // character sets the paragraph format.
                atStart = endsParagraph;
                i = stop;
            }
        }
        out_.runs = std::move(runs);
    }

    // Needs a text that is not empty. A run that shrinks to nothing goes too, so that no run has
    // length 0.
    void popLast() {
        out_.text.pop_back();
        FormatRun& r = out_.runs.back();
        if (--r.length == 0) out_.runs.pop_back();
    }

    // Extends the last run when the format is the same, so neighbouring runs differ and their
    // lengths add up to the length of the text.
    void emitRaw(char32_t c, const CharFormat& f) {
        if (!out_.runs.empty() && out_.runs.back().format == f) {
            out_.runs.back().length++;
        } else {
            out_.runs.push_back({out_.text.size(), 1, f});
        }
        out_.text.push_back(c);
    }

    const CharFormat& lastFormat() const {
        return out_.runs.empty() ? top().format : out_.runs.back().format;
    }

    void lineBreak() {
        if (opt_.condenseWhite && lastWasSpace_ && !out_.text.empty() && out_.text.back() == ' ') popLast();
        // A break takes the format of the text before it. When a postponed break is written, the
        // block it ends is already off the stack, so top() would give the wrong format.
        emitRaw('\n', out_.text.empty() ? top().format : lastFormat());
        lastWasSpace_ = false;
    }

    // The end of a block only notes that a break is due; it is written when something follows. So
    // "<p>a</p>" gives "a" without a trailing break, and "<p>a</p><p>b</p>" gives "a\nb" with a
    // single one.
    void flushPending() {
        if (pendingBreak_) {
            // Cleared before lineBreak so that one closed block yields one break.
            pendingBreak_ = false;
            lineBreak();
        }
    }

    // Text and decoded entities pass through here alike, so "&#32;" is condensed just as a typed
    // space is.
    void emit(char32_t c) {
        if (top().hidden) return;
        if (c == '\r' || c == '\n') {
            if (opt_.condenseWhite) { c = ' '; }
            else {
                // CR LF counts once.
                if (c == '\n' && prevSource_ == '\r') { prevSource_ = 0; return; }
                // Remembered so that a following LF is skipped. That LF resets it, so CR LF LF
                // still counts as two breaks.
                prevSource_ = c;
                flushPending();
                lineBreak();
                return;
            }
        }
        prevSource_ = c;
        if (opt_.condenseWhite && isSpace32(c)) {
            // White space is dropped after another space, while a break is due and at the start of
            // a paragraph. "a  \n b" becomes "a b": the first space is kept and the other three
            // characters are dropped.
            if (lastWasSpace_ || pendingBreak_ || !paragraphHasContent()) return;
            emitRaw(' ', top().format);
            lastWasSpace_ = true;
            return;
        }
        if (c < 0x20 && c != '\t') return;  // other control characters draw nothing useful
        flushPending();
        emitRaw(c, top().format);
        lastWasSpace_ = false;
    }

    // ---- entities
    size_t entity(size_t i) {
        size_t n = src_.size();
        size_t semi = i + 1;
        // The search for the semicolon is short and stops at white space, "&" or "<", so an
        // ampersand in running text does not swallow what follows.
        while (semi < n && semi - i <= 10 && src_[semi] != ';' && src_[semi] != '&' && src_[semi] != '<' &&
               !isSpace32(src_[semi]))
            ++semi;
        if (semi >= n || src_[semi] != ';' || semi == i + 1) {
            emit('&');  // a lone ampersand ("salt & pepper") is just text
            return i + 1;
        }
        std::string name = utf8::encode(src_.substr(i + 1, semi - i - 1));
        std::optional<char32_t> c = decodeEntity(name);
        if (!c) {
            problem("unknown entity &" + name + "; stays as text", i);
            emit('&');
            // Only the ampersand is used up; the name after it is then read as ordinary text,
            // which leaves "&foo;" as it was written.
            return i + 1;
        }
        emit(*c);
        return semi + 1;
    }

    // Takes the name without "&" and ";", in either letter case. Text and attribute values share
    // it.
    static std::optional<char32_t> decodeEntity(const std::string& name) {
        std::string l = lower(name);
        if (l == "amp") return U'&';
        if (l == "lt") return U'<';
        if (l == "gt") return U'>';
        if (l == "quot") return U'"';
        if (l == "apos") return U'\'';
        if (l == "nbsp") return U'\u00A0';
        if (l.size() >= 2 && l[0] == '#') {
            // "#65" and "#x41" both give the letter A. Trailing rubbish or a number too large for
            // 32 bits gives nothing.
            bool hex = l[1] == 'x';
            std::string_view digits = std::string_view(l).substr(hex ? 2 : 1);
            if (digits.empty()) return std::nullopt;
            uint32_t v = 0;
            auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, hex ? 16 : 10);
            if (ec != std::errc() || p != digits.data() + digits.size()) return std::nullopt;
            // Zero, values above 0x10FFFF and the surrogates 0xD800 to 0xDFFF are no characters
            // that could be encoded as UTF-8.
            if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return std::nullopt;
            return static_cast<char32_t>(v);
        }
        return std::nullopt;
    }

    // An entity that is not understood stays as written, here without a report.
    std::string decodeAttr(std::u32string_view raw) {
        std::u32string out;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '&') {
                size_t semi = raw.find(';', i);
                if (semi != std::u32string_view::npos && semi - i <= 10) {
                    if (auto c = decodeEntity(utf8::encode(raw.substr(i + 1, semi - i - 1)))) {
                        out.push_back(*c);
                        i = semi;
                        continue;
                    }
                }
            }
            out.push_back(raw[i]);
        }
        return utf8::encode(out);
    }

    // ---- tags
    static bool isNameStart(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isNameChar(char32_t c) {
        return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '_' || c == '.';
    }

    // Reads a tag at i; returns the index after it, or 0 when this is no tag.
    size_t tryTag(size_t i) {
        // The element stack is not touched until the closing ">" has been found. Giving up with 0
        // on the way therefore leaves no trace, and run() can treat the "<" as text, as in "a <
        // b".
        size_t n = src_.size();
        size_t p = i + 1;
        if (p < n && src_[p] == '!') {
            if (src_.compare(p, 3, U"!--") == 0) {
                size_t e = src_.find(U"-->", p + 3);
                if (e == std::u32string::npos) {
                    problem("a comment is never closed; the rest is skipped", i);
                    // Returning the length of the text ends the loop in run().
                    return n;
                }
                return e + 3;
            }
            // Declarations such as a DOCTYPE are skipped up to the next ">", and so are the "<?"
            // instructions below.
            size_t e = src_.find('>', p);
            return e == std::u32string::npos ? 0 : e + 1;
        }
        if (p < n && src_[p] == '?') {
            size_t e = src_.find('>', p);
            return e == std::u32string::npos ? 0 : e + 1;
        }
        bool closing = false;
        if (p < n && src_[p] == '/') { closing = true; ++p; }
        if (p >= n || !isNameStart(src_[p])) return 0;
        size_t nameStart = p;
        while (p < n && isNameChar(src_[p])) ++p;
        std::string tag = lower(utf8::encode(src_.substr(nameStart, p - nameStart)));
        std::map<std::string, std::string> attrs;
        bool selfClosing = false;
        for (;;) {
            while (p < n && isSpace32(src_[p])) ++p;
            if (p >= n) return 0;
            char32_t c = src_[p];
            if (c == '>') { ++p; break; }
            if (c == '/' && p + 1 < n && src_[p + 1] == '>') { selfClosing = true; p += 2; break; }
            if (c == '<') return 0;
            if (!isNameChar(c)) return 0;
            size_t an = p;
            while (p < n && isNameChar(src_[p])) ++p;
            std::string aname = lower(utf8::encode(src_.substr(an, p - an)));
            while (p < n && isSpace32(src_[p])) ++p;
            std::string aval;
            if (p < n && src_[p] == '=') {
                ++p;
                while (p < n && isSpace32(src_[p])) ++p;
                if (p >= n) return 0;
                // A quoted value may contain ">" and white space; one without quotes ends at
                // either of them or at "<".
                if (src_[p] == '"' || src_[p] == '\'') {
                    char32_t q = src_[p];
                    size_t e = src_.find(q, p + 1);
                    if (e == std::u32string::npos) return 0;
                    aval = decodeAttr(std::u32string_view(src_).substr(p + 1, e - p - 1));
                    p = e + 1;
                } else {
                    size_t vs = p;
                    while (p < n && !isSpace32(src_[p]) && src_[p] != '>' && src_[p] != '<') ++p;
                    aval = decodeAttr(std::u32string_view(src_).substr(vs, p - vs));
                }
            }
            // An attribute without "=" gets an empty value, and of two with the same name the
            // later one wins.
            attrs[aname] = aval;
        }
        if (closing) closeTag(tag, i);
        else openTag(tag, attrs, selfClosing, i);
        return p;
    }

    const TextStyle* style(const std::string& name) const {
        return opt_.styles ? opt_.styles->getStyle(name) : nullptr;
    }

    // The style of the tag is applied first and those of its classes after it in the order named,
    // so a later class wins. The flag tells openTag that at least one style was found, which makes
    // a tag it does not know acceptable.
    void applyStyles(Element& el, const std::string& tag, const std::map<std::string, std::string>& attrs,
                     bool& styled) {
        auto use = [&](const TextStyle* st) {
            if (!st) return;
            styled = true;
            el.format.apply(st->format);
            if (st->display == TextStyle::Display::Block) el.block = true;
            else if (st->display == TextStyle::Display::Inline) el.block = false;
            else if (st->display == TextStyle::Display::None) el.hidden = true;
        };
        use(style(tag));
        auto cls = attrs.find("class");
        if (cls != attrs.end()) {
            // Several classes may be named, separated by spaces.
            std::string_view all = cls->second;
            size_t s = 0;
            while (s < all.size()) {
                size_t e = all.find(' ', s);
                if (e == std::string_view::npos) e = all.size();
                if (e > s) use(style("." + std::string(all.substr(s, e - s))));
                s = e + 1;
            }
        }
    }

    void openTag(const std::string& tag, const std::map<std::string, std::string>& attrs, bool selfClosing,
                 size_t at) {
        if (tag == "br") {
            if (top().hidden) return;
            // The break due from a closed block comes first, so "<p>a</p><br>b" has two breaks
            // between a and b.
            flushPending();
            lineBreak();
            return;
        }
        if (tag == "img") return;  // pictures in text are not drawn here
        // Starting from a copy of the enclosing element is what makes formats and hiding inherit.
        Element el = top();
        el.tag = tag;
        // Block is not inherited; otherwise a <b> inside a <p> would start a new paragraph.
        el.block = false;
        bool known = true;
        bool styled = false;
        if (tag == "b" || tag == "strong") el.format.bold = true;
        else if (tag == "i" || tag == "em") el.format.italic = true;
        else if (tag == "u") el.format.underline = true;
        else if (tag == "font") fontAttrs(el.format, attrs, at);
        else if (tag == "p") {
            el.block = true;
            if (auto a = attrs.find("align"); a != attrs.end()) {
                if (auto al = parseTextAlign(a->second)) el.format.align = *al;
                else problem("p align=\"" + a->second + "\" is no alignment", at);
            }
        } else if (tag == "li") {
            el.block = true;
        } else if (tag == "textformat") {
            textFormatAttrs(el.format, attrs, at);
        } else if (tag == "a") {
            // Without an href the address of an enclosing link stays in force.
            if (auto h = attrs.find("href"); h != attrs.end()) el.format.url = h->second;
        } else if (tag == "span" || isWrapper(tag)) {
        } else {
            known = false;
        }
        // Comes after the tag's own attributes, so the style sheet wins over them: a font tag with
        // color="red" and a class that says blue gives blue.
        applyStyles(el, tag, attrs, styled);
        if (!known && !styled) {
            problem("unknown tag <" + tag + "> is dropped, its text kept", at);
            // The element is not put on the stack, so its text takes the format around it.
            return;
        }
        // Starts a new paragraph with at most one break: the one already due, or a new one if the
        // current paragraph has text. It is written before the push, so it does not take the new
        // element's format.
        if (el.block && !top().hidden) {
            if (pendingBreak_) flushPending();
            else if (paragraphHasContent()) lineBreak();
        }
        bool block = el.block;
        if (selfClosing) {
            if (block) pendingBreak_ = true;
            return;
        }
        stack_.push_back(std::move(el));
        if (tag == "li" && !top().hidden) {
            // The element is already on the stack, so the bullet has the format of the list item.
            // Two items "a" and "b" give a bullet and "a", a break, a bullet and "b".
            emitRaw(U'\u2022', top().format);
            emitRaw(' ', top().format);
            lastWasSpace_ = true;  // condensed white space after the bullet is not doubled
        }
    }

    // Closes the innermost element of that name together with those opened inside it: in
    // "<b><i>x</b>y" the y is neither bold nor italic. The count stops at 1, so the bottom element
    // stays.
    void closeTag(const std::string& tag, size_t at) {
        for (size_t k = stack_.size(); k-- > 1;) {
            if (stack_[k].tag != tag) continue;
            bool block = false;
            // Read before the pops, because the element that hides the text may be among those
            // removed.
            bool hidden = top().hidden;
            while (stack_.size() > k) {
                // One block among the closed elements is enough: "<p>a<b>b</p>c" still puts c in a
                // new paragraph.
                block = block || stack_.back().block;
                stack_.pop_back();
            }
            if (block && !hidden) pendingBreak_ = true;
            return;
        }
        if (tag != "br" && tag != "img" && !isWrapper(tag)) problem("</" + tag + "> closes nothing", at);
    }

    void fontAttrs(CharFormat& f, const std::map<std::string, std::string>& attrs, size_t at) {
        if (auto a = attrs.find("face"); a != attrs.end() && !trim(a->second).empty())
            f.font = std::string(trim(a->second));
        if (auto a = attrs.find("size"); a != attrs.end()) {
            std::string_view s = trim(a->second);
            // A sign makes the size relative to the inherited one: inside size 12, "+2" gives 14
            // and "-3" gives 9. The sum is clamped like an absolute size, while an absolute 0 is
            // reported.
            bool relative = !s.empty() && (s[0] == '+' || s[0] == '-');
            auto v = parseNumber(relative && s[0] == '+' ? s.substr(1) : s);
            if (!v || (!relative && *v <= 0)) problem("font size=\"" + a->second + "\" is no size", at);
            else f.size = std::clamp(relative ? f.size + *v : *v, kMinSize, kMaxSize);
        }
        if (auto a = attrs.find("color"); a != attrs.end()) {
            if (auto c = parseHtmlColor(a->second)) f.color = *c;
            else problem("font color=\"" + a->second + "\" is no colour", at);
        }
        if (auto a = attrs.find("letterspacing"); a != attrs.end())
            if (auto v = parseNumber(a->second)) f.letterSpacing = *v;
    }

    void textFormatAttrs(CharFormat& f, const std::map<std::string, std::string>& attrs, size_t at) {
        // A missing attribute or one that is no number leaves the inherited value in place.
        auto num = [&](const char* name, double& target) {
            auto a = attrs.find(name);
            if (a == attrs.end()) return;
            if (auto v = parseNumber(a->second)) target = *v;
            else problem(std::string("textformat ") + name + "=\"" + a->second + "\" is no number", at);
        };
        num("leading", f.leading);
        num("indent", f.indent);
        num("leftmargin", f.leftMargin);
        num("rightmargin", f.rightMargin);
        num("blockindent", f.blockIndent);
    }

    // Decoded once at the start, so indexes and the positions in problem messages count
    // characters, not bytes.
    std::u32string src_;
    HtmlOptions opt_;
    // Null when the caller does not want the problems.
    std::vector<std::string>* problems_;
    size_t dropped_ = 0;
    std::vector<Element> stack_;
    RichText out_;
    // A block has closed and its break has not been written yet.
    bool pendingBreak_ = false;
    // The last character written is a space that condensing may still remove before a break or at
    // the end.
    bool lastWasSpace_ = false;
    char32_t prevSource_ = 0;
};

std::string number(double v) {
    // Whole numbers are written without a fraction, 12 rather than 12.0. The limit keeps the cast
    // within the range of long long.
    if (v == std::floor(v) && std::fabs(v) < 1e9) return std::to_string(static_cast<long long>(v));
    char buf[32];
    // Gives the shortest text that reads back as the same value, which fits the buffer for a
    // double.
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, ec == std::errc() ? p : buf);
}

std::string alignName(TextAlign a) {
    switch (a) {
        case TextAlign::Left: return "LEFT";
        case TextAlign::Center: return "CENTER";
        case TextAlign::Right: return "RIGHT";
        case TextAlign::Justify: return "JUSTIFY";
    }
    // Reached only by a value outside the enumerators.
    return "LEFT";
}

char hexDigit(uint32_t v) { return "0123456789ABCDEF"[v & 0xF]; }

std::string colorText(uint32_t c) {
    std::string s = "#";
    // Takes the six digits from the highest down, at shifts 20 to 0; bits above the lower 24 are
    // left out.
    for (int sh = 20; sh >= 0; sh -= 4) s.push_back(hexDigit(c >> sh));
    return s;
}

}  // namespace

RichText parseHtml(std::string_view html, const CharFormat& base, const HtmlOptions& options,
                   std::vector<std::string>* problems) {
    HtmlReader reader(html, base, options, problems);
    return reader.run();
}

// Writes a P for each paragraph and inside it a FONT for each stretch of one format. Text and
// attribute values are escaped, so they read back as the same characters.
std::string toHtml(const RichText& rich) {
    std::string out;
    const std::u32string& t = rich.text;
    // The format of each character, looked up run by run.
    size_t run = 0;
    // The run index only moves forward, which saves a search for each character. Calls must
    // therefore come with positions that do not decrease, and the run list must not be empty.
    auto fmtAt = [&](size_t i) -> const CharFormat& {
        while (run + 1 < rich.runs.size() && rich.runs[run].start + rich.runs[run].length <= i) ++run;
        return rich.runs[run].format;
    };
    static const CharFormat plain;
    size_t i = 0;
    // Every paragraph is written, an empty last one included: parseHtml
    // turns "<P>a</P><P></P>" back into "a\n".
    while (i <= t.size()) {
        size_t end = t.find('\n', i);
        if (end == std::u32string::npos) end = t.size();
        // An empty last paragraph has no character of its own, so it takes the format of the final
        // line break: for "a\n", i is 2 and the lookup uses 1.
        const CharFormat& pf = rich.runs.empty() ? plain : fmtAt(std::min(i, t.size() - (t.empty() ? 0 : 1)));
        bool spacing = pf.leading != 0 || pf.indent != 0 || pf.leftMargin != 0 || pf.rightMargin != 0 ||
                       pf.blockIndent != 0;
        if (spacing) {
            // Stands outside the P, so that when it is read back the spacing is already in force
            // at the first character of the paragraph.
            out += "<TEXTFORMAT";
            if (pf.leading != 0) out += " LEADING=\"" + number(pf.leading) + "\"";
            if (pf.indent != 0) out += " INDENT=\"" + number(pf.indent) + "\"";
            if (pf.leftMargin != 0) out += " LEFTMARGIN=\"" + number(pf.leftMargin) + "\"";
            if (pf.rightMargin != 0) out += " RIGHTMARGIN=\"" + number(pf.rightMargin) + "\"";
            if (pf.blockIndent != 0) out += " BLOCKINDENT=\"" + number(pf.blockIndent) + "\"";
            out += ">";
        }
        out += "<P ALIGN=\"" + alignName(pf.align) + "\">";
        size_t k = i;
        while (k < end) {
            const CharFormat& f = fmtAt(k);
            // Relies on the lookup just above having moved the run index to the run that holds k.
            // The stretch ends with that run or with the paragraph, whichever comes first.
            size_t runEnd = std::min(end, rich.runs[run].start + rich.runs[run].length);
            out += "<FONT FACE=\"" + htmlEscape(f.font) + "\" SIZE=\"" + number(f.size) + "\" COLOR=\"" +
                   colorText(f.color) + "\"";
            if (f.letterSpacing != 0) out += " LETTERSPACING=\"" + number(f.letterSpacing) + "\"";
            out += ">";
            if (!f.url.empty()) out += "<A HREF=\"" + htmlEscape(f.url) + "\">";
            if (f.bold) out += "<B>";
            if (f.italic) out += "<I>";
            if (f.underline) out += "<U>";
            out += htmlEscape(utf8::encode(std::u32string_view(t).substr(k, runEnd - k)));
            if (f.underline) out += "</U>";
            if (f.italic) out += "</I>";
            if (f.bold) out += "</B>";
            if (!f.url.empty()) out += "</A>";
            out += "</FONT>";
            k = runEnd;
        }
        out += "</P>";
        if (spacing) out += "</TEXTFORMAT>";
        // Without a further line break this was the last paragraph. After a final break i equals
        // the length of the text, and the loop runs once more for the empty paragraph.
        if (end == t.size()) break;
        i = end + 1;
    }
    return out;
}

}  // namespace rt
