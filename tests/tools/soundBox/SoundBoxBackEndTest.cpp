// The sound player with an external audio back end: what it hands over on
// connection and in which order, plays routed to the back end, and the fall
// back to the platform when loads fail or the connection drops.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "TestBackEnd.h"
#include "WavFile.h"
#include "platform/core/Log.h"
#include "support/LogCapture.h"
#include "platform/core/Runtime.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundSystem.h"
#include "tools/soundBox/SoundBox.h"

using soundtest::TestBackEnd;
using soundtest::wavFile;

namespace {

using LoadCall = std::tuple<std::string, bool, bool>;

// Joins a sound player to a recording back end and a held-back platform downloader, so a test
// decides when each side answers. Time moves only when the test advances the manual clock.
class SoundBoxBackEndTest : public ::testing::Test {
protected:
    SoundBoxBackEndTest() {
        // The mixer's volume belongs to the process, so it is reset both before and after each
        // test to keep one from affecting the next.
        rt::SoundMixer::setSoundTransform({});
        // At 1000 frames a second a frame lasts 1 ms, so advance(2) is enough for work put off by
        // 1 ms.
        runtime.setFrameRate(1000);
        // Platform downloads wait here until the test delivers them.
        rt::Sound::setFetcher([this](const std::string& url, std::shared_ptr<rt::Sound> into) {
            fetches.push_back({url, into});
            // The fetcher must return a function; this one does nothing, so a fetch stays listed
            // even if the player calls it.
            return std::function<void()>([] {});
        });
    }
    // The fetcher is global and captures this fixture, so it has to be removed before the
    // fixture's members go away.
    ~SoundBoxBackEndTest() override {
        rt::Sound::setFetcher(nullptr);
        rt::SoundMixer::setSoundTransform({});
    }

    // Mono at 44100 Hz is 44.1 samples a millisecond, so 200 ms gives about 8820 samples. Their
    // constant value, 16384, is half of full scale.
    static std::shared_ptr<rt::Sound> pcm(double ms) {
        return rt::Sound::fromPcm(std::vector<int16_t>(static_cast<size_t>(ms * 44.1), 16384), 1, 44100);
    }
    // Notes the name, the success and which side reported it, so {"oink", false, true} is a failed
    // load on the back end.
    SoundBox::LoadFn record() {
        return [this](const std::string& name, bool ok, bool byBackEnd) { loads.emplace_back(name, ok, byBackEnd); };
    }
    // Delivers the platform download of a URL whole.
    void deliver(const std::string& url) {
        // Takes the first download of that URL. The test fails if there is none, so a download
        // that never started is not passed over.
        for (auto& f : fetches)
            if (f.url == url) {
                const std::string bytes = wavFile(400);
                f.into->appendBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
                f.into->endStream();
                return;
            }
        ADD_FAILURE() << "no platform download of " << url;
    }
    bool fetched(const std::string& url) const {
        for (auto& f : fetches)
            if (f.url == url) return true;
        return false;
    }
    // The calls made since the last look.
    std::vector<std::string> newCalls() {
        // Copies the calls from the last seen position on, then moves that position to the end.
        // Some tests call it just to drop the calls of their set-up.
        std::vector<std::string> out(back->calls.begin() + seen_, back->calls.end());
        seen_ = back->calls.size();
        return out;
    }
    // Counts the platform's channels only, so 0 during a play means that the back end has the
    // sound.
    static int playing() { return rt::SoundMixer::channelsPlaying(); }

