/*
 * Turns keys, typed text and mouse events into caret moves, selections and edits of one field.
 * Typed and pasted text is filtered by userInsert, while cuts and deletions go straight to the
 * field's edit(), which changes the storage and places the caret before the layout is read again.
 * Caret moves by key or mouse end in moveCaret, which scrolls the caret into view and restarts its
 * blink. The selection is the span between anchor_ and caret_, in either order, counted in code
 * points of the field's text. The clipboard hooks and the fallback clipboard are shared by the
 * whole process.
 */
#include "platform/text/TextEditing.h"

#include <algorithm>
#include <cmath>

#include "platform/core/InputEvents.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/text/TextField.h"
#include "platform/base/Utf8.h"

namespace rt {

namespace {
constexpr double kGutter = TextLayout::gutter;

// The static sits inside the function, so it is built on first use and does not depend on the
// order in which source files are initialised.
TextField::ClipboardHooks& clipboardHooks() {
    static TextField::ClipboardHooks hooks;
    return hooks;
}
// Stands in for the system clipboard in whichever direction has no hook, so copy and paste still
// work between fields of one process.
std::string& localClipboard() {
    static std::string text;
    return text;
}

// From 0xC0 up every code point counts as part of a word, so accented letters and other scripts do
// not split words. Those from 0x80 to 0xBF, the no-break space among them, are separators.
bool isWordChar(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0xC0;
}
}  // namespace

// Replaces both hooks at once, for all fields; an empty hook brings the local text back for its
// direction.
void TextField::setClipboardHooks(ClipboardHooks hooks) { clipboardHooks() = std::move(hooks); }

std::string TextEditing::clipboardText() {
    auto& h = clipboardHooks();
    return h.get ? h.get() : localClipboard();
}

void TextEditing::setClipboardText(std::string_view t) {
    auto& h = clipboardHooks();
    if (h.set) h.set(t);
    else localClipboard() = std::string(t);
}

TextEditing::TextEditing(TextField& field) : field_(field) {}
TextEditing::~TextEditing() = default;

// The ends may come in either order, but the caret lands on the higher one. With anchor 5 and
// caret 2, select(2, 5) therefore returns true: the range is the same, yet the caret moves to 5.
bool TextEditing::select(int begin, int end) {
    int n = field_.length();
    begin = std::clamp(begin, 0, n);
    end = std::clamp(end, 0, n);
    if (begin > end) std::swap(begin, end);
    if (anchor_ == begin && caret_ == end) return false;
    anchor_ = begin;
    caret_ = end;
    return true;
}

// Each end is clamped by itself, so a selection beyond a shortened text collapses: 6 to 9 in a
// text cut to 4 becomes 4 to 4.
void TextEditing::keepWithinText() {
    caret_ = std::clamp(caret_, 0, field_.length());
    anchor_ = std::clamp(anchor_, 0, field_.length());
}

// ---------------------------------------------------------------- what may be typed

void TextEditing::setRestrict(std::optional<std::string> r) {
    // Parses the pattern once into ranges, each marked accepted or refused, which allowedChar then
    // walks for each character. No pattern accepts everything, whereas a pattern with no
    // characters in it accepts nothing, because the default below turns to refusal. "^a-z^q" gives
    // default true, a-z refused, then q accepted.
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
        // A backslash makes the next character literal, so '^', '-' and the backslash itself can
        // be listed. A backslash at the very end stands for itself.
        if (c == '\\' && i + 1 < s.size()) { c = s[++i]; }
        char32_t hi = c;
        // A range needs a character after the '-', so in "a-" both the 'a' and the '-' are listed
        // singly.
        if (i + 2 < s.size() && s[i + 1] == '-') {
            size_t j = i + 2;
            hi = s[j];
            if (hi == '\\' && j + 1 < s.size()) hi = s[++j];
            i = j;
            // A range written backwards, such as "9-0", is read as 0 to 9; without the swap
            // allowedChar would match nothing in it.
            if (hi < c) std::swap(c, hi);
        }
        restrictRanges_.push_back({{c, hi}, include});
        ++i;
    }
}

// The last range that contains c decides, so the loop must not stop at the first match: after
// "^a-z^q" the letter q meets a refusal and then an acceptance, and is allowed.
bool TextEditing::allowedChar(char32_t c) const {
    if (!restrict_) return true;
    bool ok = restrictDefault_;
    for (const auto& [range, include] : restrictRanges_)
        if (c >= range.first && c <= range.second) ok = include;
    return ok;
}

// ---------------------------------------------------------------- focus, blink, clipboard

