#pragma once
// fpClient: the round engine of the live game. One engine serves any number
// of rounds and games on one board: the deck, the four piles, the score and
// the round's counters, the clock, the dealer phase and the dialogs between
// rounds. It reaches the game around it only through RoundShell.
//
// The class body is split by concern; each block names the source file of
// its bodies (docs/rounds.md walks through them). The display-free rules it
// calls live in rounds/rules/.
//
// A round: the between-rounds screen, the preparation of the deal, the
// new-game wait (the pig enters and eats the doggy bag), the deal, play
// against the clock, the dealer phase, the end-of-round dialog. Every timer
// and callback it hands out is cancelled by cancelControllers or ignored
// once the engine is gone.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mKit/mTimer.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Geometry.h"
#include "rounds/fpClientBase.h"
#include "rounds/rules/CardValues.h"
#include "rounds/rules/RoundRecord.h"
#include "rounds/rules/RoundTally.h"

namespace rt {
class DisplayObject;
class MovieClip;
class TextField;
}  // namespace rt
class cardSpr;
class hand;
class mButton;
class movieController;
class mRandom;

class fpClient : public fpClientBase {
public:
    using Clip = std::shared_ptr<rt::DisplayObject>;

    // ================= constants and shared fields =================
    static constexpr int MIN_WINNERS_TO_CONTINUE_BASE = 12;
    static constexpr int MIN_ROUND_FOR_KEEPER = 4;
    static constexpr int NUMCARDSPRITES = 54;
    static constexpr int PLAYINGDEALERSTATE_BEGIN = 0, PLAYINGDEALERSTATE_DEAL1 = 1, PLAYINGDEALERSTATE_DEAL2 = 2,
                         PLAYINGDEALERSTATE_DEAL3 = 3, PLAYINGDEALERSTATE_RESOLVE0 = 4,
                         PLAYINGDEALERSTATE_RESOLVE1 = 5, PLAYINGDEALERSTATE_RESOLVE2 = 6,
                         PLAYINGDEALERSTATE_RESOLVE3 = 7, PLAYINGDEALERSTATE_RESOLVE4 = 8,
                         PLAYINGDEALERSTATE_WAITRESULTS = 9;
    static constexpr int CARDPILE_DEALER = 4;
    static constexpr int CARDPILE_DISCARD = 5;
    static constexpr int SHOWTIMEDELAY = 1000;
    static constexpr int kMovePenalty = rules::kMovePenalty;

    int MAXGAMETIME = 70;

    // Deck and board
    std::array<int, NUMCARDSPRITES> deckInfo{};
    std::array<int, 52> cardPiles{};
    std::vector<std::shared_ptr<cardSpr>> cardSprites;
    std::vector<std::shared_ptr<hand>> hands;
    int currDealerCard = -1;
    int cardsLeft = 52;
    double cardScale = 0.217;
    int cardW = 0, cardH = 0, cardFanH = 0;
    int pileW = 0, pileH = 0, pileOffX = 0, pileOffY = 0;
    std::vector<std::shared_ptr<mButton>> buttons;  // empty without hit buttons
    bool cardGridVisible = false;
    bool inDeal = false;
    int pileToClear = -1, pileResult = 0;

    // Score and counters. The tally is their one home, changed through its
    // causes (a pile result, a straight, a dealer result, a move, the time
    // bonus); the names below are the ones callers know, read (and, for a
    // restore, written) in place.
    rules::RoundTally tally;
    long long& gameScore = tally.gameScore;
    int& numwinners = tally.numwinners;
    int& round21s = tally.round21s;
    int& round21score = tally.round21score;
    int& roundCharlies = tally.roundCharlies;
    int& roundStraights = tally.roundStraights;
    int& roundPenalties = tally.roundPenalties;
    int& playDealerWins = tally.playDealerWins;
    int& playDealerScore = tally.playDealerScore;
    int& roundTimeBonus = tally.roundTimeBonus;
    int& prevSnacksInBag = tally.prevSnacksInBag;
    int pigWeight = 4;
    int beatDealerCount = 0;
    int whichBustSound = 0;

    // Clock and timers
    bool timeRunning = false;
    // Set only where beginTimer starts the clock and cleared at each deal:
    // without it there is no clock to pay a bonus for.
    bool clockStarted = false;
    double gameStartTime = 0;
    double lastTimeWarning = 0;
    int recoveryTimeLeft = 0;
    std::unique_ptr<mTimer> newGameTimer, playingDealerTimer, gameTimer, idleTimer, blinkTimer;

