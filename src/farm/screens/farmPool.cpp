// The farm pool screen: the screen clip filled in and drawn once into a
// picture, the live button bar on it, the first-pig introduction and the
// decision whether the village opens over it.
#include <algorithm>
#include <cmath>

#include "farm/FarmString.h"
#include "farm/movieController.h"
#include "farm/particles/Particles.h"
#include "farm/pig/PigLook.h"
#include "farm/screens/farmArt.h"
#include "farm/screens/farmScreens.h"
#include "mKit/mApp.h"
#include "mKit/mButton.h"
#include "mKit/mRandom.h"
#include "mKit/mTimer.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Filters.h"
#include "platform/core/Sprite.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/render/Renderer.h"

using farmclips::child;
using farmclips::clip;

farmScreens::farmScreens(farmHost& h) : host(h) {}

// Closing can call the host to clean up buttons and stop the music, so the host must outlive this
// object.
farmScreens::~farmScreens() { close(); }

// English is settled first, then dual artwork, which takes no account of the phone. Spanish gives
// "farmLOC" with dual artwork, and "farmLOCPH" on a phone without it.
std::string farmScreens::farmSymbol(const FarmLayout& l) const {
    if (l.lang == "en") return l.isPhone ? "farmPH" : "farm";
    if (l.useDualArtwork) {
        if (l.lang == "de") return "farmDE";
        if (l.lang == "fr") return "farmFR";
        if (l.lang == "ne") return "farmNE";
        return "farmLOC";
    }
    return l.isPhone ? "farmLOCPH" : "farmLOC";
}

std::string farmScreens::barSymbol(const FarmLayout& l) const {
    if (l.lang == "en") {
        if (!l.offlineMode) return "farm_ui";
        return l.isPhone ? "farm_uiFPH" : "farm_uiF";
    }
    if (!l.offlineMode) return l.isPhone ? "farm_uiLOCPH" : "farm_uiLOC";
    if (l.useDualArtwork) {
        const std::string dual = l.lang == "de" ? "farm_uiDE" : l.lang == "fr" ? "farm_uiFR" : l.lang == "ne" ? "farm_uiNE" : "";
        // The dual bar is used only if the art really has it, which is tested by making an
        // instance. Otherwise the choice falls through to the general localised bar.
        if (!dual.empty() && host.farmClip(dual)) return dual;
    }
    return l.isPhone ? "farm_uiFLOCPH" : "farm_uiFLOC";
}

farmScreens::MovieClipPtr farmScreens::makeBar(const FarmLayout& l) {
    const std::string name = barSymbol(l);
    auto bar = host.farmClip(name);
    if (!bar) {
        traceMissing(name, "");
        return nullptr;
    }
    // onShowFarm later sets the bar's position outright and has to apply the same 16 again.
    if (l.isPhone && l.stageWidth == 1280) bar->setY(bar->y() - 16);
    return bar;
}

void farmScreens::traceMissing(const std::string& symbol, const std::string& childName) {
    // Once per symbol and child: a walker retrying a missing path says so once.
    if (!tracedMissing_.insert(symbol + "/" + childName).second) return;
    host.trace("farm: the art lacks " + symbol + (childName.empty() ? "" : " child " + childName));
}