void TextEditing::focusChanged() {
    dragging_ = false;
    updateBlink();
    field_.invalidate();
}

void TextEditing::leftStage() {
    dragging_ = false;
    if (blink_) blink_->stop();
}

void TextEditing::copySelection() {
    // With nothing selected the clipboard keeps what it held.
    int b = selectionBegin(), e = selectionEnd();
    // A password is never handed out.
    if (b == e || field_.displayAsPassword()) return;
    setClipboardText(utf8::encode(std::u32string_view(field_.storage_.chars()).substr(b, e - b)));
}

// The caret blinks: half a second shown, half a second hidden, shown again
// at once whenever it moves or the text changes.
void TextEditing::updateBlink() {
    // Without a running Runtime there is no blink and no timer is made. Calling this again while
    // the blink runs is how a caret move shows the caret at once.
    bool want = field_.type() == TextFieldType::Input && field_.isFocused() && Runtime::currentOrNull();
    if (!want) {
        if (blink_) blink_->stop();
        return;
    }
    if (!blink_) {
        blink_ = std::make_unique<IntervalTimer>(500);
        // The callback captures this; the timer belongs to this object, so the two go together.
        blink_->onTick = [this] {
            caretOn_ = !caretOn_;
            field_.invalidate();
        };
    }
    // A redraw is needed here only if the caret was in its hidden half; callers that moved it
    // redraw by themselves.
    if (!caretOn_) field_.invalidate();
    caretOn_ = true;
    blink_->reset();
    blink_->start();
}

// ---------------------------------------------------------------- caret

void TextEditing::moveCaret(int index, bool extend) {
    // The clamp lets callers pass caret_ - 1 at the start of the text or caret_ + 1 at its end
    // without a check.
    index = std::clamp(index, 0, field_.length());
    // A plain move to the caret's own place goes on if there is a selection, since it still has to
    // collapse it.
    if (index == caret_ && (extend || anchor_ == caret_)) return;
    caret_ = index;
    if (!extend) anchor_ = index;
    keepCaretVisible();
    updateBlink();
    field_.invalidate();
}

void TextEditing::keepCaretVisible() {
    // li counts from 0 and v, like scrollV, from 1, hence the li + 1 here and the v - 2 below,
    // which is the line just above the one v names.
    const TextLayout& L = field_.layout();
    int li = static_cast<int>(L.lineOfIndex(caret_));
    int v = field_.scrollV();
    if (li + 1 < v) v = li + 1;
    else if (li + 1 > field_.bottomScrollV()) {
        // Scroll down until the caret's line is the last one shown.
        double view = field_.fieldHeight() - 2 * kGutter;
        v = li + 1;
        while (v > 1 && L.line(li).bottom() - L.line(v - 2).top <= view + 0.01) --v;
    }
    double h = field_.scrollH();
    if (!field_.wordWrap()) {
        // Both cx and h are measured from the start of the text, without the gutter. With h 0, a
        // view 100 wide and cx 150, h becomes 51, the extra pixel being for the caret's stroke;
        // setScroll then clamps it.
        double cx = L.line(li).x + L.xOfIndex(li, caret_);
        double view = field_.fieldWidth() - 2 * kGutter;
        if (cx < h) h = cx;
        else if (cx > h + view) h = cx - view + 1;
    }
    field_.setScroll(v, h, true);
}

// ---------------------------------------------------------------- typing and keys

void TextEditing::userInsert(std::u32string s) {
    // Text under a style sheet cannot be edited by the user. This check covers typing; onKey has
    // its own for cut and delete.
    if (field_.styleSheet()) return;
    std::u32string ok;
    for (char32_t c : s) {
        // Carriage returns are turned into '\n' before the multiline test, so that a single-line
        // field drops them too.
        if (c == '\r') c = '\n';
        if (c == '\n' && !field_.multiline()) continue;
        if (c < 0x20 && c != '\n' && c != '\t') continue;
        if (c == 0x7F) continue;
        if (!allowedChar(c)) continue;
        ok.push_back(c);
    }
    int b = selectionBegin(), e = selectionEnd();
    if (maxChars_ > 0) {
        // The selected characters are about to go, so they count as free room: with a limit of 10,
        // a length of 8 and 3 selected, 5 may be put in. The limit binds user input alone, so the
        // text may already be longer and room negative.
        int room = maxChars_ - (field_.length() - (e - b));
        if (room <= 0) ok.clear();
        else if (static_cast<int>(ok.size()) > room) ok.resize(room);
    }
    if (ok.empty() && b == e) return;
    if (ok.empty() && !s.empty()) return;  // nothing typable: the selection stays
    // edit() must come first, as it sets the caret that the scrolling below follows. The change
    // event goes last so that listeners find text, caret and scroll settled.
    field_.edit(b, e, ok, true);
    keepCaretVisible();
    updateBlink();
    field_.dispatchChange();
}

