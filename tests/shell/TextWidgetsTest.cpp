// The text widgets' layout (margins, wrapping, the minimum box), their
// escaping of outside text, and the timed label.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mKit/DisplayTestApp.h"
#include "mKit/mFont.h"
#include "platform/render/Renderer.h"
#include "shell/widgets/textSprite.h"
#include "shell/widgets/txtSpr.h"

namespace {

// Builds widgets on the running app and compares their boxes with the text field inside them and,
// for fills, with pixels read from the stage. The box() helper returns a sprite with no parent, so
// a test that reads pixels first sets the stage colour and then attaches the sprite to
// app->display. The timer tests move time only through runtime.advance, so each visible or hidden
// state belongs to an exact number of milliseconds.
class TextWidgetsTest : public DisplayTest {
protected:
    // The text is opaque white. Passing 0 as bg turns off both the fill and the margin, which lets
    // a test measure the bare text.
    std::shared_ptr<txtSpr> box(const std::string& text, uint32_t bg = 0xFFFFC800, double size = 20) {
        return mSprite::make<txtSpr>(text, 1, mFont::create(size), app.get(), 0xFFFFFFFF, bg);
    }
    // The longest text of repeated "x" that is not wrapped yet.
    std::string widestUnwrapped() {
        // Grows the text one letter at a time and probes one letter ahead, so the text returned is
        // the last that stayed on one line. The probes have no background, which keeps the margin
        // out of the measurement.
        std::string text = "x";
        for (int i = 0; i < 2000; ++i) {
            auto probe = box(text + "x", 0);
            if (probe->textField()->wordWrap()) return text;
            text += "x";
        }
        // The loop is bounded, so a widget that never wraps ends in a reported failure instead of
        // a hang.
        ADD_FAILURE() << "no text wrapped";
        return text;
    }
    // Takes a new screenshot on each call, in stage coordinates. The result carries alpha in its
    // top byte, so the stage colour 0x0000FF reads as 0xFF0000FF.
    uint32_t pixel(int x, int y) { return rt::takeScreenshot(stage())->getPixel32(x, y); }
};

TEST_F(TextWidgetsTest, BoxIsTheTextPlusAFivePixelMargin) {
    auto t = box("Welcome, Farmer!", 0xFF800000);
    const auto& f = t->textField();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->parent(), t.get());
    EXPECT_EQ(f->x(), 5);
    EXPECT_EQ(f->y(), 5);
    EXPECT_FALSE(f->selectable());
    EXPECT_FALSE(f->wordWrap());
    // The field's size is cut to a whole number before the two margins of 5 are added: a field
    // 150.6 wide gives a box of 160.
    EXPECT_EQ(t->tswidth, static_cast<int>(f->fieldWidth()) + 10);
    EXPECT_EQ(t->tsheight, static_cast<int>(f->fieldHeight()) + 10);
    EXPECT_EQ(t->getWidth(), t->tswidth);
    EXPECT_EQ(t->getHeight(), t->tsheight);
    // The colour went in as 0xFFFFFFFF with alpha; the text format holds only the RGB part.
    EXPECT_EQ(f->getTextFormat(0).color, std::optional<uint32_t>(0xFFFFFF));
    EXPECT_EQ(f->getTextFormat(0).size, std::optional<double>(20));

    // Filled at full opacity over the whole box, and nothing beyond it.
    stage().setColor(0x0000FF);
    t->setParent(app->display.get());
    EXPECT_EQ(pixel(1, 1), 0xFF800000u);
    EXPECT_EQ(pixel(t->tswidth - 2, t->tsheight - 2), 0xFF800000u);
    EXPECT_EQ(pixel(t->tswidth + 2, 1), 0xFF0000FFu);
}