// Builds the screen in a fixed order: the clip is filled in, drawn into the bitmap and then
// released, while the bar and the introduction stay live above the picture. A given sampleFarm is
// shown instead of the player's own string.
void farmScreens::onShowFarm(bool keeper, const std::optional<std::string>& sampleFarm) {
    const FarmLayout l = host.layout();
    // Without the farm screen's class nothing changes: the screen behind
    // stays as it is, with its music and barker.
    if (!host.farmClip("farm")) {
        host.trace("farm: the farm art has no \"farm\"; the farm stays closed");
        return;
    }
    // A farm that is already open is fully closed first, so its buttons and music are gone before
    // the new one is built.
    if (myFarm) onLeaveFarm();
    host.beforeOpen();
    sampleShown = sampleFarm.has_value();
    shownFarm = sampleFarm ? *sampleFarm : host.farmString();
    shownPigCount = std::max(0, farm::getPigCount(shownFarm));

    // 6. The screen clip and the shown container with its picture.
    const std::string symbol = farmSymbol(l);
    myFarmFull = host.farmClip(symbol);
    if (!myFarmFull) {
        traceMissing(symbol, "");
        // The plain "farm" was found at the top of this method, so it serves as the fallback for a
        // missing language or phone symbol.
        myFarmFull = host.farmClip("farm");
    }
    auto container = std::make_shared<rt::Sprite>();
    myFarm = container;
    // At least one pixel each way, so a zero or negative layout still gives a valid buffer.
    const int pw = std::max(1, l.stageWidth), ph = std::max(1, l.stageHeight + static_cast<int>(host.layoutOffsetY()));
    myFarmBmp = std::make_shared<rt::Bitmap>(rt::PixelBuffer::create(pw, ph, false, 0xFF000000));
    container->addChild(myFarmBmp);
    // 7. Headings.
    for (const char* f : {"pop_txt", "next_txt", "need_txt"})
        host.writeText(farmclips::text(myFarmFull, f), std::string("pool") + f);
    // 8. The bar.
    myFarmUI = makeBar(l);
    if (myFarmUI) container->addChild(myFarmUI);
    // 9. The pig places.
    populatePigs(myFarmFull);
    auto button = [&](const std::string& name, std::function<void(mButton*)> fn, bool toggle = false) {
        // A button the art lacks gives null, and caption accepts that, so bars with fewer buttons
        // need no special case.
        auto c = clip(myFarmUI, name);
        if (!c) return std::shared_ptr<mButton>();
        return host.makeButton(myFarm, c, std::move(fn), toggle);
    };
    auto caption = [&](const std::shared_ptr<mButton>& b, const std::string& key, const std::string& builtIn = "") {
        if (!b) return;
        // The host's text wins, then the built-in one; with neither, the button keeps the label it
        // has.
        if (auto t = host.text(key))
            b->setButtonText(*t);
        else if (!builtIn.empty())
            b->setButtonText(builtIn);
    };
    // 10. See the whole village.
    caption(button("seeWhole_mBtn", [this](mButton*) { showBirdsEye(); }), "poolseeWhole_mBtn");
    // 11. The first-pig introduction.
    if (shownPigCount <= 1 && keeper) showIntroduction(l);
    // 12. Full screen and main menu; 13. sound.
    wireScreenButtons(myFarmUI, myFarm, l, [this] { onLeaveFarm(); });
    fAudioBtn = button("audio_mBtn", [this](mButton* b) { host.onAudio(b); }, true);
    if (fAudioBtn) fAudioBtn->setPushed(l.soundEnabled);
    // 14. On top; the volume control by the bar.
    host.addOnTop(myFarm);
    if (myFarmUI) host.placeVolumeControl(myFarmUI);
    // 15. Online: stats and leaderboard.
    if (!l.offlineMode) {
        farmclips::setVisible(myFarmUI, "howToPlay_mBtn", false);
        button("myStats_mBtn", [this](mButton* b) { host.onStats(b); });
        if (l.hasUserName)
            button("leaderboard_mBtn", [this](mButton* b) { host.onLeaders(b); });
        else
            farmclips::setVisible(myFarmUI, "leaderboard_mBtn", false);
    }
    // 16. Back to the game.
    leaveFarm = button("game_mBtn", [this](mButton* b) { onLeaveFarmToGame(b); });
    caption(leaveFarm, "poolgame_mBtn");
    // 18. The texts (before the picture is drawn; the village below may
    // hide the pool screen, which is drawn all the same).
    if (auto* n = farmclips::text(myFarmFull, "popNum_txt")) n->setText(host.formatNumber(shownPigCount));
    // The body text is for an empty farm only; from one pig on it is hidden.
    if (auto* body = farmclips::text(myFarmFull, "body_txt")) {
        if (shownPigCount == 0)
            host.writeText(body, "poolbody_txt", {"5"});
        else
            body->setVisible(false);
    }
    const farm::FeatureResult next =
        farm::getCurrentFeature(shownPigCount, false, [this](const std::string& k) { return host.text(k); });
    if (auto* n = farmclips::text(myFarmFull, "nextName_txt")) mApp::setTextField2(n, next.name);
    if (auto* n = farmclips::text(myFarmFull, "needNum_txt")) n->setText(std::to_string(next.need));
    // 19. The picture at the container's position; the bar there too.
    if (myFarmFull) {
        // addOnTop may have moved the container, so its position is drawn into the picture here.
        // The bar and the message take it over below, and only then does the container go to 0,0.
        // From (10, 20) on a 1280-wide phone, the message lands at (10, 20) and the bar at (10,
        // 4).
        rt::drawDisplayObject(*myFarmBmp->bitmapData(), *myFarmFull,
                              rt::Matrix::translation(myFarm->x(), myFarm->y()) * myFarmFull->matrix(), nullptr, true);
        myFarmBmp->bitmapData()->markDirty();
        myFarmBmp->invalidate();
    }
    if (myFarmUI) myFarmUI->setPosition(myFarm->x(), myFarm->y() + (l.isPhone && l.stageWidth == 1280 ? -16 : 0));
    if (myPoolMsg) myPoolMsg->setPosition(myFarm->x(), myFarm->y());
    myFarm->setPosition(0, 0);
    // The last moment the filled clip is held here; after the reset below the pigs are only pixels
    // in the picture.
    if (onPoolDrawn && myFarmFull) onPoolDrawn(myFarmFull);
    myFarmFull.reset();
    // 20. The music.
    host.loopCue("farmMusic");
    syncSound();
    // 17. The village, over the finished pool screen.
    villageDecision(keeper, l);
}

