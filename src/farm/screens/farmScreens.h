#pragma once
// The player's farm: the pool screen with up to 27 kept pigs, the
// bird's-eye village with its features, construction site and walking pigs,
// the new-feature dialog and its reveal with a spark fountain.
//
// The pool screen is always shown as one picture with the live button bar
// on it. The village opens over it (the map itself, or in the flattened
// form one picture of the map with an overlay for what moves). Everything
// made here is owned here and taken down by close(): no timer, walker,
// controller, particle system or button outlives it.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "farm/FeatureTable.h"
#include "farm/screens/farmHost.h"
#include "platform/core/Geometry.h"

class mButton;
class mTimer;
class movieController;
class Particles;
namespace rt {
class Bitmap;
class Container;
class DisplayObject;
class MovieClip;
class Sprite;
}  // namespace rt

class farmScreens {
public:
    using Clip = std::shared_ptr<rt::DisplayObject>;
    using MovieClipPtr = std::shared_ptr<rt::MovieClip>;

    explicit farmScreens(farmHost& host);
    ~farmScreens();
    farmScreens(const farmScreens&) = delete;
    farmScreens& operator=(const farmScreens&) = delete;

    // The k-th kept pig's place (1..27); entry 0 is never looked up.
    static constexpr std::array<int, 28> farmPigLookup{0,  3, 10, 24, 19, 11, 22, 5, 26, 7,  16, 12, 25, 20,
                                                       4,  14, 17, 1, 18, 8,  13, 6, 2, 9, 15, 21, 23, 27};
    static constexpr int kWalkingLimit = 5;
    static constexpr int maxParts = 70, maxPerFrame = 1;
    // Where a centred holder's origin lands.
    static constexpr double kCentreX = 380, kCentreY = 267;

    // ---- the pool screen ----
    // Opens the farm. keeper: the winner dialog's "Keeper" (the single
    // argument). A sample farm, when given, is shown instead of the
    // player's and never written back.
    void onShowFarm(bool keeper, const std::optional<std::string>& sampleFarm = std::nullopt);
    void onLeaveFarm();
    void onLeaveFarmToGame(mButton* button = nullptr);
    void onPoolMsgContinue(mButton* button = nullptr);
    bool farmShown() const { return static_cast<bool>(myFarm); }

    // ---- the village ----
    void showBirdsEye(int featuresToShow = -1, int newFeatureIndex = -1,
                      std::optional<farm::FeatureResult> feature = std::nullopt);
    void exitBirdsEye();
    void exitBirdsEyeAndPool();
    void exitBirdsEyeAndPoolToGame(mButton* button = nullptr);
    bool hasBirdsEyeView() const { return static_cast<bool>(birdsEyeView); }
    bool birdsEyeLButtonDown(int stageX, int stageY);
    bool onLDrag(int stageX, int stageY);

    // ---- walking pigs ----
    struct Walker {
        std::string pathBaseName;
        std::shared_ptr<rt::Container> clipParent;
        rt::ColorTransform xform;
        int ix = 0;
        int place = 0;
        std::unique_ptr<mTimer> timer;
        MovieClipPtr clip, pig;
        std::unique_ptr<movieController> mc;
    };
    void turnOnWalkers(const std::shared_ptr<rt::Container>& holder, int place, int standingPoolPigs = -1, bool startNow = false);
    void cleanupWalkers();
    int currentWalkerCount = 0;
    const std::vector<std::unique_ptr<Walker>>* walkers() const { return walkerList ? &*walkerList : nullptr; }
    // The direction sprite for a heading in degrees ("aa".."pp").
    static std::string spriteForHeading(double degrees);

    // ---- the reveal ----
    void showNewFeatureDialog(int featureIndex, const farm::FeatureResult& feature);
    void removeNewFeatureDialog(mButton* button = nullptr);
    void showNewFeature(int featureIndex);
    Particles* particles() const { return mParticles.get(); }
    int emitted() const { return totParts; }

    // Everything down: village, dialog, pool screen (the shell's clean-up).
    void close();
    // Whether anything is left: a timer, walker, controller, particles or button.
    bool idle() const;

    // Called with the pool screen's clip once it is filled in and drawn,
    // just before it is let go (the tests look at its places).
    std::function<void(const MovieClipPtr&)> onPoolDrawn;

