#pragma once
// The deal's shuffle: 52 slots of the deck in dealing order and the
// dealer's two cards (slots 52 and 53) from a second full deck.
#include <array>
#include <functional>

namespace rules {

constexpr int kDeckSlots = 54;
using Deck = std::array<int, kDeckSlots>;

// nextInt(n) draws a uniform whole number 0..n-1 (the engine's mRandom).
// For n from 52 down to 1, slot 52 - n takes the k-th card not yet drawn
// (k = nextInt(n), counted from 0 in card order), so every order is equally
// likely. Slot 52 takes nextInt(52); slot 53 takes nextInt(52), drawn again
// until it differs from slot 52: the dealer's cards differ from each other
// but either may repeat a card of the deck.
// A draw outside 0..n-1 is taken as the nearest end. A source that keeps
// giving slot 52's card is not followed for ever: after kMaxRedraws equal
// draws slot 53 takes the next card in order.
constexpr int kMaxRedraws = 10000;
Deck shuffleDeck(const std::function<int(int)>& nextInt);

}  // namespace rules
