// The house ad in the running game, headless over the loopback web host
// ("webhost"), with the real file loader and store in fresh folders: a
// first start stores now and shows no ad; a last house ad older than a day
// and a 300 s wait show the promotion at a startAd call like the next-round
// button's, with its count-down circle from "15", then its close button; a
// click brings the game back, and the next ad is due 300 s after it. The
// screen is checked at the ad's start, at 8 s, after the count-down and
// after the close, on the computer and on a phone; HOGPILE_PROMO_SHOTS=DIR
// keeps the pictures for a look.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "HttpTestServer.h"
#include "ShellFixture.h"
#include "mKit/mButton.h"
#include "platform/core/Sprite.h"
#include "platform/render/Renderer.h"
#include "platform/services/SharedObject.h"
#include "platform/text/TextField.h"
#include "portals/AdColony.h"
#include "portals/CrossPromoMine.h"
#include "support/CrcHeader.h"

namespace {

using namespace shelltest;

constexpr double kDayMs = 86400000.0;
constexpr uint32_t kQuarterColours[4] = {0xE04040, 0x40A040, 0x4060E0, 0xE0C040};

double wallNowMs() {
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// The promotion picture: four coloured quarters with a white frame.
std::string promoPicture() {
    const int w = 1280, h = 752;
    auto p = rt::PixelBuffer::create(w, h, false);
    p->fillRect({0, 0, w, h}, 0xFFFFFFFF);
    p->fillRect({8, 8, w / 2 - 8, h / 2 - 8}, 0xFF000000 | kQuarterColours[0]);
    p->fillRect({w / 2, 8, w / 2 - 8, h / 2 - 8}, 0xFF000000 | kQuarterColours[1]);
    p->fillRect({8, h / 2, w / 2 - 8, h / 2 - 8}, 0xFF000000 | kQuarterColours[2]);
    p->fillRect({w / 2, h / 2, w / 2 - 8, h / 2 - 8}, 0xFF000000 | kQuarterColours[3]);
    auto bytes = p->encodePng();
    return std::string(bytes.begin(), bytes.end());
}

uint32_t rgbAt(const rt::PixelBuffer& shot, const rt::Point& p) {
    return shot.getPixel32(static_cast<int>(p.x), static_cast<int>(p.y)) & 0xFFFFFF;
}
int channel(uint32_t rgb, int shift) { return (rgb >> shift) & 0xFF; }
bool near(uint32_t a, uint32_t b, int tolerance = 24) {
    for (int s : {0, 8, 16})
        if (std::abs(channel(a, s) - channel(b, s)) > tolerance) return false;
    return true;
}
bool reddish(uint32_t rgb) { return channel(rgb, 16) > 150 && channel(rgb, 8) < 120 && channel(rgb, 0) < 120; }

class PromoRunTest : public ShellTest, public ::testing::WithParamInterface<rt::DeviceProfile> {
protected:
    PromoRunTest() {
        useProfile(GetParam());
        std::string host = server.url("");
        while (!host.empty() && host.back() == '/') host.pop_back();
        setParameters({{"webhost", host}});
        serve("/API/clients/settings", "<settings><client id=\"Hogpile\" version=\"1\"><crossPromo>" +
                                           server.url("/promo/list.xml") + "</crossPromo></client></settings>");
        serve("/promo/list.xml",
              "<promo showMinutes=\"1440\"><ad><id>Hogpile</id><frequencyWeight>9</frequencyWeight>"
              "<adUrlLandscapeLarge uniqueId=\"own\" fileVer=\"1\" url=\"" + server.url("/promo/own.png") +
              "\"/></ad><ad><id>Barnyard</id><frequencyWeight>1</frequencyWeight><link>https://games.example/barnyard</link>"
              "<adUrlLandscapeLarge uniqueId=\"barnyardL\" fileVer=\"3\" url=\"" + server.url("/promo/barnyard.png") +
              "\"/></ad></promo>");
        serve("/promo/barnyard.png", promoPicture());
    }
    void serve(const std::string& path, std::string body) {
        server.route(path, [body](const svctest::HttpRequest&) {
            return svctest::HttpResponse{200, {{"X-Orvane-Crc32b", testsupport::crcHeader(body)}}, body};
        });
    }
    void storeLastDisplay(double ms) {
        auto so = rt::SharedObject::getLocal("com.orvane.Hogpile.crosspromolasttime");
        so->data()["dataString"] = rt::Value(ms);
        ASSERT_TRUE(so->flush());
    }
    double storedLastDisplay() {
        auto so = rt::SharedObject::getLocal("com.orvane.Hogpile.crosspromolasttime");
        const rt::Value* v = so->data().get("dataString");
        return v ? v->asNumber(-1) : -1;
    }
    int requestsTo(const std::string& path) {
        int n = 0;
        for (auto& r : server.requests()) n += r.path == path;
        return n;
    }
    // Waits (the clock moving) until the promotion has had its list, and
    // then for its picture when one is due (or a while, to see none comes).
    bool promotionSettled(Hogpile& a, bool pictureDue) {
        if (!pumpUntil([&] { return a.xpromo && a.xpromo->list(); })) return false;
        if (pictureDue) return pumpUntil([&] { return static_cast<bool>(a.xpromo->getAd()); });
        pumpUntil([] { return false; }, 200);
        return true;
    }
    std::shared_ptr<rt::PixelBuffer> shot(const std::string& what) {
        runtime->stepFrames(1);
        auto pic = rt::takeScreenshot(stage());
        EXPECT_TRUE(pic) << what;
        if (const char* dir = std::getenv("HOGPILE_PROMO_SHOTS"); pic && dir) {
            const std::string name = std::string(dir) + "/promo-" +
                                     (GetParam() == rt::DeviceProfile::Desktop ? "desktop" : "phone") + "-" + what + ".png";
            EXPECT_TRUE(pic->savePng(name)) << name;
        }
        return pic;
    }
    // A point of the ad layer (1280 x 752 units) on the stage.
    rt::Point onStage(Hogpile& a, double x, double y) { return a.xpromo->adLayer()->localToGlobal({x, y}); }

    svctest::HttpTestServer server;
};

TEST_P(PromoRunTest, AFirstStartStoresNowAndShowsNoAd) {
    const double before = wallNowMs();
    auto a = launchAndStart();
    ASSERT_TRUE(a->xpromo);
    ASSERT_TRUE(a->ac);
    EXPECT_GE(storedLastDisplay(), before);
    EXPECT_LE(storedLastDisplay(), wallNowMs());
    ASSERT_TRUE(promotionSettled(*a, false));
    EXPECT_FALSE(a->xpromo->getAd());
    EXPECT_EQ(requestsTo("/promo/barnyard.png"), 0);
    EXPECT_EQ(requestsTo("/promo/own.png"), 0);
    EXPECT_FALSE(a->needsAd());
    runtime->advance(300001);
    ASSERT_TRUE(a->needsAd());
    int resumed = 0;
    a->startAd([&] { ++resumed; });
    EXPECT_EQ(resumed, 1) << "nothing to show: play goes on at once";
    EXPECT_FALSE(a->xpromo->isShowing());
    EXPECT_TRUE(a->needsAd()) << "and the ad stays due";
}

TEST_P(PromoRunTest, ADueHouseAdShowsAtTheNextRoundWithItsCountDownAndCloseButton) {
    storeLastDisplay(wallNowMs() - 2 * kDayMs);
    auto a = launchAndStart();
    ASSERT_TRUE(promotionSettled(*a, true));
    ASSERT_TRUE(a->xpromo->getAd()) << "Barnyard's picture (the game's own ad is never shown)";
    EXPECT_EQ(requestsTo("/promo/own.png"), 0);
    auto before = shot("0-game");
    EXPECT_FALSE(a->needsAd());
    runtime->advance(300001);
    ASSERT_TRUE(a->needsAd());

    // The next-round button hands the shell its continuation.
    int resumed = 0;
    const double displayedAt = wallNowMs();
    a->startAd([&] { ++resumed; });
    ASSERT_TRUE(a->xpromo->isShowing());
    EXPECT_EQ(resumed, 0);
    EXPECT_GE(storedLastDisplay(), displayedAt);

    auto start = shot("1-start");
    const rt::Point quarters[4] = {onStage(*a, 320, 188), onStage(*a, 960, 188), onStage(*a, 320, 564),
                                   onStage(*a, 960, 564)};
    for (int q = 0; q < 4; ++q) EXPECT_TRUE(near(rgbAt(*start, quarters[q]), kQuarterColours[q])) << "quarter " << q;
    // Black around the ad, over the game.
    const rt::Point above = onStage(*a, 640, -20), below = onStage(*a, 640, 772);
    EXPECT_EQ(rgbAt(*start, {above.x, std::max(0.0, above.y)}), 0x000000u);
    EXPECT_EQ(rgbAt(*start, {below.x, std::min(539.0, below.y)}), 0x000000u);
    // The circle in the top right corner, inside the screen, the close button hidden.
    const rt::Point circle = onStage(*a, 1280 - 76, 55);  // inside the disc, beside the digits
    EXPECT_GT(circle.x, 700);
    EXPECT_LT(circle.x, 760);
    EXPECT_FALSE(near(rgbAt(*start, circle), kQuarterColours[1], 60)) << "the circle covers the picture there";
    EXPECT_FALSE(a->xpromo->closeButton()->visible());
    auto* timer = mApp::getChildTextField(a->xpromo->adLayer()->getChildAt(a->xpromo->adLayer()->numChildren() - 1).get(),
                                          "timer_txt");
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->text(), "15");

    // A second request while the ad is up shows nothing and adds no
    // continuation of its own: one round follows the ad, not two.
    a->startAd([&] { ++resumed; });
    EXPECT_EQ(resumed, 0);

    runtime->advance(8000);
    auto at8 = shot("2-at-8s");
    EXPECT_EQ(timer->text(), "7");
    EXPECT_EQ(rgbAt(*at8, circle), rgbAt(*start, circle)) << "the circle is still up";
    EXPECT_FALSE(a->xpromo->closeButton()->visible());
    runtime->advance(7000);
    auto after = shot("3-after-countdown");
    ASSERT_TRUE(a->xpromo->closeButton()->visible());
    EXPECT_TRUE(reddish(rgbAt(*after, circle))) << "the close button where the circle was";
    EXPECT_TRUE(a->xpromo->isShowing());
    EXPECT_EQ(resumed, 0);

    const double closedAt = mTimer::getCurTime();
    clickMiddleOf(*a->xpromo->closeButton());
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(a->ac->lastAdTime(), closedAt) << "the next ad counts from the close";
    EXPECT_FALSE(a->xpromo->isShowing());
    auto closed = shot("4-closed");
    EXPECT_FALSE(a->getChildByName("crossPromoAd"));
    int asBefore = 0;
    for (auto& q : quarters) asBefore += rgbAt(*closed, q) == rgbAt(*before, q);
    EXPECT_GE(asBefore, 3) << "the game as it was";
    EXPECT_FALSE(a->needsAd());
    runtime->advance(static_cast<int64_t>(closedAt + 300000 - mTimer::getCurTime()));
    EXPECT_FALSE(a->needsAd()) << "300 s from the close";
    runtime->advance(1);
    EXPECT_TRUE(a->needsAd());
}

INSTANTIATE_TEST_SUITE_P(Profiles, PromoRunTest,
                         ::testing::Values(rt::DeviceProfile::Desktop, rt::DeviceProfile::AndroidPhone),
                         [](const auto& info) { return info.param == rt::DeviceProfile::Desktop ? "Desktop" : "Phone"; });

}  // namespace
