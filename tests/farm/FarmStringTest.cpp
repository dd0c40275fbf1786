// The farm string's codec: the head, the pig records, normalising, adding a
// kept pig, the fair letter and the trailing round-progress record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "farm/FarmString.h"

using namespace farm;

namespace {

// Every record of a farm, read in turn until the list ends.
std::vector<PigData> records(const std::string& farmText, PigCountWeight& head) {
    std::vector<PigData> pigs;
    // The head hands on the text behind it, or nothing when it cannot be read. Nothing passed to
    // nextPigData gives nothing back, so a damaged head yields an empty list and the loop ends at
    // once.
    std::optional<std::string> rest = getPigCountWeight(farmText, head);
    PigData pig;
    while ((rest = nextPigData(rest, pig))) pigs.push_back(pig);
    return pigs;
}

bool samePig(const PigData& a, const PigData& b) {
    return a.clr == b.clr && a.spotset == b.spotset && a.weight == b.weight;
}

}  // namespace

TEST(FarmString, Heads) {
    struct Case {
        std::optional<std::string> farm;
        int count, weight;
        std::optional<std::string> rest;
        const char* why;
    };
    // A head is 17 characters: one letter, seven for the count and nine for the total weight.
    // A0000002000000225 is letter A, 2 pigs and 225, the sum of the records 42180 and 31045 (180 +
    // 45). Neighbouring literals join into one string and are split here to show the parts.
    const Case cases[] = {
        {"T0000000000000000", 0, 0, "", "the new farm"},
        {"A0000002000000225" "42180" "31045", 2, 225, "4218031045", "two pigs"},
        {"A0000002000000000" "42180" "31045", 0, 0, "4218031045", "pigs without weight read as none"},
        {"T000000000000000", 0, 0, std::nullopt, "16 characters"},
        {std::nullopt, 0, 0, std::nullopt, "no string"},
        {"Txx00000000000000", 0, 0, std::nullopt, "an unreadable count"},
        {"T0000001abcdefghi", 0, 0, std::nullopt, "an unreadable weight"},
        {"T18x0000000000099", 18, 99, "", "a count read up to its first other character"},
        {"T-000001000000010", 0, 10, "", "a sign is read; a negative count reads 0"},
    };
    for (const Case& c : cases) {
        // Starts at 99 so that a failed read is seen to write zeros, and not merely to leave the
        // head as it was.
        PigCountWeight head{99, 99};
        // An empty rest and no rest are different answers: the first is a readable head with
        // nothing behind it, the second a head that could not be read.
        EXPECT_EQ(getPigCountWeight(c.farm, head), c.rest) << c.why;
        EXPECT_EQ(head.pigCount, c.count) << c.why;
        EXPECT_EQ(head.totWeight, c.weight) << c.why;
        if (c.farm) {
            // The shorter reader must agree with the full one on damaged heads too. It takes a
            // plain string, so the case without one is left out.
            EXPECT_EQ(getPigCount(*c.farm), c.count) << c.why;
        }
    }
}

TEST(FarmString, Records) {
    struct Case {
        std::string rest;
        bool valid;
        PigData pig;
        const char* why;
    };
    // A record is five characters: colour, spot set and three for the weight, so 42180 is colour
    // 4, set 2, weight 180. R0012 has that shape as well and would read as colour 17, which is why
    // R has to be turned away as a colour.
    const Case cases[] = {
        {"42180", true, {4, 2, 180}, "a record"},
        {"4a180", true, {4, 0, 180}, "a letter counts from 0"},
        {"Zz007", true, {25, 25, 7}, ""},
        {"4-180", false, kDefaultPig, "a sign has no value"},
        {"#2180", false, kDefaultPig, ""},
        {"42-18", false, kDefaultPig, "a weight below 0"},
        {"42x18", false, kDefaultPig, "a weight that is no number"},
        {"4218", false, kDefaultPig, "too short"},
        {"R0012", false, kDefaultPig, "a round-progress record ends the list"},
    };
    for (const Case& c : cases) {
        // The nines show that a rejected record overwrites the pig with the defaults; a caller
        // never keeps the values of the pig before.
        PigData pig{9, 9, 9};
        const std::optional<std::string> after = nextPigData(c.rest, pig);
        EXPECT_EQ(after.has_value(), c.valid) << c.rest << ": " << c.why;
        EXPECT_TRUE(samePig(pig, c.pig)) << c.rest << ": " << c.why;
    }
    PigData pig;
    EXPECT_FALSE(nextPigData(std::nullopt, pig)) << "after the end, always the defaults";
    EXPECT_TRUE(samePig(pig, kDefaultPig));
    // Exactly five characters are used up, and the rest comes back ready for the next call.
    EXPECT_EQ(nextPigData(std::string("42180") + "31045", pig), "31045");
}

