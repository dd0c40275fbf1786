#pragma once
// Shared ground of the display toolkit tests: a runtime on the manual clock,
// an application that has run its start-up (so the root layer exists and
// the stage input reaches its routing), and sprites that count their hooks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mKit/mApp.h"
#include "mKit/mBitmap.h"
#include "mKit/mCompLayer.h"
#include "mKit/mSprite.h"
#include "platform/core/Capabilities.h"
#include "platform/core/Context.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "support/LogCapture.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/services/HostParameters.h"

// An application that records the mouse hooks that reach it.
class RecordingApp : public mApp {
public:
    int downs = 0, ups = 0, moves = 0, drags = 0, reported = 0;
    void reportError(std::exception_ptr, bool) override { ++reported; }
    bool onLButtonDown(int, int) override { ++downs; return false; }
    bool onLButtonUp(int, int) override { ++ups; return false; }
    bool onMoveMouse(int, int) override { ++moves; return false; }
    bool onLDrag(int, int) override { ++drags; return false; }
};

// A sprite that counts its hooks; `consume` is what they answer.
class CountingSprite : public mSprite {
public:
    using mSprite::mSprite;
    int downs = 0, ups = 0, moves = 0, drags = 0, lost = 0;
    std::vector<bool> overChanges, overNoFocus;
    bool consume = false;
    bool onLButtonDown(int x, int y) override { ++downs; return mSprite::onLButtonDown(x, y) || consume; }
    bool onLButtonUp(int, int) override { ++ups; return consume; }
    bool onMoveMouse(int, int) override { ++moves; return consume; }
    bool onLDrag(int, int) override { ++drags; return consume; }
    void onCaptureLost() override { ++lost; }
    void onMouseOverChange(bool over) override { overChanges.push_back(over); }
    void onMouseOverChangeNoFocus(bool over) override { overNoFocus.push_back(over); }
    using mSprite::hoverTimer;
    using mSprite::setZVal;
};

class DisplayTest : public ::testing::Test {
protected:
    rt::Context context{20261228};  // the desktop device, no host parameters, a fixed seed
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    std::shared_ptr<RecordingApp> app;
    testsupport::LogCapture logCapture;
    std::vector<std::string>& log = logCapture.lines;

    void SetUp() override {
        app = mApp::launch<RecordingApp>(runtime.stage());
        runtime.advance(50);
        ASSERT_TRUE(app->display) << "the application did not run its start-up";
    }
    void TearDown() override {
    }

    rt::Stage& stage() { return runtime.stage(); }

    // A w x h picture, transparent, with the rectangle (ox, oy, ow, oh) opaque.
    static std::shared_ptr<mBitmap> cell(int w, int h, int ox, int oy, int ow, int oh, uint32_t argb = 0xFF336699) {
        auto b = mBitmap::create(w, h);
        b->fill(argb, ox, oy, ow, oh);
        return b;
    }
    // A sprite without a cell, with a solid background of w x h (so that it
    // can be hit), added to parent (the root layer when null).
    std::shared_ptr<CountingSprite> boxSprite(int id, int x, int y, int w, int h, mSprite* parent = nullptr) {
        auto s = mSprite::make<CountingSprite>(id, nullptr, std::nullopt, app.get());
        s->setWidth(w);
        s->setHeight(h);
        s->setBgColor(0x808080);
        s->setPositionXY(x, y);
        s->setParent(parent ? parent : app->display.get());
        return s;
    }
    std::shared_ptr<CountingSprite> cellSprite(int id, std::shared_ptr<mBitmap> c, int x, int y,
                                               bool acceptTransparent = false, mSprite* parent = nullptr) {
        auto s = mSprite::make<CountingSprite>(id, std::move(c), std::nullopt, app.get(), acceptTransparent);
        s->setPositionXY(x, y);
        s->setParent(parent ? parent : app->display.get());
        return s;
    }
    void click(double x, double y) {
        stage().inputMouseMove(x, y);
        stage().inputMouseDown(x, y);
        stage().inputMouseUp(x, y);
    }
};