    // Game start and restore
    bool newGameRequired = false;
    long long restore_Score = 0;
    int restore_Weight = 0;
    int restore_Round = -1;
    bool restore_skipResetPigSize = false;
    double msnGameStartTime = 0;
    std::string _game;

    // Input
    bool keysDisabled = true;
    bool lastKeysDisabled = true;
    bool menuUp = false;

    // ================= construction and board (fpClientBoard.cpp) =================
    fpClient(RoundShell& shell, std::string game, long long score = 0, int weight = 0, int round = -1,
             bool restoring = false, std::shared_ptr<mRandom> random = nullptr);
    ~fpClient() override;

    void init(bool restoring);
    void initGame(int secondsLeft = -1, int twentyOnes = 0, int twentyOnePoints = 0, int charlies = 0,
                  int straights = 0, int penalties = 0, int prevBag = -1,
                  const std::optional<std::string>& deck = std::nullopt);
    rt::Point getCardPos(int pile, int slot);
    static std::string formatScore(long long value);
    static std::string formatSeconds(int seconds);
    virtual void showGameScore();
    void showingMenu(bool up) override;
    void setKeysDisabled(bool value);
    void onmButton(mButton* button);
    // A new game is due: asked for, or a round after the first whose quota was missed.
    bool newGameDue();
    // The parking place above the screen, where cards wait before the deal.
    virtual rt::Point parkingPlace();
    // A card sprite waits on the park, shown or hidden.
    void parkCard(int slot, rt::Point park, bool visible);
    // A new deal's card: its face at the card scale, no landing report
    // due, parked; the deck's 52 shown on the dealer's pile one above the
    // other (priority 100 + slot), the dealer's two hidden.
    void layCardForDeal(int slot, rt::Point park);
    // The HUD's and the card table's named texts; a missing one is a
    // warning trace and nothing written.
    rt::TextField* hudText(const std::string& name, const std::string& inside = "");
    rt::TextField* tableText(const std::string& name);
    void setHudText(const std::string& name, const std::string& text, const std::string& inside = "");
    void setTableText(const std::string& name, const std::string& text);
    void showTableText(const std::string& name, bool visible);
    void showHudChild(const std::string& name, bool visible);
    void emptyPileTotals();
    void showCardsLeft();
    void showTimerTexts(const std::string& text);
    // The snack sign of a round: "snackSign" + number, with the language
    // code unless English.
    Clip snackSignFor(int round);
    // ==== end construction and board ====

    // ================= round flow (fpClientFlow.cpp) =================
    void startInterstitial(int round);
    void interMouseDown();
    void atRemovePig();
    void atInterEnd();
    void doNewGame();
    void forceNewGame() override;
    void newGameCleanup();
    void shuffle();
    void startNewGame();
    bool nextDealerCard();
    void onDealHandDone(double x, double y);
    // One step of the new-game wait (from the tick).
    void newGameStep();
    Clip interStitial;
    std::unique_ptr<movieController> interstitialController;
    bool hasRemovedPig = false;
    int levelUpSoundId = -1;
    bool startedExtraSnacks = false;
    // Counts each run of the between-rounds steps (the tests read them).
    int pigRemovalRuns = 0, interEndRuns = 0;
    void removeInterstitial();
    // The deal place's x and the vendor's hand height 50, as a stage point.
    rt::Point dealPlaceOnStage();
    // The vendor brings a slot's card (its face scaled on the dual art);
    // without a vendor it arrives at once, at the deal place seen from the
    // stage, so nothing waits for an arrival that cannot come.
    void vendorDeal(int slot, std::function<void(double, double)> arrive);
    // The vendor brings the new up card (currDealerCard); its arrival lands
    // it at the deal place unless another card is up by then or stillWanted
    // says no, and then runs landed. Either may be empty.
    void bringUpCard(std::function<bool()> stillWanted = nullptr, std::function<void()> landed = nullptr);
    // ==== end round flow ====

