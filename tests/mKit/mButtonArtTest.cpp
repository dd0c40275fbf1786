// Buttons over clips compiled from art sources, as the game's screens make them.
#include <gtest/gtest.h>

#include <algorithm>

#include "ArtTestMovie.h"
#include "DisplayTestApp.h"
#include "mKit/mButton.h"
#include "platform/text/TextField.h"

namespace {

// Each test builds one button over a named art clip and then looks at the clip's children to see
// which look is on show. The clip is kept beside the button, because the button hides and shows
// those children rather than replacing them.
class mButtonArtTest : public DisplayTest {
protected:
    std::shared_ptr<mButton> make(const std::string& symbol, bool pushable = false, bool onOff = false,
                                  bool offscreen = false) {
        clip = artClip(symbol);
        // A missing symbol gives null instead of a crash, which is why each test checks the button
        // before using it.
        if (!clip) return nullptr;
        clip->setPosition(100, 100);
        app->display->addChild(clip);
        return mButton::create(1, clip, app.get(), [this](mButton*) { ++clicks; }, pushable, onOff, offscreen);
    }
    std::vector<std::string> shown() const {
        std::vector<std::string> v;
        for (auto& c : clip->children())
            if (c->visible()) v.push_back(c->name());
        return v;
    }
    std::vector<rt::TextField*> fields(const std::string& name) {
        // The pointers are not owned and are valid as long as the clip keeps its fields.
        std::vector<rt::TextField*> out;
        mButton::getChildTextFields(clip.get(), name, [&](rt::TextField& f) { out.push_back(&f); });
        return out;
    }
    rt::MovieClipPtr clip;
    int clicks = 0;
};

TEST_F(mButtonArtTest, EightStatesWithUnderscoreMcNames) {
    auto b = make("EightStates", /*pushable=*/true, /*onOff=*/true);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->stateToObject(mButton::kStateNorOn), clip->getChildByName("norOn_mc"));
    EXPECT_EQ(b->stateToObject(mButton::kStateSelOn), clip->getChildByName("selOn_mc"));
    EXPECT_NO_THROW(b->checkButtonStates({0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(shown(), std::vector<std::string>{"nor"});

    stage().inputMouseMove(110, 110);
    EXPECT_EQ(shown(), std::vector<std::string>{"ovr"});
    stage().inputMouseDown(110, 110);
    EXPECT_EQ(shown(), std::vector<std::string>{"sel"});
    stage().inputMouseUp(110, 110);
    // The release flips the pushed flag and calls back once. The pointer is still on the button,
    // so the look is the pushed over look and not the pushed normal one.
    EXPECT_TRUE(b->getPushed());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(shown(), std::vector<std::string>{"ovrOn"});
    stage().inputMouseMove(500, 500);
    // The name shows which child was used: this art calls the state "norOn_mc", and the lookup
    // accepts it next to plain names like "ovrOn".
    EXPECT_EQ(shown(), std::vector<std::string>{"norOn_mc"});
    b->enable(false);
    EXPECT_EQ(shown(), std::vector<std::string>{"disOn"});
    click(110, 110);
    EXPECT_EQ(clicks, 1);
    b->enable(true);
    click(110, 110);  // a toggle goes off again
    EXPECT_FALSE(b->getPushed());
    EXPECT_EQ(clicks, 2);
}

TEST_F(mButtonArtTest, FallbacksOfSparseArt) {
    {
        auto b = make("NorMcOnly");
        ASSERT_TRUE(b);
        for (int s = 0; s < 8; ++s) EXPECT_EQ(b->stateToObject(s), clip->getChildByName("nor_mc"));
        // The next block puts its clip on the same spot, so this button has to go first, or both
        // would lie under the pointer.
        b->dispose();
    }
    {
        auto b = make("Bare", true);
        ASSERT_TRUE(b);
        // No child is named after a state, so the clip itself stands for all eight. Its ordinary
        // children must then stay visible through clicks and enabling.
        for (int s = 0; s < 8; ++s) EXPECT_EQ(b->stateToObject(s), clip);
        click(110, 110);
        b->enable(false);
        b->enable(true);
        EXPECT_TRUE(clip->visible());
        EXPECT_EQ(shown(), (std::vector<std::string>{"face_mc", "lamp_mc"}));
        b->dispose();
    }
    {
        auto b = make("Toggle", true, true);
        ASSERT_TRUE(b);
        EXPECT_TRUE(b->hasState(mButton::kStateSelOn));   // falls back to norOn, not to nor
        EXPECT_FALSE(b->hasState(mButton::kStateOvr));
        click(110, 110);
        stage().inputMouseMove(500, 500);
        EXPECT_EQ(shown(), std::vector<std::string>{"norOn"});
        // The over state has no art of its own, and falling back to the normal look does not count
        // for the check.
        EXPECT_THROW(b->checkButtonStates({mButton::kStateOvr}), std::runtime_error);
    }
}

TEST_F(mButtonArtTest, CaptionsGoIntoTheNamedFieldsOfEveryLook) {
    auto b = make("EightStates");
    ASSERT_TRUE(b);
    auto main = fields("button_txt");
    auto second = fields("button_txt2");
    ASSERT_EQ(main.size(), 8u);
    ASSERT_EQ(second.size(), 8u);
    // Taken before the first caption is set, to compare the art's own format with what is left
    // afterwards.
    const rt::TextFormat before = main[0]->getTextFormat();

    // The tags are read and dropped from the text. Without a number the caption goes to
    // "button_txt", so "button_txt2" keeps the word from the art, while the call with 2 below
    // changes only that one.
    b->setButtonText("Play <i>now</i>");
    for (auto* f : main) EXPECT_EQ(f->text(), "Play now");
    for (auto* f : second) EXPECT_EQ(f->text(), "small");
    // The look the art gave the field stays, whatever markup the caption holds.
    EXPECT_EQ(main[0]->getTextFormat().italic, before.italic);
    EXPECT_EQ(main[0]->getTextFormat().size, before.size);
    EXPECT_EQ(main[0]->getTextFormat().color, before.color);

    b->setButtonText("Two", 2);
    for (auto* f : second) EXPECT_EQ(f->text(), "Two");
    for (auto* f : main) EXPECT_EQ(f->text(), "Play now");
}

TEST_F(mButtonArtTest, ResizingStepsDownTheLadderToTheLargestSizeThatFits) {
    auto b = make("Narrow");
    ASSERT_TRUE(b);
    auto f = fields("button_txt");
    ASSERT_EQ(f.size(), 1u);
    const double W = f[0]->fieldWidth();
    ASSERT_EQ(f[0]->getTextFormat().size, std::optional<double>(13));
    b->setButtonTextResizing("Play again");
    const double size = f[0]->getTextFormat().size.value_or(0);
    const auto& ladder = mButton::fontSizes;
    ASSERT_TRUE(std::find(ladder.begin(), ladder.end(), int(size)) != ladder.end()) << "size " << size;
    EXPECT_LT(size, 13);
    // A text field keeps a margin of 2 pixels on each side, hence the 4 added to the text width.
    EXPECT_LT(f[0]->textWidth() + 4, W);
    EXPECT_EQ(f[0]->autoSize(), rt::TextFieldAutoSize::None);  // the sizing mode is put back
    // One step larger would not have fitted.
    auto above = std::find(ladder.begin(), ladder.end(), int(size)) + 1;
    // Sizes from 13 up are not tried, since 13 is the size the art starts with and the caption was
    // already found not to keep it.
    if (*above < 13) {
        rt::TextFormat bigger;
        bigger.size = *above;
        f[0]->setAutoSize(rt::TextFieldAutoSize::Left);
        f[0]->setTextFormat(bigger);
        EXPECT_GE(f[0]->textWidth() + 4, W);
    }
    // A caption that can never fit stops at 6.
    b->setButtonTextResizing(std::string(80, 'W'));
    EXPECT_EQ(f[0]->getTextFormat().size, std::optional<double>(6));
}

TEST_F(mButtonArtTest, CenteredCaptionsSitOnTheMiddleOfTheShapes) {
    auto b = make("EightStates");
    ASSERT_TRUE(b);
    b->setButtonTextCenV("Mid");
    for (auto* f : fields("button_txt")) {
        // Adds up the height of the lines that hold text: ascent plus descent, and the leading for
        // each line after the first. Empty lines count for nothing.
        double T = 0;
        for (int i = 0; i < f->numLines(); ++i) {
            auto m = f->getLineMetrics(i);
            if (m.width > 0) T += m.ascent + m.descent + (i ? m.leading : 0);
        }
        // Rounds halves up: a text 15 high gives 12.5 and so 13. The field then sits at 11,
        // because its own top margin of 2 is taken off again.
        const double R = std::floor((40 - T) / 2 + 0.5);  // the pills are 40 high
        EXPECT_DOUBLE_EQ(f->y(), R - 2);
        EXPECT_EQ(f->text(), "Mid");
    }
}

TEST_F(mButtonArtTest, OffscreenButtonsShowAPictureThatFollowsTheLook) {
    auto b = make("EightStates", false, false, /*offscreen=*/true);
    ASSERT_TRUE(b);
    // In this mode the clip is off the stage and serves as the source of the picture. The button's
    // single child is the bitmap.
    EXPECT_EQ(clip->parent(), nullptr);
    ASSERT_EQ(b->numChildren(), 1);
    auto pic = std::dynamic_pointer_cast<rt::Bitmap>(b->getChildAt(0));
    ASSERT_TRUE(pic);
    const uint32_t normal = pic->bitmapData()->getPixel32(6, 20);
    EXPECT_EQ(normal, 0xFFE8453Cu);  // the normal pill
    stage().inputMouseMove(110, 110);
    // The pixel data is fetched again from the bitmap after each change, so the check holds
    // whether the picture is redrawn or replaced.
    EXPECT_EQ(pic->bitmapData()->getPixel32(6, 20), 0xFFEE6A62u);  // the over pill
    click(110, 110);
    EXPECT_EQ(clicks, 1);
    b->setDrawOffscreen(false);
    // Switching the mode off puts the live clip back under the button, showing the look of the
    // moment: the pointer is still on it, so "ovr".
    EXPECT_EQ(clip->parent(), b.get());
    EXPECT_EQ(shown(), std::vector<std::string>{"ovr"});
}

}  // namespace
