// The bird's-eye village: the map with the pool, the built features and the
// next construction site, the header with the button bar, the drag, and in
// the flattened form one picture of the map with an overlay for what moves.
#include <algorithm>
#include <cmath>

#include "farm/FarmString.h"
#include "farm/particles/Particles.h"
#include "farm/pig/PigLook.h"
#include "farm/screens/farmArt.h"
#include "farm/screens/farmScreens.h"
#include "mKit/mApp.h"
#include "mKit/mButton.h"
#include "mKit/mRandom.h"
#include "mKit/mTimer.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/render/Renderer.h"

using farmclips::child;
using farmclips::clip;

namespace {
std::string headerSymbol(const FarmLayout& l) {
    std::string name = "birdseyeHdr";
    if (l.lang == "de" || l.lang == "fr" || l.lang == "ne" || l.lang == "es") name += l.lang;
    if (l.isPhone) name += "PH";
    return name;
}
}  // namespace

void farmScreens::showBirdsEye(int featuresToShow, int newFeatureIndex, std::optional<farm::FeatureResult> feature) {
    const FarmLayout l = host.layout();
    if (l.flattenBirdsEye && !waitMessageUp) {
        showWaitMessage(featuresToShow, newFeatureIndex, std::move(feature));
        return;
    }
    openBirdsEye(featuresToShow, newFeatureIndex, std::move(feature));
}

void farmScreens::showWaitMessage(int featuresToShow, int newFeatureIndex, std::optional<farm::FeatureResult> feature) {
    const FarmLayout l = host.layout();
    if (birdsEyeView) exitBirdsEye();
    birdsEyeFlattenMsg = host.mainClip(l.isPhone ? "waitingPH" : "waiting");
    if (birdsEyeFlattenMsg) {
        if (auto* t = farmclips::text(birdsEyeFlattenMsg, "text_txt"))
            if (!host.writeText(t, "justwait")) mApp::setTextField2(t, "Helicopter is gaining altitude...");
    } else {
        birdsEyeFlattenMsg = host.mainClip(l.isPhone ? "sysMsgPH" : "sysMsg");
        if (birdsEyeFlattenMsg) {
            mApp::setTextField2(farmclips::text(birdsEyeFlattenMsg, "bdy2_txt"), "Please Wait");
            mApp::setTextField2(farmclips::text(birdsEyeFlattenMsg, "bdy1_txt"), "Loading artwork...");
            farmclips::setVisible(birdsEyeFlattenMsg, "ok_mBtn", false);
        }
    }
    if (birdsEyeFlattenMsg) host.addOnTop(birdsEyeFlattenMsg);
    waitMessageUp = true;
    // Two frame ends later (the message is drawn by then) the village opens.
    waitTimers.push_back(std::make_unique<mTimer>(0, false, [this, featuresToShow, newFeatureIndex, feature](double) {
        waitTimers.push_back(std::make_unique<mTimer>(0, false, [this, featuresToShow, newFeatureIndex, feature](double) {
            auto keep = std::move(waitTimers);  // these timers end here
            waitTimers.clear();
            openBirdsEye(featuresToShow, newFeatureIndex, feature);
            if (feature && newFeatureIndex >= 0) showNewFeatureDialog(newFeatureIndex, *feature);
        }, &host.app()));
    }, &host.app()));
}

void farmScreens::removeWaitMessage() {
    farmclips::removeFromParent(birdsEyeFlattenMsg);
    birdsEyeFlattenMsg.reset();
    waitMessageUp = false;
}

