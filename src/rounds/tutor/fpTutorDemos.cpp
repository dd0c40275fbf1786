// fpTutor: the demonstrations. A fake pointer flies to a pile and clicks
// it, or picks up a lone card and drags it to another pile, or a key is
// shown pressed on a pile; each places its card through handleDealToHand
// and then runs the script's next step. Requests wait in a queue, polled
// every second, until the board can take a card.
//
// Every position here is in one space, the application's own coordinates
// where the pointer and the key stand: the piles lie on the root layer,
// which the layout may shift, so their places are converted, and the mouse
// comes from the stage. A dragged card is placed back in its own layer.
#include <cmath>

#include "farm/movieController.h"
#include "mKit/mApp.h"
#include "mKit/mCompLayer.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Stage.h"
#include "platform/text/TextField.h"
#include "rounds/RoundShell.h"
#include "rounds/cardSpr.h"
#include "rounds/hand.h"
#include "rounds/tutor/fpTutor.h"

namespace {

constexpr double kTargetDX = 20, kTargetDY = 25;
constexpr int kReturnFrames = 10;
constexpr double kKeyHoldMs = 500;

void showFrame(const std::shared_ptr<rt::DisplayObject>& clip, int frame) {
    if (auto mc = std::dynamic_pointer_cast<rt::MovieClip>(clip); mc && mc->totalFrames() >= frame) mc->gotoAndStop(frame);
}

}  // namespace

int fpTutor::flyStepsFor(double distance, int designWidth, bool capped) {
    int n = static_cast<int>(distance / (capped && designWidth > 760 ? 30 : 15));
    if (capped && n > 30) n = 30;
    return n;
}

rt::Point fpTutor::pileInAppSpace(int pile) {
    auto& h = hands[static_cast<size_t>(pile)];
    rt::Point p = h->getPosition();
    if (auto* layer = shell_.display()) p = layer->localToGlobal(p);
    return shell_.app().globalToLocal(p);
}

rt::Point fpTutor::mouseInAppSpace() {
    auto* stage = shell_.app().stage();
    rt::Point m = stage ? rt::Point{stage->mouseX(), stage->mouseY()} : rt::Point{};
    return shell_.app().globalToLocal(m);
}

rt::Point fpTutor::cursorPos() const { return fakeCursor ? rt::Point{fakeCursor->x(), fakeCursor->y()} : rt::Point{}; }

void fpTutor::placeCursor(double x, double y) {
    if (!fakeCursor) return;
    fakeCursor->setX(x);
    fakeCursor->setY(y);
}

void fpTutor::setCursorFrame(int frame) { showFrame(fakeCursor, frame); }

// A missing pointer symbol is traced once; an empty clip stands in, so the
// demonstration still runs its frames, places its card and leads on.
fpTutor::Clip fpTutor::makePointer() {
    const char* name = shell_.isPhone() ? "cursorPH" : shell_.app().isMobile ? "cursor" : "cursor2";
    Clip c = shell_.myGetClip(name);
    if (!c) {
        if (!tracedNoPointer_) shell_.app().mTrace(mApp::kTraceWarning, "fpTutor: no pointer symbol", name);
        tracedNoPointer_ = true;
        c = std::make_shared<rt::MovieClip>();
    }
    showFrame(c, 1);
    return c;
}

void fpTutor::startFrameTimer(dealObj& obj, void (fpTutor::*each)()) {
    if (obj.timer) obj.timer->cancel();
    auto watchMe = watch();
    obj.timer = std::make_unique<mTimer>(-1, true, [this, watchMe, each](double) {
        if (!watchMe.expired() && !alldone) (this->*each)();
    }, &shell_.app());
}

// A leg from the pointer to the request's target: N frames of a fixed step,
// or, for N of 2 or less, a click where the pointer stands.
void fpTutor::startLeg(dealObj& obj, bool capped) {
    auto p = cursorPos();
    int n = flyStepsFor(std::hypot(obj.destX - p.x, obj.destY - p.y), shell_.app().DWIDTH, capped);
    if (n > 2) {
        obj.incX = (obj.destX - p.x) / n;
        obj.incY = (obj.destY - p.y) / n;
    } else {
        n = 2;
        obj.incX = obj.incY = 0;
    }
    obj.flySteps = fakeCursorFlySteps = n;
    obj.whichStep = 0;
}

