// The sound-cue facade over the sound player, on the manual clock: plays
// and refusals, the loop stack, volume and the on/off switch; the volume
// curve; the main art's cue table against the built art.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/art/ArtMovie.h"
#include "platform/core/Clock.h"
#include "platform/core/Runtime.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundSystem.h"
#include "shell/sound/SoundCues.h"
#include "shell/sound/VolumeCurve.h"
#include "shell/sound/hpAudio.h"
#include "support/LogCapture.h"
#include "tools/soundBox/SoundBox.h"

namespace {

class SoundFacadeTest : public ::testing::Test {
protected:
    SoundFacadeTest() {
        rt::SoundMixer::setSoundTransform({});
        runtime.setFrameRate(1000);
    }
    ~SoundFacadeTest() override { rt::SoundMixer::setSoundTransform({}); }

    static std::shared_ptr<rt::Sound> tone(double ms) {
        return rt::Sound::fromPcm(std::vector<int16_t>(static_cast<size_t>(ms * 44.1), 8000), 1, 44100);
    }
    static int playing() { return rt::SoundMixer::channelsPlaying(); }
    static double globalVolume() { return rt::SoundMixer::soundTransform().volume; }

    testsupport::LogCapture log;
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    hpAudio sound{nullptr};
};

TEST_F(SoundFacadeTest, PlaysRegisteredCuesAndRefusesOthers) {
    sound.preload("Deal", tone(100));
    sound.preload("Deal", tone(900));  // the first sound stays
    const int id = sound.play("Deal");
    EXPECT_GT(id, 0);
    runtime.advance(2);
    EXPECT_EQ(playing(), 1);
    runtime.advance(150);
    EXPECT_EQ(playing(), 0) << "the 100 ms sound, not the 900 ms one";

    EXPECT_EQ(sound.play("NeverRegistered"), -1);
    sound.stop(12345);  // not playing: ignored
    sound.stop(-1);
    runtime.advance(5);
    EXPECT_EQ(playing(), 0);

    const int at = sound.loadAndPlay("Quota", tone(100));
    EXPECT_GT(at, id);
    runtime.advance(2);
    EXPECT_EQ(playing(), 1);
    sound.stop(at);
    EXPECT_EQ(playing(), 0);
}

TEST_F(SoundFacadeTest, TheLoopStackStopsTheNewestAndTheNewestOfAName) {
    sound.preload("IntroGAME_LOOP", tone(50));
    sound.preload("farmMusic", tone(50));
    EXPECT_FALSE(sound.looping());
    sound.deloop();  // empty: nothing
    sound.deloop("farmMusic");

    // Looping a cue that already loops starts a second instance.
    sound.loop("IntroGAME_LOOP");
    sound.loop("IntroGAME_LOOP");
    runtime.advance(2);
    EXPECT_EQ(playing(), 2);
    ASSERT_EQ(sound.loops().size(), 2u);
    EXPECT_NE(sound.loops()[0].first, sound.loops()[1].first);
    runtime.advance(500);  // endless: long past the sound's 50 ms
    EXPECT_EQ(playing(), 2);
    sound.deloop();
    EXPECT_EQ(playing(), 1);
    EXPECT_TRUE(sound.looping());

    // deloop(name) takes the newest entry of that name, wherever it stands.
    const int older = sound.loops()[0].first;
    sound.loop("farmMusic");
    sound.loop("IntroGAME_LOOP");
    const int newest = sound.loops()[2].first;
    runtime.advance(2);
    EXPECT_EQ(playing(), 3);
    sound.deloop("IntroGAME_LOOP");
    EXPECT_EQ(playing(), 2);
    ASSERT_EQ(sound.loops().size(), 2u);
    EXPECT_EQ(sound.loops()[0].first, older);
    EXPECT_EQ(sound.loops()[1].second, "farmMusic");
    EXPECT_NE(sound.loops()[1].first, newest);
    sound.deloop("Unknown");
    EXPECT_EQ(sound.loops().size(), 2u);
    sound.deloop("farmMusic");
    sound.deloop();
    EXPECT_FALSE(sound.looping());
    EXPECT_EQ(playing(), 0);

    // A loop that cannot play still takes its place, so the screen that
    // started it pops its own entry when left.
    sound.loop("farmMusic");
    sound.loop("NoSuchMusic");
    sound.deloop();
    ASSERT_EQ(sound.loops().size(), 1u);
    EXPECT_EQ(sound.loops()[0].second, "farmMusic");
}

TEST_F(SoundFacadeTest, OffSilencesAndOnRestoresTheLastVolume) {
    EXPECT_EQ(sound.lastGain(), 1);
    sound.setVolume(0.4074);
    EXPECT_DOUBLE_EQ(globalVolume(), 0.4074);
    sound.preload("IntroGAME_LOOP", tone(50));
    sound.loop("IntroGAME_LOOP");
    sound.enable(false);
    EXPECT_EQ(globalVolume(), 0);
    runtime.advance(100);
    EXPECT_EQ(playing(), 1) << "sound off only silences";
    EXPECT_GT(sound.play("IntroGAME_LOOP"), 0);
    sound.enable(true);
    EXPECT_DOUBLE_EQ(globalVolume(), 0.4074);
    sound.setVolume(3);  // the player keeps the global volume within 0..1
    EXPECT_EQ(globalVolume(), 1);
}

TEST(VolumeCurveTest, ThirteenDecibelsOverTheSlider) {
    struct {
        double level, gain;
    } cases[] = {{1, 1}, {0.7, 0.4074}, {0.5, 0.2239}, {0.1, 0.0676}, {0.001, 0.0503}, {0, 0}, {-0.5, 0}};
    for (auto c : cases) EXPECT_NEAR(attenuateVolume(c.level), c.gain, 5e-5) << "level " << c.level;
    EXPECT_EQ(attenuateVolume(0), 0.0);
    EXPECT_EQ(attenuateVolume(std::nan("")), 0.0);
    EXPECT_DOUBLE_EQ(attenuateVolume(0.5), std::pow(10.0, -0.65));
}

TEST(SoundCueTableTest, SixtyFourDistinctCuesEachASoundOfTheMainArt) {
    std::set<std::string_view> cues;
    for (const auto& c : kMainArtCues) cues.insert(c.cue);
    EXPECT_EQ(cues.size(), 64u);
    EXPECT_EQ(kMainArtCues[7].symbol, "cardFlick");
    EXPECT_EQ(kMainArtCues[7].cue, "CardFlick");
    for (size_t i = 0; i < kMainArtCues.size(); ++i) {
        if (i == 7) continue;
        EXPECT_EQ(kMainArtCues[i].symbol, kMainArtCues[i].cue);
    }
    EXPECT_EQ(kMainArtCues.front().cue, "TwentyOne");
    EXPECT_EQ(kMainArtCues.back().cue, "keeper");

    // Every symbol is a sound of the built main art.
    std::ifstream in(std::string(HOGPILE_BINARY_DIR) + "/art/hogpile.reel", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto movie = rt::ArtMovie::load(bytes.data(), bytes.size(), "hogpile.reel", &error);
    ASSERT_TRUE(movie) << error;
    for (const auto& c : kMainArtCues) EXPECT_TRUE(movie->createSound(std::string(c.symbol))) << c.symbol;
}

}  // namespace
