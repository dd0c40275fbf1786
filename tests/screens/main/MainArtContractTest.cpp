// The built main art held against the contract tables in every edition,
// and the checker itself on movies with known faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/core/Runtime.h"
#include "screens/main/MainArtChecker.h"

namespace {

using mainart::ChildKind;
using mainart::Presence;

const char* const kEditions[] = {"hogpile.reel", "hogpile_LRG.reel", "hogpile_Bipane.reel"};

// Reads the whole file as bytes. A file that cannot be opened gives an empty buffer, and a failed
// load is reported with the loader's reason. ASSERT cannot be used in a function that returns a
// value, so the result may be null and callers must assert it before use.
std::shared_ptr<rt::ArtMovie> loadBuilt(const std::string& file) {
    std::ifstream in(std::string(HOGPILE_BINARY_DIR) + "/art/" + file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    auto m = rt::ArtMovie::load(bytes.data(), bytes.size(), file, &why);
    EXPECT_TRUE(m) << file << ": " << why;
    return m;
}

// Puts each failure on its own line for the test's message; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// Compares whole lines, so the checker's wording, quotes and punctuation are part of what the
// tests pin.
bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// GoogleTest builds a new fixture for each test, so the runtime exists before a movie is loaded
// and outlives the movies held in the test's body.
class MainArtContract : public ::testing::Test {
protected:
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
};

TEST_F(MainArtContract, EveryEditionHoldsEveryTable) {
    // Names are collected by edition during the loop, as checkSameSymbols needs all of them at
    // once. It finds a symbol that one edition lacks even when no contract table mentions it.
    std::map<std::string, std::vector<std::string>> names;
    for (const char* file : kEditions) {
        auto movie = loadBuilt(file);
        ASSERT_TRUE(movie);
        auto failures = mainart::checkEdition(*movie, file, mainart::mainArtTables());
        // A failed expectation lets the loop go on, so one run reports the faults of all editions
        // that load.
        EXPECT_TRUE(failures.empty()) << joined(failures);
        names[file] = movie->definitionNames();
    }
    auto differ = mainart::checkSameSymbols(names);
    EXPECT_TRUE(differ.empty()) << joined(differ);
}

TEST_F(MainArtContract, EveryFieldsOwnTextFitsItsBoxInEveryEdition) {
    for (const char* file : kEditions) {
        auto movie = loadBuilt(file);
        ASSERT_TRUE(movie);
        auto failures = mainart::checkTextsFit(*movie, file);
        EXPECT_TRUE(failures.empty()) << joined(failures);
    }
}

TEST_F(MainArtContract, ABrokenMovieFailsNamingEditionSymbolAndChild) {
    auto movie = loadBuilt("brokenmain.reel");
    ASSERT_TRUE(movie);
    // The whole caption table is applied to this movie, so the list may hold more than the lines
    // below. They are therefore looked up one by one instead of comparing the full list.
    auto failures = mainart::checkEdition(*movie, "brokenmain.reel", mainart::captionTable());
    EXPECT_TRUE(has(failures, "brokenmain.reel: PlayRectbuttontext: child button_txt: key \"IDS_PLAY\", expected "
                              "\"IDS_F1PLAY_MBTN\""))
        << joined(failures);
    EXPECT_TRUE(has(failures, "brokenmain.reel: text_quit: child button_txt: missing")) << joined(failures);
    EXPECT_TRUE(has(failures, "brokenmain.reel: MainArtRoot: not exported")) << joined(failures);
    EXPECT_TRUE(has(failures, "brokenmain.reel: text_playAgain: not exported")) << joined(failures);
    // The field whose text is wider than its box.
    auto fit = mainart::checkTextsFit(*movie, "brokenmain.reel");
    ASSERT_FALSE(fit.empty());
    // Only the start of the line is matched, up to the field's own text, which leaves the rest of
    // the message free to change.
    EXPECT_NE(joined(fit).find("brokenmain.reel: text_myFarm: child button_txt: text \"My Farm\""), std::string::npos)
        << joined(fit);
    // An edition without a symbol the others have.
    auto large = loadBuilt("brokenmain_LRG.reel");
    ASSERT_TRUE(large);
    auto differ = mainart::checkSameSymbols(
        {{"brokenmain.reel", movie->definitionNames()}, {"brokenmain_LRG.reel", large->definitionNames()}});
    // The full list is compared: one line, blaming the edition that lacks the symbol and not the
    // one that has it. A symbol missing the other way round would add a line and fail.
    EXPECT_EQ(differ, std::vector<std::string>{"brokenmain_LRG.reel: kitSample: not exported, while another edition has it"});
}

TEST_F(MainArtContract, KindsLabelsOptionalAndForbiddenChildren) {
    // The format's test movie: StillClip holds a button play_mBtn, a holder
    // node_mc and a text field; TimelineClip has labA, labMid, labE.
    auto movie = loadBuilt("reeltest.reel");
    ASSERT_TRUE(movie);
    // The table mixes entries that hold with entries that fail, so silence is tested as well as
    // complaint. The optional ghost_mc adds no line, and "LABMID" is met by the clip's labMid, so
    // labels match without regard to case. For the two text fields of TextSampler the last
    // argument asks for line breaking, which body_txt meets and title_txt does not.
    const mainart::ContractTable table = {
        {"StillClip",
         {mainart::child("play_mBtn", ChildKind::Button), mainart::child("node_mc", ChildKind::Holder),
          mainart::textChild("play_mBtn.caption_mc.button_txt", "IDS_PDOK_MBTN"),
          mainart::child("play_mBtn.caption_mc.other_txt", ChildKind::Text),
          mainart::child("county1mBtn", ChildKind::Holder), mainart::child("ghost_mc", ChildKind::Clip, Presence::Optional),
          mainart::child("volNull_mc", ChildKind::Holder, Presence::Forbidden), mainart::child("gone_mBtn", ChildKind::Button)},
         {"on"}},
        {"TimelineClip", {}, {"labA", "LABMID", "labE"}},
        {"TextSampler",
         {mainart::textChild("body_txt", "IDS_BODY", true), mainart::textChild("title_txt", "IDS_TITLE", true)},
         {"labE", "labA"}},
    };
    auto failures = mainart::checkEdition(*movie, "reeltest.reel", table);
    // The order is part of the check. Symbols follow the table, and so do the children of
    // StillClip, but for TextSampler the missing labels come before the fault of its child.
    // TimelineClip has no line because all three of its labels are found.
    const std::vector<std::string> expected = {
        "reeltest.reel: StillClip: child play_mBtn.caption_mc.other_txt: missing",
        "reeltest.reel: StillClip: child county1mBtn: is a button, expected a holder",
        "reeltest.reel: StillClip: child volNull_mc: present, but must not be",
        "reeltest.reel: StillClip: child gone_mBtn: missing",
        "reeltest.reel: TextSampler: label labE missing",
        "reeltest.reel: TextSampler: label labA missing",
        "reeltest.reel: TextSampler: child title_txt: must break lines (multiline and wrap)",
    };
    EXPECT_EQ(failures, expected) << joined(failures);
}

}  // namespace