// The way back: ten frames toward where the mouse is now.
void fpTutor::startReturn(dealObj& obj) {
    obj.whichStep = 0;
    auto m = mouseInAppSpace();
    auto p = cursorPos();
    obj.incX = (m.x - p.x) / kReturnFrames;
    obj.incY = (m.y - p.y) / kReturnFrames;
    startFrameTimer(obj, &fpTutor::fakeCursorReturning);
}

// ---- requests and the queue

void fpTutor::ensureDealToHand(int pile, Step fn, int kind) {
    if (alldone) return;
    auto obj = std::make_shared<dealObj>();
    obj->whichHand = pile;
    obj->fn = fn;
    obj->otype = kind;
    if (dealObjs.empty() && !demoClipActive() && handleDealToHand(pile, true)) {
        beginFakeCursorMove(obj);
        return;
    }
    dealObjs.push_back(obj);
    if (!dealObjTimer) {
        auto watchMe = watch();
        dealObjTimer = std::make_unique<mTimer>(1000, true, [this, watchMe](double) {
            if (!watchMe.expired() && !alldone) onDealObjTimer();
        }, &shell_.app());
    }
}

void fpTutor::onDealObjTimer() {
    if (dealObjs.empty()) {
        dealObjTimer->cancel();
        auto running = std::move(dealObjTimer);
        (void)running;
        return;
    }
    if (demoClipActive()) return;
    auto first = dealObjs.front();
    if (handleDealToHand(first->whichHand, true)) {
        dealObjs.pop_front();
        beginFakeCursorMove(first);
    } else if (placementSpent()) {
        // No card can ever come: the step still runs, so the script ends.
        dealObjs.pop_front();
        ++unplacedDemos;
        shell_.app().mTrace(mApp::kTraceInfo, "fpTutor: a demonstration cannot place; its step runs unplaced");
        runStep(first->fn);
    }
}

void fpTutor::dragToOtherHand(int card, int pile, int oldPile, Step fn) {
    if (alldone) return;
    auto obj = std::make_shared<dealObj>();
    obj->whichHand = oldPile;
    obj->fn = fn;
    obj->otype = 5;
    obj->card = card;
    obj->pile = pile;
    obj->oldPile = oldPile;
    obj->callback = &fpTutor::dragPickup;
    beginFakeCursorMove(obj);
}

// ---- the pointer's flight and click

void fpTutor::beginFakeCursorMove(std::shared_ptr<dealObj> obj) {
    if (alldone) return;
    int pile = obj->whichHand;
    if (pile < 0 || pile > 3) {
        shell_.app().mTrace(mApp::kTraceWarning, "fpTutor: a demonstration for no pile", pile);
        runStep(obj->fn);
        return;
    }
    auto at = pileInAppSpace(pile);
    if (obj->otype == 0) {
        keyAnimObj = obj;
        Clip key = shell_.myGetClip("key");
        if (!key) {
            if (!tracedNoKey_) shell_.app().mTrace(mApp::kTraceWarning, "fpTutor: no key symbol");
            tracedNoKey_ = true;
            key = std::make_shared<rt::MovieClip>();
        }
        if (auto* txt = dynamic_cast<rt::TextField*>(childOf(childOf(key, "key_mc"), "item_txt").get()))
            mApp::setTextField2(txt, std::to_string(pile + 1));
        keyAnimController = std::make_unique<movieController>(std::dynamic_pointer_cast<rt::MovieClip>(key));
        keyAnimController->goTo(std::string("a"));
        fakeCursor = key;
        shell_.myAddChild(key);
        placeCursor(at.x, at.y);
        auto watchMe = watch();
        obj->timer = std::make_unique<mTimer>(kKeyHoldMs, false, [this, watchMe](double) {
            if (!watchMe.expired() && !alldone) onKeyStartTimer();
        }, &shell_.app());
        return;
    }
    obj->destX = at.x + kTargetDX;
    obj->destY = at.y + kTargetDY;
    if ((obj->otype == 3 || obj->otype == 4) && fcBackup) {
        fakeCursor = std::exchange(fcBackup, nullptr);
    } else {
        removeClip(fcBackup);
        fakeCursor = makePointer();
        shell_.myAddChild(fakeCursor);
        auto m = mouseInAppSpace();
        placeCursor(m.x, m.y);
    }
    startLeg(*obj, true);
    // On top of the application, the kept pointer included.
    if (fakeCursor->parent() == &shell_.app()) shell_.app().addChild(fakeCursor);
    activeObj = obj;
    startFrameTimer(*obj, &fpTutor::continueFakeCursorMove);
    shell_.app().hideSystemCursor();
}

