// Play on the manual clock: placing by key, click and drag, each refusal,
// moves between piles, scoring and clearing, the clock, the dealer, and a
// test per fault the engine guards against.
#include "RecordingShell.h"
#include "rounds/cardSpr.h"
#include "rounds/hand.h"

namespace {

using roundtest::DrawRandom;
using roundtest::EngineTest;

class EnginePlayTest : public EngineTest {
protected:
    // An engine whose deck is the given cards in order (then the rest in
    // card order), with dealer cards d1, d2.
    void makeDeck(std::vector<int> cards, int d1 = 0, int d2 = 1) {
        std::vector<int> order = cards;
        for (int c = 0; c < 52; ++c)
            if (std::find(order.begin(), order.end(), c) == order.end()) order.push_back(c);
        // The k-th undrawn card for each slot in turn.
        std::vector<int> draws;
        std::vector<int> left(52);
        for (int c = 0; c < 52; ++c) left[static_cast<size_t>(c)] = c;
        for (int card : order) {
            auto it = std::find(left.begin(), left.end(), card);
            draws.push_back(static_cast<int>(it - left.begin()));
            left.erase(it);
        }
        draws.push_back(d1);
        draws.push_back(d2);
        makeEngine(std::make_shared<DrawRandom>([draws](int draw, int) { return draws[static_cast<size_t>(draw) % draws.size()]; }));
    }
    void settle() { run(800); }
    cardSpr& sprite(int slot) { return *fp->cardSprites[static_cast<size_t>(slot)]; }
};

// Cards: ace 0, 2 = 1, ... 10 = 9, J 10, Q 11, K 12 (clubs); +13 diamonds.

TEST_F(EnginePlayTest, TheKeyTableIsCaseSensitive) {
    struct Case {
        const char* key;
        int pile;
    } cases[] = {{"1", 0}, {"a", 0}, {"A", 0}, {"q", 0}, {"Q", 0}, {"2", 1}, {"s", 1}, {"S", 1},
                 {"3", 2}, {"d", 2}, {"D", 2}, {"4", 3}, {"f", 3}, {"F", 3}, {"w", -1}, {"5", -1}};
    for (auto c : cases) {
        makeEngine();
        toFirstUpCard();
        fp->onKey(c.key);
        EXPECT_EQ(fp->cardPiles[4], c.pile < 0 ? fpClient::CARDPILE_DEALER : c.pile) << c.key;
        fp.reset();
    }
}

TEST_F(EnginePlayTest, TheClockStartsBeforeEveryRefusal) {
    makeEngine();
    toFirstUpCard();
    fp->handleDealToHand(7);  // no such pile: refused, but the clock runs
    EXPECT_TRUE(fp->timeRunning);
    EXPECT_TRUE(shell->uiRunning);
    EXPECT_EQ(fp->cardPiles[4], fpClient::CARDPILE_DEALER);
}

TEST_F(EnginePlayTest, APlacementIsRefusedWhileTheTargetsCardFliesOrTheNextCardIsOnItsWay) {
    makeEngine();
    toFirstUpCard();
    fp->onKey("1");
    EXPECT_EQ(fp->cardPiles[4], 0);
    ASSERT_TRUE(fp->inDeal);
    fp->onKey("2");  // the next up card is on its way: refused
    EXPECT_EQ(fp->cardPiles[5], fpClient::CARDPILE_DEALER);
    run(60);         // it has arrived; the card on pile 0 still flies
    ASSERT_FALSE(fp->inDeal);
    ASSERT_TRUE(sprite(4).isFlying());
    fp->onKey("1");
    EXPECT_EQ(fp->cardPiles[5], fpClient::CARDPILE_DEALER) << "pile 0's card flies";
    fp->onKey("2");
    EXPECT_EQ(fp->cardPiles[5], 1) << "another pile takes it";
}

TEST_F(EnginePlayTest, FlightsTakeThreeQuartersOfAMillisecondPerPixelUpTo300) {
    makeEngine();
    // Past the new-game wait, which parks the faces: a card still in the
    // deck then lies where the flights leave it.
    toFirstUpCard();
    struct Case {
        int dx, ms;
    } cases[] = {{400, 300}, {200, 150}, {3, 2}};
    for (auto c : cases) {
        sprite(30).setPositionXY(0, 0);
        fp->flyACard(30, c.dx, 0, true);
        runtime.advance(c.ms - 1);
        EXPECT_TRUE(sprite(30).isFlying() || c.ms <= 30) << c.dx;
        run(c.ms + 40);
        EXPECT_FALSE(sprite(30).isFlying()) << c.dx;
        EXPECT_EQ(sprite(30).getPosition().x, c.dx);
    }
}

TEST_F(EnginePlayTest, DraggingTheUpCardOntoAPilePlacesItAndTheSecondReportChangesNothing) {
    makeEngine();
    toFirstUpCard();
    auto& up = sprite(4);
    ASSERT_EQ(up.getPosition().x, 340);
    auto& stage = runtime.stage();
    stage.inputMouseDown(350, 160);
    stage.inputMouseMove(260, 310);  // the card now at 250, 300: over pile 1
    stage.inputMouseUp(260, 310);    // two reports: the release and the capture's loss
    EXPECT_EQ(fp->cardPiles[4], 1);
    EXPECT_EQ(fp->hands[1]->cards, (std::vector<int>{1, 4}));
    EXPECT_EQ(fp->gameScore, 100) << "jack and ace: one 21, scored once";
    EXPECT_EQ(fp->numwinners, 1);
    EXPECT_EQ(fp->roundPenalties, 0);
    EXPECT_EQ(fp->currDealerCard, 5) << "one placement turned one card";
}

TEST_F(EnginePlayTest, ARefusedDropStaysAndADropOverNoPileSnapsBack) {
    makeEngine();
    toFirstUpCard();
    auto& stage = runtime.stage();
    stage.inputMouseDown(350, 160);
    stage.inputMouseMove(360, 60);  // over no pile
    stage.inputMouseUp(360, 60);
    EXPECT_EQ(sprite(4).getPosition().x, 340);
    EXPECT_EQ(sprite(4).getPosition().y, 150);
    // A drop on pile 0 while pile 0's card flies is refused: the card stays.
    fp->flyACard(0, 40, 300, true);
    sprite(0).setPositionXY(0, 0);
    fp->flyACard(0, 40, 300, true);
    stage.inputMouseDown(350, 160);
    stage.inputMouseMove(60, 310);
    stage.inputMouseUp(60, 310);
    EXPECT_EQ(fp->cardPiles[4], fpClient::CARDPILE_DEALER);
    EXPECT_EQ(sprite(4).getPosition().x, 50) << "a refused drop stays where it was dropped";
}

TEST_F(EnginePlayTest, MovingALoneCardCostsTwentyFiveAndScoresTheTarget) {
    // Piles: 10, 10, 10, 10; up card an ace.
    makeEngine();
    toFirstUpCard();
    auto& stage = runtime.stage();
    // Pile 1's ten onto pile 0: 10 + 10.
    stage.inputMouseDown(220, 310);
    stage.inputMouseMove(60, 310);
    stage.inputMouseUp(60, 310);
    settle();
    EXPECT_EQ(fp->gameScore, -25);
    EXPECT_EQ(fp->roundPenalties, 1);
    EXPECT_EQ(fp->hands[0]->cards, (std::vector<int>{0, 1}));
    EXPECT_TRUE(fp->hands[1]->cards.empty());
    EXPECT_EQ(text(table("v1_txt")), "20");
    EXPECT_FALSE(table("v2_txt")->visible()) << "the emptied pile hides its total";
    EXPECT_EQ(shell->cueCount("CardFlick"), 1);
    EXPECT_TRUE(fp->timeRunning) << "a move starts the clock";
}

TEST_F(EnginePlayTest, ATwentyOneScoresOneSnackAndTheClearedPileFadesInElevenFrames) {
    makeEngine();  // piles 10, J, Q, K; up card the ace
    toFirstUpCard();
    fp->onKey("1");
    EXPECT_EQ(fp->gameScore, 100);
    EXPECT_EQ(fp->round21s, 1);
    EXPECT_EQ(fp->numwinners, 1);
    EXPECT_EQ(shell->throws, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(text(table("mess1_txt")), "21! 100 Points");
    EXPECT_EQ(shell->cueCount("TwentyOne"), 1);
    settle();  // the marked card lands: the pile clears
    EXPECT_TRUE(fp->hands[0]->cards.empty());
    EXPECT_EQ(fp->cardPiles[0], fpClient::CARDPILE_DISCARD);
    EXPECT_EQ(fp->cardPiles[4], fpClient::CARDPILE_DISCARD);
    EXPECT_FALSE(sprite(4).getVisible()) << "faded out and hidden";
    EXPECT_EQ(fp->pigWeight, 5) << "the pig ate the throw";
    run(3100);
    EXPECT_FALSE(table("mess1_txt")->visible()) << "the message goes after 3000 ms";
}

TEST_F(EnginePlayTest, ABustAlternatesItsCuesAndClears) {
    // Piles: K, K, K, K; up cards a queen and a two for each of piles 0-2.
    makeDeck({12, 25, 38, 51, 11, 1, 24, 14, 37, 27});
    toFirstUpCard();
    for (const char* k : {"1", "1", "2", "2", "3", "3"}) {
        fp->onKey(k);
        run(400);
    }
    EXPECT_EQ(shell->cueCount("Bust1"), 2);
    EXPECT_EQ(shell->cueCount("Bust2"), 1);
    EXPECT_EQ(shell->boardLooks, 3);
    EXPECT_EQ(fp->gameScore, 0);
    EXPECT_TRUE(fp->hands[0]->cards.empty());
}

TEST_F(EnginePlayTest, APileCompletedByAMoveWhileAPlacedCardFliesClearsToo) {
    // Piles: 10, ace, ace, 10; up card a jack.
    makeDeck({9, 0, 13, 22, 10});
    toFirstUpCard();
    fp->onKey("3");  // ace + jack on pile 2: a 21, its jack marked and flying
    ASSERT_TRUE(sprite(4).isFlying());
    auto& stage = runtime.stage();
    stage.inputMouseDown(220, 310);  // pile 1's lone ace ...
    stage.inputMouseMove(560, 310);
    stage.inputMouseUp(560, 310);    // ... onto pile 3's ten: another 21
    EXPECT_EQ(fp->numwinners, 2);
    settle();
    EXPECT_TRUE(fp->hands[2]->cards.empty()) << "the placed card's pile cleared";
    EXPECT_TRUE(fp->hands[3]->cards.empty()) << "the moved card's pile cleared";
    for (int slot : {1, 2, 3, 4}) EXPECT_EQ(fp->cardPiles[static_cast<size_t>(slot)], fpClient::CARDPILE_DISCARD) << slot;
}

TEST_F(EnginePlayTest, EveryLandingMarkedCardClearsThePileItLiesOn) {
    // Pile 0: ten; pile 2: ten. Up card: an ace for pile 0 (21), then an
    // ace for pile 2 placed while the first ace still flies.
    makeDeck({9, 1, 22, 3, 0, 13});
    toFirstUpCard();
    fp->onKey("1");  // 21 on pile 0; its ace is marked and flies
    run(60);         // the next ace arrives at the deal place
    ASSERT_TRUE(sprite(4).isFlying());
    fp->onKey("3");  // 21 on pile 2 while pile 0's ace still flies
    settle();
    EXPECT_TRUE(fp->hands[0]->cards.empty()) << "pile 0 cleared by its own card's landing";
    EXPECT_TRUE(fp->hands[2]->cards.empty()) << "pile 2 cleared by its own card's landing";
    EXPECT_EQ(fp->numwinners, 2);
}

TEST_F(EnginePlayTest, TheClockRunsOutOnTheFirstTickPastSeventySeconds) {
    makeEngine();
    toFirstUpCard();
    fp->onKey("2");
    EXPECT_EQ(text(hud("timer_txt")), ":70");
    run(61000);
    EXPECT_EQ(text(hud("timer_txt")), ":09");
    EXPECT_EQ(shell->cueCount("Warning"), 1);
    run(5200);
    EXPECT_EQ(shell->cueCount("Warning"), 2);
    run(4800);  // 71 s gone
    EXPECT_FALSE(fp->timeRunning);
    EXPECT_TRUE(fp->playDealerOpen);
    EXPECT_EQ(fp->roundTimeBonus, 0);
    EXPECT_FALSE(fp->keysDisabled) << "the keys stay on after a timeout";
}

TEST_F(EnginePlayTest, StoppingEarlyPaysFiveTimesTheSecondsLeftCut) {
    makeEngine();
    toFirstUpCard();
    fp->onKey("2");
    run(39500);  // 30.5 s left
    long long before = fp->gameScore;
    fp->stopRoundEarly();
    EXPECT_EQ(fp->roundTimeBonus, 152);
    EXPECT_EQ(fp->gameScore, before + 152);
    EXPECT_TRUE(fp->keysDisabled);
    EXPECT_EQ(shell->count("hideFinishRound"), 1);
}

TEST_F(EnginePlayTest, AClockNeverStartedThisDealPaysNoBonus) {
    // The old clock's start lies in the past; without a start this deal
    // there is nothing to pay for.
    makeEngine();
    toFirstUpCard();
    fp->onKey("2");
    run(1000);
    fp->initGame();  // a new deal clears "clock started"
    fp->gameStartTime = 0;
    fp->addTimeScore();
    EXPECT_EQ(fp->roundTimeBonus, 0);
}

TEST_F(EnginePlayTest, TheDealerComparesEachPileASecondApartAndTheFourthPaysFourfold) {
    // Piles K, K, K, K (20 after a second K each would bust: keep singles
    // plus one card): piles 10+9, 10+9, 10+9, 10+9 = 19 each; dealer 9 + 9 = 18.
    makeDeck({9, 22, 35, 48, 8, 21, 34, 47}, 8, 21);
    toFirstUpCard();
    for (const char* k : {"1", "2", "3", "4"}) {
        fp->onKey(k);
        run(400);
    }
    fp->stopRoundEarly();
    ASSERT_TRUE(fp->playDealerOpen);
    ASSERT_TRUE(fp->playDlrButton);
    fp->doPlayDealer();
    EXPECT_FALSE(fp->playDealerOpen);
    run(400);  // both dealer cards dealt and landed
    EXPECT_EQ(fp->playingDealerState, fpClient::PLAYINGDEALERSTATE_RESOLVE1);
    EXPECT_EQ(text(table("vd_txt")), "18");
    shell->throws.clear();
    run(1000);
    EXPECT_EQ(text(table("mess1_txt")), "Weiner! 100 Points");
    run(3000);
    EXPECT_EQ(text(table("mess4_txt")), "Weiner! (x4) 100 Points");
    EXPECT_EQ(fp->playDealerWins, 7);
    EXPECT_EQ(fp->playDealerScore, 400) << "the fourfold award does not multiply the points";
    ASSERT_EQ(shell->throws.size(), 4u);
    EXPECT_EQ(shell->throws.back(), (std::pair<int, int>{0, 4})) << "four snacks in one call";
    int ended = fp->roundsEnded;
    run(5000);
    EXPECT_EQ(fp->roundsEnded, ended) << "the last message still shows";
    run(2000);
    EXPECT_EQ(fp->roundsEnded, ended + 1);
}

TEST_F(EnginePlayTest, AFlattenedDealerBoxEntersAsAPictureAndItsOkWorksOnlyOnceTheBodyIsBack) {
    for (bool flattened : {false, true}) {
        SCOPED_TRACE(flattened ? "flattened" : "live");
        if (fp) freshShell();
        shell->flattenDealer = flattened;
        makeEngine();
        toFirstUpCard();
        fp->stopRoundEarly();
        ASSERT_TRUE(fp->playDealerOpen);
        ASSERT_TRUE(fp->playDlrButton);
        auto node = fpClientBase::childOf(fp->playDealerParent, "node_mc");
        auto* holder = dynamic_cast<rt::Container*>(node.get());
        ASSERT_NE(holder, nullptr);
        if (flattened) {
            ASSERT_TRUE(fp->playDealerBmp);
            EXPECT_EQ(fp->playDealerBmp->parent(), holder);
            EXPECT_EQ(fp->playDealerDialog->parent(), nullptr) << "the picture stands in for the body";
            testsupport::clickMiddleOf(runtime.stage(), *fp->playDealerBmp);
            EXPECT_TRUE(fp->playDealerOpen) << "no OK while the picture stands in";
        } else {
            EXPECT_FALSE(fp->playDealerBmp);
        }
        run(1500);  // the nest is in
        EXPECT_FALSE(fp->playDealerBmp);
        EXPECT_EQ(fp->playDealerDialog->parent(), holder) << "the live body is back in the nest";
        EXPECT_EQ(holder->numChildren(), 1);
        testsupport::clickMiddleOf(runtime.stage(), *fp->playDlrButton);
        EXPECT_FALSE(fp->playDealerOpen) << "OK takes the press";
    }
}

TEST_F(EnginePlayTest, OkPressedWhileTheUpCardIsStillComingWaitsForItAndKeepsItHidden) {
    makeEngine();
    toFirstUpCard();
    fp->onKey("2");  // the vendor now brings slot 5
    ASSERT_TRUE(shell->vendor.dealing());
    fp->stopRoundEarly();
    fp->doPlayDealer();
    runtime.advance(10);  // the dealer's first tick: the vendor is still busy
    EXPECT_EQ(fp->playingDealerState, fpClient::PLAYINGDEALERSTATE_BEGIN);
    run(400);
    EXPECT_GE(fp->playingDealerState, fpClient::PLAYINGDEALERSTATE_RESOLVE0) << "no hang in the first deal";
    EXPECT_FALSE(sprite(5).getVisible()) << "the up card arriving after OK stays hidden";
    EXPECT_EQ(shell->vendor.ignoredDeals, 0);
}

TEST_F(EnginePlayTest, WithoutAVendorTheCardsArriveAtTheDealPlaceOnTheStage) {
    shell->withVendor = false;
    app->display->setPosition(0, 20);  // an offset root layer
    makeEngine();
    toFirstUpCard();
    run(400);
    EXPECT_EQ(sprite(4).getPosition().x, 340);
    fp->stopRoundEarly();
    fp->doPlayDealer();
    run(600);
    EXPECT_GE(fp->playingDealerState, fpClient::PLAYINGDEALERSTATE_RESOLVE1) << "the dealer's cards arrive too";
}

TEST_F(EnginePlayTest, ADroppedEngineIsNeverCalledAgain) {
    for (int when : {0, 1, 2}) {
        makeEngine();
        if (when >= 1) toFirstUpCard();
        if (when == 1) fp->onKey("1");  // mid-flight
        if (when == 2) {
            fp->stopRoundEarly();       // mid-dialog
        }
        fp->cancelControllers();
        fp.reset();
        run(3000);  // timers, the vendor's answer and the clips would call now
        SUCCEED();
    }
}

}  // namespace
