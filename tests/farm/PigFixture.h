#pragma once
// The pig's tests: a small headless app on the manual clock, the pig's test
// art (tests/farm/art/pigtest.xml) and a piggyHost that records every call
// the pig makes on the play screen (engine hooks, vendor, HUD lock, cues)
// in one log, in order, with the frame it came on.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "farm/piggy.h"
#include "farm/piggyHost.h"
#include "mKit/mApp.h"
#include "mKit/mCompLayer.h"
#include "mKit/mTimer.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/Clock.h"
#include "platform/core/Context.h"
#include "platform/core/Event.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "support/LogCapture.h"
#include "support/SequenceRandom.h"

namespace pigtest {

inline std::shared_ptr<rt::ArtMovie> pigTestArt() {
    static std::shared_ptr<rt::ArtMovie> movie = [] {
        std::ifstream in(PIG_TEST_ART, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        auto m = rt::ArtMovie::load(bytes.data(), bytes.size(), "pigtest.reel", &error);
        EXPECT_TRUE(m) << PIG_TEST_ART << ": " << error;
        return m;
    }();
    return movie;
}

class TestApp : public mApp {};

class RecordingHost : public piggyHost {
public:
    explicit RecordingHost(mApp& a) : app_(a), rnd({1, 2, 3, 4, 5, 6, 7}, {0.5}) { art = pigTestArt(); }

    mApp& app() override { return app_; }
    mRandom& random() override { return rnd; }
    std::shared_ptr<rt::MovieClip> getClip(const std::string& name) override {
        std::string n = name;
        if (auto it = substitute.find(name); it != substitute.end()) n = it->second;
        if (missing.count(name)) return nullptr;
        if (mainArt && mainArt->hasDefinition(n)) return mainArt->createClip(n);
        if (!art->hasDefinition(n)) return nullptr;
        return art->createClip(n);
    }
    rt::Container* layer() override { return app_.display.get(); }
    void updateWeight() override { note("updateWeight"); }
    void updateCountWinners(bool bagMode) override { note(std::string("updateCountWinners ") + (bagMode ? "1" : "0")); }
    int getQuotaCount() override { return quota; }
    int getSnackCount() override { return snackCount; }
    std::shared_ptr<rt::DisplayObject> getSnackAnim() override {
        ++snackAnims;
        return art->createClip("snack1");
    }
    // The vendor's hand comes up 50 ms after the wind-up starts.
    void vendorStartThrow(std::function<void()> handUp) override {
        note("vendor startThrow");
        vendorTimer = std::make_unique<mTimer>(50, false, [this, handUp](double) {
            auto keep = handUp;
            vendorTimer.reset();
            note("vendor vHand");
            keep();
        }, &app_);
    }
    void vendorFinishThrow() override { note("vendor finishThrow"); }
    void vendorLookAtPig() override { note("vendor lookAtPig"); }
    void lockHud() override {
        hudLocked = true;
        note("lockHud");
    }
    void unlockHud() override {
        hudLocked = false;
        note("unlockHud");
    }
    void playCue(const std::string& cue) override { note("cue " + cue); }
    bool noShadows() override { return shadowsOff; }
    bool tutorInProgress() override { return tutorial; }
    bool screenUp() override { return screen; }
    int& snacksInBag() override { return bag; }
    std::optional<rt::Rect> visibleArea() override { return seen; }

    void note(const std::string& s) { log.push_back(s); }
    int count(const std::string& s) const { return static_cast<int>(std::count(log.begin(), log.end(), s)); }
    std::vector<std::string> cues() const {
        std::vector<std::string> out;
        for (auto& l : log)
            if (l.rfind("cue ", 0) == 0) out.push_back(l.substr(4));
        return out;
    }

    mApp& app_;
    std::shared_ptr<rt::ArtMovie> art;
    // The built main art, asked first when set; the test art serves what it lacks.
    std::shared_ptr<rt::ArtMovie> mainArt;
    SequenceRandom rnd;
    std::unique_ptr<mTimer> vendorTimer;
    std::vector<std::string> log;
    std::map<std::string, std::string> substitute;
    std::set<std::string> missing;
    int quota = 9, snackCount = 0, bag = 0, snackAnims = 0;
    bool hudLocked = false, shadowsOff = false, tutorial = false, screen = false;
    std::optional<rt::Rect> seen;  // none: the trots play as drawn
};

class PigTest : public ::testing::Test {
protected:
    rt::Context context;
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    testsupport::LogCapture traces;
    std::shared_ptr<TestApp> app;
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<piggy> pig;
    // One line per display frame: the frames of head, body and root, the
    // throw's flight and the bag, and how many clips stand on the layer.
    std::vector<std::string> frames;
    rt::Subscription frameWatch;
    // The head's and body's labels each time they change.
    std::vector<std::string> headLabels, bodyLabels;

    void SetUp() override {
        app = mApp::launch<TestApp>(runtime.stage());
        runtime.advance(50);
        ASSERT_TRUE(app->display);
        host = std::make_unique<RecordingHost>(*app);
        ASSERT_TRUE(host->art);
    }
    // The pig off the layer and gone.
    void dropPig() {
        frameWatch = {};
        if (pig && pig->root()->parent()) pig->root()->parent()->removeChild(pig->root().get());
        pig.reset();
    }
    // A new app, host and no pig, for one case of a table.
    void fresh() {
        frameWatch = {};
        pig.reset();
        frames.clear();
        headLabels.clear();
        bodyLabels.clear();
        SetUp();
    }
    void TearDown() override {
        frameWatch = {};
        pig.reset();
        host.reset();
    }
    // A new pig on the layer at (500, 400), sized as a fresh pig.
    void makePig(int startWeight = 0, int colour = 3, int spots = 1) {
        pig = std::make_unique<piggy>(*host);
        pig->root()->setPosition(500, 400);
        app->display->addChild(pig->root());
        pig->changePigSize(true, false, startWeight, colour, spots);
        watchFrames();
    }
    void watchFrames() {
        frameWatch = pig->root()->listen(rt::ev::EXIT_FRAME, [this](rt::Event&) { snapshot(); });
    }
    void snapshot() {
        auto frameOf = [](const rt::MovieClipPtr& c) { return c ? std::to_string(c->currentFrame()) : std::string("-"); };
        std::string line = "h" + frameOf(pig->pighead()) + " b" + frameOf(pig->pigbody()) + " r" +
                           frameOf(pig->root()) + " s" +
                           (pig->snackanim ? frameOf(std::dynamic_pointer_cast<rt::MovieClip>(
                                                 pig->snackanim->getChildByName("sMove_mc")))
                                           : std::string("-")) +
                           " g" + frameOf(pig->baganim) + " n" + std::to_string(app->display->numChildren());
        frames.push_back(line);
        labelChange(headLabels, pig->pighead());
        labelChange(bodyLabels, pig->pigbody());
        host->note("frame");
    }
    static void labelChange(std::vector<std::string>& list, const rt::MovieClipPtr& c) {
        if (!c) return;
        std::string l = c->currentLabel();
        if (!l.empty() && (list.empty() || list.back() != l)) list.push_back(l);
    }
    void run(int ms) {
        for (int t = 0; t < ms; t += 10) runtime.advance(10);
    }
    // Runs until done() or a minute of play has passed.
    bool runUntil(const std::function<bool()>& done, int maxMs = 60000) {
        for (int t = 0; t < maxMs; t += 10) {
            if (done()) return true;
            runtime.advance(10);
        }
        return done();
    }
    // The calls of the host log in the given order (others may come between).
    static ::testing::AssertionResult inOrder(const std::vector<std::string>& log,
                                              const std::vector<std::string>& wanted) {
        size_t at = 0;
        for (auto& w : wanted) {
            auto it = std::find(log.begin() + static_cast<long>(at), log.end(), w);
            if (it == log.end()) return ::testing::AssertionFailure() << "\"" << w << "\" missing or out of order";
            at = static_cast<size_t>(it - log.begin()) + 1;
        }
        return ::testing::AssertionSuccess();
    }
    std::vector<std::string> callsOnly() const {
        std::vector<std::string> out;
        for (auto& l : host->log)
            if (l != "frame") out.push_back(l);
        return out;
    }
    int onLayer(const std::string& className) const {
        int n = 0;
        for (auto& c : app->display->children()) n += c->className() == className;
        return n;
    }
};

}  // namespace pigtest
