/*
 * Works out the have and need numbers and the caption for the info bar, both measured against the
 * quota from minWinnersToContinue. The functions keep no state, so the caller picks the mode and
 * passes what it needs.
 */
#include "rounds/rules/HudCounters.h"

#include "rounds/rules/Quota.h"

namespace rules {

HudCounters normalCounters(int numwinners, int round) {
    HudCounters c{"uihave_txt3", "Extra"};
    const int q = minWinnersToContinue(round);
    if (numwinners >= q) {
        c.need = 0;
        c.have = numwinners - q;
    } else {
        c.need = q - numwinners;
        c.have = 0;
    }
    return c;
}

HudCounters bagCounters(const BagState& s) {
    HudCounters c{"uihave_txt2", "In the Bag"};
    const int q = minWinnersToContinue(s.round);
    int e = s.numwinners - q;
    int r = s.round;
    if (s.restoreSkipResetPigSize) {
        e = s.snacksInBag;
        r = s.restoreRound - 1;
    }
    if (e > 0) {
        // With 12 wins in round 0 (quota 9) and 2 snacks in the bag, e is 3 and eaten 1: have is 2
        // and need is 11 - 1 = 10. On a resume e equals the bag, so eaten is 0 and need is the
        // full quota of restoreRound.
        const int eaten = e - s.snacksInBag;
        c.have = e - eaten;
        c.need = minWinnersToContinue(r + 1) - eaten;
    } else {
        c.have = 0;
        c.need = q;
    }
    return c;
}

CardsShort cardsShort(int cardsLeft, bool clockTextVisible) {
    CardsShort s;
    if (cardsLeft > 5) {
        s.clip = CardsShort::Clip::Hide;
    } else if (clockTextVisible) {
        s.clip = CardsShort::Clip::Show;
        s.warning = cardsLeft == 5;
    }
    return s;
}

}  // namespace rules