// Shared wiring for a screen's full screen and main menu buttons. The caller passes its own way of
// closing as leave, and the buttons are registered under its screen, so that screen's cleanup
// finds them.
void farmScreens::wireScreenButtons(const MovieClipPtr& bar, const Clip& screen, const FarmLayout& l,
                                    std::function<void()> leave) {
    auto button = [&](const std::string& name, std::function<void(mButton*)> fn, bool toggle = false) {
        auto c = clip(bar, name);
        return c ? host.makeButton(screen, c, std::move(fn), toggle) : std::shared_ptr<mButton>();
    };
    if (l.offlineMode) {
        if (!l.useDualArtwork)
            if (auto fs = button("fullScreen_mBtn", [this](mButton* b) { host.toggleFullScreen(b); }, true)) {
                fs->setPushed(l.fullScreen);
                if (l.isMobile) fs->setVisible(false);
            }
        // Offline only. leave runs first because goMainMenu expects the farm to be closed already.
        button("mainMenu_mBtn", [this, leave](mButton*) {
            leave();
            host.goMainMenu();
        });
    } else if (auto fs = button("fullScreen_mBtn", [this](mButton* b) { host.toggleFullScreen(b); })) {
        if (l.isMobile || l.onWebPage) fs->setVisible(false);
    }
}

void farmScreens::placeStandingPigs(const MovieClipPtr& built, int index) {
    if (!built) return;
    // S minus a random whole number below S/2 of the S places.
    const int places = farm::staticPigsPerFeature[index + 1];
    // Rounded up, so at least half of the places stay filled: 7 places give below = 4, a draw of 0
    // to 3 and 4 to 7 pigs. With no places the draw is skipped.
    const int below = (places + 1) / 2;
    const int shown = places - (below > 0 ? host.random().nextInt(below) : 0);
    turnOnPigs(built, shown, places, false);
}

// Chooses what the village shows from the current feature: ix is negative once there is none left,
// and need is 0 when the pig count has just reached it. With ix 2 and need 0, a keeper gets
// showBirdsEye(2) and the dialog for feature 2, while anyone else gets showBirdsEye(3).
void farmScreens::villageDecision(bool keeper, const FarmLayout& l) {
    const farm::FeatureResult cur =
        farm::getCurrentFeature(shownPigCount, true, [this](const std::string& k) { return host.text(k); });
    if (cur.ix == 0 && cur.need > 0) return;  // still building the first feature
    const int n = cur.ix >= 0 ? cur.ix : farm::kFeatureCount;
    const bool exact = cur.ix >= 0 && cur.need == 0;
    if (keeper && exact) {
        // The flattened view gets the new feature within the one call; otherwise the dialog is
        // opened separately over the village.
        if (l.flattenBirdsEye)
            showBirdsEye(n + 1, n, cur);
        else {
            showBirdsEye(n);
            showNewFeatureDialog(n, cur);
        }
        return;
    }
    if (exact)
        showBirdsEye(n + 1);
    else if (cur.ix < 0)
        showBirdsEye(farm::kFeatureCount);
    else
        showBirdsEye();
}

