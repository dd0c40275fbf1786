// URL sounds: downloaded through the application's remote file loader from
// a loopback HTTP server (played while they stream, failed downloads,
// downloads abandoned by unload, one request per registration), or by the
// platform itself without an application; and the player's timers and
// completions inside the application's error wrapper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "platform/media/Sound.h"
#include "platform/services/HttpTestServer.h"
#include "tools/reelloader/LoaderFixture.h"
#include "tools/soundBox/SoundBox.h"
#include "tools/soundBox/WavFile.h"

namespace {

using LoadCall = std::tuple<std::string, bool, bool>;

// Connects the player to a local server and records each load report as a name with two flags. The
// server's handler reads the gated switch when a request arrives, so a test sets it before
// loadSoundUrl. Pumping the loop until a condition holds lets the network traffic happen, while
// advancing the runtime moves the player's timers and playback, and most tests need first one,
// then the other.
class SoundBoxUrlTest : public restest::LoaderTest {
protected:
    SoundBoxUrlTest() {
        startApp();
        runtime->setFrameRate(1000);
        server.route("/snd/oink.wav", [this](const svctest::HttpRequest&) {
            svctest::HttpResponse r;
            r.headers = {{"Content-Type", "audio/wav"}};
            r.body = oink;
            r.mode = gated ? svctest::HttpResponse::Mode::Gated : svctest::HttpResponse::Mode::Whole;
            r.cutAt = oink.size() / 2;
            return r;
        });
        server.route("/snd/missing.wav", [](const svctest::HttpRequest&) {
            svctest::HttpResponse r;
            r.status = 404;
            r.body = "not here";
            return r;
        });
    }
    SoundBox::LoadFn record() {
        return [this](const std::string& name, bool ok, bool byBackEnd) { loads.emplace_back(name, ok, byBackEnd); };
    }

    svctest::HttpTestServer server;
    const std::string oink = soundtest::wavFile(1000);
    bool gated = false;
    std::vector<LoadCall> loads;
};

// Follows one sound from registration to its completion. The name is taken at once, while the load
// report, the length and the full loaded fraction come only with the data.
TEST_F(SoundBoxUrlTest, ADownloadedSoundLoadsAndPlays) {
    SoundBox box(app.get());
    box.loadSoundUrl("oink", server.url("/snd/oink.wav"), "", record());
    EXPECT_TRUE(box.isLoaded("oink")) << "registered before its data arrives";
    ASSERT_TRUE(pumpUntil([&] { return !loads.empty(); }));
    EXPECT_EQ(loads, (std::vector<LoadCall>{{"oink", true, false}}));

    double length = 0, loaded = 0;
    box.getLength("oink", [&](const std::string&, double v) { length = v; });
    box.getLoaded("oink", [&](const std::string&, double v) { loaded = v; });
    runtime->advance(1);
    EXPECT_NEAR(length, 1000, 1);
    EXPECT_EQ(loaded, 1);

    std::vector<int> done;
    const int id = box.play("oink", -1, [&](int i) { done.push_back(i); });
    ASSERT_GT(id, 0);
    // The file lasts 1000 ms; the 5 extra leave room for the completion to be dispatched.
    runtime->advance(1005);
    EXPECT_EQ(done, std::vector<int>{id});

    // A taken name starts nothing.
    box.loadSoundUrl("oink", server.url("/snd/oink.wav"), "", record());
    // Gives an unwanted second download time to reach the server. The load count staying at 1
    // shows that the refused call doesn't use its callback either.
    pumpTurns(20);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(loads.size(), 1u);
}

TEST_F(SoundBoxUrlTest, ASoundPlaysWhileItStillDownloads) {
    // Must be set before the request is made, because the handler picks the mode when it answers.
    gated = true;
    SoundBox box(app.get());
    box.loadSoundUrl("oink", server.url("/snd/oink.wav"), "", record());
    ASSERT_TRUE(pumpUntil([&] { return server.requests().size() == 1; }));
    // The request has reached the server at this point, but its first half still has to travel.
    // These turns let it arrive.
    pumpTurns(30);
    ASSERT_TRUE(loads.empty()) << "half the file is held back";

    const int id = box.play("oink");
    ASSERT_GT(id, 0) << "a URL sound may stream";
    // The default play starts from a 1 ms timer, so a little time must pass before a channel can
    // be counted.
    runtime->advance(2);
    EXPECT_EQ(rt::SoundMixer::channelsPlaying(), 1);
    double loaded = -1;
    box.getLoaded("oink", [&](const std::string&, double v) { loaded = v; });
    runtime->advance(1);
    // Strictly between 0 and 1: some data is there, but not all of it.
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, 1);

    server.openGate();
    ASSERT_TRUE(pumpUntil([&] { return !loads.empty(); }));
    // Playing during the download doesn't disturb the load report, which still comes once, as a
    // success.
    EXPECT_EQ(loads, (std::vector<LoadCall>{{"oink", true, false}}));
    box.stop(id);
}

