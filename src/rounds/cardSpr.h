#pragma once
// cardSpr: one card on the card table (sprite id 1000 + deck slot). It
// holds display state, flies, and reports the player's input to the round
// engine: a press on a movable card (onCardPickup), a release (onCardAction,
// once from the release over the card and once more from the loss of the
// mouse capture that follows), and the end of a flight (cardFlyEnd, or
// cardFlyDone for a card marked for notice).
//
// A flight's position comes from the time elapsed since it began, so slow
// frames do not slow it down; a flight given a new target starts again from
// where the card is. A held or flying card stands at priority 32000.
#include <memory>

#include "mKit/mFlipbook.h"
#include "mKit/mTimer.h"
#include "rounds/fpClientBase.h"

class cardSpr : public mFlipbook {
public:
    static constexpr int kTopPriority = 32000;

    cardSpr(int id, const fpClientBase::CardFace& face, mApp* app, fpClientBase* engine);
    ~cardSpr() override;
    static std::shared_ptr<cardSpr> create(int id, const fpClientBase::CardFace& face, mApp* app,
                                           fpClientBase* engine) {
        return mSprite::make<cardSpr>(id, face, app, engine);
    }

    // A bitmap face replaces the sprite's bitmap; a clip face becomes its clip.
    void setCard(const fpClientBase::CardFace& face);
    bool isFlying() const { return flying; }
    // Stops the flight where the card is; the card stays marked as flying.
    void cancelFly();
    void flyTo(int x, int y, int durationMs);
    void setFlyNotify(bool on) { flyNotify = on; }
    bool getFlyNotify() const { return flyNotify; }
    void setMovable(bool on) { movable = on; }
    bool isMovable() const { return movable; }
    // The engine forgets the sprite's engine when it is torn down, so a
    // late event reports to nobody.
    void detachEngine() { engine = nullptr; }

    void onCaptureLost() override;
    bool onLButtonDown(int stageX, int stageY) override;
    bool onLButtonUp(int stageX, int stageY) override;
    bool onLDrag(int stageX, int stageY) override;

    int moveThreshold() const { return MOVE_THRESHOLD; }

    // Where the card stood when the press began; the engine puts cards back there.
    int dragStartX = 0, dragStartY = 0;

private:
    void flyTick();
    void restorePriority();

    rt::Point dragOffset;
    rt::Point dragPos;
    bool hasGrab = false;
    fpClientBase* engine = nullptr;
    int prevPrio = -1;
    bool moved = false;
    bool reallyMoved = false;
    bool movable = true;
    bool flying = false;
    std::unique_ptr<mTimer> tmr;
    int flyDestX = 0, flyDestY = 0;
    int flyStartX = 0, flyStartY = 0;
    double flyStartTime = 0;
    double flyDuration = 0;
    bool flyNotify = false;
    int MOVE_THRESHOLD = 6;
};
