// The doggy bag: its count picture, bringing it out, catching throws,
// putting it away at a round's end, and the eating chain before the next
// round (tosses up to the leftover, a 700 ms wait, the up-blink, the open
// mouth, a 700 ms pause, each snack falling from the previous one's
// "labC", growth per snack with the mouth held, two chews, the hiccup and
// the shifty glance, the HUD lock lifted last).
#include "farm/piggy.h"
#include "farm/piggyHost.h"
#include "farm/pig/PigScale.h"
#include "mKit/mRandom.h"
#include "mKit/mTimer.h"
#include "platform/core/Container.h"
#include "platform/core/MovieClip.h"

namespace {
constexpr double kEatPauseMs = 700;
}

int& piggy::bag() { return host.snacksInBag(); }

// bagState decides from its own copy of the count, so the copy must be refreshed before it is
// asked and after each toss.
void piggy::syncBag() { bagState.snacksInBag = bag(); }

void piggy::setSnacksInBagNumber() {
    if (!baganim) return;
    auto counter = std::dynamic_pointer_cast<rt::MovieClip>(baganim->getChildByName("bag_mc"));
    if (counter) counter->gotoAndStop(farm::bagFrameForCount(bag()));
}

// ---- bringing the bag out

void piggy::startDoggy() {
    // A play step runs on from the frame the clip stands on, so the start label is set first.
    bodyHeadGoTo("bArmA");
    bodyHeadPlayTo("bArm", [this] { doggyArmOut(); });
    if (baganim2 && bagController2) {
        putBehindPig(baganim2);
        jump(bagController2.get(), std::string("bArmA"));
        play(bagController2.get(), "bagBh", "bArmB", [this] {
            takeOff(baganim2);
            jump(bagController2.get(), std::string("bArmA"));
        });
    }
}

void piggy::doggyArmOut() {
    if (baganim) {
        putOnTop(baganim);
        bagischild = true;
    }
    jump(bagController.get(), std::string("bagFa"));
    // The bag's own clip ends the bringing out; the body's play has no callback, so within this
    // chain pigEnterDoggie hangs on this step alone.
    play(bagController.get(), "bagFr", "bagFb", [this] { pigEnterDoggie = false; });
    bodyPlayTo("bArmB");
    headFaceGoTo("idle");
}

// The bag in the pig's hand as it stands between throws: on top of the
// layer at "tossA", the body at "bArmB".
void piggy::holdBagInHand() {
    if (baganim) {
        putOnTop(baganim);
        bagischild = true;
    }
    jump(bagController.get(), std::string("tossA"));
    bodyGoTo("bArmB");
}

void piggy::showBag(int count) {
    if (count <= 0) return;
    bag() = count;
    if (!bagischild) {
        pigDoggy = true;
        holdBagInHand();
    }
    setSnacksInBagNumber();
}

bool piggy::checkDoggy() {
    if (!pigDoggy && bag() > 0) pigDoggy = true;
    if (!pigDoggy) return false;
    pigEnterDoggie = true;
    startDoggy();
    return true;
}

bool piggy::wantsExtraSnacks(int quota) {
    syncBag();
    return bagState.wantsExtraSnacks(quota);
}

// Takes only the picture away: pigDoggy and the count stay, so checkDoggy can bring the bag out
// again.
void piggy::hideDoggy() {
    if (!pigDoggy || !baganim || !baganim->parent()) return;
    takeOff(baganim);
    bagischild = false;
}

// ---- eating the bag

void piggy::eatExtraSnacks(int quota) {
    syncBag();
    doHiccup = bagState.beginEating(quota, host.random());
    doExtraSnacks();
}

void piggy::doExtraSnacks() {
    // Nothing runs when the bag is already down to the leftover or a snack is in play; eatingDone
    // then does not follow from this call, and so neither does the HUD unlock.
    if (!(bag() > bagState.snacksLeftOver) || snackInPlay) return;
    snackInPlay = true;
    idleRunning = false;  // the eating takes the head over
    descentStarted = false;
    pauseDone = false;
    jump(bagController.get(), std::string("tossA"));
    play(bagController.get(), "bagFr", "tossObj", [this] { atTossObj(); });
    bodyGoTo("tossA");
    bodyPlayTo("tossObj");
    host.playCue("SnackBagOut");
}

void piggy::atTossObj() {
    snacksWentUp = 0;
    bodyGoTo("tossObj");
    tossOne();
    headFaceGoTo("sUp");
}