    struct Fetch {
        std::string url;
        std::shared_ptr<rt::Sound> into;
    };
    testsupport::LogCapture logCapture;
    // Refers into logCapture, which therefore has to be declared before it.
    std::vector<std::string>& log = logCapture.lines;
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    std::shared_ptr<TestBackEnd> back = std::make_shared<TestBackEnd>();
    // Made without an application, so errors thrown by a caller's function are not caught for it.
    // It is declared after the runtime and the back end, and so is destroyed before them.
    SoundBox box{nullptr};
    std::vector<Fetch> fetches;
    std::vector<LoadCall> loads;

private:
    size_t seen_ = 0;
};

// The extension is the part after the last dot of the path, made of letters, digits or underscores
// up to the query. "snd/pig.tar.gz" thus changes only ".gz", and the dot in "snd/oink?ver=1.5"
// does not count because it lies in the query. Without an extension there is no back-end copy, and
// the result is empty.
TEST(SoundBoxBackEndUrl, TheBackEndCopyDiffersOnlyInItsExtension) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"http://host.example/snd/oink.wav", "http://host.example/snd/oink.mce"},
        {"snd/oink.ogg?ver=3&x=a.b", "snd/oink.mce?ver=3&x=a.b"},
        {"snd/oink.wav?", "snd/oink.mce?"},
        {"snd/pig.tar.gz", "snd/pig.tar.mce"},
        {"snd/grunt_1.og_g", "snd/grunt_1.mce"},
        {"snd/oink", std::nullopt},
        {"snd/oink.", std::nullopt},
        {"snd/oink.w-v", std::nullopt},
        {"snd/oink?ver=1.5", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [url, expected] : cases) EXPECT_EQ(SoundBox::backEndUrlFor(url), expected) << url;
    // The three parts put together give the URL again: the extension keeps its dot and the query
    // its question mark.
    const auto parts = SoundBox::splitUrl("a/b.mp3?v=2");
    EXPECT_EQ(parts.base, "a/b");
    EXPECT_EQ(parts.extension, ".mp3");
    EXPECT_EQ(parts.query, "?v=2");
}

// The sounds are registered before the back end is attached, so attaching has to hand over what
// the player already has.
TEST_F(SoundBoxBackEndTest, AttachingAConnectedBackEndLoadsEverySoundThenSetsItsVolume) {
    box.loadSound("deal", pcm(200));
    box.loadSoundUrl("oink", "snd/oink.wav", "", record());
    box.loadSoundUrl("moo", "snd/moo.wav", "", record(), true);  // no back-end copy
    box.loadSoundUrl("neigh", "snd/neigh", "", record());         // no extension to swap
    // A back-end URL given by the caller is used as it stands, with no change of extension.
    box.loadSoundUrl("baa", "snd/baa.wav", "bk/baa.voice", record());
    box.setVolGlobal(0.5);
    // Connected before it is attached, so the player must ask for the state and cannot wait for a
    // change to be reported.
    back->connect();
    box.setVuzod(back);
    // The listener is added first and the volume sent last. The loads go in the order of their
    // names (baa, deal, oink), not in the order of the calls above.
    EXPECT_EQ(newCalls(), (std::vector<std::string>{"addConnStatusListener", "startLoadUrl baa bk/baa.voice",
                                                    "startLoad deal sound", "startLoadUrl oink snd/oink.mce",
                                                    "setGlobalVolume 0.5"}));
    EXPECT_FALSE(back->loading("moo"));
    EXPECT_FALSE(back->loading("neigh"));

    // A second connection report of the same state does nothing.
    back->connect();
    EXPECT_TRUE(newCalls().empty());
    // A changed global volume reaches the back end; the same one does not.
    box.setVolGlobal(0.25);
    box.setVolGlobal(0.25);
    EXPECT_EQ(newCalls(), std::vector<std::string>{"setGlobalVolume 0.25"});
}

