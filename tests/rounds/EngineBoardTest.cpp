// The live engine's construction and board: sprites, geometry, HUD texts,
// hit buttons, the snack of a round, the keys while the menu is up.
#include "RecordingShell.h"
#include "rounds/cardSpr.h"
#include "rounds/hand.h"

namespace {

using roundtest::EngineTest;

using EngineBoardTest = EngineTest;

// The sizes and places below come from makeEngine alone, before a card is dealt.
TEST_F(EngineBoardTest, ABoardOf54CardsAndFourPilesOverTheCardTable) {
    makeEngine();
    ASSERT_EQ(fp->cardSprites.size(), 54u);
    ASSERT_EQ(fp->hands.size(), 4u);
    // The real cards' size at 0.217: 60 x 84, fan step 60 / 4 - 2.
    EXPECT_EQ(fp->cardW, 60);
    EXPECT_EQ(fp->cardH, 84);
    EXPECT_EQ(fp->cardFanH, 13);
    for (int i = 0; i < 54; ++i) EXPECT_EQ(fp->cardSprites[static_cast<size_t>(i)]->getId(), 1000 + i);
    EXPECT_EQ(fp->cardSprites[52]->getPriority(), 152);
    EXPECT_FALSE(fp->cardSprites[53]->getVisible());
    // The spare sprite waits above the top edge: y is -284, and x is 350, which centres a 60-wide
    // card in a width of 760.
    EXPECT_EQ(fp->cardSprites[53]->getPosition().y, -84 - 200);
    EXPECT_EQ(fp->cardSprites[53]->getPosition().x, (760 - 60) / 2);
    const int placeX[] = {40, 210, 380, 550};
    for (int p = 0; p < 4; ++p) {
        auto& h = fp->hands[static_cast<size_t>(p)];
        EXPECT_EQ(h->getId(), 2000 + p);
        EXPECT_EQ(h->getPriority(), 10 + p);
        EXPECT_EQ(h->getPosition().x, placeX[p]);
        EXPECT_FALSE(h->getVisible());
    }
    EXPECT_EQ(fp->buttons.size(), 4u);
    EXPECT_EQ(shell->count("localizeButton hit_mBtn"), 4);
}

TEST_F(EngineBoardTest, TheHudStartsAtRoundOneWithTheFullClockAndTheFirstQuota) {
    makeEngine();
    // The label already reads 1 although roundNumber stays -1 until the first deal.
    EXPECT_EQ(text(hud("levelNum_txt")), "1");
    EXPECT_EQ(text(hud("timer_txt")), ":70");
    EXPECT_EQ(text(hud("weight_txt")), "4");
    EXPECT_EQ(text(hud("score_txt")), "Score: 0");
    EXPECT_EQ(fp->MAXGAMETIME, 70);
    // Nothing is dealt yet, so the deck is full; four pile cards and the first up card later bring
    // this to 47.
    EXPECT_EQ(fp->cardsLeft, 52);
    EXPECT_EQ(text(table("v1_txt")), "");
    EXPECT_FALSE(table("vd_txt")->visible());
    EXPECT_TRUE(fp->interStitial) << "the between-rounds screen opens at construction";
}

TEST_F(EngineBoardTest, TheScoreTextComesFromItsKeyWhenTheStringFileHasIt) {
    shell->strings["uiscore"] = "Punkte: {0}";
    makeEngine();
    EXPECT_EQ(text(hud("score_txt")), "Punkte: 0");
    fp->gameScore = 1234567;
    // Writing gameScore does not touch the text; showGameScore formats it. It also asks the shell
    // about the phone on each call, so switching phone after construction is enough to change the
    // form.
    fp->showGameScore();
    EXPECT_EQ(text(hud("score_txt")), "Punkte: 1,234,567");
    shell->phone = true;
    fp->showGameScore();
    EXPECT_EQ(text(hud("score_txt")), "1,234,567") << "a phone shows the number alone";
}

TEST_F(EngineBoardTest, APhoneLayoutScalesTheCardsUpAndNarrowsTheFan) {
    // The phone flag has to be set before makeEngine, because the card scale and the fan step are
    // fixed during construction.
    shell->phone = true;
    makeEngine();
    EXPECT_DOUBLE_EQ(fp->cardScale, 0.277);
    EXPECT_EQ(fp->cardFanH, fp->cardW / 4 - 3);
}

TEST_F(EngineBoardTest, ACardTableWithoutHitButtonsStillPlaysByKey) {
    // The art's card table minus its hit buttons.
    for (int i = 1; i <= 4; ++i) shell->tableClip->removeChild(shell->tableClip->getChildByName("h" + std::to_string(i)).get());
    makeEngine();
    EXPECT_TRUE(fp->buttons.empty());
    toFirstUpCard();
    fp->onKey("2");
    // Slots 0 to 3 went to the piles in the deal, so slot 4 is the first up card; key "2" sends it
    // to pile index 1.
    EXPECT_EQ(fp->cardPiles[4], 1);
}

TEST_F(EngineBoardTest, TheSnackOfARoundWrapsByTheRowAndNamesComeByIndex) {
    makeEngine();
    struct Case {
        int fair, round, snack;
    } cases[] = {{0, 0, 0}, {0, 15, 0}, {1, 0, 26}, {2, 16, 6}, {0, -1, 14}, {3, 14, 16}};
    // The round is folded into a row of 15: with fair 0, round 15 comes back to 0 and round -1
    // becomes 14. A bare C++ remainder would leave -1 negative, so that case guards the lookup's
    // lower end.
    for (auto c : cases) {
        shell->fair = c.fair;
        EXPECT_EQ(fp->getRoundSnackNumber(c.round), c.snack) << c.fair << "/" << c.round;
    }
    EXPECT_EQ(fpClientBase::snackName(26), "Cotton Candy");
    EXPECT_EQ(fpClientBase::snackName(29), "");
    // The loop left the fair at 3, so it is put back first. With fair 0 and round index 2 the clip
    // asked for is "snack3", as marking that name missing shows: the same call then returns null.
    shell->fair = 0;
    fp->roundNumber = 2;
    auto anim = fp->getSnackAnim();
    ASSERT_TRUE(anim);
    EXPECT_NE(anim, fp->getSnackAnim()) << "a new clip per call";
    shell->missing.insert("snack3");
    EXPECT_FALSE(fp->getSnackAnim());
}

TEST_F(EngineBoardTest, KeysChangedWhileTheMenuIsUpApplyWhenItCloses) {
    makeEngine();
    fp->keysDisabled = false;
    fp->showingMenu(true);
    EXPECT_TRUE(fp->keysDisabled);
    // Two changes under the menu: the last one, false, is what closing the menu must apply.
    fp->setKeysDisabled(true);
    fp->setKeysDisabled(false);
    EXPECT_TRUE(fp->keysDisabled) << "deferred while the menu is up";
    fp->showingMenu(false);
    EXPECT_FALSE(fp->keysDisabled);
    // Told twice that the menu is up (a second goMenu over it), the keys
    // still come back as they were before the menu; told twice that it is
    // gone, nothing changes.
    fp->showingMenu(true);
    fp->showingMenu(true);
    fp->showingMenu(false);
    EXPECT_FALSE(fp->keysDisabled) << "the second lock does not stick";
    // The two fields are set to differ on purpose: if closing a menu that was not up restored
    // anything, keysDisabled would flip to false.
    fp->keysDisabled = true;
    fp->lastKeysDisabled = false;
    fp->showingMenu(false);
    EXPECT_TRUE(fp->keysDisabled) << "no menu was up: nothing to give back";
}

TEST_F(EngineBoardTest, ANewGameIsDueForAFreshEngineAndAfterAMissedLaterRound) {
    makeEngine();
    EXPECT_TRUE(fp->newGameDue());
    fp->roundNumber = 0;
    EXPECT_FALSE(fp->newGameDue()) << "round 0 missed leads to a consolation round";
    fp->roundNumber = 1;
    // Round index 1 needs 11 snacks, so 10 is one short and 11 just meets it. newGameRequired then
    // overrides even a met quota.
    fp->numwinners = 10;
    EXPECT_TRUE(fp->newGameDue());
    fp->numwinners = 11;
    EXPECT_FALSE(fp->newGameDue());
    fp->newGameRequired = true;
    EXPECT_TRUE(fp->newGameDue());
}

TEST_F(EngineBoardTest, APileCardsPlaceIsFannedToTheRight) {
    makeEngine();
    fp->hands[1]->addCard(7);
    fp->hands[1]->addCard(9);
    EXPECT_EQ(fp->getCardPos(1, 7).x, 210);
    // The offset follows the card's position within the pile, not its number: 9 is the second
    // card, so it lies one fan step of 13 further on, at 223.
    EXPECT_EQ(fp->getCardPos(1, 9).x, 210 + fp->cardFanH);
    EXPECT_EQ(fp->getCardPos(1, 30).x, 210) << "a card not on the pile gets the pile's place";
}

}  // namespace