// Sends one snack up and moves the bag on at the same time. The next toss waits for the bag's
// tossB, not for this flight's end, so several flights can be in the air.
void piggy::tossOne() {
    const std::string name = "exSnack" + std::to_string(currPigSize + 1);
    Flight f;
    f.anim = host.getClip(name);
    if (f.anim) {
        auto move = std::dynamic_pointer_cast<rt::MovieClip>(f.anim->getChildByName("sMove_mc"));
        if (move) {
            f.controller = std::make_unique<movieController>(move);
            if (auto into = std::dynamic_pointer_cast<rt::Container>(move->getChildByName("snackObj_mc")))
                if (auto pic = host.getSnackAnim()) into->addChild(pic);
        }
        putOnTop(f.anim);
    } else {
        warn("no symbol", name);
    }
    // Taken before the move, which leaves f.controller empty; the controller itself stays where it
    // is. It is null when the art is lacking, and play is still called so the chain goes on.
    movieController* ctl = f.controller.get();
    upFlights.push_back(std::move(f));
    jump(ctl, std::string("labA"));
    play(ctl, name + ".sMove_mc", "labB", [this] { upFlightDone(); });
    play(bagController.get(), "bagFr", "tossB", [this] { bagAtTossB(); });
    bodyPlayTo("tossB");
}

// With 3 in the bag and a leftover of 1, the first toss leaves 2 and goes round again, the second
// leaves 1 and stops with snacksWentUp at 2.
void piggy::bagAtTossB() {
    --bag();
    ++snacksWentUp;
    syncBag();
    setSnacksInBagNumber();
    host.updateCountWinners(true);
    if (bag() > bagState.snacksLeftOver) {
        jump(bagController.get(), std::string("tossR"));
        bodyGoTo("tossR");
        tossOne();
        host.playCue("SnackBagOut");
        return;
    }
    bodyGoTo("tossA");
    if (bag() <= 0) {
        jump(bagController.get(), std::string("bagFx"));
        playBack(bagController.get(), "bagFr", "bagFa", [this] { bagAwayAfterEmpty(); });
    } else {
        jump(bagController.get(), std::string("tossA"));
        bodyGoTo("bArmB");
    }
    // The last up-flight may already be down: the wait starts from here then.
    if (upFlights.empty()) startDescentWait();
}

// Removes the oldest flight, not the one that reported, so flights must end in the order they were
// tossed.
void piggy::upFlightDone() {
    if (!upFlights.empty()) {
        auto& f = upFlights.front();
        if (f.controller) f.controller->cancel();
        takeOff(f.anim);
        upFlights.pop_front();
    }
    // A flight can land before bagAtTossB has counted it out; the bag test then fails here and
    // bagAtTossB starts the wait.
    if (upFlights.empty() && !(bag() > bagState.snacksLeftOver)) startDescentWait();
}

void piggy::startDescentWait() {
    // Both bagAtTossB and upFlightDone can get here for the same meal; only the first call may set
    // the timer.
    if (descentStarted) return;
    descentStarted = true;
    newExtraTimer = std::make_unique<mTimer>(kEatPauseMs, false, [this](double) {
        // afterFirstWait replaces newExtraTimer, which destroys the timer whose callback is
        // running, so the callback works from a local copy of this and touches no capture
        // afterwards.
        piggy* self = this;
        self->afterFirstWait();
    }, &host.app());
}

void piggy::afterFirstWait() {
    // The first timer is replaced by the pause, which runs while the pig blinks up.
    newExtraTimer = std::make_unique<mTimer>(kEatPauseMs, false, [this](double) {
        piggy* self = this;
        self->pauseDone = true;
        self->newExtraTimer.reset();
    }, &host.app());
    faceGoTo("upBlinkA");
    facePlayTo("upBlinkE", [this] {
        headFaceGoTo("mOpenA");
        headFacePlayTo("mOpenH", [this] { mouthOpenForDescent(); });
    });
}

// Reached when the mouth is open, and again by its own timer while the pause lasts. If the mouth
// opens 500 ms into the pause, the check repeats 700 ms later, at 1200 ms, when the pause has
// ended.
void piggy::mouthOpenForDescent() {
    if (!pauseDone) {
        if (!newExtraSnacksDownTimer)
            newExtraSnacksDownTimer = std::make_unique<mTimer>(kEatPauseMs, true, [this](double) {
                piggy* self = this;
                self->mouthOpenForDescent();
            }, &host.app());
        return;
    }
    newExtraSnacksDownTimer.reset();  // may be this tick's own timer, which allows it
    if (snacksWentUp > 0) bringDown();
    else eatingDone();
}

void piggy::bringDown() {
    const std::string name = "exSnkDWN" + std::to_string(currPigSize + 1);
    Flight f;
    // Taken before the decrement below: with two snacks up, the first to fall is 2 and the last is
    // 1.
    f.which = snacksWentUp;
    f.anim = host.getClip(name);
    if (f.anim) {
        auto move = std::dynamic_pointer_cast<rt::MovieClip>(f.anim->getChildByName("sMove_mc"));
        if (move) {
            f.controller = std::make_unique<movieController>(move, f.which);
            if (auto into = std::dynamic_pointer_cast<rt::Container>(move->getChildByName("snackObj_mc")))
                if (auto pic = host.getSnackAnim()) into->addChild(pic);
        }
        if (auto mask = f.anim->getChildByName("maskS_mc")) followHead(*mask);
        putOnTop(f.anim);
    } else {
        warn("no symbol", name);
    }
    movieController* ctl = f.controller.get();
    downFlights.push_back(std::move(f));
    --snacksWentUp;
    jump(ctl, std::string("labA"));
    play(ctl, name + ".sMove_mc", "labC", [this, ctl] { downAtLabC(ctl); });
}

