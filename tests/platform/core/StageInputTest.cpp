/*
 * Feeds pointer, key, display state and orientation input straight into a Stage and checks which
 * object is hit, which events fire and in what order. The fixture gives each test a fresh Runtime
 * on a ManualClock, so no display tree or focus carries over. Hit tests ask hitTarget for the
 * object under a point. Event tests attach listeners first, then call the input methods and
 * compare the collected strings. The shared log only grows, so a test clears it between steps
 * whose events it wants to see apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/SimpleButton.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"

using namespace rt;

namespace {
// The rectangle is drawn from the local origin and x, y only move the sprite, so box("b", 50, 50,
// 100, 100) covers 50 to 150 on both axes of its parent.
std::shared_ptr<Sprite> box(const std::string& name, double x, double y, double w, double h) {
    auto s = std::make_shared<Sprite>();
    s->setName(name);
    s->graphics().beginFill(0x336699);
    s->graphics().drawRect(0, 0, w, h);
    s->setPosition(x, y);
    return s;
}
}  // namespace

struct StageInput : ::testing::Test {
    Runtime rt{std::make_unique<ManualClock>()};
    Stage& stage = rt.stage();
    std::vector<std::string> log;
    void record(DisplayObject& o, std::initializer_list<const char*> types) {
        for (const char* t : types) {
            std::string type = t;
            // The type string is captured by copy because it ends with each pass of the loop. The
            // object is captured by reference, so it must stay alive for as long as it can still
            // receive events.
            o.addEventListener(type, [this, type, &o](Event& e) {
                // A child's mouseOver or click also bubbles through its parent. Without the phase
                // test, a click on kid would add "a.click" to the log as well.
                if (e.currentTarget() == &o && e.eventPhase() != EventPhase::Bubbling)
                    log.push_back(o.name() + "." + type);
            });
        }
    }
};

TEST_F(StageInput, TopmostInteractiveTargetWins) {
    auto a = box("a", 0, 0, 100, 100);
    auto b = box("b", 50, 50, 100, 100);
    stage.addChild(a);
    stage.addChild(b);
    // (75, 75) lies in both boxes and the one added later is on top. (25, 25) lies in a alone, and
    // (300, 300) in neither, which yields the stage itself and not null.
    EXPECT_EQ(stage.hitTarget(75, 75), b.get());
    EXPECT_EQ(stage.hitTarget(25, 25), a.get());
    EXPECT_EQ(stage.hitTarget(300, 300), &stage);
    b->setMouseEnabled(false);  // presses go through to what lies below
    EXPECT_EQ(stage.hitTarget(75, 75), a.get());
    b->setVisible(false);
    // Mouse input is turned on again so that only invisibility can explain why a is hit.
    b->setMouseEnabled(true);
    EXPECT_EQ(stage.hitTarget(75, 75), a.get());
}

TEST_F(StageInput, ShapeChildrenMakeTheirContainerTheTarget) {
    auto holder = std::make_shared<Sprite>();
    holder->setName("holder");
    auto inner = box("inner", 10, 10, 20, 20);
    auto shape = std::make_shared<Shape>();
    shape->graphics().beginFill(0);
    shape->graphics().drawRect(40, 0, 10, 10);
    holder->addChild(inner);
    holder->addChild(shape);
    stage.addChild(holder);
    EXPECT_EQ(stage.hitTarget(15, 15), inner.get());
    // (45, 5) is inside the shape, which spans 40 to 50 by 0 to 10, and outside inner, which
    // starts at 10, 10. A Shape is no target itself, so its parent is returned.
    EXPECT_EQ(stage.hitTarget(45, 5), holder.get());
    holder->setMouseChildren(false);
    EXPECT_EQ(stage.hitTarget(15, 15), holder.get());
}

TEST_F(StageInput, HiddenShapesAndMasksTakeNoPresses) {
    auto holder = std::make_shared<Sprite>();
    auto look = std::make_shared<Shape>();
    look->graphics().beginFill(0);
    look->graphics().drawRect(0, 0, 50, 50);
    holder->addChild(look);
    stage.addChild(holder);
    EXPECT_EQ(stage.hitTarget(10, 10), holder.get());
    look->setVisible(false);
    // The holder draws nothing of its own, so with its only child hidden the point falls through
    // to the stage.
    EXPECT_EQ(stage.hitTarget(10, 10), &stage);
    look->setVisible(true);
    auto clipped = box("clipped", 0, 0, 50, 50);
    // The clipped box is never added to the stage. Being used as a mask is enough to take the
    // still visible shape out of hit testing.
    clipped->setMask(look);  // a mask is a shape, never a target
    EXPECT_EQ(stage.hitTarget(10, 10), &stage);
}

TEST_F(StageInput, OverOutRollAndClick) {
    auto a = box("a", 0, 0, 100, 100);
    auto kid = box("kid", 10, 10, 20, 20);
    a->addChild(kid);
    stage.addChild(a);
    record(*a, {ev::MOUSE_OVER, ev::MOUSE_OUT, ev::ROLL_OVER, ev::ROLL_OUT, ev::CLICK});
    record(*kid, {ev::MOUSE_OVER, ev::MOUSE_OUT, ev::ROLL_OVER, ev::ROLL_OUT, ev::CLICK});
    // (50, 50) is in a but outside kid, which covers 10 to 30.
    stage.inputMouseMove(50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"a.mouseOver", "a.rollOver"}));
    log.clear();
    stage.inputMouseMove(15, 15);  // into the child: a gets mouseOut but no rollOut
    EXPECT_EQ(log, (std::vector<std::string>{"a.mouseOut", "kid.mouseOver", "kid.rollOver"}));
    log.clear();
    stage.inputMouseDown(15, 15);
    stage.inputMouseUp(15, 15);
    EXPECT_EQ(log, (std::vector<std::string>{"kid.click"}));
    log.clear();
    stage.inputMouseDown(15, 15);
    // The move from kid to a may log over and out events too, so the checks below look only for
    // clicks instead of comparing the whole log.
    stage.inputMouseUp(60, 60);  // released elsewhere: no click
    EXPECT_TRUE(std::find(log.begin(), log.end(), "kid.click") == log.end());
    EXPECT_TRUE(std::find(log.begin(), log.end(), "a.click") == log.end());
    log.clear();
    // The release at (60, 60) left the pointer over a, so only a is told that it has gone.
    stage.inputMouseLeave();
    EXPECT_EQ(log, (std::vector<std::string>{"a.mouseOut", "a.rollOut"}));
}

TEST_F(StageInput, MouseEventCarriesStageAndLocalCoordinates) {
    auto a = box("a", 100, 100, 50, 50);
    a->setScale(2);
    stage.addChild(a);
    // The start values of -1 make the checks fail if the listener never runs.
    double lx = -1, ly = -1, sx = -1;
    bool down = false;
    a->addEventListener(ev::MOUSE_DOWN, [&](Event& e) {
        auto& m = static_cast<MouseEvent&>(e);
        lx = m.localX; ly = m.localY; sx = m.stageX; down = m.buttonDown;
    });
    // Local coordinates undo the position and then the scale: (120 - 100) / 2 = 10 and (140 - 100)
    // / 2 = 20. The stage coordinate stays 120.
    stage.inputMouseDown(120, 140);
    EXPECT_DOUBLE_EQ(lx, 10);
    EXPECT_DOUBLE_EQ(ly, 20);
    EXPECT_DOUBLE_EQ(sx, 120);
    EXPECT_TRUE(down);
}

TEST_F(StageInput, KeysGoToTheFocusOrTheStage) {
    auto a = box("a", 0, 0, 10, 10);
    stage.addChild(a);
    std::vector<std::string> got;
    auto keyLog = [&](const std::string& who) {
        // The name is copied because the argument is a temporary string that is gone once keyLog
        // returns. The list is shared by reference, so both listeners append to it in the order
        // they are called.
        return [&got, who](Event& e) {
            auto& k = static_cast<KeyboardEvent&>(e);
            got.push_back(who + ":" + std::to_string(k.keyCode) + (k.repeat ? "r" : ""));
        };
    };
    a->addEventListener(ev::KEY_DOWN, keyLog("a"));
    stage.addEventListener(ev::KEY_DOWN, keyLog("stage"));
    // Nothing has the focus yet, so the stage is the target and the key is logged once.
    stage.inputKeyDown(vk::ESCAPE, 27);
    stage.setFocus(a.get());
    stage.inputKeyDown('S', 'S', KeyLocation::Standard, true);
    // With focus the event targets a and bubbles to the stage.
    EXPECT_EQ(got, (std::vector<std::string>{"stage:27", "a:83r", "stage:83r"}));
    stage.removeChild(a.get());
    EXPECT_EQ(stage.focus(), nullptr);  // focus off stage is no focus
}

TEST_F(StageInput, EscapeLeavesFullScreenUnlessTheInteractiveStateIsKept) {
    struct Case {
        DisplayState state;
        unsigned key;
        bool prevent;
        DisplayState after;
    };
    const Case cases[] = {
        {DisplayState::FullScreenInteractive, vk::ESCAPE, false, DisplayState::Normal},
        {DisplayState::FullScreenInteractive, vk::ESCAPE, true, DisplayState::FullScreenInteractive},
        {DisplayState::FullScreen, vk::ESCAPE, false, DisplayState::Normal},
        {DisplayState::FullScreen, vk::ESCAPE, true, DisplayState::Normal},  // the plain state cannot be kept
        {DisplayState::FullScreenInteractive, 'A', false, DisplayState::FullScreenInteractive},
        {DisplayState::Normal, vk::ESCAPE, false, DisplayState::Normal},
    };
    bool prevent = false;
    // One listener serves all the rows and reads the flag when it is called, so the flag has to be
    // set before each key goes in.
    stage.addEventListener(ev::KEY_DOWN, [&](Event& e) {
        if (prevent) e.preventDefault();
    });
    for (const auto& c : cases) {
        stage.setDisplayState(c.state);
        prevent = c.prevent;
        // The result tells whether a listener prevented the default. For plain FullScreen with
        // prevent set it is still true, although the state goes back to Normal.
        EXPECT_EQ(stage.inputKeyDown(c.key, c.key == vk::ESCAPE ? 27 : c.key), c.prevent);
        EXPECT_EQ(stage.displayState(), c.after) << toString(c.state) << " key " << c.key << " prevent " << c.prevent;
    }
}

TEST_F(StageInput, SimpleButtonFollowsThePointerAndWantsHand) {
    auto up = box("up", 0, 0, 40, 20), over = box("over", 0, 0, 40, 20), down = box("down", 0, 0, 40, 20);
    auto btn = std::make_shared<SimpleButton>(up, over, down, up);
    btn->setPosition(10, 10);
    stage.addChild(btn);
    EXPECT_EQ(btn->currentStateObject(), up.get());
    // The button covers 10 to 50 by 10 to 30, so (20, 15) is inside it and (200, 200) is not.
    stage.inputMouseMove(20, 15);
    EXPECT_EQ(stage.hitTarget(20, 15), btn.get());
    EXPECT_EQ(btn->currentStateObject(), over.get());
    EXPECT_TRUE(stage.handCursorWanted());
    stage.inputMouseDown(20, 15);
    EXPECT_EQ(btn->currentStateObject(), down.get());
    stage.inputMouseUp(20, 15);
    EXPECT_EQ(btn->currentStateObject(), over.get());
    stage.inputMouseMove(200, 200);
    EXPECT_EQ(btn->currentStateObject(), up.get());
    EXPECT_FALSE(stage.handCursorWanted());
    // The state objects are reached through currentStateObject and do not count as children.
    EXPECT_EQ(btn->numChildren(), 0);
}

TEST_F(StageInput, OrientationChangeCanBeRefused) {
    stage.setSupportsOrientationChange(true);
    stage.setStageSize(540, 760);
    bool refuse = true;
    int changes = 0;
    stage.addEventListener(ev::ORIENTATION_CHANGING, [&](Event& e) { if (refuse) e.preventDefault(); });
    stage.addEventListener(ev::ORIENTATION_CHANGE, [&](Event&) { changes++; });
    // Preventing the changing event keeps the old orientation and suppresses the change event,
    // which is why two calls end with a count of one.
    stage.setOrientation(Orientation::RotatedLeft);
    EXPECT_EQ(stage.orientation(), Orientation::Default);
    refuse = false;
    stage.setOrientation(Orientation::RotatedLeft);
    EXPECT_EQ(stage.orientation(), Orientation::RotatedLeft);
    EXPECT_EQ(changes, 1);
    // A quarter turn swaps the sides, so the 540 by 760 stage is now 760 wide.
    EXPECT_DOUBLE_EQ(stage.stageWidth(), 760);
}
