#pragma once
// The tone that answers each throw of a round: a rising "sn1", "sn2", ...
// (held at "sn21" from the 21st throw), "Quota" on the throw whose number
// is the quota, and silence after it. Tones count throws, not snacks: a
// throw of four snacks is one tone.
#include <string>

namespace farm {

constexpr int kHighestAwardTone = 21;

class AwardTones {
public:
    // The cue of the next throw for the round's quota; empty for silence.
    std::string onThrow(int quota);
    // A round starts: the next throw is "sn1" again.
    void newRound();

    int nextAwardTone = 1;
    int winCount = 0;
};

}  // namespace farm
