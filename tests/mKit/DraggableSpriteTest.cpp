/*
 * Drives sprites through simulated stage input and checks how a drag moves them, what the callback
 * receives and who holds the mouse capture. A press inside the sprite takes the capture and fixes
 * the grab point, later moves place the sprite at the pointer minus that point, limited by an
 * optional box, and the release frees the capture. Other cases disturb a drag by disabling, hiding
 * or taking the capture away, or wrap a button or a clip instead of a plain sprite.
 */
#include "mKit/DraggableSprite.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "DisplayTestApp.h"
#include "mKit/DraggableFlipbook.h"
#include "mKit/mButton.h"
#include "platform/core/MovieClip.h"

namespace {

std::shared_ptr<rt::Sprite> box(double w, double h) {
    auto s = std::make_shared<rt::Sprite>();
    s->graphics().beginFill(0x336699);
    s->graphics().drawRect(0, 0, w, h);
    s->graphics().endFill();
    return s;
}

class DraggableSpriteTest : public DisplayTest {
protected:
    // The sprite covers x 10 to 30 and y 40 to 60, so a press at (15, 45) grabs it 5 in from its
    // corner on both axes.
    std::shared_ptr<DraggableSprite> make(std::optional<rt::Rect> constraint = std::nullopt, std::any param = {}) {
        auto d = DraggableSprite::create(
            3, box(20, 20), app.get(),
            [this](int x, int y, const std::any& p) {
                moves.emplace_back(x, y);
                // Without a parameter the any is empty and nothing is recorded; a value that is
                // not an int would make the cast throw.
                if (p.has_value()) params.push_back(std::any_cast<int>(p));
            },
            constraint, std::move(param));
        d->setPositionXY(10, 40);
        app->display->addChild(d);
        return d;
    }
    // No release follows, so the test that calls this decides how the drag ends.
    void press(double x, double y) {
        stage().inputMouseMove(x, y);
        stage().inputMouseDown(x, y);
    }
    std::vector<std::pair<int, int>> moves;
    std::vector<int> params;
};

TEST_F(DraggableSpriteTest, ABoxHoldsThePositionAndReportsTheOffsetInsideIt) {
    // Width 200 and height 0 let x run from 10 to 210 and pin y to 40.
    auto d = make(rt::Rect{10, 40, 200, 0});
    press(15, 45);
    EXPECT_EQ(app->getCapture(), d.get());
    struct Step {
        double px, py;
        int x;
    };
    // The pointer wanders above, below and past both ends of the box.
    const Step steps[] = {{65, 10, 60}, {-100, 300, 10}, {500, 45, 210}, {120, 46, 115}};
    // With a grab offset of 5, pointer 65 gives x 60, -100 gives -105, held at 10, and 500 gives
    // 495, held at 210. Clamping does not shift the grab offset, as 120 gives 115 afterwards.
    for (const auto& s : steps) {
        stage().inputMouseMove(s.px, s.py);
        EXPECT_EQ(d->x(), s.x) << s.px;
        EXPECT_EQ(d->y(), 40) << s.px;
        ASSERT_FALSE(moves.empty());
        // With a box the callback gets the position minus the box's corner, so x 60 is reported as
        // 50.
        EXPECT_EQ(moves.back(), std::make_pair(s.x - 10, 0));
    }
    stage().inputMouseUp(120, 46);
    EXPECT_EQ(app->getCapture(), nullptr);
    // After the release the pointer moves the sprite no more.
    const size_t reported = moves.size();
    stage().inputMouseMove(300, 300);
    EXPECT_EQ(d->x(), 115);
    EXPECT_EQ(moves.size(), reported);
}

TEST_F(DraggableSpriteTest, WithoutABoxTheCallbackGetsThePositionAndTheParameter) {
    auto d = make(std::nullopt, 42);
    press(12, 42);
    // The press was 2 in from the corner, so pointer (40, 100) puts the sprite at (38, 98).
    stage().inputMouseMove(40, 100);
    EXPECT_EQ(d->x(), 38);
    EXPECT_EQ(d->y(), 98);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], std::make_pair(38, 98));
    EXPECT_EQ(params, std::vector<int>{42});
    stage().inputMouseUp(40, 100);
}

TEST_F(DraggableSpriteTest, ADisabledSpriteLetsThePressTravelOn) {
    auto d = make();
    d->setEnabled(false);
    const int before = app->downs;
    press(15, 45);
    EXPECT_EQ(app->getCapture(), nullptr);
    EXPECT_EQ(app->downs, before + 1) << "the press reaches the application's hook";
    stage().inputMouseMove(60, 90);
    EXPECT_EQ(d->x(), 10);
    EXPECT_TRUE(moves.empty());
}

TEST_F(DraggableSpriteTest, DisabledInTheMiddleOfADragItStopsAndTheReleaseStillFreesTheCapture) {
    auto d = make();
    press(15, 45);
    stage().inputMouseMove(25, 45);
    d->setEnabled(false);
    stage().inputMouseMove(80, 45);
    // The 20 comes from the move to 25 before disabling; the move to 80 changed nothing.
    EXPECT_EQ(d->x(), 20);
    EXPECT_FALSE(d->onLDrag(90, 45));
    EXPECT_TRUE(app->getCapture() == d.get());
    stage().inputMouseUp(80, 45);
    EXPECT_EQ(app->getCapture(), nullptr);
}