void fpTutor::continueFakeCursorMove() {
    auto obj = activeObj;
    if (!obj) return;
    if (!demoClipActive()) {
        obj->timer->cancel();
        return;
    }
    int k = ++obj->whichStep;
    int n = obj->flySteps;
    if (k <= n) {
        auto p = cursorPos();
        placeCursor(p.x + obj->incX, p.y + obj->incY);
    } else if (k == n + 1) {
        shell_.playCue("CardFlick");
        setCursorFrame(2);
        if (obj->otype == 5) {
            obj->timer->cancel();
            if (obj->callback) (this->*(obj->callback))();
        }
    } else if (k == n + 6) {
        setCursorFrame(1);
    } else if (k >= n + 11) {
        bool placed = handleDealToHand(obj->whichHand);
        if (!placed && !placementSpent()) return;
        obj->placed = placed;
        if (!placed) {
            ++unplacedDemos;
            shell_.app().mTrace(mApp::kTraceInfo, "fpTutor: a pointer cannot place; its step runs unplaced");
        }
        if (obj->otype == 1 || obj->otype == 3) {
            startReturn(*obj);
        } else {
            // Kept on screen for the next click of the run.
            fcBackup = std::exchange(fakeCursor, nullptr);
            obj->timer->cancel();
            activeObj.reset();
            runStep(obj->fn);
        }
    }
}

void fpTutor::fakeCursorReturning() {
    auto obj = activeObj;
    if (!obj) return;
    if (!demoClipActive()) {
        obj->timer->cancel();
        return;
    }
    int k = ++obj->whichStep;
    if (k <= kReturnFrames) {
        auto p = cursorPos();
        placeCursor(p.x + obj->incX, p.y + obj->incY);
        return;
    }
    removeClip(fakeCursor);
    obj->timer->cancel();
    activeObj.reset();
    shell_.app().showSystemCursor();
    runStep(obj->fn);
}

// ---- the drag

void fpTutor::dragPickup() {
    auto obj = activeObj;
    if (!obj) return;
    auto at = pileInAppSpace(obj->pile);
    obj->destX = at.x + kTargetDX;
    obj->destY = at.y + kTargetDY;
    startLeg(*obj, false);
    auto p = cursorPos();
    // The card keeps its offset from the pointer; it never becomes movable
    // and the mouse capture stays the player's.
    if (obj->card >= 0 && obj->card <= 51) {
        auto& c = cardSprites[static_cast<size_t>(obj->card)];
        c->cancelFly();
        rt::Point cp = c->getPosition();
        if (auto* layer = shell_.display()) cp = layer->localToGlobal(cp);
        cp = shell_.app().globalToLocal(cp);
        obj->grab = {cp.x - p.x, cp.y - p.y};
        c->setPriority(cardSpr::kTopPriority);
    }
    obj->callback = &fpTutor::dragToOtherDone;
    startFrameTimer(*obj, &fpTutor::continueDragMove);
}

