// The farm's feature table and its search: the boundaries of the first,
// second and last features, exact completion or not, the built-in texts and
// the string file's.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "farm/FeatureTable.h"

using namespace farm;

// Each count is tried in both modes, since they differ only when the count lands exactly on a
// running total. At 10 pigs the plain search has moved on to the Coffee Shop, which needs 25 - 10
// = 15 more, while the exact one stays on the Rec Center with need 0 and its texts.
TEST(FeatureTable, Boundaries) {
    struct Case {
        int pigs;
        bool exact;
        const char* name;
        // Pigs still missing to the feature's running total, and its index, or -1 once the last
        // total is passed. A negative count is not clamped: -5 needs 10 + 5 = 15.
        int need, ix;
        bool texts;
    };
    const Case cases[] = {
        {0, false, "Rec Center", 10, 0, false},
        {0, true, "Rec Center", 10, 0, false},
        {9, false, "Rec Center", 1, 0, false},
        {9, true, "Rec Center", 1, 0, false},
        {10, false, "Coffee Shop", 15, 1, false},
        {10, true, "Rec Center", 0, 0, true},
        {24, false, "Coffee Shop", 1, 1, false},
        {24, true, "Coffee Shop", 1, 1, false},
        {25, false, "Sushi House", 20, 2, false},
        {25, true, "Coffee Shop", 0, 1, true},
        {354, false, "Football Stadium", 1, 10, false},
        {354, true, "Football Stadium", 1, 10, false},
        {355, false, "You're Done!", 0, -1, false},
        {355, true, "Football Stadium", 0, 10, true},
        {356, false, "You're Done!", 0, -1, false},
        {356, true, "You're Done!", 0, -1, false},
        {9999999, true, "You're Done!", 0, -1, false},
        {-5, false, "Rec Center", 15, 0, false},
    };
    for (const Case& c : cases) {
        const FeatureResult r = getCurrentFeature(c.pigs, c.exact);
        const std::string why = std::to_string(c.pigs) + (c.exact ? " exact" : "");
        EXPECT_EQ(r.name, c.name) << why;
        EXPECT_EQ(r.need, c.need) << why;
        EXPECT_EQ(r.ix, c.ix) << why;
        EXPECT_EQ(r.bodyText.has_value(), c.texts) << why;
        EXPECT_EQ(r.buttonText.has_value(), c.texts) << why;
        // completesFeature takes no mode, so only exact rows can be held to it: the plain row for
        // 10 expects no texts although 10 completes a feature.
        if (c.exact) {
            EXPECT_EQ(completesFeature(c.pigs), c.texts) << why;
        }
    }
}

TEST(FeatureTable, RunningTotalsAndBuiltInTexts) {
    // Running sums of the features' sizes: 10, then 10 + 15 = 25, then 25 + 20 = 45. The loop
    // indexes this array up to kFeatureCount, so a new feature needs its total here.
    const int totals[] = {10, 25, 45, 70, 100, 135, 175, 220, 265, 310, 355};
    for (int i = 0; i < kFeatureCount; ++i) {
        EXPECT_EQ(completeAt(i), totals[i]) << i;
        EXPECT_TRUE(completesFeature(totals[i])) << i;
        EXPECT_FALSE(completesFeature(totals[i] + 1)) << i;
        const FeatureResult r = getCurrentFeature(totals[i], true);
        EXPECT_EQ(r.ix, i);
        EXPECT_EQ(*r.bodyText, featureList[i].bodyText);
    }
    // Indices just outside 0 to 10 give 0.
    EXPECT_EQ(completeAt(-1), 0);
    EXPECT_EQ(completeAt(11), 0);
    // The texts as the game writes them, its quirks kept.
    EXPECT_EQ(*getCurrentFeature(10, true).bodyText, "Your pigs are off to break a sweat.");
    EXPECT_EQ(*getCurrentFeature(10, true).buttonText, "Game On!");
    EXPECT_EQ(*getCurrentFeature(25, true).bodyText, "These pig are off to get a pick me up!");
    EXPECT_EQ(*getCurrentFeature(265, true).buttonText, "bon appetit!");
    EXPECT_EQ(*getCurrentFeature(355, true).buttonText, "Yes, I am.");
    EXPECT_EQ(staticPigsPerFeature[0], 33);
    EXPECT_EQ(staticPigsPerFeature[6], 18);
}

TEST(FeatureTable, StringFileTexts) {
    const std::map<std::string, std::string> table{{"featureName0", "Sporthalle"},
                                                   {"featureText0", "Schwitzen!"},
                                                   {"featureNameX", "Fertig!"}};
    // A missing key must come back as nullopt, which is what selects the built-in text.
    const TextLookup lookup = [&](const std::string& key) -> std::optional<std::string> {
        auto it = table.find(key);
        if (it == table.end()) return std::nullopt;
        return it->second;
    };
    const FeatureResult rec = getCurrentFeature(10, true, lookup);
    EXPECT_EQ(rec.name, "Sporthalle");
    EXPECT_EQ(*rec.bodyText, "Schwitzen!");
    EXPECT_EQ(*rec.buttonText, "Game On!");  // no key: the built-in text
    EXPECT_EQ(getCurrentFeature(5, false, lookup).name, "Sporthalle");
    // 12 pigs fall in feature 1, which has no name in this table.
    EXPECT_EQ(getCurrentFeature(12, false, lookup).name, "Coffee Shop");
    // Past 355 there is no index to build a key from, so the name comes from featureNameX.
    EXPECT_EQ(getCurrentFeature(400, false, lookup).name, "Fertig!");
}
