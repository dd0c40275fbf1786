// The ad wrapper: when an ad is due, the video path against a test network,
// the house-ad path against the real promotion, nothing to show, and the
// safeguards (the video time-out, late and repeated ends, a second showAd).
#include <gtest/gtest.h>

#include "PromoFixture.h"
#include "mKit/mButton.h"
#include "mKit/mTimer.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Sprite.h"
#include "platform/services/VideoAdExtension.h"
#include "platform/text/TextField.h"
#include "portals/AdColony.h"

namespace {

using namespace promotest;

// A network that the test plays: whether it is supported, has a video and
// lets it start; what it was told; and its status events.
class TestNetwork : public rt::VideoAdExtension {
public:
    // Set supportedFlag before building the wrapper: a supported network is configured during
    // construction, so a later change comes too late to prevent that.
    bool supportedFlag = true, available = true, starts = true;
    // These count calls, not successes: shown also rises when starts is false and the video is
    // refused.
    int shown = 0, configured = 0, asked = 0;
    std::string options, app, zone;
    bool isSupported() const override { return supportedFlag; }
    void configure(const std::string& o, const std::string& a, const std::string& z) override {
        ++configured;
        options = o;
        app = a;
        zone = z;
    }
    bool isVideoAvailable(const std::string&) const override {
        // The query is const in the interface, so counting needs the cast. It is well defined
        // because the tests create their networks as non-const objects.
        ++const_cast<TestNetwork*>(this)->asked;
        return available;
    }
    bool showVideoAd(const std::string&) override {
        ++shown;
        return starts;
    }
    std::string statusForZone(const std::string&) const override { return "active"; }
    // The arguments come as level, then code, while the event takes the code first. Both are
    // strings, so the compiler would not notice a swap. The tests check the effect right after
    // this call, so they rely on the dispatch reaching the wrapper before it returns.
    void status(const std::string& level, const std::string& code) {
        rt::StatusEvent e(code, level);
        dispatchEvent(e);
    }
};

class AdColonyTest : public PromoTest {
protected:
    // wrapper() hands over whatever network is held at that moment, so a test that wants another
    // one must replace it before calling wrapper().
    std::shared_ptr<TestNetwork> network = std::make_shared<TestNetwork>();
    int nexts = 0;
    // The callback holds a bare this, so it must not run after the fixture is gone. Callbacks from
    // separate calls add to the same counter.
    std::function<void()> next() {
        return [this] { ++nexts; };
    }
    std::unique_ptr<AdColony> wrapper(std::shared_ptr<CrossPromoMine> p = nullptr, bool withClips = true) {
        rt::MovieClipPtr close, circle;
        if (withClips) {
            close = std::make_shared<rt::MovieClip>();
            auto nor = std::make_shared<rt::Sprite>();
            nor->setName("nor");
            nor->graphics().beginFill(0xCC3333);
            // The circle spans x from -64 to -16 and y from 16 to 64, so a clip placed at the
            // right edge of a picture still draws inside it.
            nor->graphics().drawCircle(-40, 40, 24);
            close->addChild(nor);
            circle = std::make_shared<rt::MovieClip>();
            auto field = std::make_shared<rt::TextField>();
            field->setName("timer_txt");
            circle->addChild(field);
        }
        // The minimum is given in seconds and the test clock moves in milliseconds: 300 here means
        // not yet due at 300000 and due at 300001.
        return std::make_unique<AdColony>(300, "app-id", "zone-id", std::move(p), close, circle, network);
    }
    // The promotion holding a picture (its host requests fail: not found).
    std::shared_ptr<CrossPromoMine> promoWithPicture() {
        // makePromo() has to come first, because it sets the promo that receives the picture.
        // Setting the picture directly spares the test a served list and a due date.
        makePromo();
        promo->setAd(rt::PixelBuffer::create(1280, 752, false));
        return promo;
    }
    void advance(double ms) { runtime->advance(static_cast<int64_t>(ms)); }
};

// The steps add up, so the checks fall at 0, 300000 and 300001 ms after construction. The network
// is unsupported, which shows that being due does not depend on having a video to play.
TEST_F(AdColonyTest, AnAdIsDueOnlyStrictlyAfterTheMinimumSinceConstruction) {
    network->supportedFlag = false;
    auto ac = wrapper();
    const std::vector<std::pair<double, bool>> cases = {{0, false}, {300000, false}, {1, true}};
    for (auto& [step, due] : cases) {
        advance(step);
        EXPECT_EQ(ac->needAd(), due) << "after a further " << step << " ms";
    }
}

TEST_F(AdColonyTest, AVideoCountsFromItsStartAndEndsOnlyOnTheNetworksAdFinished) {
    auto ac = wrapper();
    EXPECT_EQ(network->configured, 1);
    EXPECT_EQ(network->options, "version=1.0");
    EXPECT_EQ(network->app, "app-id");
    EXPECT_EQ(network->zone, "zone-id");
    advance(300001);
    ASSERT_TRUE(ac->needAd());
    ac->showAd(next());
    EXPECT_EQ(network->shown, 1);
    EXPECT_TRUE(ac->showingVideo());
    EXPECT_EQ(nexts, 0);
    // Other levels and codes do nothing.
    for (auto [level, code] : std::vector<std::pair<std::string, std::string>>{
             {"AdColony", "AdStarted"}, {"Other", "AdFinished"}, {"adcolony", "AdFinished"}, {"AdColony", ""}})
        network->status(level, code);
    EXPECT_EQ(nexts, 0);
    advance(100000);  // the video plays 100 s
    // The code has text before and after AdFinished and still ends the video, while the level in
    // the wrong case did not: the level is compared exactly, the code is searched.
    network->status("AdColony", "onAdFinished:zone-id");
    EXPECT_EQ(nexts, 1);
    EXPECT_FALSE(ac->inAd());
    // A late or repeated end does nothing.
    network->status("AdColony", "AdFinished");
    EXPECT_EQ(nexts, 1);
    // The minimum counts from the video's start, 100 s ago.
    advance(200000);
    // 100000 ms of video plus 200000 ms make exactly 300000 since the start, which is not yet more
    // than the minimum. One further millisecond makes the ad due; counted from the video's end,
    // only 200001 ms would have passed.
    EXPECT_FALSE(ac->needAd());
    advance(1);
    EXPECT_TRUE(ac->needAd());
}

TEST_F(AdColonyTest, AVideoWhoseEndNeverComesEndsAfterTheTimeOutOnce) {
    auto ac = wrapper();
    // No time has passed, so no ad is due, yet the video starts: showAd leaves the due test to its
    // caller.
    ac->showAd(next());
    advance(AdColony::kVideoTimeoutMs - 1);
    EXPECT_EQ(nexts, 0);
    advance(1);
    EXPECT_EQ(nexts, 1);
    EXPECT_TRUE(log.contains("AdColony: the video's end never came"));
    network->status("AdColony", "AdFinished");  // too late
    // Waiting two more time-outs would expose a timer that was left running or started again.
    advance(AdColony::kVideoTimeoutMs * 2);
    EXPECT_EQ(nexts, 1);
}

TEST_F(AdColonyTest, NothingToShowRunsNextInsideShowAdAndTheAdStaysDue) {
    struct Case {
        const char* what;
        bool supported, available, starts, picture;
    };
    // Each row breaks the video path at a later step: support, availability, start. In the first
    // row the other two answers are favourable, so the missing support alone must stop it.
    const std::vector<Case> cases = {{"unsupported, no promotion", false, true, true, false},
                                     {"no video, no picture", true, false, true, false},
                                     {"a video that cannot start", true, true, false, false}};
    for (auto& c : cases) {
        // A fresh network per row starts its counters at zero, which the checks on configured and
        // asked below depend on.
        network = std::make_shared<TestNetwork>();
        network->supportedFlag = c.supported;
        network->available = c.available;
        network->starts = c.starts;
        auto ac = wrapper();
        advance(300001);
        nexts = 0;
        ac->showAd(next());
        EXPECT_EQ(nexts, 1) << c.what;
        EXPECT_FALSE(ac->inAd()) << c.what;
        // The minimum restarts when an ad is really shown. Nothing was shown here, so the next
        // chance may try again at once.
        EXPECT_TRUE(ac->needAd()) << c.what;
        if (!c.supported) {
            EXPECT_EQ(network->configured, 0) << c.what;
            EXPECT_EQ(network->asked, 0) << c.what << ": an unsupported network is asked nothing more";
        }
    }
}

TEST_F(AdColonyTest, WithoutIdsNoVideoIsAskedFor) {
    // Built by hand because wrapper() passes its own ids. The network keeps its favourable
    // answers, so the refusal cannot come from it.
    auto ac = std::make_unique<AdColony>(300, "", "", nullptr, nullptr, nullptr, network);
    EXPECT_FALSE(ac->supported());
    EXPECT_EQ(network->configured, 0);
    ac->showAd(next());
    EXPECT_EQ(network->asked, 0);
    EXPECT_EQ(nexts, 1);
}

TEST_F(AdColonyTest, AHouseAdCountsFromItsCloseAndIgnoresTheNetworksEvents) {
    network->available = false;
    auto ac = wrapper(promoWithPicture());
    advance(300001);
    ac->showAd(next());
    ASSERT_TRUE(ac->inAd());
    ASSERT_TRUE(promo->isShowing());
    EXPECT_FALSE(ac->showingVideo());
    // The same event would end a video. Here it must neither close the house ad nor run the
    // callback.
    network->status("AdColony", "AdFinished");  // not ours
    EXPECT_EQ(nexts, 0);
    EXPECT_TRUE(promo->isShowing());
    // The circle runs 15 s, then the close button closes the ad.
    advance(15000);
    ASSERT_TRUE(promo->closeButton());
    EXPECT_TRUE(promo->closeButton()->visible());
    clickMiddleOf(*promo->closeButton());
    EXPECT_EQ(nexts, 1);
    EXPECT_FALSE(ac->inAd());
    // The ad opened at 300001 and closed at 315001, so 615001 is exactly 300000 ms after the
    // close. Counted from the opening, 315000 ms would have passed and the ad would already be
    // due.
    advance(300000);
    EXPECT_FALSE(ac->needAd()) << "300 s from the close, not from the start";
    advance(1);
    EXPECT_TRUE(ac->needAd());
}

TEST_F(AdColonyTest, ShowAdDuringAnAdShowsNothingAndRunsNothingOfItsOwn) {
    network->available = false;
    auto ac = wrapper(promoWithPicture());
    ac->showAd(next());
    int second = 0;
    // This callback is dropped, not queued: second is still 0 after the first ad has been closed.
    ac->showAd([&] { ++second; });
    EXPECT_EQ(second, 0);
    EXPECT_EQ(nexts, 0);
    advance(15000);
    clickMiddleOf(*promo->closeButton());
    EXPECT_EQ(nexts, 1);
    EXPECT_EQ(second, 0);
    // A video too.
    network->available = true;
    advance(300001);
    // The promotion still holds its picture, but with a video available the video is shown and the
    // house ad stays a fallback.
    ac->showAd(next());
    ac->showAd([&] { ++second; });
    // The first ad was a house ad, so the single start belongs to the video, and the repeated
    // showAd never reached the network.
    EXPECT_EQ(network->shown, 1);
    network->status("AdColony", "AdFinished");
    EXPECT_EQ(nexts, 2);
    EXPECT_EQ(second, 0);
}

}  // namespace
