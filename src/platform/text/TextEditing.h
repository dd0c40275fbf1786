#pragma once
// The editing part of a text field: caret and selection, what the user may
// type (maxChars, restrict), editing keys, presses and drags, the caret's
// blink and the clipboard. It edits through its field, which owns the text
// and the layout.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

class IntervalTimer;
class KeyboardEvent;
class MouseEvent;
class TextEvent;
class TextField;

class TextEditing {
public:
    explicit TextEditing(TextField& field);
    ~TextEditing();
    TextEditing(const TextEditing&) = delete;
    TextEditing& operator=(const TextEditing&) = delete;

    int caret() const { return caret_; }
    int selectionBegin() const { return std::min(anchor_, caret_); }
    int selectionEnd() const { return std::max(anchor_, caret_); }
    bool hasSelection() const { return anchor_ != caret_; }
    // Whether the blinking caret is in its shown half.
    bool caretShown() const { return caretOn_; }
    // Clamped to the text; begin == end places the caret. False when the
    // selection stays as it was.
    bool select(int begin, int end);
    // After an edit: the caret after what the user put in, or the old
    // selection kept within the new text.
    void placeAfterUserEdit(int index) { caret_ = anchor_ = index; }
    void keepWithinText();
    // The selection shrinks to the caret.
    void collapse() { anchor_ = caret_; }

    int maxChars() const { return maxChars_; }
    void setMaxChars(int n) { maxChars_ = n < 0 ? 0 : n; }
    const std::optional<std::string>& restrict() const { return restrict_; }
    void setRestrict(std::optional<std::string> r);

    // The field's own handling of the events aimed at it.
    void onKey(KeyboardEvent& e);
    void onTextInput(TextEvent& e);
    void onMouse(MouseEvent& e);
    void focusChanged();
    void leftStage();
    // Starts or stops the caret's blink as the field's type and focus say.
    void updateBlink();

    static std::string clipboardText();
    static void setClipboardText(std::string_view t);

private:
    bool allowedChar(char32_t c) const;
    void userInsert(std::u32string s);
    void moveCaret(int index, bool extend);
    void keepCaretVisible();
    void selectWordAt(int index);
    void copySelection();

    TextField& field_;
    int caret_ = 0, anchor_ = 0;
    bool dragging_ = false;
    std::unique_ptr<IntervalTimer> blink_;  // runs while a focused input field shows its caret
    bool caretOn_ = true;
    int64_t lastPressMs_ = -1000000;   // for double presses, which select a word
    double lastPressX_ = 0, lastPressY_ = 0;

    int maxChars_ = 0;
    std::optional<std::string> restrict_;
    std::vector<std::pair<std::pair<char32_t, char32_t>, bool>> restrictRanges_;
    bool restrictDefault_ = true;
};

}  // namespace rt
