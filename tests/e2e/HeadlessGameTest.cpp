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

    RunResult run(const std::string& args) { return runBinary(kGame, args); }
    RunResult runBinary(const std::string& game, const std::string& args) {
        RunResult r;
        const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
        // In the sanitizer build, fontconfig's process-long allocations are not leaks of ours.
        const std::string env = "LSAN_OPTIONS=suppressions=" + quote(kSuppressions) + ":print_suppressions=0 ";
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

TEST_F(HeadlessGame, ScriptedInputChangesWhatTheScreenshotsShow) {
    script(
        "# the table as dealt\n"
        "screenshot before.png\n"
        "# turn the face-down card over\n"
        "click 422 176\n"
        "frames 10\n"
        "# carry the ace to the middle of the table\n"
        "drag 110 176 520 330 8\n"
        "frames 10\n"
        "screenshot after.png\n");
    RunResult r = run("--headless --script script.txt");
    ASSERT_EQ(r.code, 0) << r.err;
    auto before = picture("before.png"), after = picture("after.png");
    ASSERT_TRUE(before && after) << "screenshots missing";
    ASSERT_EQ(before->width(), 760);
    ASSERT_EQ(before->height(), 540);
    ASSERT_EQ(after->width(), 760);

    const rt::IRect backCard{400, 140, 44, 70};    // the face-down card, now face up
    const rt::IRect aceHome{86, 140, 46, 70};      // where the ace was dealt
    const rt::IRect aceNow{496, 296, 46, 70};      // where it was carried
    const rt::IRect sign{240, 30, 280, 46};        // the title sign, untouched
    EXPECT_GT(differing(*before, *after, backCard), 500);
    EXPECT_GT(differing(*before, *after, aceHome), 500);
    EXPECT_GT(differing(*before, *after, aceNow), 500);
    EXPECT_EQ(differing(*before, *after, sign), 0);
}

TEST_F(HeadlessGame, FramesAndScreenshotWithoutAScriptAtAnySize) {
    RunResult r = run("--headless --frames 3 --size 1520x1080 --screenshot big.png lang=en");
    ASSERT_EQ(r.code, 0) << r.err;
    auto big = picture("big.png");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->width(), 1520);
    EXPECT_EQ(big->height(), 1080);

    // A wider output letterboxes the stage between bars.
    r = run("--headless --size 1000x540 --screenshot wide.png");
    ASSERT_EQ(r.code, 0) << r.err;
    auto wide = picture("wide.png");
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->getPixel32(10, 270), 0xFF000000u);
    EXPECT_NE(wide->getPixel32(500, 270), 0xFF000000u);
}

TEST_F(HeadlessGame, ProgramArtIsFoundBesideTheBinaryFromAnyFolder) {
    // The round clock comes from the program's own movie beside the binary;
    // the run starts in a folder of its own.
    const rt::IRect clock{630, 166, 52, 48};
    RunResult r = run("--headless --frames 30 --screenshot with.png");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("program's art"), std::string::npos) << r.err;
    auto with = picture("with.png");
    ASSERT_TRUE(with);
    const uint32_t ring = with->getPixel32(636, 190);  // dark ring beside the digits
    EXPECT_LT(((ring >> 16) & 0xFF) + ((ring >> 8) & 0xFF) + (ring & 0xFF), 120u) << std::hex << ring;

    // A binary with no movie beside it says so and runs on without the clock.
    const fs::path lone = dir / "lone" / "hogpile";
    fs::create_directories(lone.parent_path());
    fs::copy_file(kGame, lone);
    r = runBinary(lone.string(), "--headless --frames 30 --screenshot without.png");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("program's art movie is missing"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find((dir / "lone" / "program.reel").string()), std::string::npos) << r.err;
    auto without = picture("without.png");
    ASSERT_TRUE(without);
    EXPECT_GT(differing(*with, *without, clock), 1000);
}

TEST_F(HeadlessGame, DeviceProfilesRun) {
    for (const char* profile : {"android-phone", "android-tablet", "iphone", "ipad", "dual-screen", "desktop"}) {
        RunResult r = run(std::string("--headless --profile ") + profile + " --screenshot p.png");
        EXPECT_EQ(r.code, 0) << profile << ": " << r.err;
        EXPECT_TRUE(fs::exists(dir / "p.png")) << profile;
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
