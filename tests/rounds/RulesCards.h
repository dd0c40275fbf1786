#pragma once
// Cards by name for the rules' tables: card(rank, suit) with rank 1 (ace)
// to 13 (king), and piles written as ranks of clubs.
#include <cstddef>
#include <vector>

#include "rounds/rules/CardValues.h"

namespace rulestest {

enum Suit { Clubs = 0, Diamonds, Hearts, Spades };
constexpr int A = 1, J = 11, Q = 12, K = 13;

inline int card(int rank, int suit = Clubs) { return suit * 13 + rank - 1; }

inline std::vector<int> cards(const std::vector<int>& ranks) {
    std::vector<int> out;
    int suit = 0;
    for (int r : ranks) out.push_back(card(r, suit++ % 4));
    return out;
}

inline rules::PileTotal pile(const std::vector<int>& ranks) { return rules::totalOf(cards(ranks)); }

}  // namespace rulestest
