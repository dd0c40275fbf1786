// fpClient: playing the dealer. The dialog (the up card may still be placed
// once, lone cards moved), the dealer's two cards, and each pile compared
// with the dealer's total, one result a second.
#include "farm/movieController.h"
#include "mKit/mApp.h"
#include "mKit/mButton.h"
#include "mKit/mCompLayer.h"
#include "platform/core/MovieClip.h"
#include "platform/text/TextField.h"
#include "rounds/RoundShell.h"
#include "rounds/cardSpr.h"
#include "rounds/fpClient.h"
#include "rounds/hand.h"
#include "rounds/rules/DealerComparison.h"
#include "rounds/rules/PileOutcome.h"

// Carries a round from the dealer's dialog to four compared piles. The OK button, or missing art,
// leads to doPlayDealer, which starts a tick that calls playTheDealer until it returns false.
// playingDealerState moves on in two ways: ticks advance most steps, while DEAL1 and DEAL3 end
// when onSecondDealerCard reports that a card has arrived. Slots 52 and 53 are the dealer's cards,
// and beatDealerCount carries the wins from one pile to the next.
fpClient::DealerBody fpClient::dealerBodyText(int round, int cardsLeft) {
    using BodyText = DealerBody;
    if (round == 0)
        return cardsLeft > 0
                   ? BodyText{"pddlgBodA",
                              "The dealer will draw two cards for himself. You'll win snacks<br>for every hand of "
                              "yours which beats his.<br>You may place the current up card on one of your "
                              "hands.<br>You can also move any single card onto another hand.<br>Click below when "
                              "you're done."}
                   : BodyText{"pddlgBodB",
                              "The dealer will draw two cards for himself. You'll win free snacks<br> for every hand "
                              "of yours which beats his.<br>You may move any single card onto another hand.<br> "
                              "Click below when you're done."};
    return cardsLeft > 0 ? BodyText{"pddlgBodC",
                                    "You may place the current up card on one of your hands.<br>You can also move any "
                                    "single card onto another hand.<br>Click below when you're done."}
                         : BodyText{"pddlgBodD", "You may move any single card onto another hand.<br>Click below when "
                                                 "you're done."};
}

// A restoredBonus above zero is taken as it stands and leaves the score alone, while zero works
// the bonus out from the clock and adds it. The check on playDealerOpen matters because time
// running out, an early stop and an empty deck all lead here, and a second pass would add the
// bonus again.
void fpClient::beginPlayDealer(int restoredBonus) {
    if (playDealerOpen) return;
    if (restoredBonus > 0) {
        roundTimeBonus = restoredBonus;
    } else {
        addTimeScore();
        shell_.hideFinishRound();
    }
    if (clockText) clockText->setVisible(false);
    if (timeShortClip) timeShortClip->setVisible(false);
    showHudChild("cardsShort_mc", false);
    // Set before the art is tried. On the path without art, doPlayDealer clears it again through
    // removeDealerDialog.
    playDealerOpen = true;
    if (!makeDealerBox(roundNumber)) {
        // Without the dialog the dealer plays at once: no round may hang on
        // missing art.
        shell_.app().mTrace(mApp::kTraceWarning, "beginPlayDealer: no dialog art; the dealer plays at once");
        doPlayDealer();
        return;
    }
    if (auto ok = std::dynamic_pointer_cast<rt::MovieClip>(childOf(playDealerDialog, "ok_mBtn"))) {
        auto watchMe = watch();
        playDlrButton = mButton::create(1, ok, &shell_.app(), [this, watchMe](mButton*) {
            if (!watchMe.expired()) doPlayDealer();
        });
        shell_.localizeButton(*playDlrButton, "pdok_mBtn");
        shell_.markButton(playDealerParent, playDlrButton);
    } else {
        shell_.app().mTrace(mApp::kTraceWarning, "beginPlayDealer: the dialog has no ok_mBtn");
    }
    // Touch devices without dual-screen art let a picture of the body ride
    // the nest in: cheaper to animate, and its OK takes no press until the
    // live body is back.
    if (shell_.flattenPlayDealer()) showDealerBodyAsPicture();
    auto watchMe = watch();
    playDealerBoxIn([this, watchMe] {
        if (!watchMe.expired()) playDealerDone();
    });
    shell_.doOink();
}

// The picture takes the dialog's place among its parent's children, so the stacking order stays
// the same. playDealerDialog still owns the live body while it is off the display, and
// playDealerDone puts it back.
void fpClient::showDealerBodyAsPicture() {
    auto holder = playDealerDialog ? playDealerDialog->parent() : nullptr;
    if (!holder) return;
    rt::Point at;
    playDealerBmp = snapshotOf(playDealerDialog, at);
    int index = holder->getChildIndex(playDealerDialog.get());
    holder->removeChild(playDealerDialog.get());
    holder->addChildAt(playDealerBmp, std::max(index, 0));
}

