/*
 * Builds scroll bars from drawn pieces and checks how arrows, track, thumb and wheel turn input
 * into a position within a range. A bar takes over pieces already placed in the holder, lays them
 * out along its length and maps positions to thumb offsets over the travel, which is track length
 * minus thumb length. Position changes reach the callback, which appends them to reports. The
 * second fixture repeats the setup for mScrollBar2, whose thumb length follows the range and which
 * can hide itself when there is nothing to scroll.
 */
#include "mKit/mScrollBar.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "DisplayTestApp.h"
#include "mKit/mButton.h"
#include "mKit/mRepeatingButton.h"
#include "mKit/mScrollBar2.h"
#include "platform/core/MovieClip.h"

namespace {

// Builds a container whose only content is a filled w x h rectangle at its origin, so its measured
// size is exactly w x h and its position is its top left corner.
template <class T = rt::MovieClip>
std::shared_ptr<T> piece(double x, double y, double w, double h, const std::string& name = {}) {
    auto p = std::make_shared<T>();
    auto face = std::make_shared<rt::Shape>();
    face->graphics().beginFill(0x996633);
    face->graphics().drawRect(0, 0, w, h);
    p->addChild(face);
    p->setPosition(x, y);
    p->setName(name);
    return p;
}

class mScrollBarTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        holder = std::make_shared<rt::Sprite>();
        app->display->addChild(holder);
    }
    // A plain vertical bar: arrows 16 x 16, a track 16 x 200 and a thumb
    // 16 x 10, as art clips laid out in the holder.
    std::shared_ptr<mScrollBar> verticalBar() {
        arrowOne = piece(0, 0, 16, 16, "up");
        trackClip = piece(0, 16, 16, 200, "track");
        thumbClip = piece(0, 16, 16, 10, "thumb");
        arrowTwo = piece(0, 216, 16, 16, "down");
        // The pieces must be in the holder before create runs, because the bar puts itself where
        // the thumb was. The arrows are added last and so lie in front.
        for (auto& p : {trackClip, thumbClip, arrowOne, arrowTwo}) holder->addChild(p);
        return mScrollBar::create(10, std::nullopt, app.get(), trackClip, thumbClip, arrowOne, arrowTwo,
                                  [this](int pos, mScrollBar*) { reports.push_back(pos); });
    }
    void wheel(double x, double y, int delta) {
        // The pointer is moved there first, so the piece under it has had its over event before
        // the wheel turns.
        stage().inputMouseMove(x, y);
        stage().inputMouseWheel(x, y, delta);
    }
    void press(double x, double y) {
        stage().inputMouseMove(x, y);
        stage().inputMouseDown(x, y);
    }
    std::shared_ptr<rt::Sprite> holder;
    rt::MovieClipPtr arrowOne, trackClip, thumbClip, arrowTwo;
    // Positions in the order the bar's callback received them. It is shared by several bars in one
    // test, so clear it before checking a later one.
    std::vector<int> reports;
};

TEST_F(mScrollBarTest, ANewBarLaysItsPiecesOutEndToEnd) {
    auto bar = verticalBar();
    EXPECT_TRUE(bar->isVertical());
    EXPECT_EQ(bar->parent(), holder.get()) << "the bar takes the thumb's place";
    EXPECT_EQ(bar->getScrollMin(), 0);
    EXPECT_EQ(bar->getScrollMax(), 100);
    EXPECT_EQ(bar->getScrollPosition(), 0);
    EXPECT_EQ(bar->getButtonIncrement(), 5);
    EXPECT_EQ(bar->getPageIncrement(), 5);
    EXPECT_FALSE(bar->needShowScroll());
    // With one argument the page increment follows the button increment; a second argument sets it
    // separately.
    bar->setButtonIncrement(10);
    EXPECT_EQ(bar->getButtonIncrement(), 10);
    EXPECT_EQ(bar->getPageIncrement(), 10);

    EXPECT_EQ(bar->getTrack()->y(), 16);
    EXPECT_EQ(bar->getThumb()->y(), 16);
    // The travel is the 200 track less the 10 thumb, and the far arrow sits at 16 + 200 = 216.
    EXPECT_EQ(bar->getTrackMax(), 190);
    ASSERT_TRUE(std::dynamic_pointer_cast<mButton>(bar->getButtonTwo()));
    EXPECT_EQ(bar->getButtonTwo()->parent()->y(), 216) << "arrow two's repeating wrapper follows the track";
    EXPECT_EQ(bar->getButtonTwo()->parent()->className(), "mRepeatingButton");
}