void piggy::downAtLabC(movieController* ctl) {
    play(ctl, "exSnkDWN.sMove_mc", "labB", [this] { downAtLabB(); });
    // The next snack starts while this one is still on its way to labB, so the falls overlap.
    if (snacksWentUp > 0) bringDown();
}

void piggy::downAtLabB() {
    if (!downFlights.empty()) {
        auto& f = downFlights.front();
        if (f.controller) f.controller->cancel();
        takeOff(f.anim);
        downFlights.pop_front();
    }
    snackShake();
    doAwardTone();
    host.updateWeight();
    changePigSize(false, true);
    if (downFlights.empty() && snacksWentUp <= 0) {
        // The run from mOpenH to chewE is the first chew; the 1 left in chewCount makes chewDone
        // play chewA to chewE once more, then go on.
        chewCount = 1;
        headFaceGoTo("mOpenH");
        headFacePlayTo("chewE", [this] { chewDone(); });
    }
}

void piggy::chewDone() {
    if (chewCount > 0) {
        --chewCount;
        headFaceGoTo("chewA");
        headFacePlayTo("chewE", [this] { chewDone(); });
        return;
    }
    host.vendorLookAtPig();
    if (doHiccup) {
        doHiccup = false;
        host.playCue("Hiccup" + currSoundSize);
        // A leftover bag is still held, so only head and face move and the body keeps its pose;
        // without one the whole pig plays.
        if (bag() > 0) {
            headFaceGoTo("hiccupA");
            headFacePlayTo("hiccupE", [this] { afterHiccup(); });
        } else {
            goTo("hiccupA");
            playTo("hiccupE", [this] { afterHiccup(); });
        }
        return;
    }
    afterHiccup();
}

// Both outcomes lead to eatingDone, which has to run since it alone in this chain lowers
// snackInPlay and unlocks the HUD.
void piggy::afterHiccup() {
    if (host.random().nextNumber() >= 0.5) {
        headFaceGoTo("shiftyA");
        headFacePlayTo("shiftyE", [this] { eatingDone(); });
        return;
    }
    eatingDone();
}

void piggy::eatingDone() {
    headFaceGoTo("idle");
    descentStarted = false;
    pauseDone = false;
    // Lowered before the unlock and serveQueue, so whatever they start finds the pig free.
    snackInPlay = false;
    host.unlockHud();
    serveQueue();
}

void piggy::bagAwayAfterEmpty() {
    jump(bagController.get(), std::string("tossA"));
    if (pigDoggy) {
        takeOff(baganim);
        bagischild = false;
        // With the count at 0 as well, checkDoggy leaves the next pig without a bag until new
        // snacks go in.
        pigDoggy = false;
    }
    bodyGoTo("bArmB");
    bodyBackTo("bArmA", [this] {
        bodyGoTo("idle");
        takeOff(baganim2);
    });
    if (baganim2) {
        putBehindPig(baganim2);
        jump(bagController2.get(), std::string("bArmB"));
        playBack(bagController2.get(), "bagBh", "bArmA", nullptr);
    }
}

// ---- putting the bag away at a round's end

void piggy::putBagAway() {
    if (!pigDoggy || !baganim) return;
    jump(bagController.get(), std::string("bagFx"));
    playBack(bagController.get(), "bagFr", "bagFa", [this] { bagAwayAtRoundEnd(); });
}

// Unlike bagAwayAfterEmpty this leaves pigDoggy set, so checkDoggy brings the bag out again at the
// next entrance.
void piggy::bagAwayAtRoundEnd() {
    jump(bagController.get(), std::string("tossA"));
    if (baganim && baganim->parent()) takeOff(baganim);
    bagischild = false;
    bodyGoTo("bArmB");
    bodyBackTo("bArmA", [this] { tummyRub(); });
    if (baganim2) {
        putBehindPig(baganim2);
        jump(bagController2.get(), std::string("bArmB"));
        playBack(bagController2.get(), "bagBh", "bArmA", nullptr);
    }
}

void piggy::tummyRub() {
    // The draw comes last, so random is used only when the snack count is 12 or more and fewer
    // than two rubs are counted. A draw of 0.81 rubs, 0.8 does not.
    if (host.getSnackCount() >= 12 && tummyCount < 2 && host.random().nextNumber() > 0.8) {
        goTo("rTumA");
        playTo("rTumE", [this] { goTo("idle"); });
        host.playCue("RubTummy" + currSoundSize);
        ++tummyCount;
        idleRunning = false;
    } else {
        goTo("idle");
    }
    takeOff(baganim2);
}
