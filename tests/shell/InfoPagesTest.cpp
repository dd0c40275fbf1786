// The stats dialog's ledger and the leaderboard's page of a list, without
// any display: which lines and rows carry what, the ribbon bands, and
// hostile stored lists.
#include <gtest/gtest.h>

#include <string>

#include "shell/players/LeaderPage.h"
#include "shell/players/StatsLedger.h"
#include "support/LogCapture.h"

namespace {

using players::LeaderEntry;
using rt::Value;

TEST(StatsLedger, LinesOneTwoFourAndSixCarryTheRecordsThroughFormatScore) {
    const auto lines = players::statsLedger(1234, 1234567, 0, -25);
    // The loop below indexes want by the ledger's size, so a different size has to stop the test
    // here.
    ASSERT_EQ(lines.size(), 4u);
    struct Want {
        int line;
        std::string key, english, value;
    } want[] = {{1, "sdkeepers", "Keepers", "1,234"},
                {2, "sdtotweight", "Total Pig Weight", "1,234,567"},
                {4, "sdrunaways", "Runaways", "0"},
                {6, "sdbestscore", "Best Score", "-25"}};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].line, want[i].line);
        EXPECT_EQ(lines[i].key, want[i].key);
        EXPECT_EQ(lines[i].english, want[i].english);
        EXPECT_EQ(lines[i].value, want[i].value) << want[i].key;
        EXPECT_LE(lines[i].line, players::kStatsLines);
    }
}

// Both edges of the bands are pinned: 169 and up is purple, 138 to 168 blue, 109 to 137 red, 91 to
// 108 green, 74 to 90 yellow. Everything from 73 down is white, zero and negative weights
// included.
TEST(LeaderPage, TheRibbonBandsHaveNoWordBelowWhite) {
    struct Case {
        long long weight;
        std::string key, english;
    } cases[] = {{100000, "justClr6", "purple"}, {169, "justClr6", "purple"}, {168, "justClr5", "blue"},
                 {138, "justClr5", "blue"},      {137, "justClr4", "red"},    {109, "justClr4", "red"},
                 {108, "justClr3", "green"},     {91, "justClr3", "green"},   {90, "justClr2", "yellow"},
                 {74, "justClr2", "yellow"},     {73, "justClr1", "white"},   {57, "justClr1", "white"},
                 {0, "justClr1", "white"},       {-9, "justClr1", "white"}};
    for (const Case& c : cases) {
        const players::RibbonWord w = players::ribbonWordFor(c.weight);
        EXPECT_EQ(w.key, c.key) << c.weight;
        EXPECT_EQ(w.english, c.english) << c.weight;
    }
}

// Scores fall by 1000 and weights rise by 3 per entry, so a swapped or shifted row shows up. For
// example, entries(3) gives p1 with 1000000 and 60, p2 with 999000 and 63, p3 with 998000 and 66.
// Zero gives an empty list.
std::vector<LeaderEntry> entries(int n) {
    std::vector<LeaderEntry> out;
    for (int i = 0; i < n; ++i) out.push_back({"p" + std::to_string(i + 1), 1000000 - i * 1000, 60 + i * 3});
    return out;
}

TEST(LeaderPage, TheFirstTenEntriesFillTheRowsAndTheFirstThePlaque) {
    // 10 and 11 sit on either side of the ten-row limit; the larger lists must be cut to the same
    // ten rows.
    struct Case {
        int entries;
        size_t rows;
    } cases[] = {{0, 0}, {1, 1}, {3, 3}, {10, 10}, {11, 10}, {49, 10}, {50, 10}};
    for (const Case& c : cases) {
        const players::LeaderPage page = players::leaderPage(entries(c.entries), true);
        const std::string what = std::to_string(c.entries) + " entries";
        EXPECT_EQ(page.empty, c.entries == 0) << what;
        EXPECT_EQ(page.ribbons, c.entries > 0) << what << ": an empty list clears the ribbon headings";
        ASSERT_EQ(page.rows.size(), c.rows) << what;
        // Without entries there is no champion, and the checks after this block expect p1, so the
        // case ends here.
        if (c.entries == 0) {
            EXPECT_EQ(page.championName, "");
            EXPECT_EQ(page.championScore, "");
            continue;
        }
        EXPECT_EQ(page.championName, "p1") << what;
        EXPECT_EQ(page.championScore, "1,000,000") << what;
        for (size_t i = 0; i < page.rows.size(); ++i) {
            const players::LeaderRow& r = page.rows[i];
            EXPECT_EQ(r.place, static_cast<int>(i) + 1);
            EXPECT_EQ(r.name, "p" + std::to_string(i + 1));
            EXPECT_EQ(r.weight, 60 + static_cast<long long>(i) * 3);
            // Plain to_string is enough because the heaviest row shown is 60 + 9 * 3 = 87, too
            // small for a thousands comma.
            EXPECT_EQ(r.weightText, std::to_string(60 + i * 3));
            // Row 1 expects 1000 - 1 = 999 followed by ",000", which is 1000000 - 1000. The first
            // row is spelled out because the same sum would give "1000,000", without the comma
            // after the million.
            EXPECT_EQ(r.score, i == 0 ? "1,000,000" : std::to_string(1000 - i) + ",000");
        }
    }
}