void farmScreens::openBirdsEye(int featuresToShow, int, std::optional<farm::FeatureResult>) {
    const FarmLayout l = host.layout();
    if (birdsEyeView) exitBirdsEye();
    const int pigs = myFarm ? shownPigCount : std::max(0, farm::getPigCount(host.farmString()));
    if (!myFarm) shownFarm = host.farmString();
    // 2. The automatic choice.
    bool construction = false;
    int count = featuresToShow;
    if (count < 0) {
        const farm::FeatureResult cur = farm::getCurrentFeature(pigs, true);
        if (cur.ix < 0)
            count = farm::kFeatureCount;
        else if (cur.need > 0) {
            count = cur.ix;
            construction = true;
        } else
            count = cur.ix + 1;
    }
    count = std::clamp(count, 0, farm::kFeatureCount);
    // 3. The map and its header.
    birdsEyeView = host.farmClip("birdseye");
    if (!birdsEyeView) {
        traceMissing("birdseye", "");
        removeWaitMessage();
        return;
    }
    const std::string hdr = headerSymbol(l);
    birdsEyeViewHeader = host.farmClip(hdr);
    if (!birdsEyeViewHeader) traceMissing(hdr, "");
    // 4. The map (or its picture) on top, the header above it.
    auto ground = child(birdsEyeView, "ground_mc");
    if (!ground) traceMissing("birdseye", "ground_mc");
    if (l.flattenBirdsEye) {
        const rt::Rect g = ground ? ground->getBounds(birdsEyeView.get()) : rt::Rect{0, 0, 1, 1};
        const int w = std::clamp(static_cast<int>(std::ceil(g.width)), 1, rt::PixelBuffer::kMaxSide);
        const int h = std::clamp(static_cast<int>(std::ceil(g.height)), 1, rt::PixelBuffer::kMaxSide);
        birdsEyeViewBmp = std::make_shared<rt::Bitmap>(rt::PixelBuffer::create(w, h, false, 0xFF000000));
        host.addOnTop(birdsEyeViewBmp);
        birdsEyeView->setPosition(0, 0);
    } else {
        host.addOnTop(birdsEyeView);
    }
    if (birdsEyeViewHeader) host.addOnTop(birdsEyeViewHeader);
    // 5. The population.
    if (auto* pop = farmclips::text(birdsEyeViewHeader, "population_txt"))
        host.writeText(pop, "bepopulation_txt", {host.formatNumber(pigs)});
    // 6. The bar, in the header.
    if (auto bar = makeBar(l)) {
        if (birdsEyeViewHeader) {
            std::static_pointer_cast<rt::Container>(birdsEyeViewHeader)->addChild(bar);
            if (l.useDualArtwork) {
                dropBarToStageBottom(*bar, l);
                spreadBarPlankOverStage(bar, l);
            }
        }
        wireVillageBar(bar, l);
        // 7. The volume control.
        host.placeVolumeControl(bar);
    }
    // 8. The pool.
    setupPoolPigs(count);
    // 9. The features; the last one centred unless a site follows.
    for (int i = 0; i < count; ++i) showFeature(i, i == count - 1 && !construction, i == count - 1);
    // 10. The construction site.
    if (construction && count < farm::kFeatureCount) showConstruction(count, true);
    // 11. The flattened form: the map drawn into its picture.
    if (l.flattenBirdsEye && birdsEyeViewBmp) {
        const rt::Rect g = ground ? ground->getBounds(birdsEyeView.get()) : rt::Rect{};
        rt::drawDisplayObject(*birdsEyeViewBmp->bitmapData(), *birdsEyeView, rt::Matrix::translation(-g.x, -g.y),
                              nullptr, true);
        birdsEyeViewBmp->bitmapData()->markDirty();
        birdsEyeViewBmp->invalidate();
        birdsEyeViewBmp->setPosition(g.x + birdsEyeView->x(), g.y + birdsEyeView->y());
        if (birdsEyeNulls) birdsEyeNulls->setPosition(birdsEyeView->x(), birdsEyeView->y());
    }
    removeWaitMessage();
    // 12. The pool screen hides.
    if (myFarm) myFarm->setVisible(false);
    syncSound();
}

void farmScreens::dropBarToStageBottom(rt::DisplayObject& bar, const FarmLayout& l) {
    // The dual layout's screens stand in the root's 838 x 595 at the top of
    // the device, but the village's map fills the whole 1024 x 912: a bar
    // drawn for the root's bottom edge hung across the middle of the map.
    // It goes to the stage's bottom edge, where it stands on every other
    // layout, and stays there while the map is dragged (the header is still).
    const rt::DisplayObject* parent = bar.parent();
    if (!parent || !bar.stage()) return;
    const rt::Rect b = bar.getBounds(parent);
    const double bottom = parent->localToGlobal({0, b.bottom()}).y;
    const double unit = parent->localToGlobal({0, b.bottom() + 1}).y - bottom;
    if (b.height <= 0 || unit <= 0) return;
    bar.setY(bar.y() + (l.stageHeight - bottom) / unit);
}

