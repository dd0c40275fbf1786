// fpClient: from one round to the next. The between-rounds screen, the
// shuffle, the new-game wait (the pig enters and eats the doggy bag), the
// deal, turning each up card, and abandoning a game.
#include <algorithm>

#include "farm/movieController.h"
#include "mKit/mApp.h"
#include "mKit/mButton.h"
#include "mKit/mCompLayer.h"
#include "mKit/mRandom.h"
#include "platform/core/MovieClip.h"
#include "platform/text/TextField.h"
#include "rounds/RoundShell.h"
#include "rounds/cardSpr.h"
#include "rounds/fpClient.h"
#include "rounds/hand.h"
#include "rounds/rules/Shuffle.h"
#include "rounds/rules/SnackTable.h"

namespace {


// The result is a borrowed pointer, valid while the clip keeps the field, and null when item_txt
// is missing or is not a text field.
rt::TextField* itemText(const rt::DisplayObjectPtr& inter, const std::string& holder) {
    return dynamic_cast<rt::TextField*>(fpClientBase::childOf(fpClientBase::childOf(inter, holder), "item_txt").get());
}

}  // namespace

// ---- the between-rounds screen

void fpClient::startInterstitial(int round) {
    // The screen has two steps: atRemovePig at label interB prepares the next round, and
    // atInterEnd at interE starts it. The first step asks for the second, so they run in that
    // order. A screen that is already open makes the call return. round counts from zero, so 1 is
    // shown as "Round 2".
    if (interStitial) return;
    mApp& app = shell_.app();
    shell_.showGameElements(false);
    auto clip = std::dynamic_pointer_cast<rt::MovieClip>(shell_.myGetClip(shell_.interClass()));
    if (!clip) {
        // Without the screen the round still comes: its steps run at once.
        app.mTrace(mApp::kTraceWarning, "startInterstitial: no between-rounds clip", shell_.interClass());
        hasRemovedPig = false;
        atRemovePig();
        atInterEnd();
        return;
    }
    interStitial = clip;
    auto watchMe = watch();
    // The listener is kept in interPress_ so that removeInterstitial can drop it.
    interPress_ = clip->listen(rt::ev::MOUSE_DOWN, [this, watchMe](rt::Event&) {
        if (!watchMe.expired()) interMouseDown();
    });
    // Tells interMouseDown whether a skipped screen still owes the first step.
    hasRemovedPig = false;
    shell_.myAddChild(clip);
    interstitialController = std::make_unique<movieController>(clip);

    int quota = minWinnersToContinue(round);
    std::string roundNo = std::to_string(round + 1);
    localizeOrEnglish(itemText(clip, "roundTxt_mc"), "isRoundTxt", "Round " + roundNo, {roundNo}, TextForm::Html);
    std::string q = std::to_string(quota);
    bool dual = shell_.useDualArtwork();
    localizeOrEnglish(itemText(clip, "needsTxt_mc"), dual ? "isWinnersTxt2" : "isWinnersTxt",
                      (dual ? "" : "<br/>") + std::string("You'll need ") + q + " snacks.", {q}, TextForm::Html);
    interstitialController->goTo(std::string("interA"));
    levelUpSoundId = shell_.playCue("LevelUpMusic");
    int snack = getRoundSnackNumber(round);
    localizeOrEnglish(itemText(clip, "snackTxt_mc"), rules::snackNameKey(snack), snackName(snack), {}, TextForm::Html);
    if (auto holder = std::dynamic_pointer_cast<rt::Container>(childOf(clip, "intSnack_mc"))) {
        if (auto pic = shell_.myGetClip(rules::snackLargeClipName(snack)))
            holder->addChild(pic);
        else
            app.mTrace(mApp::kTraceWarning, "startInterstitial: no snack picture", rules::snackLargeClipName(snack));
    }
    // The art stops itself on "interB" and "interE": each step comes as
    // the label shows (playToThen), not only once a frame passes it.
    if (!playToThen(*interstitialController, "interB", [this, watchMe] {
            if (!watchMe.expired()) atRemovePig();
        })) {
        app.mTrace(mApp::kTraceWarning, "startInterstitial: the clip has no label interB");
        // Without the label the first step would not come by itself, and the second is asked for
        // inside it, so it runs now.
        atRemovePig();
    }
}

