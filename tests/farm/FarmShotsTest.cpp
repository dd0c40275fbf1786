// Pictures of the farm screens over the built farm art (wallow.reel), when
// HOGPILE_ART_SHOTS=DIR is set: the pool and the village at 1, 5, 27, 100
// and 400 pigs, the village dragged to its corners, and a reveal's fountain
// at frames 5, 20 and 60. Without the variable the test only checks that
// the screens open over the real art and name nothing missing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "FarmRecordingHost.h"
#include "farm/particles/Particles.h"
#include "farm/screens/farmScreens.h"
#include "mKit/mCompLayer.h"
#include "platform/core/Clock.h"
#include "platform/core/Context.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/render/Renderer.h"

namespace {

class ShotApp : public mApp {};

class FarmShots : public ::testing::Test {
protected:
    rt::Context context;
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    std::shared_ptr<ShotApp> app;
    std::unique_ptr<farmtest::RecordingHost> host;
    std::unique_ptr<farmScreens> screens;
    std::string dir;

    void SetUp() override {
        auto movie = farmtest::loadMovie(HOGPILE_FARM_ART);
        if (!movie) GTEST_SKIP() << "the farm art is not built";
        if (const char* d = std::getenv("HOGPILE_ART_SHOTS")) dir = d;
        app = mApp::launch<ShotApp>(runtime.stage());
        runtime.advance(50);
        runtime.stage().setStageSize(760, 540);
        host = std::make_unique<farmtest::RecordingHost>(*app, movie);
        screens = std::make_unique<farmScreens>(*host);
    }
    void TearDown() override { screens.reset(); }
    void shot(const std::string& name) {
        if (dir.empty()) return;
        std::filesystem::create_directories(dir);
        rt::takeScreenshot(runtime.stage())->savePng(dir + "/" + name + ".png");
    }
};

TEST_F(FarmShots, PoolAndVillageAtEachSize) {
    for (int pigs : {0, 1, 5, 27, 100, 400}) {
        host->farm = farmtest::farmOf(pigs, 20 + pigs % 180);
        screens->onShowFarm(false);
        runtime.stepFrames(2);
        if (screens->hasBirdsEyeView()) {
            runtime.advance(4000);
            shot("village-" + std::to_string(pigs));
            screens->exitBirdsEye();
        }
        shot("pool-" + std::to_string(pigs));
        screens->close();
        EXPECT_TRUE(screens->idle());
    }
    host->farm = farmtest::farmOf(400);
    screens->onShowFarm(false);
    ASSERT_TRUE(screens->hasBirdsEyeView());
    const int corners[4][2] = {{-5000, -5000}, {5000, -5000}, {-5000, 5000}, {5000, 5000}};
    for (int c = 0; c < 4; ++c) {
        screens->birdsEyeLButtonDown(380, 270);
        screens->onLDrag(corners[c][0], corners[c][1]);
        runtime.stepFrames(1);
        shot("village-corner-" + std::to_string(c + 1));
    }
    screens->close();
    EXPECT_EQ(host->traces, std::vector<std::string>{}) << "the real art lacks nothing the screens reach for";
}

TEST_F(FarmShots, TheRevealsFountain) {
    host->farm = farmtest::farmOf(10);
    screens->onShowFarm(true);
    ASSERT_TRUE(screens->newFeatureDialog);
    runtime.stepFrames(12);
    shot("reveal-dialog");
    screens->removeNewFeatureDialog();
    for (int f = 1; f <= 60; ++f) {
        runtime.stepFrames(1);
        if (f == 5 || f == 20 || f == 60) shot("reveal-fountain-" + std::to_string(f));
    }
    ASSERT_TRUE(screens->particles());
    EXPECT_GT(screens->particles()->numParticles(), 0);
    screens->close();
    EXPECT_EQ(host->traces, std::vector<std::string>{});
}

// Each edition's village bar on the stage of its layout stands across the
// whole width: on every row of its plank the ends of the screen show the
// plank's own colour, as its bare middle does, and no map beside it. The
// dual screen's stage is the device's 1024 x 912 round the root at (93, 7),
// and its bar stands on the stage's bottom edge.
TEST_F(FarmShots, TheVillageBarSpansTheWholeStageOnEveryLayout) {
    struct Layout {
        const char* reel;
        bool dual;
        int w, h;
        double offsetX, offsetY, scale;
    };
    const Layout layouts[] = {{"wallow.reel", false, 760, 540, 0, 0, 1.0},
                              {"wallow_LRG.reel", false, 1024, 728, 0, 0, 1024.0 / 760},
                              {"wallow_Bipane.reel", true, 1024, 912, 93, 7, 838.0 / 760}};
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.reel);
        auto movie = farmtest::loadMovie((std::string(HOGPILE_FARM_ART_DIR) + "/" + l.reel).c_str());
        ASSERT_TRUE(movie);
        runtime.stage().setStageSize(l.w, l.h);
        farmtest::RecordingHost dualHost(*app, movie);
        dualHost.look.useDualArtwork = l.dual;
        dualHost.look.flattenBirdsEye = dualHost.look.isMobile = l.dual;
        dualHost.look.stageWidth = l.w;
        dualHost.look.stageHeight = l.h;
        dualHost.onTopX = l.offsetX;
        dualHost.onTopY = l.offsetY;
        dualHost.farm = farmtest::farmOf(30);
        farmScreens village(dualHost);
        village.onShowFarm(false);
        runtime.stepFrames(3);
        ASSERT_TRUE(village.hasBirdsEyeView());
        std::shared_ptr<rt::DisplayObject> bar;
        for (const auto& child : dynamic_cast<rt::Container*>(village.birdsEyeViewHeader.get())->children())
            if (auto* box = dynamic_cast<rt::Container*>(child.get()); box && box->getChildByName("volNull_mc"))
                bar = child;
        ASSERT_TRUE(bar);
        const rt::Rect b = bar->getBounds(&runtime.stage());
        EXPECT_NEAR(b.bottom(), l.h, 0.5) << "the bar stands on the stage's bottom edge";
        auto shot = rt::takeScreenshot(runtime.stage());
        ASSERT_TRUE(shot);
        this->shot(std::string("village-bar-") + l.reel);
        // A column of bare plank: between the game button and the icons.
        const int middle = static_cast<int>(l.offsetX + 440 * l.scale);
        int uncovered = 0;
        std::string first;
        for (int y = static_cast<int>(std::ceil(b.top())) + 1; y < static_cast<int>(b.bottom()) - 1; ++y) {
            const uint32_t plank = shot->getPixel(middle, y) & 0xFFFFFF;
            for (int x = 0; x < l.w; ++x) {
                if (x >= 3 && x < l.w - 3) continue;
                const uint32_t c = shot->getPixel(x, y) & 0xFFFFFF;
                if (c != plank && !uncovered++)
                    first = std::to_string(x) + ", " + std::to_string(y) + ": " + std::to_string(c) + " not " +
                            std::to_string(plank);
            }
        }
        EXPECT_EQ(uncovered, 0) << "the screen's ends beside the bar show something else (the first at " << first
                                << ")";
        village.close();
        EXPECT_TRUE(village.idle());
        EXPECT_EQ(dualHost.traces, std::vector<std::string>{});
    }
}

}  // namespace
