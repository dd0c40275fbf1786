// The new-feature dialog and the reveal: the dialog names the feature the
// kept pig completed; closing it (desktops and web pages) raises the
// feature in the village with a burst or a fountain of sparks.
#include <algorithm>

#include "farm/FarmString.h"
#include "farm/movieController.h"
#include "farm/particles/Particles.h"
#include "farm/screens/farmArt.h"
#include "farm/screens/farmScreens.h"
#include "mKit/mApp.h"
#include "mKit/mButton.h"
#include "mKit/mRandom.h"
#include "mKit/mTimer.h"
#include "platform/core/Bitmap.h"

using farmclips::child;
using farmclips::clip;

// Both the frame and the form are loaded before any member is set, so missing artwork leaves no
// half-built dialog behind, although a dialog that was already open is gone by then. The frame is
// what newFeatureDialog holds, and the buttons are made under it so that cleanupButtons can find
// them later.
void farmScreens::showNewFeatureDialog(int featureIndex, const farm::FeatureResult& feature) {
    const FarmLayout l = host.layout();
    if (newFeatureDialog) removeFeatureDialogOnly();
    auto frame = host.farmClip("fdN");
    if (!frame) {
        traceMissing("fdN", "");
        return;
    }
    std::string form = "fd" + std::to_string(featureIndex + 1);
    // The phone form wins over the language: index 0 gives "fd1PH" on any phone, "fd1LOC" on other
    // layouts when the language is not English, and plain "fd1" otherwise.
    if (l.isPhone)
        form += "PH";
    else if (l.lang != "en")
        form += "LOC";
    auto dialog = host.farmClip(form);
    if (!dialog) {
        traceMissing(form, "");
        return;
    }
    newFeatureDialog = frame;
    std::shared_ptr<mButton> action;
    if (auto a = clip(dialog, "action_mBtn"))
        action = host.makeButton(frame, a, [this](mButton* b) { removeNewFeatureDialog(b); });
    else
        traceMissing(form, "action_mBtn");
    if (auto holder = clip(frame, "fdNull_mc"))
        holder->addChild(dialog);
    else {
        traceMissing("fdN", "fdNull_mc");
        frame->addChild(dialog);
    }
    featureDlgController = std::make_unique<movieController>(frame);
    featureDlgController->goTo("labA");
    featureDlgController->playTo("labE");
    host.playCue("Quota");
    host.addOnTop(frame);
    host.writeText(farmclips::text(dialog, "hdr_txt"), "featurehdr_txt", {feature.name});
    if (feature.bodyText) mApp::setTextField2(farmclips::text(dialog, "body_txt"), *feature.bodyText);
    if (feature.buttonText && action) action->setButtonText(*feature.buttonText);
    // Without its button the dialog could not be closed: a press anywhere
    // on it closes it instead.
    if (!action) {
        auto whole = host.makeButton(frame, frame, [this](mButton* b) { removeNewFeatureDialog(b); });
        (void)whole;
    }
}

// Takes the dialog down without revealing anything, which is what replacing a dialog or leaving
// the village needs. It may be called with no dialog open.
void farmScreens::removeFeatureDialogOnly() {
    if (featureDlgController) featureDlgController->cancel();
    featureDlgController.reset();
    if (newFeatureDialog) {
        host.cleanupButtons(newFeatureDialog);
        farmclips::removeFromParent(newFeatureDialog);
    }
    newFeatureDialog.reset();
}

void farmScreens::removeNewFeatureDialog(mButton*) {
    // Removal empties newFeatureDialog, so a second press ends here and cannot reveal the feature
    // twice.
    if (!newFeatureDialog) return;
    removeFeatureDialogOnly();
    // In the flattened form the map is already drawn into a bitmap and birdsEyeView itself is not
    // on the stage, so a feature added to it now would not be seen.
    const FarmLayout l = host.layout();
    // A dialog closed without a village reveals nothing.
    if (l.useDualArtwork || l.flattenBirdsEye || !birdsEyeView) return;
    // The feature is worked out again from the player's own farm string, not carried over from the
    // dialog. A negative pig count is treated as 0.
    const farm::FeatureResult cur = farm::getCurrentFeature(std::max(0, farm::getPigCount(host.farmString())), true);
    if (cur.ix >= 0) showNewFeature(cur.ix);
}

