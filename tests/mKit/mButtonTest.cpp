/*
 * Checks mButton through its looks, its place in the display tree and its clicks. A button takes
 * over a clip, puts itself where the clip was and shows one of the clip's children for each state,
 * falling back to another look when a child is missing. Most tests send pointer input through the
 * stage, so that hit testing, the app's mouse capture and the button work together; others call
 * the handlers directly. Time is moved by hand with runtime.advance, which makes the repeat
 * intervals exact. The clicks counter of the fixture is raised by the button's callback.
 */
#include "mKit/mButton.h"

#include <gtest/gtest.h>

#include <map>

#include "DisplayTestApp.h"
#include "mKit/mRepeatingButton.h"
#include "mKit/mTimer.h"
#include "platform/core/MovieClip.h"

namespace {

// A clip with one 100 x 40 drawing per named child (drawn where the
// button's pointer tests find it), as button art is built.
rt::MovieClipPtr buttonClip(const std::vector<std::string>& children, const std::string& name = "test_mBtn") {
    auto clip = std::make_shared<rt::MovieClip>();
    clip->setName(name);
    // The single drawing gets no name, so no state can be matched to it and the clip itself has to
    // stand for every look.
    if (children.empty()) {
        auto face = std::make_shared<rt::Shape>();
        face->graphics().beginFill(0x336699);
        face->graphics().drawRect(0, 0, 100, 40);
        clip->addChild(face);
    }
    for (auto& n : children) {
        // All drawings cover the same rectangle, so the button can be hit at the same point
        // whichever look is visible.
        auto s = std::make_shared<rt::Shape>();
        s->setName(n);
        s->graphics().beginFill(0x336699);
        s->graphics().drawRect(0, 0, 100, 40);
        clip->addChild(s);
    }
    return clip;
}

// In the order of the state numbers, 0 for "nor" up to 7 for "disOn".
const std::vector<std::string> kAllEight = {"nor", "ovr", "sel", "dis", "norOn", "ovrOn", "selOn", "disOn"};

// Keeps the steps each test needs: placing the clip, making the button with a counting callback,
// and reading which looks are visible.
class mButtonTest : public DisplayTest {
protected:
    // The clip goes into the root layer at (100, 100), then the button takes its place.
    std::shared_ptr<mButton> make(rt::MovieClipPtr clip, bool pushable = false, bool onOff = false,
                                  bool restore = false) {
        clip->setPosition(100, 100);
        app->display->addChild(clip);
        // The fixed false is the offscreen flag. With restore left at false the clip goes away
        // together with the button when that is disposed.
        auto b = mButton::create(1, clip, app.get(), [this](mButton*) { ++clicks; }, pushable, onOff, false, restore);
        return b;
    }
    // The names of the clip's visible children.
    static std::vector<std::string> shown(const rt::MovieClip& clip) {
        std::vector<std::string> v;
        for (auto& c : clip.children())
            if (c->visible()) v.push_back(c->name());
        return v;
    }
    int clicks = 0;
};

// ---------------------------------------------------------------- looks

TEST_F(mButtonTest, RefreshesShowTheLookOfTheFlags) {
    struct Case {
        bool disabled, pushed;
        const char *normal, *over, *down;
    };
    const Case cases[] = {
        {false, false, "nor", "ovr", "sel"},
        {false, true, "norOn", "ovrOn", "selOn"},
        {true, false, "dis", "dis", "dis"},
        {true, true, "disOn", "disOn", "disOn"},
    };
    auto clip = buttonClip(kAllEight);
    auto b = make(clip, /*pushable=*/true);
    // The same button goes through all rows, so each row also checks that the look of the row
    // before it is hidden again.
    for (const auto& c : cases) {
        b->setPushed(c.pushed);
        b->enable(!c.disabled);
        EXPECT_EQ(shown(*clip), std::vector<std::string>{c.normal}) << c.disabled << c.pushed;
        b->onMouseOverChange(true);  // the over refresh (disabled buttons stop before it)
        EXPECT_EQ(shown(*clip), std::vector<std::string>{c.disabled ? c.normal : c.over});
        // Takes the pointer off again, so the next row does not start from an over look.
        b->onMouseOverChange(false);
    }
}

TEST_F(mButtonTest, AClipWithoutStateChildrenShowsItselfInEveryState) {
    auto clip = buttonClip({});
    auto b = make(clip, true);
    for (int s = 0; s < 8; ++s) EXPECT_EQ(b->stateToObject(s), clip);
    b->enable(false);
    b->setPushed(true);
    b->enable(true);
    click(120, 120);
    EXPECT_TRUE(clip->visible());
    EXPECT_TRUE(clip->getChildAt(0)->visible());
    // Showing the clip itself in the normal state does not count as having that state.
    EXPECT_FALSE(b->hasState(mButton::kStateNor));
}

TEST_F(mButtonTest, UnderscoreMcNamesAndFallbacks) {
    {
        auto clip = buttonClip({"nor_mc"});
        auto b = make(clip);
        auto nor = clip->getChildByName("nor_mc");
        for (int s = 0; s < 8; ++s) EXPECT_EQ(b->stateToObject(s), nor) << s;
        b->dispose();
    }
    {
        // norOn without selOn: the pushed looks fall back to norOn, not to nor.
        auto clip = buttonClip({"nor", "norOn"});
        auto b = make(clip, true);
        // The fallback to norOn counts as having the pushed state, while the fallback of sel to
        // nor below does not.
        EXPECT_TRUE(b->hasState(mButton::kStateSelOn));
        EXPECT_EQ(b->stateToObject(mButton::kStateSelOn), clip->getChildByName("norOn"));
        EXPECT_EQ(b->stateToObject(mButton::kStateSel), clip->getChildByName("nor"));
        EXPECT_FALSE(b->hasState(mButton::kStateSel));
        EXPECT_TRUE(b->hasState(mButton::kStateNor));
    }
}

// A number outside 0 to 7 is answered and not thrown on: a fixed text for the name, null for the
// object, false for the check.
TEST_F(mButtonTest, StateNamesAndOutOfRangeStates) {
    EXPECT_EQ(mButton::getStateName(0), "nor");
    EXPECT_EQ(mButton::getStateName(7), "disOn");
    EXPECT_EQ(mButton::getStateName(8), "**invalid**");
    EXPECT_EQ(mButton::getStateName(-1), "**invalid**");
    auto b = make(buttonClip(kAllEight));
    EXPECT_EQ(b->stateToObject(8), nullptr);
    EXPECT_FALSE(b->hasState(8));
}

TEST_F(mButtonTest, WithoutACursorTheOverLooksNeverShow) {
    // Set before the button is made, so its lookup already resolves the over state to the normal
    // look, although the clip has art for it.
    rt::Capabilities::current().hasMouseCursor = false;
    auto clip = buttonClip(kAllEight);
    auto b = make(clip, true);
    EXPECT_FALSE(clip->getChildByName("ovr")->visible());
    EXPECT_EQ(b->stateToObject(mButton::kStateOvr), clip->getChildByName("nor"));
    b->onMouseOverChange(true);
    EXPECT_EQ(shown(*clip), std::vector<std::string>{"nor"});
    b->setPushed(true);
    b->onMouseOverChange(true);
    EXPECT_EQ(shown(*clip), std::vector<std::string>{"norOn"});
    EXPECT_FALSE(clip->getChildByName("ovrOn")->visible());
}

TEST_F(mButtonTest, AMissingNormalLookNeverHidesTheClipThatHoldsTheOthers) {
    auto clip = buttonClip({"ovr"});  // no "nor": the clip itself is the normal look
    auto b = make(clip);
    // The normal look is the clip, which also holds "ovr". Hiding the old look on the change would
    // hide the new one with it, so the clip has to stay visible and only the child is switched.
    b->onMouseOverChange(true);
    EXPECT_TRUE(clip->visible());
    EXPECT_TRUE(clip->getChildByName("ovr")->visible());
    b->onMouseOverChange(false);
    EXPECT_TRUE(clip->visible());
    EXPECT_FALSE(clip->getChildByName("ovr")->visible());
}

TEST_F(mButtonTest, StateChangeCallbackReportsTheFirstStateOfTheShownLook) {
    auto clip = buttonClip({"nor", "sel"});
    auto b = make(clip);
    std::vector<int> states;
    b->stateChangeCallBack([&](mButton* who, int s) {
        EXPECT_EQ(who, b.get());
        states.push_back(s);
    });
    b->onMouseOverChange(true);   // ovr falls back to nor: reported as the over state
    b->onMouseOverChange(false);
    stage().inputMouseDown(120, 120);
    EXPECT_EQ(states.back(), mButton::kStateSel);
    // There is no "ovr" child and the picture is that of nor, yet the number reported is the over
    // state. A listener thus learns the state and not the name of the drawing.
    EXPECT_EQ(states.front(), mButton::kStateOvr);
}

TEST_F(mButtonTest, CheckButtonStatesNamesWhatIsMissing) {
    auto b = make(buttonClip({"nor", "ovr"}));
    // A null list means there is nothing to check.
    EXPECT_NO_THROW(b->checkButtonStates(nullptr));
    EXPECT_NO_THROW(b->checkButtonStates({mButton::kStateNor, mButton::kStateOvr}));
    try {
        b->checkButtonStates({mButton::kStateSel, mButton::kStateOvr, mButton::kStateDisOn});
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The message names the clip and lists just the missing states, in the order they were
        // asked for. The over state is present and so left out.
        EXPECT_STREQ(e.what(), "Button test_mBtn does not have the following states: sel, disOn");
    }
    auto plain = make(buttonClip({}, "plain_mBtn"));
    EXPECT_THROW(plain->checkButtonStates({mButton::kStateNor}), std::runtime_error);
}

// ---------------------------------------------------------------- place in the tree

TEST_F(mButtonTest, TakesTheClipsPlaceAndPutsItBackOnDispose) {
    auto holder = mSprite::make<mCompLayer>(0, std::nullopt, app.get());
    holder->setParent(app->display.get());
    std::vector<rt::DisplayObjectPtr> others;
    for (int i = 0; i < 4; ++i) others.push_back(std::make_shared<rt::Shape>());
    auto clip = buttonClip(kAllEight);
    clip->setPosition(30, 40);
    holder->addChild(others[0]);
    holder->addChild(others[1]);
    holder->addChild(clip);  // the third child
    holder->addChild(others[2]);

    // The button takes over the clip's index and position, and the clip moves to (0, 0) inside it,
    // so nothing shifts on screen. The last argument asks for all this to be undone on dispose.
    auto b = mButton::create(1, clip, app.get(), nullptr, false, false, false, /*restore=*/true);
    EXPECT_EQ(holder->getChildIndex(b.get()), 2);
    EXPECT_EQ(clip->parent(), b.get());
    EXPECT_EQ(b->getPosition(), (rt::Point{30, 40}));
    EXPECT_EQ(clip->x(), 0);
    EXPECT_EQ(b->fullName(), "test_mBtn");

    b->dispose();
    EXPECT_EQ(holder->getChildIndex(clip.get()), 2);
    EXPECT_EQ(clip->x(), 30);
    EXPECT_EQ(clip->y(), 40);
    EXPECT_EQ(b->parent(), nullptr);
}

// The button remembers index 3, but when it is disposed its three siblings are gone and that index
// is past the end. The clip has to go to the last valid place instead of failing there.
TEST_F(mButtonTest, RestoreOnAParentWithFewerChildrenPutsTheClipOnTop) {
    auto holder = std::make_shared<rt::Sprite>();
    app->display->addChild(holder);
    std::vector<rt::DisplayObjectPtr> others;
    for (int i = 0; i < 3; ++i) {
        others.push_back(std::make_shared<rt::Shape>());
        holder->addChild(others.back());
    }
    auto clip = buttonClip({"nor"});
    holder->addChild(clip);  // index 3
    auto b = mButton::create(1, clip, app.get(), nullptr, false, false, false, true);
    holder->removeChild(others[0].get());
    holder->removeChild(others[1].get());
    holder->removeChild(others[2].get());
    b->dispose();
    EXPECT_EQ(holder->getChildIndex(clip.get()), holder->numChildren() - 1);
}

TEST_F(mButtonTest, WithoutRestoreTheClipLeavesWithTheButton) {
    auto clip = buttonClip({"nor"});
    auto b = make(clip);
    b->dispose();
    EXPECT_EQ(clip->parent(), nullptr);
    EXPECT_EQ(b->getClip(), nullptr);
    // Once the clip is gone its name is no longer there to use, so fullName gives the button's own
    // name.
    EXPECT_EQ(b->fullName(), b->name());
}

TEST_F(mButtonTest, SafeCreateShowsAndRestartsTheClip) {
    auto clip = buttonClip({"nor"});
    clip->setVisible(false);
    // Hidden and stopped on purpose, to show that safeCreate makes it visible and plays it from
    // frame 1 again.
    clip->stop();
    app->display->addChild(clip);
    auto b = mButton::safeCreate(1, clip, app.get());
    EXPECT_TRUE(clip->visible());
    EXPECT_TRUE(clip->isPlaying());
    EXPECT_EQ(clip->currentFrame(), 1);
    b->dispose();
    EXPECT_EQ(clip->parent(), app->display.get());  // safeCreate buttons restore
}

TEST_F(mButtonTest, AClipIsRequired) {
    EXPECT_THROW(mButton::create(1, nullptr, app.get()), std::invalid_argument);
}

// ---------------------------------------------------------------- clicks

TEST_F(mButtonTest, ActsOnAReleaseOverItAfterAPressOnIt) {
    auto clip = buttonClip(kAllEight);
    auto b = make(clip);
    stage().inputMouseMove(120, 120);
    EXPECT_EQ(shown(*clip), std::vector<std::string>{"ovr"});
    stage().inputMouseDown(120, 120);
    // The capture lasts from the press to the release, so the button also hears of a release that
    // happens outside it.
    EXPECT_EQ(app->getCapture(), b.get());
    EXPECT_EQ(shown(*clip), std::vector<std::string>{"sel"});
    EXPECT_EQ(app->downs, 0);  // the button consumed the press
    stage().inputMouseUp(120, 120);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(app->getCapture(), nullptr);
    EXPECT_EQ(shown(*clip), std::vector<std::string>{"ovr"});
}

TEST_F(mButtonTest, DraggingOffAndBackDecidesTheRelease) {
    auto clip = buttonClip(kAllEight);
    auto b = make(clip);
    // Press, drag off, release: no callback, normal look.
    stage().inputMouseMove(120, 120);
    stage().inputMouseDown(120, 120);
    stage().inputMouseMove(400, 400);
    // Off the button the normal look is shown even though the button is still held and has the
    // capture.
    EXPECT_EQ(shown(*clip), std::vector<std::string>{"nor"});
    stage().inputMouseUp(400, 400);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(shown(*clip), std::vector<std::string>{"nor"});
    // Press, drag off and back on, release: callback, then the over look.
    stage().inputMouseMove(120, 120);
    stage().inputMouseDown(120, 120);
    stage().inputMouseMove(400, 400);
    stage().inputMouseMove(130, 120);
    EXPECT_EQ(shown(*clip), std::vector<std::string>{"sel"});  // back on while held
    stage().inputMouseUp(130, 120);
    // Just the position at the release counts. Having left the button in between does not cancel
    // the click.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(shown(*clip), std::vector<std::string>{"ovr"});
}

TEST_F(mButtonTest, PushAndToggleButtons) {
    struct Case {
        bool onOff;
        std::vector<bool> pushedAfterClicks;
        std::vector<int> clicksAfterClicks;
    };
    const Case cases[] = {
        {false, {true, true, true}, {1, 1, 1}},   // stays on, no more callbacks
        {true, {true, false, true}, {1, 2, 3}},   // toggles and calls back each time
    };
    for (const auto& c : cases) {
        // The counter belongs to the fixture and runs on, so it is set back for each kind of
        // button.
        clicks = 0;
        auto clip = buttonClip(kAllEight);
        auto b = make(clip, /*pushable=*/true, c.onOff);
        for (size_t i = 0; i < c.pushedAfterClicks.size(); ++i) {
            click(120, 120);
            EXPECT_EQ(b->getPushed(), c.pushedAfterClicks[i]) << c.onOff << i;
            EXPECT_EQ(clicks, c.clicksAfterClicks[i]) << c.onOff << i;
        }
        b->setPushed(false);
        EXPECT_FALSE(b->getPushed());
        // The pointer still lies on the button after the clicks, but setPushed refreshes to the
        // normal look and not to the over look.
        EXPECT_EQ(shown(*clip), std::vector<std::string>{"nor"});
        // The next button goes to the same place, so this one must be out of the way of its
        // clicks.
        b->dispose();
    }
}

TEST_F(mButtonTest, SetPushedOnAPlainButtonOnlyRefreshes) {
    auto clip = buttonClip(kAllEight);
    auto b = make(clip);
    b->onMouseOverChange(true);
    b->setPushed(true);
    EXPECT_FALSE(b->getPushed());
    // The flag is refused because the button is not pushable, but the refresh still happens and
    // replaces the over look.
    EXPECT_EQ(shown(*clip), std::vector<std::string>{"nor"});
}

TEST_F(mButtonTest, ADisabledButtonPassesPressesOn) {
    auto parent = boxSprite(9, 0, 0, 400, 400);
    auto clip = buttonClip(kAllEight);
    clip->setPosition(100, 100);
    parent->addChild(clip);
    auto b = mButton::create(1, clip, app.get(), [this](mButton*) { ++clicks; });
    b->enable(false);
    EXPECT_FALSE(b->isEnabled());
    click(120, 120);
    EXPECT_EQ(shown(*clip), std::vector<std::string>{"dis"});
    EXPECT_EQ(clicks, 0);
    // The press is not consumed by the disabled button. It goes on to the parent and from there to
    // the app, and each of them sees it once.
    EXPECT_EQ(parent->downs, 1);
    EXPECT_EQ(app->downs, 1);
    EXPECT_EQ(app->ups, 1);
    EXPECT_EQ(app->getCapture(), nullptr);
    b->setPushed(true);  // a plain button: stays off
    stage().inputMouseMove(300, 300);
    EXPECT_EQ(shown(*clip), std::vector<std::string>{"dis"});
}

TEST_F(mButtonTest, ACallbackMayDisposeItsButton) {
    auto clip = buttonClip(kAllEight);
    clip->setPosition(100, 100);
    app->display->addChild(clip);
    // This outer reference keeps the first button alive after its callback has disposed it, so its
    // state can still be read below.
    std::shared_ptr<mButton> b;
    b = mButton::create(1, clip, app.get(), [&](mButton* who) {
        ++clicks;
        who->dispose();
    });
    click(120, 120);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(app->getCapture(), nullptr);
    click(120, 120);
    EXPECT_EQ(clicks, 1);

    // A repeating button whose repeat disposes it and drops the last
    // reference, from inside the repeat timer's tick.
    auto clip2 = buttonClip(kAllEight);
    clip2->setPosition(300, 100);
    app->display->addChild(clip2);
    // Watches the button without keeping it alive, to tell whether it has really been destroyed.
    std::weak_ptr<mButton> gone;
    {
        auto r = mButton::create(2, clip2, app.get());
        r->setAutoRepeat(150);
        r->setCallback([&](mButton* who) {
            if (++clicks < 3) return;
            who->dispose();
            // Once the block below has ended, b is the last reference, so this destroys the button
            // while its own timer tick is still running. Nothing on the way back from the callback
            // may use the button unless it holds a reference of its own.
            b.reset();
        });
        b = r;
        gone = r;
    }
    stage().inputMouseMove(320, 120);
    stage().inputMouseDown(320, 120);
    // The count goes on from the 1 of the first button: the press makes it 2, and the first repeat
    // after 150 ms makes it 3 and disposes.
    EXPECT_EQ(clicks, 2);
    runtime.advance(150);
    EXPECT_EQ(clicks, 3);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(app->getCapture(), nullptr);
    // Enough time for four more repeats, which would show in the count if the timer had outlived
    // the button.
    runtime.advance(600);
    stage().inputMouseUp(320, 120);
    EXPECT_EQ(clicks, 3);
}

TEST_F(mButtonTest, ADraggableButtonShowsItsPressButLeavesTheCapture) {
    auto clip = buttonClip(kAllEight);
    auto b = make(clip);
    b->setDraggable(true);
    // False leaves the press to whoever handles the dragging, and for the same reason no capture
    // is taken. The release is still the button's own and acts.
    EXPECT_FALSE(b->onLButtonDown(120, 120));
    EXPECT_EQ(app->getCapture(), nullptr);
    EXPECT_EQ(shown(*clip), std::vector<std::string>{"sel"});
    EXPECT_TRUE(b->onLButtonUp(120, 120));
    EXPECT_EQ(clicks, 1);
}

TEST_F(mButtonTest, CaptureLostRestoresTheLook) {
    auto clip = buttonClip(kAllEight);
    auto b = make(clip);
    stage().inputMouseMove(120, 120);
    stage().inputMouseDown(120, 120);
    auto other = boxSprite(5, 500, 0, 10, 10);
    // The button loses its press here. The pointer has not moved, so it goes back to the over
    // look, and the release further down no longer counts as a click.
    app->captureMouse(other.get());  // someone else takes the capture
    EXPECT_EQ(shown(*clip), std::vector<std::string>{"ovr"});
    app->releaseMouse();
    stage().inputMouseUp(120, 120);
    EXPECT_EQ(clicks, 0);
}

// ---------------------------------------------------------------- auto-repeat

TEST_F(mButtonTest, AutoRepeatFiresAboutEvery150MsWhileHeldOver) {
    auto clip = buttonClip(kAllEight);
    auto b = make(clip);
    b->setAutoRepeat();
    EXPECT_EQ(b->getAutoRepeat(), 150u);
    std::vector<int64_t> at;
    b->setCallback([&](mButton*) { at.push_back(runtime.now()); });

    stage().inputMouseMove(120, 120);
    const int64_t t0 = runtime.now();
    stage().inputMouseDown(120, 120);
    ASSERT_EQ(at.size(), 1u);  // at the press
    // 1000 ms hold six full steps of 150, the last at 900, so with the call at the press there are
    // seven.
    runtime.advance(1000);
    std::vector<int64_t> gaps;
    for (size_t i = 1; i < at.size(); ++i) gaps.push_back(at[i] - at[i - 1]);
    EXPECT_EQ(at.size(), 7u) << "one at the press and one every 150 ms";
    EXPECT_EQ(at[1] - t0, 150);
    for (auto g : gaps) EXPECT_EQ(g, 150);

    // Off the button the repeats pause; back on they resume.
    stage().inputMouseMove(400, 400);
    size_t before = at.size();
    runtime.advance(600);
    EXPECT_EQ(at.size(), before);
    stage().inputMouseMove(120, 120);
    // Counted from the return of the pointer, the repeats come at 150 and 300 ms, so 310 ms hold
    // exactly two.
    runtime.advance(310);
    EXPECT_EQ(at.size(), before + 2);

    // The release performs nothing.
    before = at.size();
    stage().inputMouseUp(120, 120);
    EXPECT_EQ(at.size(), before);
    runtime.advance(1000);
    EXPECT_EQ(at.size(), before);
}

TEST_F(mButtonTest, AutoRepeatIntervalChanges) {
    auto clip = buttonClip(kAllEight);
    auto b = make(clip);
    b->setAutoRepeat(100);
    int n = 0;
    b->setCallback([&](mButton*) { ++n; });
    stage().inputMouseMove(120, 120);
    stage().inputMouseDown(120, 120);
    // One call at the press, then one each at 100 and 200 ms: three.
    runtime.advance(250);
    EXPECT_EQ(n, 3);
    b->setAutoRepeat(200);  // replaces the running timer
    // The new interval starts at the change and fires after 200 and 400 ms, which makes five. Had
    // the old timer gone on, there would be more.
    runtime.advance(450);
    EXPECT_EQ(n, 5);
    b->setAutoRepeat(0);    // stops the repeats
    runtime.advance(1000);
    EXPECT_EQ(n, 5);
    stage().inputMouseUp(120, 120);
    EXPECT_EQ(n, 6) << "without auto-repeat the release acts again";
}

}  // namespace

