/*
 * Drives whole sounds from bytes or samples through decoding, channels and mixing to the output,
 * with time moved by hand. The tests encode their own signals, load them and compare the decoded
 * samples, or play constant levels and compare positions, completions and captured output with
 * worked numbers. Channels, the global transform and the output belong to the current runtime's
 * sound engine, so advancing the runtime is what makes channels move and complete. Damaged input,
 * the channel limit, listeners that play or stop sounds, nested runtimes and real device output
 * are covered as well.
 */
#include "platform/media/Sound.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/core/Runtime.h"
#include "platform/media/SoundDecoder.h"
#include "platform/media/SoundSystem.h"
#include "SoundTestUtil.h"

namespace rt {
namespace {

using namespace rt::testing;

class SoundTest : public ::testing::Test {
protected:
    Runtime runtime{std::make_unique<ManualClock>()};

    // A sound of constant level: exact numbers after mixing.
    static std::shared_ptr<Sound> level(double ms, int16_t value = 16384, int rate = 44100) {
        // One mono sample per frame: 1000 ms at 22050 Hz gives 22050 samples. The default value
        // 16384 is 0.5 at full scale 32768.
        return Sound::fromPcm(std::vector<int16_t>(size_t(ms * rate / 1000), value), 1, rate);
    }
    // The pointer is not checked, so this is for tests that stay on the null output.
    NullSink& sink() { return *SoundSystem::current()->nullSink(); }
};

TEST_F(SoundTest, DecodesWavAndOggMadeHere) {
    // One 16-bit step is about 0.00003, so 1e-4 leaves the WAV cases room for rounding only.
    // Vorbis is lossy and gets 0.05.
    struct Case { const char* name; int format; int channels; int rate; double tolerance; } cases[] = {
        {"wav mono 44100", kWav16, 1, 44100, 1e-4},
        {"wav stereo 22050", kWav16, 2, 22050, 1e-4},
        {"ogg stereo 44100", kOgg, 2, 44100, 0.05},
        {"ogg mono 32000", kOgg, 1, 32000, 0.05},
    };
    for (const auto& c : cases) {
        const auto signal = sine(750, c.rate, c.channels);
        const auto bytes = encodeSound(signal, c.channels, c.rate, c.format);
        ASSERT_FALSE(bytes.empty()) << c.name;
        auto s = Sound::fromBytes(bytes.data(), bytes.size());
        ASSERT_TRUE(s) << c.name;
        auto pcm = s->pcm();
        EXPECT_EQ(pcm->channels, c.channels) << c.name;
        EXPECT_EQ(pcm->rate, c.rate) << c.name;
        EXPECT_NEAR(s->length(), 750.0, 1.0) << c.name;
        EXPECT_EQ(s->bytesLoaded(), double(bytes.size()));
        EXPECT_EQ(s->bytesTotal(), double(bytes.size()));
        EXPECT_FALSE(s->isLoading());
        // The samples are the signal (lossy codecs: close to it).
        double worst = 0;
        // Both arrays are interleaved, so the same index means the same side and frame. Index 1000
        // is frame 500 in stereo, which keeps the comparison away from the very start of the
        // sound.
        for (size_t i = 1000; i < 1100 && i < pcm->samples.size(); ++i)
            worst = std::max(worst, std::abs(pcm->samples[i] / 32768.0 - signal[i]));
        EXPECT_LT(worst, c.tolerance) << c.name;
    }
}

// One Ogg page whose first packet opens an Opus stream (and then stops).
std::vector<uint8_t> opusLikeOgg() {
    // The capture pattern, version 0, and the flag that marks the first page of a stream.
    std::vector<uint8_t> page = {'O', 'g', 'g', 'S', 0, 2};
    page.resize(26, 0);                           // granule, serial, sequence, checksum
    page.push_back(1);                            // one segment
    page.push_back(19);                           // of 19 bytes
    // The array has 20 bytes with the literal's own terminator; the insert below copies 19,
    // matching the segment length given above.
    const char head[] = "OpusHead\x01\x02\x38\x01\x80\xBB\0\0\0\0\0";
    page.insert(page.end(), head, head + 19);
    return page;
}

TEST_F(SoundTest, OnlyVorbisIsReadFromOgg) {
    // Other Ogg codecs go to no decoder at all (libsndfile's leak on
    // malformed ones): refused with a message that says why.
    const auto bytes = opusLikeOgg();
    LogCatcher log;
    auto s = Sound::create();
    EXPECT_FALSE(s->loadBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(s->error(), "an Ogg stream that is not Vorbis (only Ogg Vorbis is supported)");
    EXPECT_EQ(log.count("not Vorbis"), 1);
}

TEST_F(SoundTest, ACompressedSoundClaimingAHugeLengthIsMeasuredOnItsHeader) {
    // 200 ms of audio whose header claims days of it. FLAC's stream header
    // is believed (cut at the longest sound kept), so a cap on decoded
    // bytes can refuse it before decoding; vorbisfile checks the last
    // page's position against its packets and tells the truth.
    const auto audio = noise(200, 44100, 2);
    // The longest length kept, in frames, which is where the FLAC claim is cut off.
    const uint64_t cut = static_cast<uint64_t>(kMaxSoundSeconds * 44100);
    // 200 ms at 44100 Hz.
    const uint64_t real = 8820;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // The frame count the probe has to report, not the number written into the file. For Ogg
        // the two differ: the false last position is ignored and the real length comes back.
        uint64_t claimed;
    } cases[] = {
        {"flac", withClaimedFlacLength(encodeSound(audio, 2, 44100, kFlac16), (1ull << 36) - 1), cut},
        {"ogg vorbis", withLastGranule(encodeSound(audio, 2, 44100, kOgg), 1ull << 40), real},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        SoundHeader header;
        std::string error;
        ASSERT_TRUE(probeSoundBytes(c.bytes, header, &error)) << error;
        // The tolerance is 441 frames, or 10 ms, enough for padding at the edges of a lossy codec.
        EXPECT_NEAR(double(header.frames), double(c.claimed), 0.01 * 44100);
        EXPECT_EQ(header.channels, 2);
        // Two channels of 2 bytes: 8820 frames would make 35280 bytes.
        EXPECT_EQ(header.decodedBytes(), header.frames * 2 * sizeof(int16_t));
        // The bytes hold 200 ms: the probe did not decode them to know.
        PcmData pcm;
        EXPECT_TRUE(decodeSoundBytes(c.bytes, pcm).error.empty());
        // The same real length holds for both files, so the false claim neither stretches the
        // decoded sound nor makes decoding fail.
        EXPECT_NEAR(double(pcm.frames()), double(real), 0.01 * 44100);
    }
}

TEST_F(SoundTest, BrokenBytesFailToLoadWithALogLine) {
    const auto good = encodeSound(sine(200, 44100, 1), 1, 44100, kWav16);
    const auto ogg = encodeSound(sine(200, 44100, 1), 1, 44100, kOgg);
    const std::string text = "404 Not Found";
    // The first 44 bytes are the WAV header alone. The format is readable but there are no frames,
    // and that has to count as a failure, not as an empty sound.
    std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 44);
    // Vorbis needs three header packets before any audio, and 60 bytes end before they are
    // complete.
    std::vector<uint8_t> oggHead(ogg.begin(), ogg.begin() + 60);
    struct Case { const char* name; std::vector<uint8_t> bytes; } cases[] = {
        {"empty", {}},
        {"text", std::vector<uint8_t>(text.begin(), text.end())},
        {"wav cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"wav without samples", headerOnly},
        {"ogg cut inside the headers", oggHead},
        {"ogg that is not vorbis", opusLikeOgg()},
    };
    for (const auto& c : cases) {
        // A fresh catcher for each case, so the count of one below belongs to this input alone.
        LogCatcher log;
        auto s = Sound::create();
        // For the empty case data() may be null, with size 0.
        EXPECT_FALSE(s->loadBytes(c.bytes.data(), c.bytes.size())) << c.name;
        EXPECT_TRUE(s->failed()) << c.name;
        EXPECT_FALSE(s->error().empty()) << c.name;
        // Counted before fromBytes() below handles the same bytes again and could add to the log.
        EXPECT_EQ(log.count("Sound: load failed"), 1) << c.name;
        EXPECT_EQ(s->play(), nullptr) << c.name;
        EXPECT_EQ(Sound::fromBytes(c.bytes.data(), c.bytes.size()), nullptr) << c.name;
    }
}

TEST_F(SoundTest, DamagedBytesNeverCrash) {
    LogCatcher quiet;
    // The fixed seed gives the same damage on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int format : {kWav16, kOgg}) {
        const auto good = encodeSound(sine(300, 22050, 2), 2, 22050, format);
        for (int round = 0; round < 60; ++round) {
            auto bad = good;
            // Up to six bytes anywhere are overwritten, headers included; a position may be hit
            // twice or get its old value back.
            for (int k = 0; k < 6; ++k) bad[rng() % bad.size()] = uint8_t(rng());
            // Cuts off less than half of the bytes, possibly none, so there is always input left
            // to parse.
            bad.resize(bad.size() - rng() % (bad.size() / 2));
            auto s = Sound::create();
            if (s->loadBytes(bad.data(), bad.size())) {
                // Damaged bytes may still load, but then there must be something to play and the
                // length must stay within bounds: a corrupt header may not turn 300 ms into hours.
                EXPECT_GT(s->pcm()->frames(), 0u);
                EXPECT_LT(s->length(), 20 * 60 * 1000.0);
            } else {
                EXPECT_FALSE(s->error().empty());
            }
        }
    }
}

TEST_F(SoundTest, PositionAndCompletionFollowTheManualClock) {
    struct Case {
        // completeAt is the clock time from play() to the event: the number of plays times the
        // length after the start offset. From 250 ms with two plays that is 2 x (1000 - 250) =
        // 1500.
        double lengthMs; int rate; double startMs; int loops; double completeAt;
    } cases[] = {
        {1000, 44100, 0, 0, 1000},   // 0 and 1 both play once
        {1000, 44100, 0, 1, 1000},
        {1000, 44100, 0, 3, 3000},
        {1000, 22050, 0, 2, 2000},   // resampled
        {1000, 48000, 250, 2, 1500}, // each play from 250 ms
    };
    for (const auto& c : cases) {
        auto s = level(c.lengthMs, 1000, c.rate);
        auto ch = s->play(c.startMs, c.loops);
        ASSERT_TRUE(ch);
        int completions = 0;
        ch->addEventListener(ev::SOUND_COMPLETE, [&](Event& e) {
            ++completions;
            EXPECT_EQ(e.target(), ch.get());
        });
        // The position begins at the start offset, before any audio has been mixed.
        EXPECT_DOUBLE_EQ(ch->position(), c.startMs);
        runtime.advance(500);
        EXPECT_NEAR(ch->position(), c.startMs + 500, 0.05);
        // Stops 40 ms short of the end. For completeAt 1500 this advances 960 ms after the first
        // 500, to 1460.
        runtime.advance(int64_t(c.completeAt) - 500 - 40);
        EXPECT_EQ(completions, 0) << c.loops;
        EXPECT_TRUE(ch->playing());
        EXPECT_NEAR(ch->position(), c.startMs + c.completeAt - 40, 0.05);
        runtime.advance(40);
        EXPECT_EQ(completions, 1) << c.lengthMs << " " << c.loops;
        EXPECT_FALSE(ch->playing());
        // The position runs on across loops instead of jumping back: 250 + 1500 = 1750 for the
        // last case, although the sound is only 1000 ms long.
        const double final = c.startMs + c.completeAt;
        EXPECT_NEAR(ch->position(), final, 0.05);
        // Another second shows that the event does not come twice and the position stays put.
        runtime.advance(1000);
        EXPECT_EQ(completions, 1);
        EXPECT_NEAR(ch->position(), final, 0.05);
    }
}

TEST_F(SoundTest, ChannelVolumeAndPanReachTheOutput) {
    auto s = level(1000);
    SoundSystem::current()->nullSink()->setCapture(true);
    SoundTransform t{0.5, 0.5};
    auto ch = s->play(0, 1, &t);
    ASSERT_TRUE(ch);
    EXPECT_EQ(ch->soundTransform(), t);
    runtime.advance(10);
    auto& out = sink().captured();
    // 10 ms is 441 frames, or 882 floats, so index 100 (left of frame 50) and 101 (its right)
    // exist.
    ASSERT_GE(out.size(), 200u);
    // The level 0.5 at volume 0.5 gives 0.25 on the right. Pan 0.5 halves the far side, so the
    // left gets 0.125.
    EXPECT_NEAR(out[100], 0.125f, 1e-4);
    EXPECT_NEAR(out[101], 0.25f, 1e-4);
    EXPECT_NEAR(ch->leftPeak(), 0.125, 1e-4);

    ch->setSoundTransform({1, -1});
    SoundMixer::setSoundTransform({0.5, 0});
    EXPECT_EQ(SoundMixer::soundTransform(), (SoundTransform{0.5, 0}));
    // Drops what was mixed with the old transforms, so the indices below refer to audio made after
    // the change.
    sink().clearCaptured();
    runtime.advance(10);
    // 0.5 x 1 x the global 0.5 on the left; full left pan silences the right.
    EXPECT_NEAR(sink().captured()[100], 0.25f, 1e-4);
    EXPECT_EQ(sink().captured()[101], 0.0f);
}

TEST_F(SoundTest, StopAndStopAllGiveNoCompletion) {
    auto s = level(1000);
    auto a = s->play();
    auto b = s->play();
    auto c = s->play();
    int completions = 0;
    for (auto* ch : {a.get(), b.get(), c.get()})
        ch->addEventListener(ev::SOUND_COMPLETE, [&](Event&) { ++completions; });
    runtime.advance(300);
    a->stop();
    EXPECT_FALSE(a->playing());
    EXPECT_NEAR(a->position(), 300, 0.05);
    a->stop();  // twice is harmless
    EXPECT_EQ(SoundMixer::channelsPlaying(), 2);
    runtime.advance(100);
    EXPECT_NEAR(a->position(), 300, 0.05);
    SoundMixer::stopAll();
    EXPECT_EQ(SoundMixer::channelsPlaying(), 0);
    // b ran 100 ms longer than a, whose position stayed at 300 from its own stop.
    EXPECT_NEAR(b->position(), 400, 0.05);
    // Far past the 1000 ms where each channel would have ended by itself.
    runtime.advance(2000);
    EXPECT_EQ(completions, 0);
}

TEST_F(SoundTest, ThirtyTwoChannelsAtMost) {
    auto s = level(1000);
    std::vector<std::shared_ptr<SoundChannel>> chans;
    for (int i = 0; i < 32; ++i) {
        chans.push_back(s->play());
        ASSERT_TRUE(chans.back()) << i;
    }
    // At the limit play() gives null; it does not take the slot of a channel already playing.
    EXPECT_EQ(s->play(), nullptr);
    chans[5]->stop();
    // The returned pointer is dropped at once, yet the slot stays taken, as the next call shows.
    EXPECT_TRUE(s->play());
    EXPECT_EQ(s->play(), nullptr);
    runtime.advance(1000);  // all end: the slots come back
    EXPECT_EQ(SoundMixer::channelsPlaying(), 0);
    EXPECT_TRUE(s->play());
}

TEST_F(SoundTest, ChannelsPlayWithoutAnOwnerAndListenersMayPlayOrStop) {
    auto s = level(100);
    std::vector<std::shared_ptr<SoundChannel>> chain;
    int ends = 0;
    // Captures itself by reference so the listener can start the next sound. It must therefore
    // outlive every channel it started, which holds because the clock runs to the end of the chain
    // first.
    std::function<void()> next = [&] {
        auto ch = s->play();
        ch->addEventListener(ev::SOUND_COMPLETE, [&](Event&) {
            ++ends;
            // Starts a sound from inside a completion, so the engine's list of voices changes
            // while it is delivering events. The third end calls stopAll() at the same point
            // instead.
            if (ends < 3) next();
            else SoundMixer::stopAll();
        });
    };
    next();  // nobody keeps the channel: it plays on and completes
    // Three sounds of 100 ms in a row need about 300 ms.
    runtime.advance(1000);
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(SoundMixer::channelsPlaying(), 0);

    // A listener stopping every sound while others complete in the same pump.
    auto x = s->play(), y = s->play();
    int seen = 0;
    x->addEventListener(ev::SOUND_COMPLETE, [&](Event&) { ++seen; SoundMixer::stopAll(); });
    y->addEventListener(ev::SOUND_COMPLETE, [&](Event&) { ++seen; });
    // Both sounds started together and have the same length, so they end in the same pump.
    runtime.advance(200);
    EXPECT_EQ(seen, 2);  // both had ended before the listener ran
}

TEST_F(SoundTest, ChannelsOutliveTheirRuntimeSafely) {
    std::shared_ptr<SoundChannel> kept;
    std::shared_ptr<Sound> s = level(1000);
    {
        // While it lives, the inner runtime is the current one, so play() below uses its engine
        // although the sound was made under the outer one.
        Runtime inner{std::make_unique<ManualClock>()};
        kept = s->play();
        ASSERT_TRUE(kept);
        inner.advance(250);
        EXPECT_EQ(SoundMixer::channelsPlaying(), 1);
    }
    // The inner runtime is gone: its channel stopped where it was.
    EXPECT_FALSE(kept->playing());
    EXPECT_NEAR(kept->position(), 250, 0.05);
    // Calls on a channel whose engine is gone must be harmless, as callers may hold on to it for
    // any length of time.
    kept->stop();
    kept->setSoundTransform({0.1, 0});
    // The outer runtime gets an engine of its own.
    EXPECT_EQ(SoundMixer::channelsPlaying(), 0);
    auto ch = s->play();
    ASSERT_TRUE(ch);
    runtime.advance(100);
    EXPECT_NEAR(ch->position(), 100, 0.05);
}

TEST_F(SoundTest, DeviceThatCannotOpenLeavesTheGameSilentWithOneLine) {
    LogCatcher log;
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(SoundMixer::openAudioDevice());
    // The second attempt fails as well but adds no further line, which the size check below relies
    // on.
    EXPECT_FALSE(SoundMixer::openAudioDevice());
    ::unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.count("audio: cannot open the audio device"), 1);
    // Nothing else changes: sounds play and complete on the clock.
    auto ch = level(200)->play();
    int done = 0;
    ch->addEventListener(ev::SOUND_COMPLETE, [&](Event&) { ++done; });
    runtime.advance(200);
    EXPECT_EQ(done, 1);
}

