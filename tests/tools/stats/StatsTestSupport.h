#pragma once
// Shared ground of the overlay tests: a runtime on the manual clock behind
// the headless host (pointer and keys as a user gives them, screenshots on
// demand), an application that has run its start-up with tracing on, and
// the overlay module registered as the application's overlay.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mKit/mApp.h"
#include "mKit/mCompLayer.h"
#include "platform/core/Capabilities.h"
#include "platform/core/Context.h"
#include "platform/core/Clock.h"
#include "platform/core/DisplayObject.h"
#include "platform/core/Log.h"
#include "support/LogCapture.h"
#include "platform/core/Runtime.h"
#include "platform/core/SimpleButton.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/services/HostParameters.h"
#include "tools/stats/StatsPanels.h"

namespace statstest {

// An application whose overlay the tests can see.
class OverlayApp : public mApp {
public:
    using mApp::m_statsPanels;
};

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        StatsPanels::installAsAppOverlay();
        host = std::make_unique<rt::HeadlessHost>(runtime);
        app = mApp::launch<OverlayApp>(runtime.stage());
        runtime.advance(50);
        ASSERT_TRUE(app->display) << "the application did not run its start-up";
        // A screen that fills the stage, as the game's screens do (the trace
        // viewer measures what is on the stage).
        backdrop = std::make_shared<rt::Sprite>();
        backdrop->graphics().beginFill(kBackdrop);
        backdrop->graphics().drawRect(0, 0, stage().stageWidth(), stage().stageHeight());
        backdrop->graphics().endFill();
        app->display->addChild(backdrop);
        // Info: the framework's own verbose key and mouse lines stay out of the log.
        app->m_traceLevel = mApp::kTraceInfo;
    }
    void TearDown() override {
        app.reset();
    }

    rt::Stage& stage() { return runtime.stage(); }

    // The overlay as the application's Ctrl + S makes it.
    StatsPanels* overlay() const { return dynamic_cast<StatsPanels*>(app->m_statsPanels.get()); }

    // Ctrl and an upper-case S, pressed and released.
    void ctrlShiftS() {
        host->setModifiers(true, false, true);
        host->keyDown('S');
        host->keyUp('S');
        host->setModifiers(false, false, false);
    }

    // The centre of a display object on the stage.
    rt::Point centreOf(const rt::DisplayObject& o) {
        const rt::Rect b = o.getBounds(&stage());
        return {b.x + b.width / 2, b.y + b.height / 2};
    }
    void clickOn(const rt::DisplayObject& o) {
        const rt::Point c = centreOf(o);
        host->click(c.x, c.y);
    }

    static constexpr uint32_t kBackdrop = 0x3C6E47;
    rt::Context context;  // the desktop device, no host parameters
    testsupport::LogCapture logCapture;
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    std::unique_ptr<rt::HeadlessHost> host;
    std::shared_ptr<OverlayApp> app;
    std::shared_ptr<rt::Sprite> backdrop;
    std::vector<std::string>& log = logCapture.lines;
};

}  // namespace statstest