namespace {

TEST_F(mButtonTest, TracesAtTheButtonsOwnLevel) {
    app->m_traceLevel = mApp::kTraceVerbose;
    auto b = make(buttonClip(kAllEight));
    stage().inputMouseMove(120, 120);
    // Counts lines and not occurrences: each line that holds the text adds one.
    auto countOf = [&](const std::string& part) {
        int n = 0;
        for (auto& l : log) n += l.find(part) != std::string::npos;
        return n;
    };
    EXPECT_EQ(countOf("mButton."), 0);  // level 0 by default: nothing is written
    // The app's level is already verbose, so it is the button's own level that kept it silent
    // until now. The 1 in the traced lines is the id given to the button.
    b->btnTraceLevel(mApp::kTraceInfo);
    stage().inputMouseDown(120, 120);
    stage().inputMouseUp(120, 120);
    EXPECT_EQ(countOf("INFO 1 mButton.onLButtonDown "), 1);
    EXPECT_EQ(countOf("1 mButton.doUpAction"), 1);
    EXPECT_GE(countOf("1 mButton.setState"), 2);
    stage().inputMouseMove(400, 400);
    EXPECT_EQ(countOf("1 mButton.onMouseOverChange(false)"), 1);
}

// Scale belongs to the looks and not to the button. A stage point is therefore taken back by the
// button's place and the look's scale: (120 - 100) / 2 = 10 and (110 - 100) / 0.5 = 20. State 9
// has no object, so its point comes back unchanged.
TEST_F(mButtonTest, ScalesAndPointsOfTheLooks) {
    auto clip = buttonClip(kAllEight);
    auto b = make(clip);
    b->setScaleX(2);
    b->setScaleY(0.5);
    for (int s = 0; s < 8; ++s) {
        EXPECT_EQ(b->stateToObject(s)->scaleX(), 2);
        EXPECT_EQ(b->stateToObject(s)->scaleY(), 0.5);
    }
    EXPECT_EQ(b->scaleX(), 1);  // the button itself keeps its scale
    const rt::Point local = b->translateStatePoint(mButton::kStateOvr, {120, 110}, true);
    EXPECT_EQ(local, (rt::Point{10, 20}));
    EXPECT_EQ(b->translateStatePoint(mButton::kStateOvr, local, false), (rt::Point{120, 110}));
    EXPECT_EQ(b->translateStatePoint(9, {1, 2}, true), (rt::Point{1, 2}));
}

}  // namespace

