// The sound player on the platform's sound playback, all on the manual
// clock: delayed and immediate starts, loops, completions, stop, pause and
// resume, volumes and pans, queries answered from 1 ms timers, unloading,
// dispose and the enabled switch.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "support/LogCapture.h"
#include "platform/core/Runtime.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundSystem.h"
#include "tools/soundBox/SoundBox.h"

namespace {


// Drives one player against a runtime whose clock moves only when a test advances it, and judges
// it by the mixer's channel count, the answers collected in lambdas and the captured log lines. A
// test registers sounds by name, plays them for an instance id, then queries or steers that id.
// Starts with a delay of 0 or more, answers and completions need the clock to advance, so the
// advance comes before the check. The box is built last and destroyed first, while the runtime its
// timers run on still exists.
class SoundBoxTest : public ::testing::Test {
protected:
    SoundBoxTest() {
        // The mixer is reached through static functions, so a global volume or pan set by one test
        // could outlast it. It is reset on the way in and again in the destructor.
        rt::SoundMixer::setSoundTransform({});
        // A loop turn every millisecond, so that completions (dispatched when
        // the mixer is pumped) arrive at the millisecond.
        runtime.setFrameRate(1000);
    }
    ~SoundBoxTest() override { rt::SoundMixer::setSoundTransform({}); }

    // A mono sound of constant level (0.5 of full scale): exact output levels.
    static std::shared_ptr<rt::Sound> level(double ms) {
        // 44.1 samples make a millisecond, so 100 ms gives 4410 samples. 16384 of 32768 is the
        // level 0.5 that the volume test calculates with.
        return rt::Sound::fromPcm(std::vector<int16_t>(static_cast<size_t>(ms * 44.1), 16384), 1, 44100);
    }
    static int playing() { return rt::SoundMixer::channelsPlaying(); }
    // The answer needs a timer, so each call moves the clock on by 1 ms, which expected positions
    // and times must allow for. The start value -2 means that no answer came, as distinct from -1,
    // the player's answer for an instance it doesn't know.
    double position(SoundBox& box, int id) {
        double got = -2;
        box.getPosition(id, [&](int, double ms) { got = ms; });
        runtime.advance(1);
        return got;
    }