void fpTutor::continueDragMove() {
    auto obj = activeObj;
    if (!obj) return;
    if (!demoClipActive()) {
        obj->timer->cancel();
        return;
    }
    int k = ++obj->whichStep;
    if (k <= obj->flySteps) {
        auto p = cursorPos();
        placeCursor(p.x + obj->incX, p.y + obj->incY);
        if (obj->card >= 0 && obj->card <= 51) {
            rt::Point cp = shell_.app().localToGlobal({p.x + obj->incX + obj->grab.x, p.y + obj->incY + obj->grab.y});
            if (auto* layer = shell_.display()) cp = layer->globalToLocal(cp);
            cardSprites[static_cast<size_t>(obj->card)]->setPositionXY(static_cast<int>(std::lround(cp.x)),
                                                                       static_cast<int>(std::lround(cp.y)));
        }
        return;
    }
    setCursorFrame(1);
    obj->timer->cancel();
    if (obj->callback) (this->*(obj->callback))();
    if (alldone) return;
    startReturn(*obj);
}

// The move with the live engine's penalty; no cue (the pick-up had it).
void fpTutor::dragToOtherDone() {
    auto obj = activeObj;
    if (!obj) return;
    int card = obj->card, from = obj->oldPile, to = obj->pile;
    bool onSource = card >= 0 && card <= 51 && from >= 0 && from <= 3 && to >= 0 && to <= 3 && from != to &&
                    cardPiles[static_cast<size_t>(card)] == from;
    if (!onSource) {
        ++unplacedDemos;
        shell_.app().mTrace(mApp::kTraceInfo, "fpTutor: the dragged card is not on its pile; nothing moves");
        if (card >= 0 && card <= 51 && cardPiles[static_cast<size_t>(card)] <= 3) {
            int pile = cardPiles[static_cast<size_t>(card)];
            auto home = getCardPos(pile, card);
            flyACard(card, static_cast<int>(home.x), static_cast<int>(home.y), true);
        }
        return;
    }
    obj->placed = true;
    moveWithPenalty(card, to, from);
}

// ---- the key

// Plays the key's clip to a label, forward or back, then the next part; a
// key without its labels (a stand-in) goes on at once.
void fpTutor::playKeyTo(const char* label, bool back, void (fpTutor::*then)()) {
    auto watchMe = watch();
    auto done = [this, watchMe, then](int) {
        if (!watchMe.expired() && !alldone) (this->*then)();
    };
    bool playing = keyAnimController && (back ? keyAnimController->backTo(std::string(label), done)
                                              : keyAnimController->playTo(std::string(label), done));
    if (!playing) (this->*then)();
}

void fpTutor::onKeyStartTimer() {
    if (!keyAnimObj) return;
    if (keyAnimObj->timer) keyAnimObj->timer->cancel();
    playKeyTo("e", false, &fpTutor::onKeyAnimDown);
}

void fpTutor::onKeyAnimDown() {
    if (!keyAnimObj) return;
    keyAnimObj->placed = handleDealToHand(keyAnimObj->whichHand);
    if (!keyAnimObj->placed) {
        ++unplacedDemos;
        shell_.app().mTrace(mApp::kTraceInfo, "fpTutor: a key cannot place; its step runs unplaced");
    }
    playKeyTo("a", true, &fpTutor::onKeyAnimDone);
}

void fpTutor::onKeyAnimDone() {
    if (!keyAnimObj) return;
    auto watchMe = watch();
    keyAnimObj->timer = std::make_unique<mTimer>(kKeyHoldMs, false, [this, watchMe](double) {
        if (!watchMe.expired() && !alldone) onKeyDoneTimer();
    }, &shell_.app());
    // The controller may be the one reporting: it goes after this frame's run.
    if (keyAnimController) keyAnimController->cancel();
}

void fpTutor::onKeyDoneTimer() {
    auto obj = std::exchange(keyAnimObj, nullptr);
    if (!obj) return;
    removeClip(fakeCursor);
    shell_.app().showSystemCursor();
    if (obj->timer) obj->timer->cancel();
    keyAnimController.reset();
    runStep(obj->fn);
}
