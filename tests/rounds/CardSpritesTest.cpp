// Card and pile sprites against an engine that records its hooks: flights
// from elapsed time and retargeting, the drag threshold, one release
// reported twice, and the pile's list of cards.
#include "RecordingShell.h"
#include "rounds/cardSpr.h"
#include "rounds/hand.h"

namespace {

using roundtest::EngineTest;

// Writes each hook down as text in the order it arrives, so a test can compare a whole sequence at
// once. The flags of onCardAction become suffixes: a drag past the threshold reads "action 1007
// moved really", a plain click "action 1007".
class HookRecorder : public fpClientBase {
public:
    using fpClientBase::fpClientBase;
    std::vector<std::string> hooks;
    void onCardPickup(int id) override { hooks.push_back("pickup " + std::to_string(id)); }
    void onCardAction(int id, bool moved, bool really) override {
        hooks.push_back("action " + std::to_string(id) + (moved ? " moved" : "") + (really ? " really" : ""));
    }
    void cardFlyEnd(int id) override { hooks.push_back("flyEnd " + std::to_string(id)); }
    void cardFlyDone(int id) override { hooks.push_back("flyDone " + std::to_string(id)); }
    void onHandAction(int id) override { hooks.push_back("hand " + std::to_string(id)); }
};

class CardSpritesTest : public EngineTest {
protected:
    std::unique_ptr<HookRecorder> engine;
    std::shared_ptr<cardSpr> card;