// Follows one sound from the platform to the back end: plays stay on the platform until the load
// is answered, then go over with all their settings.
TEST_F(SoundBoxBackEndTest, PlaysGoToTheBackEndAtOnceOnceItHoldsTheSound) {
    back->connect();
    box.setVuzod(back);
    box.loadSound("deal", pcm(200));
    ASSERT_TRUE(back->loading("deal"));
    // Drops the calls made while attaching, so the checks below start from an empty list.
    newCalls();

    // Still loading, a handed-over sound may not stream there: the platform plays it.
    std::vector<int> done;
    const int early = box.play("deal", 0, [&](int id) { done.push_back(id); });
    ASSERT_GT(early, 0);
    // A platform play starts from a timer even with a delay of 0, so the clock has to move before
    // a channel is counted.
    runtime.advance(2);
    EXPECT_EQ(playing(), 1);
    EXPECT_TRUE(newCalls().empty());
    box.stop(early);

    ASSERT_TRUE(back->answerLoad("deal", true));
    // The last arguments are volume, pan, loops and start position, which the back end receives as
    // "loops 3 from 40 vol 0.5 pan -0.25".
    const int id = box.play("deal", 0, [&](int i) { done.push_back(i); }, 0.5, -0.25, 3, 40);
    EXPECT_EQ(newCalls(), std::vector<std::string>{"playSound deal " + std::to_string(id) +
                                                   " loops 3 from 40 vol 0.5 pan -0.25"})
        << "a delay of 0 starts at once, not through a timer";
    EXPECT_EQ(playing(), 0);

    // A volume of -1 is not passed on, while the 0 after it is a real volume and is: the list
    // below holds just the one setSoundVolume.
    box.setVol(id, -1);
    box.setVol(id, 0);
    box.setPan(id, 0.75);
    box.pause(id);
    box.resume(id);
    EXPECT_EQ(newCalls(), (std::vector<std::string>{"setSoundVolume " + std::to_string(id) + " 0",
                                                    "setSoundPanning " + std::to_string(id) + " 0.75",
                                                    "pauseSound " + std::to_string(id),
                                                    "resumeSound " + std::to_string(id)}));
    // Starts at a value that is not the answer, so the check proves that the function ran.
    double position = -2;
    box.getPosition(id, [&](int, double ms) { position = ms; });
    back->answerQuery(120);
    EXPECT_EQ(position, 120);

    ASSERT_TRUE(back->finish(id));
    // The early play is not in the list, so stopping it by hand did not run its completion.
    EXPECT_EQ(done, std::vector<int>{id});
    box.stop(id);
    EXPECT_EQ(log.back(), "stop: no such id: " + std::to_string(id)) << "the instance has left the registry";

    // A delay waits on the player's timer and then goes to the back end.
    const int later = box.play("deal", 50);
    // 40 ms is short of the 50 ms delay and the next 20 ms go past it, so the count rises from 1
    // to 2 between the two checks.
    runtime.advance(40);
    EXPECT_EQ(back->count("playSound"), 1);
    runtime.advance(20);
    EXPECT_EQ(back->count("playSound"), 2);
    box.stop(later);
    EXPECT_TRUE(back->has("stopSound " + std::to_string(later)));
}

// While the back end is loading a sound from a URL, the player saves itself the platform download
// and starts it only on failure.
TEST_F(SoundBoxBackEndTest, AUrlSoundLoadsOnTheBackEndAloneAndFallsBackWhenItFails) {
    back->connect();
    box.setVuzod(back);
    box.loadSoundUrl("oink", "snd/oink.wav", "", record());
    EXPECT_TRUE(back->has("startLoadUrl oink snd/oink.mce"));
    EXPECT_FALSE(fetched("snd/oink.wav")) << "no platform download while the back end loads";

    // A URL sound may stream on the back end while it loads.
    const int streamed = box.play("oink");
    // Played with its defaults: one loop from the start, at full volume and centred.
    EXPECT_TRUE(back->has("playSound oink " + std::to_string(streamed) + " loops 1 from 0 vol 1 pan 0"));
    box.stop(streamed);

    ASSERT_TRUE(back->answerLoad("oink", false));
    EXPECT_EQ(loads, (std::vector<LoadCall>{{"oink", false, true}}));
    EXPECT_TRUE(fetched("snd/oink.wav")) << "a failed back-end load starts the platform download";
    const int onPlatform = box.play("oink");
    runtime.advance(2);
    // The count stays at the one streamed play from before, so this play did not go to the back
    // end.
    EXPECT_EQ(back->count("playSound"), 1) << "the failed sound plays on the platform";
    box.stop(onPlatform);

    deliver("snd/oink.wav");
    // The caller hears twice of one sound: first the back end's failure, then the platform's
    // success. A load function must therefore not take the first failure as final.
    EXPECT_EQ(loads, (std::vector<LoadCall>{{"oink", false, true}, {"oink", true, false}}));
}