// Prepares the table while the game elements are hidden. roundNumber still names the finished
// round, because startNewGame raises it later.
void fpClient::atRemovePig() {
    hasRemovedPig = true;
    ++pigRemovalRuns;
    shell_.hideDoggy();
    shell_.waitPigEnter();
    // There is no controller when the clip was missing; startInterstitial then calls atInterEnd
    // itself.
    if (interstitialController) {
        auto watchMe = watch();
        if (!playToThen(*interstitialController, "interE", [this, watchMe] {
                if (!watchMe.expired()) atInterEnd();
            }))
            shell_.app().mTrace(mApp::kTraceWarning, "atRemovePig: the clip has no label interE");
    }
    updateCountWinners(true);
    // One step for the coming round and one for counting from 1: after round 0 the display shows
    // 2.
    setHudText("levelNum_txt", std::to_string(roundNumber + 2));
    cardsLeft = 52;
    showCardsLeft();
    emptyPileTotals();
    shell_.fixSnackType(snackSignFor(roundNumber + 1), true);
}

// The screen is taken down before the new game is set up, so a later call of startInterstitial
// finds none open.
void fpClient::atInterEnd() {
    ++interEndRuns;
    shell_.showGameElements(true);
    removeInterstitial();
    doNewGame();
    shell_.playCue("Shuffle");
}

// A press skips the rest of the screen but not its work: before interB both steps run here, after
// it just the second.
void fpClient::interMouseDown() {
    if (!interStitial) return;
    if (levelUpSoundId >= 0) {
        shell_.stopCue(levelUpSoundId);
        levelUpSoundId = -1;
    }
    if (!hasRemovedPig) atRemovePig();
    atInterEnd();
}

// Also called from newGameCleanup with no screen open, so each part is tested before use.
void fpClient::removeInterstitial() {
    interPress_ = {};
    if (interstitialController) interstitialController->cancel();
    interstitialController.reset();
    if (interStitial) {
        if (auto* parent = interStitial->parent()) parent->removeChild(interStitial.get());
    }
    interStitial.reset();
}

// ---- the next deal

void fpClient::doNewGame() { initGame(); }

// The cleanup goes first because it may finish a game end that was still waiting; the bag is
// emptied after that. snacksInBag gives a reference, so the assignment changes the shell's own
// count.
void fpClient::forceNewGame() {
    newGameRequired = true;
    newGameCleanup();
    if (shell_.snacksInBag() != 0) {
        shell_.snacksInBag() = 0;
        prevSnacksInBag = 0;
    }
    shell_.putBagAway();
}

// A game end still waiting (for the name entry or the run-away) is done
// first, so no kept pig is lost and no finished game stays resumable.
void fpClient::newGameCleanup() {
    completeDeferredGameEnd();
    // Each timer is reset as well as cancelled, because timerPopped takes a timer that is not null
    // as a phase still waiting.
    for (auto* t : {&playingDealerTimer, &newGameTimer, &idleTimer, &blinkTimer, &gameTimer}) {
        if (*t) (*t)->cancel();
        t->reset();
    }
    removeInterstitial();
    removeDealerDialog();
    removeRoundDlg();
}

// The deck must also fill entries 52 and 53: the dealer's two cards are read from there.
void fpClient::shuffle() {
    deckInfo = rules::shuffleDeck([this](int n) { return random_->nextInt(n); });
}

