// The gallery on the format's test movie: what goes on a sheet, in which
// order, and the pages it writes for every edition.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "gallery/Gallery.h"
#include "platform/core/Runtime.h"
#include "platform/pixels/PixelBuffer.h"
#include "support/RunCommand.h"

namespace {

// Loads built reel files from the build tree and checks the gallery at three depths: the cell list
// made in memory, the PNG pages written to disk, and the separate command-line tool. The in-memory
// checks turn cells into captions and compare positions in that list, so order is tested as well
// as presence. The page checks read every written file back and decode it. A reel that cannot be
// opened gives load an empty buffer, so each test asserts the movie before using it.
std::shared_ptr<rt::ArtMovie> loadBuilt(const std::string& file) {
    std::ifstream in(std::string(HOGPILE_BINARY_DIR) + "/art/" + file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return rt::ArtMovie::load(bytes.data(), bytes.size(), file);
}

std::vector<std::string> captions(const std::vector<gallery::Cell>& cells) {
    std::vector<std::string> out;
    for (const auto& c : cells) out.push_back(c.caption);
    return out;
}

// Signed, so that an absent caption can be -1; callers assert a found index before using it as a
// subscript.
long indexOf(const std::vector<std::string>& v, const std::string& s) {
    auto it = std::find(v.begin(), v.end(), s);
    return it == v.end() ? -1 : it - v.begin();
}

// Both suffixes go when a name carries two, as in winnerNestLOCPH. Digits stay part of the family,
// and a name that is nothing but a suffix is its own family.
TEST(Gallery, FamiliesSitTogetherWithTheirFormsInOrder) {
    const struct {
        const char* name;
        const char* family;
    } cases[] = {{"winnerNestLOCPH", "winnerNest"}, {"winnerNestLOC", "winnerNest"}, {"cardPlayPH", "cardPlay"},
                 {"snackSign7de", "snackSign7"},    {"snackSign12", "snackSign12"},  {"ui1280", "ui1280"},
                 {"eorK2", "eorK2"},                {"PH", "PH"}};
    for (const auto& c : cases) EXPECT_EQ(gallery::familyOf(c.name), c.family) << c.name;
}

TEST(Gallery, EveryExportedSymbolWithItsLabelsAndButtonStates) {
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    auto movie = loadBuilt("reeltest.reel");
    ASSERT_TRUE(movie);
    auto names = captions(gallery::cellsOf(*movie));
    // Buttons in their eight states, in order; labels after frame 1.
    long nor = indexOf(names, "TestButton nor");
    // Stops here on -1, because the loop below indexes names from this position.
    ASSERT_GE(nor, 0);
    const char* states[] = {"nor", "ovr", "sel", "dis", "norOn", "ovrOn", "selOn", "disOn"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(names[nor + i], std::string("TestButton ") + states[i]);
    long still = indexOf(names, "TimelineClip");
    ASSERT_GE(still, 0);
    EXPECT_EQ(names[still + 1], "TimelineClip @labA");
    EXPECT_EQ(names[still + 2], "TimelineClip @labMid");
    EXPECT_EQ(names[still + 3], "TimelineClip @labE");
    // Numbered series in reading order.
    EXPECT_LT(indexOf(names, "card2c"), indexOf(names, "card10c"));
    // The number is compared before the suit letter: 9s precedes 10c although "s" sorts after "c",
    // and plain text order would put card10c ahead of card2c.
    EXPECT_LT(indexOf(names, "card9s"), indexOf(names, "card10c"));
    // Sounds have no picture; holders get a cell of their own.
    EXPECT_EQ(indexOf(names, "sndClick"), -1);
    auto cells = gallery::cellsOf(*movie);
    auto holder = std::find_if(cells.begin(), cells.end(), [](const auto& c) { return c.symbol == "EmptyHolder"; });
    ASSERT_NE(holder, cells.end());
    EXPECT_TRUE(holder->holder);
    // Every exported symbol but the sounds is on the sheet.
    for (const auto& n : movie->definitionNames()) {
        auto info = movie->describe(n);
        if (info->kind == rt::art::SymbolKind::Sound) continue;
        // Matched by symbol, not caption, since a caption may carry a button state or a label
        // after the name.
        EXPECT_TRUE(std::any_of(cells.begin(), cells.end(), [&](const auto& c) { return c.symbol == n; })) << n;
    }
}

TEST(Gallery, WritesPagesForEveryEdition) {
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("gallery-" + std::to_string(::getpid()));
    gallery::Options options;
    options.rows = 5;
    for (const char* file : {"reeltest.reel", "reeltest_LRG.reel", "reeltest_Bipane.reel"}) {
        SCOPED_TRACE(file);
        auto movie = loadBuilt(file);
        ASSERT_TRUE(movie);
        std::vector<std::string> files;
        std::string error;
        ASSERT_TRUE(gallery::writeSheets(runtime, *movie, dir.string(), fs::path(file).stem().string(), options, &files,
                                         &error))
            << error;
        size_t cells = gallery::cellsOf(*movie).size();
        const size_t perPage = options.columns * options.rows;
        // Rounds up, so a partly filled last page counts: with 20 cells a page, 41 cells give (41
        // + 19) / 20 = 3 files.
        EXPECT_EQ(files.size(), (cells + perPage - 1) / perPage);
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            auto pixels = rt::decodePicture(png.data(), png.size());
            ASSERT_TRUE(pixels) << f;
            // An 8 pixel gap goes with each column, plus one more to close the row: 3 columns of
            // 100 would give 3 * 108 + 8 = 332.
            EXPECT_EQ(pixels->width(), options.columns * (options.cellWidth + 8) + 8);
        }
    }
    // Removed only after the loop, as all three editions write here, kept apart by their file
    // stems.
    fs::remove_all(dir);
}

TEST(Gallery, TheToolSaysWhyABrokenMovieCannotBeDrawn) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("gallery-bad-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // tool starts.
    std::ofstream(dir / "bad.reel") << "not a movie";
    // Single quotes keep paths with spaces whole in the shell.
    std::string cmd = std::string("'") + HOGPILE_BINARY_DIR + "/devtools/gallery/gallery' '" + (dir / "bad.reel").string() +
                      "' -o '" + (dir / "out").string() + "'";
    std::string out;
    EXPECT_EQ(testsupport::runCommand(cmd, &out), 1);
    EXPECT_NE(out.find("gallery: "), std::string::npos) << out;
    EXPECT_NE(out.find("bad.reel"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir / "out" / "bad_1.png"));
    fs::remove_all(dir);
}

}  // namespace
