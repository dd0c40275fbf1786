// The vendor over the built main art, on the manual clock: his parts, looks
// and shadows, the throw's two halves and how it waits out a face
// animation, the deal's flight and its arrival point, the blink, the
// faults that would stall a chain (missing clips and labels, a whole-vendor
// jump during a face animation) and teardown at each step.
// HOGPILE_ART_SHOTS=DIR writes a contact sheet of the 29 looks and a strip
// of one throw and one deal.
#include "farm/vendorGuy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "farm/vendorHost.h"
#include "mKit/mApp.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/Clock.h"
#include "platform/core/Context.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/pixels/PixelBuffer.h"
#include "support/LogCapture.h"

namespace {

std::shared_ptr<rt::ArtMovie> mainArt() {
    static std::shared_ptr<rt::ArtMovie> movie = [] {
        std::ifstream in(std::string(HOGPILE_BINARY_DIR) + "/art/hogpile.reel", std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string why;
        auto m = rt::ArtMovie::load(bytes.data(), bytes.size(), "hogpile.reel", &why);
        EXPECT_TRUE(m) << why;
        return m;
    }();
    return movie;
}

class TestApp : public mApp {};

// The play screen as the vendor sees it: the built main art (less the
// symbols a test takes away, or with one symbol standing in for another),
// the application as the top layer, and the round's snack numbers.
class TestHost : public vendorHost {
public:
    explicit TestHost(TestApp& a) : app_(a) {}
    mApp& app() override { return app_; }
    std::shared_ptr<rt::MovieClip> getClip(const std::string& name) override {
        if (missing.count(name)) return nullptr;
        auto swap = standIn.find(name);
        return mainArt()->createClip(swap == standIn.end() ? name : swap->second);
    }
    void addOnTop(const std::shared_ptr<rt::DisplayObject>& clip) override {
        ++onTop;
        app_.addChild(clip);
    }
    bool isPhone() override { return phone; }
    bool noShadows() override { return flat; }
    int roundSnackNumber(int round) override {
        auto it = snacks.find(round);
        return it == snacks.end() ? 0 : it->second;
    }

    std::set<std::string> missing;
    std::map<std::string, std::string> standIn;
    std::map<int, int> snacks;
    bool phone = false, flat = false;
    int onTop = 0;

private:
    TestApp& app_;
};

class VendorGuyTest : public ::testing::Test {
protected:
    rt::Context context;
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    testsupport::LogCapture log;
    std::shared_ptr<TestApp> app;
    std::unique_ptr<TestHost> host;
    std::unique_ptr<vendorGuy> guy;
    std::vector<std::string> events;

    void SetUp() override {
        ASSERT_TRUE(mainArt());
        app = mApp::launch<TestApp>(runtime.stage());
        runtime.advance(50);
        host = std::make_unique<TestHost>(*app);
    }
    void TearDown() override { guy.reset(); }
    void make() {
        guy = std::make_unique<vendorGuy>(*host);
        app->addChild(guy->root());
        guy->goTo("vStrt");
    }
    int frameOf(int part) { return guy->part(part)->currentFrame(); }
    int labelFrame(int part, const std::string& label) {
        movieController probe(guy->part(part));
        int f = probe.findLabel(label);
        probe.cancel();
        return f;
    }
    // Steps display frames until the event log grows or the limit passes.
    void framesUntil(size_t events_, int limit = 120) {
        for (int i = 0; i < limit && events.size() < events_; ++i) runtime.stepFrames(1);
    }
};

TEST_F(VendorGuyTest, TenPartsBackToFrontWithTheirShadowsAndNoneWhenFlat) {
    make();
    ASSERT_EQ(guy->root()->numChildren(), farm::kVendorParts);
    for (int i = 0; i < farm::kVendorParts; ++i) {
        auto p = guy->part(i);
        ASSERT_TRUE(p) << i;
        EXPECT_EQ(p->className(), farm::kVendorPartTable[static_cast<size_t>(i)].clip);
        EXPECT_EQ(guy->root()->getChildAt(i), p) << "added in the table's order";
        const auto& filters = p->filters();
        if (!farm::kVendorPartTable[static_cast<size_t>(i)].shadow) {
            EXPECT_TRUE(filters.empty()) << p->className();
            continue;
        }
        ASSERT_EQ(filters.size(), 1u) << p->className();
        auto s = std::get<rt::DropShadowFilter>(filters[0]);
        auto want = *farm::kVendorPartTable[static_cast<size_t>(i)].shadow;
        EXPECT_TRUE(s.inner && !s.knockout) << p->className();
        EXPECT_EQ(s.color, 0x000000u);
        EXPECT_DOUBLE_EQ(s.strength, 0.8);
        EXPECT_EQ(s.quality, 2);
        EXPECT_DOUBLE_EQ(s.distance, want.distance);
        EXPECT_DOUBLE_EQ(s.angle, want.angle);
        EXPECT_DOUBLE_EQ(s.alpha, want.alpha);
        EXPECT_DOUBLE_EQ(s.blurX, want.blurX);
        EXPECT_DOUBLE_EQ(s.blurY, want.blurY);
    }
    host->flat = true;
    vendorGuy flat(*host);
    for (int i = 0; i < farm::kVendorParts; ++i) EXPECT_TRUE(flat.part(i)->filters().empty()) << i;
}

TEST_F(VendorGuyTest, EachRoundsSnackDressesAndColoursHim) {
    make();
    const struct {
        int snack;       // the round's 0-based snack number
        int look;        // its look
        int drawings;    // whose head and hat he wears
        int row;         // whose colours
    } cases[] = {
        {0, 1, 1, 1},      // snack 0: look 1, the last row
        {1, 2, 2, 2},      // the first row of its own
        {4, 5, 5, 5},      // a tinted hat
        {28, 29, 29, 29},  // the last snack
        {29, 30, 1, 1},    // past the table: the last row, look 1's drawings
        {-3, -2, 1, 1},
    };
    for (const auto& c : cases) {
        host->snacks[7] = c.snack;
        guy->customize(7);
        EXPECT_EQ(guy->look(), c.look) << c.snack;
        ASSERT_TRUE(guy->headDrawing() && guy->hatDrawing()) << c.snack;
        EXPECT_EQ(guy->headDrawing()->className(), "head_" + std::to_string(c.drawings));
        EXPECT_EQ(guy->hatDrawing()->className(), "hat_" + std::to_string(c.drawings));
        EXPECT_EQ(guy->headDrawing()->parent(), guy->part(2)->getChildByName("node_mc").get());
        EXPECT_EQ(guy->hatDrawing()->parent(), guy->part(7)->getChildByName("hatNode").get());
        auto* node = dynamic_cast<rt::Container*>(guy->part(2)->getChildByName("node_mc").get());
        EXPECT_EQ(node->numChildren(), 1) << "the previous head is gone";
        const auto colours = farm::vendorColours(c.row);
        for (int i = 0; i < farm::kVendorParts; ++i) {
            auto want = farm::partColour(colours, farm::kVendorPartTable[static_cast<size_t>(i)].group);
            auto got = guy->part(i)->colorTransform();
            rt::ColorTransform identity;
            EXPECT_EQ(got, want ? *want : identity) << "snack " << c.snack << " part " << i;
        }
    }
    EXPECT_EQ(log.count("no drawings for look"), 2);
}

TEST_F(VendorGuyTest, AThrowWindsUpToTheHandThenFollowsThroughToTheEnd) {
  for (bool phone : {false, true}) {
    SCOPED_TRACE(phone ? "phone" : "desktop");
    host->phone = phone;
    events.clear();
    if (guy) app->removeChild(guy->root().get());
    make();
    EXPECT_EQ(guy->part(0)->className(), phone ? "venSHIRTPH" : "venSHIRT") << "the layout's form";
    guy->startThrow([&] {
        events.push_back("hand@" + std::to_string(frameOf(0)));
        guy->finishThrow([&] {
            events.push_back("end@" + std::to_string(frameOf(0)) + (guy->throwInProgress() ? " throwing" : ""));
            guy->goTo("vStrt");
        });
    });
    EXPECT_TRUE(guy->throwInProgress());
    guy->lookAtPig();
    EXPECT_FALSE(guy->faceAnimationPlaying()) << "no glance during a throw";
    framesUntil(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "hand@" + std::to_string(labelFrame(0, "vHand")));
    EXPECT_EQ(events[1], "end@" + std::to_string(labelFrame(0, "vEnd")) + " throwing")
        << "the throw is in progress until its end callback returns";
    EXPECT_FALSE(guy->throwInProgress());
    for (int i = 0; i < farm::kVendorParts; ++i) EXPECT_EQ(frameOf(i), labelFrame(i, "vStrt")) << i;
    // The snack flights start where the hand lets go: the pig art's hand
    // point of the layout, (586, 205) on the standard stage, (414, 149) on
    // phones.
    guy->part(4)->gotoAndStop(labelFrame(4, "vHand"));
    ASSERT_EQ(guy->part(4)->numChildren(), 1);
    // The hand's middle lies 84 down the arm from the shoulder, the
    // drawing's origin.
    rt::Point hand = guy->part(4)->getChildAt(0)->localToGlobal({0, 84});
    auto stand = mainArt()->createClip(phone ? "pigStandPH" : "pigStand");
    ASSERT_TRUE(stand);
    auto from = stand->getChildByName("hand_mc");
    ASSERT_TRUE(from);
    EXPECT_NEAR(hand.x, from->x(), 3);
    EXPECT_NEAR(hand.y, from->y(), 3);
    EXPECT_NEAR(from->x(), phone ? 414 : 586, 0.5);
  }
}

TEST_F(VendorGuyTest, AThrowWaitsOutABlinkAndStartsWithTheFaceAtRest) {
    make();
    guy->blink();
    ASSERT_TRUE(guy->faceAnimationPlaying());
    runtime.stepFrames(1);
    int handFrames = 0;
    guy->startThrow([&] { events.push_back("hand"); });
    guy->startThrow([&] { events.push_back("hand2"); });  // the last one asked wins
    EXPECT_FALSE(guy->throwInProgress());
    for (int i = 0; i < 60 && !guy->throwInProgress(); ++i) runtime.stepFrames(1);
    ASSERT_TRUE(guy->throwInProgress());
    EXPECT_FALSE(guy->faceAnimationPlaying());
    EXPECT_EQ(frameOf(farm::kVendorFacePart), labelFrame(farm::kVendorFacePart, "vStrt"))
        << "the face went to vH and the throw jumped every part to vStrt";
    for (; events.empty() && handFrames < 60; ++handFrames) runtime.stepFrames(1);
    EXPECT_EQ(events, std::vector<std::string>{"hand2"});
}

// The whole-vendor jump or play ends a face animation whose end step would
// have started a held throw: the step still runs, so the throw is not lost.
TEST_F(VendorGuyTest, AJumpOrPlayDuringAGlanceStillStartsTheHeldThrow) {
    make();
    guy->lookAtPig();
    guy->startThrow([&] { events.push_back("hand"); });
    guy->goTo("vStrt");
    EXPECT_FALSE(guy->faceAnimationPlaying());
    EXPECT_TRUE(guy->throwInProgress()) << "goTo ran the face's end step";
    framesUntil(1);
    EXPECT_EQ(events, std::vector<std::string>{"hand"});

    guy->finishThrow([&] { guy->goTo("vStrt"); });
    framesUntil(2, 60);
    runtime.stepFrames(30);
    events.clear();
    ASSERT_FALSE(guy->throwInProgress());
    guy->lookAtCards();
    guy->startThrow([&] { events.push_back("hand"); });
    guy->playTo("vEnd", [&] { events.push_back("arrived"); });
    framesUntil(2);
    EXPECT_EQ(events, (std::vector<std::string>{"arrived", "hand"}));
}

TEST_F(VendorGuyTest, TheDealCallsBackWithTheCardsStagePointBeforeTheFlightGoes) {
    for (bool phone : {false, true}) {
        host->phone = phone;
        make();
        auto card = mainArt()->createClip("c_0");
        ASSERT_TRUE(card);
        rt::DisplayObject* flightSeen = nullptr;
        rt::MovieClipPtr flying;
        guy->dealCard(card, [&](double x, double y) {
            events.push_back(std::to_string(static_cast<int>(x + 0.5)) + "," + std::to_string(static_cast<int>(y + 0.5)));
            flightSeen = guy->flight().get();
            EXPECT_EQ(flying->parent(), nullptr) << "the flight, with the card in it, has left";
        });
        ASSERT_TRUE(guy->flight());
        flying = guy->flight();
        EXPECT_EQ(guy->flight()->className(), phone ? "cDealtPH" : "cDealt");
        EXPECT_EQ(guy->flight()->parent(), app.get()) << "over the whole application";
        EXPECT_EQ(card->parent(), guy->flight()->getChildByName("c_mc").get());
        EXPECT_TRUE(guy->faceAnimationPlaying()) << "he looks down at the cards";
        EXPECT_EQ(frameOf(farm::kVendorDealHandPart), labelFrame(farm::kVendorDealHandPart, "dA"));
        // Where the card lies at labB, read from another instance of the flight.
        auto twin = mainArt()->createClip(phone ? "cDealtPH" : "cDealt");
        movieController probe(twin);
        twin->gotoAndStop(probe.findLabel("labB"));
        rt::Point want = twin->getChildByName("c_mc")->localToGlobal({0, 0});
        probe.cancel();
        bool called = false;
        guy->dealCard(card, [&](double, double) { called = true; });  // during the flight
        framesUntil(1);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0], std::to_string(static_cast<int>(want.x + 0.5)) + "," + std::to_string(static_cast<int>(want.y + 0.5)));
        EXPECT_EQ(flightSeen, nullptr);
        runtime.stepFrames(40);
        EXPECT_FALSE(called) << "a deal during a flight never calls back";
        EXPECT_EQ(frameOf(farm::kVendorDealHandPart), labelFrame(farm::kVendorDealHandPart, "idle"));
        EXPECT_EQ(log.count("a deal while a card flies is ignored"), phone ? 2 : 1);
        // The flight ends on the up card's place at the card size.
        EXPECT_NEAR(want.x, phone ? 341 : 350, 0.5);
        EXPECT_NEAR(want.y, phone ? 238 : 300, 0.5);
        events.clear();
        guy.reset();
    }
}

