// Sound classes of art movies through the media runtime.
#include <gtest/gtest.h>

#include "ArtTestUtil.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/Runtime.h"
#include "platform/media/Sound.h"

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
    ASSERT_TRUE(oggBytes && oggBytes->size() > 4);
    EXPECT_EQ(std::string(oggBytes->begin(), oggBytes->begin() + 4), "OggS");
    EXPECT_FALSE(m->createSound("star"));
    EXPECT_FALSE(m->playSound("nothing"));

    auto looping = m->playSound("sndClick", 0, 1000);
    ASSERT_TRUE(looping);
    // A channel begun straight on the sound object is the caller's own.
    auto own = sound->play(0, 1000);
    ASSERT_TRUE(own);
    runtime.advance(200);
    EXPECT_TRUE(looping->playing());
    EXPECT_GT(looping->position(), 100);
    m->unload();
    EXPECT_FALSE(looping->playing());
    EXPECT_TRUE(own->playing());
    own->stop();
}