// One try at starting the next round. Each early return means something is still going on, and the
// next tick tries again from the top. The order is the pig's entrance, the doggy bag, the extra
// snacks, then the deal.
void fpClient::newGameStep() {
    // Cleared below, so the cards are parked once and not on each tick.
    if (cardGridVisible) {
        auto park = parkingPlace();
        for (int slot = 0; slot < 52; ++slot) {
            auto& c = cardSprites[static_cast<size_t>(slot)];
            c->setPositionXY(static_cast<int>(park.x), static_cast<int>(park.y));
            c->setVisible(false);
        }
        cardGridVisible = false;
    }
    // A round resumed with its clock value skips the waiting and goes straight to the start.
    if (recoveryTimeLeft == 0) {
        if (shell_.pigIsEntering()) {
            if (!shell_.pigEnterAnimating()) {
                if (newGameDue()) {
                    // A restored game keeps the pig's size this once; the flag is cleared so that
                    // the next new game resets it.
                    if (restore_skipResetPigSize) {
                        shell_.setSnacksInBagNumber();
                        restore_skipResetPigSize = false;
                    } else {
                        shell_.changePigSize(true);
                    }
                    shell_.waitPigEnter();
                }
                shell_.newRound();
            }
            shell_.ensurePigEnter();
            return;
        }
        if (shell_.pigEnteringDoggie()) return;
        // roundNumber has not been raised yet, so the coming round is one higher.
        int nextQuota = minWinnersToContinue(roundNumber + 1);
        if (shell_.waitingSnack() || shell_.wantsExtraSnacks(nextQuota)) {
            // Later ticks pass here while the pig is still eating; the flag keeps them from
            // starting the meal again.
            if (!startedExtraSnacks) {
                updateCountWinners(true);
                if (shell_.snacksInBag() > 0) shell_.eatExtraSnacks(nextQuota);
                newGameTimer = makeTick(300);
                startedExtraSnacks = true;
            }
            return;
        }
    }
    if (newGameTimer) newGameTimer->cancel();
    // The timer may be the one running this step: it goes after the step.
    auto running = std::move(newGameTimer);
    startedExtraSnacks = false;
    startNewGame();
    (void)running;
}

// Covers three starts: the next round, a restored game that goes on to its next round, and a fresh
// game with all counts at zero. A round resumed with its clock keeps its cards and cardsLeft, so
// nothing is parked or dealt.
void fpClient::startNewGame() {
    bool resuming = recoveryTimeLeft != 0;
    // 52 less the four opening cards; nextDealerCard then takes the up card off, which leaves 47
    // on display.
    if (!resuming) cardsLeft = 48;
    if (newGameDue()) {
        msnGameStartTime = mTimer::getCurTime();
        gameEndReported_ = false;
        if (restore_Round >= 0) {
            restore_Round = -1;
            if (!resuming) numwinners = std::max(0, numwinners - minWinnersToContinue(roundNumber));
            roundNumber += 1;
        } else {
            gameScore = 0;
            roundNumber = 0;
            shell_.snacksInBag() = 0;
            prevSnacksInBag = 0;
            numwinners = 0;
        }
    } else {
        // The finished round's quota is used up and the rest carries over: 5 winners with a quota
        // of 3 leave 2. This must come before roundNumber changes, since the quota is looked up by
        // it.
        numwinners = std::max(0, numwinners - minWinnersToContinue(roundNumber));
        roundNumber += 1;
    }
    // The clock stays off until the first placement calls beginTimer, which would refuse if
    // timeRunning were still set.
    stopClock();
    showGameScore();
    if (resuming) {
        for (auto& h : hands) h->setVisible(true);
    } else {
        auto park = parkingPlace();
        for (int slot = 0; slot < 52; ++slot) parkCard(slot, park, false);
        // Slots 0 to 3 open piles 0 to 3, one card each.
        for (int pile = 0; pile < 4; ++pile) {
            hands[static_cast<size_t>(pile)]->setVisible(true);
            moveCardToPile(pile, pile);
            checkPile(pile, pile);
        }
        // Slot 3 was the last one dealt, so nextDealerCard brings up slot 4.
        currDealerCard = 3;
        nextDealerCard();
        if (roundNumber == 0) shell_.sendBeginGameMessage();
    }
    startPromptTimers();
    shell_.app().releaseFocus();
    for (auto& b : buttons) b->enable(true);
    newGameRequired = false;
}