// Gives each of the 27 places a pig or hides it. The head supplies the count, and the records are
// then read in order, each call continuing from the rest the last one returned.
void farmScreens::populatePigs(const MovieClipPtr& screen) {
    const FarmLayout l = host.layout();
    farm::PigCountWeight head;
    std::optional<std::string> rest = farm::getPigCountWeight(shownFarm, head);
    const int count = std::max(0, head.pigCount);
    long long recordWeights = 0;
    // Only the shown places need a record each; the pigs past 27 are counted
    // from the head without reading their records (a huge count costs nothing).
    const int placed = std::min(count, 27);
    bool pastRecords = false;
    for (int k = 1; k <= placed; ++k) {
        farm::PigData pig;
        // After the first missing record the string is not read again, and the pigs still to be
        // placed share one fixed record.
        if (!pastRecords) {
            rest = farm::nextPigData(rest, pig);
            if (!rest) pastRecords = true;  // the first pig past the records: the defaults 4/1/180
            else recordWeights += pig.weight;
        } else {
            pig = {0, 1, 180};
        }
        // Clamped because the values come from the farm string and choose colours and one of three
        // spot clips.
        const int clr = std::clamp(pig.clr, 0, 7), spots = std::clamp(pig.spotset, 0, 2);
        auto place = clip(screen, "p" + std::to_string(farmPigLookup[k]));
        // A missing place skips only the drawing; the pig's weight has already been added to the
        // sum.
        if (!place) continue;
        place->setVisible(true);
        if (child(place, "sp_1")) {
            // Colours below 3 have no spots. From 3 up exactly one set shows, so spot set 1 turns
            // on sp_2 and turns off the other two.
            for (int s = 1; s <= 3; ++s) farmclips::setVisible(place, "sp_" + std::to_string(s), clr >= 3 && s == spots + 1);
        } else {
            host.trace("Pig is missing sp_1");
        }
        if (auto body = child(place, "pig_mc")) {
            if (!l.nocolor) {
                body->setColorTransform(farm::getBaseColor(clr));
                if (clr >= 3)
                    if (auto spot = child(place, "sp_" + std::to_string(spots + 1)))
                        if (auto sc = farm::getSpotColor(clr)) spot->setColorTransform(*sc);
            }
            if (!l.nopigfilter) {
                rt::DropShadowFilter shadow;
                shadow.distance = 6;
                shadow.angle = 270;
                shadow.color = 0x000000;
                shadow.alpha = 0.48;
                shadow.blurX = 14;
                shadow.blurY = 6;
                shadow.strength = 0.8;
                shadow.quality = 2;
                shadow.inner = true;
                body->setFilters({shadow});
            }
        }
        // Size grows in a straight line with weight and stops at 204: weight 4 gives 0.8, 104
        // gives 1.01, and 204 or more gives 1.22.
        const double s = 0.8 + 0.42 * std::min(pig.weight - 4, 200) / 200.0;
        place->setScaleX(s);
        place->setScaleY(s);
    }
    for (int k = placed + 1; k <= 27; ++k)
        if (auto place = child(screen, "p" + std::to_string(farmPigLookup[k]))) place->setVisible(false);
    // The records outweigh the head: the head is normalised (never a sample's).
    if (!sampleShown && recordWeights > head.totWeight && placed == count) {
        host.farmString() = farm::fixupPigsString(host.farmString());
        host.trace("farm: the pig records outweigh the head; the head is normalised");
    }
}

// Each early return leaves myPoolMsg null and the bar visible, so a failed introduction still
// leaves a usable screen. It needs myFarm to exist already.
void farmScreens::showIntroduction(const FarmLayout& l) {
    std::string name = "poolMsgNest";
    if (!l.useDualArtwork) {
        // Only these four languages have their own symbol, and only without dual artwork: French
        // on a phone gives "poolMsgNestfrPH".
        if (l.lang == "de" || l.lang == "es" || l.lang == "fr" || l.lang == "ne") name += l.lang;
    }
    if (l.isPhone) name += "PH";
    myPoolMsg = host.farmClip(name);
    if (!myPoolMsg) {
        traceMissing(name, "");
        return;
    }
    auto inner = clip(myPoolMsg, "poolMsg_mc");
    if (!inner) {
        traceMissing(name, "poolMsg_mc");
        myPoolMsg.reset();
        return;
    }
    host.writeText(farmclips::text(inner, "body_txt"), "poolMsg1");
    auto cont = clip(inner, "continue_mBtn");
    if (!cont) {
        // Without its button the introduction could never end: the bar stays.
        traceMissing(name, "poolMsg_mc.continue_mBtn");
        myPoolMsg.reset();
        return;
    }
    // Registered under myFarm, so leaving the farm in the middle of the introduction cleans this
    // button up too.
    poolMsgButton = host.makeButton(myFarm, cont, [this](mButton* b) { onPoolMsgContinue(b); });
    if (auto t = host.text("poolMsgcontinue_mBtn"))
        poolMsgButton->setButtonText(*t);
    else
        poolMsgButton->setButtonText("Continue");
    // Hidden only now that every needed part has been found; the last press of Continue brings it
    // back.
    if (myFarmUI) myFarmUI->setVisible(false);
    // The cast holds because onShowFarm creates myFarm as a Sprite.
    std::static_pointer_cast<rt::Sprite>(myFarm)->addChild(myPoolMsg);
    poolMsgController = std::make_unique<movieController>(myPoolMsg);
    poolMsgController->goTo("labA");
    poolMsgController->playTo("labE");
    poolMsgStage = 0;
}