TEST(LeaderPage, NumbersGoThroughFormatScoreAndAServersListHasNoRibbons) {
    const std::vector<LeaderEntry> list = {{"a", 1234567, 1234}, {"b", -25, 80}, {"c", 0, 0}};
    const players::LeaderPage local = players::leaderPage(list, true);
    EXPECT_EQ(local.championScore, "1,234,567");
    EXPECT_EQ(local.rows[0].weightText, "1,234");
    EXPECT_EQ(local.rows[1].score, "-25") << "the minus stays in front";
    EXPECT_EQ(local.rows[2].score, "0");

    // The same list with false as second argument: the ribbons go and the weight texts turn blank
    // although the entries have weights, while scores are formatted as before.
    const players::LeaderPage server = players::leaderPage(list, false);
    EXPECT_FALSE(server.ribbons);
    ASSERT_EQ(server.rows.size(), 3u);
    for (const auto& r : server.rows) EXPECT_EQ(r.weightText, "") << r.name;
    EXPECT_EQ(server.rows[0].score, "1,234,567");
}

// Each item is damaged in another way, and the reader must still return one entry per item, in
// order, with defaults for what it can't use. The places on the page depend on that order.
TEST(LeaderPage, AHostileListShowsWithDefaultsAndLogLines) {
    testsupport::LogCapture log;
    Value list = Value::array();
    list.push_back(Value::object({{"name", "x"}, {"score", "lots"}, {"weight", 200}}));  // non-numeric score
    // A score stored as numeric text is still a number: "70" reads as 70, while "lots" above
    // becomes 0.
    list.push_back(Value::object({{"score", "70"}}));                                  // no name, no weight
    // Bare text becomes the entry's name.
    list.push_back("plain text");                                                       // no record
    list.push_back(Value::object({{"name", "y"}, {"score", "80"}, {"weight", "heavy"}}));
    list.push_back(Value());                                                            // nothing at all
    const auto read = players::leaderEntriesOf(list);
    ASSERT_EQ(read.size(), 5u) << "nothing dropped";
    EXPECT_EQ(read[0].score, 0);
    EXPECT_EQ(read[0].weight, 200);
    EXPECT_EQ(read[1].name, "");
    EXPECT_EQ(read[1].score, 70);
    EXPECT_EQ(read[1].weight, 0);
    EXPECT_EQ(read[2].name, "plain text");
    EXPECT_EQ(read[3].weight, 0);
    // These look for fragments anywhere in the captured log, so they don't tie a message to a
    // particular item.
    EXPECT_TRUE(log.contains("counts as 0"));
    EXPECT_TRUE(log.contains("without a name"));
    EXPECT_TRUE(log.contains("no record"));
    EXPECT_TRUE(log.contains("reads as 0"));

    // The repaired entries go through the ordinary page code; five are under the limit of ten, so
    // all stay, and a missing name remains an empty cell.
    const auto page = players::leaderPage(read, true);
    ASSERT_EQ(page.rows.size(), 5u);
    EXPECT_EQ(page.rows[0].score, "0");
    EXPECT_EQ(page.rows[1].name, "");

    // A value that is not a list at all gives no entries, unlike a damaged item inside a list,
    // which keeps its slot.
    EXPECT_TRUE(players::leaderEntriesOf(Value("not a list")).empty());
    EXPECT_TRUE(log.contains("no list; shown empty"));
    EXPECT_TRUE(players::leaderEntriesOf(Value()).empty());
}

}  // namespace
