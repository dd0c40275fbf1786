// Snack throws: one award at a time, later awards waiting in order; the
// vendor's wind-up, the flight, the mouth (or the bag), the chew, the tone.
// Every step waits for a clip's end; no timer takes part.
#include "farm/piggy.h"
#include "farm/piggyHost.h"
#include "farm/pig/PigScale.h"
#include "platform/core/Container.h"
#include "platform/core/MovieClip.h"

namespace {

// Where the second to fourth snacks of a throw sit beside the first.
struct SnackPlace {
    // The offsets are added to the picture's own position, while the turn replaces its rotation
    // outright.
    double dx, dy, turn;
};
// Entry 0 belongs to the second snack, so snack i reads entry i - 1. In a throw of five, snacks 1
// to 3 are moved, and snacks 0 and 4 stay where their picture puts them.
constexpr SnackPlace kSnackPlaces[] = {{5, -3, 45}, {-5, 3, 70}, {2, -20, 140}};

}  // namespace

// bagCount is the bag's new total, not an amount to add. With 3 in the bag, a call with 0 is still
// a bag throw, because the old count is above zero; the call after it finds both at zero and goes
// to the mouth.
void piggy::givePigSnack(int bagCount, int howMany) {
    if (snackInPlay) {
        // Only the request is stored. Bag or mouth is decided when it is served, against the bag
        // as it is by then.
        snackQueue.push_back({bagCount, howMany});
        return;
    }
    const bool doggy = bagCount > 0 || bag() > 0;
    if (doggy && !pigDoggy) {
        startDoggy();
        // The number is set here while the count is zero, and again in onBagCatchDone, once the
        // snack has landed and bag() holds the new count.
        bag() = 0;
        setSnacksInBagNumber();
    }
    if (doggy) bag() = bagCount;
    pigDoggy = doggy;
    // Raised before the host is called, so an award that arrives during the wind-up is queued.
    snackInPlay = true;
    snackCountInPlay = howMany;
    host.vendorStartThrow(guarded([this] { guyThrow(); }));
}

piggy::Clip piggy::newSnackPicture() {
    return std::dynamic_pointer_cast<rt::MovieClip>(host.getSnackAnim());
}

void piggy::guyThrow() {
    const std::string s = std::to_string(currPigSize + 1);
    // Only the bag symbol carries the size: size 2 gives "plusSnack3" for the bag but plain
    // "norSnack" for the mouth, each with "PH" on a phone. The mask names below carry the size in
    // both cases and have no phone form.
    const std::string name = (pigDoggy ? "plusSnack" + s : "norSnack") + (host.isPhone() ? "PH" : "");
    snackanim = host.getClip(name);
    rt::MovieClipPtr move;
    if (snackanim) {
        putOnTop(snackanim);
        move = std::dynamic_pointer_cast<rt::MovieClip>(snackanim->getChildByName("sMove_mc"));
    } else {
        warn("no throw symbol", name);
    }
    if (move) {
        snackController = std::make_unique<movieController>(move);
        if (auto into = std::dynamic_pointer_cast<rt::Container>(move->getChildByName("snackObj_mc"))) {
            for (int i = 0; i < snackCountInPlay; ++i) {
                auto pic = host.getSnackAnim();
                if (!pic) continue;
                if (i >= 1 && i <= 3) {
                    const auto& p = kSnackPlaces[i - 1];
                    pic->setPosition(pic->x() + p.dx, pic->y() + p.dy);
                    pic->setRotation(p.turn);
                }
                into->addChild(pic);
            }
        }
    }
    if (snackanim) {
        if (auto holder = std::dynamic_pointer_cast<rt::Container>(snackanim->getChildByName("mask_mc"))) {
            const std::string maskName = (pigDoggy ? "ebMask" : "sMask") + s;
            if (auto mask = host.getClip(maskName)) {
                holder->addChild(mask);
                if (!pigDoggy) followHead(*holder);
            } else {
                // With no mask to put in it, the empty holder is taken out of the throw clip.
                snackanim->removeChild(holder.get());
            }
        }
    }
    host.vendorFinishThrow();
    jump(snackController.get(), std::string("labA"));
    // The end of this flight moves the throw on. The mouth opening below runs beside it and merely
    // holds its last pose until snackDone takes over the head.
    play(snackController.get(), name + ".sMove_mc", "labB", [this] { snackDone(); });
    if (!pigDoggy) {
        idleRunning = false;  // the mouth takes the head over from any glance
        host.playCue("SnackToss_Pt1");
        headFaceGoTo("mOpenA");
        headFacePlayTo("mOpenH", [this] { headFaceGoTo("mOpenH"); });
    } else {
        host.playCue("SnackTossSack");
    }
}

// Ends the flight and splits the chain: the bag goes through onBagCatchDone, the mouth through
// pigGrow. Both meet in pigDoneChewing, which frees the next throw.
void piggy::snackDone() {
    takeOff(snackanim);
    snackanim.reset();
    if (snackController) snackController->cancel();
    snackController.reset();
    doAwardTone();
    if (pigDoggy) {
        jump(bagController.get(), std::string("catchA"));
        play(bagController.get(), baganim ? baganim->className() : "bagFr", "tossA", [this] { onBagCatchDone(); });
    } else {
        headFacePlayTo("mOpenB", [this] { pigGrow(); });
    }
}

void piggy::pigGrow() {
    host.updateWeight();
    changePigSize();
    // Set again after the size change, so the chew starts from this label whatever changePigSize
    // did to the head.
    headFaceGoTo("mOpenB");
    headFacePlayTo("chewE", [this] { pigDoneChewing(); });
}

void piggy::onBagCatchDone() {
    setSnacksInBagNumber();
    jump(bagController.get(), std::string("tossA"));
    pigDoneChewing();
}

void piggy::pigDoneChewing() {
    headFaceGoTo("idle");
    // Cleared before serveQueue, which returns at once while a throw is in play.
    snackInPlay = false;
    serveQueue();
}

void piggy::serveQueue() {
    if (snackInPlay || snackQueue.empty()) return;
    // Copied before pop_front destroys the entry. One entry is served per call, since givePigSnack
    // raises snackInPlay again.
    const QueuedSnack next = snackQueue.front();
    snackQueue.pop_front();
    givePigSnack(next.inDoggy, next.howMany);
}

void piggy::doAwardTone() {
    const std::string cue = tones.onThrow(host.getQuotaCount());
    if (!cue.empty()) host.playCue(cue);
}

void piggy::lookAtBoard() { headIdle("leftGA", "shiftyE"); }

void piggy::blink() { headIdle("blinkA", "blinkE"); }

// A small head-and-face animation between two labels, then back to rest;
// never over a chain that waits on the head, nor on a hidden pig.
void piggy::headIdle(const std::string& from, const std::string& to) {
    if (snackInPlay || idleRunning || pigEntering || !piggie->visible()) return;
    // A glance asked for while this one runs is dropped, not queued.
    idleRunning = true;
    headFaceGoTo(from);
    headFacePlayTo(to, [this] {
        headFaceGoTo("idle");
        idleRunning = false;
    });
}