TEST_F(VendorGuyTest, BlinkingRunsOneTimerEveryFiveSeconds) {
    make();
    guy->canBlink(true);
    guy->canBlink(true);
    int blinks = 0;
    bool was = false;
    for (int t = 0; t < 15000; t += 10) {
        runtime.advance(10);
        if (guy->faceAnimationPlaying() && !was) ++blinks;
        was = guy->faceAnimationPlaying();
    }
    EXPECT_EQ(blinks, 3) << "one timer, not two";
    guy->canBlink(false);
    EXPECT_FALSE(guy->blinking());
    runtime.stepFrames(10);  // the blink under way ends
    for (int t = 0; t < 11000; t += 10) {
        runtime.advance(10);
        EXPECT_FALSE(guy->faceAnimationPlaying());
    }
}

// A clip or label the art lacks never stalls a chain: the step warns,
// naming both, and the callback comes on the next frame.
TEST_F(VendorGuyTest, MissingClipsAndLabelsWarnAndGoOnNextFrame) {
    host->missing = {"cDealt", "venSHIRT"};
    host->standIn = {{"venFACE", "venDECK"}};  // a face without its animations
    make();
    EXPECT_TRUE(log.contains("vendor: no symbol venSHIRT"));
    guy->dealCard(nullptr, [&](double, double) { events.push_back("arrived"); });
    EXPECT_TRUE(log.contains("vendor: no symbol cDealt"));
    EXPECT_TRUE(log.contains("venFACE cannot play to lDowne"));
    runtime.stepFrames(1);
    EXPECT_FALSE(guy->faceAnimationPlaying()) << "the glance that could not start ended a frame later";
    EXPECT_EQ(events, std::vector<std::string>{"arrived"});
    guy->startThrow([&] { events.push_back("hand"); });
    EXPECT_TRUE(log.contains("venSHIRT cannot play to vHand"));
    runtime.stepFrames(1);
    EXPECT_EQ(events.back(), "hand");
    guy->finishThrow([&] { events.push_back("end"); });
    runtime.stepFrames(1);
    EXPECT_EQ(events.back(), "end");
    EXPECT_FALSE(guy->throwInProgress());
}