void farmScreens::spreadBarPlankOverStage(const MovieClipPtr& bar, const FarmLayout& l) {
    // The dual layout's bar is drawn for the root's 838 px, which stands at
    // x 93 of the 1024 px device: beside it the map showed through on both
    // sides. Its plank (a board of level stripes, the same all along) is
    // stretched out to the stage's two edges, as it stands on every other
    // layout; the buttons stay where they are drawn.
    auto plank = child(bar, "plank_mc");
    if (!plank) {
        traceMissing(barSymbol(l), "plank_mc");
        return;
    }
    if (!bar->stage()) return;
    // Two pixels past each edge, so the drawing's own smoothed ends lie off the stage.
    constexpr double kPastEdge = 2;
    const double left = bar->globalToLocal({-kPastEdge, 0}).x;
    const double right = bar->globalToLocal({l.stageWidth + kPastEdge, 0}).x;
    const rt::Rect drawn = plank->getBounds(bar.get());
    if (drawn.width <= 0 || !(right > left)) return;
    plank->setScaleX(plank->scaleX() * (right - left) / drawn.width);
    plank->setX(plank->x() + left - plank->getBounds(bar.get()).x);
}

void farmScreens::wireVillageBar(const MovieClipPtr& bar, const FarmLayout& l) {
    auto button = [&](const std::string& name, std::function<void(mButton*)> fn, bool toggle = false) {
        auto c = clip(bar, name);
        if (!c) return std::shared_ptr<mButton>();
        return host.makeButton(birdsEyeView, c, std::move(fn), toggle);
    };
    if (auto pool = button("seeWhole_mBtn", [this](mButton*) { exitBirdsEye(); })) {
        if (auto t = host.text("poolparty_mBtn"))
            pool->setButtonText(*t);
        else
            pool->setButtonText("Pool Party!");
    } else {
        traceMissing(barSymbol(l), "seeWhole_mBtn");
    }
    if (auto game = button("game_mBtn", [this](mButton* b) { exitBirdsEyeAndPoolToGame(b); }))
        if (auto t = host.text("poolgame_mBtn")) game->setButtonText(*t);
    beAudioBtn = button("audio_mBtn", [this](mButton* b) { host.onAudio(b); }, true);
    if (beAudioBtn) beAudioBtn->setPushed(l.soundEnabled);
    if (!l.offlineMode)
        for (const char* hidden : {"howToPlay_mBtn", "leaderboard_mBtn", "myStats_mBtn"})
            farmclips::setVisible(bar, hidden, false);
    wireScreenButtons(bar, birdsEyeView, l, [this] { exitBirdsEyeAndPool(); });
}

void farmScreens::setupPoolPigs(int featuresShown) {
    const int pigs = shownPigCount;
    int standing = 0;
    bool walker = false;
    if (featuresShown == 0) {
        standing = pigs;
        if (pigs > 2) {
            standing -= 1;
            walker = true;
        }
    } else {
        long long left = pigs;
        for (int i = 0; i < featuresShown; ++i)
            left = static_cast<long long>(std::trunc(left - farm::staticPigsPerFeature[i + 1] / 2.0));
        standing = static_cast<int>(std::clamp<long long>(left, 3, 20));
        walker = true;
    }
    auto base = clip(birdsEyeView, "base_mc");
    if (!base) {
        traceMissing("birdseye", "base_mc");
        return;
    }
    turnOnPigs(base, standing, farm::staticPigsPerFeature[0], true);
    if (!walker) return;
    std::shared_ptr<rt::Container> walkerHolder = base;
    if (host.layout().flattenBirdsEye) {
        // The map is only a picture here: the pool walker walks on the
        // overlay, over the pool, where it is seen.
        if (auto nulls = ensureBirdsEyeNulls()) {
            auto overPool = std::make_shared<rt::Sprite>();
            overPool->setMatrix(base->matrix());
            overPool->setName("poolWalker_mc");
            nulls->addChild(overPool);
            walkerHolder = overPool;
        }
    }
    turnOnWalkers(walkerHolder, 0, standing);
}