TEST_F(mScrollBarTest, TheWheelMovesTwoStepsPerLineTowardTheStartForAPositiveDelta) {
    auto bar = verticalBar();
    bar->setScrollRange(0, 100);
    struct Case {
        int from, delta, to;
    };
    // A delta of 3 moves six positions: 50 - 6 = 44 and 50 + 6 = 56. The last two cases would
    // reach -4 and 105 and are held at the ends of the range.
    for (const Case& c : {Case{50, 3, 44}, Case{50, -3, 56}, Case{2, 3, 0}, Case{99, -3, 100}}) {
        bar->setScrollPosition(c.from);
        wheel(8, 150, c.delta);
        EXPECT_EQ(bar->getScrollPosition(), c.to) << c.from << " " << c.delta;
    }
    // Over the thumb and over an arrow the wheel works the same.
    bar->setScrollPosition(50);
    wheel(8, bar->getThumb()->y() + 2, 1);
    EXPECT_EQ(bar->getScrollPosition(), 48);
    wheel(8, 8, 1);
    EXPECT_EQ(bar->getScrollPosition(), 46);
}

TEST_F(mScrollBarTest, APressOnTheTrackStepsOnePageTowardThePointer) {
    auto bar = verticalBar();
    bar->setScrollRange(0, 100);
    bar->setButtonIncrement(1, 20);
    press(8, 150);  // below the thumb
    stage().inputMouseUp(8, 150);
    EXPECT_EQ(bar->getScrollPosition(), 20);
    // Position 20 of 100 over a travel of 190 puts the thumb 38 below the track's top, at 54. That
    // is why the next press at 20 counts as above it.
    EXPECT_EQ(bar->getThumb()->y(), 16 + 38);
    press(8, 20);  // above it
    stage().inputMouseUp(8, 20);
    EXPECT_EQ(bar->getScrollPosition(), 0);
    // Back at position 0 the thumb covers 16 to 26, so the same point now hits the thumb.
    press(8, 20);  // on the thumb: no page step
    stage().inputMouseUp(8, 20);
    EXPECT_EQ(bar->getScrollPosition(), 0);
}

TEST_F(mScrollBarTest, AHorizontalBarIgnoresPressesOnItsTrack) {
    auto track = piece(0, 0, 200, 16);
    auto thumb = piece(0, 0, 10, 16);
    holder->addChild(track);
    holder->addChild(thumb);
    // No argument names the direction; the bar takes it from its pieces, here a track 200 wide and
    // 16 high.
    auto bar = mScrollBar::create(1, std::nullopt, app.get(), track, thumb);
    EXPECT_TRUE(bar->isHorizontal());
    bar->setScrollRange(0, 100);
    press(150, 8);
    stage().inputMouseUp(150, 8);
    EXPECT_EQ(bar->getScrollPosition(), 0);
}

TEST_F(mScrollBarTest, ThumbDragsMapTheOffsetToTheNearestPosition) {
    auto bar = verticalBar();
    bar->setScrollRange(0, 100);
    struct Case {
        int offset, position;
    };
    // The position is offset * 100 / 190 to the nearest whole: 95 gives 50, and 1 gives 0.53,
    // which becomes 1. An offset of 400 goes past the travel and is held at 100.
    for (const Case& c : {Case{95, 50}, Case{1, 1}, Case{190, 100}, Case{400, 100}}) {
        // Puts the thumb back at 16 to 26, so that each press at 20 takes hold of it.
        bar->setScrollPosition(0);
        press(8, 20);
        stage().inputMouseMove(8, 20 + c.offset);
        stage().inputMouseUp(8, 20 + c.offset);
        EXPECT_EQ(bar->getScrollPosition(), c.position) << c.offset;
    }
    EXPECT_EQ(reports.back(), 100);
}

