// Sounds that play while their bytes still arrive.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Runtime.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundSystem.h"
#include "SoundTestUtil.h"

namespace rt {
namespace {

using namespace rt::testing;

// The clock is manual, so playback time moves only through runtime.advance() and positions can be
// compared with fixed numbers.
class SoundStreamTest : public ::testing::Test {
protected:
    Runtime runtime{std::make_unique<ManualClock>()};
};

// Keeps the order of a sound's load events and the byte count of each progress event. The
// listeners capture this, so the recorder must stay in place for as long as the sound can dispatch
// to it.
struct Recorder {
    std::vector<std::string> events;
    std::vector<double> progress;
    void attach(Sound& s) {
        for (const char* t : {ev::OPEN, ev::PROGRESS, ev::COMPLETE, ev::IO_ERROR})
            s.addEventListener(t, [this](Event& e) {
                events.push_back(e.type());
                // The cast gives null for events of other types, so only progress events add a
                // byte count.
                if (auto* p = dynamic_cast<ProgressEvent*>(&e)) progress.push_back(p->bytesLoaded);
            });
    }
};

TEST_F(SoundStreamTest, PlaysWhileBytesArriveAndWaitsWhenItCatchesUp) {
    for (int format : {kWav16, kOgg}) {
        const auto bytes = encodeSound(noise(2000, 44100, 1), 1, 44100, format);
        auto s = Sound::create();
        Recorder rec;
        rec.attach(*s);
        s->beginStream(double(bytes.size()));
        EXPECT_TRUE(s->isLoading());
        EXPECT_EQ(s->bytesTotal(), double(bytes.size()));

        // A channel may start before any byte is in: it waits.
        auto ch = s->play();
        ASSERT_TRUE(ch);
        runtime.advance(100);
        EXPECT_EQ(ch->position(), 0.0);
        EXPECT_TRUE(s->isBuffering());

        // About 40% arrives in small pieces.
        const size_t part = bytes.size() * 2 / 5;
        // The last piece is shorter when part is no multiple of 1000: 70577 bytes would go in as
        // 70 full pieces and one of 577.
        for (size_t at = 0; at < part; at += 1000)
            s->appendBytes(bytes.data() + at, std::min<size_t>(1000, part - at));
        EXPECT_EQ(s->bytesLoaded(), double(part));
        const double have = s->length();
        // 40% of 2000 ms is about 800 ms. The range is wide because compressed bytes do not map
        // evenly onto time, and a decoder can only hand out what it has complete.
        EXPECT_GT(have, 300.0) << format;
        EXPECT_LT(have, 900.0) << format;

        int completions = 0;
        ch->addEventListener(ev::SOUND_COMPLETE, [&](Event&) { ++completions; });
        // 1500 ms is more than the 900 ms allowed above, so the channel is sure to run out of data
        // here.
        runtime.advance(1500);
        // It played what there was and now waits at the end of the data.
        EXPECT_NEAR(ch->position(), have, 1.0) << format;
        EXPECT_TRUE(ch->playing());
        EXPECT_TRUE(s->isBuffering());
        EXPECT_EQ(completions, 0);

        // The rest goes in as one large piece, so the decoder has to carry on from wherever the
        // small pieces left it.
        s->appendBytes(bytes.data() + part, bytes.size() - part);
        s->endStream();
        EXPECT_FALSE(s->isLoading());
        EXPECT_FALSE(s->isBuffering());
        EXPECT_NEAR(s->length(), 2000.0, 1.0) << format;
        // Decoding in pieces gives the very samples of decoding at once.
        auto whole = Sound::fromBytes(bytes.data(), bytes.size());
        ASSERT_TRUE(whole);
        EXPECT_EQ(s->pcm()->samples, whole->pcm()->samples) << format;
        // Only the unplayed remainder is still due, since the time spent waiting did not move the
        // position. With 800 ms played that is 1200 ms; the extra 30 ms covers the fraction lost
        // in the cast and the rounding to mixed blocks.
        runtime.advance(int64_t(2000 - have) + 30);
        EXPECT_EQ(completions, 1) << format;
        EXPECT_NEAR(ch->position(), 2000.0, 1.0);

        ASSERT_GE(rec.events.size(), 3u);
        EXPECT_EQ(rec.events.front(), ev::OPEN);
        EXPECT_EQ(rec.events.back(), ev::COMPLETE);
        EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), std::string(ev::IO_ERROR)), 0);
        // Equal neighbours pass too: the byte count may stand still between two events but never
        // go back.
        EXPECT_TRUE(std::is_sorted(rec.progress.begin(), rec.progress.end()));
        EXPECT_EQ(rec.progress.back(), double(bytes.size()));
    }
}

