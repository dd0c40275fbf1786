// fpTutor: the board over the live engine's, the stacked deck, the deal,
// the up cards, the clock, the dealer phase, and the end.
#include <algorithm>

#include "farm/movieController.h"
#include "mKit/mApp.h"
#include "mKit/mButton.h"
#include "mKit/mCompLayer.h"
#include "platform/core/MovieClip.h"
#include "platform/text/TextField.h"
#include "rounds/RoundShell.h"
#include "rounds/cardSpr.h"
#include "rounds/hand.h"
#include "rounds/rules/SnackTable.h"
#include "rounds/tutor/fpTutor.h"

namespace {

template <class T>
void removeFromParent(const std::shared_ptr<T>& clip) {
    if (clip && clip->parent()) clip->parent()->removeChild(clip.get());
}

}  // namespace

const std::array<int, fpClient::NUMCARDSPRITES> fpTutor::kStackedDeck = {
    26, 5,  43, 8,  50, 23, 6,  20, 18, 1,  28, 16, 14, 10, 37, 24, 38, 11, 35, 12, 25, 36, 13, 15, 3,  17, 19,
    7,  21, 22, 0,  27, 2,  29, 30, 31, 32, 33, 34, 39, 40, 41, 42, 4,  44, 45, 46, 47, 9,  49, 48, 51, 27, 15};

// The live engine builds the board (restoring: no between-rounds screen);
// the tutorial then takes its own clock, park, quota and texts, and deals.
fpTutor::fpTutor(RoundShell& shell, std::string game)
    : fpClient(shell, std::move(game), 0, 0, -1, true), app_(shell.app()) {
    MAXGAMETIME = 70;
    keysDisabled = true;
    // Taken now, not at the deal: an end before the deal puts back the
    // game's own bag, never a zero.
    bagAtStart_ = shell.snacksInBag();
    // The board parked the dealer's two on the live engine's park.
    auto park = parkingPlace();
    for (int slot = 52; slot < NUMCARDSPRITES; ++slot) parkCard(slot, park, false);
    // Its hit buttons stay shown and disabled on every device.
    for (auto& b : buttons) b->setVisible(true);
    showTimerTexts(clockLabel(MAXGAMETIME));
    setHudText("cardsLeftNum_txt", "21");
    setHudText("cardsLeftNum_txt", "21", "cardsShort_mc");
    initGame();
    setHudText("needNumber_txt", std::to_string(MIN_WINNERS_TO_CONTINUE));
    if (shell.useDualArtwork())
        setHudText("score_txt", "0");
    else
        localizeOrEnglish(hudText("score_txt"), "uiscore", "Score: 0", {"0"});
    emptyPileTotals();
}

// Nothing of the tutorial outlives it: its own timers, controllers and
// clips go here, the live engine's destructor does the rest.
fpTutor::~fpTutor() {
    alldone = true;
    for (auto* t : {&dealTimer, &dealObjTimer})
        if (*t) (*t)->cancel();
    if (activeObj && activeObj->timer) activeObj->timer->cancel();
    if (keyAnimObj && keyAnimObj->timer) keyAnimObj->timer->cancel();
    if (keyAnimController) keyAnimController->cancel();
    if (tutorDlgController) tutorDlgController->cancel();
    for (Clip* c : {&fakeCursor, &fcBackup})
        if (*c && (*c)->parent()) (*c)->parent()->removeChild(c->get());
    removeFromParent(tutorDlg);
    // The shell may already be gone: only the application is asked.
    releaseCapture();
    app_.showSystemCursor();
}

rt::Point fpTutor::parkingPlace() {
    return {static_cast<double>((shell_.app().DWIDTH - cardW) / 2), static_cast<double>(-cardH - 50)};
}

void fpTutor::initGame() {
    setKeysDisabled(true);
    if (numwinners < MIN_WINNERS_TO_CONTINUE + roundNumber && roundNumber != 0) {
        setHudText("levelNum_txt", "1");
        cardsLeft = 52;
        setHudText("cardsLeftNum_txt", "21");
        setHudText("cardsLeftNum_txt", "21", "cardsShort_mc");
        pigWeight = 4;
        setHudText("weight_txt", "4");
        setHudText("needNumber_txt", std::to_string(MIN_WINNERS_TO_CONTINUE));
        if (shell_.useDualArtwork())
            setHudText("score_txt", "0");
        else
            localizeOrEnglish(hudText("score_txt"), "uiscore", "Score: 0", {"0"});
        emptyPileTotals();
        // The sign always shows the first snack.
        std::string name = rules::snackSignName(0, shell_.lang());
        if (auto sign = shell_.myGetClip(name))
            shell_.fixSnackType(sign, false);
        else
            shell_.app().mTrace(mApp::kTraceWarning, "fpTutor: no snack sign", name);
    }
    if (gameTimer) gameTimer->cancel();
    gameTimer.reset();
    timeRunning = false;
    clockStarted = false;
    showTimerTexts(clockLabel(MAXGAMETIME));
    if (clockText) clockText->setVisible(true);
    shuffle();
    auto park = parkingPlace();
    for (int slot = 0; slot < NUMCARDSPRITES; ++slot) {
        layCardForDeal(slot, park);
        cardSprites[static_cast<size_t>(slot)]->setMovable(false);
    }
    for (auto& h : hands) {
        h->reset();
        h->setVisible(false);
    }
    for (int i = 1; i <= 4; ++i) showTableText("mess" + std::to_string(i) + "_txt", false);
    showTableText("mess_txt", false);
    inDeal = false;
    newGameTimer = makeTick(1200);
    tally.startRound(0);
    round21s = round21score = roundCharlies = roundStraights = roundPenalties = 0;
}

