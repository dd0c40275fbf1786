/*
 * Moves a card between two sources of position: a repeating 30 ms timer while it flies, and the
 * mouse while it is held. Both raise the card through the one saved priority in prevPrio, so each
 * restores it before reporting to the engine. A press during a flight is swallowed without
 * capture, which keeps the two from overlapping at the start of a drag.
 */
#include "rounds/cardSpr.h"

#include "mKit/mApp.h"
#include "mKit/mBitmap.h"

cardSpr::cardSpr(int id, const fpClientBase::CardFace& face, mApp* app, fpClientBase* engine)
    : mFlipbook(id, nullptr, app), engine(engine) {
    MOVE_THRESHOLD = app && app->isMobile ? 20 : 6;
    if (face) setCard(face);
}

cardSpr::~cardSpr() {
    // The timer's callback holds a bare this, so it must not fire once the card is gone.
    if (tmr) tmr->cancel();
}

void cardSpr::setCard(const fpClientBase::CardFace& face) {
    if (face.bitmap) {
        setBitmap(face.bitmap, std::nullopt);
        return;
    }
    setClip(std::dynamic_pointer_cast<rt::MovieClip>(face.clip));
}

void cardSpr::cancelFly() {
    if (tmr) tmr->cancel();
    tmr.reset();
}

void cardSpr::flyTo(int x, int y, int durationMs) {
    // A new target in mid-flight keeps the running timer and prevPrio; saving the priority again
    // would store 32000 as the card's own.
    if (!flying) {
        flying = true;
        tmr = std::make_unique<mTimer>(30, true, [this](double) { flyTick(); }, app);
        prevPrio = getPriority();
        setPriority(kTopPriority);
    }
    auto p = getPosition();
    flyStartX = static_cast<int>(p.x);
    flyStartY = static_cast<int>(p.y);
    flyDestX = x;
    flyDestY = y;
    flyStartTime = mTimer::getCurTime();
    flyDuration = durationMs;
}

void cardSpr::flyTick() {
    if (!flying) return;
    double elapsed = mTimer::getCurTime() - flyStartTime;
    int x = flyDestX, y = flyDestY;
    // From x 100 to 200 over 400 ms, a tick at 100 ms gives 125. A duration of 0 skips the
    // division and lands on the first tick.
    if (elapsed < flyDuration) {
        x = flyStartX + static_cast<int>((flyDestX - flyStartX) * elapsed / flyDuration);
        y = flyStartY + static_cast<int>((flyDestY - flyStartY) * elapsed / flyDuration);
    }
    setPositionXY(x, y);
    if (x != flyDestX || y != flyDestY) return;
    if (tmr) tmr->cancel();
    // Cleared before the report, since flyTo makes a new timer only for a card that is not flying.
    flying = false;
    restorePriority();
    int id = getId();
    // The report may start a new flight on this card: the old timer goes
    // only now, after its own callback has set the new one up.
    auto done = std::move(tmr);
    if (engine) {
        if (flyNotify)
            engine->cardFlyDone(id);
        else
            engine->cardFlyEnd(id);
    }
    (void)done;
}

void cardSpr::restorePriority() {
    if (prevPrio >= 0) setPriority(prevPrio);
}

bool cardSpr::onLButtonDown(int stageX, int stageY) {
    if (flying) return true;
    dragOffset = displayToLayer({static_cast<double>(stageX), static_cast<double>(stageY)});
    hasGrab = true;
    auto p = getPosition();
    dragPos = p;
    dragStartX = static_cast<int>(p.x);
    dragStartY = static_cast<int>(p.y);
    moved = reallyMoved = false;
    app->captureMouse(this);
    if (movable) {
        prevPrio = getPriority();
        setPriority(kTopPriority);
        if (engine) engine->onCardPickup(getId());
    } else {
        // With -1, restorePriority leaves an unmovable card's priority alone.
        prevPrio = -1;
    }
    return true;
}

bool cardSpr::onLDrag(int stageX, int stageY) {
    if (!movable || !hasGrab || app->getCapture() != this) return false;
    auto p = displayToLayer({static_cast<double>(stageX), static_cast<double>(stageY)});
    int nx = static_cast<int>(dragPos.x + p.x - dragOffset.x);
    int ny = static_cast<int>(dragPos.y + p.y - dragOffset.y);
    if (nx != static_cast<int>(dragPos.x) || ny != static_cast<int>(dragPos.y)) {
        // At a threshold of 6, a card pressed at x 100 has only moved at 106 and really moved at
        // 107; dragging it back does not clear the flag.
        if (std::abs(nx - dragStartX) > MOVE_THRESHOLD || std::abs(ny - dragStartY) > MOVE_THRESHOLD)
            reallyMoved = true;
        moved = true;
        dragPos = {static_cast<double>(nx), static_cast<double>(ny)};
        setPositionXY(nx, ny);
    }
    return true;
}

bool cardSpr::onLButtonUp(int stageX, int stageY) {
    if (app->getCapture() != this) return true;
    // Restored before the report, so a flight the engine starts from it saves the card's own
    // priority.
    restorePriority();
    auto p = getPosition();
    // The release point is a stage point; the rectangle is the card's place
    // in its layer, left and top edges inside.
    if (stageX >= p.x && stageX < p.x + getWidth() && stageY >= p.y && stageY < p.y + getHeight()) {
        if (engine) engine->onCardAction(getId(), moved, reallyMoved);
    }
    app->releaseMouse();
    return true;
}

void cardSpr::onCaptureLost() {
    restorePriority();
    hasGrab = false;
    if (getWidth() > 0 && getHeight() > 0 && engine) engine->onCardAction(getId(), moved, reallyMoved);
}
