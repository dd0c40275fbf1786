#pragma once
// The html subset of text fields, and style sheets over it.
//
// Tags: b, strong, i, em, u, font (face, size: absolute or +N/-N, color),
// br and br/, p (align, class), span (class), textformat (leading, indent,
// leftmargin, rightmargin, blockindent), li (a bulleted paragraph), a (href),
// and the wrappers html/body. Tag and attribute names ignore case. Entities:
// &amp; &lt; &gt; &quot; &apos; &nbsp; &#N; &#xN;.
//
// Html is read leniently, the way hand-written game strings need: an unknown
// tag is dropped and its content kept; a closing tag closes every element
// opened after its match, and one with no match is ignored; elements left
// open run to the end; a '<' that does not start a tag, a broken tag and an
// entity that means nothing stay in the text as written. Nothing throws;
// what was odd is listed in `problems` for the caller to log.
//
// Paragraphs: p and li are blocks. A block starts on a new line and the
// content after it does too; br breaks the line. Without condenseWhite, line
// breaks in the source are line breaks; with it, every run of white space is
// one space and white space at the start and end of a line is dropped.
// Paragraph members of a format (align, leading, margins, indents) belong to
// whole paragraphs: a paragraph takes those in force at its first character,
// so "<textformat leading='2'>a</textformat>b" is one paragraph of leading 2.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/TextFormat.h"

namespace rt {

// Escapes & < > " ' so that outside text can go into html as plain text.
std::string htmlEscape(std::string_view text);

// "#RRGGBB", "#RGB", "0xRRGGBB", "RRGGBB" and a few colour names.
std::optional<uint32_t> parseHtmlColor(std::string_view s);

// A style of a style sheet: the format it applies, and how the element lays
// out (display: block, inline or none).
struct TextStyle {
    enum class Display { Default, Inline, Block, None };
    TextFormat format;
    Display display = Display::Default;
};

// Styles by tag name ("p", "span", or a tag of the author's own such as
// "title") and by class (".warn"). An element takes its tag's style, then
// its class's style on top. A tag of the author's own is inline unless its
// style says display: block. Sizes are in px (a bare number is px too).
class StyleSheet {
public:
    // Properties by CSS name ("font-size") or its camel-case form ("fontSize"):
    // font-size, color, leading, font-family, font-weight (bold / normal),
    // font-style (italic / normal), text-decoration (underline / none),
    // text-align, margin-left, margin-right, text-indent, letter-spacing,
    // display. Unknown properties and bad values are logged and skipped.
    void setStyle(const std::string& name, const std::map<std::string, std::string>& properties);
    void setStyle(const std::string& name, const TextStyle& style);
    // "p { font-size: 12px; color: #FF0000 } .warn, em { color: #C00000 }".
    // Rules add to the styles already there; setStyle replaces a style.
    // Returns false when something could not be read (and logs it); what
    // could be read is kept.
    bool parseCSS(std::string_view css);
    const TextStyle* getStyle(const std::string& name) const;
    std::vector<std::string> styleNames() const;
    void clear();
    // Changes with every edit, so that a field can tell that it must re-read
    // its html.
    uint64_t version() const { return version_; }

private:
    std::map<std::string, TextStyle> styles_;  // keys in lower case
    uint64_t version_ = 1;
};

// A stretch of text in one format.
struct FormatRun {
    size_t start = 0;
    size_t length = 0;
    CharFormat format;
};

struct RichText {
    std::u32string text;          // paragraphs separated by '\n'
    std::vector<FormatRun> runs;  // cover the text in order, no gaps
};

struct HtmlOptions {
    const StyleSheet* styles = nullptr;
    bool condenseWhite = false;
};

// Reads html into text and formats, starting from `base` (the field's
// default format). `problems`, when given, gets one line per oddity (at
// most a few dozen; the rest are counted in the last line).
RichText parseHtml(std::string_view html, const CharFormat& base, const HtmlOptions& options = {},
                   std::vector<std::string>* problems = nullptr);

// Writes text and formats back as html that parseHtml reads to the same
// text and formats: one P per paragraph, FONT, B, I, U and A around runs,
// TEXTFORMAT for paragraph spacing.
std::string toHtml(const RichText& rich);

}  // namespace rt