TEST_F(VendorGuyTest, AFaceWithoutItsLabelEndsItsAnimationNextFrameAndTheHeldThrowStarts) {
    host->standIn = {{"venFACE", "venDECK"}};
    make();
    guy->blink();
    guy->startThrow([&] { events.push_back("hand"); });
    EXPECT_TRUE(log.contains("venFACE cannot play to vBlinke"));
    framesUntil(1, 40);
    EXPECT_EQ(events, std::vector<std::string>{"hand"});
}

TEST_F(VendorGuyTest, TeardownAtEachStepLeavesNothingRunning) {
    // 0: mid wind-up, 1: mid follow-through, 2: mid flight, 3: mid blink with
    // a held throw, 4: a missing label's next-frame step pending.
    for (int step = 0; step < 5; ++step) {
        host->missing = step == 4 ? std::set<std::string>{"cDealt"} : std::set<std::string>{};
        make();
        guy->canBlink(true);
        auto count = [&] { events.push_back("late"); };
        switch (step) {
        case 0: guy->startThrow(count); break;
        case 1:
            guy->startThrow([&] { guy->finishThrow(count); });
            framesUntil(0);
            for (int i = 0; i < 40 && frameOf(0) < labelFrame(0, "vHand") + 2; ++i) runtime.stepFrames(1);
            break;
        case 2: guy->dealCard(mainArt()->createClip("c_0"), [&](double, double) { count(); }); break;
        case 3: guy->blink(); guy->startThrow(count); break;
        case 4: guy->dealCard(nullptr, [&](double, double) { count(); }); break;
        }
        if (step != 4) runtime.stepFrames(2);
        auto flight = guy->flight();
        guy.reset();
        for (int t = 0; t < 12000; t += 10) runtime.advance(10);
        EXPECT_TRUE(events.empty()) << "step " << step;
        if (flight) {
            EXPECT_EQ(flight->parent(), nullptr) << "the flight left";
        }
        events.clear();
    }
}

