/*
 * Combines partial text formats, turns them into resolved ones and back, and maps requested face
 * names to font families. Partial formats are overlaid with merge and narrowed with intersect;
 * CharFormat::apply writes the members that are set into a resolved format, and toTextFormat goes
 * the other way. Alignment and face names go through one normaliser before they are compared.
 * Formats are handled member by member, so a new member has to be added to each of these functions
 * or it is silently dropped. The only shared state is a constant font table, so no order of calls
 * is needed.
 */
#include "platform/text/TextFormat.h"

#include <algorithm>
#include <cctype>

namespace rt {

const char* toString(TextAlign a) {
    switch (a) {
        case TextAlign::Left: return "left";
        case TextAlign::Center: return "center";
        case TextAlign::Right: return "right";
        case TextAlign::Justify: return "justify";
    }
    // Reached only by a value outside the enumerators, which then reads as left.
    return "left";
}

namespace {
// Brings names to one comparable form by dropping white space, '-' and '_' and lowering case:
// "Sans-Serif" becomes "sansserif" and "_sans" becomes "sans". The casts to unsigned char matter
// because a negative char passed to isspace or tolower is undefined, and UTF-8 bytes can be
// negative.
std::string lowerNoSpace(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}
}  // namespace

std::optional<TextAlign> parseTextAlign(std::string_view s) {
    std::string l = lowerNoSpace(s);
    if (l == "left" || l == "start") return TextAlign::Left;
    if (l == "center" || l == "centre" || l == "middle") return TextAlign::Center;
    if (l == "right" || l == "end") return TextAlign::Right;
    if (l == "justify") return TextAlign::Justify;
    return std::nullopt;
}

// An unset member in o leaves the current value alone, so merging can replace a value but never
// clear it. A set but empty url does replace.
void TextFormat::merge(const TextFormat& o) {
    if (o.font) font = o.font;
    if (o.size) size = o.size;
    if (o.color) color = o.color;
    if (o.bold) bold = o.bold;
    if (o.italic) italic = o.italic;
    if (o.underline) underline = o.underline;
    if (o.align) align = o.align;
    if (o.leading) leading = o.leading;
    if (o.leftMargin) leftMargin = o.leftMargin;
    if (o.rightMargin) rightMargin = o.rightMargin;
    if (o.indent) indent = o.indent;
    if (o.blockIndent) blockIndent = o.blockIndent;
    if (o.letterSpacing) letterSpacing = o.letterSpacing;
    if (o.url) url = o.url;
}

namespace {
template <class T>
void keepCommon(std::optional<T>& a, const std::optional<T>& b) {
    // Once reset, a member stays empty through later calls, so a range can be folded one character
    // at a time, starting from a copy of the first format. Numbers must be exactly equal.
    if (a && !(b && *a == *b)) a.reset();
}
}  // namespace

void TextFormat::intersect(const TextFormat& o) {
    keepCommon(font, o.font);
    keepCommon(size, o.size);
    keepCommon(color, o.color);
    keepCommon(bold, o.bold);
    keepCommon(italic, o.italic);
    keepCommon(underline, o.underline);
    keepCommon(align, o.align);
    keepCommon(leading, o.leading);
    keepCommon(leftMargin, o.leftMargin);
    keepCommon(rightMargin, o.rightMargin);
    keepCommon(indent, o.indent);
    keepCommon(blockIndent, o.blockIndent);
    keepCommon(letterSpacing, o.letterSpacing);
    keepCommon(url, o.url);
}

void CharFormat::apply(const TextFormat& f) {
    // An empty font name or a size of zero or less is ignored, and the old value stays.
    if (f.font && !f.font->empty()) font = *f.font;
    if (f.size && *f.size > 0) size = *f.size;
    // Keeps the low 24 bits, so 0xFF112233 is stored as 0x112233.
    if (f.color) color = *f.color & 0xFFFFFF;
    if (f.bold) bold = *f.bold;
    if (f.italic) italic = *f.italic;
    if (f.underline) underline = *f.underline;
    if (f.letterSpacing) letterSpacing = *f.letterSpacing;
    if (f.url) url = *f.url;
    applyParagraph(f);
}

void CharFormat::applyParagraph(const TextFormat& f) {
    if (f.align) align = *f.align;
    if (f.leading) leading = *f.leading;
    // Margins and the block indent are held at zero or more; leading and indent may go negative.
    if (f.leftMargin) leftMargin = std::max(0.0, *f.leftMargin);
    if (f.rightMargin) rightMargin = std::max(0.0, *f.rightMargin);
    if (f.indent) indent = *f.indent;
    if (f.blockIndent) blockIndent = std::max(0.0, *f.blockIndent);
}

// Copies the same six members that sameParagraph compares; keep the two lists in step.
void CharFormat::copyParagraph(const CharFormat& o) {
    align = o.align;
    leading = o.leading;
    leftMargin = o.leftMargin;
    rightMargin = o.rightMargin;
    indent = o.indent;
    blockIndent = o.blockIndent;
}

// Every member of the result is set, even those at their defaults, so merging it into another
// format replaces everything there.
TextFormat CharFormat::toTextFormat() const {
    TextFormat f;
    f.font = font;
    f.size = size;
    f.color = color;
    f.bold = bold;
    f.italic = italic;
    f.underline = underline;
    f.align = align;
    f.leading = leading;
    f.leftMargin = leftMargin;
    f.rightMargin = rightMargin;
    f.indent = indent;
    f.blockIndent = blockIndent;
    f.letterSpacing = letterSpacing;
    f.url = url;
    return f;
}

FontFace resolveFontFace(std::string_view requested) {
    // Keys must be written as lowerNoSpace leaves them, without '-' or '_' too, or they can never
    // match.
    struct Entry {
        const char* key;  // lower case, no spaces
        const char* family;
        bool heavy;
        bool condensed;
    };
    // Liberation Sans / Serif / Mono share the advance widths of Arial,
    // Times New Roman and Courier New, so art laid out for those lines up.
    // DejaVu Sans descends from Bitstream Vera, drawn to Verdana's
    // proportions; its condensed cut is the closest stand-in for Tahoma.
    static const Entry table[] = {
        {"sans", "Liberation Sans", false, false},
        {"serif", "Liberation Serif", false, false},
        {"typewriter", "Liberation Mono", false, false},
        {"arial", "Liberation Sans", false, false},
        {"arialmt", "Liberation Sans", false, false},
        {"helvetica", "Liberation Sans", false, false},
        {"helveticaneue", "Liberation Sans", false, false},
        {"sansserif", "Liberation Sans", false, false},
        {"liberationsans", "Liberation Sans", false, false},
        {"arialblack", "Liberation Sans", true, false},
        {"arialnarrow", "Liberation Sans Narrow,Liberation Sans", false, true},
        {"trebuchetms", "Liberation Sans", false, false},
        {"trebuchet", "Liberation Sans", false, false},
        {"verdana", "DejaVu Sans", false, false},
        {"tahoma", "DejaVu Sans", false, true},
        {"dejavusans", "DejaVu Sans", false, false},
        {"timesnewroman", "Liberation Serif", false, false},
        {"times", "Liberation Serif", false, false},
        {"georgia", "DejaVu Serif", false, false},
        {"liberationserif", "Liberation Serif", false, false},
        {"couriernew", "Liberation Mono", false, false},
        {"courier", "Liberation Mono", false, false},
        {"monospace", "Liberation Mono", false, false},
        {"liberationmono", "Liberation Mono", false, false},
        {"comicsansms", "DejaVu Sans", false, false},
        {"impact", "DejaVu Sans", true, true},
    };
    // A face list ("Arial, Helvetica, sans-serif") resolves by its first
    // name; the rest are what the author would accept instead.
    std::string_view first = requested.substr(0, requested.find(','));
    std::string key = lowerNoSpace(first);
    // Quotes around a name, as style sheets write them.
    key.erase(std::remove(key.begin(), key.end(), '"'), key.end());
    key.erase(std::remove(key.begin(), key.end(), '\''), key.end());
    // Covers an empty request and one that starts with a comma, as well as names made only of
    // quotes, spaces or dashes.
    if (key.empty()) return {"Liberation Sans"};
    for (const auto& e : table)
        if (key == e.key) return {e.family, e.heavy, e.condensed};
    // "Arial Bold Italic": the family with style words after it.
    {
        bool bold = false, italic = false;
        std::string k = key;
        // Strips style words off the end until a pass finds none, so their order is free.
        // "arialbolditalic" loses "italic", then "bold" on the next pass, leaving "arial" with
        // both flags on.
        for (bool again = true; again;) {
            again = false;
            for (const char* word : {"bold", "italic", "oblique", "regular", "plain"}) {
                size_t len = std::string_view(word).size();
                // The strict > keeps a name that is nothing but a style word, such as "bold", from
                // shrinking to nothing.
                if (k.size() > len && k.compare(k.size() - len, len, word) == 0) {
                    // The first letter picks the flag; "regular" and "plain" are removed without
                    // setting one.
                    if (word[0] == 'b') bold = true;
                    if (word[0] == 'i' || word[0] == 'o') italic = true;
                    k.resize(k.size() - len);
                    again = true;
                }
            }
        }
        // If nothing was stripped, the table has already been searched for this key. If the
        // shortened name is unknown too, the flags are dropped and the full name, style words
        // included, goes on below.
        if (k != key)
            for (const auto& e : table)
                if (k == e.key) return {e.family, e.heavy, e.condensed, bold, italic};
    }
    // Starts again from the requested spelling, because key has lost the case, spaces and dashes
    // of the real family name.
    std::string fam(first);
    // Trim and drop characters that mean something in a Pango family list.
    fam.erase(std::remove_if(fam.begin(), fam.end(), [](char c) { return c == ',' || c == '"' || c == '\''; }),
              fam.end());
    while (!fam.empty() && std::isspace(static_cast<unsigned char>(fam.front()))) fam.erase(fam.begin());
    while (!fam.empty() && std::isspace(static_cast<unsigned char>(fam.back()))) fam.pop_back();
    // "My Face" gives "My Face,Liberation Sans", with all style flags off.
    return {fam + ",Liberation Sans"};
}

}  // namespace rt
