// fpClient: scoring a pile after a card lands on or leaves it, the
// straight, the pile messages, and clearing a completed pile (its cards
// fade out and go to the discard pile).
#include <algorithm>

#include "farm/movieController.h"
#include "mKit/mApp.h"
#include "platform/core/MovieClip.h"
#include "platform/text/TextField.h"
#include "rounds/RoundShell.h"
#include "rounds/cardSpr.h"
#include "rounds/fpClient.h"
#include "rounds/hand.h"
#include "rounds/rules/PileOutcome.h"
#include "rounds/rules/Straight.h"

// Indices 0 to 3 map to names counted from 1, so 2 gives "v3_txt"; 4 has a field of its own, and
// any other index gives an empty name.
std::string fpClient::getScoreTxt(int i) {
    if (i >= 0 && i <= 3) return "v" + std::to_string(i + 1) + "_txt";
    return i == 4 ? "vd_txt" : "";
}

std::string fpClient::getMessageTxt(int i) {
    if (i >= 0 && i <= 3) return "mess" + std::to_string(i + 1) + "_txt";
    return i == 4 ? "mess_txt" : "";
}

// An index without a field name, or a table without that field, leaves everything as it is.
void fpClient::setMessageTxt(int i, const std::string& html) {
    auto name = getMessageTxt(i);
    if (name.empty()) return;
    if (auto* f = tableText(name)) mApp::setTextField2(f, html);
}

// A hand holds deck slots, not cards, so each slot is looked up in deckInfo before totalling. A
// pile outside 0 to 3 gives the empty total.
rules::PileTotal fpClient::pileTotal(int pile) {
    std::vector<int> cards;
    if (pile >= 0 && pile <= 3)
        for (int slot : hands[static_cast<size_t>(pile)]->cards) cards.push_back(deckInfo[static_cast<size_t>(slot)]);
    return rules::totalOf(cards);
}

// Returns 0 when the pile stays in play, otherwise its PileResult as a number, which checkPile
// takes as the sign to clear it. A result returns early, so neither the label nor the straight is
// looked at for a completed pile.
int fpClient::checkPileScore(int pile, bool labelsOnly) {
    auto total = pileTotal(pile);
    bool dealer = inDealerPhase();
    auto check = rules::checkPile(total, dealer, labelsOnly);
    if (total.empty()) {
        showTableText(getScoreTxt(pile), false);
        return 0;
    }
    auto result = check.result;
    if (result != rules::PileResult::Nothing) {
        auto award = rules::awardOf(result);
        std::string cue = pileWinCue(static_cast<int>(result), award.cue);
        if (result == rules::PileResult::Bust) {
            // A bust replaces the cue worked out above; the counter moves on with each bust, so
            // successive busts pass successive numbers to bustCue.
            cue = rules::bustCue(whichBustSound++);
            onPileBust();
        }
        setMessageTxt(pile, getLocalizedTxt(award.messageKey, award.englishText));
        showMessageFor(pile, rules::kPileMessageMs);
        shell_.playCue(cue);
        if (int snacks = tally.addPileResult(result); snacks > 0) {
            showGameScore();
            givePigSnack(snacks);
        }
        return static_cast<int>(result);
    }
    if (check.label) {
        setTableText(getScoreTxt(pile), *check.label);
        showTableText(getScoreTxt(pile), true);
    }
    // A straight is looked for only on a full check that left cards in the pile and no result on
    // it. A labelsOnly call therefore never awards one.
    if (!labelsOnly && checkForStraight()) scoreStraight();
    return 0;
}

// The pig looks at the board at a bust, and the glances count from it.
void fpClient::onPileBust() { glanceAtBoard(mTimer::getCurTime()); }

// The four totals are worked out afresh from the hands on each call and handed over in pile order.
bool fpClient::checkForStraight() {
    std::array<rules::PileTotal, 4> piles;
    for (int i = 0; i < 4; ++i) piles[static_cast<size_t>(i)] = pileTotal(i);
    return rules::isStraight(piles, inDealerPhase());
}

// The banner is only decoration: when its art is missing a warning is traced, and the tally, cue,
// score and snacks still follow.
void fpClient::scoreStraight() {
    // Takes down a banner still playing from an earlier straight, before strtBanner and its
    // controller are replaced.
    strtBannerDone();
    strtBanner = std::dynamic_pointer_cast<rt::MovieClip>(shell_.myGetClip(shell_.isPhone() ? "sBannerPH" : "sBanner"));
    if (strtBanner) {
        strtController = std::make_unique<movieController>(strtBanner);
        shell_.myAddChild(strtBanner);
        shell_.localizeText(dynamic_cast<rt::TextField*>(childOf(childOf(strtBanner, "banner_mc"), "strt_txt").get()),
                            "straightbanner");
        strtController->goTo(std::string("labA"));
        // The callback holds a plain this, so it tests the watch token before touching a member.
        // When playToThen gives false, the banner is removed at once instead.
        auto watchMe = watch();
        // The banner stops itself at labE: its step runs as that frame shows.
        if (!playToThen(*strtController, "labE", [this, watchMe] {
                if (!watchMe.expired()) strtBannerDone();
            }))
            strtBannerDone();
    } else {
        shell_.app().mTrace(mApp::kTraceWarning, "no straight banner in the art");
    }
    int snacks = tally.addStraight();
    shell_.playCue(rules::straightAward().cue);
    showGameScore();
    givePigSnack(snacks);
}

