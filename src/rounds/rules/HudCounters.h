#pragma once
// The have, need and cards-left counters of the info bar, in the normal
// mode (during a round: the snacks still needed, or the extra beyond the
// quota) and in bag mode (between rounds: what is left in the doggy bag and
// what the coming round still needs).
#include <string>

namespace rules {

struct HudCounters {
    const char* captionKey = "";
    const char* captionText = "";  // the built-in English caption
    int have = 0;
    int need = 0;
};

// Normal mode: "Extra" (key "uihave_txt3"); at or above the quota need 0
// and have the excess, below it need the rest and have 0.
HudCounters normalCounters(int numwinners, int round);

// What bag mode reads. While a game resumes from a progress point
// (restoreSkipResetPigSize) the bag itself is the excess and the round is
// the progress point's round - 1.
struct BagState {
    int numwinners = 0;
    int round = 0;
    int snacksInBag = 0;
    bool restoreSkipResetPigSize = false;
    int restoreRound = -1;
};

// Bag mode: "In the Bag" (key "uihave_txt2"). With an excess e above 0,
// d = e - bag snacks have been eaten: have e - d, need quota(r + 1) - d.
// Otherwise have 0 and need the current round's quota.
HudCounters bagCounters(const BagState& s);

// The low-cards warning of a refresh: with 5 cards or fewer left, and only
// while the clock text shows, the clip shows, and at exactly 5 the cue
// "Warning" plays (on every refresh at 5). Above 5 the clip hides; at 5 or
// fewer with the clock text hidden it stays as it is.
struct CardsShort {
    enum class Clip { Show, Hide, Unchanged } clip = Clip::Unchanged;
    bool warning = false;
};
CardsShort cardsShort(int cardsLeft, bool clockTextVisible);

}  // namespace rules