TEST_F(mScrollBarTest, OnlyChangedPositionsAreReported) {
    auto bar = verticalBar();
    bar->setScrollRange(0, 100);
    bar->setButtonIncrement(10);
    // The first step reports even when it leaves the position unchanged.
    press(8, 8);
    stage().inputMouseUp(8, 8);
    EXPECT_EQ(reports, std::vector<int>{0});
    bar->changePos(30);
    EXPECT_EQ(reports, (std::vector<int>{0, 30}));
    // Without the second argument a set is silent and leaves the last reported value at 30, so the
    // arrow step from 40 back to 30 finds nothing new to report.
    bar->setScrollPosition(40);
    EXPECT_EQ(bar->getScrollPosition(), 40);
    press(8, 8);  // back to 30, the value last reported
    stage().inputMouseUp(8, 8);
    EXPECT_EQ(bar->getScrollPosition(), 30);
    EXPECT_EQ(reports, (std::vector<int>{0, 30}));
    // Passing true makes the set report, as a user's move would.
    bar->setScrollPosition(70, true);
    EXPECT_EQ(reports.back(), 70);
}

TEST_F(mScrollBarTest, HoldingAnArrowRepeatsTheLineStep) {
    auto bar = verticalBar();
    bar->setScrollRange(0, 100);
    bar->setButtonIncrement(1);
    press(8, 224);
    runtime.advance(1000);
    stage().inputMouseUp(8, 224);
    const int held = bar->getScrollPosition();
    // The press itself is one step of 1, so at least three repeats must have followed within the
    // second.
    EXPECT_GE(held, 4);
    runtime.advance(1000);
    EXPECT_EQ(bar->getScrollPosition(), held);
}

TEST_F(mScrollBarTest, AnEmptyRangeOrAThumbWithoutTravelLeavesThePositionAlone) {
    auto bar = verticalBar();
    bar->setScrollRange(0, 100);
    bar->setScrollPosition(50);
    const double thumbY = bar->getThumb()->y();
    // The old position 50 is pulled into the new range, and the call returns the result, 5.
    EXPECT_EQ(bar->setScrollRange(5, 5), 5);
    EXPECT_FALSE(bar->getThumb()->visible());
    EXPECT_EQ(bar->getThumb()->y(), thumbY) << "no place to compute, no division by zero";
    bar->changePos(3);
    EXPECT_EQ(bar->getScrollPosition(), 5);
    EXPECT_FALSE(bar->getThumb()->visible());
    // A range with room again brings the thumb back without any further call.
    bar->setScrollRange(0, 10);
    EXPECT_TRUE(bar->getThumb()->visible());

    // A thumb as long as its track: a drag cannot move the position.
    auto track = piece<rt::Sprite>(0, 0, 16, 100);
    auto thumb = piece<rt::Sprite>(0, 0, 16, 100);
    holder->addChild(track);
    holder->addChild(thumb);
    // The rectangle moves the bar to x = 100, clear of the first bar, so the presses at 108 reach
    // only this one.
    auto stuck = mScrollBar::create(20, rt::Rect{100, 0, 16, 100}, app.get(), track, thumb, nullptr, nullptr,
                                    [this](int pos, mScrollBar*) { reports.push_back(pos); });
    EXPECT_EQ(stuck->getTrackMax(), 0);
    stuck->setScrollRange(0, 10);
    stuck->setScrollPosition(4);
    // Drops what the first bar and the setup may have reported, leaving only the drag to be
    // checked.
    reports.clear();
    press(108, 50);
    stage().inputMouseMove(108, 90);
    stage().inputMouseUp(108, 90);
    EXPECT_EQ(stuck->getScrollPosition(), 4);
    EXPECT_TRUE(reports.empty());
}

