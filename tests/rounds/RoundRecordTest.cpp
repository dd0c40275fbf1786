// The saved round and the progress point as text: exact to the character,
// read back field for field, and every damaged record refused with its
// reason before a board could see it.
#include <gtest/gtest.h>

#include <string>

#include "rounds/rules/CardCode.h"
#include "rounds/rules/ProgressRecord.h"
#include "rounds/rules/RoundRecord.h"

using namespace rules;

namespace {

// The round of the worked example: round index 2, score 850, weight 31,
// bag 0, colour 4, spot set 1; piles 9S 2S | - | KD 4H | AC; up card 7D;
// undealt 3C JH 8D QS; the dealer's TC 5H; 23 s left; four 21s worth 500,
// one charlie, one straight, two penalties, 3 snacks in the bag at the start.
RoundInProgressRecord workedExample() {
    RoundInProgressRecord r;
    r.head = {850, 31, 2, 0, 4, 1};
    r.piles = {std::vector<int>{47, 40}, {}, {25, 29}, {0}};
    r.upCard = 19;
    r.undealt = {2, 36, 20, 50};
    r.dealerCards = {9, 30};
    r.secondsLeft = 23;
    r.round21s = 4;
    r.round21score = 500;
    r.roundCharlies = 1;
    r.roundStraights = 1;
    r.roundPenalties = 2;
    r.prevSnacksInBag = 3;
    return r;
}

// Each field can be followed back to the record above: 47 and 40 are 9S 2S, the empty second pile
// leaves two commas in a row, and the empty phase field leaves two dots at the end.
const std::string kWorkedExample = "R000850031002000004001R9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3..";

}  // namespace

TEST(CardCode, RankThenSuit) {
    struct Case {
        int card;
        const char* code;
    };
    // A card's number is suit times 13 plus rank, counted from the ace as 0, with the suits C, D,
    // H, S: TH is 2 * 13 + 9 = 35.
    const Case cases[] = {{0, "AC"}, {12, "KC"}, {13, "AD"}, {35, "TH"}, {51, "KS"}, {47, "9S"}, {19, "7D"}};
    for (const Case& c : cases) {
        EXPECT_EQ(cardCode(c.card), c.code);
        EXPECT_EQ(cardOfCode(c.code), c.card) << c.code;
    }
    for (int card = 0; card < 52; card++) EXPECT_EQ(cardOfCode(*cardCode(card)), card);
    EXPECT_EQ(cardCode(-1), std::nullopt) << "an empty slot has no code";
    EXPECT_EQ(cardCode(52), std::nullopt);
    // Codes are exactly two characters in upper case, and the ten is T, so neither 1C nor 0S names
    // a card.
    for (const char* bad : {"XC", "9Z", "ac", "tH", "A", "ACE", "", "1C", "0S"})
        EXPECT_EQ(cardOfCode(bad), std::nullopt) << bad;
}

TEST(CardCode, TheEnginesLenientHelpers) {
    // These read the first or last two characters of a run of codes and give -1 when there are
    // fewer than two.
    EXPECT_EQ(firstCardFromString("9S2S"), 47);
    EXPECT_EQ(lastCardFromString("9S2S"), 40);
    EXPECT_EQ(firstCardFromString("K"), -1);
    EXPECT_EQ(lastCardFromString(""), -1);
    // The same arithmetic without a check: XC becomes 0 * 13 + 13, the number of the ace of
    // diamonds, where cardOfCode gives nothing.
    EXPECT_EQ(firstCardFromString("XC"), 13) << "an unknown rank counts as position 13";
    EXPECT_EQ(firstCardFromString("9Z"), 4 * 13 + 8) << "an unknown suit counts as position 4: off the deck";
}

