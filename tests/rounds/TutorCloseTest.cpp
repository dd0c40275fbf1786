// Closing the tutorial in every state, and the player's own input: after
// the close nothing of the tutorial remains on screen or fires in a minute
// of clock; the system pointer, the mouse capture and the game's bag are
// as before. A demonstration that can never place still runs its step.
#include "TutorFixture.h"

namespace roundtest {
namespace {

class TutorClose : public TutorTest {
protected:
    // A step whose Next the player leaves alone.
    int stopAt = -1;
    // Plays the script (Next pressed when shown) until the state is reached.
    template <class F>
    bool playUntil(F reached, int ms = 120000) {
        return testsupport::pumpUntil(reached, [this] {
            if (nextShown() && tutor->stepsRun < 33 && tutor->stepsRun != stopAt)
                tutor->onTutorNext();
            else
                runtime.advance(10);
        }, ms / 10);
    }
    // What must hold after a close, checked over a minute of clock.
    void expectNothingLeft(const std::string& state) {
        SCOPED_TRACE(state);
        EXPECT_TRUE(tutor->alldone);
        EXPECT_EQ(shell->endTutorCalls, 1);
        auto cues = shell->cues;
        auto throws = shell->throws;
        auto piles = tutor->cardPiles;
        int deals = shell->vendor.deals;
        long long score = tutor->gameScore;
        // The shell drops the engine at the next frame; its cards stay for
        // the check.
        std::vector<rt::Point> where;
        for (auto& c : tutor->cardSprites) where.push_back(c->getPosition());
        run(60000);
        EXPECT_EQ(shell->cues, cues) << "no cue after the close (no Deal from a late flight)";
        EXPECT_EQ(shell->throws, throws);
        EXPECT_EQ(tutor->cardPiles, piles);
        EXPECT_EQ(tutor->gameScore, score);
        EXPECT_EQ(shell->vendor.deals, deals);
        for (size_t i = 0; i < where.size(); ++i) {
            EXPECT_EQ(tutor->cardSprites[i]->getPosition().x, where[i].x) << "card " << i;
            EXPECT_EQ(tutor->cardSprites[i]->getPosition().y, where[i].y) << "card " << i;
        }
        // Only the card table the test shell keeps is left on the application.
        for (int i = 0; i < app->numChildren(); ++i) {
            auto c = app->getChildAt(i);
            EXPECT_TRUE(c.get() == shell->tableClip.get() || c.get() == app->display.get())
                << "left on screen: child " << i << " " << c->name();
        }
        EXPECT_FALSE(tutor->fakeCursor);
        EXPECT_FALSE(tutor->fcBackup);
        EXPECT_TRUE(tutor->dealObjs.empty());
        EXPECT_TRUE(app->systemCursorShown());
        EXPECT_EQ(app->getCapture(), nullptr);
        EXPECT_EQ(shell->bag, 5);
        EXPECT_FALSE(tutor->tutorDlg && tutor->tutorDlg->parent());
        EXPECT_FALSE(tutor->strtBanner);
        EXPECT_FALSE(tutor->playDealerParent);
    }
};

TEST_F(TutorClose, CloseInEveryStateLeavesNothingBehind) {
    const struct {
        const char* state;
        std::function<bool(fpTutor&)> reached;
    } states[] = {
        {"before the deal", [](fpTutor&) { return true; }},
        {"first text", [](fpTutor& t) { return t.stepsRun == 1; }},
        {"queued", [](fpTutor& t) { return t.stepsRun == 6 && !t.dealObjs.empty(); }},
        {"mid-flight", [](fpTutor& t) { return t.activeObj && t.activeObj->whichStep == 5 && t.stepsRun == 5; }},
        {"a card in flight", [](fpTutor& t) { return t.cardSprites[4]->isFlying() && t.stepsRun == 6; }},
        {"mid-drag",
         [](fpTutor& t) { return t.activeObj && t.activeObj->callback == &fpTutor::dragToOtherDone && t.activeObj->whichStep == 4; }},
        {"straight banner", [](fpTutor& t) { return static_cast<bool>(t.strtBanner); }},
        {"key down", [](fpTutor& t) { return t.keyAnimObj && t.cardPiles[13] == 0; }},
        {"dealer waiting", [](fpTutor& t) { return t.playDealerOpen && !t.playingDealerTimer; }},
        {"resolution", [](fpTutor& t) { return t.playingDealerState >= fpClient::PLAYINGDEALERSTATE_RESOLVE2; }},
        {"last text", [](fpTutor& t) { return t.stepsRun == 34; }},
    };
    for (const auto& s : states) {
        SCOPED_TRACE(s.state);
        freshBoard();
        shell->bag = 5;
        makeTutor();
        if (std::string(s.state) != "before the deal") {
            ASSERT_TRUE(playUntil([&] {
                if (tutor->stepsRun == 33 && tutor->playDlrButton && tutor->playDlrButton->isEnabled())
                    tutor->doPlayDealer();
                return s.reached(*tutor);
            }));
        }
        if (std::string(s.state) == "resolution" || std::string(s.state) == "last text") {
            EXPECT_GT(tutor->numwinners, 4);
        }
        tutor->onTutorClose();
        expectNothingLeft(s.state);
    }
}

// The player presses a card (it takes the capture) and clicks an empty
// pile's place; the close still leaves the capture free and the script,
// left alone, still ends.
TEST_F(TutorClose, ThePlayersInputChangesTheCourseButTheScriptEnds) {
    shell->bag = 5;
    makeTutor();
    ASSERT_TRUE(playUntil([&] { return tutor->stepsRun == 7; }));
    // Pile 1 is empty after the 21: the player's click places the up card.
    ASSERT_TRUE(tutor->hands[0]->cards.empty());
    int slot = tutor->currDealerCard;
    tutor->onHandAction(fpClientBase::kPileSpriteBase + 0);
    EXPECT_EQ(tutor->cardPiles[static_cast<size_t>(slot)], 0);
    // Keys stay off; a card click moves nothing.
    tutor->onKey("2");
    tutor->onCardAction(fpClientBase::kCardSpriteBase + 1, true, true);
    EXPECT_EQ(tutor->hands[1]->cards.size(), 2u);
    // The script goes on and reaches its end with Next pressed.
    ASSERT_TRUE(playUntil([&] { return tutor->stepsRun == 33; }));
    tutor->doPlayDealer();
    ASSERT_TRUE(playUntil([&] { return tutor->stepsRun == 34; }, 60000));
    // A press on a card holds the capture; the close gives it back.
    auto& c = tutor->cardSprites[static_cast<size_t>(tutor->hands[1]->cards.front())];
    auto p = app->display->localToGlobal(c->getPosition());
    runtime.stage().inputMouseDown(p.x + 5, p.y + 5);
    EXPECT_NE(app->getCapture(), nullptr);
    tutor->onTutorNext();
    expectNothingLeft("after the player's input");
}

// The player spends the dealer phase's one placement: the step-30 pointer
// can never place, ends unplaced, and the script still reaches its end.
TEST_F(TutorClose, ADemonstrationThatCannotPlaceRunsItsStep) {
    makeTutor();
    stopAt = 28;
    ASSERT_TRUE(playUntil([&] { return tutor->stepsRun == 28 && tutor->playDealerOpen; }));
    stopAt = -1;
    // The player's placement (the king busts pile 2, which clears).
    int slot = tutor->currDealerCard;
    ASSERT_TRUE(tutor->handleDealToHand(1));
    EXPECT_NE(tutor->cardPiles[static_cast<size_t>(slot)], fpClient::CARDPILE_DEALER);
    EXPECT_FALSE(tutor->handleDealToHand(0)) << "one placement in the dealer phase";
    EXPECT_TRUE(tutor->placementSpent());
    ASSERT_TRUE(playUntil([&] { return tutor->stepsRun == 33; }));
    EXPECT_EQ(tutor->unplacedDemos, 1);
    EXPECT_EQ(log.count("cannot place"), 1);
    tutor->doPlayDealer();
    ASSERT_TRUE(playUntil([&] { return tutor->stepsRun == 34; }, 60000));
}

// An end before the deal (teardown, a lost connection) puts back the game's
// own bag, never the zero the deal would have written.
TEST_F(TutorClose, TheBagCountIsTheOneFoundAtConstruction) {
    shell->bag = 7;
    makeTutor();
    run(100);
    tutor->cancelControllers();
    EXPECT_EQ(shell->bag, 7);
    freshBoard();
    shell->bag = 7;
    makeTutor();
    run(1500);
    EXPECT_EQ(shell->bag, 0) << "the tutorial pig's snacks never go into a bag";
    app->hideSystemCursor();
    tutor.reset();
    EXPECT_TRUE(app->systemCursorShown()) << "the destructor shows the system pointer too";
}

}  // namespace
}  // namespace roundtest