// Does nothing when no picture was made, so it can be the arrival callback on all devices.
void fpClient::playDealerDone() {
    if (!playDealerBmp) return;
    auto holder = playDealerBmp->parent();
    if (holder && playDealerDialog) {
        int index = holder->getChildIndex(playDealerBmp.get());
        // The index is read before the picture is removed, since afterwards the picture has no
        // place to look up; max turns a negative answer into the bottom place.
        holder->removeChild(playDealerBmp.get());
        holder->addChildAt(playDealerDialog, std::max(index, 0));
    }
    playDealerBmp.reset();
}

bool fpClient::makeDealerBox(int round) {
    bool phone = shell_.isPhone();
    playDealerParent = std::dynamic_pointer_cast<rt::MovieClip>(shell_.myGetClip(phone ? "playDealerPH" : "playDealer"));
    std::string bodyName =
        round == 0 ? (phone ? "playDealerDlgPH" : "playDealerDlg") : (phone ? "playDealerDlg2PH" : "playDealerDlg2");
    playDealerDialog = std::dynamic_pointer_cast<rt::MovieClip>(shell_.myGetClip(bodyName));
    // Both clips are needed. If one is missing the other is dropped as well, before anything
    // reaches the display, so the caller has nothing to undo.
    if (!playDealerParent || !playDealerDialog) {
        playDealerParent.reset();
        playDealerDialog.reset();
        return false;
    }
    shell_.myAddChild(playDealerParent);
    auto text = dealerBodyText(round, cardsLeft);
    localizeOrEnglish(dynamic_cast<rt::TextField*>(childOf(playDealerDialog, "dlgBod1_txt").get()), text.key,
                      text.english, {}, TextForm::Html);
    shell_.localizeText(dynamic_cast<rt::TextField*>(childOf(playDealerDialog, "hdr_txt").get()), "pdhdr_txt");
    if (auto node = std::dynamic_pointer_cast<rt::Container>(childOf(playDealerParent, "node_mc")))
        node->addChild(playDealerDialog);
    else
        playDealerParent->addChild(playDealerDialog);
    return true;
}

void fpClient::playDealerBoxIn(std::function<void()> done) {
    playDealerController = std::make_unique<movieController>(playDealerParent);
    playDealerController->goTo(std::string("start"));
    shell_.playCue("Dialog");
    if (!done) {
        playDealerController->playTo(std::string("end"), nullptr);
    } else if (!playToThen(*playDealerController, "end", done)) {
        done();  // a nest without "end" is in place at once
    }
}

// Also runs from newGameCleanup when no dialog is open, so each part is tested before use.
// Clearing playDealerOpen at the end is what lets the next round open its own dialog.
void fpClient::removeDealerDialog() {
    if (playDealerController) playDealerController->cancel();
    playDealerController.reset();
    if (playDealerParent) {
        // The buttons are cleaned up by way of their parent clip, so this comes before that
        // pointer is reset.
        shell_.cleanupButtons(playDealerParent);
        if (playDealerParent->parent()) playDealerParent->parent()->removeChild(playDealerParent.get());
    }
    playDealerParent.reset();
    playDealerDialog.reset();
    playDealerBmp.reset();
    playDlrButton.reset();
    playDealerOpen = false;
}

// Score, bag and pig weight are noted first, before the results below can change them.
void fpClient::doPlayDealer() {
    scoreBeforeDealerFinish = gameScore;
    snacksInBagBeforeDealerFinish = shell_.snacksInBag();
    pigWeightBeforeDealerFinish = pigWeight;
    stopBlinkTimer();
    // An up card that was placed has a pile number below CARDPILE_DEALER and stays in view; one
    // still waiting is hidden, as it takes no part in the comparison.
    if (currDealerCard >= 0 && currDealerCard <= 51 && cardPiles[static_cast<size_t>(currDealerCard)] >= CARDPILE_DEALER)
        cardSprites[static_cast<size_t>(currDealerCard)]->setVisible(false);
    removeDealerDialog();
    playingDealerState = PLAYINGDEALERSTATE_BEGIN;
    // The short tick does not set the pace: the states wait for arrivals, flights and
    // SHOWTIMEDELAY.
    playingDealerTimer = makeTick(10);
    beatDealerCount = 0;
    for (auto& b : buttons) b->enable(false);
    for (auto& h : hands)
        for (int slot : h->cards) cardSprites[static_cast<size_t>(slot)]->setMovable(false);
}

// Both dealer cards share one arrival handler, which tells them apart by playingDealerState. The
// caller must therefore set the state before it calls this.
void fpClient::dealDealerCard(int slot) {
    auto watchMe = watch();
    vendorDeal(slot, [this, watchMe](double x, double y) {
        if (!watchMe.expired()) onSecondDealerCard(x, y);
    });
}

