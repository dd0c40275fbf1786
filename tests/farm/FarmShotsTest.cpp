// Pictures of the farm screens over the built farm art (wallow.reel), when
// HOGPILE_ART_SHOTS=DIR is set: the pool and the village at 1, 5, 27, 100
// and 400 pigs, the village dragged to its corners, and a reveal's fountain
// at frames 5, 20 and 60. Without the variable the test only checks that
// the screens open over the real art and name nothing missing.
#include <gtest/gtest.h>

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

}  // namespace
