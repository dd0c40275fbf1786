/*
 * Turns a progress point into its fixed-width text and back. Writing appends the fields one after
 * another, each clamped and zero-padded to its exact width; reading cuts the same fields out by
 * offset, parses them and checks their ranges. Both sides share the field table, so widths,
 * offsets and writing order have to agree. Values that had to be adjusted are reported through
 * notes, while a refused text gives an error and no record.
 */
#include "rounds/rules/ProgressRecord.h"

#include <charconv>

namespace rules {

namespace {

// Powers of ten indexed by field width, so a field can be at most 6 places wide unless the table
// grows.
constexpr long long kTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// The value held to what a field of this width can show: up to width
// nines, down to "-" and width - 1 nines.
long long fitWidth(long long value, size_t width, const char* name, std::vector<std::string>* notes) {
    // For width 3 the range is -99 to 999, since the sign takes one of the places.
    const long long top = kTen[width] - 1;
    const long long bottom = -(kTen[width - 1] - 1);
    const long long held = value > top ? top : value < bottom ? bottom : value;
    if (held != value && notes)
        notes->push_back(std::string(name) + " " + std::to_string(value) + " does not fit its " +
                         std::to_string(width) + " places: written as " + std::to_string(held));
    return held;
}

void appendField(std::string& out, long long value, size_t width, const char* name, std::vector<std::string>* notes) {
    const long long held = fitWidth(value, width, name, notes);
    const std::string magnitude = std::to_string(held < 0 ? -held : held);
    const size_t signWidth = held < 0 ? 1 : 0;
    // The subtraction is unsigned and relies on fitWidth having clamped the value first; a longer
    // number would wrap around to a huge count. For -25 in 6 places it is 6 - 1 - 2 = 3 zeros,
    // giving "000-25".
    out.append(width - signWidth - magnitude.size(), '0');
    if (held < 0) out += '-';
    out += magnitude;
}

struct Field {
    const char* name;
    size_t offset;
    size_t width;
};
// Each offset is the previous offset plus its width, starting at 1 after the opening "R". The
// writer uses only the widths and its call order, so a changed field means changing this table and
// writeProgressRecord together.
constexpr Field kScore{"score", 1, 6}, kWeight{"pig weight", 7, 3}, kRound{"round", 10, 3}, kBag{"bag", 13, 3},
    kColour{"pig colour", 16, 3}, kSpots{"spot set", 19, 3};

}  // namespace

std::string writeProgressRecord(const RoundProgressRecord& r, std::vector<std::string>* notes) {
    std::string out = "R";
    appendField(out, r.score, kScore.width, kScore.name, notes);
    appendField(out, r.weight, kWeight.width, kWeight.name, notes);
    appendField(out, r.round, kRound.width, kRound.name, notes);
    appendField(out, r.bag, kBag.width, kBag.name, notes);
    // Missing looks become 0, a valid colour and spot set, so reading the text back gives 0/0 and
    // not "none".
    appendField(out, r.pigColor.value_or(0), kColour.width, kColour.name, notes);
    appendField(out, r.spotSet.value_or(0), kSpots.width, kSpots.name, notes);
    out += 'R';
    return out;
}

// Skips the zeros in front, takes one optional sign and parses the rest: "003" gives 3, "0-5"
// gives -5 and "000" gives 0.
std::optional<long long> readRecordNumber(std::string_view field) {
    size_t i = 0;
    while (i < field.size() && field[i] == '0') i++;
    bool negative = false;
    if (i < field.size() && field[i] == '-') {
        negative = true;
        i++;
    } else if (i == field.size() && !field.empty()) {
        return 0;  // all zeros
    }
    if (i == field.size()) return std::nullopt;  // empty, or a sign without digits
    long long value = 0;
    const char* first = field.data() + i;
    const char* last = field.data() + field.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    // from_chars accepts a minus of its own, so without the test on the first character "--5"
    // would pass as a number. Comparing end with last refuses trailing characters, as in "12x".
    if (ec != std::errc() || end != last || *first == '-' || *first == '+') return std::nullopt;
    return negative ? -value : value;
}

ProgressRead readProgressRecord(std::string_view text) {
    ProgressRead out;
    // Both lengths share the offsets of score, weight, round and bag, so just the looks depend on
    // which form this is.
    const bool older = text.size() == kOlderProgressRecordLength;
    if (!older && text.size() != kProgressRecordLength) {
        out.error = "a progress record is 23 (or, older, 17) characters, not " + std::to_string(text.size());
        return out;
    }
    if (text.front() != 'R' || text.back() != 'R') {
        out.error = "a progress record opens and closes with \"R\"";
        return out;
    }
    RoundProgressRecord r;
    auto read = [&](const Field& f) -> std::optional<long long> {
        std::optional<long long> v = readRecordNumber(text.substr(f.offset, f.width));
        // Keeps the first failure, so the error names the earliest bad field even though the later
        // ones are still read.
        if (!v && out.error.empty())
            out.error = std::string("the ") + f.name + " \"" + std::string(text.substr(f.offset, f.width)) +
                        "\" is not a number";
        return v;
    };
    const auto score = read(kScore), weight = read(kWeight), round = read(kRound), bag = read(kBag);
    if (!score || !weight || !round || !bag) return out;
    if (*weight < 0 || *round < 0 || *bag < 0) {
        out.error = "a negative pig weight, round or bag count";
        return out;
    }
    r.score = *score;
    r.weight = static_cast<int>(*weight);
    r.round = static_cast<int>(*round);
    r.bag = static_cast<int>(*bag);
    if (!older) {
        const auto colour = read(kColour), spots = read(kSpots);
        if (!colour || !spots) return out;
        // The looks are taken as a pair: one value out of range drops both, and the record is
        // still accepted with a note.
        if (*colour >= 0 && *colour < kPigColours && *spots >= 0 && *spots < kPigSpotSets) {
            r.pigColor = static_cast<int>(*colour);
            r.spotSet = static_cast<int>(*spots);
        } else {
            out.notes.push_back("pig looks " + std::to_string(*colour) + "/" + std::to_string(*spots) +
                                " are outside 0..7/0..2: the pig gets new looks");
        }
    }
    out.record = r;
    return out;
}

}  // namespace rules
