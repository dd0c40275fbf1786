#pragma once
// Character and paragraph formats of text fields.
//
// TextFormat is what callers pass around: every member is optional, so a
// partial format can be applied to a range ("make this bold") and a range
// that mixes values reports only the members its characters agree on.
// CharFormat is the fully resolved format that every stored character has.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

enum class TextAlign { Left, Center, Right, Justify };

const char* toString(TextAlign a);  // "left", "center", "right", "justify"
// "left", "center"/"centre", "right", "justify" (any case); nullopt otherwise.
std::optional<TextAlign> parseTextAlign(std::string_view s);

struct TextFormat {
    std::optional<std::string> font;   // a face name as art and code ask for it ("Arial", "_sans")
    std::optional<double> size;        // in stage pixels
    std::optional<uint32_t> color;     // 0xRRGGBB
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    // Paragraph members: applying one to a range applies it to every
    // paragraph the range touches.
    std::optional<TextAlign> align;
    std::optional<double> leading;      // extra pixels between lines (may be negative)
    std::optional<double> leftMargin;
    std::optional<double> rightMargin;
    std::optional<double> indent;       // first line of a paragraph
    std::optional<double> blockIndent;  // whole paragraph
    // Character member.
    std::optional<double> letterSpacing;
    std::optional<std::string> url;     // kept for links; not drawn differently

    TextFormat() = default;
    TextFormat(std::string fontName, double sizePx, uint32_t rgb) : font(std::move(fontName)), size(sizePx), color(rgb) {}

    // Members set in `over` replace those here.
    void merge(const TextFormat& over);
    // Keeps only the members equal in both (the common part of a range).
    void intersect(const TextFormat& other);
    bool hasParagraphMembers() const {
        return align || leading || leftMargin || rightMargin || indent || blockIndent;
    }
    bool operator==(const TextFormat&) const = default;
};

// A resolved format: what one stored character actually looks like.
struct CharFormat {
    std::string font = "_sans";
    double size = 12;
    uint32_t color = 0x000000;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    TextAlign align = TextAlign::Left;
    double leading = 0;
    double leftMargin = 0;
    double rightMargin = 0;
    double indent = 0;
    double blockIndent = 0;
    double letterSpacing = 0;
    std::string url;

    void apply(const TextFormat& f);
    void applyParagraph(const TextFormat& f);  // only the paragraph members
    void copyParagraph(const CharFormat& from);  // paragraph members of another
    TextFormat toTextFormat() const;
    bool sameParagraph(const CharFormat& o) const {
        return align == o.align && leading == o.leading && leftMargin == o.leftMargin &&
               rightMargin == o.rightMargin && indent == o.indent && blockIndent == o.blockIndent;
    }
    auto operator<=>(const CharFormat&) const = default;
};

// The installed face that stands in for a face name: metric-compatible
// Liberation faces for the Arial / Times / Courier families, DejaVu for the
// Verdana family, the generic "_sans", "_serif" and "_typewriter" names.
// Unknown names go to fontconfig as they are, with Liberation Sans behind
// them. Matching ignores case and spaces ("TrebuchetMS" == "Trebuchet MS").
// A style word after the family ("Arial Bold", "Verdana Bold Italic")
// turns that style on, whatever the format says.
struct FontFace {
    std::string family;   // a Pango family list, e.g. "Liberation Sans"
    bool heavy = false;   // a black face ("Arial Black"): draw bolder than bold
    bool condensed = false;
    bool bold = false;
    bool italic = false;
};
FontFace resolveFontFace(std::string_view requested);

}  // namespace rt
