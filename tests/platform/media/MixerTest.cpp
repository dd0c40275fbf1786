#include "platform/media/Mixer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rt {
namespace {

std::shared_ptr<PcmData> constant(int16_t left, int16_t right, int channels, size_t frames,
                                  int rate = Mixer::kRate) {
    auto p = std::make_shared<PcmData>();
    p->channels = channels;
    p->rate = rate;
    for (size_t i = 0; i < frames; ++i) {
        p->samples.push_back(left);
        if (channels == 2) p->samples.push_back(right);
    }
    p->complete = true;
    return p;
}

std::vector<float> mixFrames(Mixer& m, int frames, std::vector<Mixer::Finished>* done = nullptr) {
    std::vector<float> out(2 * size_t(frames), 99.0f);
    m.mix(out.data(), frames, done);
    return out;
}

TEST(Mixer, VolumeAndPanOnAKnownSignal) {
    // Mono 0.5 (16384/32768) through channel and global transforms.
    struct Case {
        SoundTransform channel, global;
        float left, right;
    } cases[] = {
        {{1, 0}, {1, 0}, 0.5f, 0.5f},
        {{0.5, 0}, {1, 0}, 0.25f, 0.25f},
        {{1, 1}, {1, 0}, 0.0f, 0.5f},        // full right: left silent
        {{1, -1}, {1, 0}, 0.5f, 0.0f},
        {{1, 0.5}, {1, 0}, 0.25f, 0.5f},     // the far side falls linearly
        {{1, -0.25}, {1, 0}, 0.5f, 0.375f},
        {{0.5, 0.5}, {0.5, 0}, 0.0625f, 0.125f},
        {{1, 0}, {1, -0.5}, 0.5f, 0.25f},    // global pan
        {{1, 0.5}, {1, -0.5}, 0.25f, 0.25f},
        {{-1, 0}, {1, 0}, 0.0f, 0.0f},       // negative volume is silence
        {{1, 3}, {1, 0}, 0.0f, 0.5f},        // pan beyond the range acts as full
        {{1.5, 0}, {1, 0}, 0.75f, 0.75f},
        {{INFINITY, 0}, {1, 0}, 0.0f, 0.0f},  // volumes that are no number are silence
        {{NAN, 0}, {1, 0}, 0.0f, 0.0f},
        {{1, 0}, {INFINITY, 0}, 0.0f, 0.0f},
        {{1, NAN}, {1, 0}, 0.5f, 0.5f},       // a pan that is no number is the centre
    };
    for (const auto& c : cases) {
        Mixer m;
        m.setGlobal(c.global);
        ASSERT_NE(m.add(constant(16384, 0, 1, 1000), 0, 1, c.channel), 0u);
        auto out = mixFrames(m, 100);
        EXPECT_NEAR(out[20], c.left, 1e-4) << c.channel.volume << "/" << c.channel.pan << " g " << c.global.pan;
        EXPECT_NEAR(out[21], c.right, 1e-4) << c.channel.volume << "/" << c.channel.pan << " g " << c.global.pan;
    }
}

TEST(Mixer, StereoKeepsSidesSumsVoicesAndClips) {
    Mixer m;
    m.add(constant(16384, -8192, 2, 1000), 0, 1, {1, 0.5});
    auto out = mixFrames(m, 10);
    EXPECT_NEAR(out[0], 0.25f, 1e-4);
    EXPECT_NEAR(out[1], -0.25f, 1e-4);

    Mixer sum;
    sum.add(constant(16384, 0, 1, 1000), 0, 1, {1, 0});
    sum.add(constant(8192, 0, 1, 1000), 0, 1, {1, 0});
    EXPECT_NEAR(mixFrames(sum, 10)[4], 0.75f, 1e-4);
    sum.add(constant(16384, 0, 1, 1000), 0, 1, {1, 0});
    EXPECT_FLOAT_EQ(mixFrames(sum, 10)[4], 1.0f);  // 1.25 clipped
}

TEST(Mixer, ResamplesOtherRatesByInterpolation) {
    // A ramp at 22050 Hz: every other output frame falls between two samples.
    auto p = std::make_shared<PcmData>();
    p->rate = 22050;
    for (int i = 0; i < 100; ++i) p->samples.push_back(int16_t(i * 100));
    p->complete = true;
    Mixer m;
    m.add(p, 0, 1, {});
    std::vector<Mixer::Finished> done;
    auto out = mixFrames(m, 200, &done);
    EXPECT_NEAR(out[2 * 10], 500 / 32768.0f, 1e-5);  // sample 5
    EXPECT_NEAR(out[2 * 11], 550 / 32768.0f, 1e-5);  // halfway between 5 and 6
    ASSERT_EQ(done.size(), 1u);                       // 100 frames at half rate = 200 out
    EXPECT_NEAR(done[0].positionMs, 100 * 1000.0 / 22050, 1e-6);

    // 48 kHz into 44.1 kHz: the length in time is kept.
    Mixer m2;
    m2.add(constant(1000, 0, 1, 48000, 48000), 0, 1, {});
    done.clear();
    mixFrames(m2, 44099, &done);
    EXPECT_TRUE(done.empty());
    mixFrames(m2, 2, &done);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_NEAR(done[0].positionMs, 1000.0, 1e-6);
}

TEST(Mixer, LoopsStartOffsetsAndEnds) {
    struct Case {
        size_t frames; double startMs; int64_t plays; int mixFrames; bool finished; double posMs;
    } cases[] = {
        {441, 0, 1, 440, false, 440 * 1000.0 / 44100},
        {441, 0, 1, 441, true, 10.0},              // ends on the last frame exactly
        {441, 0, 3, 1323, true, 30.0},             // position counts across loops
        {441, 0, 3, 1000, false, 1000 * 1000.0 / 44100},
        {441, 5, 2, 441, true, 15.0},              // each play from 5 ms: 2 x 220.5 frames
        {441, 20, 1000000, 10, true, 20.0},        // start beyond the end: over at once, no spin
        {0, 0, 5, 10, true, 0.0},                  // empty sound
    };
    for (const auto& c : cases) {
        Mixer m;
        auto id = m.add(constant(100, 0, 1, c.frames), c.startMs, c.plays, {});
        std::vector<Mixer::Finished> done;
        mixFrames(m, c.mixFrames, &done);
        EXPECT_EQ(!done.empty(), c.finished) << c.frames << " " << c.startMs << " " << c.plays;
        const double pos = done.empty() ? m.voice(id)->positionMs() : done[0].positionMs;
        EXPECT_NEAR(pos, c.posMs, 0.03) << c.frames << " " << c.startMs << " " << c.plays;
        EXPECT_EQ(m.voiceCount(), c.finished ? 0u : 1u);
    }
}

TEST(Mixer, StartsThatAreNoUsableNumberStillEnd) {
    // From the start for NaN, beyond the end for the endless and the huge:
    // never a frame index out of range, never a voice that hangs.
    struct Case {
        double startMs;
        bool finished;
    } cases[] = {{NAN, false}, {-INFINITY, false}, {INFINITY, true}, {1e300, true}};
    for (const auto& c : cases) {
        Mixer m;
        auto id = m.add(constant(16384, 0, 1, 441), c.startMs, 1, {});
        std::vector<Mixer::Finished> done;
        auto out = mixFrames(m, 10, &done);
        EXPECT_EQ(!done.empty(), c.finished) << c.startMs;
        const double pos = done.empty() ? m.voice(id)->positionMs() : done[0].positionMs;
        EXPECT_TRUE(std::isfinite(pos)) << c.startMs;
        EXPECT_NEAR(out[0], c.finished ? 0.0f : 0.5f, 1e-4) << c.startMs;
    }
}

TEST(Mixer, SilenceAfterTheEndWithinABlock) {
    Mixer m;
    m.add(constant(16384, 0, 1, 10), 0, 1, {});
    auto out = mixFrames(m, 20);
    EXPECT_NEAR(out[2 * 9], 0.5f, 1e-4);
    EXPECT_EQ(out[2 * 10], 0.0f);
    EXPECT_EQ(out[2 * 19 + 1], 0.0f);
}

TEST(Mixer, WaitsForDataStillArriving) {
    auto p = std::make_shared<PcmData>();
    p->samples.assign(100, 16384);
    Mixer m;
    auto id = m.add(p, 0, 1, {});
    std::vector<Mixer::Finished> done;
    auto out = mixFrames(m, 150, &done);
    EXPECT_TRUE(done.empty());
    EXPECT_TRUE(m.voice(id)->waiting);
    EXPECT_EQ(out[2 * 120], 0.0f);
    EXPECT_NEAR(m.voice(id)->positionMs(), 100 * 1000.0 / 44100, 1e-9);
    p->samples.resize(200, 8192);
    out = mixFrames(m, 50, &done);
    EXPECT_NEAR(out[0], 0.25f, 1e-4);  // picks up exactly where the data stopped
    EXPECT_FALSE(m.voice(id)->waiting);
    p->complete = true;
    mixFrames(m, 60, &done);
    ASSERT_EQ(done.size(), 1u);
}

TEST(Mixer, VoiceCapAndPeaks) {
    Mixer m;
    auto p = constant(100, 0, 1, 1000);
    std::vector<Mixer::VoiceId> ids;
    for (int i = 0; i < Mixer::kMaxVoices; ++i) ids.push_back(m.add(p, 0, 1, {}));
    for (auto id : ids) EXPECT_NE(id, 0u);
    EXPECT_EQ(m.add(p, 0, 1, {}), 0u);
    m.remove(ids[3]);
    EXPECT_NE(m.add(p, 0, 1, {}), 0u);
    EXPECT_EQ(m.add(nullptr, 0, 1, {}), 0u);

    Mixer peaks;
    auto id = peaks.add(constant(16384, 0, 1, 1000), 0, 1, {1, 0.5});
    mixFrames(peaks, 64);
    EXPECT_NEAR(peaks.voice(id)->peakLeft, 0.25, 1e-4);
    EXPECT_NEAR(peaks.voice(id)->peakRight, 0.5, 1e-4);
}

}  // namespace
}  // namespace rt
