// The splash sequence on the manual clock over install folders of the
// test's own (pictures present, missing, broken, late; a movie with and
// without its splash), the skip, the hand-over once, and the barker.
#include <fstream>

#include "ShellFixture.h"
#include "mKit/mCompLayer.h"
#include "platform/media/Sound.h"
#include "tools/movie/MovieController10.h"

namespace shelltest {
namespace {

class Splash : public ShellTest {
protected:
    // An install folder with the given files in branding/: each name maps
    // to a file of the build to copy, or to "broken" for bytes that are no
    // picture and no movie.
    void useBranding(const std::vector<std::pair<std::string, std::string>>& files) {
        useInstallWithout({});
        const fs::path branding = rt::AppFolders::install() / "branding";
        fs::create_directories(branding);
        for (auto& [name, from] : files) {
            if (from == "broken")
                std::ofstream(branding / name) << "this is not a picture";
            else
                fs::copy_file(from, branding / name, fs::copy_options::overwrite_existing);
        }
    }
    static std::string picture() { return (besideBinary() / "branding" / "splash1.png").string(); }
    static std::string movie() { return (besideBinary() / "branding" / "splash2.reel").string(); }
    // A movie file without "SplashMc": the program's own.
    static std::string otherMovie() { return (besideBinary() / "program.reel").string(); }

    std::shared_ptr<Hogpile> started() {
        auto a = launch();
        EXPECT_TRUE(pumpUntil([&] { return a->m_showingSplash || a->welc != nullptr; })) << "nothing came";
        return a;
    }
    // Advances the clock in steps of 1 ms for a time, pumping file loads.
    void run(int ms) {
        for (int t = 0; t < ms; ++t) {
            runtime->advance(1);
            ::poll(nullptr, 0, 0);
        }
    }
    static bool isMovie(const std::shared_ptr<mSprite>& s) {
        return static_cast<bool>(std::dynamic_pointer_cast<MovieController10>(s));
    }
};

TEST_F(Splash, APictureStaysThreeSecondsAndTheMissingNextEndsTheSequence) {
    // Only splash1.png: the jpg fails, the png shows, splash2 has nothing.
    useBranding({{"splash1.png", picture()}});
    auto a = started();
    ASSERT_TRUE(a->m_showingSplash);
    ASSERT_TRUE(a->m_clip);
    EXPECT_FALSE(isMovie(a->m_clip));
    EXPECT_EQ(a->m_clip->parent(), static_cast<rt::Container*>(a->display.get()));
    EXPECT_EQ(a->m_clip->x(), 0) << "760 wide on a 760 design: centred at 0";
    run(2990);
    EXPECT_TRUE(a->m_showingSplash) << "still up before its 3000 ms";
    EXPECT_FALSE(a->welc);
    run(20);
    EXPECT_FALSE(a->m_showingSplash);
    EXPECT_FALSE(a->m_clip);
    EXPECT_TRUE(a->welc) << "the hand-over follows the three seconds";
}

TEST_F(Splash, NoFilesAtAllHandOverAtOnce) {
    useBranding({});
    auto a = launch();
    ASSERT_TRUE(pumpUntil([&] { return a->welc != nullptr; }, 500));
    EXPECT_FALSE(a->m_clip);
}

TEST_F(Splash, ASkipShowsTheWaitingSplashForItsFullTime) {
    useBranding({{"splash1.png", picture()}, {"splash2.png", picture()}});
    auto a = started();
    auto first = a->m_clip;
    ASSERT_TRUE(pumpUntil([&] { return a->m_nextClip != nullptr; }, 1000)) << "the second waits while the first shows";
    run(1500);
    a->onLButtonUp(10, 10);  // the release skips
    EXPECT_NE(a->m_clip, first);
    EXPECT_TRUE(a->m_showingSplash);
    EXPECT_FALSE(first->visible());
    run(2990);
    EXPECT_TRUE(a->m_showingSplash) << "the second keeps its whole 3000 ms";
    run(20);
    EXPECT_TRUE(a->welc);
    // A release with no splash on screen is not the splash's.
    EXPECT_FALSE(a->onLButtonUp(10, 10));
}

TEST_F(Splash, BrokenFilesAndAMovieWithoutItsSplashAreSkipped) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        bool picture1;  // splash1 shows a picture
    } cases[] = {
        {"a broken jpg before a good png", {{"splash1.jpg", "broken"}, {"splash1.png", picture()}}, true},
        {"a broken png and reel", {{"splash1.png", "broken"}, {"splash1.reel", "broken"}}, false},
        {"a movie without SplashMc", {{"splash1.reel", otherMovie()}}, false},
    };
    for (const Case& c : cases) {
        useBranding(c.files);
        auto a = launch();
        ASSERT_TRUE(pumpUntil([&] { return a->m_showingSplash || a->welc != nullptr; })) << c.what;
        EXPECT_EQ(a->m_showingSplash, c.picture1) << c.what;
        if (c.picture1) run(3010);
        EXPECT_TRUE(pumpUntil([&] { return a->welc != nullptr; }, 200)) << c.what;
        a->dispose();
        app.reset();
        fs::remove_all(rt::AppFolders::install());
    }
    EXPECT_TRUE(log.contains("has no SplashMc"));
}