// Sets up both situations a lost connection can meet: oink is still loading there, while deal is
// loaded and has an instance playing.
TEST_F(SoundBoxBackEndTest, ADisconnectionFailsLoadsLaterAndEndsBackEndInstances) {
    back->connect();
    box.setVuzod(back);
    box.loadSoundUrl("oink", "snd/oink.wav", "", record());
    box.loadSound("deal", pcm(200));
    ASSERT_TRUE(back->answerLoad("deal", true));
    std::vector<int> done;
    const int id = box.play("deal", 0, [&](int i) { done.push_back(i); });
    ASSERT_TRUE(back->has("playSound deal " + std::to_string(id) + " loops 1 from 0 vol 1 pan 0"));

    back->disconnect();
    EXPECT_TRUE(loads.empty()) << "the failed load is reported 1 ms later, not inside the change";
    // Completions wait for the loop like the load report, so no caller's function runs inside the
    // change of connection.
    EXPECT_TRUE(done.empty());
    EXPECT_TRUE(fetched("snd/oink.wav")) << "a sound only the back end had starts its platform download";
    runtime.advance(2);
    EXPECT_EQ(loads, (std::vector<LoadCall>{{"oink", false, true}}));
    // The instance does not carry on on the platform; it ends, and its completion runs so the
    // caller can go on.
    EXPECT_EQ(done, std::vector<int>{id});

    // A second disconnection does nothing more; a late answer is ignored.
    back->disconnect();
    // True means that the back end still had this load open and answered it. The player has
    // already reported it as failed and must not do so again.
    EXPECT_TRUE(back->answerLoad("oink", true));
    runtime.advance(2);
    EXPECT_EQ(loads.size(), 1u);
    EXPECT_EQ(fetches.size(), 1u);
    // A completion the back end still sends for an ended instance is only a trace.
    ASSERT_TRUE(back->finish(id));
    EXPECT_EQ(log.back(), "soundCompleteHandlerVoxbind: no PlayData");
    EXPECT_EQ(done.size(), 1u);

    // Everything plays on the platform now, and nothing more reaches the back end.
    const size_t before = back->calls.size();
    const int again = box.play("deal");
    runtime.advance(2);
    EXPECT_EQ(playing(), 1);
    box.setVolGlobal(0.5);
    box.stop(again);
    box.stopAll();
    double latency = -2;
    box.getLatency([&](double ms) { latency = ms; });
    runtime.advance(2);
    // With no back end to ask, the latency is a fixed value of the platform.
    EXPECT_EQ(latency, SoundBox::kGlintAudioLatencyMS);
    EXPECT_EQ(back->calls.size(), before);

    // Reconnected, every sound loads afresh.
    back->connect();
    // What the back end held before the drop no longer counts, so even deal, which had loaded, is
    // handed over again.
    EXPECT_TRUE(back->loading("oink"));
    EXPECT_TRUE(back->loading("deal"));
}

