/*
 * Reads and rewrites the farm string by fixed positions. A reader takes the head with
 * getPigCountWeight, then feeds the text it returns to nextPigData, and each returned rest to the
 * next call, until none comes back. The head is rewritten by fixupPigsString, which brings both
 * number fields to full width so that the offsets hold for the next reader. No state is kept
 * between calls.
 */
#include "farm/FarmString.h"

#include <algorithm>

namespace farm {

namespace {

// A count or weight is never negative: a damaged "-5" is written as 0, so
// the sign cannot push the fields after it out of place.
std::string zeroFilled(long long value, int width) {
    // Pads but never shortens: 42 at width 7 becomes "0000042", while a value with more digits
    // than the width comes out wider, so callers hold it to the field's range first.
    std::string digits = std::to_string(std::max(0LL, value));
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    return digits;
}

int fieldOrZero(const std::string& farm, size_t from, size_t length) {
    // substr throws when it starts beyond the end, so a string too short to reach the field reads
    // 0.
    if (farm.size() <= from) return 0;
    return readNumberField(farm.substr(from, length)).value_or(0);
}

}  // namespace

std::optional<int> readNumberField(const std::string& field) {
    size_t i = 0;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    const size_t digitsFrom = i;
    long long value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; i++) {
        value = value * 10 + (field[i] - '0');
        // Holding after each digit keeps value * 10 within long long however many digits follow,
        // and the result fits an int with either sign.
        if (value > 2147483647LL) value = 2147483647LL;  // held, never wrapped
    }
    if (i == digitsFrom) return std::nullopt;
    return static_cast<int>(negative ? -value : value);
}

std::optional<std::string> getPigCountWeight(const std::optional<std::string>& farm, PigCountWeight& result) {
    result = {};
    // A string of exactly 17 characters passes and gives an empty rest, which is not the same as
    // none.
    if (!farm || farm->size() < kFarmHeadLength) return std::nullopt;
    const std::optional<int> count = readNumberField(farm->substr(1, 7));
    const std::optional<int> weight = readNumberField(farm->substr(8, 9));
    if (!count || !weight) return std::nullopt;
    // A sign is read, but a negative count or weight means nothing: 0.
    result.pigCount = std::max(0, *count);
    result.totWeight = std::max(0, *weight);
    if (result.pigCount > 0 && result.totWeight < 1) result.pigCount = 0;
    return farm->substr(kFarmHeadLength);
}

int charToB62Value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a';
    return -1;
}

std::optional<std::string> nextPigData(const std::optional<std::string>& rest, PigData& result) {
    // Set before the checks, so a failed read does not leave the previous pig in result; the
    // return value is what tells the defaults from a real record.
    result = kDefaultPig;
    if (!rest || rest->size() < kPigRecordLength || (*rest)[0] == 'R') return std::nullopt;
    const int clr = charToB62Value((*rest)[0]);
    const int spotset = charToB62Value((*rest)[1]);
    const std::optional<int> weight = readNumberField(rest->substr(2, 3));
    if (clr < 0 || spotset < 0 || !weight || *weight < 0) return std::nullopt;
    result = {clr, spotset, *weight};
    return rest->substr(kPigRecordLength);
}

int getPigCount(const std::string& farm) {
    PigCountWeight head;
    getPigCountWeight(farm, head);
    return head.pigCount;
}