TEST_F(TextWidgetsTest, NoBackgroundMeansNoFillAndNoMargin) {
    auto t = box("Welcome, Farmer!", 0);
    const auto& f = t->textField();
    EXPECT_EQ(f->x(), 0);
    EXPECT_EQ(f->y(), 0);
    EXPECT_EQ(t->tswidth, static_cast<int>(f->fieldWidth()));
    EXPECT_EQ(t->tsheight, static_cast<int>(f->fieldHeight()));
    // A blue stage makes a missing fill visible: the pixel that was inside the fill in the test
    // above must now show the stage.
    stage().setColor(0x0000FF);
    t->setParent(app->display.get());
    EXPECT_EQ(pixel(1, 1), 0xFF0000FFu);
}

TEST_F(TextWidgetsTest, WrapsOnlyWhenWiderThanTheDesignArea) {
    const int dw = app->DWIDTH;
    ASSERT_GT(dw, 100);

    // Between DWIDTH - 30 and DWIDTH: one line.
    const std::string near = widestUnwrapped();
    auto one = box(near, 0);
    // The lower bound shows that wrapping starts at DWIDTH and not at the narrower wrap width. If
    // it started at DWIDTH - 30, the widest unwrapped text could not be wider than that.
    ASSERT_GT(one->tswidth, dw - 30);
    ASSERT_LE(one->tswidth, dw);
    EXPECT_FALSE(one->textField()->wordWrap());
    EXPECT_EQ(one->textField()->numLines(), 1);

    // Wider: wraps at DWIDTH - 30; with the margins the box is 10 wider.
    std::string words;
    // 60 times 9 characters gives 540, with spaces to break at.
    for (int i = 0; i < 60; ++i) words += "pigs eat ";
    auto wide = box(words, 0xFFFFC800);
    EXPECT_TRUE(wide->textField()->wordWrap());
    EXPECT_EQ(wide->textField()->fieldWidth(), dw - 30);
    EXPECT_EQ(wide->tswidth, dw - 20);
    EXPECT_GT(wide->textField()->numLines(), 1);
    EXPECT_GT(wide->tsheight, one->tsheight);
}

TEST_F(TextWidgetsTest, EmptyTextStillGivesABox) {
    for (uint32_t bg : {0u, 0xFFFFC800u}) {
        auto t = box("", bg);
        EXPECT_GE(t->tswidth, 1) << bg;
        EXPECT_GE(t->tsheight, 1) << bg;
        EXPECT_EQ(t->getWidth(), t->tswidth);
    }
}

TEST_F(TextWidgetsTest, SetTextReplacesTheFieldAndResizes) {
    auto t = box("Hi");
    // A copy and not a reference, so it still points to the old field after setText has put a new
    // one in its place.
    const auto first = t->textField();
    const int w = t->tswidth;
    t->setText("Hi there, a longer message");
    EXPECT_NE(t->textField(), first);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(t->textField()->parent(), t.get());
    EXPECT_GT(t->tswidth, w);
    int fields = 0;
    // Each child that is a text field adds 1. An old field left behind would make the sum 2.
    for (int i = 0; i < t->numChildren(); ++i) fields += dynamic_cast<rt::TextField*>(t->getChildAt(i).get()) != nullptr;
    EXPECT_EQ(fields, 1);
}

TEST_F(TextWidgetsTest, OutsideTextShowsAsWritten) {
    const std::string name = "Tom & <b>Jerry</b> <font size=\"90\">x</font>";
    auto t = box(name);
    EXPECT_EQ(t->textField()->text(), name);
    // Had the tags been parsed, they would be gone from text() and the name would be partly bold.
    EXPECT_EQ(t->textField()->getTextFormat(0, -1).bold, std::optional<bool>(false));
    EXPECT_NE(t->markup().find("&lt;b&gt;"), std::string::npos);

    // A bold font still makes the whole text bold through the markup.
    auto bold = mSprite::make<txtSpr>("a<b", 1, mFont::create("Arial", mFont::BOLD, 12), app.get());
    EXPECT_EQ(bold->textField()->text(), "a<b");
    EXPECT_EQ(bold->textField()->getTextFormat(0, -1).bold, std::optional<bool>(true));

    // The label is bold by itself, so italic is the style that tells whether outside tags were
    // parsed.
    auto label = mSprite::make<textSprite>("5 < 6 & <i>pigs</i>", 2, app.get());
    EXPECT_EQ(label->textField()->text(), "5 < 6 & <i>pigs</i>");
    EXPECT_EQ(label->textField()->getTextFormat(0, -1).italic, std::optional<bool>(false));
}

