#pragma once
// Pieces of the game binary's test scripts that several journeys play
// alike: the between-rounds screen pressed away, and every card placed by
// key.
#include <string>

namespace e2e {

// The between-rounds screen pressed away, the deal given time to land.
inline std::string throughTheCurtain() { return "wait 300\nclick 380 270\nwait 3000\n"; }

// Placements by key, one pile after another from firstPile, each given
// time to land (the first waits for the vendor's up card, slower on the
// dual screen).
inline std::string place(int count, int firstPile = 1) {
    std::string s = "wait 1000\n";
    for (int i = 0; i < count; ++i) s += "key " + std::to_string(1 + (firstPile - 1 + i * 3) % 4) + "\nwait 300\n";
    return s;
}

}  // namespace e2e