std::string fixupPigsString(const std::string& farm, bool addPig, int pigWeight, std::string* repair) {
    auto note = [repair](const std::string& what) {
        if (!repair) return;
        if (!repair->empty()) *repair += "; ";
        *repair += what;
    };
    long long count = fieldOrZero(farm, 1, 7);
    long long weight = fieldOrZero(farm, 8, 9);
    const bool headRead = farm.size() >= kFarmHeadLength && readNumberField(farm.substr(1, 7)) &&
                          readNumberField(farm.substr(8, 9));
    if (!headRead && farm.size() > kFarmHeadLength) {
        // The records behind a damaged head still tell the farm: counted
        // in one pass, in place (no copy of the rest per record).
        long long n = 0, sum = 0;
        for (size_t at = kFarmHeadLength; at + kPigRecordLength <= farm.size() && farm[at] != 'R';
             at += kPigRecordLength) {
            const std::optional<int> w = readNumberField(farm.substr(at + 2, 3));
            // The first damaged record ends the count, just as it ends the list in nextPigData, so
            // the rebuilt head covers the records a reader can walk.
            if (charToB62Value(farm[at]) < 0 || charToB62Value(farm[at + 1]) < 0 || !w || *w < 0) break;
            ++n;
            sum += *w;
        }
        if (n > 0) {
            count = n;
            weight = sum;
            note("the unreadable head is rebuilt from its " + std::to_string(n) + " pig records");
        }
    }
    if (count < 0 || weight < 0) note("a negative count or weight is written as 0");
    count = std::max(0LL, count);
    weight = std::max(0LL, weight);
    if (addPig) {
        count += 1;
        weight += std::max(0, pigWeight);
    }
    // Held after the new pig is added: 9,999,999 plus one would need an eighth digit and shift
    // everything behind it.
    if (count > kMaxPigCount) {
        count = kMaxPigCount;
        note("the pig count stops at 9,999,999");
    }
    if (weight > kMaxTotalWeight) {
        weight = kMaxTotalWeight;
        note("the total weight stops at 999,999,999");
    }
    std::string out = farm.empty() ? std::string(1, kNewFarm[0]) : farm.substr(0, 1);
    out += zeroFilled(count, 7);
    out += zeroFilled(weight, 9);
    if (farm.size() > kFarmHeadLength) out += farm.substr(kFarmHeadLength);

    // One round-progress block inside the string goes; a block that ends
    // the string is the shell's to cut when it reads it.
    const size_t p = out.find('R', 1);
    if (p != std::string::npos) {
        const size_t n = out.size();
        // A block starting at n - 17 ends the string and stays. If a 34-character farm with its
        // block at 17 gains a 5-character record, n is 39, 17 is below 22 and the closing R stands
        // at 33, so the block goes. The length test comes first because the unsigned subtraction
        // would wrap on a shorter string.
        if (n > kOldRoundRecordLength && p < n - kOldRoundRecordLength && out[p + 16] == 'R')
            out.erase(p, kOldRoundRecordLength);
        else if (n > kRoundRecordLength && p < n - kRoundRecordLength && out[p + 22] == 'R')
            out.erase(p, kRoundRecordLength);
    }
    return out;
}

std::string pigRecord(int clr, int spotset, int weight) {
    return std::to_string(std::clamp(clr, 0, 9)) + std::to_string(std::clamp(spotset, 0, 9)) +
           zeroFilled(std::clamp(weight, 0, 999), 3);
}

std::string appendKeptPig(const std::string& farm, int clr, int spotset, int weight, std::string* repair) {
    const std::string record = pigRecord(clr, spotset, weight);
    // Clamped exactly as in pigRecord: a weight of 1200 is written as 999 and also passed on as
    // 999.
    return fixupPigsString(farm + record, true, std::clamp(weight, 0, 999), repair);
}

FarmLocation locationOf(char letter) {
    switch (letter) {
    case 'A': return {0, 0};
    case 'B': return {1, 1};
    case 'C': return {2, 2};
    case 'D': return {3, 3};
    case 'E': return {0, 1};
    case 'G': return {0, 2};
    case 'H': return {1, 2};
    case 'I': return {0, 3};
    case 'J': return {1, 3};
    case 'K': return {2, 3};
    default: return {0, 0};
    }
}

char locationLetter(int current, int highest) {
    current = std::clamp(current, 0, 3);
    // current is clamped before it serves as the floor for highest: (2, 0) becomes (2, 2) and
    // gives C.
    highest = std::clamp(std::max(highest, current), 0, 3);
    static constexpr char kLetters[4][4] = {
        {'A', 'E', 'G', 'I'},  // current 0, highest 0..3
        {'B', 'B', 'H', 'J'},  // current 1 (a highest below it is raised first)
        {'C', 'C', 'C', 'K'},
        {'D', 'D', 'D', 'D'},
    };
    return kLetters[current][highest];
}

bool endsWithRoundRecord(const std::string& farm) {
    const size_t n = farm.size();
    if (n <= kFarmHeadLength || farm.back() != 'R') return false;
    // n is at least 18 here, so the index is at least 1 and the head's letter is not taken for the
    // opening R.
    if (farm[n - kOldRoundRecordLength] == 'R') return true;
    return n > kRoundRecordLength && farm[n - kRoundRecordLength] == 'R';
}

std::optional<std::string> cutTrailingRoundRecord(std::string& farm) {
    if (!endsWithRoundRecord(farm)) return std::nullopt;
    const size_t n = farm.size();
    // Tests in the same order as endsWithRoundRecord, so when the older start does not match, the
    // 23-character one already has.
    const size_t length = farm[n - kOldRoundRecordLength] == 'R' ? kOldRoundRecordLength : kRoundRecordLength;
    // The shorter record needs a farm of at least 34 characters and the longer one 40; below that
    // the farm is left unchanged.
    if (n < kFarmHeadLength + length) return std::nullopt;  // the head would go with it
    std::string record = farm.substr(n - length);
    farm.erase(n - length);
    return record;
}

}  // namespace farm
