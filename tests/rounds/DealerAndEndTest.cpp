// A pile against the dealer, the fourfold award, and the end-of-round
// decision.
#include <gtest/gtest.h>

#include "rounds/RulesCards.h"
#include "rounds/rules/DealerComparison.h"
#include "rounds/rules/EndDecision.h"
#include "rounds/rules/Ribbon.h"

using namespace rules;
using namespace rulestest;

// Each pile is compared by its best total, so ace and 9, hard 10, ties as 20. A push still pays,
// 50 points against 100 for a win, with one snack either way. The zero passed to dealerResult is
// the number of piles won before, which keeps the fourfold award out of these cases.
TEST(DealerComparison, AgainstADealerOfTwenty) {
    struct Case {
        std::vector<int> ranks;
        DealerOutcome outcome;
        int points, snacks;
        const char* english;
    };
    const Case cases[] = {
        {{K, Q}, DealerOutcome::Push, 50, 1, "Push wins! 50 Points"},
        {{A, K}, DealerOutcome::Win, 100, 1, "Weiner! 100 Points"},
        {{A, 9}, DealerOutcome::Push, 50, 1, "Push wins! 50 Points"},  // soft: its high total
        {{K, 9}, DealerOutcome::TooLow, 0, 0, "Too low..."},
        {{}, DealerOutcome::NoCards, 0, 0, "No cards..."},
        {{K, Q, 5}, DealerOutcome::Bust, 0, 0, "Busted..."},
        {{2, 2, 3, 3, 4}, DealerOutcome::TooLow, 0, 0, "Too low..."},
    };
    for (const Case& c : cases) {
        const DealerOutcome o = compareWithDealer(pile(c.ranks), 20);
        EXPECT_EQ(o, c.outcome) << c.english;
        const DealerResult r = dealerResult(o, 0);
        EXPECT_EQ(r.points, c.points) << c.english;
        EXPECT_EQ(r.snacks, c.snacks) << c.english;
        EXPECT_FALSE(r.fourfold);
        EXPECT_EQ(dealerEnglishMessage(r), c.english);
    }
    // messageKey is a C string, so it is compared by its characters; EXPECT_EQ would compare the
    // pointers.
    EXPECT_STREQ(dealerResult(DealerOutcome::Win, 0).messageKey, "winner");
    EXPECT_EQ(dealerResult(DealerOutcome::Push, 0).pointsArgument, "50");
    EXPECT_STREQ(dealerResult(DealerOutcome::Bust, 0).messageKey, "busted");
}

// An empty pile has its own outcome, apart from TooLow. A single 3 beats a dealer's 2: only the
// comparison counts, with no minimum total for the pile.
TEST(DealerComparison, AnEmptyPileNeverTiesEvenALowDealer) {
    EXPECT_EQ(compareWithDealer(pile({}), 2), DealerOutcome::NoCards);
    EXPECT_EQ(compareWithDealer(pile({3}), 2), DealerOutcome::Win);
}

// The second argument counts the piles already won. Three before plus this one make four, and the
// snacks go from 1 to 4 while the points stay at 100. A push completes the four just as a win
// does, and a losing pile gets nothing from the three before it.
TEST(DealerComparison, TheFourthPileAfterThreeWinsPaysFourSnacksNotFourfoldPoints) {
    DealerResult r = dealerResult(DealerOutcome::Win, 3);
    EXPECT_TRUE(r.fourfold);
    EXPECT_EQ(r.snacks, 4);
    EXPECT_EQ(r.points, 100) << "the bonus does not multiply the points";
    EXPECT_EQ(dealerEnglishMessage(r), "Weiner! (x4) 100 Points");
    r = dealerResult(DealerOutcome::Push, 3);
    EXPECT_EQ(r.snacks, 4);
    EXPECT_EQ(r.points, 50);
    EXPECT_EQ(dealerEnglishMessage(r), "Push wins! (x4) 50 Points");
    r = dealerResult(DealerOutcome::Win, 2);
    EXPECT_FALSE(r.fourfold) << "two wins before: a plain win";
    EXPECT_EQ(r.snacks, 1);
    r = dealerResult(DealerOutcome::TooLow, 3);
    EXPECT_FALSE(r.fourfold) << "three wins and a loss: no bonus";
    EXPECT_EQ(r.snacks, 0);
    EXPECT_EQ(dealerEnglishMessage(r), "Too low...");
}