void TextEditing::onTextInput(TextEvent& e) {
    // Read-only fields ignore typed text, even when they are selectable and take keys.
    if (field_.type() != TextFieldType::Input) return;
    if (e.text.empty()) return;
    userInsert(utf8::decode(e.text));
}

void TextEditing::onKey(KeyboardEvent& e) {
    bool input = field_.type() == TextFieldType::Input;
    // A read-only but selectable field gets as far as caret moves, select all and copy; the check
    // after those holds it back from editing.
    if (!input && !field_.selectable()) return;
    bool shift = e.shiftKey;
    const std::u32string& chars = field_.storage_.chars();
    int n = field_.length();
    // Skips separators first and then one word, so in "foo bar" it goes from 7 to 4 and from 4 to
    // 0. wordRight mirrors it: 0 to 3, then 3 to 7.
    auto wordLeft = [&](int i) {
        while (i > 0 && !isWordChar(chars[i - 1])) --i;
        while (i > 0 && isWordChar(chars[i - 1])) --i;
        return i;
    };
    auto wordRight = [&](int i) {
        while (i < n && !isWordChar(chars[i])) ++i;
        while (i < n && isWordChar(chars[i])) ++i;
        return i;
    };
    switch (e.keyCode) {
        case vk::LEFT:
            // With a selection and no Shift, the arrow drops the selection and puts the caret at
            // its near edge instead of stepping on from the caret.
            if (!shift && anchor_ != caret_) moveCaret(selectionBegin(), false);
            else moveCaret(e.ctrlKey ? wordLeft(caret_) : caret_ - 1, shift);
            return;
        case vk::RIGHT:
            if (!shift && anchor_ != caret_) moveCaret(selectionEnd(), false);
            else moveCaret(e.ctrlKey ? wordRight(caret_) : caret_ + 1, shift);
            return;
        case vk::HOME: {
            if (e.ctrlKey) { moveCaret(0, shift); return; }
            moveCaret(field_.getLineOffset(field_.lineOfIndex(caret_)), shift);
            return;
        }
        case vk::END: {
            if (e.ctrlKey) { moveCaret(n, shift); return; }
            int li = field_.lineOfIndex(caret_);
            int start = field_.getLineOffset(li);
            int end = start + field_.getLineLength(li);
            // Before the line's '\n', or before the space a wrapped line broke at.
            if (end > start && (chars[end - 1] == '\n' || (li + 1 < field_.numLines() && chars[end - 1] == ' ')))
                --end;
            moveCaret(end, shift);
            return;
        }
        case vk::UP:
        case vk::DOWN:
        case vk::PRIOR:
        case vk::NEXT: {
            int li = field_.lineOfIndex(caret_);
            // Page keys move by the lines the field shows.
            int step = e.keyCode == vk::UP || e.keyCode == vk::DOWN
                           ? 1
                           : std::max(1, field_.bottomScrollV() - field_.scrollV() + 1);
            // Targets above the first line go to the start of the text and those below the last to
            // its end, so Up on the first line acts like Ctrl+Home.
            int target = li + (e.keyCode == vk::UP || e.keyCode == vk::PRIOR ? -step : step);
            if (target < 0) { moveCaret(0, shift); return; }
            if (target >= field_.numLines()) { moveCaret(n, shift); return; }
            const TextLayout& L = field_.layout();
            // x is measured anew from the caret at each press. At the end of the text there is no
            // character to measure, so the right end of the caret's line is used.
            Rect r = caret_ < n ? field_.getCharBoundaries(caret_) : Rect{};
            double x = caret_ < n ? r.x : kGutter + L.line(li).x + L.line(li).width - field_.scrollH();
            // A point one pixel into the target line, in the field's coordinates. It may lie
            // outside the box when the target is scrolled away, which nearestIndexAt accepts.
            double y = kGutter + L.line(target).top - L.line(field_.scrollV() - 1).top + 1;
            moveCaret(field_.nearestIndexAt(x, y), shift);
            return;
        }
        default: break;
    }
    if (e.ctrlKey && e.keyCode == 'A') {
        field_.setSelection(0, n);
        return;
    }
    if (e.ctrlKey && (e.keyCode == 'C' || e.keyCode == vk::INSERT)) {
        copySelection();
        return;
    }
    if (!input || field_.styleSheet()) return;
    if (e.ctrlKey && e.keyCode == 'X') {
        // copySelection does nothing for a password, so cutting one would lose the text; the cut
        // is refused as a whole.
        if (field_.displayAsPassword() || anchor_ == caret_) return;
        copySelection();
        field_.edit(selectionBegin(), selectionEnd(), U"", true);
        keepCaretVisible();
        field_.dispatchChange();
        return;
    }
    if ((e.ctrlKey && e.keyCode == 'V') || (e.shiftKey && e.keyCode == vk::INSERT)) {
        std::string t = clipboardText();
        // Pasting goes through userInsert, so restrict, maxChars and the single-line rule hold for
        // it too.
        if (!t.empty()) userInsert(TextStorage::decodeText(t));
        return;
    }
    if (e.keyCode == vk::BACK || e.keyCode == vk::DELETE_) {
        int b = selectionBegin(), en = selectionEnd();
        // With no selection the range grows by one character or, with Ctrl, one word, to the left
        // or right. At the edge of the text nothing happens and no change event is sent.
        if (b == en) {
            if (e.keyCode == vk::BACK) {
                if (b == 0) return;
                b = e.ctrlKey ? wordLeft(b) : b - 1;
            } else {
                if (en >= n) return;
                en = e.ctrlKey ? wordRight(en) : en + 1;
            }
        }
        field_.edit(b, en, U"", true);
        keepCaretVisible();
        updateBlink();
        field_.dispatchChange();
        return;
    }
    if (e.keyCode == vk::RETURN && field_.multiline()) {
        userInsert(U"\n");
        return;
    }
}

