// The end of a round on the manual clock: the four dialogs with their rows
// and the total summed from the rows, the bookkeeping as each opens, the
// name-entry deferral, the ads, and the winner dialog with its ribbon,
// button sets, fair switch, relabel, notice and flattening.
#include <functional>

#include "RecordingShell.h"
#include "farm/movieController.h"
#include "rounds/cardSpr.h"

namespace {

using roundtest::EngineTest;

// Drives an engine to the end of a round and inspects what opens. endRound sets the counters and
// calls endOfDealerPhase directly, so no dealer has to be played. The lookup helpers then read
// texts and buttons from the live dialog tree, while position and callsStartingWith read the
// shell's recorded calls for order and number.
class RoundEndTest : public EngineTest {
protected:
    // A round whose dealer is done, its counters as given; the dialog (or
    // the name entry, or the run-away) follows.
    void endRound(int round, int wins) {
        // A second call within one test starts over on a fresh shell. Shell settings meant for the
        // coming round must therefore be made while fp is empty, or this line discards them.
        if (fp) freshShell();
        makeEngine();
        toFirstUpCard();
        fp->roundNumber = round;
        fp->numwinners = wins;
        // As the dealer's OK does: the round's blink timer stops.
        if (fp->blinkTimer) fp->blinkTimer->cancel();
        // With the round's own timer gone, a blinkTimer found later was started by the dialog; the
        // runaway test relies on this when it expects none.
        fp->blinkTimer.reset();
        fp->endOfDealerPhase();
    }
    // The caption a dialog button shows.
    std::string caption(const std::string& child) {
        // This text stays when the button is not registered or has no button_txt field, so a
        // failed comparison shows which it was not. The walk goes depth first and keeps the last
        // match.
        std::string found = "<no caption>";
        std::function<void(rt::DisplayObject&)> walk = [&](rt::DisplayObject& o) {
            if (auto* f = dynamic_cast<rt::TextField*>(&o); f && f->name() == "button_txt") found = f->text();
            if (auto* c = dynamic_cast<rt::Container*>(&o))
                for (int i = 0; i < c->numChildren(); ++i) walk(*c->getChildAt(i));
        };
        if (auto it = fp->dialogButtons.find(child); it != fp->dialogButtons.end()) walk(*it->second);
        return found;
    }
    // The holder is taken by value, so stepping down the path by name leaves the caller's pointer
    // where it was.
    rt::DisplayObjectPtr at(rt::DisplayObjectPtr holder, std::initializer_list<const char*> path) {
        for (const char* name : path) holder = fpClientBase::childOf(holder, name);
        return holder;
    }
    std::string textAt(const rt::DisplayObjectPtr& holder, std::initializer_list<const char*> path) {
        return text(dynamic_cast<rt::TextField*>(at(holder, path).get()));
    }
    std::string content(std::initializer_list<const char*> path) { return textAt(fp->roundChild, path); }
    // During the entry roundChild exists but has no parent, and roundChildBmp stands in its place.
    // Both conditions together mean the live dialog can be read and clicked.
    bool revealed() { return fp->roundChild && fp->roundChild->parent() && !fp->roundChildBmp; }
    void press(const std::string& child) {
        auto it = fp->dialogButtons.find(child);
        // A failed ASSERT leaves only this helper, not the test that called it, so later checks in
        // the test still run.
        ASSERT_NE(it, fp->dialogButtons.end()) << "no button " << child;
        ASSERT_TRUE(it->second->visible()) << child << " is hidden";
        // The click goes through the stage's input rather than to a handler, so the button must be
        // on the stage and reachable where it is drawn.
        testsupport::clickMiddleOf(runtime.stage(), *it->second);
    }
    // Registered buttons are asked first; otherwise the clip of that name in the dialog's art
    // decides, and a name found in neither counts as not shown.
    bool buttonShown(const std::string& child) {
        auto it = fp->dialogButtons.find(child);
        if (it != fp->dialogButtons.end()) return it->second->visible();
        auto clip = fpClientBase::childOf(fp->roundChild, child);
        return clip && clip->visible();
    }
    // Gives the index of the first matching call, or -1 when there is none, so two results can be
    // compared to prove an order.
    int position(const std::string& call) {
        auto it = std::find(shell->calls.begin(), shell->calls.end(), call);
        return it == shell->calls.end() ? -1 : static_cast<int>(it - shell->calls.begin());
    }
    int callsStartingWith(const std::string& prefix) {
        int n = 0;
        // rfind with start 0 can only match at the beginning of the string, which makes it a
        // prefix test; each match adds 1.
        for (auto& c : shell->calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }
    // A kept pig's keeper dialog, revealed, then its OK.
    void toWinner(int weight = 4) {
        endRound(4, 5);  // from round index 4 on a missed quota keeps the pig whatever the farm
        // The weight is set after the round has ended but before the winner dialog opens, because
        // the ribbon is picked at that opening: 4 gives the white one, 152 the blue one.
        fp->pigWeight = weight;
        // The OK button cannot be pressed until the entry animation has put the live dialog in the
        // nest, so the clock has to run first.
        run(600);
        ASSERT_TRUE(revealed());
        press("ok_mBtn");
        ASSERT_TRUE(fp->isWinnerDlg());
    }
};

TEST_F(RoundEndTest, TheNextRoundDialogShowsItsRowsAndATotalSummedFromThemThenGoesOn) {
    // endRound is not used here because the row counters must be in place before endOfDealerPhase
    // reads them.
    makeEngine();
    toFirstUpCard();
    fp->prevSnacksInBag = 2;
    fp->round21s = 3;
    fp->round21score = 400;  // a five-card 21 among them
    fp->roundCharlies = 1;
    fp->roundStraights = 2;
    fp->playDealerWins = 5;
    fp->playDealerScore = 350;
    fp->roundPenalties = 3;
    // The numbers agree with each other: the rows give 2 + 3 + 1 + 2 + 5 = 13 snacks, and 13 less
    // the quota of 9 leaves the 4 in the bag.
    fp->numwinners = 13;
    fp->gameScore = 12345;  // the total adds the rows, it does not read the score
    shell->bag = 4;
    fp->endOfDealerPhase();

    ASSERT_TRUE(fp->showingRoundDlg());
    EXPECT_EQ(fp->roundDlg->className(), "eorNest");
    EXPECT_EQ(fp->roundChild->className(), "eorW");
    EXPECT_EQ(fp->ngbTxt, "Begin Next Round");
    EXPECT_TRUE(fp->keysDisabled);
    EXPECT_EQ(shell->count("putBagAway"), 1);
    // The first number is the score, the 1 is the index of the next round and the last 4 is the
    // bag. It is recorded as the dialog opens, before OK is pressed.
    EXPECT_EQ(shell->count("setProgressPoint 12345 4 1 4"), 1) << "one progress point: the round to play next, the bag";
    EXPECT_EQ(shell->cueCount("Congrats"), 1);
    EXPECT_EQ(callsStartingWith("gameOver"), 0);
    ASSERT_TRUE(fp->roundChildBmp) << "the dialog comes in as a picture";
    EXPECT_EQ(fp->roundChildBmp->parent(), at(fp->roundDlg, {"node_mc"}).get());
    // The live body is kept out of the display tree while its picture moves in, so it cannot take
    // a click yet.
    EXPECT_FALSE(fp->roundChild->parent());
    EXPECT_FALSE(at(fp->roundChild, {"rowTime_mc"})->visible());
    EXPECT_FALSE(at(fp->roundChild, {"rowTotal_mc"})->visible());

    run(600);
    ASSERT_TRUE(revealed()) << "at labE the live dialog takes the picture's place";
    EXPECT_TRUE(at(fp->roundChild, {"rowTime_mc"})->visible());
    EXPECT_TRUE(at(fp->roundChild, {"rowTotal_mc"})->visible()) << "no time bonus: the total row follows at once";
    struct Row {
        const char* row;
        const char *label, *snacks, *points;
    };
    // Each Charlie and each straight is worth 50 points and each move costs 25, hence 50, 100 and
    // -75. The bag row carries no points and the penalty row no snacks, so those fields are empty.
    const Row rows[] = {{"row_mc6", "Previously in Bag", "2", ""}, {"row_mc1", "21s", "3", "400"},
                        {"row_mc2", "5-Card Charlies", "1", "50"}, {"row_mc3", "Straights", "2", "100"},
                        {"row_mc4", "Play the Dealer", "5", "350"}, {"row_mc5", "Card Move Penalty (x3)", "", "-75"}};
    for (const Row& r : rows) {
        EXPECT_EQ(content({r.row, "row_txt"}), r.label) << r.row;
        EXPECT_EQ(content({r.row, "snackNum_txt"}), r.snacks) << r.row;
        EXPECT_EQ(content({r.row, "pointsNum_txt"}), r.points) << r.row;
    }
    // The repeated name is intended: the outer clip is the one that is shown or hidden, and a
    // child of the same name inside it holds the texts.
    EXPECT_EQ(content({"rowTime_mc", "rowTime_mc", "row_txt"}), "Time Bonus");
    EXPECT_EQ(content({"rowTime_mc", "rowTime_mc", "pointsNum_txt"}), "0");
    EXPECT_EQ(content({"rowTotal_mc", "rowTotal_mc", "row_txt"}), "TOTAL");
    EXPECT_EQ(content({"rowTotal_mc", "rowTotal_mc", "snackNum_txt"}), "13");
    EXPECT_EQ(content({"rowTotal_mc", "rowTotal_mc", "pointsNum_txt"}), "825") << "400 + 50 + 100 + 350 - 75";
    EXPECT_EQ(content({"neededNum_txt"}), "9");
    EXPECT_EQ(content({"doggieBagNum_txt"}), "4");
    EXPECT_EQ(content({"gameScoreNum_txt"}), "12,345");
    EXPECT_EQ(content({"pigWeightNum_txt"}), "4");
    EXPECT_TRUE(fp->blinkTimer) << "the pig blinks while the dialog is up";

    press("ok_mBtn");
    EXPECT_FALSE(fp->showingRoundDlg());
    EXPECT_TRUE(fp->interStitial) << "the next round's screen";
    // Round numbers on screen are one above the index, so index 1 reads "Round 2".
    EXPECT_EQ(text(dynamic_cast<rt::TextField*>(at(fp->interStitial, {"roundTxt_mc", "item_txt"}).get())), "Round 2");
    EXPECT_FALSE(fp->blinkTimer);
}

TEST_F(RoundEndTest, ThePenaltyRowCountsFromTwoAndTheRowsTakeTheirKeys) {
    struct Case {
        int penalties;
        bool german;
        const char *label, *points;
    };
    // The count joins the label only when there is more than one move; a single move shows its
    // cost alone, and none shows a plain 0.
    const Case cases[] = {{0, false, "Card Move Penalty", "0"},
                          {1, false, "Card Move Penalty", "-25"},
                          {3, false, "Card Move Penalty (x3)", "-75"},
                          {3, true, "Zugstrafe (3x)", "-75"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.penalties);
        if (fp) freshShell();
        // Only two keys are translated, and the {0} of the first is filled with the number of
        // moves.
        if (c.german) shell->strings = {{"eorCMPN", "Zugstrafe ({0}x)"}, {"eor21s", "21er"}};
        makeEngine();
        toFirstUpCard();
        fp->numwinners = 9;
        fp->roundPenalties = c.penalties;
        fp->endOfDealerPhase();
        // Calling the reveal step directly fills the rows without running the entry animation.
        fp->roundDlgVisible();
        EXPECT_EQ(content({"row_mc5", "row_txt"}), c.label);
        EXPECT_EQ(content({"row_mc5", "pointsNum_txt"}), c.points);
        EXPECT_EQ(content({"row_mc1", "row_txt"}), c.german ? "21er" : "21s");
    }
}

TEST_F(RoundEndTest, ATimeBonusPlaysItsRowBeforeTheTotalRow) {
    for (int bonus : {0, 150}) {
        SCOPED_TRACE(bonus);
        if (fp) freshShell();
        makeEngine();
        toFirstUpCard();
        fp->numwinners = 9;
        // The bonus is written straight into the counter, so the case does not depend on the
        // clock.
        fp->roundTimeBonus = bonus;
        fp->endOfDealerPhase();
        fp->roundDlgVisible();
        auto total = at(fp->roundChild, {"rowTotal_mc"});
        // With 0 there is no time row to play and the total appears at once; with 150 it stays
        // hidden until the time row has come in.
        EXPECT_EQ(total->visible(), bonus == 0) << "the total row waits for the time row's entry";
        EXPECT_EQ(content({"rowTime_mc", "rowTime_mc", "pointsNum_txt"}), std::to_string(bonus));
        run(600);
        EXPECT_TRUE(total->visible());
        // No other row has points in this round, so the total equals the bonus, which proves the
        // time row is part of the sum.
        EXPECT_EQ(content({"rowTotal_mc", "rowTotal_mc", "pointsNum_txt"}), std::to_string(bonus));
    }
}

TEST_F(RoundEndTest, AMissedFirstRoundGetsTheConsolationInItsLanguageFormAndNoCarryOver) {
    shell->language = "de";
    // Eight snacks miss the first quota of 9 by one. Round index 0 is the case where a miss does
    // not end the game, so a progress point is recorded and gameOver is not.
    endRound(0, 8);
    ASSERT_TRUE(fp->showingRoundDlg());
    EXPECT_EQ(fp->roundChild->className(), "eorCLOC");
    EXPECT_EQ(shell->cueCount("Congrats"), 0) << "the consolation plays no cue of its own";
    EXPECT_EQ(callsStartingWith("setProgressPoint"), 1);
    EXPECT_EQ(callsStartingWith("gameOver"), 0);
    run(600);
    // The language picks the dialog's art, but the shell has no translated string for this text,
    // so the English one is shown.
    EXPECT_NE(content({"sub_txt"}).find("Your pig needed 9 snacks, but only got 8."), std::string::npos)
        << content({"sub_txt"});
    press("ok_mBtn");
    ASSERT_TRUE(fp->interStitial);
    fp->interMouseDown();
    // Skipping the screen starts the new-game wait, whose ticks come 1200 ms apart; 3000 ms is
    // enough for the pig's entrance and then the deal.
    run(3000);
    EXPECT_EQ(fp->roundNumber, 1) << "the consolation is the next round";
    EXPECT_EQ(fp->numwinners, 0) << "nothing carries over";
}

TEST_F(RoundEndTest, AKeeperJoinsTheFarmOnceBeforeTheGameOverMessageAndTheWinnerDialogAddsNoSecondPig) {
    endRound(1, 5);
    ASSERT_TRUE(fp->showingRoundDlg());
    EXPECT_EQ(fp->roundChild->className(), "eorK2");
    EXPECT_EQ(shell->keeperCount, 1);
    // The three positions must rise: score recorded, farm updated, message sent. A call that never
    // happened would be -1, so a missing farm update or message fails the comparisons too.
    const int over = position("gameOver " + std::to_string(fp->gameScore));
    const int farm = position("updateFarm");
    const int message = position("sendGameOverMessage 0 keeper 4");
    ASSERT_GE(over, 0);
    EXPECT_LT(over, farm);
    EXPECT_LT(farm, message) << "the message carries the farm with the kept pig";
    EXPECT_TRUE(fp->newGameRequired);
    EXPECT_EQ(shell->cueCount("Congrats"), 1);
    EXPECT_EQ(callsStartingWith("setProgressPoint"), 0);
    run(600);
    EXPECT_EQ(content({"sub_txt"}), "You needed 11 snacks and won 5...");

    // The report arrives while the keeper dialog is up, which does not show it; the flag carries
    // it over to the winner dialog opened by OK.
    fp->showMadeHighScore();
    EXPECT_TRUE(fp->savedMadeHighScore) << "the notice is kept for the winner dialog";
    // The count is taken before the press because earlier steps may have made the same call; only
    // the one added by the winner dialog matters.
    const int hidden = shell->count("showGameElements 0 picture");
    press("ok_mBtn");
    ASSERT_TRUE(fp->isWinnerDlg());
    EXPECT_EQ(shell->count("updateFarm"), 1) << "the winner dialog appends no second pig";
    EXPECT_EQ(callsStartingWith("gameOver"), 1);
    EXPECT_TRUE(at(fp->roundChild, {"notice_txt"})->visible());
    EXPECT_FALSE(fp->cardSprites[52]->visible());
    EXPECT_EQ(shell->cueCount("keeper"), 1);
    EXPECT_EQ(shell->count("attachPigFace"), 1);
    EXPECT_EQ(shell->count("showGameElements 0 picture"), hidden + 1)
        << "the game's pieces hide under the winner, their picture left in their place";
    auto node = std::dynamic_pointer_cast<rt::Container>(at(fp->roundChild, {"node_mc"}));
    ASSERT_TRUE(node && node->numChildren() == 1);
    EXPECT_EQ(node->getChildAt(0)->className(), "ribWhite") << "weight 4: the white picture";
    EXPECT_EQ(content({"hdr_txt"}), "You won Entry Ribbon!");
    EXPECT_EQ(content({"weightNum_txt"}), "4");
}

TEST_F(RoundEndTest, TheRibbonIsNamedByItsKeyInTheJudgesTexts) {
    // The ribbon's name is looked up first and then put into the sentence. The header has a
    // translation, the longer text has none, so its English form carries the translated name.
    shell->strings = {{"ribbonClr5", "Blaues Band"}, {"wdhdr_txt", "Du gewinnst das {0}!"}};
    toWinner(152);
    EXPECT_EQ(content({"hdr_txt"}), "Du gewinnst das Blaues Band!");
    EXPECT_EQ(content({"sub_txt"}),
              "The livestock judges have awarded your pig Blaues Band! What a fine addition to your farm!");
    auto node = std::dynamic_pointer_cast<rt::Container>(at(fp->roundChild, {"node_mc"}));
    ASSERT_TRUE(node && node->numChildren() == 1);
    EXPECT_EQ(node->getChildAt(0)->className(), "ribBlue");
}

TEST_F(RoundEndTest, AFirstPigShowsOnlyContinueWhichBecomesMyFarmAndOpensTheFarm) {
    toWinner();
    ASSERT_TRUE(fp->showFarmContinueButton);
    EXPECT_EQ(caption("farm_mBtn"), "Continue");
    for (const char* hidden : {"playAgain_mBtn", "leaders_mBtn", "mainMenu_mBtn"}) EXPECT_FALSE(buttonShown(hidden)) << hidden;
    run(600);
    // One press does two things: it swaps the lone Continue for the full button set and opens the
    // farm over the dialog.
    press("farm_mBtn");
    EXPECT_FALSE(fp->showFarmContinueButton);
    EXPECT_EQ(caption("farm_mBtn"), "My Farm");
    for (const char* shown : {"playAgain_mBtn", "leaders_mBtn", "mainMenu_mBtn"}) EXPECT_TRUE(buttonShown(shown)) << shown;
    EXPECT_EQ(shell->count("onShowFarm Keeper"), 1);
    EXPECT_TRUE(fp->isWinnerDlg()) << "the dialog stays under the farm";
    // Playing again hands the score to the host page, closes the dialog and starts over at the
    // first round.
    press("playAgain_mBtn");
    EXPECT_EQ(shell->count("submitScore"), 1);
    EXPECT_FALSE(fp->showingRoundDlg());
    ASSERT_TRUE(fp->interStitial);
    EXPECT_EQ(text(dynamic_cast<rt::TextField*>(at(fp->interStitial, {"roundTxt_mc", "item_txt"}).get())), "Round 1");
}

TEST_F(RoundEndTest, TheWinnerDialogsButtonSetsAndTheFairSwitch) {
    struct Case {
        const char* what;
        bool feature, newFair, switchFair, userName;
        int fairBefore;
        bool continueToFarm, continueToFair;
        int fairAfter;
        bool leaders;
    };
    // A completed feature takes precedence over a new fair and leaves the fair alone at 1. Without
    // either, the switch moves on by one: 2 becomes 3, and 3 wraps to 0. The leaderboard button
    // needs both a user name and the plain layout.
    const Case cases[] = {
        {"a completed feature", true, false, false, true, 1, true, false, 1, false},
        {"a new fair", false, true, false, true, 1, false, true, 3, false},
        {"a feature and a new fair: the feature wins", true, true, false, true, 1, true, false, 1, false},
        {"neither, the fair rotates", false, false, true, true, 2, false, false, 3, true},
        {"neither, the last fair wraps to the first", false, false, true, true, 3, false, false, 0, true},
        {"neither, a guest has no leaderboard", false, false, false, false, 1, false, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshShell();
        // Five pigs already on the farm keep the first-pig layout out of these cases; with a first
        // pig, Continue would show whatever the flags say.
        shell->farmPigs = 5;
        shell->newFeature = c.feature;
        shell->newFair = c.newFair;
        shell->switchFair = c.switchFair;
        shell->userName = c.userName;
        shell->fair = c.fairBefore;
        toWinner();
        EXPECT_EQ(static_cast<bool>(fp->showFarmContinueButton), c.continueToFarm);
        EXPECT_EQ(static_cast<bool>(fp->showFarmLocationButton), c.continueToFair);
        EXPECT_EQ(shell->fair, c.fairAfter) << "the fair switches as the dialog opens";
        // The plain layout is the one without Continue: play again and main menu are offered from
        // the start.
        const bool plain = !c.continueToFarm && !c.continueToFair;
        EXPECT_EQ(buttonShown("playAgain_mBtn"), plain);
        EXPECT_EQ(buttonShown("mainMenu_mBtn"), plain);
        EXPECT_EQ(buttonShown("leaders_mBtn"), c.leaders);
        run(600);
        press("farm_mBtn");
        EXPECT_EQ(shell->count("showMap"), c.continueToFair ? 1 : 0);
        EXPECT_EQ(shell->count("onShowFarm Keeper"), c.continueToFair ? 0 : 1) << "the map, not the farm, after a new fair";
        if (!plain) {
            EXPECT_TRUE(buttonShown("leaders_mBtn")) << "after Continue the leaderboard shows whoever plays";
        }
        if (plain) {
            press("mainMenu_mBtn");
            EXPECT_EQ(shell->count("goMenu"), 1);
        }
        // Runs the callback the map leaves with the shell, as closing the map would, to show that
        // coming back does not add the pig a second time.
        if (c.continueToFair && shell->mapDismissed) shell->mapDismissed();
        EXPECT_EQ(shell->count("updateFarm"), 1);
        // Dropping the engine here matters for the next case: with fp empty, endRound keeps the
        // shell settings made at the top of the loop.
        fp.reset();
    }
}

TEST_F(RoundEndTest, TheHighScoreNoticeShowsOnTheWinnerDialogAndIsDroppedOnOthers) {
    toWinner();
    EXPECT_FALSE(at(fp->roundChild, {"notice_txt"})->visible()) << "no report, no notice";
    fp->showMadeHighScore();
    EXPECT_TRUE(at(fp->roundChild, {"notice_txt"})->visible()) << "shown at once on the winner dialog";

    // Nine snacks meet the first quota, so this is a next-round dialog, which has no later winner
    // dialog to keep the report for.
    endRound(0, 9);
    fp->showMadeHighScore();
    EXPECT_FALSE(fp->savedMadeHighScore) << "a next-round dialog keeps nothing";
    endRound(1, 5);
    EXPECT_FALSE(fp->savedMadeHighScore) << "the keeper dialog starts without a notice";
}

TEST_F(RoundEndTest, FlatteningShowsThePictureUntilTheEntryEndsAndIsDroppedForGoodWithoutItsHolder) {
    shell->flatten = true;
    toWinner();
    ASSERT_TRUE(fp->roundDlgBmp);
    EXPECT_EQ(fp->roundDlgBmp->parent(), at(fp->roundDlg, {"winNull_mc"}).get());
    // The winner body is hidden in place under its picture, unlike the round dialogs, whose body
    // is taken out of the tree until the reveal.
    EXPECT_FALSE(fp->roundChild->visible());
    run(600);
    EXPECT_FALSE(fp->roundDlgBmp);
    EXPECT_TRUE(fp->roundChild->visible());
    EXPECT_TRUE(shell->flatten);

    // The pig holds a plain pointer to the engine, so it is cleared before the engine goes. The
    // shell itself is kept: with fp empty, endRound builds on it, and flatten is still true when
    // the second dialog finds no holder.
    shell->pig.setEngine(nullptr);
    fp.reset();
    shell->language = "de";  // this nest has no winNull_mc
    toWinner();
    EXPECT_FALSE(fp->roundDlgBmp);
    EXPECT_TRUE(fp->roundChild->visible());
    EXPECT_FALSE(shell->flatten) << "flattening is dropped for the rest of the run";
}

TEST_F(RoundEndTest, ARunawayFollowsItsAnimationAndAnAdWaitsWithTheScoreReportedOnce) {
    // The same miss, 5 of 11 at round index 1, keeps the pig in the keeper test; three pigs on the
    // farm turn it into a runaway.
    shell->farmPigs = 3;
    // Holds the animation open until finishRunAway is called, so the state in between can be
    // checked.
    shell->runAwayAtOnce = false;
    endRound(1, 5);
    EXPECT_EQ(shell->count("pigRunAway"), 1);
    EXPECT_EQ(shell->runawayCount, 1);
    EXPECT_FALSE(fp->showingRoundDlg()) << "the dialog waits for the animation";
    EXPECT_EQ(callsStartingWith("gameOver"), 0);
    shell->finishRunAway();
    ASSERT_TRUE(fp->showingRoundDlg());
    EXPECT_EQ(fp->roundChild->className(), "eorL");
    EXPECT_EQ(shell->count("sendGameOverMessage 0 lost 4"), 1);
    EXPECT_EQ(shell->count("updateFarm"), 0);
    EXPECT_FALSE(fp->blinkTimer) << "the pig is gone: no blinking";
    run(600);
    EXPECT_NE(content({"sub_txt"}).find("Your pig was starved and ran away!"), std::string::npos);
    EXPECT_NE(content({"sub_txt"}).find("He needed 11 snacks, but only got 5."), std::string::npos);
    press("farm_mBtn");
    EXPECT_EQ(shell->count("onShowFarm "), 1);
    // Toggling only hides and shows the dialog; it stays open, and its OK still works afterwards.
    fp->toggleRoundDlg(false);
    EXPECT_FALSE(fp->roundDlg->visible());
    fp->toggleRoundDlg(true);

    shell->adDue = true;
    press("ok_mBtn");
    EXPECT_EQ(shell->count("submitScore"), 1);
    EXPECT_EQ(shell->count("startAd"), 1);
    EXPECT_TRUE(fp->showingRoundDlg()) << "the dialog stays while the ad plays";
    press("ok_mBtn");
    EXPECT_EQ(shell->count("startAd"), 1) << "a second press while the ad plays starts nothing";
    // The ad is made due again on purpose. If the continued step asked once more, a second ad
    // would start here and the count would show it.
    shell->adDue = true;
    shell->finishAd();
    EXPECT_EQ(shell->count("startAd"), 1) << "the step after the ad asks for no second ad";
    EXPECT_EQ(shell->count("submitScore"), 1) << "the score goes to the host page once";
    EXPECT_FALSE(fp->showingRoundDlg());
    EXPECT_TRUE(fp->interStitial);
    EXPECT_TRUE(fp->newGameRequired);
}

TEST_F(RoundEndTest, AGameEndWaitsForTheNameEntryAndIsDoneOnce) {
    // A farmer still on the default name is asked for one first, and the whole end of the game,
    // score, farm and message, waits behind that entry.
    shell->defaultName = true;
    endRound(1, 5);
    EXPECT_EQ(shell->count("showChangeFarmerName"), 1);
    EXPECT_FALSE(fp->showingRoundDlg());
    EXPECT_EQ(callsStartingWith("gameOver"), 0) << "nothing is recorded before the name";
    EXPECT_EQ(shell->count("updateFarm"), 0);
    EXPECT_TRUE(fp->keysDisabled);
    shell->finishNameEntry();
    ASSERT_TRUE(fp->showingRoundDlg());
    EXPECT_EQ(fp->roundChild->className(), "eorK2");
    EXPECT_EQ(callsStartingWith("gameOver"), 1);
    EXPECT_EQ(shell->count("updateFarm"), 1);
    // The end of the entry is reported twice; the bookkeeping must run for the first report only,
    // or the pig and the score would be recorded again.
    shell->finishNameEntry();
    EXPECT_EQ(callsStartingWith("gameOver"), 1) << "a second end of the entry changes nothing";
    EXPECT_EQ(shell->count("showChangeFarmerName"), 1) << "the name is not asked again";
    fp->cancelControllers();
    EXPECT_EQ(shell->count("updateFarm"), 1) << "teardown after the dialog opened adds nothing";
}

TEST_F(RoundEndTest, AGameEndPendingAtTeardownOrQuitCompletesFirst) {
    for (bool forced : {false, true}) {
        SCOPED_TRACE(forced ? "a forced new game" : "teardown");
        freshShell();
        shell->defaultName = true;
        endRound(1, 5);
        ASSERT_TRUE(fp->nameEntryPending);
        // Both ways out must finish the pending game end before anything is dropped: the score,
        // the kept pig and the message are recorded, but no dialog opens.
        if (forced)
            fp->forceNewGame();
        else
            fp->cancelControllers();
        EXPECT_FALSE(fp->nameEntryPending);
        EXPECT_EQ(callsStartingWith("gameOver"), 1) << "no finished game stays resumable";
        EXPECT_EQ(shell->count("updateFarm"), 1) << "no kept pig is lost";
        EXPECT_EQ(shell->count("sendGameOverMessage 0 keeper 4"), 1);
        EXPECT_TRUE(fp->newGameRequired);
        // The entry's callback can still arrive after the game end was completed; it has to find
        // nothing pending and record nothing more.
        shell->finishNameEntry();
        EXPECT_FALSE(fp->showingRoundDlg()) << "the entry's late end opens nothing";
        EXPECT_EQ(callsStartingWith("gameOver"), 1);
        fp.reset();
    }
}

TEST_F(RoundEndTest, MissingDialogArtGoesOnAsTheDialogsButtonWould) {
    shell->missing = {"eorNest"};
    // A met quota without its dialog goes straight on to the step behind OK, with the progress
    // point still recorded.
    endRound(0, 9);
    EXPECT_FALSE(fp->showingRoundDlg());
    EXPECT_EQ(callsStartingWith("setProgressPoint"), 1);
    EXPECT_TRUE(fp->interStitial) << "the next round's screen comes all the same";
    freshShell();
    // Both nests are missing, so the keeper dialog and the winner dialog after it are each passed
    // over. The chain still updates the farm, submits the score and reaches a new game.
    shell->missing = {"eorNest", "winnerNest"};
    endRound(1, 5);
    EXPECT_EQ(shell->count("updateFarm"), 1);
    EXPECT_EQ(shell->count("submitScore"), 1);
    EXPECT_TRUE(fp->interStitial) << "a new game";
    EXPECT_TRUE(fp->newGameRequired);
    bool warned = false;
    // The warning may be on any line of the log, so the matches are gathered with or.
    for (auto& l : log.lines) warned |= l.find("no eorNest") != std::string::npos;
    EXPECT_TRUE(warned);
}

}  // namespace
