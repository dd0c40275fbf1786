#pragma once
// fpTutor: the round engine of the scripted tutorial. It plays one round,
// round 0, on a stacked deck, over the live engine's board, dealing,
// placing, scoring and dealer phase, with the tutorial's differences: a
// 70 s clock that never runs out and never shows below 5, no keys and no
// dragging for the player, every snack its own throw, a quota of 12, and
// nothing saved or reported.
//
// A script of steps shows texts in the tutorial box; a step either arms the
// box's Next button or starts a demonstration (a fake pointer clicks a
// pile or drags a card, or a key is shown pressed) that places a card
// through the engine's own placement and then runs the next step.
//
// The class body is split by concern; each block names the source file of
// its bodies (docs/rounds.md, "The tutorial"). Once the tutorial ends
// (alldone), every step, flight report and demonstration frame does
// nothing, and every timer, controller and clip it made is gone.
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Geometry.h"
#include "rounds/fpClient.h"

class fpTutor : public fpClient {
public:
    // ================= engine, deck and clock (fpTutorEngine.cpp) =================
    static constexpr int MIN_WINNERS_TO_CONTINUE = 12;
    // The stacked deck, slot by slot: 0-51 the deck in dealing order, 52
    // and 53 the dealer's two cards.
    static const std::array<int, NUMCARDSPRITES> kStackedDeck;

    fpTutor(RoundShell& shell, std::string game);
    ~fpTutor() override;

    std::array<int, NUMCARDSPRITES> stackedDeck = kStackedDeck;
    // Set by the script: the next clock tick opens the dealer phase.
    bool readyForPlayDealer = false;
    // The tutorial is ending: steps, flight reports and frames do nothing.
    bool alldone = false;
    std::unique_ptr<mTimer> dealTimer;

    void initGame();
    void shuffle();
    void startNewGame();
    bool nextDealerCard();
    void beginTimer();
    void timerPopped(double now) override;
    void beginPlayDealer();
    // Brings the dealer's box to rest where the tutorial's box marks.
    void restDealerBoxBesideTheBox();
    void doPlayDealer();
    // The closing text, whose Next ends the tutorial.
    void myEndTutor();
    // Ends the tutorial through the shell, which cancels this engine.
    void realEndTutor();
    void cancelControllers() override;

    // The hooks the tutorial keeps at the base behaviour or turns off.
    void forceNewGame() override {}
    void stopRoundEarly() override {}
    void showMadeHighScore() override {}
    void showingMenu(bool) override {}
    void onCardPickup(int) override {}
    void onCardAction(int, bool, bool) override {}
    int getQuotaCount() override { return MIN_WINNERS_TO_CONTINUE; }
    int getWeight() override { return 0; }
    std::optional<std::string> getRoundInProgress(bool) override { return std::nullopt; }
    bool restoreRoundInProgress(const std::string&, bool) override { return false; }
    // The tutorial's clock keeps running in the background.
    void goForeground() override {}
    void goBackground() override {}

    // The shell's bag count as the engine found it at construction; the
    // end puts it back, whenever the end comes.
    int rememberedBag() const { return bagAtStart_; }
    // The clock text: ":" and the plain number.
    static std::string clockLabel(int seconds) { return ":" + std::to_string(seconds); }
    // The park of the undealt cards: centred, 50 above the top edge.
    rt::Point parkingPlace() override;
    // ==== end engine ====

    // ================= placing, scoring and counters (fpTutorPlacing.cpp) =================
    // Places the up card on a pile, or with probe only says whether it
    // could now; starts the clock either way.
    bool handleDealToHand(int pile, bool probe = false);
    void onHandAction(int id) override;
    void onKey(const std::string& ch) override;
    void fixPileCards(int pile) override;
    void cardFlyDone(int id) override;
    void cardFlyEnd(int id) override;
    void givePigSnack(int snacks) override;
    void awardDealerWin(const rules::DealerResult& result) override;
    void updateCountWinners(bool bagMode = false) override;
    void showGameScore() override;
    int getSnackCount() override { return numwinners; }
    // The placement can never happen again this round: the deck is out,
    // or the dealer phase's one placement is spent.
    bool placementSpent() const;
    // ==== end placing ====