TEST(FarmString, ReadingAWholeFarmStopsAtTheRoundRecord) {
    PigCountWeight head;
    // The 17 characters from the R onwards are no pigs: without the stop at R they would be read
    // on as further records.
    const std::vector<PigData> pigs = records("A0000002000000225" "42180" "31045" "R001234057003002R", head);
    ASSERT_EQ(pigs.size(), 2u);
    EXPECT_TRUE(samePig(pigs[0], {4, 2, 180}));
    EXPECT_TRUE(samePig(pigs[1], {3, 1, 45}));
    EXPECT_EQ(head.pigCount, 2);
}

TEST(FarmString, CharacterValues) {
    EXPECT_EQ(charToB62Value('0'), 0);
    EXPECT_EQ(charToB62Value('9'), 9);
    // Letters start again from 0 instead of going on after 9, and case makes no difference: '0',
    // 'A' and 'a' all give 0, and the highest value is 25.
    EXPECT_EQ(charToB62Value('A'), 0);
    EXPECT_EQ(charToB62Value('a'), 0);
    EXPECT_EQ(charToB62Value('Z'), 25);
    EXPECT_EQ(charToB62Value('z'), 25);
    // '@', '[', '`' and '{' are the direct neighbours of the two letter ranges, so a bound that is
    // off by one shows here. The message prints the number because '\0' cannot be read as text.
    for (char c : {'-', '#', ' ', '@', '[', '`', '{', '\0'}) EXPECT_EQ(charToB62Value(c), -1) << int(c);
}

TEST(FarmString, Normalising) {
    struct Case {
        std::string farm;
        bool add;
        int weight;
        std::string normal;
        const char* why;
    };
    // A block begins at the first R behind the head and ends in another R, 17 or 23 characters
    // long in all. R0012R followed by the 17-character block makes 6 + 17 = 23, so both go
    // together. R0012 followed by the same block has no R at its 17th or 23rd character, so
    // nothing is cut.
    const Case cases[] = {
        {"T0000000000000000", false, 0, "T0000000000000000", "the new farm stays"},
        {"T1000000099", false, 0, "T1000000000000099", "a short head: the weight field is what is left"},
        {"Ax", false, 0, "A0000000000000000", "unreadable fields count 0"},
        {"T0000000000000000", true, 7, "T0000001000000007", "a pig added"},
        {"A0000001000000180" "R001234057003002R" "42180", false, 0, "A0000001000000180" "42180",
         "a 17-character block inside the string goes"},
        {"A0000001000000180" "R001234057003002005001R" "42180", false, 0, "A0000001000000180" "42180",
         "a 23-character block inside the string goes"},
        {"A0000001000000180" "42180" "R001234057003002R", false, 0, "A0000001000000180" "42180" "R001234057003002R",
         "a block ending the string stays"},
        {"A0000001000000180" "42180" "R001234057003002005001R", false, 0,
         "A0000001000000180" "42180" "R001234057003002005001R", "a 23-character block ending the string stays"},
        {"A0000001000000180" "R0012R" "R001234057003002R" "11", false, 0, "A0000001000000180" "11",
         "the first R opens the block, whatever lies between its ends"},
        {"A0000001000000180" "R0012" "R001234057003002R" "111111", false, 0,
         "A0000001000000180" "R0012" "R001234057003002R" "111111", "only the first R is looked at"},
        {"A99999990999999999", true, 5, "A9999999" "100000004" "9", "the count stops at 9,999,999: no field widens"},
        {"A0000001999999999", true, 7, "A0000002999999999", "the weight stops at 999,999,999"},
        {"Txx00000000000000" "42180" "31045", false, 0, "T0000002000000225" "42180" "31045",
         "an unreadable head with records behind it is rebuilt from them"},
        {"Txx00000000000000" "42180" "3#045" "11111", false, 0, "T0000001000000180" "42180" "3#045" "11111",
         "the rebuild counts up to the first bad record and keeps the text after it"},
        {"A-000001-00000010", false, 0, "A0000000000000000", "a negative field is written as 0"},
    };
    // With adding on, the head gains one pig and the given weight but no record is written;
    // appending the record is appendKeptPig's part. A99999990999999999 has the weight field
    // 099999999, so adding 5 gives 100000004, and the last 9 is text behind the head.
    for (const Case& c : cases) EXPECT_EQ(fixupPigsString(c.farm, c.add, c.weight), c.normal) << c.why;
}

