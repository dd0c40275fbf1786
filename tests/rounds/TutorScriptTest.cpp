// The tutorial's whole script on the manual clock, Next pressed whenever it
// shows: one row per step against the stacked deck's course, the dealer's
// box, the closing text, and the same trace from a second run.
#include "TutorFixture.h"
#include "farm/movieController.h"

namespace roundtest {
namespace {

struct StepRow {
    int step;
    long long score;
    int snacks;
    std::string labels;  // piles 1-4, "-" for an empty pile
    std::string cardsLeft, need, have;
    int textKey;  // the box shows "tutor" + this
};

class TutorScript : public TutorTest {
protected:
    // One line per step as it begins, with the state the steps before it left.
    std::vector<std::string> trace;
    std::map<int, std::string> rowAt;
    std::map<int, std::vector<std::string>> cuesAt;

    std::string rowNow() {
        std::ostringstream s;
        s << tutor->stepsRun << " score " << tutor->gameScore << " snacks " << tutor->numwinners << " piles " << label(1)
          << "," << label(2) << "," << label(3) << "," << label(4) << " left " << text(hud("cardsLeftNum_txt"))
          << " need " << text(hud("needNumber_txt")) << " have " << text(hud("haveNumber_txt"));
        return s.str();
    }
    // What the box's body shows for a text written as HTML.
    std::string shown(const std::string& html) {
        auto box = shell->art->createClip("tutorial");
        auto* f = dynamic_cast<rt::TextField*>(
            fpClientBase::childOf(fpClientBase::childOf(box, "tutorial_mc"), "body_txt").get());
        if (!f) return "<no field>";
        mApp::setTextField2(f, html);
        return f->text();
    }
    // Runs the script to its end, pressing Next whenever it shows (OK last).
    void playThrough() {
        makeTutor();
        int seen = -1;
        size_t cues = 0;
        for (int t = 0; t < 180000 && shell->endTutorCalls == 0; t += 10) {
            if (tutor->stepsRun != seen && tutor->stepsRun > 0) {
                seen = tutor->stepsRun;
                std::string row = rowNow();
                rowAt[seen] = row;
                trace.push_back(row + " box " + boxText());
                cuesAt[seen] = std::vector<std::string>(shell->cues.begin() + static_cast<long>(cues), shell->cues.end());
                cues = shell->cues.size();
            }
            // Next when it shows; the player's part, OK on the dealer's box
            // once it is enabled.
            if (!testsupport::pressWhatTheTutorialShows(*tutor)) runtime.advance(10);
        }
    }
};

TEST_F(TutorScript, TheWholeScriptFollowsTheStackedDecksCourse) {
    shell->bag = 3;
    playThrough();
    ASSERT_EQ(shell->endTutorCalls, 1) << "the script never ended; last: " << trace.back();
    EXPECT_EQ(tutor->stepsRun, 34);
    EXPECT_TRUE(tutor->alldone);
    EXPECT_EQ(tutor->unplacedDemos, 0);
    // The text of each step's key.
    const int keyOfStep[35] = {0, 1, 2, 3, 4, 4, 4, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7, 7,
                               8, 8, 8, 8, 8, 8, 9, 9, 9, 10, 10, 11, 11, 11, 12, 13, 14};
    // Each row: the state as the step begins, left by the steps before it.
    const std::vector<StepRow> rows = {
        {1, 0, 0, "1/11,6,5,9", "16", "12", "0", 1},
        {5, 0, 0, "1/11,6,5,9", "16", "12", "0", 4},
        {6, 100, 1, "1/11,6,5,9", "15", "11", "0", 4},
        {7, 100, 1, "-,16,5,9", "14", "11", "0", 5},
        {9, 175, 2, "-,-,-,9", "14", "10", "0", 6},
        {11, 175, 2, "7,-,-,9", "13", "10", "0", 6},
        {13, 225, 3, "7,8,6,9", "11", "9", "0", 7},
        {18, 275, 4, "-,8,6,9", "7", "8", "0", 8},
        {24, 275, 4, "20,18,16,19", "2", "8", "0", 9},
        {26, 275, 4, "-,18,16,19", "1", "8", "0", 9},
        {28, 275, 4, "10,18,16,19", "0", "8", "0", 10},
        {31, 275 + tutor->roundTimeBonus, 4, "20,18,16,19", "0", "8", "0", 11},
        {34, 675 + tutor->roundTimeBonus, 11, "20,18,16,19", "0", "1", "0", 14},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE("step " + std::to_string(r.step));
        ASSERT_TRUE(rowAt.count(r.step));
        std::ostringstream want;
        want << r.step << " score " << r.score << " snacks " << r.snacks << " piles " << r.labels << " left "
             << r.cardsLeft << " need " << r.need << " have " << r.have;
        EXPECT_EQ(rowAt[r.step], want.str());
        EXPECT_EQ(r.textKey, keyOfStep[r.step]);
    }
    ASSERT_EQ(trace.size(), 34u);
    for (int s = 1; s <= 34; ++s) {
        SCOPED_TRACE("step " + std::to_string(s));
        EXPECT_EQ(trace[static_cast<size_t>(s - 1)].rfind(std::to_string(s) + " ", 0), 0u);
        std::string box = trace[static_cast<size_t>(s - 1)].substr(trace[static_cast<size_t>(s - 1)].find(" box ") + 5);
        EXPECT_EQ(box, shown(tutor->tutorText(keyOfStep[s])));
    }
    // The time bonus was paid, the clock having run from the first probe.
    EXPECT_GT(tutor->roundTimeBonus, 0);
    EXPECT_LE(tutor->roundTimeBonus, 350);
    // Cues: a click per pointer (the drag's pick-up too), never at the drop.
    EXPECT_EQ(shell->cueCount("CardFlick"), 13);
    EXPECT_EQ(shell->cueCount("Straight"), 1);
    EXPECT_EQ(shell->cueCount("TwentyOne"), 3);  // two 21s and the charlie
    EXPECT_EQ(shell->cueCount("FiveCardChar"), 0);
    EXPECT_EQ(shell->cueCount("Bust1"), 1);
    EXPECT_EQ(shell->cueCount("Warning"), 0);
    EXPECT_EQ(shell->cueCount("Dialog"), 1);
    EXPECT_EQ(shell->oinks, 0);
    EXPECT_EQ(shell->boardLooks, 0);
    // Eleven snacks, each its own throw, none into a bag; the game's bag back.
    EXPECT_EQ(shell->throws.size(), 11u);
    for (auto& t : shell->throws) EXPECT_EQ(t, std::make_pair(0, 1));
    EXPECT_EQ(tutor->playDealerWins, 4);
    EXPECT_EQ(shell->bag, 3);
    EXPECT_TRUE(app->systemCursorShown());
    // Nothing saved or reported.
    EXPECT_EQ(shell->beginGameMessages, 0);
    EXPECT_EQ(shell->count("gameOver 0"), 0);
    EXPECT_FALSE(tutor->getRoundInProgress(false));
}

TEST_F(TutorScript, TheBoxTextsAndButtonsFollowTheScript) {
    makeTutor();
    run(1300);
    ASSERT_TRUE(tutor->tutorDlg);
    auto box = tutor->tutorDlg;
    EXPECT_EQ(box->parent(), app.get());
    EXPECT_EQ(boxText(), shown(tutor->tutorText(1)));
    EXPECT_TRUE(nextShown());
    // One click, one step; the box made once and never hidden.
    tutor->onTutorNext();
    EXPECT_EQ(tutor->stepsRun, 2);
    tutor->onTutorNext();
    tutor->onTutorNext();
    EXPECT_EQ(tutor->stepsRun, 4);
    tutor->onTutorNext();
    EXPECT_EQ(tutor->stepsRun, 5);
    EXPECT_FALSE(tutor->tutorNext->getVisible());
    // Next is hidden during a demonstration: a press does nothing.
    tutor->onTutorNext();
    EXPECT_EQ(tutor->stepsRun, 5);
    EXPECT_TRUE(tutor->tutorDlg->visible());
    EXPECT_EQ(tutor->tutorDlg, box) << "made once";
    EXPECT_EQ(shell->count("localizeButton tutnext_mBtn"), 1);
    EXPECT_EQ(shell->count("localizeButton tutcloseX_mBtn"), 1);
}

// The box's clip stops itself on "e": the entry's end comes as the
// label shows, once, though the playhead never moves past it.
TEST_F(TutorScript, TheBoxsEntryEndsAsItStopsOnItsRestLabel) {
    makeTutor();
    run(1300);
    ASSERT_TRUE(tutor->tutorDlg && tutor->tutorDlgController);
    const int rest = tutor->tutorDlgController->findLabel("e");
    ASSERT_GT(rest, 1);
    run(1000);
    EXPECT_EQ(tutor->tutorDlg->currentFrame(), rest);
    EXPECT_EQ(tutor->boxEntryEnds, 1);
    tutor->onTutorNext();
    run(1000);
    EXPECT_EQ(tutor->boxEntryEnds, 1) << "the box enters once";
}

TEST_F(TutorScript, TheDealerBoxWaitsWithItsButtonOffUntilTheLastStep) {
    makeTutor();
    for (int t = 0; t < 120000 && tutor->stepsRun < 29; t += 10) {
        if (nextShown() && tutor->stepsRun < 28) {
            tutor->onTutorNext();
            continue;
        }
        runtime.advance(10);
        if (tutor->stepsRun == 28 && tutor->playDealerOpen) break;
    }
    ASSERT_EQ(tutor->stepsRun, 28);
    ASSERT_TRUE(tutor->playDlrButton);
    EXPECT_FALSE(tutor->playDlrButton->isEnabled());
    EXPECT_TRUE(shell->marked.empty()) << "the tutorial's dealer button is not registered";
    EXPECT_FALSE(hud("timer_txt")->visible());
    // Steps 29 to 32 pass with the box up; 33 enables the button.
    while (tutor->stepsRun < 33) {
        if (nextShown()) tutor->onTutorNext();
        else runtime.advance(10);
    }
    EXPECT_TRUE(tutor->playDlrButton->isEnabled());
    EXPECT_FALSE(nextShown());
    EXPECT_EQ(text(table("v1_txt")), "20");
}

// On phones the box and the pointer stand above the dealer's nest while the
// steps go on; at the player's turn the nest comes to the top.
// The box keeps its text in view at the player's turn too: the art leaves
// the dealer's OK free of it (on the phone table the two stand apart).
TEST_F(TutorScript, OnPhonesTheBoxStandsAboveTheDealersNestToThePlayersTurn) {
    shell->phone = true;
    makeTutor();
    auto above = [&](const std::shared_ptr<rt::DisplayObject>& a, const std::shared_ptr<rt::DisplayObject>& b) {
        return app->getChildIndex(a.get()) > app->getChildIndex(b.get());
    };
    for (int t = 0; t < 120000 && !(tutor->playDealerOpen && tutor->stepsRun >= 29); t += 10) {
        if (nextShown())
            tutor->onTutorNext();
        else
            runtime.advance(10);
    }
    ASSERT_TRUE(tutor->playDealerParent);
    EXPECT_TRUE(above(tutor->tutorDlg, tutor->playDealerParent));
    while (tutor->stepsRun < 33) {
        if (nextShown())
            tutor->onTutorNext();
        else
            runtime.advance(10);
        if (tutor->fakeCursor) {
            EXPECT_TRUE(above(tutor->fakeCursor, tutor->playDealerParent)) << "step " << tutor->stepsRun;
        }
    }
    EXPECT_TRUE(tutor->playDlrButton->isEnabled());
    EXPECT_TRUE(above(tutor->tutorDlg, tutor->playDealerParent)) << "the box stays on top at step 33";
}

TEST_F(TutorScript, TheClosingTextRelabelsNext) {
    shell->strings["tutnext_mBtnOK"] = "Fertig";
    shell->strings["tutor14"] = "Jetzt geht es los!";
    makeTutor();
    run(1300);
    tutor->myEndTutor();
    EXPECT_EQ(boxText(), "Jetzt geht es los!");
    EXPECT_EQ(tutor->tutorCallback, &fpTutor::realEndTutor);
    tutor->onTutorNext();
    EXPECT_EQ(shell->endTutorCalls, 1);
    EXPECT_TRUE(tutor->alldone);
}

TEST_F(TutorScript, ASecondRunGivesTheSameTrace) {
    playThrough();
    auto first = trace;
    auto firstCues = shell->cues;
    freshBoard();
    trace.clear();
    rowAt.clear();
    playThrough();
    EXPECT_EQ(trace, first);
    EXPECT_EQ(shell->cues, firstCues);
}

}  // namespace
}  // namespace roundtest