TEST_F(SoundStreamTest, BytesThatAreNotASoundFailAtTheEnd) {
    LogCatcher log;
    auto s = Sound::create();
    Recorder rec;
    rec.attach(*s);
    s->beginStream();
    // Started before the first byte, while nothing yet shows that the data is bad, so play() still
    // gives a channel.
    auto ch = s->play();
    const std::string junk(5000, 'x');
    s->appendBytes(reinterpret_cast<const uint8_t*>(junk.data()), junk.size());
    s->endStream();
    EXPECT_TRUE(s->failed());
    EXPECT_EQ(rec.events.back(), ev::IO_ERROR);
    EXPECT_EQ(log.count("Sound: load failed"), 1);
    // The waiting channel ends rather than waiting for ever.
    int done = 0;
    // Attached only after endStream() and still called, because the completion is delivered while
    // the clock advances and not from inside endStream().
    ch->addEventListener(ev::SOUND_COMPLETE, [&](Event&) { ++done; });
    runtime.advance(50);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(s->play(), nullptr);
}

TEST_F(SoundStreamTest, AFailedDownloadKeepsWhatArrived) {
    LogCatcher log;
    const auto bytes = encodeSound(sine(1000, 22050, 2), 2, 22050, kWav16);
    auto s = Sound::create();
    Recorder rec;
    rec.attach(*s);
    s->beginStream(double(bytes.size()));
    // Half of one second: the WAV header takes well under a millisecond's worth of bytes, so about
    // 500 ms can be decoded.
    s->appendBytes(bytes.data(), bytes.size() / 2);
    s->failStream("connection reset");
    EXPECT_EQ(rec.events.back(), ev::IO_ERROR);
    EXPECT_EQ(log.count("connection reset"), 1);
    EXPECT_NEAR(s->length(), 500.0, 5.0);
    // Unlike bytes that never decoded, a partly loaded sound stays playable after the failure.
    // What arrived counts as the whole sound, so the channel completes at about 500 ms instead of
    // waiting for more.
    auto ch = s->play();
    ASSERT_TRUE(ch);
    int done = 0;
    ch->addEventListener(ev::SOUND_COMPLETE, [&](Event&) { ++done; });
    runtime.advance(600);
    EXPECT_EQ(done, 1);
}

TEST_F(SoundStreamTest, DestroyingALoadingSoundEndsItsChannels) {
    auto s = Sound::create();
    s->beginStream();
    auto ch = s->play();
    int done = 0;
    ch->addEventListener(ev::SOUND_COMPLETE, [&](Event&) { ++done; });
    runtime.advance(50);
    // No byte ever came, so the channel cannot end by playing out; it has to be released by the
    // sound going away.
    s.reset();
    runtime.advance(50);
    EXPECT_EQ(done, 1);
}