// Rounds count from 0 and the quota grows: 9 passes round 0, while 10 misses in round 1 and round
// 4 needs 16. A miss in round 0 gives the consolation round whatever the farm holds. In rounds 1
// and 3 a miss with pigs on the farm is a run-away, and in round 1 with none it is a keeper. In
// rounds 4 and 9 the pig is kept even though the farm has pigs.
TEST(EndDecision, ByCountRoundAndFarm) {
    struct Case {
        int numwinners, round, pigs;
        RoundEnd end;
    };
    const Case cases[] = {
        {9, 0, 0, RoundEnd::NextRound},    {8, 0, 3, RoundEnd::Consolation}, {8, 0, 0, RoundEnd::Consolation},
        {10, 1, 2, RoundEnd::RunAway},     {10, 1, 0, RoundEnd::Keeper},     {15, 4, 5, RoundEnd::Keeper},
        {16, 4, 5, RoundEnd::NextRound},   {14, 3, 1, RoundEnd::RunAway},    {0, 9, 9, RoundEnd::Keeper},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decideRoundEnd(c.numwinners, c.round, c.pigs), c.end)
            << c.numwinners << " in round " << c.round << " with " << c.pigs << " pigs";
}

// Only the two outcomes about the pig's fate end the game; the consolation round is still part of
// it.
TEST(EndDecision, OutcomeTextsAndGameEnds) {
    EXPECT_STREQ(outcomeText(RoundEnd::NextRound), "Begin Next Round");
    EXPECT_STREQ(outcomeText(RoundEnd::Consolation), "Begin Consolation Round");
    EXPECT_STREQ(outcomeText(RoundEnd::Keeper), "Keeper!");
    EXPECT_STREQ(outcomeText(RoundEnd::RunAway), "Ran Away!");
    EXPECT_FALSE(endsGame(RoundEnd::NextRound));
    EXPECT_FALSE(endsGame(RoundEnd::Consolation));
    EXPECT_TRUE(endsGame(RoundEnd::Keeper));
    EXPECT_TRUE(endsGame(RoundEnd::RunAway));
}

// The cases sit on both sides of each band's edge, and the lower edge belongs to the band: 169 is
// purple, 168 already blue. The top band has no upper limit, as 400 shows. Below 58 the entry
// ribbon reuses the white clip, so only the key and the name tell the two apart.
TEST(Ribbon, ByWeightBandFromTheTop) {
    struct Case {
        int weight;
        const char *clip, *key, *english;
    };
    const Case cases[] = {
        {400, "ribPurple", "ribbonClr6", "Purple Ribbon"}, {169, "ribPurple", "ribbonClr6", "Purple Ribbon"},
        {168, "ribBlue", "ribbonClr5", "Blue Ribbon"},     {138, "ribBlue", "ribbonClr5", "Blue Ribbon"},
        {137, "ribRed", "ribbonClr4", "Red Ribbon"},       {109, "ribRed", "ribbonClr4", "Red Ribbon"},
        {108, "ribGreen", "ribbonClr3", "Green Ribbon"},   {91, "ribGreen", "ribbonClr3", "Green Ribbon"},
        {90, "ribYellow", "ribbonClr2", "Yellow Ribbon"},  {74, "ribYellow", "ribbonClr2", "Yellow Ribbon"},
        {73, "ribWhite", "ribbonClr1", "White Ribbon"},    {58, "ribWhite", "ribbonClr1", "White Ribbon"},
        {57, "ribWhite", "ribbonClr0", "Entry Ribbon"},    {4, "ribWhite", "ribbonClr0", "Entry Ribbon"},
    };
    for (const Case& c : cases) {
        auto r = rules::ribbonFor(c.weight);
        EXPECT_STREQ(r.clip, c.clip) << c.weight;
        EXPECT_STREQ(r.nameKey, c.key) << c.weight;
        EXPECT_STREQ(r.englishName, c.english) << c.weight;
    }
}
