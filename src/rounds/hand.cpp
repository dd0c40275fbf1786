/*
 * Holds the slots of a pile and reports clicks on it to the engine. The methods that change cards
 * also set cardCount, so code that edits the list directly must keep the two equal.
 */
#include "rounds/hand.h"

#include <algorithm>

#include "rounds/cardSpr.h"

hand::hand(int id, rt::MovieClipPtr clip, mApp* app, fpClientBase* engine)
    : mFlipbook(id, std::move(clip), app), engine(engine) {}

void hand::reset() {
    cards.clear();
    cardCount = 0;
}

bool hand::addCard(int slot) {
    cards.push_back(slot);
    cardCount = static_cast<int>(cards.size());
    return true;
}

bool hand::removeCard(int slot) {
    if (cards.size() == 1) {
        reset();
        return true;
    }
    auto it = std::find(cards.begin(), cards.end(), slot);
    if (it == cards.end()) return false;
    cards.erase(it);
    cardCount = static_cast<int>(cards.size());
    return true;
}

// Gives -1 when the slot is not in this pile.
int hand::getCardPosition(int slot) const {
    auto it = std::find(cards.begin(), cards.end(), slot);
    return it == cards.end() ? -1 : static_cast<int>(it - cards.begin());
}

bool hand::hasFlyingCard(const std::vector<std::shared_ptr<cardSpr>>& sprites) const {
    for (int slot : cards) {
        // A slot with no sprite counts as not flying.
        if (slot >= 0 && slot < static_cast<int>(sprites.size()) && sprites[static_cast<size_t>(slot)] &&
            sprites[static_cast<size_t>(slot)]->isFlying())
            return true;
    }
    return false;
}

// After detachEngine nothing is reported, but the release still counts as handled.
bool hand::onLButtonUp(int, int) {
    if (engine) engine->onHandAction(getId());
    return true;
}
