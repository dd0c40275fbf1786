// The pig grows one stage per throw or bag snack eaten; crossing into a new
// size class swaps its drawings and its bags, keeping the bag in hand in
// doggy mode. A new pig takes a new look (the tutorial pig its own cycle).
#include "farm/piggy.h"
#include "farm/piggyHost.h"
#include "farm/pig/PigGrowth.h"
#include "mKit/mRandom.h"
#include "platform/core/Container.h"
#include "platform/core/MovieClip.h"

void piggy::replaceBags(Bags bags) {
    for (auto* c : {&bagController, &bagController2}) {
        if (*c) (*c)->cancel();
        c->reset();
    }
    takeOff(baganim);
    takeOff(baganim2);
    bagischild = false;
    baganim = std::move(bags.bag);
    baganim2 = std::move(bags.bag2);
}

void piggy::changePigSize(bool newPig, bool mouthOpen, int startWeight, int colour, int spots) {
    if (newPig && host.tutorInProgress()) {
        // The tutorial pig: its own colour cycle, class 0; the bags and cues
        // stay the previous pig's.
        currPigStage = 0;
        currPigSize = 0;
        const farm::PigLook look = tutor.next();
        resetSize(0, look.colour, look.spotSet);
        addDropShadows();
        setPigScale(currPigStage);
        if (mouthOpen) headFaceGoTo("mOpenH");
        return;
    }
    bool changing = false;
    if (newPig) {
        tummyCount = 0;
        currPigStage = farm::stageFromStartWeight(startWeight);
        const farm::PigLook look = farm::chooseNewPigLook({pigColor, spotSet}, colour, spots, host.random());
        pigColor = look.colour;
        spotSet = look.spotSet;
        changing = true;
    } else {
        ++currPigStage;
        changing = farm::sizeFromStage(currPigStage) != currPigSize;
    }
    if (changing) {
        if (pigDoggy && baganim && baganim->parent()) takeOff(baganim);
        currPigSize = farm::sizeFromStage(currPigStage);
        const bool tutorial = host.tutorInProgress();
        replaceBags(resetSize(currPigSize, tutorial ? tutor.colour : pigColor, tutorial ? tutor.spotSet : spotSet));
        const auto cues = farm::cuesForSize(currPigSize);
        currEnterName = cues.enter;
        currExitName = cues.exit;
        currSoundSize = cues.voice;
        setSnacksInBagNumber();
        if (baganim) bagController = std::make_unique<movieController>(baganim);
        if (baganim2) bagController2 = std::make_unique<movieController>(baganim2);
        if (pigDoggy) {
            holdBagInHand();
        } else {
            jump(bagController.get(), 1);
            jump(bagController2.get(), std::string("bArmA"));
        }
    }
    if (newPig || changing) addDropShadows();
    setPigScale(currPigStage);
    if (mouthOpen) headFaceGoTo("mOpenH");
}