TEST(FarmString, RepairsAreDescribedAndTheRebuildIsOnePass) {
    std::string repair;
    EXPECT_EQ(fixupPigsString("Txx00000000000000" "42180", false, 0, &repair), "T0000001000000180" "42180");
    EXPECT_NE(repair.find("rebuilt from its 1 pig records"), std::string::npos) << repair;
    repair.clear();
    EXPECT_EQ(fixupPigsString(kNewFarm, false, 0, &repair), kNewFarm);
    // A string that needs no repair leaves the description untouched, so an empty text means that
    // nothing was changed.
    EXPECT_TRUE(repair.empty());
    // Both fields are already at their highest, so this one call must report both limits.
    appendKeptPig("A9999999999999999", 1, 1, 5000, &repair);
    EXPECT_NE(repair.find("9,999,999"), std::string::npos) << repair;
    EXPECT_NE(repair.find("999,999,999"), std::string::npos) << repair;
    // A megabyte of digits behind a damaged head: every record counted once.
    const std::string huge = "Txx00000000000000" + std::string(1 << 20, '1');
    const std::string fixed = fixupPigsString(huge);
    EXPECT_EQ(fixed.substr(0, 17), "T0209715" "023278365");
    EXPECT_EQ(fixed.substr(17), huge.substr(17)) << "no record lost";
}

TEST(FarmString, KeepingAPig) {
    EXPECT_EQ(pigRecord(3, 1, 7), "31007");
    EXPECT_EQ(pigRecord(4, 2, 45), "42045");
    EXPECT_EQ(pigRecord(7, 0, 999), "70999");
    // Colour 12 is held to 9, spot set -1 to 0 and weight 1500 to 999. A wider number would shift
    // all the records behind it.
    EXPECT_EQ(pigRecord(12, -1, 1500), "90999") << "held to the record's width";
    EXPECT_EQ(appendKeptPig(kNewFarm, 3, 1, 7), "T0000001000000007" "31007");
    // The letter E is kept, the count goes from 1 to 2 and the weight from 180 to 180 + 45 = 225.
    EXPECT_EQ(appendKeptPig("E0000001000000180" "42180", 5, 2, 45), "E0000002000000225" "42180" "52045");
    // A round-progress record that the new pig puts inside the string goes.
    EXPECT_EQ(appendKeptPig("A0000001000000180" "42180" "R001234057003002005001R", 0, 0, 20),
              "A0000002000000200" "42180" "00020");
    PigCountWeight head;
    // The weight must be held to 999 before it is added to the head. Adding 1200 there would leave
    // a total that the records cannot give back.
    const std::vector<PigData> pigs = records(appendKeptPig(kNewFarm, 6, 2, 1200), head);
    ASSERT_EQ(pigs.size(), 1u);
    EXPECT_EQ(pigs[0].weight, 999);
    EXPECT_EQ(head.totWeight, 999) << "the head adds what the record holds";
}