    // ================= placing and moving (fpClientPlacing.cpp) =================
    void onKey(const std::string& ch) override;
    void handleDealToHand(int pile);
    void moveCardToPile(int slot, int target, int source = -1, bool instant = false);
    void repositionCards(int pile);
    void flyACard(int slot, int x, int y, bool fast);
    std::optional<rt::Rect> getPileBounds(int pile);
    int getDropPile(int slot);
    virtual void fixPileCards(int pile);
    // A lone card moved to another pile: the move's penalty, then the
    // target scored with the card and the source without it.
    void moveWithPenalty(int slot, int target, int source);
    void fixupCardZ(int slot = -1);
    void showHandCards(bool show);
    void cardFlyEnd(int id) override;
    void onHandAction(int id) override;
    void onCardPickup(int id) override;
    void onCardAction(int id, bool moved, bool reallyMoved) override;
    // ==== end placing and moving ====

    // ================= scoring (fpClientScoring.cpp) =================
    // Scores a pile after a card landed (slot) or left it (-1).
    void checkPile(int pile, int slot);
    // 0 nothing, 1 a 21, 2 a five-card charlie, 3 a five-card 21, -1 a bust.
    int checkPileScore(int pile, bool labelsOnly = false);
    bool checkForStraight();
    void scoreStraight();
    void strtBannerDone();
    void cardFlyDone(int id) override;
    static std::string getScoreTxt(int i);
    static std::string getMessageTxt(int i);
    void setMessageTxt(int i, const std::string& html);
    rules::PileTotal pileTotal(int pile);
    // A pile message shows for its time, on a timer of its own.
    void showMessageFor(int i, double ms);
    bool anyPileMessageShown();
    void cancelTrackedTimers();
    struct Message {
        int which = 0;
        std::unique_ptr<mTimer> timer;
        bool done = false;
    };
    struct Fade {
        std::vector<std::shared_ptr<cardSpr>> cards;
        double currentFade = 1;
        std::unique_ptr<mTimer> timer;
    };
    void showMessageCallback(Message& msg);
    void cardFaderCallback(Fade& fade);
    void pruneTracked();
    std::shared_ptr<rt::MovieClip> strtBanner;
    std::unique_ptr<movieController> strtController;
    double lastBoardLook = 0;
    // ==== end scoring ====

    // ================= clock (fpClientClock.cpp) =================
    void beginTimer();
    virtual void timerPopped(double time);
    void addTimeScore();
    void stopRoundEarly() override;
    void clockStep(double time);
    void stopClock();
    // A repeating timer of the engine's tick, ignored once the engine is gone.
    std::unique_ptr<mTimer> makeTick(double ms);
    // The clock's fields, looked up once per board: the HUD's timer text,
    // the one inside the low-time clip, and that clip.
    void findClockFields();
    // The clock shows a second; a tick that shows the same second again
    // writes nothing.
    void showClockSecond(int seconds);
    std::shared_ptr<rt::TextField> clockText, clockShortText;
    Clip timeShortClip;
    int shownClockSecond = -1;  // -1 once anything else was written
    // ==== end clock ====

    // ================= dealer phase (fpClientDealer.cpp) =================
    void beginPlayDealer(int restoredBonus = 0);
    void doPlayDealer();
    // True while the dealer's draw and comparison go on.
    bool playTheDealer();
    void onSecondDealerCard(double x, double y);
    bool checkHand(int pile);
    // A pile beat or tied the dealer: its snacks, counters and points.
    virtual void awardDealerWin(const rules::DealerResult& result);
    int dealerTotal();
    void dealDealerCard(int slot);
    // The dealer phase: from the dialog until the dealer's timer stops.
    bool inDealerPhase() const { return playDealerOpen || static_cast<bool>(playingDealerTimer); }
    bool dealerTimerRuns() const { return static_cast<bool>(playingDealerTimer); }
    void removeDealerDialog();
    // The dealer's box of a round made and put on top: the nest and the
    // dialog (their phone forms on phones), the body and header written,
    // the dialog in the nest's "node_mc". False, and nothing kept, when
    // the art lacks either.
    bool makeDealerBox(int round);
    // The box's nest plays in from "start" to "end" after the "Dialog" cue,
    // then runs `done` (at once when the nest has no "end").
    void playDealerBoxIn(std::function<void()> done = nullptr);
    // The body drawn into a picture that stands in its place in the nest,
    // and the live body put back when the nest is in.
    void showDealerBodyAsPicture();
    void playDealerDone();
    // The round is over: the decision of the round's end and its dialog.
    void endOfDealerPhase();
    // The last round's end (a rules::RoundEnd), -1 before the first, and
    // how many rounds have ended.
    int lastRoundEnd = -1;
    int roundsEnded = 0;
    int playingDealerState = PLAYINGDEALERSTATE_BEGIN;
    bool playDealerOpen = false;
    double lastShowTime = 0;
    std::shared_ptr<rt::MovieClip> playDealerParent, playDealerDialog;
    Clip playDealerBmp;  // the body's picture while the nest plays in
    std::unique_ptr<movieController> playDealerController;
    std::shared_ptr<mButton> playDlrButton;
    long long scoreBeforeDealerFinish = 0;
    int snacksInBagBeforeDealerFinish = 0, pigWeightBeforeDealerFinish = 0;
    // The dealer dialog's body for a round: its key and built-in English.
    struct DealerBody {
        const char* key;
        const char* english;
    };
    static DealerBody dealerBodyText(int round, int cardsLeft);
    // ==== end dealer phase ====