TEST_F(SoundStreamTest, LoadsThroughTheInstalledFetcher) {
    const auto bytes = encodeSound(sine(300, 44100, 1), 1, 44100, kWav16);
    int cancelled = 0;
    std::string asked;
    Sound::setFetcher([&](const std::string& url, std::shared_ptr<Sound> into) {
        asked = url;
        // A weak reference keeps the pending delivery from holding the sound alive; if the sound
        // is gone by then, the post does nothing.
        std::weak_ptr<Sound> weak = into;
        // The bytes come later, on the loop, as a download's would.
        runtime.post([weak, &bytes] {
            if (auto s = weak.lock()) {
                // The total is set before the bytes go in, as a download learns its size from the
                // response and not when load() is called.
                s->setBytesTotal(double(bytes.size()));
                s->appendBytes(bytes.data(), bytes.size());
                s->endStream();
            }
        });
        // The returned function is what the sound calls to cancel. Here it only counts, so the
        // posted delivery still runs after a cancel.
        return std::function<void()>([&] { ++cancelled; });
    });
    auto s = Sound::create();
    Recorder rec;
    rec.attach(*s);
    s->load("http://example.invalid/moo.wav");
    EXPECT_EQ(asked, "http://example.invalid/moo.wav");
    EXPECT_TRUE(s->isLoading());
    runtime.advance(1);
    EXPECT_EQ(rec.events.back(), ev::COMPLETE);
    EXPECT_NEAR(s->length(), 300.0, 0.1);
    // A load that finished by itself must not call the cancel function.
    EXPECT_EQ(cancelled, 0);

    // close() during a load cancels it and says nothing more.
    auto t = Sound::create();
    Recorder rec2;
    rec2.attach(*t);
    t->load("http://example.invalid/oink.wav");
    t->close();
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(t->isLoading());
    runtime.advance(1);  // the posted delivery finds the load closed
    // The sound is still alive, so the delivery did reach it: appendBytes() and endStream() after
    // close() must have no effect.
    EXPECT_EQ(std::count(rec2.events.begin(), rec2.events.end(), std::string(ev::COMPLETE)), 0);

    // The fetcher is shared by all sounds and captures locals of this test by reference, so it
    // must be removed before they go out of scope.
    Sound::setFetcher(nullptr);
}

TEST_F(SoundStreamTest, LoadsFilesThroughThePlatformDataLoader) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(HOGPILE_BINARY_DIR) / "sound_url_test";
    fs::create_directories(dir);
    const auto bytes = encodeSound(noise(400, 22050, 2), 2, 22050, kOgg);
    {
        // The inner scope closes the stream, so the whole file is on disk before the load starts.
        std::ofstream out(dir / "grunt.ogg", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    LogCatcher log;
    struct Case { std::string url; bool ok; } cases[] = {
        {"file://" + (dir / "grunt.ogg").string(), true},
        {"file://" + (dir / "missing.ogg").string(), false},
    };
    for (const auto& c : cases) {
        auto s = Sound::create();
        Recorder rec;
        rec.attach(*s);
        s->load(c.url);
        // The loader is polled from the loop; a local file needs no waiting.
        for (int turn = 0; turn < 2000 && s->isLoading(); ++turn) runtime.runOnce();
        // If the 2000 turns run out with the load unfinished, this fails the test instead of
        // letting it hang.
        EXPECT_FALSE(s->isLoading()) << c.url;
        EXPECT_EQ(rec.events.back(), c.ok ? ev::COMPLETE : ev::IO_ERROR) << c.url;
        if (c.ok) {
            EXPECT_NEAR(s->length(), 400.0, 1.0);
            EXPECT_EQ(s->bytesLoaded(), double(bytes.size()));
            EXPECT_TRUE(s->play());
        } else {
            EXPECT_TRUE(s->failed());
            // The log is shared by both cases, so a count of one also shows that the good file
            // logged no failure.
            EXPECT_EQ(log.count("Sound: load failed"), 1);
            // rfind() with position 0 can only match at the very start, which makes this a prefix
            // check.
            EXPECT_EQ(s->error().rfind("Error #2032", 0), 0u) << s->error();
        }
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace rt
