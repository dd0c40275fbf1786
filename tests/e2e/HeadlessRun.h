#pragma once
// What the end-to-end tests share: the game binary run headless over a
// store and cache folder of the test's own (a second run over the same
// store is a restart), scripts, the screenshots it writes, and the pixel
// measures the tests look at them with. HOGPILE_E2E_SHOTS=FOLDER keeps a
// copy of every screenshot there, for a person to open and look at.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>
#include <sstream>
#include <string>

#include "platform/pixels/PixelBuffer.h"

namespace e2e {

namespace fs = std::filesystem;

inline const std::string kGame = std::string(HOGPILE_BINARY_DIR) + "/src/app/hogpile";
inline const std::string kStoreSetup = std::string(HOGPILE_BINARY_DIR) + "/tests/e2e/hogpile_store_setup";
inline const std::string kSuppressions = std::string(HOGPILE_SOURCE_DIR) + "/tests/e2e/lsan.supp";

struct RunResult {
    int code = -1;
    std::string out, err;
};

inline std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline std::string quote(const std::string& s) {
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
    void TearDown() override {
        if (const char* keep = std::getenv("HOGPILE_E2E_SHOTS"); keep && *keep) {
            const fs::path to = fs::path(keep) / testing::UnitTest::GetInstance()->current_test_info()->name();
            std::error_code ec;
            fs::create_directories(to, ec);
            for (auto& entry : fs::recursive_directory_iterator(dir, ec))
                if (entry.path().extension() == ".png")
                    fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
        }
        fs::remove_all(dir);
    }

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
    fs::path script(const std::string& text, const std::string& name = "script.txt") {
        fs::path p = dir / name;
        std::ofstream(p) << text;
        return p;
    }
    std::shared_ptr<rt::PixelBuffer> picture(const std::string& name) {
        std::string bytes = slurp(dir / name);
        return rt::decodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    // The screenshots NAME.png by name; one that is missing or does not
    // decode is a failure, and the map holds only those that came.
    std::map<std::string, std::shared_ptr<rt::PixelBuffer>> pictures(const std::vector<std::string>& names) {
        std::map<std::string, std::shared_ptr<rt::PixelBuffer>> out;
        for (const std::string& name : names) {
            auto p = picture(name + ".png");
            EXPECT_TRUE(p) << name << ".png";
            if (p) out[name] = std::move(p);
        }
        return out;
    }

    fs::path dir;
};

// How many pixels of a rectangle differ between two pictures.
inline int differing(const rt::PixelBuffer& a, const rt::PixelBuffer& b, rt::IRect r) {
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            if (a.getPixel32(x, y) != b.getPixel32(x, y)) ++n;
    return n;
}

// How many pixels of the colour lie within a box around a point.
inline int colourNear(const rt::PixelBuffer& p, int cx, int cy, uint32_t rgb) {
    int n = 0;
    for (int y = cy - 20; y < cy + 20; ++y)
        for (int x = cx - 90; x < cx + 90; ++x)
            if (x >= 0 && y >= 0 && x < p.width() && y < p.height() && (p.getPixel32(x, y) & 0xFFFFFF) == rgb) ++n;
    return n;
}

// Where a text box of the game's own stands (the art failure message): its
// amber fill.
inline bool amberNear(const rt::PixelBuffer& p, int cx, int cy) { return colourNear(p, cx, cy, 0xFFC800) > 400; }

// Where the player screen or a dialog stands: its cream board around a point.
inline bool panelNear(const rt::PixelBuffer& p, int cx, int cy) { return colourNear(p, cx, cy, 0xFFF6DF) > 400; }

// How wide the dark ink of a line of type is inside a band.
inline int inkWidth(const rt::PixelBuffer& p, rt::IRect band) {
    int left = band.x + band.width, right = band.x - 1;
    for (int y = band.y; y < band.y + band.height; ++y)
        for (int x = band.x; x < band.x + band.width; ++x) {
            const uint32_t c = p.getPixel32(x, y);
            if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 200) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    return right >= left ? right - left + 1 : 0;
}

// How many pixels of a rectangle are green felt (green well above red and blue).
inline int feltPixels(const rt::PixelBuffer& p, rt::IRect r) {
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            const uint32_t c = p.getPixel32(x, y);
            const int red = (c >> 16) & 0xFF, green = (c >> 8) & 0xFF, blue = c & 0xFF;
            n += green > red + 20 && green > blue + 20;
        }
    return n;
}

// The heading of the 760-wide player screen ("Welcome, Farmer!").
constexpr rt::IRect kHeadingBand{100, 50, 560, 24};
// Runs long enough for the splash pictures to give way to the player screen.
constexpr const char* kPastTheSplash = "--frames 400";

}  // namespace e2e
