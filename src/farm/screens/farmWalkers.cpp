// Walking pigs: one on the pool's paths and one at every built feature, at
// most five walking at once, each turned to its path's heading frame by
// frame with its walk cycle running on.
#include <algorithm>
#include <cmath>

#include "farm/FarmString.h"
#include "farm/movieController.h"
#include "farm/pig/PigLook.h"
#include "farm/screens/farmArt.h"
#include "farm/screens/farmScreens.h"
#include "screens/farm/FarmArtContract.h"
#include "mKit/mApp.h"
#include "mKit/mRandom.h"
#include "mKit/mTimer.h"

using farmclips::clip;

// The sector rule the farm art's walk cycles are drawn for (one rule, in
// the art's contract).
std::string farmScreens::spriteForHeading(double r) { return farmart::walkSpriteFor(r); }

// Each call adds one walker to the list. The list only grows until cleanupWalkers drops it, so ix,
// the position taken here, stays valid as the key by which timers and walk callbacks find the
// walker again.
void farmScreens::turnOnWalkers(const std::shared_ptr<rt::Container>& holder, int place, int standingPoolPigs, bool startNow) {
    if (!holder) return;
    int colour = 0;
    if (standingPoolPigs > 0) {
        // The kept pig that follows the standing ones; past the records, 4.
        farm::PigCountWeight head;
        std::optional<std::string> rest = farm::getPigCountWeight(shownFarm, head);
        farm::PigData pig;
        // Reads one record more than there are standing pigs: with standingPoolPigs 2, i runs 0,
        // 1, 2 and pig is left holding the third record. An empty rest ends the loop early.
        for (int i = 0; i <= standingPoolPigs && rest; ++i) rest = farm::nextPigData(rest, pig);
        if (!rest) pig = farm::kDefaultPig;
        colour = pig.clr;
    } else {
        colour = host.random().nextInt(8);
    }
    if (!walkerList) walkerList.emplace();
    auto w = std::make_unique<Walker>();
    w->pathBaseName = "w" + std::to_string(place) + "_";
    w->clipParent = holder;
    w->xform = farm::getBaseColor(std::clamp(colour, 0, 7));
    w->ix = static_cast<int>(walkerList->size());
    w->place = place;
    // The Walker lives on the heap, so this reference stays good after the pointer moves into the
    // list and when the list reallocates.
    Walker& ref = *w;
    walkerList->push_back(std::move(w));
    if (startNow)
        startupWalker(ref);
    else
        restWalker(ref);
}

void farmScreens::restWalker(Walker& w) {
    const int ix = w.ix;
    // One-shot rest of a random length up to 10000 ms. The callback keeps the index, not a
    // reference, and checks it again because the list may be gone by the time it fires.
    w.timer = std::make_unique<mTimer>(host.random().nextInt(10001), false, [this, ix](double) {
        if (!walkerList || ix >= static_cast<int>(walkerList->size())) return;
        startupWalker(*(*walkerList)[ix]);
    }, &host.app());
}

void farmScreens::startupWalker(Walker& w) {
    // A finished walk gets back here through its rest timer, not directly, so controllers parked
    // by cleanupPigObj are destroyed here instead of inside their own callback.
    retiredControllers_.clear();
    if (w.timer) w.timer->cancel();
    // With all places taken the walker draws another random rest and tries again later. It isn't
    // counted yet, so there is nothing to give back.
    if (currentWalkerCount >= kWalkingLimit) {
        restWalker(w);
        return;
    }
    w.timer.reset();
    auto path = getWalkerPath(w);
    if (!path) {
        // No path in the art: this walker stays at rest for good.
        return;
    }
    auto obj = clip(path, "obj");
    auto nObj = clip(obj, "nObj");
    if (!obj || !nObj) {
        traceMissing(w.pathBaseName, !obj ? "obj" : "obj.nObj");
        return;
    }
    path->setBlendMode(rt::BlendMode::Layer);
    w.clipParent->addChild(path);
    // A set clip marks the walker as walking: cleanupPigObj gives back a place in
    // currentWalkerCount only for a walker that has one.
    w.clip = path;
    w.pig = getWalkerPig(path);
    if (w.pig) {
        if (!host.layout().nocolor) w.pig->setColorTransform(w.xform);
        nObj->addChild(w.pig);
    }
    w.mc = std::make_unique<movieController>(path, w.ix);
    w.mc->goTo("a");
    const bool playing = w.mc->playTo(
        "e", [this](int id) { onPigWalkDone(id); }, [this](int id, int frame) { onPigWalkFrame(id, frame); });
    // Counted before the check on playing, so that the cleanup below, which counts down, leaves
    // the total as it was.
    ++currentWalkerCount;
    if (!playing) {
        // A path without its labels would never end: it rests instead.
        traceMissing(w.clip->className(), "labels a and e");
        cleanupPigObj(w);
        restWalker(w);
    }
}

