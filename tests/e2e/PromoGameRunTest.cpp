// The house ad in the game binary: two headless runs with "webhost" at a
// loopback web host of the test's own. The first start stores its time and
// loads no picture; with the stored time moved two days back, the next
// start loads it, and after a first round that ends past 300 s the round dialog's
// button brings the ad over the whole game: the count-down circle, then
// its close button, and a press on it brings the game back.
#include <cstdio>

#include "HeadlessRun.h"
#include "HttpTestServer.h"
#include "platform/core/Context.h"
#include "platform/services/AppFolders.h"
#include "platform/services/SharedObject.h"
#include "support/CrcHeader.h"

using namespace e2e;

namespace {

std::string promoPicture() {
    const int w = 1280, h = 752;
    auto p = rt::PixelBuffer::create(w, h, false);
    p->fillRect({0, 0, w, h}, 0xFFF7B5C0);
    p->fillRect({0, h / 2, w, h / 2}, 0xFF4C9A2A);
    auto bytes = p->encodePng();
    return std::string(bytes.begin(), bytes.end());
}

class PromoGameRun : public HeadlessGame {
protected:
    void serve(const std::string& path, std::string body) {
        server.route(path, [body](const svctest::HttpRequest&) {
            return svctest::HttpResponse{200, {{"X-Orvane-Crc32b", testsupport::crcHeader(body)}}, body};
        });
    }
    int requestsTo(const std::string& path) {
        int n = 0;
        for (auto& r : server.requests()) n += r.path == path;
        return n;
    }
    std::string webhost() {
        std::string host = server.url("");
        while (!host.empty() && host.back() == '/') host.pop_back();
        return "webhost=" + host;
    }
    svctest::HttpTestServer server;
};

TEST_F(PromoGameRun, TheHouseAdComesAtTheRoundsButtonPastFiveMinutesAndGoesOnItsCloseButton) {
    serve("/API/clients/settings", "<settings><client id=\"Hogpile\" version=\"1\"><crossPromo>" +
                                       server.url("/promo/list.xml") + "</crossPromo></client></settings>");
    serve("/promo/list.xml", "<promo showMinutes=\"1440\"><ad><id>Barnyard</id><frequencyWeight>1</frequencyWeight>"
                             "<adUrlLandscapeLarge uniqueId=\"barnyardL\" fileVer=\"1\" url=\"" +
                                 server.url("/promo/barnyard.png") + "\"/></ad></promo>");
    serve("/promo/barnyard.png", promoPicture());

    // The first start: its time is stored, nothing is due.
    RunResult first = run("--headless --frames 30 " + webhost());
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(requestsTo("/promo/list.xml"), 1);
    EXPECT_EQ(requestsTo("/promo/barnyard.png"), 0);
    {
        // The store as the game left it, its last house ad moved two days back.
        rt::Context context;
        rt::AppFolders::setStorage(dir / "storage");
        auto so = rt::SharedObject::getLocal("com.orvane.Hogpile.crosspromolasttime");
        const rt::Value* stored = so->data().get("dataString");
        ASSERT_TRUE(stored && stored->isNumber()) << "the first start stores its time";
        so->data()["dataString"] = rt::Value(stored->asNumber() - 2 * 86400000.0);
        ASSERT_TRUE(so->flush());
        rt::AppFolders::resetOverrides();
    }

    std::string s =
        "wait 6300\n"
        "waitfor welcomeF1/play_mBtn 10000\n"
        "press welcomeF1/play_mBtn\n"
        "wait 300\nclick 380 270\nwait 3000\n";
    for (int i = 0; i < 56; ++i) s += "key " + std::to_string(1 + (i * 3) % 4) + "\nwait 300\n";
    s += "waitfor playDealer/ok_mBtn 100000\nwait 1500\n"
         "press playDealer/ok_mBtn\nwaitfor eorNest/ok_mBtn 60000\nwait 1500\n"
         "wait 300000\n"
         "absent adTimer\n"
         "press eorNest/ok_mBtn\n"
         "waitfor adTimer 2000\n"
         "screenshot ad-start.png\n"
         "wait 8000\n"
         "screenshot ad-8s.png\n"
         "wait 7500\n"
         "absent adTimer\n"
         "screenshot ad-after.png\n"
         "press adClosePH\n"
         "wait 500\n"
         "absent adClosePH\n"
         "screenshot ad-closed.png\n";
    script(s);
    RunResult second = run("--headless --seed 5 --script script.txt " + webhost());
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(requestsTo("/promo/barnyard.png"), 1);
    auto shots = pictures({"ad-start", "ad-8s", "ad-after", "ad-closed"});
    ASSERT_EQ(shots.size(), 4u);
    const int w = shots["ad-start"]->width(), h = shots["ad-start"]->height();
    // The picture over the whole game: its two halves, black bands around.
    const uint32_t top = shots["ad-start"]->getPixel32(w / 4, h / 3) & 0xFFFFFF;
    const uint32_t bottom = shots["ad-start"]->getPixel32(w / 4, h * 2 / 3) & 0xFFFFFF;
    EXPECT_EQ(top, 0xF7B5C0u);
    EXPECT_EQ(bottom, 0x4C9A2Au);
    EXPECT_EQ(shots["ad-start"]->getPixel32(w / 2, 2) & 0xFFFFFF, 0u);
    // The count-down's corner changes as it counts and turns into the close button.
    const rt::IRect corner{w - 56, 58, 44, 44};
    EXPECT_GT(differing(*shots["ad-start"], *shots["ad-8s"], corner), 0);
    EXPECT_GT(differing(*shots["ad-8s"], *shots["ad-after"], corner), 0);
    EXPECT_EQ(differing(*shots["ad-start"], *shots["ad-after"], {0, h / 3, w / 2, h / 3}), 0) << "the same picture";
    // After the close the game is back.
    EXPECT_NE(shots["ad-closed"]->getPixel32(w / 4, h / 3) & 0xFFFFFF, 0xF7B5C0u);
}

}  // namespace
