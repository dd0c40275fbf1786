// Drives the game binary headless: scripted input, screenshots, and the
// way it answers bad command lines and scripts.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/pixels/PixelBuffer.h"

namespace fs = std::filesystem;

namespace {

const std::string kGame = std::string(HOGPILE_BINARY_DIR) + "/src/app/hogpile";
const std::string kLanguagePick = std::string(HOGPILE_BINARY_DIR) + "/tests/e2e/hogpile_language_pick";
const std::string kSuppressions = std::string(HOGPILE_SOURCE_DIR) + "/tests/e2e/lsan.supp";

struct RunResult {
    int code = -1;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class HeadlessGame : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps apart the runs of several build trees at once.
        dir = fs::path(testing::TempDir()) /
              ("hogpile_e2e_" + std::to_string(::getpid()) + "_" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    RunResult run(const std::string& args, const std::string& language = "en") {
        return runBinary(kGame, args, language);
    }
    // Runs a program of the game with the system's preferred language.
    RunResult runBinary(const std::string& game, const std::string& args, const std::string& language = "en") {
        RunResult r;
        const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
        // In the sanitizer build, fontconfig's process-long allocations are not leaks of ours.
        // A fresh storage and cache folder for every test.
        const std::string env = "LSAN_OPTIONS=suppressions=" + quote(kSuppressions) + ":print_suppressions=0 " +
                                "HOGPILE_STORAGE_DIR=" + quote((dir / "storage").string()) + " " +
                                "HOGPILE_CACHE_DIR=" + quote((dir / "cache").string()) + " " +
                                // An English locale, so that LANGUAGE counts (not under C).
                                "LC_ALL= LC_MESSAGES= LANG=en_US.UTF-8 LANGUAGE=" + quote(language) + " ";
        const std::string cmd = "cd " + quote(dir.string()) + " && " + env + quote(game) + " " + args + " >" +
                                quote(out.string()) + " 2>" + quote(err.string());
        int status = std::system(cmd.c_str());
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }
    fs::path script(const std::string& text) {
        fs::path p = dir / "script.txt";
        std::ofstream(p) << text;
        return p;
    }
    std::shared_ptr<rt::PixelBuffer> picture(const std::string& name) {
        std::string bytes = slurp(dir / name);
        return rt::decodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }

    fs::path dir;
};

// How many pixels of a rectangle differ between two pictures.
int differing(const rt::PixelBuffer& a, const rt::PixelBuffer& b, rt::IRect r) {
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            if (a.getPixel32(x, y) != b.getPixel32(x, y)) ++n;
    return n;
}

}  // namespace

// Where the greeting box of the placeholder first screen stands: its
// amber fill around the middle of the design area.
bool amberNear(const rt::PixelBuffer& p, int cx, int cy) {
    int n = 0;
    for (int y = cy - 20; y < cy + 20; ++y)
        for (int x = cx - 90; x < cx + 90; ++x)
            if (x >= 0 && y >= 0 && x < p.width() && y < p.height() && (p.getPixel32(x, y) & 0xFFFFFF) == 0xFFC800)
                ++n;
    return n > 400;
}

// The width of the amber box on the row through (cx, cy).
int amberWidth(const rt::PixelBuffer& p, int cx, int cy) {
    int left = cx, right = cx;
    while (left > 0 && (p.getPixel32(left - 1, cy) & 0xFFFFFF) == 0xFFC800) --left;
    while (right < p.width() - 1 && (p.getPixel32(right + 1, cy) & 0xFFFFFF) == 0xFFC800) ++right;
    return right - left + 1;
}

TEST_F(HeadlessGame, StartsOfflineFromAFreshStorageFolderAndGreetsThePlayer) {
    RunResult r = run("--headless --frames 60 --screenshot en.png");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("could not be loaded"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("main art hogpile.reel"), std::string::npos) << r.err;
    auto en = picture("en.png");
    ASSERT_TRUE(en);
    EXPECT_EQ(en->width(), 760);
    EXPECT_EQ(en->height(), 540);
    EXPECT_TRUE(amberNear(*en, 380, 270));
}

TEST_F(HeadlessGame, AGermanSystemGetsTheGermanGreeting) {
    RunResult en = run("--headless --frames 60 --screenshot en.png", "en");
    RunResult de = run("--headless --frames 60 --screenshot de.png", "de");
    ASSERT_EQ(en.code, 0) << en.err;
    ASSERT_EQ(de.code, 0) << de.err;
    EXPECT_NE(en.err.find("loading the strings hp.en.txt"), std::string::npos) << en.err;
    EXPECT_NE(de.err.find("loading the strings hp.de.txt"), std::string::npos) << de.err;
    auto enShot = picture("en.png"), deShot = picture("de.png");
    ASSERT_TRUE(enShot && deShot);
    // "Willkommen, Farmer!" is wider than "Welcome, Farmer!" (measured in the
    // box's top margin, above the text).
    EXPECT_GT(amberWidth(*deShot, 380, 254), amberWidth(*enShot, 380, 254) + 10);
    EXPECT_GT(amberWidth(*enShot, 380, 254), 100);
}

TEST_F(HeadlessGame, ALanguagePickedInOneRunIsTheLanguageOfTheNext) {
    RunResult pick = runBinary(kLanguagePick, "es");
    ASSERT_EQ(pick.code, 0) << pick.err;
    // The next run, on an English system, speaks Spanish.
    RunResult next = run("--headless --frames 60 --screenshot es.png", "en");
    ASSERT_EQ(next.code, 0) << next.err;
    EXPECT_NE(next.err.find("loading the strings hp.es.txt"), std::string::npos) << next.err;
    auto es = picture("es.png");
    ASSERT_TRUE(es);
    EXPECT_TRUE(amberNear(*es, 380, 270));
}

TEST_F(HeadlessGame, ScriptedRunsAndSeedsKeepWorking) {
    script(
        "frames 30\n"
        "screenshot a.png\n"
        "click 380 270\n"
        "key 27\n"
        "frames 5\n"
        "screenshot b.png\n");
    RunResult r = run("--headless --seed 7 --script script.txt");
    ASSERT_EQ(r.code, 0) << r.err;
    auto a = picture("a.png"), b = picture("b.png");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(amberNear(*a, 380, 270));
    // The same seed gives the same screen.
    r = run("--headless --seed 7 --frames 35 --screenshot c.png");
    ASSERT_EQ(r.code, 0) << r.err;
    auto c = picture("c.png");
    ASSERT_TRUE(c);
    EXPECT_EQ(differing(*b, *c, {0, 0, 760, 540}), 0);
}

TEST_F(HeadlessGame, FramesAndScreenshotWithoutAScriptAtAnySize) {
    RunResult r = run("--headless --frames 3 --size 1520x1080 --screenshot big.png lang=en");
    ASSERT_EQ(r.code, 0) << r.err;
    auto big = picture("big.png");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->width(), 1520);
    EXPECT_EQ(big->height(), 1080);
}

