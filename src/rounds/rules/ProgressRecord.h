#pragma once
// The progress point of a game: where the next round starts, 23 characters
// at fixed offsets, and the head of every saved round.
//   0      "R"
//   1..6   game score      (6)
//   7..9   pig weight      (3)
//   10..12 round index     (3)  the next round's (the round in play in a saved round)
//   13..15 snacks in the doggy bag (3)
//   16..18 pig colour 0..7 (3)
//   19..21 pig spot set 0..2 (3)
//   22     "R"
// Each number is its decimal text filled with "0" in front up to its
// width; a negative value keeps its sign inside the zeros (-25 is
// "000-25"). The older 17-character form ends after the bag with its "R"
// at 16, without the pig's looks: it is read, never written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rules {

constexpr size_t kProgressRecordLength = 23;
constexpr size_t kOlderProgressRecordLength = 17;
constexpr int kPigColours = 8;
constexpr int kPigSpotSets = 3;

struct RoundProgressRecord {
    long long score = 0;
    int weight = 0;
    int round = 0;
    int bag = 0;
    // The pig's looks; none in the older form, or when a stored value is
    // outside 0..7 / 0..2 (the pig then gets new looks).
    std::optional<int> pigColor;
    std::optional<int> spotSet;

    bool operator==(const RoundProgressRecord&) const = default;
};

// The 23 characters of a record. A value too long for its field (a score
// past six places, a weight past three) would push every later field out
// of place: it is held to the nearest value that fits, and a line saying
// so goes to notes. Looks that are none are written as 0.
std::string writeProgressRecord(const RoundProgressRecord& record, std::vector<std::string>* notes = nullptr);

// One fixed-width number field: "0" in front, then an optional "-" and at
// least one digit ("000-25" is -25); none for anything else.
std::optional<long long> readRecordNumber(std::string_view field);

struct ProgressRead {
    std::optional<RoundProgressRecord> record;
    std::string error;               // why there is no record
    std::vector<std::string> notes;  // what was read with a default
};

// Reads a record of exactly 23 or exactly 17 characters. Refused, with the
// reason: another length, an "R" missing at either end (a closing "R" out
// of place means a field was written too long), a field that is not a
// number, and a negative weight, round or bag. Looks outside their range
// read as none, with a note.
ProgressRead readProgressRecord(std::string_view text);

}  // namespace rules