TEST_F(SoundTest, PlaysOnAnSdlDeviceAndClosesIt) {
    // SDL's dummy driver consumes audio on its own thread like a real device.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const bool opened = SoundMixer::openAudioDevice();
    ::unsetenv("SDL_AUDIODRIVER");
    // Not every SDL build has the dummy driver, so its absence skips the test and does not fail
    // it.
    if (!opened) GTEST_SKIP() << "no SDL dummy audio driver here";
    EXPECT_STREQ(SoundSystem::current()->sink()->name(), "sdl");
    // The temporary Sound is released at the end of this line, so the channel has to keep the
    // samples alive by itself.
    auto ch = level(5000)->play();
    ASSERT_TRUE(ch);
    runtime.advance(1);
    // The first pump fills the ring ahead of the device: 2048 frames.
    EXPECT_GE(ch->position(), 2048 * 1000.0 / 44100 - 0.01);
    // The clock moved only 1 ms but the position is at least 46 ms, because it counts frames mixed
    // into the ring. The upper bound of 8192 frames, about 186 ms, allows for the device thread
    // draining the ring while it is being filled.
    EXPECT_LE(ch->position(), 8192 * 1000.0 / 44100 + 0.01);
    EXPECT_GT(SoundMixer::latencyMs(), 0.0);
    SoundMixer::useNullOutput();  // closes the device; the channel plays on
    EXPECT_STREQ(SoundSystem::current()->sink()->name(), "null");
    EXPECT_TRUE(ch->playing());
}

}  // namespace
}  // namespace rt