TEST_F(HeadlessGame, AnInstallFolderWithoutTheMainArtShowsTheMessage) {
    // The binary with everything beside it but the main art.
    const fs::path lone = dir / "lone";
    fs::create_directories(lone);
    for (auto& entry : fs::directory_iterator(fs::path(kGame).parent_path())) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name.rfind("hogpile", 0) == 0) continue;
        fs::copy_file(entry.path(), lone / name);
    }
    fs::copy_file(kGame, lone / "hogpile");
    RunResult r = runBinary((lone / "hogpile").string(), "--headless --frames 60 --screenshot without.png");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("hogpile.reel could not be loaded: no such file"), std::string::npos) << r.err;
    auto without = picture("without.png");
    ASSERT_TRUE(without);
    // The message box at the top left, no greeting.
    EXPECT_TRUE(amberNear(*without, 110, 40));
    EXPECT_FALSE(amberNear(*without, 380, 270));
}

TEST_F(HeadlessGame, DeviceProfilesRunAndTheDualScreenLoadsItsEdition) {
    for (const char* profile : {"android-phone", "android-tablet", "iphone", "ipad", "dual-screen", "desktop"}) {
        RunResult r = run(std::string("--headless --frames 30 --profile ") + profile + " --screenshot p.png");
        EXPECT_EQ(r.code, 0) << profile << ": " << r.err;
        EXPECT_TRUE(fs::exists(dir / "p.png")) << profile;
        if (std::string(profile) == "dual-screen") {
            EXPECT_NE(r.err.find("main art hogpile_Bipane.reel"), std::string::npos) << r.err;
            auto p = picture("p.png");
            ASSERT_TRUE(p);
            EXPECT_EQ(p->width(), 1024);
            EXPECT_EQ(p->height(), 912);
            // The design area sits at (93, 7): the greeting is centred in it.
            EXPECT_TRUE(amberNear(*p, 93 + 512, 7 + 456));
        }
        fs::remove(dir / "p.png");
    }
}

TEST_F(HeadlessGame, BadInputGivesAMessageAndANonZeroExit) {
    struct Case {
        std::string args, scriptText;
        int code;
        std::string mentions;
    };
    const Case cases[] = {
        {"--headless --script script.txt", "wait 10\nclick here\n", 2, "script.txt:2:"},
        {"--headless --script missing.txt", "", 2, "missing.txt"},
        {"--headless --script .", "", 2, "is a folder"},
        {"--headless --warp 9", "", 2, "--warp"},
        {"--headless --profile toaster", "", 2, "toaster"},
        {"--headless --frames many", "", 2, "many"},
        {"--headless --seed banana", "", 2, "banana"},
        {"--headless --seed", "", 2, "--seed needs a value"},
        {"--headless loose-word", "", 2, "loose-word"},
        {"--headless --screenshot /nonexistent-dir/x.png", "", 1, "/nonexistent-dir/x.png"},
    };
    for (const Case& c : cases) {
        if (!c.scriptText.empty()) script(c.scriptText);
        RunResult r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.args << "\n" << r.err;
    }
}

TEST_F(HeadlessGame, HelpListsTheOptions) {
    RunResult r = run("--help");
    EXPECT_EQ(r.code, 0);
    for (const char* word : {"--headless", "--script", "--screenshot", "--frames", "--profile", "--size", "--seed"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}
