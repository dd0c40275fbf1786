/*
 * Checks a ring buffer of stereo float frames, and a sink whose demand follows the clock value
 * passed in. Both count frames, while the buffers hold two floats for each.
 */
#include "platform/media/AudioSink.h"

#include <gtest/gtest.h>

namespace rt {
namespace {

// Frame i holds from + i on the left and its negative on the right, so a shifted frame or swapped
// side shows.
std::vector<float> frames(float from, size_t n) {
    std::vector<float> v;
    for (size_t i = 0; i < n; ++i) {
        v.push_back(from + float(i));
        v.push_back(-(from + float(i)));
    }
    return v;
}

TEST(AudioRing, WrapsRefusesOverflowAndFillsUnderrunWithSilence) {
    AudioRing ring(6);  // rounded up to 8
    EXPECT_EQ(ring.capacity(), 8u);
    EXPECT_EQ(ring.write(frames(0, 5).data(), 5), 5u);
    std::vector<float> out(2 * 4);
    EXPECT_EQ(ring.read(out.data(), 4), 4u);
    EXPECT_EQ(out[6], 3.0f);
    EXPECT_EQ(out[7], -3.0f);
    // 1 queued; 7 more fit, across the end of the storage.
    EXPECT_EQ(ring.write(frames(10, 9).data(), 9), 7u);
    EXPECT_EQ(ring.queued(), 8u);
    // Prefilled with 99 so the zeros below must come from read().
    out.assign(2 * 10, 99.0f);
    EXPECT_EQ(ring.read(out.data(), 10), 8u);
    EXPECT_EQ(out[0], 4.0f);
    EXPECT_EQ(out[2], 10.0f);
    EXPECT_EQ(out[2 * 7], 16.0f);
    EXPECT_EQ(out[2 * 8], 0.0f);  // underrun: silence
    EXPECT_EQ(out[2 * 9 + 1], 0.0f);
    EXPECT_EQ(ring.queued(), 0u);
}

TEST(NullSink, WantsWhatTheClockHasMovedAndCanCapture) {
    NullSink sink(1000);
    EXPECT_EQ(sink.framesWanted(1000), 0);
    EXPECT_EQ(sink.framesWanted(1010), 441);
    sink.skip(441);
    EXPECT_EQ(sink.framesWanted(1010), 0);
    EXPECT_EQ(sink.framesWanted(2000), 44100 - 441);
    sink.setCapture(true);
    const auto f = frames(1, 3);
    sink.write(f.data(), 3);
    sink.skip(2);
    // Three written and two skipped frames make 10 floats; the 441 skipped before capture are
    // absent.
    ASSERT_EQ(sink.captured().size(), 10u);
    EXPECT_EQ(sink.captured()[4], 3.0f);
    EXPECT_EQ(sink.captured()[8], 0.0f);
    EXPECT_EQ(sink.framesConsumed(), 441 + 5);
}

}  // namespace
}  // namespace rt