void farmScreens::turnOnPigs(const MovieClipPtr& holder, int toShow, int places, bool fromFarm) {
    const FarmLayout l = host.layout();
    toShow = std::clamp(toShow, 0, places);
    std::vector<int> freePlaces;
    for (int p = 1; p <= places; ++p) freePlaces.push_back(p);
    std::vector<bool> taken(places + 1, false);
    for (int k = 0; k < toShow && !freePlaces.empty(); ++k) {
        const int r = host.random().nextInt(static_cast<int>(freePlaces.size()));
        taken[freePlaces[r]] = true;
        freePlaces.erase(freePlaces.begin() + r);
    }
    std::optional<std::string> rest;
    if (fromFarm) {
        farm::PigCountWeight head;
        rest = farm::getPigCountWeight(shownFarm, head);
    }
    for (int p = 1; p <= places; ++p) {
        auto place = clip(holder, "p" + std::to_string(p));
        if (!place) continue;
        place->setVisible(taken[p]);
        if (!taken[p]) continue;
        int colour = 0;
        if (fromFarm) {
            farm::PigData pig;
            rest = farm::nextPigData(rest, pig);
            colour = pig.clr;
        } else {
            colour = host.random().nextInt(8);
        }
        colour = std::clamp(colour, 0, 7);
        if (!l.nocolor)
            if (auto body = child(place, "pig_mc")) body->setColorTransform(farm::getBaseColor(colour));
    }
}

void farmScreens::centreOn(const rt::DisplayObject& holder) {
    if (!birdsEyeView) return;
    // The holder's origin in the map's coordinates.
    rt::Point at{holder.x(), holder.y()};
    for (auto* p = holder.parent(); p && p != birdsEyeView.get(); p = p->parent()) at = p->matrix().apply(at);
    birdsEyeView->setPosition(kCentreX - at.x, kCentreY - at.y);
}

farmScreens::MovieClipPtr farmScreens::ensureBirdsEyeNulls() {
    if (birdsEyeNulls || !birdsEyeView) return birdsEyeNulls;
    birdsEyeNulls = host.farmClip("birdseyeN");
    if (!birdsEyeNulls) {
        traceMissing("birdseyeN", "");
        return nullptr;
    }
    host.addOnTop(birdsEyeNulls);
    // Just below the header.
    if (birdsEyeViewHeader && birdsEyeViewHeader->parent() && birdsEyeNulls->parent() == birdsEyeViewHeader->parent()) {
        auto* parent = birdsEyeViewHeader->parent();
        parent->addChildAt(birdsEyeNulls, parent->getChildIndex(birdsEyeViewHeader.get()));
    }
    return birdsEyeNulls;
}

void farmScreens::showFeature(int index, bool centre, bool startNow) {
    const FarmLayout l = host.layout();
    const std::string name = "farm_f" + std::to_string(index + 1);
    auto feature = host.farmClip(name);
    if (!feature) {
        traceMissing(name, "");
        return;
    }
    const std::string holderName = "n" + std::to_string(index + 1) + "_mc";
    auto holder = clip(birdsEyeView, holderName);
    if (!holder) {
        traceMissing("birdseye", holderName);
        return;
    }
    feature->setName(name);
    farmclips::setVisible(feature, "uc_mc", false);
    holder->addChild(feature);
    if (centre) centreOn(*holder);
    auto built = clip(feature, "a_mc");
    if (!built) traceMissing(name, "a_mc");
    MovieClipPtr walkerHolder = built;
    if (l.flattenBirdsEye) {
        farmclips::setVisible(feature, "a_mc.prts_mc", false);
        if (auto nulls = ensureBirdsEyeNulls()) walkerHolder = clip(nulls, holderName + ".a_mc");
    }
    if (walkerHolder) turnOnWalkers(walkerHolder, index + 1, -1, startNow);
    placeStandingPigs(built, index);
}

