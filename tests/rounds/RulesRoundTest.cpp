// Whole rounds played on the rules alone: seeded decks, each up card put
// on the pile a plain policy picks, piles scored and cleared as the engine
// does, then the dealer. Over many seeds the pieces must agree: every card
// lies in one place, the score is the sum of its causes, the count never
// falls within a round, every award is thrown exactly once, and the dialog
// rows add up to what the round earned.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "rounds/rules/AwardSplit.h"
#include "rounds/rules/DealerComparison.h"
#include "rounds/rules/EndDecision.h"
#include "rounds/rules/PileOutcome.h"
#include "rounds/rules/Quota.h"
#include "rounds/rules/RoundTally.h"
#include "rounds/rules/Shuffle.h"
#include "rounds/rules/Straight.h"

using namespace rules;

namespace {

struct Table {
    std::array<std::vector<int>, 4> piles;  // card indices
    int discarded = 0;
    std::array<PileTotal, 4> totals() const {
        std::array<PileTotal, 4> t;
        for (size_t i = 0; i < 4; i++) t[i] = totalOf(piles[i]);
        return t;
    }
};

// The pile for a card: one that makes 21, else the highest total that
// stays at 21 or below, else pile 0.
size_t choosePile(const Table& table, int card) {
    size_t best = 0;
    int bestTotal = -1;
    for (size_t i = 0; i < 4; i++) {
        std::vector<int> with = table.piles[i];
        with.push_back(card);
        const PileTotal t = totalOf(with);
        if (t.isTwentyOne()) return i;
        if (t.hard <= 21 && t.best() > bestTotal) bestTotal = t.best(), best = i;
    }
    return best;
}

struct Game {
    RoundTally tally;
    int thrown = 0;  // snacks of the round handed to the feeding, bag or pig
    void award(int snacks, int round) {
        for (const SnackThrow& t : splitAward(tally.numwinners, minWinnersToContinue(round), snacks)) {
            EXPECT_GT(t.count, 0);
            thrown += t.count;
        }
    }
};

}  // namespace

TEST(RulesRound, ManySeededGamesKeepEveryCountTrue) {
    std::mt19937 gen(2026);
    int nextRounds = 0, gameEnds = 0;
    for (int game = 0; game < 60; game++) {
        Game g;
        for (int round = 0; round < 12; round++) {
            const Deck deck = shuffleDeck([&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); });
            g.tally.startRound(0);
            g.thrown = 0;
            const int scoreAtStart = g.tally.gameScore, countAtStart = g.tally.numwinners;
            int causes = 0;  // points from the causes, counted here
            Table table;
            int lastCount = g.tally.numwinners;
            for (int slot = 0; slot < 52; slot++) {
                const size_t p = slot < 4 ? static_cast<size_t>(slot) : choosePile(table, deck[static_cast<size_t>(slot)]);
                table.piles[p].push_back(deck[static_cast<size_t>(slot)]);
                const PileCheck c = checkPile(totalOf(table.piles[p]), false);
                causes += awardOf(c.result).points;
                g.award(g.tally.addPileResult(c.result), round);
                if (clearsPile(c.result)) {
                    table.discarded += static_cast<int>(table.piles[p].size());
                    table.piles[p].clear();
                } else if (isStraight(table.totals(), false)) {
                    causes += straightAward().points;
                    g.award(g.tally.addStraight(), round);
                }
                EXPECT_GE(g.tally.numwinners, lastCount) << "the count never falls within a round";
                lastCount = g.tally.numwinners;
                int placed = table.discarded;
                for (const auto& pile : table.piles) placed += static_cast<int>(pile.size());
                ASSERT_EQ(placed, slot + 1) << "every card in one place";
            }
            // The dealer: piles 0..3 in order, the fourth after three wins paying four.
            const int dealer = dealerTotal(deck[52], deck[53]);
            int beat = 0;
            for (size_t p = 0; p < 4; p++) {
                const DealerResult r = dealerResult(compareWithDealer(totalOf(table.piles[p]), dealer), beat);
                causes += r.points;
                g.award(g.tally.addDealerResult(r), round);
                if (beatsDealer(r.outcome)) beat++;
                EXPECT_GE(g.tally.numwinners, lastCount);
                lastCount = g.tally.numwinners;
            }
            EXPECT_EQ(g.tally.gameScore - scoreAtStart, causes) << "the score is the sum of its causes";
            const DialogRows rows = dialogRows(g.tally);
            EXPECT_EQ(rows.total.points, causes) << "the rows add up to the round";
            EXPECT_EQ(rows.total.snacks, g.tally.numwinners - countAtStart);
            EXPECT_EQ(g.thrown, g.tally.round21s + g.tally.roundCharlies + g.tally.roundStraights +
                                    g.tally.playDealerWins)
                << "every snack won is thrown exactly once";
            const RoundEnd end = decideRoundEnd(g.tally.numwinners, round, game % 3);
            if (!endsGame(end)) {
                nextRounds += end == RoundEnd::NextRound;
                g.tally.numwinners = end == RoundEnd::NextRound ? carryOver(g.tally.numwinners, round) : 0;
                continue;
            }
            gameEnds++;
            break;
        }
    }
    EXPECT_GT(nextRounds, 0) << "the policy passes rounds";
    EXPECT_GT(gameEnds, 0) << "and misses some";
}
