#pragma once
// Text fields: plain and html text with formats, wrapping, auto-size, line
// metrics, scrolling, selection, and input fields with editing keys, focus
// and change events. Laid out by Pango and drawn with PangoCairo.
//
// Geometry follows the classic runtime so that art laid out for it lines
// up: the field is a box of fieldWidth x fieldHeight; text starts 2 px in
// from the left and top (the gutter); textWidth and textHeight leave the
// gutters out and auto-size adds them back (4 px in each direction). Font
// sizes are stage pixels: a 12 px font is 12 stage units high.
//
// Character indices count Unicode code points. Paragraphs are separated by
// '\n' (text given with "\r\n" or "\r" is read as "\n").
//
// The layout is built once per change of text, format, width or flags and
// kept; asking for metrics of an unchanged field costs nothing.
//
// Events: ev::CHANGE (bubbling) after every edit by the user, never for
// text set by code; ev::SCROLL whenever scrollV or scrollH moves. Input
// fields take key downs (editing keys, Ctrl+A/C/X/V) and text input while
// they have the stage's focus; a press gives them the focus. The field's
// own handling runs after the listeners; a key down whose default was
// prevented is left alone.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/DisplayObject.h"
#include "platform/text/HtmlText.h"
#include "platform/text/TextEditing.h"
#include "platform/text/TextFormat.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextStorage.h"

namespace rt {

enum class TextFieldType { Dynamic, Input };
// None: the box stays as set. Left, Center, Right: the box follows the text
// (its width too unless the field wraps), anchored at that edge or centre.
enum class TextFieldAutoSize { None, Left, Center, Right };
enum class AntiAliasType { Normal, Advanced };

const char* toString(TextFieldAutoSize a);  // "none", "left", "center", "right"
std::optional<TextFieldAutoSize> parseAutoSize(std::string_view s);

struct LineMetrics {
    double x = 0;        // left of the line's first character, gutter included
    double width = 0;    // of the line's text
    double height = 0;   // ascent + descent + leading
    double ascent = 0;
    double descent = 0;
    double leading = 0;
};

class TextField : public InteractiveObject {
public:
    TextField();
    ~TextField() override;
    TextField(const TextField&) = delete;
    TextField& operator=(const TextField&) = delete;

    // --- text ---
    // Plain text; the new text takes the default format.
    std::string text() const;
    void setText(std::string_view utf8);
    void appendText(std::string_view utf8);
    // Replaces [begin, end) (clamped) with text in the format of the
    // character at begin.
    void replaceText(int begin, int end, std::string_view utf8);
    void replaceSelectedText(std::string_view utf8);
    int length() const { return storage_.length(); }

    // Html subset (see HtmlText.h). Reading gives html that describes the
    // current text and formats; with a style sheet set, the html last given.
    std::string htmlText() const;
    void setHtmlText(std::string_view html);
    bool condenseWhite() const { return condenseWhite_; }
    void setCondenseWhite(bool c) { condenseWhite_ = c; }
    // Styles for html text. Takes effect on the next setHtmlText (and
    // re-reads the last html when set). While a sheet is set the field's
    // formats come from it: setTextFormat is refused and typing is off.
    const std::shared_ptr<StyleSheet>& styleSheet() const { return styleSheet_; }
    void setStyleSheet(std::shared_ptr<StyleSheet> sheet);

    // --- formats ---
    // The format of text set later (and typed into an empty field). Setting
    // merges the members that are set into the current default.
    TextFormat defaultTextFormat() const { return storage_.base().toTextFormat(); }
    void setDefaultTextFormat(const TextFormat& f);
    // The members that every character of [begin, end) agrees on. begin -1:
    // the whole text; end -1: the one character at begin. An empty field
    // gives the default format.
    TextFormat getTextFormat(int begin = -1, int end = -1) const;
    // Applies the members that are set; paragraph members (align, leading,
    // margins, indents) go to whole paragraphs. Same index rules as above.
    void setTextFormat(const TextFormat& f, int begin = -1, int end = -1);
    // Colour of all text (and of the default format).
    uint32_t textColor() const;
    void setTextColor(uint32_t rgb);

    // --- box and layout flags ---
    double fieldWidth() const { return width_; }
    double fieldHeight() const { return height_; }
    // These resize the box; they do not scale the field.
    void setWidth(double w) override;
    void setHeight(double h) override;
    void setSize(double w, double h);
    // Whether Enter (and typed or pasted breaks) make new lines in an input
    // field. Line breaks already in the text show either way.
    bool multiline() const { return multiline_; }
    void setMultiline(bool m);
    // Breaks lines at the box width (less gutters and margins).
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool w);
    TextFieldAutoSize autoSize() const { return autoSize_; }
    void setAutoSize(TextFieldAutoSize a);

    // --- metrics ---
    double textWidth() const;
    double textHeight() const;
    int numLines() const;
    // Out of range: a zero LineMetrics and a log line.
    LineMetrics getLineMetrics(int line) const;
    std::string getLineText(int line) const;  // without the line's trailing '\n'
    int getLineOffset(int line) const;        // index of the line's first character
    int getLineLength(int line) const;        // characters, its '\n' included
    int getLineIndexOfChar(int index) const;  // -1 when out of range
    // At a point in the field's coordinates; -1 when no line / character is there.
    int getLineIndexAtPoint(double x, double y) const;
    int getCharIndexAtPoint(double x, double y) const;
    // The box of a character in field coordinates (empty Rect out of range).
    Rect getCharBoundaries(int index) const;