    // ================= quotas, snacks and weight (fpClientQuotas.cpp) =================
    static int minWinnersToContinue(int round);
    int getQuotaCount() override { return minWinnersToContinue(roundNumber); }
    int getSnackCount() override { return numwinners; }
    int getWeight() override { return pigWeight; }
    void updateWeight() override;
    void updateCountWinners(bool bagMode = false) override;
    // Hands an award of snacks to the pig, split around the quota.
    virtual void givePigSnack(int snacks);
    // ==== end quotas ====

    // ================= end of round and game end (fpClientRoundEnd.cpp) =================
    // The dialog of a round's outcome ("Begin Next Round", "Begin
    // Consolation Round", and at a game end "Keeper!" or "Ran Away!").
    void showEndOfRoundDialog(int round, const std::string& outcome, bool gameEnd = false);
    // A missed quota after round 0: the keeper, or the pig's run-away.
    void pigRunAway();
    void runAwayDone();
    // The name entry's end: the deferred game-end dialog, once.
    void finishEndOfRoundDialog();
    // A game end deferred for the name entry is done without its dialog
    // (play torn down or quit meanwhile): the game is reported, a kept pig
    // joins the farm, and the next deal starts a new game. Nothing pending,
    // nothing happens.
    void completeDeferredGameEnd();
    void roundDlgVisible();
    void timeRowVisible();
    void showFarm2();
    void roundDlgDone();
    void roundDlgDoneGameEnd();
    bool showingRoundDlg() const { return static_cast<bool>(roundDlg); }
    void toggleRoundDlg(bool show);
    // The clock's state to the shell's side buttons.
    void enableUIButtons();
    std::shared_ptr<rt::MovieClip> roundDlg, roundChild;
    Clip roundChildBmp;
    std::unique_ptr<movieController> roundDlgController, roundTimeRowController, roundTotalRowController;
    bool savedMadeHighScore = false;
    int savedEORround = -1;
    std::string savedEORngb;
    // The outcome of the last dialog, handed on to the next round's screen.
    std::string ngbTxt;
    // A game end waits for the name entry.
    bool nameEntryPending = false;
    // The open dialog's buttons by the art child they took over (a button
    // takes its clip's place, not its name).
    std::map<std::string, std::shared_ptr<mButton>> dialogButtons;
    // ==== end end of round ====

    // ================= winner dialog (fpClientWinner.cpp) =================
    // The keeper dialog's OK: the winner dialog in its place.
    void secondEndOfRoundDialog();
    void keeperVisible();
    void showFarm();
    void mapDismissed() {}
    bool isWinnerDlg();
    void showMadeHighScore() override;
    Clip roundDlgBmp;
    std::shared_ptr<mButton> showFarmContinueButton, showFarmLocationButton;
    // ==== end winner dialog ====

    // ================= controllers (fpClientControllers.cpp) =================
    void cancelControllers() override;
    // ==== end controllers ====