// A failed load keeps its registration, so isLoaded tells only that the name is taken, not that it
// can be played. Callers learn of the failure from the load report, from play returning -1 or from
// a length of -1.
TEST_F(SoundBoxUrlTest, AFailedDownloadLeavesTheNameTakenAndUnplayable) {
    SoundBox box(app.get());
    box.loadSoundUrl("ghost", server.url("/snd/missing.wav"), "", record());
    ASSERT_TRUE(pumpUntil([&] { return !loads.empty(); }));
    EXPECT_EQ(loads, (std::vector<LoadCall>{{"ghost", false, false}}));
    EXPECT_TRUE(box.isLoaded("ghost"));
    EXPECT_EQ(box.play("ghost"), -1);
    // This line differs from the one for an unknown name: the entry was found, but it has nothing
    // to play.
    EXPECT_EQ(log.exactly("no sound data: ghost"), 1);
    double length = 0;
    box.getLength("ghost", [&](const std::string&, double v) { length = v; });
    runtime->advance(1);
    EXPECT_EQ(length, -1);
    EXPECT_EQ(log.exactly("getLength: no data: ghost"), 1);
}

TEST_F(SoundBoxUrlTest, UnloadAbandonsARunningDownload) {
    gated = true;
    SoundBox box(app.get());
    box.loadSoundUrl("oink", server.url("/snd/oink.wav"), "", record());
    // Waits until the request is under way, so that the unload meets a running download and not
    // one still to be sent.
    ASSERT_TRUE(pumpUntil([&] { return server.requests().size() == 1; }));
    pumpTurns(10);
    box.unload("oink");
    EXPECT_FALSE(box.isLoaded("oink"));
    // Lets the rest of the file go. If the download were still attached to the player, its report
    // would arrive within these turns.
    server.openGate();
    pumpTurns(50);
    EXPECT_TRUE(loads.empty()) << "an abandoned download reports nothing";
}

// Two players ask for the same address under the same name. Were the requests merged, the server
// would have seen one instead of two.
TEST_F(SoundBoxUrlTest, EveryRegistrationDownloadsUnderItsOwnRequestId) {
    SoundBox a(app.get()), b(app.get());
    a.loadSoundUrl("oink", server.url("/snd/oink.wav"), "", record());
    b.loadSoundUrl("oink", server.url("/snd/oink.wav"), "", record());
    a.loadSoundUrl("", "", "", record());  // no URL: nothing is registered
    EXPECT_FALSE(a.isLoaded(""));
    ASSERT_TRUE(pumpUntil([&] { return loads.size() == 2; }));
    EXPECT_EQ(server.requests().size(), 2u) << "the two requests are not shared";
}

TEST_F(SoundBoxUrlTest, WithoutAnApplicationThePlatformDownloadsItself) {
    // Only this file is written, so the second path leads nowhere and its load has to fail.
    writeFile("snd/oink.wav", oink);
    SoundBox box(nullptr);
    box.loadSoundUrl("oink", "snd/oink.wav", "", record());
    box.loadSoundUrl("gone", "snd/gone.wav", "", record());
    ASSERT_TRUE(pumpUntil([&] { return loads.size() == 2; }));
    // The two loads may end in either order, so each report is counted and the list isn't compared
    // as a whole.
    EXPECT_EQ(std::count(loads.begin(), loads.end(), LoadCall{"oink", true, false}), 1);
    EXPECT_EQ(std::count(loads.begin(), loads.end(), LoadCall{"gone", false, false}), 1);
    EXPECT_EQ(log.exactly("glintDownload: ioerror"), 1);
    EXPECT_GT(box.play("oink", -1), 0);
    // As with the application's loader, the failed name can't be played.
    EXPECT_EQ(box.play("gone", -1), -1);
}

TEST_F(SoundBoxUrlTest, TimersAndCompletionsRunInsideTheApplicationsErrorWrapper) {
    // With this on, the test expects exceptions from callbacks to end up in the application's
    // reported list instead of leaving the runtime's loop.
    app->m_handleErrors = true;
    SoundBox box(app.get());
    box.loadSound("s", rt::Sound::fromPcm(std::vector<int16_t>(441, 8000), 1, 44100));  // 10 ms
    box.getLatency([](double) { throw std::runtime_error("latency answer broke"); });
    box.play("s", -1, [](int) { throw std::runtime_error("completion broke"); });
    // Covers both callbacks: the latency answer after 1 ms and the completion after about 10. That
    // fixes the order of the two reports, and the second shows that the first exception didn't
    // stop the player.
    runtime->advance(30);
    ASSERT_EQ(app->reported.size(), 2u);
    EXPECT_NE(app->reported[0].find("latency answer broke"), std::string::npos);
    EXPECT_NE(app->reported[1].find("completion broke"), std::string::npos);
}

}  // namespace