    // --- scrolling (lines count from 1; scrollH in pixels) ---
    int scrollV() const;
    void setScrollV(int line);
    int maxScrollV() const;
    int bottomScrollV() const;
    double scrollH() const;
    void setScrollH(double px);
    double maxScrollH() const;
    bool mouseWheelEnabled() const { return wheel_; }
    void setMouseWheelEnabled(bool w) { wheel_ = w; }

    // --- selection and caret ---
    int selectionBeginIndex() const { return editing_.selectionBegin(); }
    int selectionEndIndex() const { return editing_.selectionEnd(); }
    int caretIndex() const { return editing_.caret(); }
    // Clamped; begin == end places the caret.
    void setSelection(int begin, int end);
    bool alwaysShowSelection() const { return alwaysShowSelection_; }
    void setAlwaysShowSelection(bool a);

    // --- look ---
    bool border() const { return border_; }
    void setBorder(bool b);
    uint32_t borderColor() const { return borderColor_; }
    void setBorderColor(uint32_t rgb);
    bool background() const { return background_; }
    void setBackground(bool b);
    uint32_t backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(uint32_t rgb);
    bool displayAsPassword() const { return password_; }
    void setDisplayAsPassword(bool p);

    // --- input ---
    TextFieldType type() const { return type_; }
    void setType(TextFieldType t);
    bool selectable() const { return selectable_; }
    void setSelectable(bool s);
    // Characters the user may bring the text to; 0 = no limit. Text set by
    // code is not cut.
    int maxChars() const { return editing_.maxChars(); }
    void setMaxChars(int n) { editing_.setMaxChars(n); }
    // Characters the user may type: "A-Za-z0-9", "^0-9" (all but digits),
    // "\\-" for a dash. nullopt: any; "": none.
    const std::optional<std::string>& restrict() const { return editing_.restrict(); }
    void setRestrict(std::optional<std::string> r);

    // Accepted for art and code written for the classic runtime; fonts are
    // always the installed ones and Pango's antialiasing is used as is.
    bool embedFonts() const { return embedFonts_; }
    void setEmbedFonts(bool e) { embedFonts_ = e; }
    AntiAliasType antiAliasType() const { return antiAlias_; }
    void setAntiAliasType(AntiAliasType a) { antiAlias_ = a; }
    double sharpness() const { return sharpness_; }
    void setSharpness(double s) { sharpness_ = s; }
    double thickness() const { return thickness_; }
    void setThickness(double t) { thickness_ = t; }

    // --- display object ---
    Rect contentBounds() const override;
    void renderContent(RenderContext& ctx) const override;
    bool hitContent(double x, double y) const override;
    bool takesFocusOnPress() const override { return type_ == TextFieldType::Input || selectable_; }
    // The field's own handling (editing, caret, wheel) runs after the
    // listeners, as the default action of the events aimed at it.
    bool dispatchEvent(Event& e) override;
    std::string className() const override;

    // Where Ctrl+C, Ctrl+X and Ctrl+V take and put text. Unset (the
    // default), fields share a clipboard inside the process; a host with a
    // system clipboard sets both.
    struct ClipboardHooks {
        std::function<std::string()> get;
        std::function<void(std::string_view)> set;
    };
    static void setClipboardHooks(ClipboardHooks hooks);

    // How many times the layout was built, and how many paragraphs Pango
    // laid out anew in all (unchanged paragraphs are taken over from the
    // last build); for tests and benchmarks.
    uint64_t layoutBuilds() const { return layout_.builds(); }
    uint64_t paragraphLayoutsMade() const { return layout_.paragraphsMade(); }

private:
    // The editing part works the field's text, layout and scrolling.
    friend class TextEditing;

    // What changed: text or formats (rebuild the layout), or only the box.
    void textChanged();
    void boxChanged();
    void afterLayoutChange();
    void applyAutoSize();
    // The layout, brought up to date with the text and the box.
    const TextLayout& layout() const;
    void readHtml(std::string_view html);
    bool isFocused() const;
    void edit(int begin, int end, const std::u32string& insert, bool user);
    int lineOfIndex(int index) const;
    int nearestIndexAt(double x, double y) const;
    void onStageChanged(bool onStage) override;
    void dispatchChange();
    void setScroll(int v, double h, bool notify);

    TextStorage storage_;
    std::string htmlSource_;               // the last html, kept while a style sheet is set
    std::shared_ptr<StyleSheet> styleSheet_;
    bool condenseWhite_ = false;

    double width_ = 100, height_ = 100;
    bool multiline_ = false;
    bool wordWrap_ = false;
    TextFieldAutoSize autoSize_ = TextFieldAutoSize::None;

    mutable int scrollV_ = 1;      // kept within the text whenever it is laid out again
    mutable double scrollH_ = 0;
    bool wheel_ = true;
    bool alwaysShowSelection_ = false;

    bool border_ = false;
    uint32_t borderColor_ = 0x000000;
    bool background_ = false;
    uint32_t backgroundColor_ = 0xFFFFFF;
    bool password_ = false;

    TextFieldType type_ = TextFieldType::Dynamic;
    bool selectable_ = true;

    bool embedFonts_ = false;
    AntiAliasType antiAlias_ = AntiAliasType::Normal;
    double sharpness_ = 0, thickness_ = 0;

    mutable TextLayout layout_;
    TextEditing editing_{*this};
};

using TextFieldPtr = std::shared_ptr<TextField>;

}  // namespace rt
