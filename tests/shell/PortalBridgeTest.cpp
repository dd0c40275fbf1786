// The web portal's event bridge against a scripted portal page and the
// shell's handlers: readiness once, the session start, the status events,
// ad breaks and score reports with their intervals and exact texts.
#include <string>

#include "ShellFixture.h"
#include "shell/sound/hpAudio.h"
#include "shell/sound/VolumeCurve.h"
#include "tools/miscutil/MSNZone.h"

namespace shelltest {
namespace {

using rt::Value;

// The page records what the bridge sends, sent() hands those calls over and forgets them, and
// event() drives the bridge from the other side. A test begins with startOnPortal(), so the first
// sent() afterwards still holds what the bridge said while being built, unless the test throws it
// away.
class PortalBridgeTest : public ShellTest {
protected:
    // A portal page that takes every call the bridge makes.
    std::shared_ptr<Hogpile> startOnPortal(std::map<std::string, std::string> params = {}) {
        // emplace() leaves a parameter alone when the caller already gave one, so a test can
        // override these defaults.
        params.emplace("ticket", "tk-7f3a9c51e2");
        params.emplace("gameTrustLoginKey", "pk-0b44d1aa9e");
        setParameters(params);
        auto web = useWebPage();
        // The functions exist before the launch and answer with an empty Value, so the tests judge
        // the recorded calls, not results.
        for (const char* f : {"setREELIsReady", "SessionReady", "LoadBroadcast", "GameBreak", "ScoreSubmit",
                              "GameEnd", "ScoreBroadcast"})
            web->setFunction(f, [](const rt::ValueList&) { return Value(); });
        auto a = launchAndStart();
        Hogpile* h = a.get();
        // Drops the calls made during the launch. It has to come before the bridge is built, or
        // the readiness call would be lost too.
        page->clearCalls();
        // The callbacks hold a plain pointer because the application owns the bridge: a captured
        // shared_ptr would form a cycle and keep both alive.
        a->msnZone = std::make_shared<MSNZone>(
            *h, [h] { h->msnStarted(); }, [h](bool on) { h->msnPaused(on); }, [h](bool on) { h->msnMuted(on); },
            [h] { h->msnContinue(); });
        return a;
    }
    // The portal sends an event.
    void event(const std::string& name, const std::string& data = "") {
        page->invokeCallback("onEvent", {name, data});
    }
    // The calls to the portal since the last look, as "Name text".
    std::vector<std::string> sent() {
        // Arguments are appended after a space, so a call without any is the bare name.
        std::vector<std::string> out;
        for (auto& c : page->calls()) {
            std::string line = c.name;
            for (auto& arg : c.args) line += " " + arg.toText();
            out.push_back(line);
        }
        page->clearCalls();
        return out;
    }
    using Sent = std::vector<std::string>;
};

TEST_F(PortalBridgeTest, ReadyOnceAndTheSessionStartsOnce) {
    auto a = startOnPortal();
    MSNZone& zone = *a->msnZone;
    EXPECT_EQ(sent(), Sent{"setREELIsReady"}) << "no argument";
    EXPECT_TRUE(page->hasCallback("onEvent"));

    zone.sessionReady();
    EXPECT_EQ(sent(), Sent{"SessionReady <data></data>"});
    // The clock and a direct sessionReady() both get the chance to repeat the message, and neither
    // may.
    runtime->advance(30000);  // three looks of the timer
    zone.sessionReady();
    EXPECT_TRUE(sent().empty()) << "\"SessionReady\" goes out once";
    EXPECT_FALSE(zone.isMsnReady());

    int resumed = 0;
    a->afterPortalStart = [&] { ++resumed; };
    event("SessionStart");
    event("SessionStart");
    EXPECT_TRUE(zone.isMsnReady());
    EXPECT_EQ(resumed, 1) << "start() runs on the first SessionStart only";
    EXPECT_DOUBLE_EQ(zone.gameEndEveryMs(), 60000) << "the shell sets 60 s";
    runtime->advance(10001);  // the timer's next look ends it
    zone.sessionReady();
    EXPECT_TRUE(sent().empty()) << "after the session started nothing goes out again";
}

TEST_F(PortalBridgeTest, StatusEventsReachTheShellsHandlers) {
    auto a = startOnPortal();
    ASSERT_TRUE(a->sound);
    // Taken from the application's own volume through the volume curve, so the expected gain
    // follows the setting instead of a fixed number.
    const double normal = attenuateVolume(a->lastVolume);
    int continued = 0;
    struct Case {
        const char* name;
        bool breakFirst;
        double gain;  // the sound's gain afterwards
        int continues;
    };
    // The rows share one application and their order matters: MuteOff follows MuteOn and must
    // bring the gain back from 0. GameContinue appears twice because it runs the continuation only
    // when a break is open.
    const Case cases[] = {
        {"PauseOn", false, 0, 0},    {"PauseOff", false, normal, 0}, {"MuteOn", false, 0, 0},
        {"MuteOff", false, normal, 0}, {"GameContinue", false, normal, 0}, {"GameContinue", true, normal, 1},
        {"GameStart", false, normal, 0}, {"GameMenu", false, normal, 0}, {"RestartGame", false, normal, 0},
        {"Unheard", false, normal, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.breakFirst ? " in a break" : ""));
        continued = 0;
        // The wait precedes requestAd(), which refuses a break until the interval has passed.
        // Pausing first gives the later check for a resumed application something to prove.
        if (c.breakFirst) {
            runtime->advance(180001);
            a->pauseApp();
            a->endOfAdFunc = [&] { ++continued; };
            ASSERT_TRUE(a->msnZone->requestAd("round"));
        }
        event(c.name, "tk-7f3a9c51e2");
        EXPECT_DOUBLE_EQ(a->sound->lastGain(), c.gain);
        EXPECT_EQ(continued, c.continues);
        if (c.continues) {
            EXPECT_FALSE(a->isPaused()) << "the application resumes";
            EXPECT_FALSE(a->msnZone->inBreak());
            event("GameContinue");
            EXPECT_EQ(continued, 1) << "a second GameContinue is outside any break";
        }
    }
    EXPECT_FALSE(log.contains("tk-7f3a9c51e2")) << "no log line carries the ticket";
}

TEST_F(PortalBridgeTest, AdBreaksComeStrictlyAfterTheirIntervalAndEscapeTheBreakpoint) {
    auto a = startOnPortal({{"msnTimeBetweenAds", "5000"}});
    MSNZone& zone = *a->msnZone;
    sent();
    EXPECT_DOUBLE_EQ(zone.timeBetweenAdsMs(), 5000) << "the page parameter is in ms";
    // No time has passed since the bridge was built, so this lands exactly on the interval:
    // refused at 5000 ms, granted at 5001.
    runtime->advance(5000);
    EXPECT_FALSE(zone.requestAd("x"));
    EXPECT_TRUE(sent().empty());
    runtime->advance(1);
    EXPECT_TRUE(zone.requestAd("end <of> \"round\" & 'more'"));
    EXPECT_EQ(sent(), Sent{"GameBreak <data><breakpoint>end &lt;of&gt; &quot;round&quot; &amp; &apos;more&apos;"
                           "</breakpoint></data>"});
    EXPECT_FALSE(zone.requestAd("again")) << "the interval counts from this break";
    // This setter takes seconds where the page parameter took milliseconds. The new interval
    // applies to the break already taken: refused 2000 ms after it, granted at 2001.
    zone.setTimeBetweenAds(2);  // seconds
    runtime->advance(2000);
    EXPECT_FALSE(zone.requestAd("x"));
    runtime->advance(1);
    EXPECT_TRUE(zone.requestAd("x"));
    // The portal's continue starts the interval again.
    runtime->advance(1500);
    // With the break at 0 and the continue at 1500, the request comes at 2500: past 2000 ms from
    // the break, but only 1000 from the continue.
    event("GameContinue");
    runtime->advance(1000);
    EXPECT_FALSE(zone.requestAd("x")) << "2000 ms from the continue, not from the break";
}

TEST_F(PortalBridgeTest, ScoresAccumulateAndGameEndsGoOutAtMostEveryInterval) {
    auto a = startOnPortal({{"msnGameEndEvery", "60000"}});
    MSNZone& zone = *a->msnZone;
    sent();
    zone.reportScore(10);
    zone.reportScore(5);
    EXPECT_EQ(sent(), (Sent{"ScoreBroadcast <game><score>10</score><time>0</time></game>",
                            "ScoreBroadcast <game><score>15</score><time>0</time></game>"}));
    // A score that does not accumulate is sent as it is and leaves the running total at 15. The
    // game end, being too early, goes out as a plain ScoreBroadcast.
    zone.reportScore(100, 42, /*isGameEnd=*/true, /*accumulate=*/false);
    EXPECT_EQ(sent(), Sent{"ScoreBroadcast <game><score>100</score><time>42</time></game>"})
        << "a game end too soon after construction";
    runtime->advance(60000);
    zone.reportScore(7, 3, true, false);
    EXPECT_EQ(sent().size(), 1u) << "60000 ms is not more than the interval";
    runtime->advance(1);
    // Now 60001 ms have passed, so the game end is accepted. The total is 15 + 20 = 35, the 100
    // and the 7 having stayed out of it, and ScoreSubmit precedes GameEnd.
    zone.reportScore(20, 61, true);
    EXPECT_EQ(sent(), (Sent{"ScoreSubmit <game><score>35</score><time>61</time></game>",
                            "GameEnd <gamedata></gamedata>"}));
    EXPECT_DOUBLE_EQ(zone.runningTotal(), 35);
    // A game end does not reset the total, so 35 + 1 gives 36. It also restarts the interval,
    // which turns this one into a broadcast again.
    zone.reportScore(1, 1, true);
    EXPECT_EQ(sent(), Sent{"ScoreBroadcast <game><score>36</score><time>1</time></game>"});

    // The fraction is cut off, not rounded: 42.9 is sent as 42.
    zone.loadBroadcast(42.9);
    EXPECT_EQ(sent(), Sent{"LoadBroadcast <data><percentcomplete>42</percentcomplete></data>"});
}

TEST_F(PortalBridgeTest, NothingGoesOutWithoutThePageAndNothingCarriesTheSecrets) {
    auto a = startOnPortal();
    MSNZone& zone = *a->msnZone;
    sent();
    page->setAvailable(false);
    // Long enough for the waits to be over, so the refusal below comes from the absent page and
    // not from an interval.
    runtime->advance(200000);
    zone.sessionReady();
    EXPECT_FALSE(zone.requestAd("x")) << "no break without a page to show it";
    zone.reportScore(5, 0, true);
    // The page is back before the calls are read, so nothing may have been held for later delivery
    // either.
    page->setAvailable(true);
    EXPECT_TRUE(sent().empty());
    for (auto& c : page->calls())
        for (auto& arg : c.args) EXPECT_EQ(arg.toText().find("tk-7f3a9c51e2"), std::string::npos);
    // Here the secret texts are the event's own name and data, and the log must hold neither.
    event("tk-7f3a9c51e2", "pk-0b44d1aa9e");
    EXPECT_FALSE(log.contains("tk-7f3a9c51e2"));
    EXPECT_FALSE(log.contains("pk-0b44d1aa9e"));
}

}  // namespace
}  // namespace shelltest