    // ================= demonstrations (fpTutorDemos.cpp) =================
    using Step = void (fpTutor::*)();
    struct dealObj {
        int whichHand = 0;
        Step fn = nullptr;
        int otype = 1;
        int card = -1, pile = -1, oldPile = -1;
        void (fpTutor::*callback)() = nullptr;
        double destX = 0, destY = 0, incX = 0, incY = 0;
        int whichStep = 0;
        int flySteps = 2;
        std::unique_ptr<mTimer> timer;
        // The dragged card's offset from the pointer, in the pointer's space.
        rt::Point grab;
        bool placed = false;
    };
    void ensureDealToHand(int pile, Step fn, int kind = 1);
    void dragToOtherHand(int card, int pile, int oldPile, Step fn);
    void onDealObjTimer();
    void beginFakeCursorMove(std::shared_ptr<dealObj> obj);
    void continueFakeCursorMove();
    void fakeCursorReturning();
    void dragPickup();
    void continueDragMove();
    void dragToOtherDone();
    void onKeyStartTimer();
    void onKeyAnimDown();
    void onKeyAnimDone();
    void onKeyDoneTimer();
    void playKeyTo(const char* label, bool back, void (fpTutor::*then)());

    // The frame count of a leg of length d: d / 30 on designs wider than
    // 760, else d / 15, whole, at most 30 (none for the drag's leg).
    static int flyStepsFor(double distance, int designWidth, bool capped = true);
    // A pile's target point and the mouse, in the pointer's space (the
    // application's own coordinates, where the pointer and key stand).
    rt::Point pileInAppSpace(int pile);
    rt::Point mouseInAppSpace();

    Clip fakeCursor, fcBackup;
    int fakeCursorFlySteps = 10;
    std::deque<std::shared_ptr<dealObj>> dealObjs;
    std::unique_ptr<mTimer> dealObjTimer;
    std::unique_ptr<movieController> keyAnimController;
    std::shared_ptr<dealObj> keyAnimObj;
    // The running pointer or drag demonstration.
    std::shared_ptr<dealObj> activeObj;
    // Demonstrations that ended without a placement (traced).
    int unplacedDemos = 0;
    // ==== end demonstrations ====

    // ================= the script and its box (fpTutorScript.cpp) =================
    // Entry n is the English text of key "tutor" + n (0 empty).
    static const std::array<const char*, 15> tutorStrings;
    std::string tutorText(int n);
    void showTutorMessage(const std::string& text, int number = 0, Step step = nullptr);
    void onTutorNext();
    void onTutorClose();
    // The box has come to rest at "e"; boxEntryEnds counts its arrivals.
    void tutorDlgFinished() { ++boxEntryEnds; }
    int boxEntryEnds = 0;
    void tellObject1();
    void tellObject2();
    void tellObject2b();
    void tellObject2b0();
    void tellObject2b1();
    void tellObject2c();
    void tellObject2d();
    void tellObject2e();
    void tellObject3();
    void tellObject3b();
    void tellObject3c();
    void tellObject3d();
    void tellObject4();
    void tellObject4b();
    void tellObject4c();
    void tellObject4d();
    void tellObject4e();
    void tellObject5();
    void tellObject5a1();
    void tellObject5a2();
    void tellObject5a3();
    void tellObject5a4();
    void tellObject5a5();
    void tellObject5a();
    void tellObject5ab();
    void tellObject5b();
    void tellObject5b1();
    void tellObject5c();
    void tellObject5c0();
    void tellObject5c1();
    void tellObject6();
    void tellObject7();
    std::shared_ptr<rt::MovieClip> tutorDlg;
    std::unique_ptr<movieController> tutorDlgController;
    std::shared_ptr<mButton> tutorNext, tutorClose;
    Step tutorCallback = nullptr;
    // Runs step 2..33 of the script by its row: text, then Next or a
    // demonstration; tellObject1 .. tellObject7 are those rows.
    void runScriptStep(int number);
    void enableDealerButton();
    // The step last begun, by number in the script (1..34).
    int stepsRun = 0;
    // ==== end script ====

protected:
    void onPileBust() override {}
    std::string pileWinCue(int result, const std::string& cue) override;

private:
    mApp& app_;
    int bagAtStart_ = 0;
    bool bagTaken_ = false;
    // Symbols traced as missing, once each.
    bool tracedNoPointer_ = false, tracedNoKey_ = false;
    Clip makePointer();
    void removeClip(Clip& clip);
    void startFrameTimer(dealObj& obj, void (fpTutor::*each)());
    void startLeg(dealObj& obj, bool capped);
    void startReturn(dealObj& obj);
    void placeCursor(double x, double y);
    rt::Point cursorPos() const;
    void setCursorFrame(int frame);
    void runStep(Step fn);
    bool demoClipActive() const { return static_cast<bool>(fakeCursor); }
    void releaseCapture();
};