// True asks for another tick and false ends the phase. A snack still on its way holds up all the
// states.
bool fpClient::playTheDealer() {
    shell_.enableUIButtons(true);
    if (shell_.waitingSnack()) return true;
    double now = mTimer::getCurTime();
    switch (playingDealerState) {
    case PLAYINGDEALERSTATE_BEGIN:
        // The vendor ignores a deal while it still brings the up card: the
        // dealer's first card waits for that arrival.
        if (upCardComing_) return true;
        // Without a vendor the card arrives inside dealDealerCard, and the handler moves the state
        // to DEAL2 there. Setting DEAL1 after the call would overwrite that, and the phase would
        // wait for an arrival that had already happened.
        playingDealerState = PLAYINGDEALERSTATE_DEAL1;
        dealDealerCard(52);
        return true;
    case PLAYINGDEALERSTATE_DEAL2:
        playingDealerState = PLAYINGDEALERSTATE_DEAL3;
        dealDealerCard(53);
        return true;
    case PLAYINGDEALERSTATE_RESOLVE0:
        // The total is held back until the second card has landed.
        if (cardSprites[53]->isFlying()) return true;
        setTableText("vd_txt", std::to_string(dealerTotal()));
        lastShowTime = now;
        playingDealerState = PLAYINGDEALERSTATE_RESOLVE1;
        return true;
    case PLAYINGDEALERSTATE_RESOLVE1:
    case PLAYINGDEALERSTATE_RESOLVE2:
    case PLAYINGDEALERSTATE_RESOLVE3:
    case PLAYINGDEALERSTATE_RESOLVE4: {
        if (now - lastShowTime < SHOWTIMEDELAY) return true;
        // RESOLVE1 gives pile 0 and RESOLVE4 gives pile 3, so these four states must keep
        // consecutive values, with WAITRESULTS right after them for the step below.
        int pile = playingDealerState - PLAYINGDEALERSTATE_RESOLVE1;
        // checkHand reads beatDealerCount as the number of earlier wins, so it is raised after the
        // call.
        if (checkHand(pile)) beatDealerCount += 1;
        if (playingDealerState != PLAYINGDEALERSTATE_RESOLVE4) lastShowTime = now;
        playingDealerState += 1;
        return true;
    }
    case PLAYINGDEALERSTATE_WAITRESULTS:
        // The phase lasts until the last pile message has gone, then false lets timerPopped close
        // it.
        return anyPileMessageShown();
    default:
        // DEAL1 and DEAL3 come here and wait for the vendor.
        return true;
    }
}

int fpClient::dealerTotal() { return rules::dealerTotal(deckInfo[52], deckInfo[53]); }

// Serves both cards, in spite of its name: DEAL1 means slot 52 has arrived, DEAL3 slot 53. The
// first shows its own value at once; the full total waits for RESOLVE0.
void fpClient::onSecondDealerCard(double x, double y) {
    int slot = 52;
    int offset = 0;
    if (playingDealerState == PLAYINGDEALERSTATE_DEAL1) {
        showTableText("vd_txt", true);
        setTableText("vd_txt", std::to_string(rules::firstDealerCardValue(deckInfo[52])));
        playingDealerState = PLAYINGDEALERSTATE_DEAL2;
    } else if (playingDealerState == PLAYINGDEALERSTATE_DEAL3) {
        playingDealerState = PLAYINGDEALERSTATE_RESOLVE0;
        slot = 53;
        // The second card lies one fan step to the right, so the first stays readable.
        offset = cardFanH;
    }
    auto& c = cardSprites[static_cast<size_t>(slot)];
    auto* layer = shell_.display();
    // The arrival is a stage point, so the layer's offset is taken off before the sprite is
    // placed.
    c->setPositionXY(static_cast<int>(x - (layer ? layer->x() : 0)), static_cast<int>(y - (layer ? layer->y() : 0)));
    c->setMovable(false);
    auto deal = childOf(shell_.cardArea(), "cPlaceDeal5_mc");
    int tx = (deal ? static_cast<int>(deal->x()) : 0) + offset, ty = deal ? static_cast<int>(deal->y()) : 0;
    // With dual artwork the card already stands on its target, so the flight that follows has no
    // distance and takes 0 ms.
    if (shell_.useDualArtwork()) c->setPositionXY(tx, ty);
    flyACard(slot, tx, ty, true);
}

// The pile is scored first, then its total is compared. The result tells the caller whether to
// count a win.
bool fpClient::checkHand(int pile) {
    checkPileScore(pile, false);
    auto outcome = rules::compareWithDealer(pileTotal(pile), dealerTotal());
    auto r = rules::dealerResult(outcome, beatDealerCount);
    std::string text = getLocalizedTxt(r.messageKey, r.englishText);
    if (outcome == rules::DealerOutcome::Bust) shell_.playCue(rules::bustCue(whichBustSound++));
    if (rules::beatsDealer(outcome)) {
        // This win is not in beatDealerCount yet, hence the 1: after three earlier wins the text
        // ends in (x4).
        if (r.fourfold) text += " (x" + std::to_string(beatDealerCount + 1) + ")";
        awardDealerWin(r);
        text += getLocalizedTxt2("xpts", r.pointsArgument, r.englishPointsText);
        showGameScore();
        updateCountWinners(false);
    }
    setMessageTxt(pile, text);
    showMessageFor(pile, rules::kDealerMessageMs);
    return rules::beatsDealer(outcome);
}

void fpClient::awardDealerWin(const rules::DealerResult& result) { givePigSnack(tally.addDealerResult(result)); }
