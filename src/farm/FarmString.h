#pragma once
// The farm string (pigsString): the whole lasting state of a player's farm.
//   0      1 letter   the fair code: current fair and highest fair reached
//   1..7   7 digits   kept pigs
//   8..16  9 digits   their total weight
//   17...  5 per pig  colour digit, spot-set digit, weight in 3 digits
//   end    17 or 23   optionally a round-progress record ("R...R")
// Plain text functions, no display: the shell, the farm screens and the
// round engine read and write the farm only through these.
#include <optional>
#include <string>

namespace farm {

// The new farm: letter T, no pigs, weight 0.
inline constexpr const char* kNewFarm = "T0000000000000000";
constexpr size_t kFarmHeadLength = 17;
constexpr size_t kPigRecordLength = 5;
constexpr size_t kRoundRecordLength = 23;
constexpr size_t kOldRoundRecordLength = 17;

struct PigCountWeight {
    int pigCount = 0;
    int totWeight = 0;
};

struct PigData {
    int clr = 0;
    int spotset = 0;
    int weight = 0;
};

// The defaults a missing or damaged pig record reads as.
constexpr PigData kDefaultPig{4, 1, 180};

// A number field as it reads: an optional sign and digits from the front,
// stopping at the first other character ("18x" reads 18); none when the
// field does not begin with a number.
std::optional<int> readNumberField(const std::string& field);

// The head: the count and weight, and the text after position 17 (the
// records and anything behind them). A string shorter than 17 or with an
// unreadable field gives 0 and 0 and no rest; a negative count or weight
// reads 0; a count with a weight below 1 reads as 0 pigs, the rest still
// given.
std::optional<std::string> getPigCountWeight(const std::optional<std::string>& farm, PigCountWeight& result);

// One record from the front of rest, and the text after it. A missing or
// short rest, one that starts with "R" (a round-progress record), or a
// record with a character of no value or a weight below 0 gives the
// defaults and no rest: the list ends there.
std::optional<std::string> nextPigData(const std::optional<std::string>& rest, PigData& result);

// "0".."9" give 0..9, "A".."Z" and "a".."z" give 0..25; anything else -1.
int charToB62Value(char c);

// The pig count by the head rules (0 for a damaged head or zero weight).
int getPigCount(const std::string& farm);

// The head in normal form: the letter unchanged, the count filled to 7
// digits and the weight to 9 (a negative field counts 0; a count past
// 9,999,999 or a weight past 999,999,999 stops there, so no field ever
// widens), optionally one more pig of the given weight; then one
// round-progress block inside the string is taken out. A block ending the
// string stays. An unreadable head with pig records behind it is rebuilt
// from them (their number and weights, read once, front to back). Each
// repair is described in *repair when given (the caller traces it).
std::string fixupPigsString(const std::string& farm, bool addPig = false, int pigWeight = 0,
                            std::string* repair = nullptr);

// The largest count and total weight the head's fields hold.
constexpr long long kMaxPigCount = 9999999;
constexpr long long kMaxTotalWeight = 999999999;

// The 5-character record of a kept pig: colour and spot set as one digit
// each, the weight in three digits. Values outside 0..9 and 0..999 are
// held to the nearest end so the record keeps its width.
std::string pigRecord(int clr, int spotset, int weight);

// The farm with one more kept pig: its record appended, the head counting
// it, and a round-progress block that the record now puts inside the
// string taken out. The weight added to the head is the record's.
std::string appendKeptPig(const std::string& farm, int clr, int spotset, int weight,
                          std::string* repair = nullptr);

// The fair code of the letter: (current fair, highest fair reached). There
// is no F; every other letter, the new farm's T among them, reads (0, 0).
struct FarmLocation {
    int current = 0;
    int highest = 0;
};
FarmLocation locationOf(char letter);
// The letter of (current, highest); a highest fair below the current one is
// raised to it (the player has reached where it plays), fairs outside 0..3
// are held to the nearest end.
char locationLetter(int current, int highest);

// Whether the farm ends in a round-progress record: longer than 17, ending
// in "R", and an "R" starting its last 17 (the older form) or, when longer
// than 23, its last 23.
bool endsWithRoundRecord(const std::string& farm);

// Cuts a trailing round-progress record off the farm and gives it: the
// last 17 characters when they open with "R", else the last 23 when they
// do. Nothing is cut unless the farm ends in a record and keeps its whole
// 17-character head in front of it.
std::optional<std::string> cutTrailingRoundRecord(std::string& farm);

}  // namespace farm