void fpTutor::shuffle() { deckInfo = stackedDeck; }

void fpTutor::startNewGame() {
    cardsLeft = 48;
    if (numwinners < MIN_WINNERS_TO_CONTINUE + roundNumber && roundNumber != 0) {
        gameScore = 0;
        roundNumber = 0;
        numwinners = 0;
        // The tutorial pig's snacks never go into a doggy bag; the end puts
        // the game's bag back.
        bagTaken_ = true;
        shell_.snacksInBag() = 0;
    }
    timeRunning = false;
    showGameScore();
    auto park = parkingPlace();
    for (int slot = 0; slot < 52; ++slot) parkCard(slot, park, false);
    dealTimer = makeTick(600);
    for (int pile = 0; pile < 4; ++pile) {
        auto& h = hands[static_cast<size_t>(pile)];
        if (auto place = childOf(shell_.cardArea(), "cPlace" + std::to_string(pile + 1) + "_mc"))
            h->setPositionXY(static_cast<int>(place->x()), static_cast<int>(place->y()));
        h->setVisible(true);
        moveCardToPile(pile, pile);
        checkPile(pile, pile);
        cardSprites[static_cast<size_t>(pile)]->setMovable(false);
    }
    currDealerCard = 3;
    nextDealerCard();
    shell_.app().releaseFocus();
    stepsRun = 1;
    showTutorMessage(tutorText(1), 1, &fpTutor::tellObject1);
}

bool fpTutor::nextDealerCard() {
    if (inDealerPhase()) return false;
    currDealerCard += 1;
    if (currDealerCard < 52) {
        cardsLeft = std::max(0, cardsLeft - 1);
        updateCountWinners(false);
        cardSprites[static_cast<size_t>(currDealerCard)]->setMovable(false);
        bringUpCard([this] { return !alldone; }, [this] {
            // The tutorial's vendor does not blink again.
            if (shell_.hasVendor()) shell_.vendorCanBlink(false);
        });
        return true;
    }
    if (!inDealerPhase()) {
        if (gameTimer) gameTimer->cancel();
        gameTimer.reset();
        timeRunning = false;
        beginPlayDealer();
        setKeysDisabled(true);
    }
    return false;
}

// The clock starts with the first placement attempt, probes too.
void fpTutor::beginTimer() {
    if (inDealerPhase() || timeRunning || alldone) return;
    timeRunning = true;
    clockStarted = true;
    gameStartTime = mTimer::getCurTime();
    gameTimer = makeTick(200);
    if (clockText) clockText->setVisible(true);
    showTimerTexts(clockLabel(MAXGAMETIME));
}

void fpTutor::timerPopped(double) {
    if (alldone) return;
    if (timeRunning) {
        int gone = static_cast<int>((mTimer::getCurTime() - gameStartTime) / 1000);
        if (readyForPlayDealer) {
            if (gameTimer) gameTimer->cancel();
            gameTimer.reset();
            timeRunning = false;
            beginPlayDealer();
        } else {
            // No time-out and no warning: the script leads to the dealer.
            int shown = std::max(5, MAXGAMETIME - gone);
            showTimerTexts(clockLabel(shown));
            if (shown < 10 && timeShortClip) timeShortClip->setVisible(true);
        }
    }
    if (newGameTimer) {
        newGameTimer->cancel();
        auto running = std::move(newGameTimer);
        startNewGame();
        (void)running;
    } else if (dealTimer) {
        dealTimer->cancel();
        auto running = std::move(dealTimer);
        (void)running;
    } else if (playingDealerTimer) {
        if (!playTheDealer()) {
            playingDealerTimer->cancel();
            auto running = std::move(playingDealerTimer);
            myEndTutor();
            (void)running;
        }
    }
}

