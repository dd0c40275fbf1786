#pragma once
// The farm screens' tests: a small headless app on the manual clock, the
// farm screens' test art (tests/farm/art/farmscreens.xml) and the recording
// host (FarmRecordingHost.h).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FarmRecordingHost.h"
#include "farm/screens/farmScreens.h"
#include "mKit/mCompLayer.h"
#include "platform/core/Clock.h"
#include "platform/core/Context.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"

namespace farmtest {

inline std::shared_ptr<rt::ArtMovie> farmTestArt() {
    static std::shared_ptr<rt::ArtMovie> movie = loadMovie(FARM_SCREENS_ART);
    return movie;
}

class TestApp : public mApp {};

class FarmTest : public ::testing::Test {
protected:
    rt::Context context;
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    std::shared_ptr<TestApp> app;
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<farmScreens> screens;

    void SetUp() override {
        app = mApp::launch<TestApp>(runtime.stage());
        runtime.advance(50);
        ASSERT_TRUE(app->display);
        host = std::make_unique<RecordingHost>(*app, farmTestArt());
        ASSERT_TRUE(host->art);
        screens = std::make_unique<farmScreens>(*host);
    }
    void TearDown() override {
        screens.reset();
        host.reset();
    }
    // The clip of the farm screen drawn into the pool's picture is let go,
    // so a test that looks at places opens the screen clip it drew: the
    // screens keep it while the test asks (keepFarmClip).
    std::shared_ptr<rt::MovieClip> place(const std::shared_ptr<rt::DisplayObject>& screen, int p) {
        return std::dynamic_pointer_cast<rt::MovieClip>(
            dynamic_cast<rt::Container*>(screen.get())->getChildByName("p" + std::to_string(p)));
    }
    static rt::TextField* textIn(const std::shared_ptr<rt::DisplayObject>& clip, const std::string& name) {
        auto* c = dynamic_cast<rt::Container*>(clip.get());
        return c ? dynamic_cast<rt::TextField*>(c->getChildByName(name).get()) : nullptr;
    }
};

}  // namespace farmtest