namespace {

TEST_F(mButtonTest, MadeWithPlainMakeSharedItCatchesUpOnTheNextLoopTurn) {
    auto clip = buttonClip(kAllEight);
    clip->setPosition(100, 100);
    app->display->addChild(clip);
    const int index = app->display->getChildIndex(clip.get());
    // Made without mButton::create, the button has not taken the clip's place when the constructor
    // returns. That is done on the next loop turn, which the advance below provides.
    auto b = std::make_shared<mButton>(1, clip, app.get());
    runtime.advance(1);
    EXPECT_EQ(app->display->getChildIndex(b.get()), index);
    EXPECT_EQ(clip->parent(), b.get());
    click(120, 120);
    EXPECT_EQ(app->getCapture(), nullptr);
    EXPECT_EQ(b->getPosition(), (rt::Point{100, 100}));
}

}  // namespace

namespace {

TEST_F(mButtonTest, AButtonsHoverTipStandsBesideWhatItDraws) {
    app->display->setBgColor(0);
    auto b = make(buttonClip(kAllEight));
    auto tip = mSprite::make<mSprite>(9, app.get());
    tip->setWidth(30);
    tip->setHeight(10);
    b->setHoverImage(tip);
    stage().inputMouseMove(120, 120);
    // Long enough for the hover delay to pass, so the tip is on show when its place is read.
    runtime.advance(1300);
    ASSERT_TRUE(tip->getVisible());
    // The button's logical size is 0 x 0; its drawn bounds are the clip's 100 x 40.
    EXPECT_EQ(tip->getPosition(), (rt::Point{202, 100 + (40 - 10) / 2 - 1}));
}

}  // namespace

namespace {

// The repeating button holds the clip first, and the mButton then takes the clip's place inside
// it. There it must answer a press with false and take no capture, or the holder would not get the
// press it needs for its repeats.
TEST_F(mButtonTest, InsideARepeatingButtonPressesAreLeftToIt) {
    auto clip = buttonClip(kAllEight);
    int repeats = 0;
    auto holder = mRepeatingButton::create(2, app.get(), clip, 150, [&] { ++repeats; });
    holder->setParent(app->display.get());
    auto b = mButton::create(1, clip, app.get(), [this](mButton*) { ++clicks; });
    ASSERT_EQ(b->parent(), holder.get());
    EXPECT_FALSE(b->onLButtonDown(10, 10));
    EXPECT_EQ(app->getCapture(), nullptr);
    EXPECT_EQ(clicks, 0);
}

}  // namespace
