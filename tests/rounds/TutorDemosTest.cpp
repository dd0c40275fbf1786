// The tutorial's demonstrations: the pointer's frame count by distance and
// design width, the frame of each cue, pointer frame, placement and removal
// per kind, the system pointer, queueing behind a deal, and where pointer,
// key and dragged card stand on the 760, large and dual layouts with the
// layout's shift.
#include <cmath>

#include "TutorFixture.h"
#include "farm/movieController.h"

namespace roundtest {
namespace {

// The table pins the rounding and the limits of flyStepsFor. At width 760 a frame covers 15 pixels
// and the result is truncated, so 449 gives 29 and 450 gives 30; at 1024 a frame covers 30, so 899
// gives 29 and 900 gives 30. Capped legs stop at 30 however long they are, while an uncapped 2000
// at width 1520 gives 133.
TEST(TutorFlySteps, FrameCountByDistanceAndWidth) {
    const struct {
        double d;
        int width;
        bool capped;
        int n;
    } cases[] = {
        {0, 760, true, 0},     {44, 760, true, 2},    {45, 760, true, 3},    {449, 760, true, 29},
        {450, 760, true, 30},  {2000, 760, true, 30}, {89, 1024, true, 2},   {90, 1024, true, 3},
        {899, 1024, true, 29}, {900, 1024, true, 30}, {5000, 1520, true, 30},
        // The drag's leg: d / 15 on every width, with no cap.
        {170, 760, false, 11}, {170, 1024, false, 11}, {2000, 1520, false, 133},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fpTutor::flyStepsFor(c.d, c.width, c.capped), c.n) << c.d << " at " << c.width;
}

// Frame by frame, what a demonstration did: the frame of each event.
struct Timeline {
    // Frames count from 1, the first step after the watch begins, so -1 means the event was not
    // seen.
    int flick = -1, pressed = -1, released = -1, placed = -1, removed = -1, kept = -1, moved = -1;
    std::vector<bool> cursorHidden;
};

// The tests drive the tutor directly instead of playing its script: toBoard brings it to a waiting
// card, mouseAt sets where a pointer will start, and watchFrames records what a demonstration
// does.
class TutorDemos : public TutorTest {
protected:
    // The board dealt and the first up card waiting; the script stands at
    // its first text (Next not pressed).
    void toBoard() {
        makeTutor();
        run(1500);
        ASSERT_EQ(tutor->currDealerCard, 4);
        ASSERT_TRUE(tutor->handleDealToHand(0, true));
    }
    void mouseAt(double x, double y) { runtime.stage().inputMouseMove(x, y); }
    // The pointer may be the active one or the one kept between clicks, and both count here. The
    // result is 0 when neither exists, which differs from frame 1 (up) and frame 2 (pressed).
    int pointerFrame() {
        auto mc = std::dynamic_pointer_cast<rt::MovieClip>(tutor->fakeCursor ? tutor->fakeCursor : tutor->fcBackup);
        return mc ? mc->currentFrame() : 0;
    }
    // Steps one frame at a time and compares the state after each step with the state before it,
    // so an event gets the exact frame in which it shows. Call it after the demonstration has
    // begun, since the cue count, the pointer's frame and its position at entry are the baselines.
    Timeline watchFrames(int frames, int slot, int pile) {
        Timeline t;
        size_t flicks = static_cast<size_t>(shell->cueCount("CardFlick"));
        int lastFrame = pointerFrame();
        auto before = tutor->fakeCursor ? onStage(tutor->fakeCursor) : rt::Point{};
        for (int f = 1; f <= frames; ++f) {
            runtime.stepFrames(1);
            // Only a count above the baseline matters, so clicks from earlier demonstrations do
            // not register.
            if (t.flick < 0 && static_cast<size_t>(shell->cueCount("CardFlick")) > flicks) t.flick = f;
            int frame = pointerFrame();
            // Press and release are changes of the pointer's frame, 1 to 2 and 2 to 1. Unlike the
            // other events they have no guard, so with several clicks the last one is recorded.
            if (frame == 2 && lastFrame != 2) t.pressed = f;
            if (frame == 1 && lastFrame == 2) t.released = f;
            lastFrame = frame;
            if (t.placed < 0 && tutor->cardPiles[static_cast<size_t>(slot)] == pile) t.placed = f;
            if (t.kept < 0 && tutor->fcBackup) t.kept = f;
            // A pointer that moves from fakeCursor to fcBackup is kept, not removed; removal needs
            // both to be empty.
            if (t.removed < 0 && !tutor->fakeCursor && !tutor->fcBackup) t.removed = f;
            // Only x is compared, so a purely vertical move would not count.
            if (t.moved < 0 && tutor->fakeCursor && onStage(tutor->fakeCursor).x != before.x) t.moved = f;
            // One entry is added per step, so frame f is found at index f - 1.
            t.cursorHidden.push_back(!app->systemCursorShown());
        }
        return t;
    }
};

TEST_F(TutorDemos, PointerKindsFollowTheFrameExactTimeline) {
    toBoard();
    // The mouse far from pile 1: a full 30-frame leg on the 760 layout.
    auto target = pileOnStage(0);
    // The pointer's tip aims 20 right of and 25 below the pile's corner. The mouse is 600 further
    // right, which would be 40 steps of 15, so the cap of 30 applies. It has to be placed before
    // the demonstration, which starts its pointer at the mouse.
    mouseAt(target.x + 20 + 600, target.y + 25);
    int slot = tutor->currDealerCard;
    tutor->ensureDealToHand(0, nullptr, 1);
    ASSERT_TRUE(tutor->fakeCursor);
    EXPECT_FALSE(app->systemCursorShown());
    EXPECT_EQ(tutor->fakeCursorFlySteps, 30);
    auto t = watchFrames(60, slot, 0);
    // With a leg of 30 frames the events fall on fixed offsets: click and press on 31, release on
    // 36, placement on 41 and removal on 52.
    const int n = 30;
    EXPECT_EQ(t.moved, 1);
    EXPECT_EQ(t.flick, n + 1);
    EXPECT_EQ(t.pressed, n + 1);
    EXPECT_EQ(t.released, n + 6);
    EXPECT_EQ(t.placed, n + 11);
    EXPECT_EQ(t.kept, -1);
    EXPECT_EQ(t.removed, n + 22);
    // Indexes 0 to 50 are frames 1 to 51. The system pointer returns on frame 52, the same frame
    // that removes the demonstration's pointer.
    for (int f = 0; f < n + 21; ++f) EXPECT_TRUE(t.cursorHidden[static_cast<size_t>(f)]) << "frame " << f + 1;
    EXPECT_FALSE(t.cursorHidden[static_cast<size_t>(n + 21)]);
}

TEST_F(TutorDemos, KeptPointerCarriesOnFromWhereItClicked) {
    toBoard();
    auto target = pileOnStage(0);
    // The mouse is 10 from the target, less than one step of 15, yet the leg still takes 2 frames.
    // The click therefore comes on frame 3 and the placement on frame 13, the same offsets of 1
    // and 11 as after a long leg.
    mouseAt(target.x + 20, target.y + 25 + 10);  // within 45: no move
    int slot = tutor->currDealerCard;
    tutor->ensureDealToHand(0, nullptr, 2);
    EXPECT_EQ(tutor->fakeCursorFlySteps, 2);
    auto t = watchFrames(20, slot, 0);
    EXPECT_EQ(t.moved, -1);
    EXPECT_EQ(t.flick, 3);
    EXPECT_EQ(t.placed, 13);
    EXPECT_EQ(t.kept, 13);
    EXPECT_EQ(t.removed, -1);
    EXPECT_FALSE(app->systemCursorShown()) << "hidden between the clicks of a run";
    // The spot is read now because the next demonstration empties fcBackup, and onStage gives a
    // zero point for a null clip.
    auto keptAt = onStage(tutor->fcBackup);
    // A placement puts the vendor to work: kind 3 waits in the queue, then
    // takes the kept pointer.
    ASSERT_TRUE(tutor->handleDealToHand(3));
    tutor->ensureDealToHand(1, nullptr, 3);
    EXPECT_EQ(tutor->dealObjs.size(), 1u) << "queued behind the deal";
    EXPECT_FALSE(tutor->fakeCursor);
    // The queued demonstration starts between 990 and 1010 ms, so the two runs bracket the moment
    // from both sides.
    run(990);
    EXPECT_FALSE(tutor->fakeCursor) << "begins only at the poll";
    run(20);
    ASSERT_TRUE(tutor->fakeCursor);
    EXPECT_TRUE(tutor->dealObjs.empty());
    EXPECT_FALSE(tutor->fcBackup);
    // Its leg starts where the kept pointer stood.
    auto& leg = *tutor->activeObj;
    auto dest = app->localToGlobal({leg.destX, leg.destY});
    // Walking back flySteps increments from the destination gives the start of the leg, whatever
    // distance the pointer has already covered.
    EXPECT_NEAR(dest.x - leg.flySteps * leg.incX, keptAt.x, 0.01);
    EXPECT_NEAR(dest.y - leg.flySteps * leg.incY, keptAt.y, 0.01);
    run(3000);
    EXPECT_FALSE(tutor->fakeCursor);
    EXPECT_TRUE(app->systemCursorShown());
    EXPECT_EQ(tutor->hands[1]->cards.size(), 2u);
}

TEST_F(TutorDemos, KeyPressHoldsPlacesOnceAndGoesBack) {
    toBoard();
    int slot = tutor->currDealerCard;
    tutor->ensureDealToHand(2, nullptr, 0);
    ASSERT_TRUE(tutor->fakeCursor);
    EXPECT_TRUE(app->systemCursorShown()) << "a key leaves the system pointer alone";
    // The test holds its own reference to the key, so its frame and parent can still be read after
    // the tutor has let go of it.
    auto key = std::dynamic_pointer_cast<rt::MovieClip>(tutor->fakeCursor);
    ASSERT_TRUE(key);
    auto* digit = dynamic_cast<rt::TextField*>(fpClientBase::childOf(fpClientBase::childOf(key, "key_mc"), "item_txt").get());
    ASSERT_TRUE(digit);
    // Piles count from 0 but the keys from 1, so pile 2 shows "3".
    EXPECT_EQ(digit->text(), "3");
    auto at = onStage(key), pile = pileOnStage(2);
    // The key stands exactly on the pile's corner, without the 20 and 25 by which a pointer's tip
    // is moved in.
    EXPECT_DOUBLE_EQ(at.x, pile.x);
    EXPECT_DOUBLE_EQ(at.y, pile.y);
    EXPECT_EQ(key->currentFrame(), 1);
    run(490);
    EXPECT_EQ(key->currentFrame(), 1) << "held up for 500 ms";
    EXPECT_NE(tutor->cardPiles[static_cast<size_t>(slot)], 2);
    int downAt = -1;
    // Advancing 10 ms at a time catches the key's frame at the moment the card lands. If the card
    // does not land within 600 ms, downAt stays -1 and the check below fails.
    for (int f = 0; f < 60 && downAt < 0; ++f) {
        runtime.advance(10);
        if (tutor->cardPiles[static_cast<size_t>(slot)] == 2) downAt = key->currentFrame();
    }
    EXPECT_EQ(downAt, 4) << "placed as the key shows \"e\"";
    EXPECT_TRUE(runUntil([&] { return key->currentFrame() == 1; }, 1000));
    run(400);
    EXPECT_TRUE(tutor->fakeCursor) << "500 ms more before it goes";
    run(700);
    EXPECT_FALSE(tutor->fakeCursor);
    EXPECT_FALSE(key->parent());
    EXPECT_EQ(tutor->hands[2]->cards.size(), 2u);
    EXPECT_TRUE(app->systemCursorShown());
    EXPECT_EQ(shell->cueCount("CardFlick"), 0);
}

TEST_F(TutorDemos, DragMovesTheLoneCardWithItsPenaltyAndNoCueAtTheDrop) {
    toBoard();
    auto from = pileOnStage(2);
    // The mouse is already on the pick-up spot, so that leg has its shortest length of 2 frames
    // and the click falls on the third.
    mouseAt(from.x + 20, from.y + 25);
    long long score = tutor->gameScore;
    tutor->dragToOtherHand(2, 1, 2, nullptr);
    int pickupN = tutor->fakeCursorFlySteps;
    EXPECT_EQ(pickupN, 2);
    runtime.stepFrames(pickupN + 1);
    EXPECT_EQ(shell->cueCount("CardFlick"), 1) << "the pick-up clicks";
    EXPECT_EQ(pointerFrame(), 2);
    auto to = pileOnStage(1);
    // Once the card is picked up, fakeCursorFlySteps holds the count of the drag instead. The
    // piles are 170 apart, which gives 11 steps, uncapped.
    int dragN = fpTutor::flyStepsFor(std::hypot(to.x - from.x, to.y - from.y), app->DWIDTH, false);
    EXPECT_EQ(tutor->fakeCursorFlySteps, dragN);
    EXPECT_EQ(dragN, 170 / 15);
    runtime.stepFrames(dragN / 2);
    EXPECT_EQ(pointerFrame(), 2) << "pressed while dragging";
    // The tutor moves the sprite itself: the card is not open to dragging by the player and
    // nothing captures the mouse.
    EXPECT_FALSE(tutor->cardSprites[2]->isMovable());
    EXPECT_EQ(app->getCapture(), nullptr);
    EXPECT_EQ(tutor->cardPiles[2], 2) << "mid-drag the card is still the source pile's";
    // 5 frames have passed and 6 more make the full 11, so the card is over its target but not yet
    // dropped. The drop takes the one further frame below.
    runtime.stepFrames(dragN / 2 + 1);
    // Over its target as the drag ends.
    auto card = app->display->localToGlobal(tutor->cardSprites[2]->getPosition());
    EXPECT_NEAR(card.x, to.x, 2);
    EXPECT_NEAR(card.y, to.y, 2);
    runtime.stepFrames(1);
    EXPECT_EQ(tutor->cardPiles[2], 1);
    EXPECT_EQ(tutor->gameScore, score - 25);
    EXPECT_EQ(tutor->roundPenalties, 1);
    EXPECT_EQ(shell->cueCount("CardFlick"), 1) << "no cue at the drop";
    EXPECT_EQ(text(table("v2_txt")), "11");
    EXPECT_FALSE(table("v3_txt")->visible()) << "the source pile is scored empty";
    EXPECT_FALSE(app->systemCursorShown());
    // The pointer goes 11 frames after the drop, the same gap as between frames 41 and 52 of a
    // single click.
    runtime.stepFrames(11);
    EXPECT_FALSE(tutor->fakeCursor);
    EXPECT_TRUE(app->systemCursorShown());
}

TEST_F(TutorDemos, AMissingPointerOrKeyIsTracedOnceAndStillPlaces) {
    // The symbols are marked missing before toBoard creates the tutor.
    shell->missing = {"cursor2", "key"};
    toBoard();
    // Kind 1 comes twice, so a count of one trace shows that the second failure is not logged
    // again.
    for (int kind : {1, 0, 1}) {
        int slot = tutor->currDealerCard;
        int pile = kind == 0 ? 2 : 1;
        run(1500);
        tutor->ensureDealToHand(pile, nullptr, kind);
        run(3000);
        EXPECT_NE(tutor->cardPiles[static_cast<size_t>(slot)], fpClient::CARDPILE_DEALER) << "kind " << kind;
        EXPECT_FALSE(tutor->fakeCursor);
    }
    EXPECT_EQ(log.count("no pointer symbol"), 1);
    EXPECT_EQ(log.count("no key symbol"), 1);
    EXPECT_TRUE(app->systemCursorShown());
}

// Pointer, key and dragged card in one space on every edition, with the
// layout shifting the root layer and what is added on top.
TEST_F(TutorDemos, PositionsHoldOnEveryLayout) {
    const struct {
        const char* name;
        int width;
        bool dual;
        double dx, dy;
    } layouts[] = {{"760", 760, false, 0, 0}, {"large", 1024, false, 132, 0}, {"dual", 1520, true, 0, 40}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.name);
        // The order matters: freshBoard makes a new shell and sets the root layer back to 0, and
        // only then can the shift be applied. The shift must be in place before toBoard, because
        // myAddChild applies it as each clip is added.
        freshBoard();
        app->DWIDTH = l.width;
        shell->dual = l.dual;
        shiftLayout(l.dx, l.dy);
        toBoard();
        mouseAt(700, 500);
        tutor->ensureDealToHand(0, nullptr, 2);
        auto start = onStage(tutor->fakeCursor);
        // On the dual layout the piles move 40 down with the root layer and added clips get 40
        // from the shell. The pointer must still start exactly at the mouse, so the shift may not
        // count twice or be left out.
        EXPECT_DOUBLE_EQ(start.x, 700);
        EXPECT_DOUBLE_EQ(start.y, 500);
        runtime.stepFrames(tutor->fakeCursorFlySteps);
        auto tip = onStage(tutor->fakeCursor), pile = pileOnStage(0);
        EXPECT_NEAR(tip.x, pile.x + 20, 0.5);
        EXPECT_NEAR(tip.y, pile.y + 25, 0.5);
        run(2500);
        tutor->ensureDealToHand(3, nullptr, 0);
        ASSERT_TRUE(tutor->fakeCursor);
        auto key = onStage(tutor->fakeCursor), pile4 = pileOnStage(3);
        EXPECT_DOUBLE_EQ(key.x, pile4.x);
        EXPECT_DOUBLE_EQ(key.y, pile4.y);
        run(2000);
        // The pick-up leg is stepped until the callback changes. Only then is fakeCursorFlySteps
        // the length of the drag, and stepping that many frames leaves the card over its target
        // before the drop.
        tutor->dragToOtherHand(2, 1, 2, nullptr);
        while (tutor->activeObj && tutor->activeObj->callback == &fpTutor::dragPickup) runtime.stepFrames(1);
        runtime.stepFrames(tutor->fakeCursorFlySteps);
        auto card = app->display->localToGlobal(tutor->cardSprites[2]->getPosition()), to = pileOnStage(1);
        EXPECT_NEAR(card.x, to.x, 2);
        EXPECT_NEAR(card.y, to.y, 2);
        run(3000);
        EXPECT_EQ(tutor->cardPiles[2], 1);
    }
}

}  // namespace
}  // namespace roundtest
