// Sound classes of art movies through the media runtime.
#include <gtest/gtest.h>

#include "../media/SoundTestUtil.h"
#include "ArtTestUtil.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/Runtime.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundDecoder.h"

using namespace arttest;

TEST(ArtSound, SoundClassesPlayAndStopWhenTheMovieUnloads) {
    rt::Runtime runtime(std::make_unique<rt::ManualClock>());
    auto bytes = compileFile(sourcePath("art/test/test.xml"));
    auto m = rt::ArtMovie::load(bytes.data(), bytes.size(), "reeltest.reel");
    ASSERT_TRUE(m);
    auto sound = m->createSound("sndClick");
    ASSERT_TRUE(sound);
    EXPECT_NEAR(sound->length(), 80, 1);
    auto ogg = m->createSound("sndGrunt");
    ASSERT_TRUE(ogg);
    EXPECT_NEAR(ogg->length(), 200, 1);
    auto oggBytes = m->soundBytes("sndGrunt");
    // ASSERT stops the test on a missing or short buffer, since begin() + 4 on the next line would
    // otherwise run past its end.
    ASSERT_TRUE(oggBytes && oggBytes->size() > 4);
    EXPECT_EQ(std::string(oggBytes->begin(), oggBytes->begin() + 4), "OggS");
    EXPECT_FALSE(m->createSound("star"));
    EXPECT_FALSE(m->playSound("nothing"));

    // One pass of this sound lasts about 80 ms, so the channel can still play at 200 ms, with a
    // position past 100, because the second argument repeats it.
    auto looping = m->playSound("sndClick", 0, 1000);
    ASSERT_TRUE(looping);
    // A channel begun straight on the sound object is the caller's own.
    auto own = sound->play(0, 1000);
    ASSERT_TRUE(own);
    runtime.advance(200);
    EXPECT_TRUE(looping->playing());
    EXPECT_GT(looping->position(), 100);
    // Unloading stops the channel that the movie's own playSound began; the one from sound->play
    // goes on, so the test has to stop it by hand.
    m->unload();
    EXPECT_FALSE(looping->playing());
    EXPECT_TRUE(own->playing());
    own->stop();
}

namespace {
// A 16-bit PCM WAV of `frames` silent frames.
rt::art::Bytes silentWav(uint32_t frames, uint16_t channels, uint32_t rate) {
    // 12 bytes of RIFF and WAVE, 24 of the fmt chunk and 8 of the data chunk's head.
    constexpr size_t kHeader = 44;
    // Two bytes a sample: 4410 stereo frames make 4410 * 2 * 2 = 17640 bytes.
    const uint32_t data = frames * channels * 2;
    // The whole file at its size, the header written into its first bytes.
    rt::art::Bytes w(kHeader + data, 0);
    size_t at = 0;
    // WAV numbers are little-endian, so the lowest byte goes first: put(44100, 4), which is
    // 0xAC44, writes 44 AC 00 00.
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) w[at++] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) w[at++] = static_cast<uint8_t>(t[i]);
    };
    // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36 plus the data. The comma
    // operator runs left to right, which keeps the fields in file order.
    tag("RIFF"), put(36 + data, 4), tag("WAVE");
    tag("fmt "), put(16, 4), put(1, 2), put(channels, 2), put(rate, 4), put(rate * channels * 2, 4),
        put(channels * 2, 2), put(16, 2);
    tag("data"), put(data, 4);
    // Both helpers move at along, so a field of the wrong width or a missing one shows here.
    EXPECT_EQ(at, kHeader);
    return w;
}

// A movie of two exported sounds over one WAV and a third over another.
std::shared_ptr<rt::ArtMovie> soundMovie(const rt::art::Limits& limits, const rt::art::Bytes& wav) {
    const std::string manifest =
        "<reel version=\"1\" width=\"100\" height=\"100\" fps=\"24\">"
        "<sound name=\"sndA\" export=\"1\" src=\"snd/a.wav\"/><sound name=\"sndB\" export=\"1\" src=\"snd/a.wav\"/>"
        "<sound name=\"sndC\" export=\"1\" src=\"snd/c.wav\"/></reel>";
    // 441 mono frames at 44100 Hz last 10 ms and decode to 882 bytes, small enough to pass the
    // caps that the tests below set on the other file.
    rt::art::Entries entries{{"snd/a.wav", wav}, {"snd/c.wav", silentWav(441, 1, 44100)}};
    entries[rt::art::kManifestName] = rt::art::Bytes(manifest.begin(), manifest.end());
    rt::art::Bytes zip;
    EXPECT_TRUE(rt::art::writeContainer(entries, zip, nullptr));
    std::string err;
    auto m = rt::ArtMovie::load(zip.data(), zip.size(), "sounds.reel", &err, limits);
    // Null when the load failed: EXPECT lets the function go on, so callers assert on the result.
    EXPECT_TRUE(m) << err;
    return m;
}
}  // namespace

