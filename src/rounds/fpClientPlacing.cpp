// fpClient: placing the up card (keys, hit buttons, clicks, drags) and
// moving lone cards between piles; flight times, stacking and drop targets.
//
// A card sprite reports one release twice (the release, then the loss of
// the capture). The second report meets the state the first one left: a
// placed card lies on its pile and flies, inDeal is set, a moved card lies
// on its new pile; the refusals below then change nothing.
#include <algorithm>
#include <cmath>

#include "mKit/mApp.h"
#include "rounds/RoundShell.h"
#include "rounds/cardSpr.h"
#include "rounds/fpClient.h"
#include "rounds/hand.h"

// Keeps a card's pile number in cardPiles, its place in the hand's list and its sprite's priority
// in step. Keys, pile hits and releases of the up card meet in handleDealToHand, which places the
// card and asks for the next one. A placed card dragged to another pile goes through
// moveWithPenalty instead. Both ways use moveCardToPile first and checkPile after it, so a pile is
// judged with the card already in it.
void fpClient::onKey(const std::string& ch) {
    if (keysDisabled || dealerTimerRuns()) return;
    // The table is case-sensitive: only these characters place a card.
    static const struct {
        const char* keys[5];
        int pile;
    } table[] = {
        {{"1", "a", "A", "q", "Q"}, 0},
        {{"2", "s", "S", nullptr, nullptr}, 1},
        {{"3", "d", "D", nullptr, nullptr}, 2},
        {{"4", "f", "F", nullptr, nullptr}, 3},
    };
    for (const auto& row : table)
        for (const char* k : row.keys)
            if (k && ch == k) {
                handleDealToHand(row.pile);
                return;
            }
}

void fpClient::handleDealToHand(int pile) {
    // Stands before the refusals, so even a try that places nothing starts the clock.
    beginTimer();
    if (pile < 0 || pile > 3) return;
    if (currDealerCard < 0 || currDealerCard > 51) return;
    if (cardPiles[static_cast<size_t>(currDealerCard)] < CARDPILE_DEALER) return;
    // One card at a time: a pile takes no new card while another is still flying to it.
    if (hands[static_cast<size_t>(pile)]->hasFlyingCard(cardSprites)) return;
    if (inDeal) return;
    // Stays set until onDealHandDone reports the next up card, so a quick second key press places
    // nothing.
    inDeal = true;
    int slot = currDealerCard;
    moveCardToPile(slot, pile, -1);
    checkPile(pile, slot);
    // In the dealer phase inDeal stays set: no further card this round.
    if (inDealerPhase()) return;
    nextDealerCard();
}

// Slots 52 and 53, the dealer's cards, are refused. A source outside 0 to 3 means the card comes
// from no pile, as with the up card.
void fpClient::moveCardToPile(int slot, int target, int source, bool instant) {
    if (target < 0 || target > 3 || slot < 0 || slot > 51) return;
    if (source >= 0 && source <= 3) hands[static_cast<size_t>(source)]->removeCard(slot);
    cardPiles[static_cast<size_t>(slot)] = target;
    hands[static_cast<size_t>(target)]->addCard(slot);
    // Both piles are looked at again, since a card may be dragged just while it is alone in its
    // pile.
    fixPileCards(source);
    fixPileCards(target);
    auto p = getCardPos(target, slot);
    auto& c = cardSprites[static_cast<size_t>(slot)];
    // Read after addCard, because the card needs its place in the hand first. Each pile has its
    // own range of a thousand.
    c->setPriority((target + 1) * 1000 + hands[static_cast<size_t>(target)]->getCardPosition(slot));
    if (!instant) {
        flyACard(slot, static_cast<int>(p.x), static_cast<int>(p.y), true);
    } else {
        c->setPositionXY(static_cast<int>(p.x), static_cast<int>(p.y));
        c->setVisible(true);
        fixupCardZ();
    }
}

// Sends the cards to the places they should have now, which closes the gap after one has left.
void fpClient::repositionCards(int pile) {
    if (pile < 0 || pile > 3) return;
    auto& h = hands[static_cast<size_t>(pile)];
    for (size_t i = 0; i < h->cards.size(); ++i) {
        int slot = h->cards[i];
        cardSprites[static_cast<size_t>(slot)]->setPriority((pile + 1) * 1000 + static_cast<int>(i));
        auto p = getCardPos(pile, slot);
        flyACard(slot, static_cast<int>(p.x), static_cast<int>(p.y), true);
    }
}

void fpClient::flyACard(int slot, int x, int y, bool fast) {
    if (slot < 0 || slot >= NUMCARDSPRITES) return;
    auto& c = cardSprites[static_cast<size_t>(slot)];
    auto p = c->getPosition();
    int d = static_cast<int>(std::hypot(x - p.x, y - p.y));
    // Time grows with distance up to a limit: fast, 200 pixels take 150 ms and 400 or more take
    // 300; slow, 300 pixels take 400 ms and 750 or more take 1000.
    double ms = fast ? std::min(d * 3.0 / 4.0, 300.0) : std::min(d * 4.0 / 3.0, 1000.0);
    c->flyTo(x, y, static_cast<int>(ms));
    c->setVisible(true);
}