// Length, loaded fraction and latency are asked of the back end and answered later, in the order
// in which they were asked.
TEST_F(SoundBoxBackEndTest, QueriesGoToTheBackEndWhileItHoldsTheSound) {
    back->connect();
    box.setVuzod(back);
    box.loadSound("deal", pcm(200));
    ASSERT_TRUE(back->answerLoad("deal", true));
    std::vector<double> lengths, fractions;
    box.getLength("deal", [&](const std::string&, double ms) { lengths.push_back(ms); });
    box.getLength("deal", [&](const std::string&, double ms) { lengths.push_back(ms); });
    box.getLoaded("deal", [&](const std::string&, double f) { fractions.push_back(f); });
    double latency = -2;
    box.getLatency([&](double ms) { latency = ms; });
    // Answers the first getLength. A length of 0 means the back end does not know it, and the
    // caller gets -1, so the two calls end as {-1, 250}.
    back->answerQuery(0);    // no length
    back->answerQuery(250);
    back->answerQuery(0.5);
    back->answerQuery(42);
    EXPECT_EQ(lengths, (std::vector<double>{-1, 250}));
    EXPECT_EQ(fractions, std::vector<double>{0.5});
    EXPECT_EQ(latency, 42);

    // Without an application an error of the caller's function is thrown on.
    box.getLength("deal", [](const std::string&, double) { throw std::runtime_error("caller"); });
    // The exception comes out of answerQuery, because the player's callback runs inside it.
    EXPECT_THROW(back->answerQuery(10), std::runtime_error);
}

// Unload calls are passed on only when they have something to drop, which the exact call lists
// check.
TEST_F(SoundBoxBackEndTest, UnloadingStoppingAndDisposingReachTheBackEnd) {
    back->connect();
    box.setVuzod(back);
    box.loadSound("deal", pcm(200));
    box.loadSound("shuffle", pcm(200));
    box.loadSound("bust", pcm(200));
    // bust gets no answer, so it is still loading when it is unloaded.
    back->answerLoad("deal", true);
    back->answerLoad("shuffle", true);
    newCalls();

    box.unload("deal");
    box.unload("bust");  // still loading, not streamable: nothing for the back end to drop
    box.stopAll();
    // The list names the sounds to keep. With deal and bust already gone, shuffle is all that is
    // left and no call is made; once tmp is added below, the same call goes through.
    box.unloadAllSounds({"shuffle"});  // nothing left to remove
    EXPECT_EQ(newCalls(), (std::vector<std::string>{"unloadSound deal", "stopAllSounds"}));
    box.loadSound("tmp", pcm(100));
    newCalls();
    box.unloadAllSounds({"shuffle"});
    EXPECT_EQ(newCalls(), std::vector<std::string>{"unloadAllSounds shuffle"});

    box.dispose();
    // The sounds are dropped before the listener is removed, while the player is still attached.
    EXPECT_EQ(newCalls(), (std::vector<std::string>{"unloadAllSounds", "removeConnStatusListener"}));
    EXPECT_EQ(back->listeners(), 0u);
    back->disconnect();
    back->connect();
    EXPECT_TRUE(newCalls().empty()) << "a detached back end reaches the player no more";
}

// Taking the back end away has the same effect on its instances as a lost connection: they end
// later, with their completions.
TEST_F(SoundBoxBackEndTest, DetachingFallsBackAndABackEndThatNeverConnectsChangesNothing) {
    back->connect();
    box.setVuzod(back);
    box.loadSound("deal", pcm(200));
    back->answerLoad("deal", true);
    std::vector<int> done;
    const int id = box.play("deal", 0, [&](int i) { done.push_back(i); });
    // Attaching null detaches the old back end, which loses its listener at once.
    box.setVuzod(nullptr);
    EXPECT_EQ(back->listeners(), 0u);
    runtime.advance(2);
    EXPECT_EQ(done, std::vector<int>{id}) << "its instances end with their completions";

    auto silent = std::make_shared<TestBackEnd>();
    box.setVuzod(silent);
    const int onPlatform = box.play("deal");
    runtime.advance(2);
    EXPECT_EQ(playing(), 1);
    // The listener is the one call made, so no sound is handed over before a connection exists and
    // the play above stays on the platform.
    EXPECT_EQ(silent->calls, std::vector<std::string>{"addConnStatusListener"});
    box.stop(onPlatform);
}

}  // namespace