TEST(ArtSound, OneAssetIsDecodedOnceForEverySoundMadeFromIt) {
    rt::Runtime runtime(std::make_unique<rt::ManualClock>());
    auto m = soundMovie({}, silentWav(4410, 2, 44100));
    ASSERT_TRUE(m);
    auto first = m->createSound("sndA");
    auto again = m->createSound("sndA");
    auto other = m->createSound("sndB");
    auto own = m->createSound("sndC");
    ASSERT_TRUE(first && again && other && own);
    EXPECT_NE(first, again) << "each call its own sound object";
    EXPECT_EQ(first->pcm(), again->pcm()) << "two calls of one symbol share the samples";
    EXPECT_EQ(first->pcm(), other->pcm()) << "two symbols over one asset share the samples";
    EXPECT_NE(first->pcm(), own->pcm());
    EXPECT_NEAR(other->length(), 100, 1);
    EXPECT_NEAR(own->length(), 10, 1);
    // Loading new contents into one of them leaves the shared samples alone.
    first->loadPcm(std::vector<int16_t>(44, 0), 1, 44100);
    EXPECT_NEAR(again->length(), 100, 1);
    EXPECT_NEAR(first->length(), 1, 0.1);
}

TEST(ArtSound, ASoundOverTheDecodedCapIsRefusedOnItsHeader) {
    rt::Runtime runtime(std::make_unique<rt::ManualClock>());
    const uint32_t frames = 4410;
    const uint64_t decoded = frames * 2 * sizeof(int16_t);
    struct Case {
        uint64_t cap;
        bool plays;
    };
    // The cap is inclusive: 17640 decoded bytes play under a cap of 17640 and are refused under
    // 17639.
    for (const Case c : {Case{decoded, true}, Case{decoded - 1, false}}) {
        SCOPED_TRACE(c.cap);
        rt::art::Limits limits;
        limits.maxSoundBytes = c.cap;
        LogCapture log;
        auto m = soundMovie(limits, silentWav(frames, 2, 44100));
        ASSERT_TRUE(m);
        EXPECT_EQ(static_cast<bool>(m->createSound("sndA")), c.plays);
        EXPECT_EQ(static_cast<bool>(m->createSound("sndB")), c.plays);
        EXPECT_EQ(static_cast<bool>(m->playSound("sndA")), c.plays);
        EXPECT_TRUE(m->createSound("sndC")) << "another sound under the cap still decodes";
        const std::string refusal = "symbol \"sndA\": sound snd/a.wav: its " + std::to_string(decoded) +
                                    " decoded bytes would pass the cap of " + std::to_string(c.cap) +
                                    " bytes for one sound; not decoded";
        // sndA was asked for twice above, by createSound and by playSound, yet it is reported
        // once; sndB shares the file and still gets a report of its own.
        EXPECT_EQ(log.count(refusal), c.plays ? 0 : 1) << "reported once per symbol";
        EXPECT_EQ(log.count("symbol \"sndB\": sound snd/a.wav: its"), c.plays ? 0 : 1);
        EXPECT_EQ(log.count("Sound: "), 0) << "a refused sound never reaches the decoder";
    }
}

TEST(ArtSound, ACompressedSoundClaimingAHugeLengthIsRefusedUndecoded) {
    // 200 ms of FLAC whose header claims days: the cap refuses it on the
    // header's (cut) length, and the decoder never sees it.
    rt::Runtime runtime(std::make_unique<rt::ManualClock>());
    const auto flac = rt::testing::encodeSound(rt::testing::noise(200, 44100, 2), 2, 44100, rt::testing::kFlac16);
    // 2^36 - 1 is the most the 36-bit sample count in a FLAC header can hold, about 18 days at
    // 44100 Hz.
    const auto claiming = rt::testing::withClaimedFlacLength(flac, (1ull << 36) - 1);
    ASSERT_FALSE(claiming.empty());
    // The length is cut to kMaxSoundSeconds before it is turned into bytes, at four bytes per
    // stereo frame, and the message names that cut size.
    const uint64_t decoded = static_cast<uint64_t>(rt::kMaxSoundSeconds * 44100) * 2 * sizeof(int16_t);
    // If the cut length fitted under the cap, the refusal below would have no cause, so the
    // constants are checked first.
    ASSERT_GT(decoded, rt::art::kMaxDecodedSoundBytes);
    LogCapture log;
    auto m = soundMovie({}, claiming);
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->createSound("sndA"));
    EXPECT_EQ(log.count("symbol \"sndA\": sound snd/a.wav: its " + std::to_string(decoded) +
                        " decoded bytes would pass the cap of " + std::to_string(rt::art::kMaxDecodedSoundBytes) +
                        " bytes for one sound; not decoded"),
              1);
    EXPECT_EQ(log.count("Sound: "), 0) << "refused before decoding";
    auto honest = soundMovie({}, flac);
    ASSERT_TRUE(honest);
    auto sound = honest->createSound("sndA");
    ASSERT_TRUE(sound) << "told truthfully, the same audio plays";
    EXPECT_NEAR(sound->length(), 200, 1);
}