void fpTutor::beginPlayDealer() {
    if (inDealerPhase() || alldone) return;
    addTimeScore();
    if (clockText) clockText->setVisible(false);
    if (timeShortClip) timeShortClip->setVisible(false);
    showHudChild("cardsShort_mc", false);
    playDealerOpen = true;
    // Round 0's box, never a picture.
    if (!makeDealerBox(0)) {
        // The script's last step then starts the dealer itself.
        shell_.app().mTrace(mApp::kTraceWarning, "fpTutor: no dealer dialog art; the script starts the dealer");
        return;
    }
    restDealerBoxBesideTheBox();
    if (shell_.isPhone()) {
        // The box and a shown pointer stay above the dealer's nest.
        for (const Clip& c : {Clip(tutorDlg), fakeCursor, fcBackup})
            if (c && c->parent() == &shell_.app()) shell_.app().addChild(c);
    }
    playDealerBoxIn();
    // Made after the nest starts, disabled until the script's last step;
    // not registered with the shell, and the pig does not oink.
    if (auto ok = std::dynamic_pointer_cast<rt::MovieClip>(childOf(playDealerDialog, "ok_mBtn"))) {
        auto watchMe = watch();
        playDlrButton = mButton::create(1, ok, &shell_.app(), [this, watchMe](mButton*) {
            if (!watchMe.expired() && !alldone) doPlayDealer();
        });
        shell_.localizeButton(*playDlrButton, "pdok_mBtn");
        playDlrButton->enable(false);
    } else {
        shell_.app().mTrace(mApp::kTraceWarning, "fpTutor: the dealer dialog has no ok_mBtn");
    }
}

// The tutorial's box marks where its dealer's box rests (dealerNull_mc):
// the nest moves so that its dialog comes to rest there, beside the box
// that goes on talking. Without a mark the nest keeps the art's place.
void fpTutor::restDealerBoxBesideTheBox() {
    auto mark = childOf(childOf(tutorDlg, "tutorial_mc"), "dealerNull_mc");
    auto node = childOf(playDealerParent, "node_mc");
    rt::Container* layer = playDealerParent ? playDealerParent->parent() : nullptr;
    if (!mark || !mark->parent() || !node || !layer) return;
    auto at = layer->globalToLocal(mark->parent()->localToGlobal({mark->x(), mark->y()}));
    playDealerParent->setX(at.x - node->x());
    playDealerParent->setY(at.y - node->y());
}

void fpTutor::doPlayDealer() {
    if (alldone || playingDealerTimer) return;
    if (currDealerCard >= 0 && currDealerCard <= 51 && cardPiles[static_cast<size_t>(currDealerCard)] >= CARDPILE_DEALER)
        cardSprites[static_cast<size_t>(currDealerCard)]->setVisible(false);
    if (playDealerController) playDealerController->cancel();
    playDealerController.reset();
    removeFromParent(playDealerParent);
    playDealerParent.reset();
    playDealerDialog.reset();
    playDlrButton.reset();
    playDealerOpen = false;
    playingDealerState = PLAYINGDEALERSTATE_BEGIN;
    playingDealerTimer = makeTick(10);
    beatDealerCount = 0;
}

void fpTutor::myEndTutor() {
    if (alldone) return;
    stepsRun = 34;
    showTutorMessage(tutorText(14), 14, &fpTutor::realEndTutor);
    if (tutorNext) {
        auto ok = shell_.localizeString("tutnext_mBtnOK");
        tutorNext->setButtonText(ok ? *ok : "OK");
    }
}

void fpTutor::realEndTutor() {
    if (alldone) return;
    shell_.endTutor();
    // A shell without a tutorial board still ends the engine.
    if (!alldone) cancelControllers();
}

// Stops everything of the tutorial at once; whatever still reports later
// (a flight, a vendor, a clip's end) finds alldone and does nothing.
void fpTutor::cancelControllers() {
    alldone = true;
    for (auto* c : {&keyAnimController, &playDealerController, &strtController, &tutorDlgController})
        if (*c) (*c)->cancel();
    keyAnimController.reset();
    playDealerController.reset();
    strtBannerDone();
    for (auto* t : {&playingDealerTimer, &newGameTimer, &dealTimer, &gameTimer, &dealObjTimer})
        if (*t) (*t)->cancel();
    timeRunning = false;
    cancelTrackedTimers();
    dealObjs.clear();
    for (auto* o : {&activeObj, &keyAnimObj})
        if (*o && (*o)->timer) (*o)->timer->cancel();
    activeObj.reset();
    keyAnimObj.reset();
    removeFromParent(playDealerParent);
    playDealerParent.reset();
    playDealerDialog.reset();
    playDealerOpen = false;
    removeFromParent(tutorDlg);
    removeClip(fakeCursor);
    removeClip(fcBackup);
    // Every flight stops where it is: no card lands, no "Deal" plays.
    for (auto& c : cardSprites)
        if (c) c->cancelFly();
    if (bagTaken_) {
        shell_.snacksInBag() = bagAtStart_;
        bagTaken_ = false;
    }
    releaseCapture();
    shell_.app().showSystemCursor();
}

// A card the player pressed holds the capture; the restored screen must
// get the next click.
void fpTutor::releaseCapture() {
    auto* holder = app_.getCapture();
    if (!holder) return;
    for (auto& c : cardSprites)
        if (c && holder == c.get()) {
            app_.releaseMouse();
            return;
        }
    for (auto& h : hands)
        if (h && holder == h.get()) {
            app_.releaseMouse();
            return;
        }
}

void fpTutor::removeClip(Clip& clip) {
    removeFromParent(clip);
    clip.reset();
}