    // The pool screen's pieces, for the shell and the tests.
    Clip myFarm;
    std::shared_ptr<rt::Bitmap> myFarmBmp;
    MovieClipPtr myFarmFull, myFarmUI, myPoolMsg;
    std::shared_ptr<mButton> poolMsgButton, leaveFarm, fAudioBtn, beAudioBtn;
    std::unique_ptr<movieController> poolMsgController;
    int poolMsgStage = 0;
    // The village's pieces.
    MovieClipPtr birdsEyeView, birdsEyeViewHeader, birdsEyeNulls, birdsEyeFlattenMsg;
    std::shared_ptr<rt::Bitmap> birdsEyeViewBmp;
    double clickX = 0, clickY = 0, beX = 0, beY = 0, beX2 = 0, beY2 = 0;
    // The reveal's pieces.
    MovieClipPtr newFeatureDialog;
    std::unique_ptr<movieController> featureDlgController;
    std::shared_ptr<Particles> mParticles;
    std::shared_ptr<rt::DisplayObject> mParticleObject, mParticleObject2;
    MovieClipPtr mCursorFollowObj, particleParent;
    std::unique_ptr<mTimer> partTimer;
    int totParts = 0;

private:
    // Pool screen.
    std::string farmSymbol(const FarmLayout& l) const;
    std::string barSymbol(const FarmLayout& l) const;
    MovieClipPtr makeBar(const FarmLayout& l);
    void populatePigs(const MovieClipPtr& screen);
    void showIntroduction(const FarmLayout& l);
    void villageDecision(bool keeper, const FarmLayout& l);
    // Full screen and main menu, as the pool's bar and the village's have them.
    void wireScreenButtons(const MovieClipPtr& bar, const Clip& screen, const FarmLayout& l,
                           std::function<void()> leave);
    // A feature's standing pigs, in random colours.
    void placeStandingPigs(const MovieClipPtr& built, int index);
    // Village.
    void openBirdsEye(int featuresToShow, int newFeatureIndex, std::optional<farm::FeatureResult> feature);
    void showWaitMessage(int featuresToShow, int newFeatureIndex, std::optional<farm::FeatureResult> feature);
    void wireVillageBar(const MovieClipPtr& bar, const FarmLayout& l);
    // The dual layout's village bar, moved down to the stage's bottom edge.
    void dropBarToStageBottom(rt::DisplayObject& bar, const FarmLayout& l);
    // and its plank stretched across the whole stage, the buttons left as drawn.
    void spreadBarPlankOverStage(const MovieClipPtr& bar, const FarmLayout& l);
    void setupPoolPigs(int featuresShown);
    void turnOnPigs(const MovieClipPtr& holder, int toShow, int places, bool fromFarm);
    void showFeature(int index, bool centre, bool startNow);
    void showConstruction(int index, bool centre);
    void centreOn(const rt::DisplayObject& holder);
    MovieClipPtr ensureBirdsEyeNulls();
    void removeWaitMessage();
    // Walkers.
    void startupWalker(Walker& w);
    MovieClipPtr getWalkerPath(const Walker& w);
    MovieClipPtr getWalkerPig(const MovieClipPtr& path);
    void onPigWalkFrame(int ix, int frame);
    void onPigWalkDone(int ix);
    void cleanupPigObj(Walker& w);
    void restWalker(Walker& w);
    // Reveal.
    void doParticles();
    void addMoreParts();
    void addParticle();
    void particleFrameCallback(Particles& system, int died);
    void disposeParticles();
    void removeFeatureDialogOnly();
    void traceMissing(const std::string& symbol, const std::string& child);
    void syncSound() { host.soundToggles(fAudioBtn, beAudioBtn); }
    std::set<std::string> tracedMissing_;

    farmHost& host;
    // The farm string this opening shows (a sample farm or the player's).
    std::string shownFarm;
    bool sampleShown = false;
    int shownPigCount = 0;
    std::optional<std::vector<std::unique_ptr<Walker>>> walkerList;
    std::vector<std::unique_ptr<mTimer>> waitTimers;
    std::vector<std::unique_ptr<movieController>> retiredControllers_;
    bool waitMessageUp = false;
    bool dragging = false;
    // Holders a feature went into, by holder name (for the reveal's centring).
    double dragLimit(double v, double lo, double hi) const;
};
