// The pig's presence on the play screen: the entrance through its dust
// cloud with the HUD locked, the random oink, the idle yawn and mouth
// point, the run-away, the winner dialog's face; and teardown.
#include <algorithm>
#include <cmath>

#include "farm/piggy.h"
#include "farm/piggyHost.h"
#include "mKit/mRandom.h"
#include "mKit/mTimer.h"
#include "platform/core/Container.h"
#include "platform/core/MovieClip.h"

namespace {
constexpr double kOinkDelayMs = 800;
// How far past the screen's edge a trot's off-screen end stands: no
// smoothed edge pixel of the pig shows there.
constexpr double kTrotClearance = 2;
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
    startTrot("enterA", "enterE", true);
    groupRun(Group::all, "enterE", [this] { pigEnterDone(); }, false, [this](int frame) { trotAt(frame); });
    enterCloud = newCloud("cloudEn", "enterA");
    host.playCue(currEnterName);
}

// ---- the trot's lead

void piggy::startTrot(const std::string& from, const std::string& to, bool in) {
    endTrot();
    Layer& c = carrier(Group::all);
    auto* layer = piggie->parent();
    const auto seen = host.visibleArea();
    if (!c.ctl || !layer || !seen) return;
    const int first = c.ctl->findLabel(from), last = c.ctl->findLabel(to);
    if (first < 0 || last <= first) return;
    // The drawing at both ends, in the layer's coordinates.
    goTo(in ? to : from);
    const rt::Rect atRest = piggie->getBounds(layer);
    goTo(in ? from : to);
    const rt::Rect drawn = piggie->getBounds(layer);
    goTo(from);
    if (drawn.isEmpty() || atRest.isEmpty()) return;
    const rt::Point a = layer->globalToLocal({seen->left(), seen->top()});
    const rt::Point b = layer->globalToLocal({seen->right(), seen->bottom()});
    const double home = piggie->x();
    // The drawing leaves on the side its off-screen end lies on; a lead
    // takes it just past that edge, and none is needed where it is past already.
    const bool leavesLeft = drawn.x + drawn.width / 2 < atRest.x + atRest.width / 2;
    const double lead = leavesLeft ? std::min(0.0, std::min(a.x, b.x) - kTrotClearance - drawn.right())
                                   : std::max(0.0, std::max(a.x, b.x) + kTrotClearance - drawn.left());
    if (lead == 0) return;
    // The dust the trotters raise is drawn along the drawn way: stretched
    // as far as the way is, it stays under the trotters.
    const double way = std::abs((atRest.x + atRest.width / 2) - (drawn.x + drawn.width / 2));
    const double stretch = way >= 1 ? (way + std::abs(lead)) / way : 1;
    trot = Trot{home, lead, first, last, in, stretch};
    trotAt(first);
}

void piggy::trotAt(int frame) {
    if (!trot) return;
    const double done = std::clamp(static_cast<double>(frame - trot->from) / (trot->to - trot->from), 0.0, 1.0);
    piggie->setX(trot->home + trot->lead * (trot->in ? 1 - done : done));
}

void piggy::endTrot() {
    if (!trot) return;
    piggie->setX(trot->home);
    trot.reset();
}

piggy::Clip piggy::newCloud(const std::string& name, const std::string& from) {
    dropCloud();
    auto cloud = host.getClip(name);
    if (!cloud) {
        warn("no symbol", name);
        return nullptr;
    }
    putBehindPig(cloud);
    if (trot) cloud->setScaleX(trot->stretch);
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
    startTrot("exitA", "exitE", false);
    groupRun(Group::all, "exitE", [this] {
        dropCloud();
        piggie->setVisible(false);
        endTrot();
        auto cb = std::move(runAwayCallB);
        runAwayCallB = nullptr;
        if (cb) cb();
    }, false, [this](int frame) { trotAt(frame); });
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