    // Declared first, so it is already listening while the runtime and the box are built and still
    // there when they are destroyed.
    testsupport::LogCapture log;
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    SoundBox box{nullptr};
};

TEST_F(SoundBoxTest, DefaultPlayStartsFromAOneMillisecondTimer) {
    box.loadSound("deal", level(500));
    std::vector<int> done;
    const int id = box.play("deal", 0, [&](int i) { done.push_back(i); });
    ASSERT_GT(id, 0);
    EXPECT_EQ(playing(), 0) << "nothing starts inside the call";

    double pos = -2;
    bool answered = false;
    // The instance is known from the moment play returns, so a query before its channel exists is
    // answered with 0 and not with -1.
    box.getPosition(id, [&](int i, double ms) {
        EXPECT_EQ(i, id);
        pos = ms;
        answered = true;
    });
    EXPECT_FALSE(answered) << "answers never come inside the call";
    runtime.advance(1);
    EXPECT_TRUE(answered);
    EXPECT_EQ(pos, 0) << "asked before the start";
    EXPECT_EQ(playing(), 1);

    runtime.advance(200);
    // The start came at 1 ms, then 200 ms passed and position() itself adds one more.
    EXPECT_NEAR(position(box, id), 201, 2);
    EXPECT_TRUE(done.empty());
    // The clock reaches 502 here: 1 + 200 + 1 inside position() + 300. The 500 ms sound began at 1
    // and so ends near 501.
    runtime.advance(300);
    EXPECT_EQ(done, std::vector<int>{id}) << "the completion comes with the end of the sound";
    EXPECT_EQ(playing(), 0);
    EXPECT_EQ(position(box, id), -1) << "a finished instance is gone";
}

TEST_F(SoundBoxTest, DelaysAndImmediateStarts) {
    box.loadSound("s", level(100));
    const int waiting = box.play("s", 250);
    // Stops one millisecond short of the delay, so that the next single step shows the exact
    // moment of the start.
    runtime.advance(249);
    EXPECT_EQ(playing(), 0);
    runtime.advance(1);
    EXPECT_EQ(playing(), 1) << "starts when the delay ends";

    const int now = box.play("s", -1);
    EXPECT_GT(now, waiting);
    EXPECT_EQ(playing(), 2) << "a negative delay starts inside the call";
}

TEST_F(SoundBoxTest, AFailedImmediateStartReturnsMinusOneAndStillTakesAnId) {
    // The bytes are refused but the object exists, so the name can still be registered. The play
    // then gets past the name lookup and fails only when it asks for a channel.
    auto broken = rt::Sound::create();
    const std::string garbage = "not a sound at all";
    EXPECT_FALSE(broken->loadBytes(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size()));
    box.loadSound("broken", broken);
    box.loadSound("ok", level(100));

    const int before = box.play("ok", -1);
    EXPECT_EQ(box.play("broken", -1), -1);
    EXPECT_EQ(log.exactly("play: no SoundChannel: broken"), 1);
    const int after = box.play("ok", -1);
    // If the first play got 7, the failed one used up 8 and this one gets 9. The id is taken
    // before the start is tried.
    EXPECT_EQ(after, before + 2) << "the failed play used an id";

    // The same through the delay: the start fails in the timer, which then
    // reports the completion at once.
    std::vector<int> done;
    // The failure isn't known yet when play returns, so the caller gets a real id. The completion
    // is then what tells it that the instance is over.
    const int delayed = box.play("broken", 10, [&](int i) { done.push_back(i); });
    ASSERT_GT(delayed, 0);
    runtime.advance(10);
    EXPECT_EQ(log.exactly("onPlayTimer: no SoundChannel: broken"), 1);
    EXPECT_EQ(done, std::vector<int>{delayed});
}

// The cases depend on their order: the third switches the player off inside its lambda, and the
// fourth relies on it still being off. The fourth passes a playable sound, so only the switch can
// be the reason for the refusal.
TEST_F(SoundBoxTest, RefusedPlays) {
    box.loadSound("s", level(100));
    struct Case {
        const char* what;
        std::function<int()> play;
        const char* line;  // nullptr: no line
    } cases[] = {
        {"unknown name", [&] { return box.play("ghost"); }, "play: no such name"},
        {"playReel without a sound", [&] { return box.playReel(nullptr); }, nullptr},
        {"disabled", [&] { box.setEnabled(false); return box.play("s"); }, nullptr},
        {"disabled playReel", [&] { return box.playReel(level(10)); }, nullptr},
    };
    for (auto& c : cases) {
        // Earlier cases have logged already, so silence is measured as no growth of the list
        // instead of an empty list.
        const size_t linesBefore = log.lines.size();
        EXPECT_EQ(c.play(), -1) << c.what;
        if (c.line) EXPECT_EQ(log.exactly(c.line), 1) << c.what;
        else EXPECT_EQ(log.lines.size(), linesBefore) << c.what << ": no line";
    }
    box.setEnabled(true);
    EXPECT_GT(box.play("s"), 0);
}

TEST_F(SoundBoxTest, EndlessLoopsPlayUntilStoppedWithoutACompletion) {
    box.loadSound("music", level(50));
    int completions = 0;
    // The last three arguments are volume 1, pan 0 and loop count 0, where 0 means endless. With
    // 50 ms a play, the 10000 ms below cover 200 plays.
    const int id = box.play("music", -1, [&](int) { completions++; }, 1, 0, 0);
    runtime.advance(10000);
    EXPECT_EQ(playing(), 1) << "200 plays later it still plays";
    // The position is the whole time played, not the place inside the current 50 ms round, which
    // could never exceed 50.
    EXPECT_NEAR(position(box, id), 10001, 2) << "the position counts on across loops";
    box.stop(id);
    runtime.advance(100);
    EXPECT_EQ(playing(), 0);
    EXPECT_EQ(completions, 0);
}

TEST_F(SoundBoxTest, CountedLoopsEndAfterTheirPlays) {
    box.loadSound("s", level(100));
    std::vector<double> doneAt;
    // The sound starts inside the call with the clock at 0, so the recorded clock value is also
    // the playing time: 3 plays of 100 ms end near 300. The three plays share one completion.
    box.play("s", -1, [&](int) { doneAt.push_back(static_cast<double>(runtime.now())); }, 1, 0, 3);
    runtime.advance(290);
    EXPECT_TRUE(doneAt.empty());
    runtime.advance(20);
    ASSERT_EQ(doneAt.size(), 1u);
    EXPECT_NEAR(doneAt[0], 300, 2);
}

// An instance that is stopped, whether waiting or sounding, never reports a completion. That
// callback is for instances that end on their own or fail to start from the timer.
TEST_F(SoundBoxTest, StopAndItsTraces) {
    box.loadSound("s", level(100));
    int completions = 0;
    const int waiting = box.play("s", 50, [&](int) { completions++; });
    box.stop(waiting);
    runtime.advance(200);
    EXPECT_EQ(playing(), 0) << "the timer of a stopped instance does nothing";
    EXPECT_EQ(completions, 0);

    const int id = box.play("s", -1, [&](int) { completions++; });
    box.stop(id);
    runtime.advance(200);
    EXPECT_EQ(completions, 0);

    // The first stop of this id was silent and removed the instance, so only this second one
    // leaves a line. The count of exactly 1 checks both.
    box.stop(id);
    box.stop(-1);
    EXPECT_EQ(log.exactly("stop: no such id: " + std::to_string(id)), 1);
    EXPECT_EQ(log.exactly("stop: no such id: -1"), 1);
    box.pause(-1);
    EXPECT_EQ(log.exactly("pause: no such id: -1"), 1);
    box.resume(-1);  // nothing, not even a line
    EXPECT_EQ(log.exactly("resume: no such id: -1"), 0);
}

TEST_F(SoundBoxTest, PauseAndResumeAroundTheDelay) {
    box.loadSound("s", level(1000));

    // Paused while waiting, resumed after the delay: starts at the resume.
    const int a = box.play("s", 100);
    box.pause(a);
    runtime.advance(300);
    EXPECT_EQ(playing(), 0);
    box.resume(a);
    EXPECT_EQ(playing(), 1) << "starts at the moment of the resume";
    EXPECT_NEAR(position(box, a), 1, 1) << "from 0, as it never played";
    box.stop(a);

    // Paused and resumed before the delay ends: starts when the delay ends.
    const int b = box.play("s", 100);
    runtime.advance(20);
    box.pause(b);
    runtime.advance(20);
    box.resume(b);
    // 20 + 20 + 59 makes 99 ms since the play. The pause doesn't stretch the delay, so the start
    // is still due at 100.
    runtime.advance(59);
    EXPECT_EQ(playing(), 0);
    runtime.advance(1);
    EXPECT_EQ(playing(), 1);
}

// A single play goes on from the pause position, while a looped one begins a new play at its start
// offset, provided a play is left. Each case starts a fresh instance, pauses it, lets time pass
// and resumes it.
TEST_F(SoundBoxTest, ResumeContinuesOrRestartsByLoopCount) {
    box.loadSound("s", level(1000));
    struct Case {
        const char* what;
        int loops;
        double startMs;
        int pauseAfter;    // ms after the start
        double resumedAt;  // position right after the resume, -1: ended instead
    } cases[] = {
        {"single play continues where it was paused", 1, 0, 300, 300},
        {"single play ignores the start offset", 1, 200, 300, 500},
        {"endless restarts at the start offset", 0, 100, 350, 100},
        {"counted loops restart at the start offset", 3, 0, 1500, 0},
        {"counted loops with none left end", 2, 0, 1500, -1},
    };
    for (const auto& c : cases) {
        std::vector<int> done;
        const int id = box.play("s", -1, [&](int i) { done.push_back(i); }, 1, 0, c.loops, c.startMs);
        runtime.advance(c.pauseAfter);
        box.pause(id);
        EXPECT_EQ(playing(), 0) << c.what;
        const double pausedAt = position(box, id);
        // While paused, the position stays where it was, although position() moves the clock. For
        // loops it includes the finished rounds, so 1500 is right for a 1000 ms sound.
        EXPECT_NEAR(pausedAt, c.startMs + c.pauseAfter + (c.loops == 0 ? 0 : 0), 2) << c.what;
        box.pause(id);  // a second pause changes nothing
        // This time must not count: none of the expected positions after the resume includes the
        // 500 ms.
        runtime.advance(500);
        box.resume(id);
        if (c.resumedAt < 0) {
            // With no play left the resume opens no channel. The completion waits for a 1 ms
            // timer, so the caller never gets it from inside its own resume call.
            EXPECT_EQ(playing(), 0) << c.what;
            EXPECT_TRUE(done.empty()) << c.what << ": reported from a timer";
            runtime.advance(1);
            EXPECT_EQ(done, std::vector<int>{id}) << c.what;
            continue;
        }
        EXPECT_EQ(playing(), 1) << c.what;
        // The added 1 is the millisecond that position() spends waiting for its answer.
        EXPECT_NEAR(position(box, id), c.resumedAt + 1, 2) << c.what;
        // Clears the channel, as the next case expects a count of 0 after its pause.
        box.stop(id);
    }
}

TEST_F(SoundBoxTest, CountedLoopsResumedPlayOnlyTheLoopsLeft) {
    box.loadSound("s", level(100));
    std::vector<double> doneAt;
    // Four plays of 100 ms are ordered. The pause at 150 falls into the second, and the 50 ms left
    // of that play are given up.
    const int id = box.play("s", -1, [&](int) { doneAt.push_back(static_cast<double>(runtime.now())); }, 1, 0, 4);
    runtime.advance(150);  // in the second play
    box.pause(id);
    runtime.advance(1000);
    box.resume(id);  // two begun, two left
    const double resumedAt = static_cast<double>(runtime.now());
    runtime.advance(250);
    ASSERT_EQ(doneAt.size(), 1u);
    // Two plays of 100 ms remain, so 200 ms. Had the interrupted play been finished first, it
    // would have been 250.
    EXPECT_NEAR(doneAt[0] - resumedAt, 200, 2);
}

TEST_F(SoundBoxTest, VolumesAndPans) {
    auto* sink = rt::SoundSystem::current()->nullSink();
    ASSERT_NE(sink, nullptr);
    box.loadSound("s", level(1000));
    const int id = box.play("s", -1);

    struct Case {
        double vol, pan;
        double storedVol;
        double left, right;  // output levels of the 0.5 signal
    } cases[] = {
        {-0.5, 0, 0, 0, 0},
        {0.5, 0, 0.5, 0.25, 0.25},
        {2, 0, 2, 1, 1},
        {1, 1, 1, 0, 0.5},
        {1, -1, 1, 0.5, 0},
    };
    for (const auto& c : cases) {
        box.setVol(id, c.vol);
        box.setPan(id, c.pan);
        EXPECT_EQ(box.getVol(id), c.storedVol) << c.vol;
        // These 5 ms pass before the capture begins, so that output from before the change isn't
        // measured. Five cases of 10 ms stay well inside the 1000 ms sound.
        runtime.advance(5);
        sink->setCapture(true);
        runtime.advance(5);
        ASSERT_GE(sink->captured().size(), 2u);
        // Samples alternate left and right, so a left one has an even index. Clearing the lowest
        // bit ensures that: 442 values give 221, then 220. The middle keeps away from the edges of
        // the capture.
        const size_t mid = sink->captured().size() / 2 & ~size_t(1);
        EXPECT_NEAR(sink->captured()[mid], c.left, 0.01) << c.vol << " / " << c.pan;
        EXPECT_NEAR(sink->captured()[mid + 1], c.right, 0.01) << c.vol << " / " << c.pan;
        sink->setCapture(false);
    }
    EXPECT_EQ(box.getVol(9999999), 0) << "an unknown id";
    box.setVol(9999999, 1);  // ignored
    box.setPan(9999999, 1);

    // A waiting instance takes its volume when it starts.
    const int later = box.play("s", 10, nullptr, 3);
    // Replaces the 3 given to play. The value is kept with the instance, so getVol can return it
    // before any channel exists.
    box.setVol(later, 0.25);
    EXPECT_EQ(box.getVol(later), 0.25);
}

TEST_F(SoundBoxTest, GlobalVolumeIsLimitedAndKeepsThePan) {
    // The pan of 0.3 must survive each change, so setting the volume has to keep the rest of the
    // mixer's transform. The last value is set twice to show that repeating it changes nothing.
    rt::SoundMixer::setSoundTransform({0.8, 0.3});
    struct Case {
        double set, want;
    } cases[] = {{1.5, 1}, {-1, 0}, {0.25, 0.25}, {0.25, 0.25}};
    for (const auto& c : cases) {
        box.setVolGlobal(c.set);
        EXPECT_EQ(box.getVolGlobal(), c.want) << c.set;
        EXPECT_EQ(rt::SoundMixer::soundTransform().pan, 0.3) << c.set;
    }
}

TEST_F(SoundBoxTest, RegisteringSounds) {
    auto first = level(100), second = level(300);
    box.loadSound("s", first);
    box.loadSound("s", first);
    EXPECT_TRUE(log.lines.empty()) << "the same object again is silent";
    // A different object under a taken name is refused with a line and the first one stays, as the
    // length of 100 and not 300 shows below.
    box.loadSound("s", second);
    EXPECT_EQ(log.exactly("loadSound: must unload sound first:s"), 1);
    box.loadSound("none", nullptr);
    EXPECT_FALSE(box.isLoaded("none"));

    double length = 0;
    box.getLength("s", [&](const std::string&, double ms) { length = ms; });
    double loaded = -2;
    box.getLoaded("s", [&](const std::string&, double f) { loaded = f; });
    runtime.advance(1);
    EXPECT_NEAR(length, 100, 0.1) << "the first sound stays";
    EXPECT_EQ(loaded, 1);

    std::string name;
    double missing = 0, missingLoaded = 0;
    // Unknown names still get an answer, -1, by the same delayed route, so a caller waiting for
    // one isn't left hanging. The variables start at 0 to tell that answer from none.
    box.getLength("ghost", [&](const std::string& n, double ms) { name = n; missing = ms; });
    box.getLoaded("ghost", [&](const std::string&, double f) { missingLoaded = f; });
    EXPECT_EQ(missing, 0) << "not inside the call";
    runtime.advance(1);
    EXPECT_EQ(name, "ghost");
    EXPECT_EQ(missing, -1);
    EXPECT_EQ(missingLoaded, -1);
    EXPECT_EQ(log.exactly("getLength: no data: ghost"), 1);
    EXPECT_EQ(log.exactly("getLoaded: no data: ghost"), 1);

    double latency = 0;
    box.getLatency([&](double ms) { latency = ms; });
    runtime.advance(1);
    EXPECT_EQ(latency, SoundBox::kGlintAudioLatencyMS);
}

// The list given to unloadAllSounds names what to keep. Sounds not on it lose their registration
// and their instances, sounding or waiting, and no completion is reported for them.
TEST_F(SoundBoxTest, UnloadingStopsInstancesAndKeepsTheNamedOnes) {
    for (const char* n : {"a", "b", "c", "d"}) box.loadSound(n, level(1000));
    int completions = 0;
    auto count = [&](int) { completions++; };
    const int a = box.play("a", -1, count), b = box.play("b", -1, count), c = box.play("c", -1, count);
    const int d = box.play("d", 100, count);
    const int reel = box.playReel(level(1000), -1, count);
    EXPECT_EQ(log.exactly("playReel: freeid:" + std::to_string(reel)), 1);
    // Four and not five, as d is still waiting out its 100 ms delay.
    EXPECT_EQ(playing(), 4);

    box.unloadAllSounds({"a", "b"});
    EXPECT_EQ(playing(), 2);
    EXPECT_TRUE(box.isLoaded("a"));
    EXPECT_TRUE(box.isLoaded("b"));
    EXPECT_FALSE(box.isLoaded("c"));
    EXPECT_FALSE(box.isLoaded("d"));
    // Goes past the delay of d, so a timer that had survived the unloading would show up as a
    // third channel.
    runtime.advance(200);
    EXPECT_EQ(playing(), 2) << "the waiting instance of d never starts";
    EXPECT_EQ(position(box, c), -1);
    EXPECT_EQ(position(box, reel), -1) << "playReel instances go too";
    EXPECT_GT(position(box, a), 0);

    box.unload("a");
    EXPECT_EQ(playing(), 1);
    EXPECT_FALSE(box.isLoaded("a"));
    box.unload("a");
    EXPECT_EQ(log.exactly("unload: not found: a"), 1);
    EXPECT_GT(position(box, b), 0);
    EXPECT_EQ(completions, 0);
    (void)d;
}

TEST_F(SoundBoxTest, UnloadAllCanKeepThePlayReelInstances) {
    box.loadSound("a", level(1000));
    box.play("a", -1);
    const int reel = box.playReel(level(1000), -1);
    box.unloadAllSounds({""});
    // Of the two channels only the playReel one is left. The position below shows that the player
    // still knows the instance too, and that it isn't just a channel left sounding.
    EXPECT_EQ(playing(), 1);
    runtime.advance(10);
    EXPECT_GT(position(box, reel), 0);
}

TEST_F(SoundBoxTest, StopAllSilencesEverySoundWithoutCompletions) {
    box.loadSound("s", level(1000));
    int completions = 0;
    box.play("s", -1, [&](int) { completions++; });
    const int waiting = box.play("s", 50, [&](int) { completions++; });
    // Started directly on the sound, so the player has no id for it. stopAll must silence it all
    // the same.
    auto other = level(1000)->play();  // not started by the player
    ASSERT_TRUE(other);
    box.stopAll();
    // Longer than the 50 ms delay and the 1000 ms sound together, so a late start or a completion
    // would have shown by now.
    runtime.advance(2000);
    EXPECT_EQ(playing(), 0);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(position(box, waiting), -1);
}

TEST_F(SoundBoxTest, DisabledPlayerStopsEverythingAndStillRegisters) {
    box.loadSound("s", level(1000));
    box.play("s", -1);
    // Switching off stops the running instance inside the call, before the clock moves.
    // Registering isn't affected, so sounds loaded meanwhile can be played once the player is on
    // again.
    box.setEnabled(false);
    EXPECT_FALSE(box.isEnabled());
    EXPECT_EQ(playing(), 0);
    EXPECT_EQ(box.play("s", -1), -1);
    box.loadSound("t", level(10));
    EXPECT_TRUE(box.isLoaded("t"));
    box.setEnabled(true);
    EXPECT_GT(box.play("t", -1), 0);
}

TEST_F(SoundBoxTest, AfterDisposeNothingIsAnsweredOrReported) {
    box.loadSound("s", level(1000));
    const int id = box.play("s", -1, nullptr, 1, 0, 2);
    int answers = 0;
    // These three queries are already waiting on their timers when dispose comes, and dispose must
    // drop them. The query made after it gets no answer either, not even -1.
    box.getLength("s", [&](const std::string&, double) { answers++; });
    box.getPosition(id, [&](int, double) { answers++; });
    box.getLatency([&](double) { answers++; });
    box.dispose();
    EXPECT_FALSE(box.isLoaded("s"));
    EXPECT_EQ(playing(), 0);
    box.getLoaded("s", [&](const std::string&, double) { answers++; });
    runtime.advance(100);
    EXPECT_EQ(answers, 0);
}

// The timers run on the runtime, which outlives this player. One instance is still waiting for its
// timer and one already has a channel, so the destructor has to deal with both.
TEST_F(SoundBoxTest, APlayerGoneBeforeItsTimersCallsNothing) {
    int answers = 0;
    {
        SoundBox shortLived(nullptr);
        shortLived.loadSound("s", level(100));
        shortLived.play("s", 0, [&](int) { answers++; });
        shortLived.play("s", -1, [&](int) { answers++; });
        shortLived.getLatency([&](double) { answers++; });
    }
    // Long enough for the 1 ms timers and for the end of the 100 ms sound.
    runtime.advance(500);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(playing(), 0) << "its channels stopped with it";
}

TEST_F(SoundBoxTest, LoadSoundReelCreatesOnlyWithAMovie) {
    // No movie is running here that could supply the named sound, so the result is null and the
    // log names what was asked for.
    EXPECT_EQ(SoundBox::loadSoundReel("sndClick"), nullptr);
    EXPECT_EQ(log.exactly("loadSoundReel: bad exportname: sndClick"), 1);
}

TEST_F(SoundBoxTest, PlayIdsGrowAcrossPlayers) {
    SoundBox other(nullptr);
    box.loadSound("s", level(10));
    other.loadSound("s", level(10));
    // The ids come from one sequence shared by the players, so an id never means two instances.
    // The declarators are evaluated from left to right, which makes the expected order certain.
    const int a = box.play("s"), b = other.play("s"), c = box.play("s");
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, b + 1);
    EXPECT_GT(a, 0);
}

}  // namespace