// Each step tests its pointer, so a call with no banner up does nothing, as at the first straight.
void fpClient::strtBannerDone() {
    if (strtController) strtController->cancel();
    strtController.reset();
    if (strtBanner && strtBanner->parent()) strtBanner->parent()->removeChild(strtBanner.get());
    strtBanner.reset();
}

// The card that completed a pile carries the mark; the pile it lies on when
// it lands is the one cleared, so two piles completed close together (a
// move while a placed card flies) both clear.
void fpClient::checkPile(int pile, int slot) {
    int r = checkPileScore(pile, false);
    if (r != 0) {
        pileToClear = pile;
        // Nothing is cleared yet: the mark asks for a notice when the card's flight ends, and
        // cardFlyDone then empties the pile. A slot outside 0 to 51 marks no card.
        if (slot >= 0 && slot <= 51) cardSprites[static_cast<size_t>(slot)]->setFlyNotify(true);
    }
    updateCountWinners(false);
}

// The id is a sprite id; taking off kCardSpriteBase gives the deck slot. The card order is put
// right even when the id turns out to be no deck card.
void fpClient::cardFlyDone(int id) {
    int slot = id - kCardSpriteBase;
    fixupCardZ();
    if (slot < 0 || slot > 51) return;
    auto& landed = cardSprites[static_cast<size_t>(slot)];
    landed->setFlyNotify(false);
    int pile = cardPiles[static_cast<size_t>(slot)];
    if (pile < 0 || pile > 3) return;
    pruneTracked();
    auto fade = std::make_shared<Fade>();
    // The fade record takes its own shared pointers to the sprites before the hand is reset, so
    // the pile can receive new cards while the old ones still fade.
    for (int s : hands[static_cast<size_t>(pile)]->cards) {
        auto& c = cardSprites[static_cast<size_t>(s)];
        fade->cards.push_back(c);
        c->mouseOffAllChildren();
        cardPiles[static_cast<size_t>(s)] = CARDPILE_DISCARD;
    }
    hands[static_cast<size_t>(pile)]->reset();
    showTableText(getScoreTxt(pile), false);
    auto watchMe = watch();
    // The record owns the timer and the timer owns the callback, so a shared pointer captured here
    // would form a cycle and keep the record alive.
    std::weak_ptr<Fade> weak = fade;
    fade->timer = std::make_unique<mTimer>(-1, true, [this, watchMe, weak](double) {
        if (watchMe.expired()) return;
        if (auto f = weak.lock()) cardFaderCallback(*f);
    }, &shell_.app());
    fades_.push_back(fade);
}

// Each tick takes 0.1 off the shared fade value, so 0.5 becomes an alpha of 0.4 on all the cards
// of the pile.
void fpClient::cardFaderCallback(Fade& fade) {
    fade.currentFade -= 0.1;
    for (auto& c : fade.cards) {
        if (fade.currentFade > 0) {
            c->setAlpha(fade.currentFade);
        } else {
            // At the end the sprite is hidden, but its alpha and mouse settings are restored,
            // undoing the fade and the mouseOffAllChildren of cardFlyDone, so it can be shown
            // again later.
            c->setAlpha(1);
            c->setVisible(false);
            mFlipbook::doToAllChildren(*c, [](rt::Container& k) {
                k.setMouseEnabled(true);
                k.setMouseChildren(true);
            });
        }
    }
    // The record itself goes at the next prune, never inside its own tick.
    if (fade.currentFade <= 0 && fade.timer) fade.timer->cancel();
}

void fpClient::showMessageFor(int i, double ms) {
    auto name = getMessageTxt(i);
    if (name.empty()) return;
    showTableText(name, true);
    pruneTracked();
    auto msg = std::make_shared<Message>();
    msg->which = i;
    auto watchMe = watch();
    std::weak_ptr<Message> weak = msg;
    msg->timer = std::make_unique<mTimer>(ms, false, [this, watchMe, weak](double) {
        if (watchMe.expired()) return;
        if (auto m = weak.lock()) showMessageCallback(*m);
    }, &shell_.app());
    messages_.push_back(msg);
}

// The record is only marked done, not erased, because this runs inside the timer that the record
// owns.
void fpClient::showMessageCallback(Message& msg) {
    if (msg.timer) msg.timer->cancel();
    auto name = getMessageTxt(msg.which);
    showTableText(name, false);
    setMessageTxt(msg.which, "");
    msg.done = true;
}

// Looks at the four pile fields only; the message field of index 4 does not count.
bool fpClient::anyPileMessageShown() {
    for (int i = 0; i < 4; ++i)
        if (auto* f = tableText(getMessageTxt(i)); f && f->visible()) return true;
    return false;
}

// Erasing a record destroys its timer, so cardFlyDone and showMessageFor call this before adding a
// new record, and the timer callbacks do not.
void fpClient::pruneTracked() {
    std::erase_if(messages_, [](const std::shared_ptr<Message>& m) { return m->done; });
    std::erase_if(fades_, [](const std::shared_ptr<Fade>& f) { return f->currentFade <= 0; });
}

// Stops the timers and drops the records, nothing more: a message field keeps its visibility and a
// half-faded card its alpha.
void fpClient::cancelTrackedTimers() {
    for (auto& m : messages_)
        if (m->timer) m->timer->cancel();
    for (auto& f : fades_)
        if (f->timer) f->timer->cancel();
    messages_.clear();
    fades_.clear();
}
