/*
 * Keeps a text field's text, box, scroll position and look in step, and draws it. Changes to the
 * text go to the storage, then the selection is brought within the new text, then textChanged
 * marks the layout dirty. The layout is rebuilt lazily: readers call layout(), which updates it if
 * needed and brings the scroll position back in range. Points are in the field's own coordinates,
 * and turning them into text positions means taking off the gutter and adding the scroll. Input
 * events reach the listeners first and the editing part afterwards.
 */
#include "platform/text/TextField.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/core/InputEvents.h"
#include "platform/core/Log.h"
#include "platform/core/Stage.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/base/Utf8.h"

// The field is the sum of three parts it owns: the storage of the text and
// its formats (TextStorage), the layout by Pango with line metrics and hit
// tests (TextLayout) and the editing (TextEditing: caret, selection, keys,
// clipboard). What is left here is the box, its look, the scrolling and the
// html and format calls that join the parts.

namespace rt {

namespace {
constexpr double kGutter = TextLayout::gutter;
}  // namespace

const char* toString(TextFieldAutoSize a) {
    switch (a) {
        case TextFieldAutoSize::None: return "none";
        case TextFieldAutoSize::Left: return "left";
        case TextFieldAutoSize::Center: return "center";
        case TextFieldAutoSize::Right: return "right";
    }
    // Reached only by a value outside the enumerators.
    return "none";
}

// Ignores case and also takes "centre"; anything else gives nullopt, so the caller decides what a
// bad name means.
std::optional<TextFieldAutoSize> parseAutoSize(std::string_view s) {
    std::string l(s);
    // The cast to unsigned char matters because tolower is undefined for negative values, which
    // bytes above 0x7F can be in a plain char.
    for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (l == "none") return TextFieldAutoSize::None;
    if (l == "left") return TextFieldAutoSize::Left;
    if (l == "center" || l == "centre") return TextFieldAutoSize::Center;
    if (l == "right") return TextFieldAutoSize::Right;
    return std::nullopt;
}

// ---------------------------------------------------------------- construction

TextField::TextField() = default;
TextField::~TextField() = default;

std::string TextField::className() const {
    // The platform's own fields (art fields included) report the runtime's
    // class name, as traces of the game expect; game subclasses keep theirs.
    std::string n = DisplayObject::className();
    // rfind from position 0 can match at the start alone, so this is a prefix test.
    return n.rfind("rt::", 0) == 0 ? "flash.text::TextField" : n;
}

// ---------------------------------------------------------------- text

std::string TextField::text() const { return utf8::encode(storage_.chars()); }

void TextField::setText(std::string_view s) {
    // Plain text replaces the html, so its source is dropped; otherwise a style sheet set later
    // would bring the old text back.
    htmlSource_.clear();
    storage_.setPlain(TextStorage::decodeText(s));
    // Must follow the change of the storage, because it clamps to the length of the new text.
    editing_.keepWithinText();
    textChanged();
}

void TextField::appendText(std::string_view s) { replaceText(length(), length(), s); }

void TextField::replaceText(int begin, int end, std::string_view s) {
    edit(begin, end, TextStorage::decodeText(s), false);
}

void TextField::replaceSelectedText(std::string_view s) {
    edit(selectionBeginIndex(), selectionEndIndex(), TextStorage::decodeText(s), false);
}

// The path shared by typed edits and by replaceText, appendText and replaceSelectedText. With user
// set the caret goes after the inserted text; otherwise the old selection is kept as far as it
// fits. No change event is sent from here: TextEditing sends it once the user's edit is complete.
void TextField::edit(int begin, int end, const std::u32string& insert, bool user) {
    int at = storage_.replace(begin, end, insert);
    htmlSource_.clear();
    if (user) editing_.placeAfterUserEdit(at + static_cast<int>(insert.size()));
    else editing_.keepWithinText();
    textChanged();
}

std::string TextField::htmlText() const {
    // Under a style sheet the html comes back as it was given, since formats written out from the
    // storage would have the sheet's styles mixed in. Without one it is written anew from the text
    // and its runs.
    if (styleSheet_) return htmlSource_;
    return toHtml(storage_.rich());
}

void TextField::readHtml(std::string_view html) {
    std::vector<std::string> problems;
    HtmlOptions opt;
    opt.styles = styleSheet_.get();
    opt.condenseWhite = condenseWhite_;
    // Reading starts from the default format, so what the tags and styles do not set comes from
    // there.
    RichText r = parseHtml(html, storage_.base(), opt, &problems);
    if (!problems.empty()) {
        std::string msg = "TextField";
        if (!name().empty()) msg += " '" + name() + "'";
        // Logs one line per reading, however many oddities there are: with three problems it shows
        // the first and adds "(and 2 more)".
        msg += ": html text read leniently: " + problems.front();
        if (problems.size() > 1) msg += " (and " + std::to_string(problems.size() - 1) + " more)";
        Log::line(msg);
    }
    storage_.setRich(r);
    editing_.keepWithinText();
    textChanged();
}

void TextField::setHtmlText(std::string_view html) {
    // Works on its own copy, so the source stays intact while the field's text is being replaced.
    std::string source(html);
    readHtml(source);
    // The source is kept (until the next plain edit) so that a style sheet
    // set later can read it again.
    htmlSource_ = std::move(source);
}

void TextField::setStyleSheet(std::shared_ptr<StyleSheet> sheet) {
    styleSheet_ = std::move(sheet);
    // Html given before the sheet is read again with it. Removing the sheet reads nothing again,
    // so the text keeps the formats it has.
    if (styleSheet_ && !htmlSource_.empty()) setHtmlText(std::string(htmlSource_));
}

// ---------------------------------------------------------------- formats

namespace {
// Drops the members no text can be drawn with, saying so; sizes beyond what
// Pango draws are brought into range.
TextFormat checkedFormat(const TextFormat& in, const char* where) {
    // Works on a copy and resets a bad member instead of replacing it, since an unset member means
    // no change when the format is applied. A size of NaN or -3 is dropped, while 2000 becomes
    // 1000.
    TextFormat f = in;
    auto complain = [&](const std::string& what) { Log::line(std::string("TextField: ") + where + ": " + what); };
    if (f.size && (!std::isfinite(*f.size) || *f.size <= 0)) {
        complain("a font size must be above 0; the size stays as it was");
        f.size.reset();
    } else if (f.size && *f.size > 1000) {
        complain("a font size of " + std::to_string(*f.size) + " px is drawn at 1000 px");
        f.size = 1000;
    }
    // The loop goes over pointers, so that reset() acts on the members of f and not on copies.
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
    // The default serves text and html set later; characters already there keep their formats,
    // which is why a field with text needs no new layout.
    storage_.base().apply(checkedFormat(in, "defaultTextFormat"));
    // An empty field shows its one line in the default format.
    if (length() == 0) textChanged();
}

TextFormat TextField::getTextFormat(int begin, int end) const { return storage_.formatOf(begin, end); }

void TextField::setTextFormat(const TextFormat& in, int begin, int end) {
    // The format is checked before the sheet is looked at, so bad values are logged even when the
    // call is then ignored.
    const TextFormat f = checkedFormat(in, "setTextFormat");
    if (styleSheet_) {
        Log::line("TextField: setTextFormat is ignored while a style sheet is set");
        return;
    }
    // A new layout is made only if applyFormat reports true.
    if (storage_.applyFormat(f, begin, end)) textChanged();
}

// The colour of the first character stands for the whole text; an empty field gives its default.
uint32_t TextField::textColor() const { return length() == 0 ? storage_.base().color : storage_.formatAt(0).color; }

void TextField::setTextColor(uint32_t rgb) {
    // Keeps the low 24 bits, so 0xFF123456 is stored as 0x123456. The default is set first so that
    // it changes in all cases, also for text set later.
    storage_.base().color = rgb & 0xFFFFFF;
    TextFormat f;
    f.color = rgb & 0xFFFFFF;
    if (styleSheet_) {
        // Colours of a styled text come from its sheet; the default still changes.
        return;
    }
    if (length() > 0) setTextFormat(f);
    else textChanged();
}

// ---------------------------------------------------------------- box and flags

void TextField::setWidth(double w) {
    // isfinite comes first because NaN would pass the test for negative values and then spoil the
    // layout and the scroll limits.
    if (!std::isfinite(w) || w < 0) {
        Log::line("TextField: width must be a number of 0 or more");
        return;
    }
    if (w == width_) return;
    width_ = w;
    // With autoSize on and no word wrap, the width set here is replaced at once by that of the
    // text. It still matters for center and right, as the box within which the text is aligned.
    boxChanged();
}

void TextField::setHeight(double h) {
    if (!std::isfinite(h) || h < 0) {
        Log::line("TextField: height must be a number of 0 or more");
        return;
    }
    // With autoSize on, a new height lasts only until applyAutoSize puts the text's height in its
    // place, within the same call.
    if (h == height_) return;
    height_ = h;
    boxChanged();
}

void TextField::setSize(double w, double h) {
    // The two are checked separately: a bad width is logged and skipped while a good height still
    // takes effect.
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
    // Turning wrapping on or off changes where lines break, so the layout has to be made again,
    // not just drawn.
    textChanged();
}

void TextField::setAutoSize(TextFieldAutoSize a) {
    if (a == autoSize_) return;
    autoSize_ = a;
    // Line breaks do not depend on this setting, so the layout is not marked dirty. Switching to
    // None leaves the box at the size it last had.
    afterLayoutChange();
}

void TextField::setDisplayAsPassword(bool p) {
    if (p == password_) return;
    password_ = p;
    // The layout is told whether to show a password, so it has to be rebuilt although the stored
    // text is the same.
    textChanged();
}

void TextField::setBorder(bool b) { if (b != border_) { border_ = b; invalidate(); } }
// The colour is masked before it is compared, so a value that differs only above its low 24 bits
// causes no redraw.
void TextField::setBorderColor(uint32_t c) { if ((c & 0xFFFFFF) != borderColor_) { borderColor_ = c & 0xFFFFFF; invalidate(); } }
void TextField::setBackground(bool b) { if (b != background_) { background_ = b; invalidate(); } }
void TextField::setBackgroundColor(uint32_t c) {
    if ((c & 0xFFFFFF) != backgroundColor_) { backgroundColor_ = c & 0xFFFFFF; invalidate(); }
}
void TextField::setAlwaysShowSelection(bool a) { if (a != alwaysShowSelection_) { alwaysShowSelection_ = a; invalidate(); } }

void TextField::setType(TextFieldType t) {
    if (t == type_) return;
    type_ = t;
    // The blink depends on the type, so a focused field that becomes an input field shows its
    // caret at once, and one that stops being one stops its timer.
    editing_.updateBlink();
    invalidate();
}

void TextField::setSelectable(bool s) {
    selectable_ = s;
    // An input field can be selected in whatever this flag says, so its selection is left alone.
    if (!s && type_ == TextFieldType::Dynamic) { editing_.collapse(); invalidate(); }
}

void TextField::setRestrict(std::optional<std::string> r) { editing_.setRestrict(std::move(r)); }

// For changes to what is laid out. Call it after the storage and flags have their new values,
// because with autoSize on the layout is rebuilt before this returns.
void TextField::textChanged() {
    layout_.markDirty();
    afterLayoutChange();
}

void TextField::boxChanged() {
    // A wrapped text breaks at the box width; otherwise only the alignment
    // of the lines depends on it.
    if (wordWrap_) layout_.markDirty();
    afterLayoutChange();
}

void TextField::afterLayoutChange() {
    // Sizing comes before the redraw, so that the field is invalidated with its final box.
    if (autoSize_ != TextFieldAutoSize::None) applyAutoSize();
    invalidate();
}

void TextField::applyAutoSize() {
    // Fits the box to the text. Without wrapping the width follows the text and x moves to hold
    // the alignment: a box of 200 shrinking to 100 moves by 50 for center, by 100 for right and
    // not at all for left. With wrapping the width is given and the height alone follows.
    const TextLayout& l = layout();
    double h = l.textHeight() + 2 * kGutter;
    if (!wordWrap_) {
        double w = l.textWidth() + 2 * kGutter;
        double dx = 0;
        if (autoSize_ == TextFieldAutoSize::Center) dx = (width_ - w) / 2;
        else if (autoSize_ == TextFieldAutoSize::Right) dx = width_ - w;
        // Sets the member directly; setWidth would come back here through boxChanged.
        width_ = w;
        if (dx != 0) setX(x() + dx);
    }
    height_ = h;
}

// ---------------------------------------------------------------- layout and metrics

const TextLayout& TextField::layout() const {
    // The layout and scroll position change inside a const method because they are a cache brought
    // up to date on demand. maxScrollV and maxScrollH call layout() again, so update() must find
    // nothing to do the second time, or this would recurse without end. The clamps also need both
    // limits to be no lower than their minimum, 1 and 0.
    if (layout_.update(storage_, {width_, wordWrap_, password_})) {
        // The scroll position stays within the new text.
        scrollV_ = std::clamp(scrollV_, 1, maxScrollV());
        scrollH_ = std::clamp(scrollH_, 0.0, maxScrollH());
    }
    return layout_;
}

double TextField::textWidth() const { return layout().textWidth(); }
double TextField::textHeight() const { return layout().textHeight(); }
int TextField::numLines() const { return static_cast<int>(layout().lineCount()); }

LineMetrics TextField::getLineMetrics(int line) const {
    const TextLayout& L = layout();
    // Lines count from 0 here, unlike scrollV, which counts from 1. A line that does not exist is
    // logged and gives empty metrics.
    if (line < 0 || line >= static_cast<int>(L.lineCount())) {
        Log::line("TextField: getLineMetrics: no line " + std::to_string(line) + " (the field has " +
                  std::to_string(L.lineCount()) + ")");
        return {};
    }
    const auto& ln = L.line(line);
    LineMetrics m;
    m.x = kGutter + ln.x;
    m.width = ln.width;
    m.ascent = ln.ascent;
    m.descent = ln.descent;
    m.leading = ln.leading;
    // The line's full height with its leading: an ascent of 12, a descent of 3 and a leading of 2
    // give 17. The selection and the caret are drawn without the leading.
    m.height = ln.ascent + ln.descent + ln.leading;
    return m;
}

std::string TextField::getLineText(int line) const {
    const TextLayout& L = layout();
    if (line < 0 || line >= static_cast<int>(L.lineCount())) return {};
    const auto& ln = L.line(line);
    const std::u32string& chars = storage_.chars();
    size_t len = ln.length;
    if (len > 0 && ln.start + len <= chars.size() && chars[ln.start + len - 1] == '\n') --len;
    return utf8::encode(std::u32string_view(chars).substr(ln.start, len));
}

int TextField::getLineOffset(int line) const {
    const TextLayout& L = layout();
    if (line < 0 || line >= static_cast<int>(L.lineCount())) return -1;
    return static_cast<int>(L.line(line).start);
}

int TextField::getLineLength(int line) const {
    const TextLayout& L = layout();
    if (line < 0 || line >= static_cast<int>(L.lineCount())) return -1;
    // Includes the closing '\n', so offset plus length is where the next line starts; the End key
    // relies on this and steps back over the break.
    return static_cast<int>(L.line(line).length);
}

// Takes caret positions, so an index equal to the length is valid here. getLineIndexOfChar wants a
// real character and gives -1 for it.
int TextField::lineOfIndex(int index) const { return static_cast<int>(layout().lineOfIndex(index)); }

int TextField::getLineIndexOfChar(int index) const {
    if (index < 0 || index >= length()) return -1;
    return lineOfIndex(index);
}

int TextField::getLineIndexAtPoint(double x, double y) const {
    const TextLayout& L = layout();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
    // From field to text coordinates: with the first line shown starting at 60, a point 5 below
    // the gutter is at 65 in the text. The search starts from that first line.
    double ty = y - kGutter + L.line(scrollV() - 1).top;
    return L.lineAtY(ty, scrollV() - 1);
}

int TextField::getCharIndexAtPoint(double x, double y) const {
    int li = getLineIndexAtPoint(x, y);
    if (li < 0) return -1;
    const TextLayout& L = layout();
    const auto& ln = L.line(li);
    // scrollH_ is read after layout() has run in getLineIndexAtPoint, which may have clamped it. A
    // point left or right of the line's characters gives -1.
    double lx = x - kGutter + scrollH_ - ln.x;
    if (lx < 0 || lx >= ln.width) return -1;
    return static_cast<int>(L.indexAtX(li, lx, false));
}

int TextField::nearestIndexAt(double x, double y) const {
    // Unlike getCharIndexAtPoint this has no miss: a point above the text gives the first line and
    // one below it the last, and lines scrolled out of view can be reached. Drags and the Up and
    // Down keys depend on that.
    const TextLayout& L = layout();
    double ty = y - kGutter + L.line(scrollV() - 1).top;
    size_t li = 0;
    while (li + 1 < L.lineCount() && ty >= L.line(li + 1).top) ++li;
    double lx = x - kGutter + scrollH_ - L.line(li).x;
    return static_cast<int>(L.indexAtX(li, lx, true));
}

Rect TextField::getCharBoundaries(int index) const {
    if (index < 0 || index >= length()) return {};
    const TextLayout& L = layout();
    Rect r = L.charBox(static_cast<size_t>(index));
    // The box is given relative to the scrolled view, so a character scrolled away has negative
    // coordinates or lies beyond the box.
    return {kGutter + r.x - scrollH_, kGutter + r.y - L.line(scrollV() - 1).top, r.width, r.height};
}

// ---------------------------------------------------------------- scrolling

int TextField::scrollV() const {
    const TextLayout& L = layout();
    // The result is a valid line number from 1 up, so others can use L.line(scrollV() - 1) without
    // a check; this needs a layout of at least one line, even for an empty text.
    return std::clamp(scrollV_, 1, static_cast<int>(L.lineCount()));
}

int TextField::maxScrollV() const { return layout().maxFirstLine(height_ - 2 * kGutter); }

int TextField::bottomScrollV() const { return layout().lastLineShown(scrollV(), height_ - 2 * kGutter); }

double TextField::scrollH() const { return scrollH_; }

double TextField::maxScrollH() const {
    // Rounded up to whole pixels, so the end of the widest line can be reached: a right edge of
    // 250.3 in a view of 200 gives 51. Text that fits gives 0.
    return std::max(0.0, std::ceil(layout().widestLineRight() - (width_ - 2 * kGutter)));
}

void TextField::setScroll(int v, double h, bool notify) {
    // Values are clamped before they are compared, so turning the wheel at the end of the text
    // sends no event. An h that is not finite counts as 0.
    v = std::clamp(v, 1, maxScrollV());
    h = std::clamp(std::isfinite(h) ? h : 0.0, 0.0, maxScrollH());
    if (v == scrollV_ && h == scrollH_) return;
    // Both members are set before the event goes out, so a listener reads the new position.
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
    // Redraws only when select() reports a change. The view does not scroll to the new selection.
    if (editing_.select(begin, end)) invalidate();
}

bool TextField::isFocused() const {
    Stage* s = stage();
    return s && s->focus() == this;
}

// ---------------------------------------------------------------- drawing

Rect TextField::contentBounds() const { return {0, 0, width_, height_}; }

// The right and bottom edges are outside, so a point on the border between two adjoining fields
// hits one of them, not both.
bool TextField::hitContent(double x, double y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

void TextField::renderContent(RenderContext& ctx) const {
    cairo_t* cr = ctx.cr;
    if (!cr || width_ <= 0 || height_ <= 0) return;
    // Fetched before the scroll position is used, as bringing the layout up to date may clamp it.
    // The order below matters: background, border, then for each line the selection under its
    // text, and the caret last.
    const TextLayout& L = layout();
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
        // A stroke is centred on its path, so the half-pixel inset keeps it inside: in a box 100
        // wide the path runs from 0.5 to 99.5 and the line covers 0 to 100.
        cairo_rectangle(cr, 0.5, 0.5, std::max(0.0, width_ - 1), std::max(0.0, height_ - 1));
        cairo_stroke(cr);
    }
    // From here on drawing is cut to the box, which trims lines shown in part and text scrolled
    // sideways. The matching cairo_restore lifts the clip again.
    cairo_rectangle(cr, 0, 0, width_, height_);
    cairo_clip(cr);
    int first = scrollV() - 1;
    // Places the first line shown just below the gutter; the other lines keep their distance from
    // it.
    double oy = kGutter - L.line(first).top;
    double ox = kGutter - scrollH_;
    bool focused = isFocused();
    int sb = selectionBeginIndex(), se = selectionEndIndex();
    bool showSelection = sb < se && (focused || alwaysShowSelection_);
    for (size_t i = first; i < L.lineCount(); ++i) {
        const auto& ln = L.line(i);
        double top = oy + ln.top;
        if (top >= height_) break;
        double originX = ox + ln.x;
        if (showSelection) {
            // The part of the selection on this line: for a selection of 3 to 12 and a line from
            // 10 to 15, a is 10 and b is 12. On lines outside the selection a is not below b and
            // nothing is filled.
            size_t a = std::max<size_t>(sb, ln.start), b = std::min<size_t>(se, ln.start + ln.length);
            if (a < b) {
                auto [from, to] = L.spanX(i, a, b);
                double x0 = originX + from, x1 = originX + to;
                cairo_set_source_rgba(cr, 0.2, 0.45, 0.9, 0.35);
                cairo_rectangle(cr, x0, top, x1 - x0, ln.ascent + ln.descent);
                cairo_fill(cr);
            }
        }
        // Text is placed by its baseline, hence the ascent added to the line's top.
        L.drawLine(cr, i, originX, top + ln.ascent);
    }
    if (focused && type_ == TextFieldType::Input && editing_.caretShown()) {
        int caret = editing_.caret();
        int li = lineOfIndex(caret);
        const auto& ln = L.line(li);
        // A caret above the first line shown is skipped; one below the box is cut off by the clip.
        if (li >= first) {
            double base = ox + ln.x;
            // Moved to the middle of a pixel, so that the one-pixel stroke fills a single column
            // instead of blurring over two.
            double cx = std::floor(base + L.xOfIndex(li, caret)) + 0.5;
            // The caret takes the colour of the character before it, or of the first one at the
            // start of the text. An empty text has no character to ask, and the clamp would get an
            // upper bound of -1.
            uint32_t colour = length() == 0 ? storage_.base().color
                                            : storage_.formatAt(std::clamp(caret - 1, 0, length() - 1)).color;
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
    // Listeners run before the field's own handling, so one that prevents the default of a key
    // press keeps the key from editing. Of the events below, only KEY_DOWN is checked for this.
    bool result = InteractiveObject::dispatchEvent(e);
    // Events aimed at another object are left alone. The field's own SCROLL and CHANGE events pass
    // through here too and match no branch below.
    if (e.target() != this) return result;
    const std::string& t = e.type();
    if (t == ev::KEY_DOWN) {
        if (auto* k = dynamic_cast<KeyboardEvent*>(&e); k && !k->isDefaultPrevented()) editing_.onKey(*k);
    } else if (t == ev::TEXT_INPUT) {
        if (auto* te = dynamic_cast<TextEvent*>(&e)) editing_.onTextInput(*te);
    } else if (t == ev::MOUSE_DOWN || t == ev::MOUSE_MOVE || t == ev::MOUSE_UP || t == ev::MOUSE_WHEEL) {
        if (auto* m = dynamic_cast<MouseEvent*>(&e)) editing_.onMouse(*m);
    } else if (t == ev::FOCUS_IN || t == ev::FOCUS_OUT) {
        editing_.focusChanged();
    }
    return result;
}

void TextField::onStageChanged(bool onStage) {
    // Ends a drag and stops the blink timer, which would otherwise go on ticking for a field that
    // is not shown.
    if (!onStage) editing_.leftStage();
}

void TextField::dispatchChange() {
    // Sent after the user's typing, pasting, cutting and deleting. Changes made by the program
    // through setText, replaceText or setHtmlText do not send it, so a listener may set the text
    // without calling itself again.
    Event e(ev::CHANGE, true);
    dispatchEvent(e);
}

}  // namespace rt