// poolMsgStage counts presses. The introduction opens on the first text, presses one and two bring
// the second and third, and the third press ends it.
void farmScreens::onPoolMsgContinue(mButton*) {
    if (!myPoolMsg) return;
    auto body = farmclips::text(clip(myPoolMsg, "poolMsg_mc"), "body_txt");
    ++poolMsgStage;
    if (poolMsgStage == 1) {
        if (!host.writeText(body, "poolMsg2"))
            mApp::setTextField2(body, "New arrivals to the farm relax at the pool while they wait for the farm's next "
                                      "feature to be completed. In this case, it's a Rec Center.");
    } else if (poolMsgStage == 2) {
        // Taken from the feature table, so the text follows a change to the first feature's pig
        // count.
        const std::string n = std::to_string(farm::featureList[0].pigCount);
        if (!host.writeText(body, "poolMsg3", {n}))
            mApp::setTextField2(body, "When you have " + n +
                                          " pigs the Rec Center will be complete and you can move on to other "
                                          "additions to your village!");
    } else {
        // The farm stays open here, so its general button cleanup does not run and the button has
        // to be disposed of by hand.
        if (poolMsgButton) poolMsgButton->dispose();
        poolMsgButton.reset();
        if (poolMsgController) poolMsgController->cancel();
        poolMsgController.reset();
        farmclips::removeFromParent(myPoolMsg);
        myPoolMsg.reset();
        if (myFarmUI) myFarmUI->setVisible(true);
    }
}

// Closes the village first, then the pool screen. A second call stops at the myFarm test, so the
// music and afterClose are not triggered twice.
void farmScreens::onLeaveFarm() {
    exitBirdsEye();
    if (!myFarm) return;
    if (poolMsgController) poolMsgController->cancel();
    poolMsgController.reset();
    // The buttons are looked up by their screen, so this has to come before myFarm is reset.
    host.cleanupButtons(myFarm);
    poolMsgButton.reset();
    farmclips::removeFromParent(myFarm);
    myFarm.reset();
    myFarmBmp.reset();
    myFarmUI.reset();
    myPoolMsg.reset();
    leaveFarm.reset();
    fAudioBtn.reset();
    // Runs after fAudioBtn has been dropped, just as onShowFarm calls it after the button is made.
    syncSound();
    host.deloopCue();
    host.afterClose();
}

void farmScreens::onLeaveFarmToGame(mButton*) {
    // The farm is taken down, including the host's afterClose, before the game is brought back.
    onLeaveFarm();
    host.backToGame();
}

// Also serves the destructor, so it must work with nothing open; onLeaveFarm then makes no
// deloopCue or afterClose call.
void farmScreens::close() {
    removeFeatureDialogOnly();
    onLeaveFarm();
    exitBirdsEye();
}

// True only when no screen, dialog, controller, timer, walker, particle or kept button remains. It
// just reads the members, so something new that can outlive a screen has to be added here to be
// noticed.
bool farmScreens::idle() const {
    return !myFarm && !birdsEyeView && !birdsEyeViewHeader && !newFeatureDialog && !featureDlgController &&
           !poolMsgController && !mParticles && !partTimer && !walkerList && currentWalkerCount == 0 &&
           waitTimers.empty() && !birdsEyeFlattenMsg && !birdsEyeNulls && !birdsEyeViewBmp && !fAudioBtn &&
           !beAudioBtn && !poolMsgButton && !leaveFarm;
}