farmScreens::MovieClipPtr farmScreens::getWalkerPath(const Walker& w) {
    int number = 1 + host.random().nextInt(4);
    // The flattened layout allows only some paths at each place. Place 0 draws from 2 and 3, so
    // the name is "w0_2" or "w0_3"; a place above 11 uses the last row.
    if (host.layout().flattenBirdsEye) {
        static const std::vector<std::vector<int>> allowed = {
            {2, 3}, {1, 3, 4}, {1, 3, 4}, {1, 2, 4}, {1, 3}, {1, 2, 3, 4}, {1, 2, 4},
            {1, 4}, {1, 2, 4}, {1, 2, 3, 4}, {1, 2, 3}, {1, 2}};
        const auto& paths = allowed[std::clamp(w.place, 0, 11)];
        number = paths[host.random().nextInt(static_cast<int>(paths.size()))];
    }
    const std::string name = w.pathBaseName + std::to_string(number);
    auto path = host.farmClip(name);
    if (!path) traceMissing(name, "");
    return path;
}

farmScreens::MovieClipPtr farmScreens::getWalkerPig(const MovieClipPtr& path) {
    auto obj = clip(path, "obj");
    auto nObj = clip(obj, "nObj");
    if (!obj || !nObj) return nullptr;
    const double heading = obj->rotation();
    // Cancels the path's own turn so the sprite stands upright: with obj at 90, nObj gets -90. The
    // heading shows through the choice of sprite instead.
    nObj->setRotation(-heading);
    const std::string name = spriteForHeading(heading);
    auto sprite = host.farmClip(name);
    if (!sprite) {
        traceMissing(name, "");
        return nullptr;
    }
    sprite->setMouseEnabled(false);
    sprite->setMouseChildren(false);
    return sprite;
}

// Replaces the sprite with a new one for the current heading on each frame of the path, carrying
// the walk cycle's position across so the legs don't restart.
void farmScreens::onPigWalkFrame(int ix, int) {
    if (!walkerList || ix < 0 || ix >= static_cast<int>(walkerList->size())) return;
    Walker& w = *(*walkerList)[ix];
    if (!w.clip) return;
    const int nextFrame = w.pig ? w.pig->currentFrame() + 1 : 1;
    auto nObj = clip(w.clip, "obj.nObj");
    if (!nObj) return;
    if (w.pig) nObj->removeChild(w.pig.get());
    w.pig = getWalkerPig(w.clip);
    if (!w.pig) return;
    // Wraps at the end of the cycle, and also when the new sprite has fewer frames: after frame 12
    // of 12, nextFrame is 13 and the cycle starts again at 1.
    const int frame = nextFrame > w.pig->totalFrames() ? 1 : nextFrame;
    w.pig->gotoAndPlay(frame);
    if (!host.layout().nocolor) w.pig->setColorTransform(w.xform);
    nObj->addChild(w.pig);
}

void farmScreens::onPigWalkDone(int ix) {
    if (!walkerList || ix < 0 || ix >= static_cast<int>(walkerList->size())) return;
    Walker& w = *(*walkerList)[ix];
    // Cleanup has to come first, since it also drops the walker's timer and would cancel the rest
    // that restWalker sets.
    cleanupPigObj(w);
    restWalker(w);
}

void farmScreens::cleanupPigObj(Walker& w) {
    // Clearing clip makes a second call harmless to the count, as the place is given back once per
    // walk.
    if (w.clip) {
        // The controller may be calling back right now: it is kept until
        // no walk is under way on the stack.
        if (w.mc) {
            w.mc->cancel();
            retiredControllers_.push_back(std::move(w.mc));
        }
        if (w.pig) farmclips::removeFromParent(w.pig);
        farmclips::removeFromParent(w.clip);
        w.pig.reset();
        w.clip.reset();
        currentWalkerCount = std::max(0, currentWalkerCount - 1);
    }
    if (w.timer) {
        w.timer->cancel();
        w.timer.reset();
    }
}

void farmScreens::cleanupWalkers() {
    if (!walkerList) return;
    for (auto it = walkerList->rbegin(); it != walkerList->rend(); ++it) cleanupPigObj(**it);
    walkerList.reset();
    currentWalkerCount = 0;
    // The loop above has just parked the controllers of walks under way here, so this ends them.
    // It must not run from inside a walk's own callback.
    retiredControllers_.clear();
}
