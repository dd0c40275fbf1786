// Input fields on a stage: focus by press, typing, editing keys, limits,
// change events, selection with keys and the mouse, wheel scrolling, caret.
#include <gtest/gtest.h>

#include <cairo.h>

#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/text/TextField.h"

namespace {

using namespace rt;

struct TextInput : ::testing::Test {
    Runtime runtime{std::make_unique<ManualClock>()};
    Stage& stage = runtime.stage();
    std::shared_ptr<TextField> tf = std::make_shared<TextField>();
    int changes = 0;
    int stageChanges = 0;

    void SetUp() override {
        tf->setDefaultTextFormat(TextFormat("Arial", 12, 0x000000));
        tf->setType(TextFieldType::Input);
        tf->setPosition(10, 10);
        tf->setSize(200, 20);
        stage.addChild(tf);
        tf->addEventListener(ev::CHANGE, [this](Event&) { ++changes; });
        stage.addEventListener(ev::CHANGE, [this](Event& e) {
            if (e.eventPhase() == EventPhase::Bubbling) ++stageChanges;
        });
    }
    void click(double x, double y) {
        stage.inputMouseDown(x, y);
        stage.inputMouseUp(x, y);
    }
    void focus() { click(20, 15); }
    void key(unsigned code) { stage.inputKeyDown(code, 0); }
    void type(const std::string& s) { stage.inputText(s); }
};

TEST_F(TextInput, PressGivesFocusAndTypingInserts) {
    EXPECT_EQ(stage.focus(), nullptr);
    focus();
    EXPECT_EQ(stage.focus(), tf.get());
    type("abc");
    type("é€");
    EXPECT_EQ(tf->text(), "abcé€");
    EXPECT_EQ(tf->caretIndex(), 5);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(stageChanges, 2);  // the change event bubbles
    // Code does not count as a user edit.
    tf->setText("set by code");
    tf->appendText("!");
    EXPECT_EQ(changes, 2);
}

TEST_F(TextInput, EditingKeys) {
    focus();
    type("hello world");
    struct Step {
        unsigned key;
        std::string text;
        int caret;
    } steps[] = {
        {vk::LEFT, "hello world", 10},  {vk::LEFT, "hello world", 9},  {vk::BACK, "hello wold", 8},
        {vk::DELETE_, "hello wod", 8},  {vk::HOME, "hello wod", 0},    {vk::BACK, "hello wod", 0},
        {vk::DELETE_, "ello wod", 0},   {vk::END, "ello wod", 8},      {vk::DELETE_, "ello wod", 8},
        {vk::RIGHT, "ello wod", 8},     {vk::RETURN, "ello wod", 8},  // single line: Enter types nothing
    };
    int expectedChanges = 1;
    std::string before = tf->text();
    for (const auto& s : steps) {
        key(s.key);
        EXPECT_EQ(tf->text(), s.text) << "key " << s.key;
        EXPECT_EQ(tf->caretIndex(), s.caret) << "key " << s.key;
        if (tf->text() != before) ++expectedChanges;
        before = tf->text();
    }
    EXPECT_EQ(changes, expectedChanges);  // only keys that changed the text report a change
}

TEST_F(TextInput, CtrlMovesByWordsAndSelectsAll) {
    focus();
    type("one two three");
    stage.setModifiers(true, false, false);
    key(vk::LEFT);
    EXPECT_EQ(tf->caretIndex(), 8);
    key(vk::LEFT);
    EXPECT_EQ(tf->caretIndex(), 4);
    key(vk::BACK);
    EXPECT_EQ(tf->text(), "two three");
    key('A');
    EXPECT_EQ(tf->selectionBeginIndex(), 0);
    EXPECT_EQ(tf->selectionEndIndex(), 9);
    stage.setModifiers(false, false, false);
    type("x");
    EXPECT_EQ(tf->text(), "x");
}

TEST_F(TextInput, MultilineEnterAndLineKeys) {
    tf->setMultiline(true);
    tf->setHeight(80);
    focus();
    type("first");
    key(vk::RETURN);
    type("second line");
    EXPECT_EQ(tf->text(), "first\nsecond line");
    EXPECT_EQ(tf->numLines(), 2);
    key(vk::HOME);
    EXPECT_EQ(tf->caretIndex(), 6);
    key(vk::UP);
    EXPECT_EQ(tf->caretIndex(), 0);
    key(vk::END);
    EXPECT_EQ(tf->caretIndex(), 5);
    key(vk::DOWN);
    // Under the same x on the next line: "first" is 19.3 px wide, and the
    // nearest place in "second line" is after "sec" (18.7 px).
    EXPECT_EQ(tf->caretIndex(), 9);
    key(vk::DOWN);
    EXPECT_EQ(tf->caretIndex(), tf->length());
    // Typed line breaks go in only in multiline fields.
    type("\nend");
    EXPECT_EQ(tf->numLines(), 3);
    tf->setMultiline(false);
    type("\nmore");
    EXPECT_EQ(tf->numLines(), 3);
    EXPECT_EQ(tf->getLineText(2), "endmore");
}

TEST_F(TextInput, ShiftExtendsSelectionAndTypingReplacesIt) {
    focus();
    type("hello");
    key(vk::HOME);
    stage.setModifiers(false, false, true);
    key(vk::RIGHT);
    key(vk::RIGHT);
    stage.setModifiers(false, false, false);
    EXPECT_EQ(tf->selectionBeginIndex(), 0);
    EXPECT_EQ(tf->selectionEndIndex(), 2);
    type("J");
    EXPECT_EQ(tf->text(), "Jllo");
    tf->setSelection(1, 3);
    key(vk::BACK);
    EXPECT_EQ(tf->text(), "Jo");
    tf->setSelection(5, -2);  // clamped and ordered
    EXPECT_EQ(tf->selectionBeginIndex(), 0);
    EXPECT_EQ(tf->selectionEndIndex(), 2);
    key(vk::LEFT);  // collapses to the selection's start
    EXPECT_EQ(tf->caretIndex(), 0);
    EXPECT_EQ(tf->selectionEndIndex(), 0);
}

TEST_F(TextInput, MaxChars) {
    tf->setMaxChars(5);
    focus();
    type("abcdefg");
    EXPECT_EQ(tf->text(), "abcde");
    EXPECT_EQ(changes, 1);
    type("x");
    EXPECT_EQ(tf->text(), "abcde");
    EXPECT_EQ(changes, 1);  // nothing went in: no change
    tf->setSelection(1, 3);
    type("XYZ");  // replacing two makes room for two
    EXPECT_EQ(tf->text(), "aXYde");
    tf->setText("code may set longer text");
    EXPECT_EQ(tf->length(), 24);
}

TEST_F(TextInput, Restrict) {
    struct Case {
        std::optional<std::string> restrict;
        std::string typed, result;
    } cases[] = {
        {std::nullopt, "a1 b2", "a1 b2"}, {"0-9", "a1 b2", "12"},      {"^0-9", "a1 b2", "a b"},
        {"A-Z a-z", "Hi 5!", "Hi "},      {"a-z^q", "quack", "uack"},   {"\\-0-9", "-12-x", "-12-"},
        {"", "anything", ""},              {"z-a", "mz", "mz"},         {"^\\^", "a^b", "ab"},
    };
    focus();
    for (const auto& c : cases) {
        tf->setText("");
        tf->setRestrict(c.restrict);
        type(c.typed);
        EXPECT_EQ(tf->text(), c.result) << (c.restrict ? *c.restrict : "(none)");
    }
}

TEST_F(TextInput, DynamicFieldsAreNotEdited) {
    tf->setType(TextFieldType::Dynamic);
    tf->setText("fixed");
    focus();
    EXPECT_EQ(stage.focus(), tf.get());  // selectable: it takes the focus
    type("x");
    key(vk::BACK);
    EXPECT_EQ(tf->text(), "fixed");
    EXPECT_EQ(changes, 0);
    // Selecting with keys still works.
    stage.setModifiers(true, false, false);
    key('A');
    stage.setModifiers(false, false, false);
    EXPECT_EQ(tf->selectionEndIndex(), 5);
    // Not selectable: a press does not take the focus.
    stage.setFocus(nullptr);
    tf->setSelectable(false);
    focus();
    EXPECT_EQ(stage.focus(), nullptr);
}

TEST_F(TextInput, StyledFieldsAreNotEdited) {
    auto sheet = std::make_shared<StyleSheet>();
    sheet->parseCSS("p { color: #FF0000 }");
    tf->setStyleSheet(sheet);
    tf->setHtmlText("<p>styled</p>");
    focus();
    type("x");
    EXPECT_EQ(tf->text(), "styled");
    EXPECT_EQ(changes, 0);
}

TEST_F(TextInput, MousePlacesCaretAndDragSelects) {
    tf->setText("hello world");
    double w = tf->textWidth();
    // Right of the text: the caret goes to the end.
    click(10 + 2 + w + 20, 15);
    EXPECT_EQ(tf->caretIndex(), 11);
    // Left edge: the start.
    click(10.5, 15);
    EXPECT_EQ(tf->caretIndex(), 0);
    // Press inside "hello", drag to the end of the text.
    Rect e = tf->getCharBoundaries(1);
    stage.inputMouseDown(10 + e.x + 0.2, 15);
    EXPECT_EQ(tf->caretIndex(), 1);
    stage.inputMouseMove(10 + 2 + w - 0.5, 15);
    stage.inputMouseUp(10 + 2 + w - 0.5, 15);
    EXPECT_EQ(tf->selectionBeginIndex(), 1);
    EXPECT_EQ(tf->selectionEndIndex(), 11);
    // Moving without the button does not select.
    stage.inputMouseMove(12, 15);
    EXPECT_EQ(tf->selectionBeginIndex(), 1);
}

TEST_F(TextInput, WheelScrollsWhenEnabled) {
    std::string t;
    for (int i = 0; i < 30; ++i) t += "line\n";
    tf->setMultiline(true);
    tf->setText(t);
    tf->setHeight(60);
    stage.inputMouseWheel(50, 30, -3);
    EXPECT_EQ(tf->scrollV(), 4);
    stage.inputMouseWheel(50, 30, 1);
    EXPECT_EQ(tf->scrollV(), 3);
    stage.inputMouseWheel(50, 30, 100);
    EXPECT_EQ(tf->scrollV(), 1);
    tf->setMouseWheelEnabled(false);
    stage.inputMouseWheel(50, 30, -3);
    EXPECT_EQ(tf->scrollV(), 1);
}

TEST_F(TextInput, CaretFollowsTypingOutOfView) {
    tf->setSize(60, 20);
    focus();
    type("a line much longer than the little box it is typed into");
    EXPECT_GT(tf->scrollH(), 0);
    EXPECT_EQ(tf->scrollH(), tf->maxScrollH());
    key(vk::HOME);
    EXPECT_EQ(tf->scrollH(), 0);

    tf->setMultiline(true);
    tf->setText("");
    tf->setSize(100, 36);
    for (int i = 0; i < 6; ++i) {
        type("row");
        key(vk::RETURN);
    }
    EXPECT_EQ(tf->bottomScrollV(), tf->numLines());
    stage.setModifiers(true, false, false);
    key(vk::HOME);
    stage.setModifiers(false, false, false);
    EXPECT_EQ(tf->scrollV(), 1);
    // Page keys move the caret by the lines shown, and the view with it.
    int shown = tf->bottomScrollV() - tf->scrollV() + 1;
    ASSERT_GE(shown, 1);
    key(vk::NEXT);
    EXPECT_EQ(tf->getLineIndexOfChar(tf->caretIndex()), shown);
    EXPECT_EQ(tf->bottomScrollV(), shown + 1);
    key(vk::PRIOR);
    EXPECT_EQ(tf->caretIndex(), 0);
    EXPECT_EQ(tf->scrollV(), 1);
}

TEST_F(TextInput, CaretIsDrawnOnlyWhenFocused) {
    tf->setPosition(0, 0);
    auto draw = [&] {
        auto buf = PixelBuffer::create(40, 24, false, 0xFFFFFFFF);
        CairoPtr cr(cairo_create(buf->surface()));
        RenderContext ctx{cr.get(), 1.0};
        tf->renderContent(ctx);
        cr.reset();
        buf->markDirty();
        return buf->getColorBoundsRect(0xFFFFFFFF, 0xFFFFFFFF, false);
    };
    EXPECT_TRUE(draw().empty());
    uint64_t v = tf->subtreeVersion();
    stage.setFocus(tf.get());
    EXPECT_NE(tf->subtreeVersion(), v);  // focus asks for a redraw
    IRect caret = draw();
    EXPECT_EQ(caret.x, 2);
    EXPECT_EQ(caret.width, 1);
    EXPECT_GT(caret.height, 10);
    // It blinks every half second, and shows again at once on typing.
    runtime.advance(500);
    EXPECT_TRUE(draw().empty());
    runtime.advance(500);
    EXPECT_FALSE(draw().empty());
    runtime.advance(500);
    EXPECT_TRUE(draw().empty());
    type("a");
    // The caret reaches from the line's top to its bottom; the letter is lower.
    IRect withCaret = draw();
    runtime.advance(499);
    EXPECT_EQ(draw(), withCaret);
    stage.setFocus(nullptr);
    IRect letterOnly = draw();
    EXPECT_GT(withCaret.height, letterOnly.height + 3);
    // Off the stage, nothing keeps ticking for it.
    stage.setFocus(tf.get());
    stage.removeChild(tf.get());
    uint64_t before = tf->subtreeVersion();
    runtime.advance(2000);
    EXPECT_EQ(tf->subtreeVersion(), before);
}

TEST_F(TextInput, CopyCutAndPaste) {
    std::string board;
    TextField::setClipboardHooks({[&] { return board; }, [&](std::string_view t) { board = std::string(t); }});
    focus();
    type("copy me");
    tf->setSelection(0, 4);
    stage.setModifiers(true, false, false);
    key('C');
    EXPECT_EQ(board, "copy");
    EXPECT_EQ(changes, 1);  // copying changes nothing
    key(vk::END);
    key('V');
    EXPECT_EQ(tf->text(), "copy mecopy");
    tf->setSelection(5, 7);
    key('X');
    EXPECT_EQ(board, "me");
    EXPECT_EQ(tf->text(), "copy copy");
    EXPECT_EQ(changes, 3);
    // Pasting goes through the same limits as typing.
    board = "12\nab34";
    tf->setText("");
    tf->setRestrict("0-9");
    tf->setMaxChars(3);
    key('V');
    EXPECT_EQ(tf->text(), "123");
    // A password is not handed out, and a dynamic field takes no paste.
    tf->setRestrict(std::nullopt);
    tf->setMaxChars(0);
    tf->setDisplayAsPassword(true);
    tf->setSelection(0, 3);
    board = "kept";
    key('C');
    key('X');
    EXPECT_EQ(board, "kept");
    EXPECT_EQ(tf->text(), "123");
    tf->setDisplayAsPassword(false);
    tf->setType(TextFieldType::Dynamic);
    key('V');
    EXPECT_EQ(tf->text(), "123");
    stage.setModifiers(false, false, false);
    TextField::setClipboardHooks({});
}

TEST_F(TextInput, DoublePressSelectsAWord) {
    tf->setText("pig farm yard");
    Rect r = tf->getCharBoundaries(10);  // inside "yard"
    double x = 10 + r.x + 1, y = 15;
    click(x, y);
    EXPECT_EQ(tf->selectionBeginIndex(), tf->selectionEndIndex());
    runtime.manualClock()->advance(200);
    click(x, y);
    EXPECT_EQ(tf->selectionBeginIndex(), 9);
    EXPECT_EQ(tf->selectionEndIndex(), 13);
    // Presses far apart in time place the caret only.
    runtime.manualClock()->advance(1000);
    click(x, y);
    runtime.manualClock()->advance(600);
    click(x, y);
    EXPECT_EQ(tf->selectionBeginIndex(), tf->selectionEndIndex());
}

TEST_F(TextInput, SoftKeyboardIsAcceptedOnTheDesktop) {
    tf->setNeedsSoftKeyboard(true);
    EXPECT_TRUE(tf->needsSoftKeyboard());
    EXPECT_FALSE(tf->requestSoftKeyboard());
}

}  // namespace