TEST_F(mScrollBarTest, SetHeightStacksThePiecesDownTheBar) {
    auto bar = verticalBar();
    bar->setScrollRange(0, 100);
    // Layout acts on the repeating wrappers around the arrow buttons, so the wrappers are what is
    // measured here.
    auto one = bar->getButtonOne()->parent(), two = bar->getButtonTwo()->parent();

    // Two 16 high arrows do not fit in 20, so each shrinks to half the height, and the track and
    // thumb get no room.
    bar->setHeight(20);
    EXPECT_TRUE(bar->isTooSmallForThumb());
    EXPECT_FALSE(bar->getThumb()->visible());
    EXPECT_DOUBLE_EQ(one->height(), 10);
    EXPECT_DOUBLE_EQ(two->height(), 10);
    EXPECT_EQ(two->y(), 10);
    bar->setScrollPosition(20);
    EXPECT_FALSE(bar->getThumb()->visible()) << "placement never shows a thumb without room";

    // At this height even the arrows go, and the track alone fills the bar.
    bar->setHeight(2);
    EXPECT_FALSE(one->visible());
    EXPECT_FALSE(two->visible());
    EXPECT_DOUBLE_EQ(bar->getTrack()->height(), 2);

    // The arrows return to their full 16, the track gets 100 - 32 = 68, the far arrow sits at 16 +
    // 68 = 84, and the travel is 68 - 10 = 58.
    bar->setHeight(100);
    EXPECT_FALSE(bar->isTooSmallForThumb());
    EXPECT_TRUE(bar->getThumb()->visible());
    EXPECT_TRUE(one->visible());
    EXPECT_DOUBLE_EQ(one->height(), 16);
    EXPECT_DOUBLE_EQ(bar->getTrack()->height(), 68);
    EXPECT_EQ(bar->getTrack()->y(), 16);
    EXPECT_EQ(two->y(), 84);
    EXPECT_EQ(bar->getTrackMax(), 58);
    EXPECT_EQ(bar->getHeight(), 100);
    // A negative height is taken as 0; the return value is the previous height, as with the other
    // size setters.
    EXPECT_EQ(bar->setHeight(-5), 100) << "the drawn height from before the call";
    EXPECT_EQ(bar->getHeight(), 0);
}