TEST_F(Splash, AMoviePlaysToItsEndThenHandsOver) {
    useBranding({{"splash1.reel", movie()}});
    auto a = started();
    ASSERT_TRUE(a->m_showingSplash);
    ASSERT_TRUE(isMovie(a->m_clip));
    EXPECT_FALSE(a->m_timer) << "a movie has no timer; its end ends it";
    EXPECT_TRUE(pumpUntil([&] { return a->welc != nullptr; }, 5000));
    EXPECT_FALSE(a->m_clip);
}

TEST_F(Splash, LoadsUnderWayAtTheHandOverAreDroppedAndItRunsOnce) {
    useBranding({{"splash1.png", picture()}, {"splash2.png", picture()}, {"splash3.reel", movie()}});
    auto a = started();
    ASSERT_TRUE(a->m_showingSplash);
    // Splash 2 is loading; a skip now finds nothing waiting and hands over.
    ASSERT_TRUE(a->m_imageLoader) << "the next one loads while this one shows";
    a->forceNextSplash();
    ASSERT_TRUE(a->welc);
    auto screen = a->welc;
    const int children = a->display->numChildren();
    run(500);
    EXPECT_FALSE(a->m_clip);
    EXPECT_FALSE(a->m_nextClip);
    EXPECT_FALSE(a->m_showingSplash);
    EXPECT_EQ(a->display->numChildren(), children) << "nothing arrived on the root layer";
    EXPECT_EQ(a->welc, screen);
    // Asked again, the hand-over does nothing.
    a->continueToGame();
    EXPECT_EQ(a->welc, screen);
    EXPECT_TRUE(log.contains("asked for again"));
}

class Barker : public Splash {
protected:
    std::shared_ptr<Hogpile> onPlayerScreen() {
        useBranding({});
        auto a = launch();
        EXPECT_TRUE(pumpUntil([&] { return a->welc != nullptr; }, 500));
        return a;
    }
};

TEST_F(Barker, CallsTwoSecondsAfterTheScreenThenEverySixToTwelveInEnglishOnly) {
    for (const char* language : {"en", "de"}) {
        auto a = onPlayerScreen();
        a->lang = language;
        a->soundEnabled = true;
        ASSERT_TRUE(a->barkerTimer) << "the screen starts the barker";
        run(50);  // the screen's music has started (a sound starts 1 ms after its call)
        const int before = rt::SoundMixer::channelsPlaying();
        run(1940);
        EXPECT_EQ(a->whichBarkerSound, 2) << language;
        run(20);
        EXPECT_EQ(a->whichBarkerSound, 0) << "the first call of a run";
        const bool english = std::string(language) == "en";
        EXPECT_EQ(rt::SoundMixer::channelsPlaying() > before, english) << language << ": a call plays";
        // The next call comes 6 to 12 seconds later.
        run(5990);
        EXPECT_EQ(a->whichBarkerSound, 0) << language;
        run(6020);
        EXPECT_EQ(a->whichBarkerSound, 1) << language;
        a->killBarkerTimer();
        EXPECT_FALSE(a->barkerTimer);
        a->dispose();
        app.reset();
        fs::remove_all(rt::AppFolders::install());
    }
}

}  // namespace
}  // namespace shelltest