TEST_F(TextWidgetsTest, LineFeedsBreakTheLine) {
    auto t = box("The art could not be loaded.\nPlease reinstall the game.");
    EXPECT_EQ(t->textField()->numLines(), 2);
}

TEST_F(TextWidgetsTest, LabelIsBoldInItsSizeAndColour) {
    // The label takes its colour as "#RRGGBB" text, and the format gives it back as the number
    // 0xFF8800.
    auto label = mSprite::make<textSprite>("Snack time", 3, app.get(), 24, "#FF8800");
    const auto fmt = label->textField()->getTextFormat(0, -1);
    EXPECT_EQ(fmt.bold, std::optional<bool>(true));
    EXPECT_EQ(fmt.size, std::optional<double>(24));
    EXPECT_EQ(fmt.color, std::optional<uint32_t>(0xFF8800));
    // A label has no margin: its size is the field's own, cut to a whole number.
    EXPECT_EQ(label->getWidth(), static_cast<int>(label->textField()->fieldWidth()));
    EXPECT_EQ(label->getHeight(), static_cast<int>(label->textField()->fieldHeight()));
    EXPECT_EQ(label->textField()->parent(), label.get());

    // Left out, the size is 15 and the colour white.
    auto plain = mSprite::make<textSprite>("Snack", 4, app.get());
    EXPECT_EQ(plain->textField()->getTextFormat(0, -1).size, std::optional<double>(15));
    EXPECT_EQ(plain->textField()->getTextFormat(0, -1).color, std::optional<uint32_t>(0xFFFFFF));

    const auto first = label->textField();
    label->setText("Another snack, longer");
    EXPECT_NE(label->textField(), first);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(label->text(), "Another snack, longer");
}

TEST_F(TextWidgetsTest, ShowForRunsOneTimerAndHidesAfterTheLastPeriod) {
    auto label = mSprite::make<textSprite>("Bonus!", 5, app.get());
    label->setParent(app->display.get());
    // Hidden first, so that being visible below is the work of showFor.
    label->setVisible(false);

    label->showFor(100);
    EXPECT_TRUE(label->getVisible());
    EXPECT_TRUE(label->isShowingForTime());
    runtime.advance(60);
    label->showFor(100);  // restarts the period, no second timer
    runtime.advance(90);  // 150 ms after the first call, 90 after the second
    EXPECT_TRUE(label->getVisible());
    // Now 140 ms after the second call, whose period was 100.
    runtime.advance(50);  // past the second period (and a tick)
    EXPECT_FALSE(label->getVisible());
    EXPECT_FALSE(label->isShowingForTime());

    // Hidden for good until asked again.
    runtime.advance(500);
    EXPECT_FALSE(label->getVisible());
    // A finished period must not block a new one; 100 ms covers these 40 and a tick.
    label->showFor(40);
    EXPECT_TRUE(label->getVisible());
    runtime.advance(100);
    EXPECT_FALSE(label->getVisible());
}

TEST_F(TextWidgetsTest, DisposeStopsTheShowTimer) {
    auto label = mSprite::make<textSprite>("Bonus!", 6, app.get());
    label->showFor(100);
    label->dispose();
    EXPECT_FALSE(label->isShowingForTime());
    runtime.advance(300);  // a live timer would have hidden it by now
    EXPECT_TRUE(label->getVisible());
}

}  // namespace