TEST_F(mScrollBarTest, SetWidthChangesNothing) {
    auto bar = verticalBar();
    const int w = bar->getWidth();
    EXPECT_EQ(w, 16);
    // A vertical bar's width comes from its pieces: the call logs a message, returns the current
    // width and ignores the 300.
    EXPECT_EQ(bar->setWidth(300), w);
    EXPECT_EQ(bar->getWidth(), w);
    bool logged = false;
    for (auto& l : log) logged |= l.find("UNIMPLEMENTED METHOD") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(mScrollBarTest, OverChangesReachTheOverCallback) {
    auto bar = verticalBar();
    std::vector<bool> overs;
    bar->setOverCallBack([&](bool o) { overs.push_back(o); });
    stage().inputMouseMove(8, 150);
    stage().inputMouseMove(300, 300);
    // Crossing from one piece to another may add reports in between, so only the first and the
    // last are checked.
    ASSERT_GE(overs.size(), 2u);
    EXPECT_TRUE(overs.front());
    EXPECT_FALSE(overs.back());
}

TEST_F(mScrollBarTest, DisposeHandsTheTrackClipBack) {
    auto bar = verticalBar();
    // The track clip goes back to the holder it came from, while the bar itself leaves the tree.
    bar->dispose();
    EXPECT_EQ(trackClip->parent(), holder.get());
    EXPECT_EQ(trackClip->x(), 0);
    EXPECT_EQ(trackClip->y(), 0) << "the plain bar moved it to (0, 0)";
    EXPECT_EQ(bar->parent(), nullptr);
}

// ---------------------------------------------------------------- the fitted bar

class mScrollBar2Test : public mScrollBarTest {
protected:
    std::shared_ptr<mScrollBar2> fittedBar() {
        trackClip = piece(0, 0, 16, 200, "track");
        thumbClip = piece(0, 0, 16, 20, "thumb");
        holder->addChild(trackClip);
        holder->addChild(thumbClip);
        // Without arrows the track fills all 200, which is also the longest the thumb can be; the
        // clip's own 20 becomes the shortest.
        return mScrollBar2::create(30, rt::Rect{0, 0, 16, 200}, app.get(), trackClip, thumbClip, nullptr, nullptr,
                                   [this](int pos, mScrollBar*) { reports.push_back(pos); });
    }
};

TEST_F(mScrollBar2Test, TheThumbLengthFollowsTheRange) {
    auto bar = fittedBar();
    EXPECT_EQ(bar->getThumbMax(), 200);
    EXPECT_EQ(bar->getThumbMin(), 20);
    EXPECT_EQ(bar->getTrackMax(), 180);
    // The thumb gives up one pixel per position: 200 - 50 = 150 long, leaving a travel of 50. A
    // span of 500 would make it negative, so it stops at its minimum of 20.
    bar->setScrollRange(0, 50);
    EXPECT_DOUBLE_EQ(bar->getThumb()->height(), 150);
    EXPECT_EQ(bar->getTrackMax(), 50);
    bar->setScrollRange(0, 500);
    EXPECT_DOUBLE_EQ(bar->getThumb()->height(), 20);
    EXPECT_EQ(bar->getTrackMax(), 180);
    // From here the thumb keeps its present length of 20, so a span of 50 no longer changes the
    // travel.
    bar->setResizable(false);
    bar->setScrollRange(0, 50);
    EXPECT_EQ(bar->getTrackMax(), 180);
}

TEST_F(mScrollBar2Test, NothingToScrollHidesTheBarAndResetsTheRange) {
    auto bar = fittedBar();
    bar->setScrollRange(0, 40);
    bar->setScrollPosition(30);
    // Hiding the bar also puts the range back to 0 to 100 and the position to 0, so the old 30 is
    // not kept for when it shows again.
    EXPECT_EQ(bar->setScrollRange(0, 0), 0);
    EXPECT_FALSE(bar->visible());
    EXPECT_FALSE(bar->needShowScroll());
    EXPECT_EQ(bar->getScrollMin(), 0);
    EXPECT_EQ(bar->getScrollMax(), 100);
    EXPECT_EQ(bar->getScrollPosition(), 0);
    bar->setScrollRange(0, 10);
    EXPECT_TRUE(bar->visible());
    // Without hiding, an empty range only hides the thumb.
    bar->setScrollRange(3, 3, false);
    EXPECT_TRUE(bar->visible());
    EXPECT_FALSE(bar->getThumb()->visible());
    EXPECT_EQ(bar->getScrollPosition(), 3);
}

TEST_F(mScrollBar2Test, DisposePutsTheThumbClipBack) {
    thumbClip = nullptr;
    auto bar = fittedBar();
    // Both clips return to the holder, the thumb included.
    bar->dispose();
    EXPECT_EQ(thumbClip->parent(), holder.get());
    EXPECT_EQ(trackClip->parent(), holder.get());
}

TEST_F(mScrollBar2Test, ArtArrowsAutoRepeatAsButtons) {
    trackClip = piece(0, 16, 16, 200, "track");
    thumbClip = piece(0, 16, 16, 20, "thumb");
    arrowOne = piece(0, 0, 16, 16, "up");
    arrowTwo = piece(0, 216, 16, 16, "down");
    for (auto& p : {trackClip, thumbClip, arrowOne, arrowTwo}) holder->addChild(p);
    auto bar = mScrollBar2::create(30, std::nullopt, app.get(), trackClip, thumbClip, arrowOne, arrowTwo);
    bar->setScrollRange(0, 100);
    bar->setButtonIncrement(1);
    auto two = std::dynamic_pointer_cast<mButton>(bar->getButtonTwo());
    ASSERT_TRUE(two);
    // The arrow button repeats by itself here, every 150, instead of sitting in a repeating
    // wrapper as in the plain bar.
    EXPECT_EQ(two->getAutoRepeat(), 150u);
    press(8, 224);
    runtime.advance(600);
    stage().inputMouseUp(8, 224);
    EXPECT_GE(bar->getScrollPosition(), 3);
    bar->setEnabled(false);
    const int before = bar->getScrollPosition();
    press(8, 224);
    stage().inputMouseUp(8, 224);
    EXPECT_EQ(bar->getScrollPosition(), before) << "a disabled arrow button does not step";
}

}  // namespace
