// The pig's presence on the play screen: the entrance through its dust
// cloud with the HUD locked, the random oink, the idle yawn and mouth
// point, the run-away, the winner dialog's face; and teardown.
#include <algorithm>

#include "farm/piggy.h"
#include "farm/piggyHost.h"
#include "mKit/mRandom.h"
#include "mKit/mTimer.h"
#include "platform/core/Container.h"
#include "platform/core/MovieClip.h"

namespace {
constexpr double kOinkDelayMs = 800;
}

// ---- entrance

void piggy::waitPigEnter() {
    pigEntering = true;
    pigEnterRunning = false;
    goTo("enterA");
    piggie->setVisible(false);
    host.lockHud();
}

void piggy::ensurePigEnter() {
    if (!pigEntering) {
        host.lockHud();
        pigEntering = true;
        goTo("enterA");
        piggie->setVisible(true);
    }
    if (pigEnterRunning) return;
    host.lockHud();
    piggie->setVisible(true);
    pigEnterRunning = true;
    idleRunning = false;  // the entrance takes the whole pig over
    playTo("enterE", [this] { pigEnterDone(); });
    enterCloud = newCloud("cloudEn", "enterA");
    host.playCue(currEnterName);
}

piggy::Clip piggy::newCloud(const std::string& name, const std::string& from) {
    dropCloud();
    auto cloud = host.getClip(name);
    if (!cloud) {
        warn("no symbol", name);
        return nullptr;
    }
    putBehindPig(cloud);
    cloudController = std::make_unique<movieController>(cloud);
    cloudController->playFrom(from);
    return cloud;
}

void piggy::dropCloud() {
    if (cloudController) cloudController->cancel();
    cloudController.reset();
    // From whatever layer holds it: the live one, even while the tutorial's is up.
    takeOff(enterCloud);
    enterCloud.reset();
}

void piggy::pigEnterDone() {
    host.vendorLookAtPig();
    pigEntering = false;
    pigEnterRunning = false;
    goTo("idle");
    dropCloud();
    if (checkDoggy()) return;  // the lock stays until the bag is eaten
    doOink();
    host.unlockHud();
}

// ---- oink and idle

void piggy::doOink() {
    if (snackInPlay || idleRunning || oinkTimer) return;
    if (host.random().nextNumber() < 0.2) return;
    oinkTimer = std::make_unique<mTimer>(kOinkDelayMs, true, [this](double) {
        piggy* self = this;
        self->oinkTimer.reset();  // cancelled at its first tick
        self->oink();
    }, &host.app());
}

void piggy::cancelOink() { oinkTimer.reset(); }

void piggy::oink() {
    // A throw, an idle or the entrance that began meanwhile keeps the head.
    if (snackInPlay || idleRunning || pigEntering) return;
    host.playCue("Oink" + currSoundSize);
    if (bag() > 0) {
        headFaceGoTo("oinkA");
        headFacePlayTo("oinkE", [this] { headFaceGoTo("idle"); });
    } else {
        goTo("oinkA");
        playTo("oinkE", [this] { goTo("idle"); });
    }
}

void piggy::gameIdleAnim() {
    if (snackInPlay || pigEntering || host.tutorInProgress() || host.screenUp()) return;
    const bool holdingBag = bag() > 0;
    auto back = [this, holdingBag] {
        idleRunning = false;
        if (holdingBag) headFaceGoTo("idle");
        else goTo("idle");
    };
    if (idleB && !holdingBag) {
        host.playCue("MouthPoint" + currSoundSize);
        goTo("mPointA");
        playTo("mPointE", back);
    } else {
        host.playCue("Yawn" + currSoundSize);
        if (holdingBag) {
            headFaceGoTo("yawnA");
            headFacePlayTo("yawnE", back);
        } else {
            goTo("yawnA");
            playTo("yawnE", back);
        }
    }
    idleB = !idleB;
    idleRunning = true;
}

// ---- run-away and the winner's face

void piggy::pigRunAway(Done callback) {
    runAwayCallB = std::move(callback);
    host.playCue(currExitName);
    goTo("exitA");
    playTo("exitE", [this] {
        dropCloud();
        piggie->setVisible(false);
        auto cb = std::move(runAwayCallB);
        runAwayCallB = nullptr;
        if (cb) cb();
    });
    enterCloud = newCloud("cloudEx", "exitA");
}

void piggy::attachPigFace(const std::shared_ptr<rt::DisplayObject>& dialog) {
    auto box = std::dynamic_pointer_cast<rt::Container>(dialog);
    if (!box) return;
    const int size = currPigSize >= 3 ? currPigSize : 1;
    auto pigFace = getPigFace([this](const std::string& n) { return host.getClip(n); }, size, pigColor, spotSet);
    if (!pigFace) {
        warn("no face for the dialog", "pig");
        return;
    }
    static const char* kNodes[] = {"node2_mc", "node2_mc", "node2_mc", "node4_mc", "node5_mc", "node6_mc", "node7_mc"};
    std::string node = kNodes[std::clamp(currPigSize, 0, 6)];
    if (!box->getChildByName("node2_mc")) node = "node4_mc";
    auto into = std::dynamic_pointer_cast<rt::Container>(box->getChildByName(node));
    if (!into) {
        warn("the dialog has no", node);
        return;
    }
    into->addChild(pigFace);
}

// ---- teardown

void piggy::teardown() {
    const bool held = pigEntering || pigEnterDoggie || snackInPlay;
    stopAll();
    bag() = 0;
    if (held) host.unlockHud();
}

void piggy::stopAll() {
    life->end();
    life = std::make_unique<rt::LifeToken>();
    oinkTimer.reset();
    newExtraTimer.reset();
    newExtraSnacksDownTimer.reset();
    deferTimer.reset();
    deferred.clear();
    for (auto* list : {&upFlights, &downFlights}) {
        for (auto& f : *list) {
            if (f.controller) f.controller->cancel();
            takeOff(f.anim);
        }
        list->clear();
    }
    if (snackController) snackController->cancel();
    snackController.reset();
    takeOff(snackanim);
    snackanim.reset();
    dropCloud();
    for (auto* c : {&bagController, &bagController2})
        if (*c) (*c)->cancel();
    takeOff(baganim);
    takeOff(baganim2);
    bagischild = false;
    if (piggieController) piggieController->cancel();
    cancel();
    runAwayCallB = nullptr;
    snackInPlay = false;
    snackQueue.clear();
    pigDoggy = false;
    pigEnterDoggie = false;
    pigEntering = false;
    pigEnterRunning = false;
    idleRunning = false;
    shaking = false;
    descentStarted = false;
    pauseDone = false;
}
