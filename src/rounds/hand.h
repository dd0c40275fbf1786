#pragma once
// hand: one of the four piles (sprite id 2000 + pile). Its clip is the
// pile's placeholder card, which takes clicks where no card covers it; the
// deck slots of its cards are kept in the order placed (index 0 at the
// bottom, later cards fanned to the right).
#include <memory>
#include <vector>

#include "mKit/mFlipbook.h"
#include "rounds/fpClientBase.h"

class cardSpr;

class hand : public mFlipbook {
public:
    hand(int id, rt::MovieClipPtr clip, mApp* app, fpClientBase* engine);
    static std::shared_ptr<hand> create(int id, rt::MovieClipPtr clip, mApp* app, fpClientBase* engine) {
        return mSprite::make<hand>(id, std::move(clip), app, engine);
    }

    void reset();
    bool addCard(int slot);
    // A pile of one card is emptied whatever slot is named; otherwise the
    // slot is taken out (false when it is not in the pile).
    bool removeCard(int slot);
    int getCardPosition(int slot) const;
    // sprites is indexed by deck slot.
    bool hasFlyingCard(const std::vector<std::shared_ptr<cardSpr>>& sprites) const;
    // A release over the pile (no capture needed) reports the pile.
    bool onLButtonUp(int stageX, int stageY) override;
    void detachEngine() { engine = nullptr; }

    int cardCount = 0;
    std::vector<int> cards;

private:
    fpClientBase* engine = nullptr;
};