// False means that no card came up, either because the dealer's phase is on or because slot 51 was
// the last and the round now ends.
bool fpClient::nextDealerCard() {
    if (inDealerPhase()) return false;
    currDealerCard += 1;
    if (currDealerCard < 52) {
        cardsLeft = std::max(0, cardsLeft - 1);
        showCardsLeft();
        auto& c = cardSprites[static_cast<size_t>(currDealerCard)];
        c->setMovable(true);
        bringUpCard();
        setKeysDisabled(false);
        if (cardsLeft < 5) shell_.showFinishRound();
        return true;
    }
    stopClock();
    beginPlayDealer();
    setKeysDisabled(true);
    return false;
}

void fpClient::onDealHandDone(double x, double y) {
    if (currDealerCard < 0 || currDealerCard > 51) return;
    auto& c = cardSprites[static_cast<size_t>(currDealerCard)];
    auto* layer = shell_.display();
    double lx = layer ? layer->x() : 0, ly = layer ? layer->y() : 0;
    c->setPositionXY(static_cast<int>(x - lx), static_cast<int>(y - ly));
    // The next card may be placed from here on; handleDealToHand refuses while inDeal is set.
    inDeal = false;
    // Arriving after the dealer's OK, the card takes no part: it stays hidden.
    if (dealerTimerRuns()) {
        c->setVisible(false);
        return;
    }
    c->setVisible(true);
    auto deal = childOf(shell_.cardArea(), "cPlaceDeal5_mc");
    if (!deal) shell_.app().mTrace(mApp::kTraceWarning, "onDealHandDone: the card table has no cPlaceDeal5_mc");
    int tx = deal ? static_cast<int>(deal->x()) : 0, ty = deal ? static_cast<int>(deal->y()) : 0;
    if (shell_.useDualArtwork()) c->setPositionXY(tx, ty);
    flyACard(currDealerCard, tx, ty, true);
    if (shell_.hasVendor()) shell_.vendorCanBlink(true);
}

rt::Point fpClient::dealPlaceOnStage() {
    auto area = shell_.cardArea();
    auto deal = childOf(area, "cPlaceDeal5_mc");
    double x = deal ? deal->x() : 0;
    // Just x is converted to the stage; the height is the fixed 50 in the result.
    if (area) x = area->localToGlobal({x, 0}).x;
    return {x, 50};
}

// The slot is noted at the call, so the arrival can tell whether that card is still the up card.
// An empty stillWanted sets no further condition, and landed may be empty too.
void fpClient::bringUpCard(std::function<bool()> stillWanted, std::function<void()> landed) {
    auto watchMe = watch();
    int slot = currDealerCard;
    // Set before the deal, because without a vendor the arrival runs inside vendorDeal and clears
    // it; set afterwards, it would stay on and hold up the dealer's first card.
    upCardComing_ = true;
    vendorDeal(slot, [this, watchMe, slot, stillWanted = std::move(stillWanted), landed = std::move(landed)](double x,
                                                                                                           double y) {
        if (watchMe.expired()) return;
        // Cleared ahead of the check below, so a late arrival also frees the waiting dealer.
        upCardComing_ = false;
        // A late arrival for a card no longer up changes nothing.
        if (slot != currDealerCard || (stillWanted && !stillWanted())) return;
        onDealHandDone(x, y);
        if (landed) landed();
    });
}

// Without a vendor arrive runs before this returns, so callers must have their state ready first.
void fpClient::vendorDeal(int slot, std::function<void(double, double)> arrive) {
    if (!shell_.hasVendor()) {
        // The arrival is a stage point: the deal place's x, seen from the
        // stage, at the height the vendor's hand would give.
        auto p = dealPlaceOnStage();
        arrive(p.x, p.y);
        return;
    }
    auto face = myGetCard(deckInfo[static_cast<size_t>(slot)]);
    if (face && shell_.useDualArtwork()) {
        face->setScaleX(cardScale);
        face->setScaleY(cardScale);
    }
    shell_.vendorDealCard(face, std::move(arrive));
}
