/*
 * Builds a deck by drawing without replacement from a shrinking list, then draws the dealer's two
 * cards independently of it.
 */
#include "rounds/rules/Shuffle.h"

#include <algorithm>
#include <vector>

#include "rounds/rules/CardValues.h"

namespace rules {

namespace {
// The clamp keeps a bad draw from indexing or erasing past the end of the undrawn cards.
int drawBelow(const std::function<int(int)>& nextInt, int n) { return std::clamp(nextInt(n), 0, n - 1); }
}  // namespace

Deck shuffleDeck(const std::function<int(int)>& nextInt) {
    Deck deck{};
    std::vector<int> undrawn(kDeckCards);
    for (int c = 0; c < kDeckCards; c++) undrawn[static_cast<size_t>(c)] = c;
    for (int n = kDeckCards; n >= 1; n--) {
        const auto k = static_cast<size_t>(drawBelow(nextInt, n));
        deck[static_cast<size_t>(kDeckCards - n)] = undrawn[k];
        undrawn.erase(undrawn.begin() + static_cast<std::ptrdiff_t>(k));
    }
    deck[52] = drawBelow(nextInt, kDeckCards);
    int second = drawBelow(nextInt, kDeckCards);
    for (int tries = 1; second == deck[52]; tries++) {
        if (tries >= kMaxRedraws) {
            // The modulo wraps card 51 to 0, so the fallback still differs from slot 52.
            second = (deck[52] + 1) % kDeckCards;
            break;
        }
        second = drawBelow(nextInt, kDeckCards);
    }
    deck[53] = second;
    return deck;
}

}  // namespace rules