// ---- the contact sheets

// The vendor of each look in a cell over the fair's sky, the counter's
// rail and the felt in front of him as the play screen has them.
TEST_F(VendorGuyTest, ContactSheets) {
    const char* dir = std::getenv("HOGPILE_ART_SHOTS");
    if (!dir || !*dir) GTEST_SKIP() << "HOGPILE_ART_SHOTS not set";
    const int cols = 6, rows = 5, cw = 200, ch = 280;
    rt::HeadlessHost screen(runtime, cols * cw, rows * ch);
    runtime.stage().setStageSize(cols * cw, rows * ch);
    auto sky = std::make_shared<rt::Sprite>();
    sky->graphics().beginFill(0x8FD3F4);
    sky->graphics().drawRect(0, 0, cols * cw, rows * ch);
    sky->graphics().endFill();
    runtime.stage().addChild(sky);
    std::vector<std::unique_ptr<vendorGuy>> guys;
    auto felt = std::make_shared<rt::Sprite>();
    for (int n = 1; n <= farm::kVendorLooks; ++n) {
        int cx = ((n - 1) % cols) * cw, cy = ((n - 1) / cols) * ch;
        host->snacks[0] = n - 1;
        auto g = std::make_unique<vendorGuy>(*host);
        g->root()->setPosition(cx - 512, cy - 40);
        runtime.stage().addChild(g->root());
        g->goTo("vStrt");
        // The felt from the rail down (the rail's height is 280 on the stage).
        felt->graphics().beginFill(0x2F6B1A);
        felt->graphics().drawRect(cx, cy + 240, cw, ch - 240);
        felt->graphics().endFill();
        felt->graphics().beginFill(0x8A5A2B);
        felt->graphics().drawRect(cx, cy + 236, cw, 8);
        felt->graphics().endFill();
        guys.push_back(std::move(g));
    }
    runtime.stage().addChild(felt);
    screen.frames(1);
    EXPECT_TRUE(screen.render().savePng(std::string(dir) + "/vendor-looks.png"));
    // Close-ups of a few looks at 2.5 times, to judge the faces.
    for (auto& v : guys) runtime.stage().removeChild(v->root().get());
    runtime.stage().removeChild(felt.get());
    const int closeUps[] = {1, 2, 10, 13, 18, 26};
    for (int k = 0; k < 6; ++k) {
        auto& v = *guys[static_cast<size_t>(closeUps[k] - 1)];
        v.root()->setScale(2.5);
        v.root()->setPosition((k % 3) * 400 - 612 * 2.5 + 200, (k / 3) * 700 - 30 * 2.5 - 0);
        runtime.stage().addChild(v.root());
    }
    screen.frames(1);
    EXPECT_TRUE(screen.render().savePng(std::string(dir) + "/vendor-closeups.png"));
    // Poses of look 1: the throw's frames, then the glance at the pig, the
    // look down, the blink and the deal's flick (frames of the face and the
    // dealing hand), each part stopped on its frame.
    for (auto& v : guys) runtime.stage().removeChild(v->root().get());
    const int poses[][2] = {{1, 1}, {3, 3}, {5, 5}, {8, 8}, {10, 10}, {12, 12}, {14, 14}, {18, 18},
                            {1, 24}, {1, 37}, {1, 47}, {1, 23}};
    std::vector<std::unique_ptr<vendorGuy>> posed;
    host->snacks[0] = 0;
    for (int k = 0; k < 12; ++k) {
        auto v = std::make_unique<vendorGuy>(*host);
        for (int i = 0; i < farm::kVendorParts; ++i) {
            int f = poses[k][0];
            if (k >= 8 && (i == farm::kVendorFacePart || (k == 11 && i == farm::kVendorDealHandPart))) f = poses[k][1];
            if (k == 11 && i == farm::kVendorFacePart) f = 1;
            v->part(i)->gotoAndStop(f);
        }
        v->root()->setScale(1.4);
        v->root()->setPosition((k % 6) * 200 - 612 * 1.4 + 100, (k / 6) * 700 - 20);
        runtime.stage().addChild(v->root());
        posed.push_back(std::move(v));
    }
    screen.frames(1);
    EXPECT_TRUE(screen.render().savePng(std::string(dir) + "/vendor-poses.png"));
    for (auto& v : guys) v->cancel();
    for (auto& v : posed) v->cancel();
}

}  // namespace