TEST(ProgressRecord, WrittenAtFixedOffsets) {
    struct Case {
        RoundProgressRecord record;
        const char* text;
    };
    // The score takes six places and the other five values three each, between two Rs: 23
    // characters. A minus sign takes a place of its own, directly before the digits, with the
    // zeros in front of it. Looks that are not set are written as 000, the same text as 0.
    const Case cases[] = {
        {{1234, 57, 3, 2, 5, 1}, "R001234057003002005001R"},
        {{0, 0, 0, 0, 0, 0}, "R000000000000000000000R"},
        {{999999, 999, 999, 999, 7, 2}, "R999999999999999007002R"},
        {{-25, 4, 1, 0, 3, 0}, "R000-25004001000003000R"},
        {{-99999, 4, 1, 0, 3, 0}, "R-99999004001000003000R"},
        {{12, 40, 1, 0, std::nullopt, std::nullopt}, "R000012040001000000000R"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> notes;
        EXPECT_EQ(writeProgressRecord(c.record, &notes), c.text);
        EXPECT_TRUE(notes.empty()) << c.text;
    }
}

TEST(ProgressRecord, ValuesPastTheirPlacesAreHeldWithANote) {
    struct Case {
        RoundProgressRecord record;
        const char* text;
        const char* noted;
    };
    // A value too wide for its places is held at the nearest one that fits, such as -99999 for
    // -100000, whose sign already takes one of the six. The note names the field and the value
    // before the cut.
    const Case cases[] = {
        {{1234567, 57, 3, 2, 5, 1}, "R999999057003002005001R", "score 1234567"},
        {{-100000, 57, 3, 2, 5, 1}, "R-99999057003002005001R", "score -100000"},
        {{10, 1000, 3, 2, 5, 1}, "R000010999003002005001R", "pig weight 1000"},
        {{10, 57, -100, 2, 5, 1}, "R000010057-99002005001R", "round -100"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> notes;
        const std::string text = writeProgressRecord(c.record, &notes);
        EXPECT_EQ(text, c.text);
        ASSERT_EQ(notes.size(), 1u) << c.text;
        EXPECT_NE(notes[0].find(c.noted), std::string::npos) << notes[0];
        // The length must not change, because the fields are found by their offsets.
        EXPECT_EQ(text.size(), kProgressRecordLength);
    }
}

TEST(ProgressRecord, ReadBackWithTheSignInsideTheZeros) {
    struct Case {
        const char* text;
        RoundProgressRecord record;
    };
    // The sign may stand before the zeros or after them. The shorter form of 17 characters has no
    // looks, and they read back as not set, not as 0.
    const Case cases[] = {
        {"R001234057003002005001R", {1234, 57, 3, 2, 5, 1}},
        {"R001234057003002R", {1234, 57, 3, 2, std::nullopt, std::nullopt}},
        {"R000-25004001000003000R", {-25, 4, 1, 0, 3, 0}},
        {"R-00025004001000003000R", {-25, 4, 1, 0, 3, 0}},
        {"R-99999004001000003000R", {-99999, 4, 1, 0, 3, 0}},
        {"R000000000000000000000R", {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const ProgressRead read = readProgressRecord(c.text);
        ASSERT_TRUE(read.record) << c.text << ": " << read.error;
        EXPECT_EQ(*read.record, c.record) << c.text;
        EXPECT_TRUE(read.notes.empty());
    }
}

TEST(ProgressRecord, LooksOutOfRangeReadAsNewLooks) {
    // Colour 8, spot set 3 and colour -1 in turn. One bad look drops both and leaves one note, but
    // the rest of the head still counts.
    for (const char* text : {"R001234057003002008001R", "R001234057003002005003R", "R001234057003002-01001R"}) {
        const ProgressRead read = readProgressRecord(text);
        ASSERT_TRUE(read.record) << text << ": " << read.error;
        EXPECT_EQ(read.record->score, 1234);
        EXPECT_EQ(read.record->pigColor, std::nullopt) << text;
        EXPECT_EQ(read.record->spotSet, std::nullopt) << text;
        EXPECT_EQ(read.notes.size(), 1u);
    }
}

TEST(ProgressRecord, DamagedHeadsAreRefused) {
    // Both the length and the two Rs have to be checked, since the length alone would let some of
    // these through: the third has the right 23 characters but ends in 1. A sign is accepted in
    // the score but not in weight, round or bag.
    const char* cases[] = {
        "R1234567057003002005001R",  // a score written past its six places: 24 long
        "R123456705700300200501RR",  // the same cut to 24 by hand
        "R12345670570030020050R1",   // 23 long, but the closing "R" is out of place
        "R00123405700300200500R",    // 22
        "R001234057003002",          // 16
        "X001234057003002005001R",
        "R001234057003002005001X",
        "R0012 4057003002005001R",
        "R00123405700300200500-R",   // a sign with no digits
        "R001234-57003002005001R",   // a negative weight
        "R001234057-03002005001R",   // a negative round
        "R00123405700300-005001R",   // a negative bag
        "R00-0-4057003002005001R",
        "R001234057003002-0R",
        "",
        "RR",
    };
    for (const char* text : cases) {
        const ProgressRead read = readProgressRecord(text);
        EXPECT_FALSE(read.record) << text;
        EXPECT_FALSE(read.error.empty()) << text;
    }
}

TEST(RoundRecord, TheWorkedExampleToTheCharacter) {
    std::vector<std::string> notes;
    EXPECT_EQ(writeRoundRecord(workedExample(), &notes), kWorkedExample);
    EXPECT_TRUE(notes.empty());

    RoundInProgressRecord dialog = workedExample();
    dialog.phase = RecordPhase::Dialog;
    dialog.timeBonus = 115;
    const std::optional<std::string> text = writeRoundRecord(dialog);
    ASSERT_TRUE(text);
    // A regular record ends in two dots around an empty phase field, so dropping the last dot and
    // adding D115. fills that field.
    EXPECT_EQ(*text, kWorkedExample.substr(0, kWorkedExample.size() - 1) + "D115.");
    EXPECT_TRUE(text->ends_with("2,3.D115."));

    RoundInProgressRecord draw = dialog;
    draw.phase = RecordPhase::Draw;
    EXPECT_TRUE(writeRoundRecord(draw)->ends_with("2,3.R115."));
}

TEST(RoundRecord, ReadBackFieldForField) {
    const RoundRead read = readRoundRecord(kWorkedExample);
    ASSERT_TRUE(read.record) << read.error;
    EXPECT_EQ(*read.record, workedExample());

    // Deck slots run from 0 to 51 and the undealt cards take the top ones: four of them fill 48 to
    // 51, the up card sits at 51 - 4 = 47, and the piles begin just below.
    const RecordSlots slots = slotsOf(*read.record);
    EXPECT_EQ(slots.upSlot, 47) << "the seven of diamonds lies in slot 47";
    EXPECT_EQ(slots.cardsLeft, 4);
    EXPECT_EQ(slots.firstPileSlot, 46);

    for (RecordPhase phase : {RecordPhase::Dialog, RecordPhase::Draw}) {
        RoundInProgressRecord r = workedExample();
        r.phase = phase;
        r.timeBonus = 115;
        const RoundRead again = readRoundRecord(*writeRoundRecord(r));
        ASSERT_TRUE(again.record) << again.error;
        EXPECT_EQ(*again.record, r);
    }
}

TEST(RoundRecord, WhereTheUpCardGoes) {
    struct Case {
        const char* what;
        int undealt;
        bool upCard;
        RecordSlots slots;
    };
    // With an up card the up slot is 51 less the undealt cards. Without one, a pile card takes
    // that slot, so 3 undealt give 48 for both; a used-up deck gives 52, one past the last slot,
    // with the piles from 51. A first pile slot of -1 means no slot is left below.
    const Case cases[] = {
        {"undealt cards and an up card", 4, true, {47, 4, 46}},
        {"the deck's last card is the up card", 0, true, {51, 0, 50}},
        {"the deck used up", 0, false, {52, 0, 51}},
        {"the up card went to a pile in the dialog", 3, false, {48, 3, 48}},
        {"a full deck behind the up card", 51, true, {0, 51, -1}},
    };
    for (const Case& c : cases) {
        RoundInProgressRecord r;
        r.piles = {};
        r.dealerCards = {9, 30};
        // Undealt cards count down from 51 and reach 1 at the lowest, so they never meet the up
        // card 0.
        for (int i = 0; i < c.undealt; i++) r.undealt.push_back(51 - i);
        if (c.upCard) r.upCard = 0;
        const RoundRead read = readRoundRecord(*writeRoundRecord(r));
        ASSERT_TRUE(read.record) << c.what << ": " << read.error;
        const RecordSlots s = slotsOf(*read.record);
        EXPECT_EQ(s.upSlot, c.slots.upSlot) << c.what;
        EXPECT_EQ(s.cardsLeft, c.slots.cardsLeft) << c.what;
        EXPECT_EQ(s.firstPileSlot, c.slots.firstPileSlot) << c.what;
    }
}

TEST(RoundRecord, TheDealerMayRepeatADeckCard) {
    // The shuffle draws the dealer's two apart from the deck: they differ
    // from each other only.
    const std::string twice = "R000850031002000004001R9S2S,,KD4H,AC,7D.3CQSQS8DTC5H.23,4,500,1,1,2,3..";
    // The last two codes of the deck field are the dealer's. Here both QS stand among the four
    // before them, so one deck card would lie in two slots.
    EXPECT_FALSE(readRoundRecord(twice).record) << "QS undealt twice";
    const std::string undealtToo = "R000850031002000004001R9S2S,,KD4H,AC,7D.3CJH8DQSQSTC.23,4,500,1,1,2,3..";
    // One QS is the last undealt card and the other the dealer's first, which is allowed.
    EXPECT_TRUE(readRoundRecord(undealtToo).record) << "QS undealt and the dealer's";
    const std::string repeat = "R000850031002000004001R9S2S,,KD4H,AC,7D.3CJH8DQS9S5H.23,4,500,1,1,2,3..";
    const RoundRead read = readRoundRecord(repeat);
    ASSERT_TRUE(read.record) << read.error;
    EXPECT_EQ(read.record->dealerCards[0], 47);
}

TEST(RoundRecord, EveryCutOfARecordIsRefused) {
    // Runs from the empty text to the text short of only its final dot, so even that dot is
    // required.
    for (size_t n = 0; n < kWorkedExample.size(); n++) {
        const RoundRead read = readRoundRecord(kWorkedExample.substr(0, n));
        EXPECT_FALSE(read.record) << n;
        EXPECT_FALSE(read.error.empty()) << n;
    }
}

TEST(RoundRecord, HostileRecordsAreRefusedWithTheirReason) {
    const std::string head = "R000850031002000004001R";
    struct Case {
        std::string tail;
        const char* reason;
    };
    std::string sixtyCodes;
    for (int i = 0; i < 60; i++) sixtyCodes += *cardCode(i % 52);
    // The full deck and the dealer's two make 54, so 55 is the first count too many. Codes from
    // the 53rd on repeat, yet the reason expected is the count, not the repeat.
    std::string fiftyFive;
    for (int i = 0; i < 55; i++) fiftyFive += *cardCode(i % 52);
    // The reason names the field that was refused. Piles and counters are numbered from 1, so the
    // seconds are counter 1. Their 81 is one past the longest clock, and the bonus of 401 is one
    // past 80 s at five points a second.
    const Case cases[] = {
        {"9S9S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3..", "two places"},
        {"9S2S,,KD4H,AC,9S.3CJH8DQSTC5H.23,4,500,1,1,2,3..", "two places"},
        {"9S2S,,KD4H,AC,7D.3C7D8DQSTC5H.23,4,500,1,1,2,3..", "two places"},
        {"9S2S,,KD4H,AC,7D.3CJH8DQSTCTC.23,4,500,1,1,2,3..", "dealer"},
        {"XC2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3..", "pile 1"},
        {"9S2S,,KD4H,AC,9Z.3CJH8DQSTC5H.23,4,500,1,1,2,3..", "up card"},
        {"9S2S,,KD4H,AC,7D.3CJH8DQSTC5.23,4,500,1,1,2,3..", "deck"},
        {"9S2S,,KD4H,AC,7D7C.3CJH8DQSTC5H.23,4,500,1,1,2,3..", "up card"},
        {"9S2S,,KD4H,AC,7D." + sixtyCodes + ".23,4,500,1,1,2,3..", "deck holds 60"},
        {",,,,." + fiftyFive + ".23,4,500,1,1,2,3..", "deck holds 55"},
        {",,,,.TC.23,4,500,1,1,2,3..", "deck holds 1"},
        {"9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.99999999999999999999,4,500,1,1,2,3..", "counter 1"},
        {"9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.81,4,500,1,1,2,3..", "counter 1"},
        {"9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,2147483647,1,1,2,3..", "counter 3"},
        {"9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,-4,500,1,1,2,3..", "counter 2"},
        {"9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,,3..", "counter 6"},
        {"9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2..", "seven numbers"},
        {"9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3,4..", "seven numbers"},
        {"9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,5e2,1,1,2,3..", "counter 3"},
        {"9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3.X115.", "phase"},
        {"9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3.D.", "time bonus"},
        {"9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3.D-5.", "time bonus"},
        {"9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3.R401.", "time bonus"},
        {"9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3.", "four fields"},
        {"9S2S,,KD4H,AC,7D3CJH8DQSTC5H.23,4,500,1,1,2,3..", "four fields"},
        {"9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3...", "four fields"},
        {"9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3..extra", "four fields"},
        {"9S2S,,KD4H,AC.3CJH8DQSTC5H.23,4,500,1,1,2,3..", "four piles"},
        {"9S2S,,KD4H,AC,7D,.3CJH8DQSTC5H.23,4,500,1,1,2,3..", "four piles"},
        {"9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,\xc3\xa9..", "ASCII"},
        {"9S2S,,K\xc3\x90,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3..", "ASCII"},
        {"9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3.\n.", "ASCII"},
        {"9s2s,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3..", "pile 1"},
    };
    for (const Case& c : cases) {
        const RoundRead read = readRoundRecord(head + c.tail);
        EXPECT_FALSE(read.record) << c.tail;
        EXPECT_NE(read.error.find(c.reason), std::string::npos) << c.tail << " gave: " << read.error;
    }
    // The body is sound and only the last digit of the spot set is an R, so the refusal must come
    // from the head.
    const RoundRead badHead = readRoundRecord("R00085003100200000400RR9S2S,,KD4H,AC,7D.3CJH8DQSTC5H.23,4,500,1,1,2,3..");
    EXPECT_FALSE(badHead.record);
    EXPECT_NE(badHead.error.find("head"), std::string::npos) << badHead.error;
}

TEST(RoundRecord, ANegativeScoreAndAHugeOneInTheHead) {
    RoundInProgressRecord r = workedExample();
    r.head.score = -25;
    const std::string text = *writeRoundRecord(r);
    EXPECT_TRUE(text.starts_with("R000-25031002000004001R9S2S,"));
    EXPECT_EQ(readRoundRecord(text).record->head.score, -25);

    r.head.score = 12345678;
    std::vector<std::string> notes;
    const std::string capped = *writeRoundRecord(r, &notes);
    EXPECT_TRUE(capped.starts_with("R999999031002000004001R9S2S,")) << "the later fields stay in place";
    EXPECT_EQ(notes.size(), 1u);
    // The held score is a valid one, so the record still reads back, with 999999 and not the value
    // given.
    EXPECT_TRUE(readRoundRecord(capped).record);
}

TEST(RoundRecord, ACardWithoutACodeWritesNoRecord) {
    RoundInProgressRecord r = workedExample();
    // -1 marks an empty slot and has no code. The whole record is given up, with a note, because a
    // skipped card would leave a text that reads as a different board.
    r.piles[1] = {-1};
    std::vector<std::string> notes;
    EXPECT_EQ(writeRoundRecord(r, &notes), std::nullopt);
    EXPECT_EQ(notes.size(), 1u);
    r = workedExample();
    // 52 is the first number past the deck. The notes are optional, and the refusal does not
    // depend on them.
    r.undealt.push_back(52);
    EXPECT_EQ(writeRoundRecord(r), std::nullopt);
}