void farmScreens::showConstruction(int index, bool centre) {
    const FarmLayout l = host.layout();
    const int have = shownPigCount - (index > 0 ? farm::completeAt(index - 1) : 0);
    const int needs = farm::featureList[index].pigCount;
    const std::string n = std::to_string(index + 1);
    MovieClipPtr site, holder;
    if (l.flattenBirdsEye) {
        if (auto own = host.farmClip("const_f" + n))
            if (auto nulls = ensureBirdsEyeNulls())
                if ((holder = clip(nulls, "n" + n + "_mc"))) {
                    holder->addChild(own);
                    site = clip(own, "constr_mc");
                }
    }
    if (!site) {
        auto feature = host.farmClip("farm_f" + n);
        holder = clip(birdsEyeView, "n" + n + "_mc");
        if (!feature || !holder) {
            traceMissing(feature ? "birdseye" : "farm_f" + n, feature ? "n" + n + "_mc" : "");
            return;
        }
        feature->setName("farm_f" + n);
        farmclips::setVisible(feature, "a_mc", false);
        holder->addChild(feature);
        site = clip(feature, "uc_mc.constr_mc");
        if (!site) traceMissing("farm_f" + n, "uc_mc.constr_mc");
        mApp::setTextField2(farmclips::text(site, "name2_txt"), farm::featureList[index].name);
    }
    host.writeText(farmclips::text(site, "soon_txt"), "fcsoon_txt");
    host.writeText(farmclips::text(site, "name1_txt"), "fcname1_txt");
    host.writeText(farmclips::text(site, "name2_txt"), "featureName" + std::to_string(index));
    if (auto* needsTxt = farmclips::text(site, "needs_txt"))
        if (!host.writeText(needsTxt, "fcneeds_txt", {std::to_string(have), std::to_string(needs)}))
            mApp::setTextField2(needsTxt, "You have " + std::to_string(have) + " of " + std::to_string(needs) +
                                              " pigs needed for completion.");
    if (centre && holder) centreOn(*holder);
}

bool farmScreens::birdsEyeLButtonDown(int stageX, int stageY) {
    if (!birdsEyeView) return false;
    clickX = stageX;
    clickY = stageY;
    if (birdsEyeViewBmp) {
        beX = birdsEyeViewBmp->x();
        beY = birdsEyeViewBmp->y();
    } else {
        beX = birdsEyeView->x();
        beY = birdsEyeView->y();
    }
    if (birdsEyeNulls) {
        beX2 = birdsEyeNulls->x();
        beY2 = birdsEyeNulls->y();
    }
    dragging = true;
    return false;
}

double farmScreens::dragLimit(double v, double lo, double hi) const {
    // The lower limit wins when the range is empty (a picture smaller than the stage).
    return std::max(lo, std::min(v, hi));
}

bool farmScreens::onLDrag(int stageX, int stageY) {
    if (!birdsEyeView || !dragging) return false;
    const FarmLayout l = host.layout();
    double nx = beX + (stageX - clickX), ny = beY + (stageY - clickY);
    if (birdsEyeViewBmp) {
        // The picture keeps the whole stage covered. The dual layout counts
        // its whole stage too: counted as 480 high, the map's bottom edge
        // stopped halfway down the 912-high device, over 432 rows of black.
        nx = dragLimit(nx, l.stageWidth - birdsEyeViewBmp->width(), 0);
        ny = dragLimit(ny, l.stageHeight - birdsEyeViewBmp->height(), 0);
        birdsEyeViewBmp->setPosition(nx, ny);
        if (birdsEyeNulls) birdsEyeNulls->setPosition(beX2 + (nx - beX), beY2 + (ny - beY));
    } else {
        birdsEyeView->setPosition(dragLimit(nx, -945, 230), dragLimit(ny, -360, 707));
    }
    return false;
}

void farmScreens::exitBirdsEye() {
    // A feature dialog shown over the village goes with it.
    if (birdsEyeView) removeFeatureDialogOnly();
    for (auto& t : waitTimers) t->cancel();
    waitTimers.clear();
    removeWaitMessage();
    if (birdsEyeView) {
        cleanupWalkers();
        host.cleanupButtons(birdsEyeView);
        farmclips::removeFromParent(birdsEyeView);
        birdsEyeView.reset();
        disposeParticles();
    }
    dragging = false;
    farmclips::removeFromParent(birdsEyeViewBmp);
    birdsEyeViewBmp.reset();
    farmclips::removeFromParent(birdsEyeNulls);
    birdsEyeNulls.reset();
    farmclips::removeFromParent(birdsEyeViewHeader);
    birdsEyeViewHeader.reset();
    if (myFarm) myFarm->setVisible(true);
    beAudioBtn.reset();
    syncSound();
}

void farmScreens::exitBirdsEyeAndPool() {
    exitBirdsEye();
    onLeaveFarm();
}

void farmScreens::exitBirdsEyeAndPoolToGame(mButton*) {
    exitBirdsEyeAndPool();
    host.backToGame();
}