// The index counts from 0 but the artwork from 1: i = 2 loads "farm_f3" and puts it in "n3_mc".
// The spark fountain is used only when the "burst" clip cannot be loaded.
void farmScreens::showNewFeature(int i) {
    if (!birdsEyeView || i < 0 || i >= farm::kFeatureCount) return;
    const std::string n = std::to_string(i + 1);
    auto feature = host.farmClip("farm_f" + n);
    if (!feature) {
        traceMissing("farm_f" + n, "");
        return;
    }
    // Set only when the sparks get a separate clip. That clip has no parent yet and must be added
    // to the map below, whereas a_mc.prts_mc arrives inside the feature.
    MovieClipPtr ownHolder;
    if (auto burst = host.farmClip("burst")) {
        if (auto anim = clip(feature, "a_mc.anim_mc"))
            anim->addChild(burst);
        else
            traceMissing("farm_f" + n, "a_mc.anim_mc");
    } else {
        particleParent = clip(feature, "a_mc.prts_mc");
        if (!particleParent) ownHolder = particleParent = host.farmClip("f" + n + "_Prts");
        if (!particleParent) {
            host.trace("FAILED TO LOAD PARTICLE PARENT");
        } else {
            mCursorFollowObj = clip(particleParent, "emitter_mc");
            if (!mCursorFollowObj) {
                traceMissing(ownHolder ? "f" + n + "_Prts" : "farm_f" + n + ".a_mc.prts_mc", "emitter_mc");
                particleParent.reset();
            } else {
                doParticles();
                if (mParticles) {
                    // Cancels the 100 that addParticle adds to y: a spark starting 5 below the
                    // emitter's origin gets y 105 and shows at 5 in the holder.
                    mParticles->setY(-100);
                    // Inserting at the emitter's own index puts the sparks directly beneath it; a
                    // negative index becomes 0.
                    const int at = particleParent->getChildIndex(mCursorFollowObj.get());
                    particleParent->addChildAt(mParticles, std::max(0, at));
                }
            }
        }
    }
    feature->setName("farm_f" + n);
    farmclips::setVisible(feature, "uc_mc", false);
    auto holder = clip(birdsEyeView, "n" + n + "_mc");
    if (!holder) {
        traceMissing("birdseye", "n" + n + "_mc");
        // The fountain's timer may already be running, so it has to be stopped when the feature
        // finds no place on the map.
        disposeParticles();
        return;
    }
    holder->addChild(feature);
    if (ownHolder) holder->addChild(ownHolder);
    // Needs the holder's place in the map: a direct child at (1000, 600) moves the map to (-620,
    // -333), bringing that point to (380, 267).
    centreOn(*holder);
    placeStandingPigs(clip(feature, "a_mc"), i);
}

void farmScreens::doParticles() {
    totParts = 0;
    // A fountain already running stops; the new holder and emitter stay.
    if (partTimer) partTimer->cancel();
    partTimer.reset();
    if (mParticles) {
        mParticles->killAllParticles();
        mParticles->dispose();
    }
    mParticles = mSprite::make<Particles>(&host.app());
    auto spark = host.farmPicture("prtSpark");
    auto streak = host.farmPicture("prtStreak");
    if (!spark) traceMissing("prtSpark", "");
    if (!streak) traceMissing("prtStreak", "");
    // Either picture stands in for the other when one is missing. With neither, both stay null and
    // addParticle does nothing.
    mParticleObject = spark ? Particles::flattenParticle(*spark, false) : nullptr;
    mParticleObject2 = streak ? Particles::flattenParticle(*streak, false) : mParticleObject;
    if (!mParticleObject) mParticleObject = mParticleObject2;
    const FarmLayout l = host.layout();
    const double sw = mParticleObject ? mParticleObject->width() : 0, sh = mParticleObject ? mParticleObject->height() : 0;
    // The stage grown by one spark on every side: with a spark 20 wide and a stage 640 wide it
    // runs from -20 to 660.
    mParticles->setDeadRect(rt::Rect{-sw, -sh, l.stageWidth + 2 * sw, l.stageHeight + 2 * sh});
    mParticles->setupCallback([this](Particles& system, int died) { particleFrameCallback(system, died); });
    partTimer = std::make_unique<mTimer>(-1, true, [this](double) { addMoreParts(); }, &host.app());
}

// Runs on each timer tick and adds one spark with the present limits, until 70 have been counted.
// The count rises even when addParticle returns early, so the timer still ends without artwork. It
// is only cancelled here, because this runs inside its callback; doParticles or disposeParticles
// releases it.
void farmScreens::addMoreParts() {
    for (int k = 0; k < maxPerFrame && totParts < maxParts; ++k) {
        addParticle();
        ++totParts;
    }
    if (totParts >= maxParts && partTimer) partTimer->cancel();
}

void farmScreens::addParticle() {
    if (!mParticles || !mCursorFollowObj || !mParticleObject) return;
    mRandom& rnd = host.random();
    const rt::Point start = ParticleParams::generatePoint(*mCursorFollowObj, ParticleParams::kPointStartBottom, rnd);
    auto pp = std::make_shared<ParticleParams>();
    // The start is taken relative to the emitter; the extra 100 in y pairs with the system's own
    // offset of -100.
    pp->x = start.x - mCursorFollowObj->x();
    pp->y = start.y - mCursorFollowObj->y() + 100;
    pp->xVelocity = 0;
    pp->yVelocity = 0.1;
    pp->growerX = pp->growerY = 0.95;
    pp->fade = 0.97;
    pp->gravity = -7;
    pp->friction = 0;
    pp->rotateRate = 0;
    pp->autoRotate = false;
    pp->dieAfterFrames = 0;
    pp->setInitialScale(0.25, 0.48, rnd);
    // Must follow setInitialScale, since it reads the random scale chosen there.
    pp->setVelocityForScale(pp->scaleX, false);
    mParticles->addParticle(rnd.nextNumber() > 0.5 ? mParticleObject2 : mParticleObject, pp);
}

// Replaces dead sparks so the fountain goes on after the timer has stopped. At most 10 are
// replaced per call, so 14 deaths bring back 10. Replacements do not count towards totParts.
void farmScreens::particleFrameCallback(Particles&, int died) {
    if (!mParticles) return;
    for (int k = 0; k < std::min(died, 10); ++k) addParticle();
}

// The timer goes first so that no tick reaches a disposed system. Unlike the restart in
// doParticles, this also lets go of the holder and emitter, so a new fountain needs showNewFeature
// to set them again.
void farmScreens::disposeParticles() {
    if (partTimer) partTimer->cancel();
    partTimer.reset();
    if (mParticles) {
        mParticles->killAllParticles();
        mParticles->dispose();
    }
    mParticles.reset();
    particleParent.reset();
    mCursorFollowObj.reset();
}
