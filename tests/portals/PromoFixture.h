#pragma once
// What the promotion's tests share: a fresh services context, a runtime on
// the manual clock, fresh cache and storage folders, a plain application
// on the stage with the 760 x 540 design area, the loopback web host that
// serves the client settings, the promotion list and its pictures (with
// the cache's CRC header), a wall clock and a link opener of the test's
// own, and captured debug output.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HttpTestServer.h"
#include "mKit/mApp.h"
#include "support/SequenceRandom.h"
#include "platform/core/Context.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/services/AppFolders.h"
#include "platform/services/HostParameters.h"
#include "platform/services/SharedObject.h"
#include "portals/CrossPromoMine.h"
#include "support/LogCapture.h"
#include "support/StageInput.h"
#include "tools/RemoteFileLoader/RemoteFileLoader.h"
#include "support/CrcHeader.h"

namespace promotest {

namespace fs = std::filesystem;

inline constexpr double kDayMs = 86400000.0;
inline constexpr double kNow = 1.8e12;  // the test's wall clock, ms since the epoch

// A picture of the given size: four coloured quarters, so a shot shows
// whether it is placed and scaled right.
inline std::string picturePng(int w, int h) {
    auto p = rt::PixelBuffer::create(w, h, false);
    p->fillRect({0, 0, w / 2, h / 2}, 0xFFE04040);
    p->fillRect({w / 2, 0, w - w / 2, h / 2}, 0xFF40A040);
    p->fillRect({0, h / 2, w / 2, h - h / 2}, 0xFF4060E0);
    p->fillRect({w / 2, h / 2, w - w / 2, h - h / 2}, 0xFFE0C040);
    auto bytes = p->encodePng();
    return std::string(bytes.begin(), bytes.end());
}

// One ad of a list: id, weight text and the slots as raw XML.
inline std::string adXml(const std::string& id, const std::string& weight, const std::string& slots,
                         const std::string& links = "<link>https://games.example/play</link>") {
    return "<ad><id>" + id + "</id><frequencyWeight>" + weight + "</frequencyWeight>" + links + slots + "</ad>";
}
inline std::string slotXml(const std::string& element, const std::string& uniqueId, const std::string& url,
                           const std::string& ver = "1") {
    return "<" + element + " uniqueId=\"" + uniqueId + "\" fileVer=\"" + ver + "\" url=\"" + url + "\"/>";
}

class PromoTest : public ::testing::Test {
protected:
    PromoTest() {
        static std::atomic<int> serial{0};
        dir = fs::temp_directory_path() /
              ("hogpile-promo-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(dir);
        fs::create_directories(dir / "install");
        rt::AppFolders::setInstall(dir / "install");
        rt::AppFolders::setCache(dir / "cache");
        rt::AppFolders::setStorage(dir / "storage");
        runtime = std::make_unique<rt::Runtime>(std::make_unique<rt::ManualClock>());
        RemoteFileLoader::installAsAppFileLoader();
        std::string host = server.url("");
        while (!host.empty() && host.back() == '/') host.pop_back();
        rt::HostParameters params;
        params.set("webhost", host);
        rt::HostParameters::setCurrent(params);
        app = mApp::launch<mApp>(runtime->stage());
        for (int i = 0; i < 5; ++i) runtime->advance(1);  // the framework's start-up reads the parameters
        app->DWIDTH = 760;
        app->DHEIGHT = 540;
    }
    ~PromoTest() override {
        promo.reset();
        if (app) app->dispose();
        app.reset();
        runtime.reset();
        context.reset();
        rt::AppFolders::resetOverrides();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    rt::Stage& stage() { return runtime->stage(); }
    // A player's click in the middle of an object, through the stage's input.
    void clickMiddleOf(const rt::DisplayObject& object) {
        const rt::Rect r = object.getBounds(&stage());
        clickAt(r.x + r.width / 2, r.y + r.height / 2);
    }
    void clickAt(double x, double y) {
        stage().inputMouseMove(x, y);
        stage().inputMouseDown(x, y);
        stage().inputMouseUp(x, y);
    }

    // The web host: settings naming the list, the list, and pictures.
    void serveSettings(const std::string& body) { serveXml("/API/clients/settings", body); }
    void serveStandardSettings() {
        serveSettings("<settings><client id=\"Other\" version=\"1\"><crossPromo>" + server.url("/wrong.xml") +
                      "</crossPromo></client><client id=\"Hogpile\" version=\"1\"><crossPromo>" +
                      server.url("/promo/list.xml") + "</crossPromo></client></settings>");
    }
    void serveList(const std::string& body) { serveXml("/promo/list.xml", body); }
    void serveXml(const std::string& path, const std::string& body) {
        server.route(path, [body](const svctest::HttpRequest&) {
            return svctest::HttpResponse{200, {{"Content-Type", "text/xml"}, {"X-Orvane-Crc32b", testsupport::crcHeader(body)}}, body};
        });
    }
    void servePicture(const std::string& path, const std::string& bytes) {
        server.route(path, [bytes](const svctest::HttpRequest&) {
            return svctest::HttpResponse{200, {{"Content-Type", "image/png"}, {"X-Orvane-Crc32b", testsupport::crcHeader(bytes)}}, bytes};
        });
    }
    void serveStatus(const std::string& path, int status) {
        server.route(path, [status](const svctest::HttpRequest&) { return svctest::HttpResponse{status, {}, "no"}; });
    }
    // A list of one ad with a large landscape picture at /promo/pic.png.
    std::string oneAdList(const std::string& showMinutes = "1440") {
        return "<promo showMinutes=\"" + showMinutes + "\">" +
               adXml("Barnyard", "1", slotXml("adUrlLandscapeLarge", "barnyardL", server.url("/promo/pic.png"))) +
               "</promo>";
    }

    void storeLastDisplay(const rt::Value& v) {
        auto so = rt::SharedObject::getLocal("com.orvane.Hogpile.crosspromolasttime");
        so->data()["dataString"] = v;
        so->flush();
    }
    std::optional<double> storedLastDisplay() {
        auto so = rt::SharedObject::getLocal("com.orvane.Hogpile.crosspromolasttime");
        const rt::Value* v = so->data().get("dataString");
        if (!v || !v->isNumber()) return std::nullopt;
        return v->asNumber();
    }

    CrossPromoMine::Options options() {
        CrossPromoMine::Options o;
        o.wallClockMs = [this] { return wallMs; };
        o.openLink = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        return o;
    }
    // Makes the promotion as the shell does; ready answers land in `readies`.
    void makePromo() {
        promo = std::make_shared<CrossPromoMine>(
            app.get(), "Hogpile", nullptr, [this](bool r) { readies.push_back(r); }, false, "1", options());
    }
    // Runs the loop, the clock moving 1 ms a turn, until done.
    bool pumpUntil(const std::function<bool()>& done, int maxTurns = 20000) {
        return testsupport::pumpClockUntil(*runtime, done, maxTurns, 0);
    }
    bool pumpUntilReady() {
        return pumpUntil([&] { return !readies.empty(); });
    }
    int requestsTo(const std::string& path) {
        int n = 0;
        for (auto& r : server.requests()) n += r.path == path;
        return n;
    }
    // Every file below the test's folder that lies outside cache and storage.
    std::vector<fs::path> filesOutsideCacheAndStorage() {
        std::vector<fs::path> out;
        for (auto& e : fs::recursive_directory_iterator(dir)) {
            if (!e.is_regular_file()) continue;
            auto rel = fs::relative(e.path(), dir).string();
            if (rel.rfind("cache/", 0) != 0 && rel.rfind("storage/", 0) != 0) out.push_back(e.path());
        }
        return out;
    }

    std::optional<rt::Context> context{std::in_place};
    testsupport::LogCapture log;
    fs::path dir;
    svctest::HttpTestServer server;
    std::unique_ptr<rt::Runtime> runtime;
    std::shared_ptr<mApp> app;
    std::shared_ptr<CrossPromoMine> promo;
    std::vector<bool> readies;
    std::vector<std::string> opened;
    double wallMs = kNow;
};

}  // namespace promotest