    // ================= idle prompts and background (fpClientPrompts.cpp) =================
    // The prompt timers' ticks: a long idle spell, and the pig's blink or
    // glance at the board (the tick's clock time in ms).
    void onLongIdle(double now);
    void onBlinkTimer(double now);
    // The pig glances at the board: the timer's glance and a bust's.
    void glanceAtBoard(double now);
    // At a deal or restore: both prompts, when no dealer box is up and the
    // application is active; the blink only when it does not run.
    void startPromptTimers();
    // The blink of an open dialog, when none runs and the application is active.
    void startBlinkTimer();
    void stopIdleTimer();
    void stopBlinkTimer();
    // Coming back restarts nothing; going away stops the clock, keeping its
    // whole seconds left (-1 for none), and both prompts.
    void goForeground() override;
    void goBackground() override;
    // A repeating prompt timer, ignored once the engine is gone.
    std::unique_ptr<mTimer> promptTimer(double ms, void (fpClient::*tick)(double));
    // ==== end idle prompts and background ====

    // ================= round-in-progress record (fpClientRecord.cpp) =================
    // The record of the round in play (none between rounds); with probe the
    // empty text in a recordable phase. Writing reads the round and changes
    // nothing of it; the record is read back at once as a self-check.
    std::optional<std::string> getRoundInProgress(bool probe = false) override;
    // Rebuilds the round of a record on a fresh engine made for it (the head
    // passed to the constructor). A record the reader refuses changes
    // nothing and gives false with a warning trace; true once restored.
    // With checkOnly the record is only compared with this engine's deck.
    bool restoreRoundInProgress(const std::string& record, bool checkOnly = false) override;
    // The code of the card in a deck slot; empty for a slot without a card.
    std::string getCardCode(int slot);
    // The phase a record would take now; none between rounds.
    std::optional<rules::RecordPhase> recordPhase() const;
    // The record of the running round as plain data (the draw phase takes
    // the score, bag and weight of the dialog's confirmation).
    rules::RoundInProgressRecord currentRecord(rules::RecordPhase phase);
    // ==== end round-in-progress record ====

protected:
    // A bust's side effect on the pig, and the cue of a pile's win: the
    // tutorial's engine differs in both.
    virtual void onPileBust();
    virtual std::string pileWinCue(int result, const std::string& cue) { (void)result; return cue; }
    // A restored dealer's dialog carries the record's seconds left: the
    // clock never runs again in that round, yet a second save must write
    // them. Valid while roundsEnded is still carriedRoundEnd_.
    int carriedSecondsLeft_ = 0;
    int carriedRoundEnd_ = -1;
    void checkDeckAgainst(const rules::RoundInProgressRecord& record);
    // The engine's one random source (the shuffle, the pig's glances);
    // tests hand in a sequence.
    std::shared_ptr<mRandom> random_;
    // The vendor is bringing the up card; its arrival is still to come.
    bool upCardComing_ = false;
    std::vector<std::shared_ptr<Message>> messages_;
    std::vector<std::shared_ptr<Fade>> fades_;
    rt::Subscription interPress_;
    // The end-of-round and winner dialogs' own steps.
    void openEndOfRoundDialog(int round, const std::string& outcome, bool gameEnd);
    // The game-end reports of a finished game, once per game.
    void reportGameEnd(const std::string& outcome);
    bool gameEndReported_ = false;
    bool scoreSubmitted_ = false;
    // The pig's run-away animation is playing; its end opens the dialog.
    bool runAwayPending_ = false;
    // An ad due as a dialog is left: the step waits for its end, and its
    // run after the ad asks for no second ad.
    bool waitForAd(void (fpClient::*step)());
    bool adWaiting_ = false, adDone_ = false;
    // A picture of the content: its bounds in its own coordinates, 2 pixels
    // more each way, placed at their left and top cut toward zero.
    static Clip snapshotOf(const Clip& content, rt::Point& at);
    // Plays the clip on to the label and runs step once it is there: at the
    // run's end, or as the clip shows the label's frame (the dialogs' nests
    // and rows stop themselves on their last label and never play past it).
    // False, and no step, for a label the clip lacks.
    static bool playToThen(movieController& controller, const std::string& label, std::function<void()> step);
    // Cancels the three dialog controllers, disposes the dialog's buttons
    // and removes the nest.
    void removeRoundDlg();
    // A button over a named child of the dialog, registered under the nest;
    // none when the child is missing.
    std::shared_ptr<mButton> dialogButton(const std::string& child, std::function<void()> action);
    // The winner dialog's play-again, leaders and menu buttons.
    void wireWinnerButtons(bool leadersAlways);
    // Shows or hides a dialog button, or its art child before it is one.
    void showDialogButton(const std::string& child, bool visible);
};