    void SetUp() override {
        EngineTest::SetUp();
        engine = std::make_unique<HookRecorder>(*shell);
        card = cardSpr::create(1007, engine->myGetCard2(7, 0.217, 0.217), app.get(), engine.get());
        card->setParent(app->display.get());
        card->setPositionXY(100, 100);
        // A known priority, distinct from kTopPriority, so the tests can see it restored after a
        // flight.
        card->setPriority(107);
    }
    void TearDown() override {
        // The card was created with a raw engine pointer, so it is detached and released before
        // the engine is destroyed. The base fixture goes last because the card was also given its
        // app.
        card->detachEngine();
        card->setParent(nullptr);
        card.reset();
        engine.reset();
        EngineTest::TearDown();
    }
    void press(int x, int y) { runtime.stage().inputMouseDown(x, y); }
    void drag(int x, int y) { runtime.stage().inputMouseMove(x, y); }
    void release(int x, int y) { runtime.stage().inputMouseUp(x, y); }
};

TEST_F(CardSpritesTest, AFlightsPositionComesFromTheTimeElapsedNotFromTicks) {
    card->flyTo(400, 100, 300);
    EXPECT_TRUE(card->isFlying());
    EXPECT_EQ(card->getPriority(), cardSpr::kTopPriority);
    // One long frame: the card is where the elapsed time puts it.
    runtime.advance(150);
    // Half of the 300 has passed: 100 + (400 - 100) * 150 / 300 = 250. The next step brings the
    // total to 350, beyond the flight's length, and the card stops at 400 instead of overshooting.
    EXPECT_EQ(card->getPosition().x, 250);
    runtime.advance(200);
    EXPECT_EQ(card->getPosition().x, 400);
    EXPECT_FALSE(card->isFlying());
    EXPECT_EQ(card->getPriority(), 107) << "the priority from before the flight comes back";
    EXPECT_EQ(engine->hooks, std::vector<std::string>{"flyEnd 1007"});
}

// The second flight runs from (250, 100) to (250, 400), so x stays put while y moves. Midway only
// a range is checked for y. If the retarget saved the current priority anew, it would save the
// raised one and the card would stay on top after landing.
TEST_F(CardSpritesTest, ARetargetedFlightStartsAgainFromWhereTheCardIs) {
    card->flyTo(400, 100, 300);
    runtime.advance(150);
    ASSERT_EQ(card->getPosition().x, 250);
    card->flyTo(250, 400, 100);
    runtime.advance(60);
    auto p = card->getPosition();
    EXPECT_EQ(p.x, 250);
    EXPECT_GT(p.y, 100);
    EXPECT_LT(p.y, 400);
    runtime.advance(60);
    EXPECT_EQ(card->getPosition().y, 400);
    EXPECT_EQ(card->getPriority(), 107) << "the retarget keeps the priority remembered when the flight began";
}

// A marked card reports its landing as flyDone in place of flyEnd. The mark is set once and two
// flights report it, so landing does not clear it.
TEST_F(CardSpritesTest, AZeroFlightLandsOnTheFirstTickAndAMarkedCardReportsANotice) {
    card->setFlyNotify(true);
    card->flyTo(10, 20, 0);
    runtime.advance(40);
    EXPECT_EQ(card->getPosition().x, 10);
    card->flyTo(30, 20, 0);
    runtime.advance(40);
    EXPECT_EQ(engine->hooks, (std::vector<std::string>{"flyDone 1007", "flyDone 1007"}))
        << "the notice stays until the engine clears it";
}

TEST_F(CardSpritesTest, ADragThresholdIsStrictlyAboveSixPixels) {
    // Exactly 6 on either axis counts as moved but not "really"; 7 does, and -7 shows that the
    // direction is irrelevant.
    struct Case {
        int dx, dy;
        const char* second;
    } cases[] = {{6, 0, "action 1007 moved"}, {0, 6, "action 1007 moved"}, {7, 0, "action 1007 moved really"},
                 {-7, 3, "action 1007 moved really"}, {0, 0, "action 1007"}};
    for (const auto& c : cases) {
        engine->hooks.clear();
        // The previous case may have dragged the card away, so it is put back under the press
        // point.
        card->setPositionXY(100, 100);
        press(110, 110);
        // The case without movement sends no move event at all, so its action must come without
        // "moved".
        if (c.dx || c.dy) drag(110 + c.dx, 110 + c.dy);
        release(110 + c.dx, 110 + c.dy);
        ASSERT_EQ(engine->hooks.size(), 3u) << c.dx << "," << c.dy;
        EXPECT_EQ(engine->hooks[0], "pickup 1007");
        // One release reported twice: by the release, then by the capture's loss.
        EXPECT_EQ(engine->hooks[1], c.second) << c.dx << "," << c.dy;
        EXPECT_EQ(engine->hooks[2], c.second) << c.dx << "," << c.dy;
        EXPECT_EQ(app->getCapture(), nullptr);
    }
}

// The threshold is fixed when a sprite is created: the fixture's card was made before isMobile was
// set and keeps 6, the new one gets 20.
TEST_F(CardSpritesTest, OnAMobileDeviceTheThresholdIsTwentyPixels) {
    app->isMobile = true;
    auto mobileCard = cardSpr::create(1008, {}, app.get(), engine.get());
    EXPECT_EQ(mobileCard->moveThreshold(), 20);
    EXPECT_EQ(card->moveThreshold(), 6);
    mobileCard->detachEngine();
}

// Pressed 10 pixels inside its corner, the card keeps that offset while it is dragged. With the
// release outside it, the card gets no button-up of its own and the action is reported once
// instead of twice.
TEST_F(CardSpritesTest, AReleaseAwayFromTheCardReportsOnlyTheCaptureLoss) {
    press(110, 110);
    drag(300, 300);
    release(350, 300);  // the card followed to 290, 290: x 350 is its right edge, outside
    EXPECT_EQ(engine->hooks, (std::vector<std::string>{"pickup 1007", "action 1007 moved really"}));
}

// No pickup is reported and the priority stays, and although the pointer went to 200, 200 and
// back, the action carries no "moved".
TEST_F(CardSpritesTest, AnUnmovableCardStaysAndItsReleaseIsAClick) {
    card->setMovable(false);
    press(110, 110);
    drag(200, 200);
    release(110, 110);
    EXPECT_EQ(card->getPosition().x, 100);
    EXPECT_EQ(engine->hooks, (std::vector<std::string>{"action 1007", "action 1007"}));
    EXPECT_EQ(card->getPriority(), 107);
}

TEST_F(CardSpritesTest, AFlyingCardSwallowsPresses) {
    card->flyTo(400, 100, 300);
    // No time has been advanced, so the card still lies under this point; it is the flight that
    // makes it ignore the press, not its position.
    press(110, 110);
    EXPECT_EQ(app->getCapture(), nullptr);
    EXPECT_TRUE(engine->hooks.empty());
}

TEST_F(CardSpritesTest, APileKeepsItsCardsInOrder) {
    auto pile = hand::create(2001, nullptr, app.get(), engine.get());
    for (int s : {4, 9, 12}) pile->addCard(s);
    EXPECT_TRUE(pile->removeCard(9));
    EXPECT_EQ(pile->cards, (std::vector<int>{4, 12}));
    EXPECT_EQ(pile->cardCount, 2);
    // With two cards left, an unknown slot is refused. The one-card case below behaves
    // differently: 40 is not in the pile, yet the remaining 12 is removed.
    EXPECT_FALSE(pile->removeCard(33));
    EXPECT_EQ(pile->getCardPosition(12), 1);
    pile->removeCard(4);
    EXPECT_TRUE(pile->removeCard(40)) << "a pile of one card is emptied whatever slot is named";
    EXPECT_EQ(pile->cardCount, 0);
    // An empty pile still reports a click.
    pile->onLButtonUp(0, 0);
    EXPECT_EQ(engine->hooks, std::vector<std::string>{"hand 2001"});
    pile->detachEngine();
}

TEST_F(CardSpritesTest, APileKnowsWhenOneOfItsCardsFlies) {
    auto pile = hand::create(2000, nullptr, app.get(), engine.get());
    // The pile holds slot numbers and the sprites are looked up by slot, so the vector needs eight
    // entries for slot 7 to exist.
    std::vector<std::shared_ptr<cardSpr>> sprites(8);
    sprites[7] = card;
    pile->addCard(7);
    EXPECT_FALSE(pile->hasFlyingCard(sprites));
    card->flyTo(300, 300, 100);
    EXPECT_TRUE(pile->hasFlyingCard(sprites));
    pile->detachEngine();
}

TEST_F(CardSpritesTest, AMissingCardSymbolGivesNoFace) {
    // Slot 7 uses the symbol "c_7". Both lookups come back empty without it, while slot 8 is
    // unaffected.
    shell->missing.insert("c_7");
    EXPECT_FALSE(engine->myGetCard2(7));
    EXPECT_FALSE(engine->myGetCard(7));
    EXPECT_TRUE(engine->myGetCard2(8));
}

}  // namespace