std::optional<rt::Rect> fpClient::getPileBounds(int pile) {
    if (pile < 0 || pile > 3) return std::nullopt;
    auto& h = hands[static_cast<size_t>(pile)];
    auto p = h->getPosition();
    rt::Rect r{p.x, p.y, static_cast<double>(h->getWidth()), static_cast<double>(h->getHeight())};
    // Each card after the first sticks out by one fan step, so three cards widen the target by
    // two.
    if (h->cardCount >= 2) r.width += (h->cardCount - 1) * cardFanH;
    return r;
}

// The first pile the card overlaps wins, counted from 0, and touching edges count as overlap; -1
// means none.
int fpClient::getDropPile(int slot) {
    if (slot < 0 || slot >= NUMCARDSPRITES) return -1;
    auto p = cardSprites[static_cast<size_t>(slot)]->getPosition();
    double left = p.x, top = p.y, right = p.x + cardW, bottom = p.y + cardH;
    for (int pile = 0; pile < 4; ++pile) {
        auto b = getPileBounds(pile);
        if (!b) continue;
        bool apart = left > b->x + b->width || right < b->x || top > b->y + b->height || bottom < b->y;
        if (!apart) return pile;
    }
    return -1;
}

void fpClient::fixPileCards(int pile) {
    if (pile < 0 || pile > 3) return;
    auto& h = hands[static_cast<size_t>(pile)];
    bool lone = h->cards.size() == 1;
    for (int slot : h->cards) cardSprites[static_cast<size_t>(slot)]->setMovable(lone);
}

void fpClient::fixupCardZ(int) {
    for (int pile = 0; pile < 4; ++pile) {
        auto& h = hands[static_cast<size_t>(pile)];
        // The third card of pile 1 gets 2 * 1000 + 2 = 2002, above the rest of its pile and below
        // all of pile 2.
        for (size_t i = 0; i < h->cards.size(); ++i)
            cardSprites[static_cast<size_t>(h->cards[i])]->setPriority((pile + 1) * 1000 + static_cast<int>(i));
    }
}

void fpClient::showHandCards(bool show) {
    if (currDealerCard >= 0 && currDealerCard <= 51) cardSprites[static_cast<size_t>(currDealerCard)]->setVisible(show);
    for (auto& h : hands) {
        for (int slot : h->cards) cardSprites[static_cast<size_t>(slot)]->setVisible(show);
        h->setVisible(show);
    }
}

void fpClient::cardFlyEnd(int) {
    // Puts the stacking order right again after each flight.
    fixupCardZ();
    shell_.playCue("Deal");
}

void fpClient::onHandAction(int id) {
    if (dealerTimerRuns()) return;
    handleDealToHand(id - kPileSpriteBase);
}

// Keys stay off while a card is held, so none can place the up card in mid-drag; onCardAction
// turns them on again.
void fpClient::onCardPickup(int) { setKeysDisabled(true); }

void fpClient::onCardAction(int id, bool moved, bool reallyMoved) {
    if (dealerTimerRuns()) return;
    setKeysDisabled(false);
    int slot = id - kCardSpriteBase;
    if (slot < 0 || slot > 51 || cardPiles[static_cast<size_t>(slot)] > CARDPILE_DEALER) return;
    auto& c = cardSprites[static_cast<size_t>(slot)];
    int pile = cardPiles[static_cast<size_t>(slot)];
    if (pile == CARDPILE_DEALER) {
        // A plain click on the up card names no pile, so nothing happens.
        if (!moved) return;
        int target = getDropPile(slot);
        if (target >= 0)
            handleDealToHand(target);
        else
            c->setPositionXY(c->dragStartX, c->dragStartY);
        return;
    }
    // A click on a placed card puts the up card on that card's pile.
    if (!reallyMoved) {
        handleDealToHand(pile);
        beginTimer();
        if (moved) c->setPositionXY(c->dragStartX, c->dragStartY);
        return;
    }
    int target = getDropPile(slot);
    auto home = getCardPos(pile, slot);
    if (target >= 0 && target != pile) {
        moveWithPenalty(slot, target, pile);
        beginTimer();
        shell_.playCue("CardFlick");
    } else if (target == pile) {
        auto p = c->getPosition();
        // A drop within 5 pixels of home on both axes counts as a click on the pile; the card then
        // settles back in either case.
        if (std::abs(p.x - home.x) < 5 && std::abs(p.y - home.y) < 5) handleDealToHand(pile);
        flyACard(slot, static_cast<int>(home.x), static_cast<int>(home.y), true);
    } else {
        flyACard(slot, static_cast<int>(home.x), static_cast<int>(home.y), true);
        shell_.playCue("InvalidMove");
    }
}

void fpClient::moveWithPenalty(int slot, int target, int source) {
    tally.addPenalty();
    showGameScore();
    moveCardToPile(slot, target, source);
    repositionCards(source);
    checkPile(target, slot);
    // The source pile gained no card, so -1 is passed in place of a slot.
    checkPile(source, -1);
}