TEST(FarmString, FairLetters) {
    struct Case {
        char letter;
        int current, highest;
    };
    const Case cases[] = {
        {'A', 0, 0}, {'B', 1, 1}, {'C', 2, 2}, {'D', 3, 3}, {'E', 0, 1}, {'G', 0, 2}, {'H', 1, 2},
        {'I', 0, 3}, {'J', 1, 3}, {'K', 2, 3},
    };
    for (const Case& c : cases) {
        const FarmLocation l = locationOf(c.letter);
        EXPECT_EQ(l.current, c.current) << c.letter;
        EXPECT_EQ(l.highest, c.highest) << c.letter;
        // The way back must give the same letter, so that reading and writing a farm does not move
        // it.
        EXPECT_EQ(locationLetter(c.current, c.highest), c.letter);
    }
    for (char other : {'T', 'F', 'Z', 'a', '0'}) {
        const FarmLocation l = locationOf(other);
        EXPECT_EQ(l.current, 0) << other;
        EXPECT_EQ(l.highest, 0) << other;
    }
    EXPECT_EQ(locationLetter(3, 1), 'D') << "a highest below the current is raised to it";
    // Both values are first held to 0 to 3, so -2 and 9 become 0 and 3, which is I.
    EXPECT_EQ(locationLetter(-2, 9), 'I');
}

TEST(FarmString, TrailingRoundRecord) {
    struct Case {
        std::string farm;
        bool ends;
        std::optional<std::string> cut;
        std::string left;
        const char* why;
    };
    const std::string head = "A0000001000000180";
    // A record must have something in front of it: exactly 17 characters are a head, even with R
    // at both ends. In T00R000000000000000R the block starts at the fourth character, so cutting
    // it would leave three characters of head; it is reported as an ending but stays in place.
    const Case cases[] = {
        {head + "42180" + "R001234057003002R", true, "R001234057003002R", head + "42180", "the older form"},
        {head + "42180" + "R001234057003002005001R", true, "R001234057003002005001R", head + "42180", "the record"},
        {head + "R001234057003002005001R", true, "R001234057003002005001R", head, "no pigs before it"},
        {head + "42180", false, std::nullopt, head + "42180", "none"},
        {"R000000000000000R", false, std::nullopt, "R000000000000000R", "exactly 17 characters ending in R"},
        {"R0000000000000000R", false, std::nullopt, "R0000000000000000R", "an R-lettered head of 18"},
        {"T00R000000000000000R", true, std::nullopt, "T00R000000000000000R",
         "a block reaching into the head is not cut"},
        {head + "R001234057003002X", false, std::nullopt, head + "R001234057003002X", "a block must end in R"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(endsWithRoundRecord(c.farm), c.ends) << c.why;
        // The cut changes its argument, so it works on a copy, and the copy is then compared with
        // what should be left.
        std::string farmText = c.farm;
        EXPECT_EQ(cutTrailingRoundRecord(farmText), c.cut) << c.why;
        EXPECT_EQ(farmText, c.left) << c.why;
    }
}

TEST(FarmString, NumberFields) {
    EXPECT_EQ(readNumberField("0000045"), 45);
    EXPECT_EQ(readNumberField("18x"), 18);
    EXPECT_EQ(readNumberField("+7"), 7);
    EXPECT_EQ(readNumberField("-12"), -12);
    EXPECT_FALSE(readNumberField(""));
    // A sign with no digit behind it is no number, although a sign before digits is read.
    EXPECT_FALSE(readNumberField("-"));
    EXPECT_FALSE(readNumberField(" 5")) << "a field must begin with its number";
    // Fourteen digits do not fit in an int, so the value stops at the highest one, 2,147,483,647,
    // and cannot turn negative.
    EXPECT_EQ(readNumberField("99999999999999"), 2147483647) << "held, never wrapped";
}