// ---------------------------------------------------------------- presses and drags

void TextEditing::selectWordAt(int index) {
    // In "foo bar" a press at 3, on the space, steps back to the 'o' and then grows to 0..3.
    // Between two separators both ends stay equal, so only the caret is placed.
    const std::u32string& chars = field_.storage_.chars();
    int n = field_.length();
    int b = std::clamp(index, 0, n), e = b;
    // The word under the press, or the one just before it at a word's end.
    if (b > 0 && (b == n || !isWordChar(chars[b])) && isWordChar(chars[b - 1])) --b, --e;
    if (b < n && isWordChar(chars[b])) {
        while (b > 0 && isWordChar(chars[b - 1])) --b;
        while (e < n && isWordChar(chars[e])) ++e;
    }
    field_.setSelection(b, e);
}

void TextEditing::onMouse(MouseEvent& e) {
    const std::string& t = e.type();
    if (t == ev::MOUSE_WHEEL) {
        // Scrolling by wheel comes before the test below, so it works in fields that cannot be
        // selected. A positive delta scrolls towards the start.
        if (field_.mouseWheelEnabled() && e.delta != 0)
            field_.setScroll(field_.scrollV() - e.delta, field_.scrollH(), true);
        return;
    }
    if (!field_.selectable() && field_.type() != TextFieldType::Input) return;
    if (t == ev::MOUSE_DOWN) {
        dragging_ = true;
        int index = field_.nearestIndexAt(e.localX, e.localY);
        // A second press soon after the first, at the same place, selects a word.
        Runtime* rt = Runtime::currentOrNull();
        int64_t now = rt ? rt->now() : 0;
        bool twice = rt && now - lastPressMs_ <= 500 && std::fabs(e.localX - lastPressX_) < 4 &&
                     std::fabs(e.localY - lastPressY_) < 4;
        // After a double press the time is set far back, so a third quick press counts as a first
        // one and places the caret.
        lastPressMs_ = twice ? -1000000 : now;
        lastPressX_ = e.localX;
        lastPressY_ = e.localY;
        if (twice && !e.shiftKey) {
            // Ends the drag, or the next small mouse move would replace the selected word with a
            // selection up to the pointer.
            dragging_ = false;
            selectWordAt(index);
            return;
        }
        moveCaret(index, e.shiftKey);
        field_.invalidate();
    } else if (t == ev::MOUSE_MOVE) {
        Stage* s = field_.stage();
        // Also asks the stage for the button, so a release that never reached this field still
        // ends the drag.
        if (!dragging_ || !s || !s->buttonDown()) { dragging_ = false; return; }
        moveCaret(field_.nearestIndexAt(e.localX, e.localY), true);
    } else if (t == ev::MOUSE_UP) {
        dragging_ = false;
    }
}

}  // namespace rt