TEST_F(DraggableSpriteTest, HidingAnObjectAboveEndsADragWhenOnlyVisibleDragsCount) {
    auto holder = mSprite::make<mSprite>(9, app.get());
    app->display->addChild(holder);
    auto d = DraggableSprite::create(3, box(20, 20), app.get(), [this](int x, int y, const std::any&) {
        moves.emplace_back(x, y);
    });
    d->dragVisibleOnly = true;
    holder->addChild(d);
    press(5, 5);
    stage().inputMouseMove(15, 5);
    ASSERT_EQ(moves.size(), 1u);
    // The holder is hidden, not the sprite, so the visibility check has to take in the parents.
    // The next move then ends the drag and frees the capture without a callback.
    holder->setVisible(false);
    stage().inputMouseMove(50, 50);
    EXPECT_EQ(d->x(), 10);
    EXPECT_EQ(moves.size(), 1u);
    EXPECT_EQ(app->getCapture(), nullptr);
}

TEST_F(DraggableSpriteTest, AnotherCaptureHolderEndsTheDragSilently) {
    auto d = make();
    auto other = boxSprite(5, 300, 300, 10, 10);
    press(15, 45);
    app->captureMouse(other.get());
    // Calling the hooks directly shows their answers: with the capture held elsewhere both return
    // false and the sprite stays at 10.
    EXPECT_FALSE(d->onLDrag(100, 100));
    EXPECT_FALSE(d->onMoveMouse(100, 100));
    EXPECT_EQ(d->x(), 10);
    app->releaseMouse();
}

TEST_F(DraggableSpriteTest, AButtonInsideShowsItsPressedLookButLeavesTheDragToTheSprite) {
    auto clip = std::make_shared<rt::MovieClip>();
    for (const char* n : {"nor", "sel"}) {
        auto s = std::make_shared<rt::Shape>();
        s->setName(n);
        s->graphics().beginFill(0x336699);
        s->graphics().drawRect(0, 0, 30, 30);
        clip->addChild(s);
    }
    int clicks = 0;
    auto button = mButton::create(4, clip, app.get(), [&](mButton*) { ++clicks; });
    auto d = DraggableSprite::create(3, button, app.get());
    app->display->addChild(d);
    EXPECT_TRUE(button->isDraggable());
    press(5, 5);
    // The press lands on the button, yet the capture goes to the sprite around it, so the next
    // move drags the two together.
    EXPECT_EQ(app->getCapture(), d.get());
    EXPECT_TRUE(clip->getChildByName("sel")->visible());
    stage().inputMouseMove(25, 15);
    EXPECT_EQ(d->x(), 20);
    EXPECT_EQ(d->y(), 10);
    stage().inputMouseUp(25, 15);
    EXPECT_EQ(app->getCapture(), nullptr);
    d->dispose();
    EXPECT_TRUE(button->isDisposed()) << "the sprite disposes the framework sprite it wraps";
}

// ---------------------------------------------------------------- the clip form

TEST_F(DraggableSpriteTest, AClipFollowsTheDragInItsOwnPlace) {
    auto parent = std::make_shared<rt::Sprite>();
    app->display->addChild(parent);
    auto clip = std::make_shared<rt::MovieClip>();
    auto face = std::make_shared<rt::Shape>();
    face->graphics().beginFill(0x336699);
    face->graphics().drawRect(0, 0, 20, 20);
    clip->addChild(face);
    clip->setPosition(7, 7);
    parent->addChild(clip);
    // The box has zero width, so x stays at 0 while y runs from 0 to 100. Its corner is (0, 0),
    // which makes the reported offset equal to the position.
    auto d = DraggableFlipbook::create(0, clip, app.get(),
                                       [this](int x, int y, const std::any&) { moves.emplace_back(x, y); },
                                       rt::Rect{0, 0, 0, 100});
    app->display->addChild(d);
    EXPECT_EQ(clip->parent(), d.get());
    EXPECT_EQ(clip->x(), 7) << "the plain wrapper leaves the clip's position alone";
    // The clip keeps its own offset of 7, so (10, 10) hits its face although the wrapper sits at
    // (0, 0).
    press(10, 10);
    stage().inputMouseMove(60, 40);
    EXPECT_EQ(d->x(), 0);
    EXPECT_EQ(d->y(), 30);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], std::make_pair(0, 30));
    stage().inputMouseMove(60, 400);
    // Pointer 400 less the grab at 10 is 390, held at 100.
    EXPECT_EQ(d->y(), 100);
    stage().inputMouseUp(60, 400);
    EXPECT_EQ(app->getCapture(), nullptr);
    d->setEnabled(false);
    EXPECT_FALSE(d->onLButtonDown(5, 5));
    d->dispose();
    EXPECT_EQ(clip->parent(), nullptr) << "the plain wrapper does not put the clip back";
}

}  // namespace
