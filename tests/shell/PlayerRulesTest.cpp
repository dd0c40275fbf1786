// The plain rules of the local players: names ignoring case, a stored list
// repaired, the rename prompt taken out, the top 50, and the player-list
// dialog's window, selection and keys.
#include <gtest/gtest.h>

#include "shell/players/LeaderBoard.h"
#include "shell/players/PlayerListState.h"
#include "shell/players/PlayerNames.h"
#include "support/LogCapture.h"

namespace {

using players::PlayerListState;
using rt::Value;

// Calls the functions in players and the PlayerListState class directly, with no dialog or
// launched Hogpile. Name comparison ignoring case underlies both finding a player and judging a
// rename. The leader-board functions change the list they are given and return whether they did,
// while readLeaderEntry supplies defaults for what an entry lacks. PlayerListState keeps the
// window's start and the selected row apart, and the selected name is the one at their sum, so
// scrolling changes the name but not the row.
TEST(PlayerNames, ThePromptComesOutAsOneIntactPiece) {
    const std::string prompt = "Type new name here";
    struct Case {
        std::string input;
        std::optional<size_t> caret;
        std::string user;
    } cases[] = {
        {"TedType new name here", 3, "Ted"},             // typed before: not "edT"
        {"TedType new name here", std::nullopt, "Ted"},
        {"Type new name hereTed", std::nullopt, "Ted"},  // typed after
        {"Type new name hereTed", 21, "Ted"},
        {"TypeTed new name here", 7, "Ted"},             // inside, placed by the caret
        {"Type Ted new name here", 9, "Ted "},
        {"Type new name here", std::nullopt, "Type new name here"},
        {"Type new name her", std::nullopt, "Type new name her"},  // a Backspace first: the rest is the name
        {"Tyxpe new name here", std::nullopt, "x"},
        {"Al", std::nullopt, "Al"},
        {"eType new name here", 1, "e"},                 // a letter the prompt also has
        {"Type new name heree", 19, "e"},
        {"Type new name", std::nullopt, "Type new name"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(players::userCharacters(c.input, prompt, c.caret), c.user) << c.input;
}

TEST(PlayerNames, CaseIsIgnoredForDuplicatesButTheRenamedPlayerMayKeepItsName) {
    const std::vector<std::string> names{"Al", "Bo", "Cy"};
    EXPECT_EQ(players::findNameIgnoringCase(names, "bO"), 1u);
    EXPECT_FALSE(players::findNameIgnoringCase(names, "Dee"));
    EXPECT_TRUE(players::renameAllowed(names, "AL", 0)) << "its own name in other case";
    // The last argument is the index of the player being renamed, and a match is forgiven at that
    // index alone: "al" meets Al at 0, not at 1.
    EXPECT_FALSE(players::renameAllowed(names, "al", 1)) << "another player's name in any case";
    // An empty name is refused whoever is renamed.
    EXPECT_FALSE(players::renameAllowed(names, "", 0));
    EXPECT_TRUE(players::renameAllowed(names, "Dee", 2));
}

// The five languages' letters meet their other case; different letters,
// and an accent against none, stay apart.
TEST(PlayerNames, CaseIsIgnoredForAccentedAndGermanLettersToo) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Renée", "RENÉE", true},           {"Zoë", "ZOË", true},          {"Jürgen", "JÜRGEN", true},
        {"Strauß", "STRAUSS", true},        {"Strauß", "strauss", true},   {"Strauß", "STRAUẞ", true},
        {"Muñoz", "MUÑOZ", true},           {"François", "FRANÇOIS", true}, {"Œdipe", "œdipe", true},
        {"Ĳsbrand", "ĳsbrand", true},       {"Ÿves", "ÿves", true},        {"Ágata", "ágata", true},
        {"Renée", "Rene\xcc\x81" "e", true},  // a composed accent meets a combining one
        {"Renée", "Renee", false},          {"Muñoz", "Munoz", false},     {"Jürgen", "Jurgen", false},
        {"Strauß", "Straub", false},        {"Al", "Alf", false},          {"", "", true},
        {"Al\xff", "AL\xff", true},  // not UTF-8: its ASCII letters still fold
        {"Al\xff", "Al\xfe", false},
    };
    for (const Case& c : cases) {
        // Each pair is tried both ways round, since a letter that folds to two, as ß does to ss,
        // could match in one direction and fail in the other.
        EXPECT_EQ(players::sameNameIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(players::sameNameIgnoringCase(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
    // Through the list rules: adding "JÜRGEN" picks Jürgen, and nobody may
    // be renamed to another's name in other case.
    const std::vector<std::string> names{"Renée", "Jürgen", "Strauß"};
    EXPECT_EQ(players::findNameIgnoringCase(names, "JÜRGEN"), 1u);
    EXPECT_EQ(players::findNameIgnoringCase(names, "STRAUSS"), 2u);
    EXPECT_FALSE(players::renameAllowed(names, "RENÉE", 1));
    EXPECT_TRUE(players::renameAllowed(names, "RENÉE", 0)) << "its own name in other case";
}

TEST(PlayerNames, AStoredListWithDuplicatesAndEmptyNamesIsRepairedWithALogLine) {
    testsupport::LogCapture log;
    // Exact repeats go, but "al" stays beside "Al": the repair minds case, unlike adding a name.
    // The expected order is by character code, capitals before small letters, not the stored
    // order.
    EXPECT_EQ(players::cleanPlayerList({"Al", "", "Al", "al", "Farmer"}, "Farmer"),
              (std::vector<std::string>{"Al", "Farmer", "al"}));
    EXPECT_TRUE(log.contains("listed twice"));
    EXPECT_TRUE(log.contains("empty name"));
}

// The score is a Value so that a test can store it as text or as a number; the weight is the same
// throughout because these tests don't compare it.
Value leaders(std::initializer_list<std::pair<const char*, Value>> entries) {
    Value list = Value::array();
    for (auto& [name, score] : entries) list.push_back(Value::object({{"name", name}, {"score", score}, {"weight", 9}}));
    return list;
}

std::vector<std::string> namesOf(const Value& list) {
    std::vector<std::string> out;
    // Reading through readLeaderEntry lets this work on broken entries too, with the defaults a
    // reader would get.
    for (auto& v : list.items()) out.push_back(players::readLeaderEntry(v).name);
    return out;
}

TEST(LeaderBoard, TheTopFiftyKeepsTheOlderOfEqualScoresAboveAndComparesNumbers) {
    Value full = Value::array();
    // The scores are stored as text while the offers below are numbers, so the comparison has to
    // convert them.
    for (int i = 0; i < 50; ++i) full.push_back(Value::object({{"name", "p" + std::to_string(i)}, {"score", "100"}}));
    Value list = full;
    // Placed below its equals, the new entry would be the 51st, so the list must come back
    // unchanged.
    EXPECT_FALSE(players::offerToLeaderBoard(list, {"new", 100, 1}, 50)) << "an equal score does not push out";
    EXPECT_EQ(list, full);
    EXPECT_TRUE(players::offerToLeaderBoard(list, {"new", 101, 1}, 50));
    ASSERT_EQ(list.size(), 50u);
    EXPECT_EQ(players::readLeaderEntry(list.at(0)).name, "new");
    // The new entry takes place 0 and moves p0 to p49 down by one, so p48 lands on index 49 and
    // p49 falls off.
    EXPECT_EQ(players::readLeaderEntry(list.at(49)).name, "p48") << "the 50th dropped out";

    // Scores read back as text compare as numbers: 9 is below 10.
    list = leaders({{"a", "10"}, {"b", "9"}});
    // Compared as text, "9" would rank above "10" and c would not come last.
    EXPECT_TRUE(players::offerToLeaderBoard(list, {"c", 9, 1}, 50));
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"a", "b", "c"})) << "the older 9 stays above";
    EXPECT_TRUE(players::offerToLeaderBoard(list, {"d", -25, 1}, 50)) << "a negative score enters a short list";
    EXPECT_EQ(players::readLeaderEntry(list.at(3)).score, -25);
}

TEST(LeaderBoard, AHostileStoredListReadsWithDefaultsAndKeepsTheBest) {
    testsupport::LogCapture log;
    Value list = Value::array();
    list.push_back(Value::object({{"name", "x"}, {"score", "lots"}}));  // non-numeric
    list.push_back(Value::object({{"score", "70"}}));                   // no name
    list.push_back("plain text");                                       // no record
    list.push_back(Value::object({{"name", "y"}, {"score", "80"}}));
    EXPECT_TRUE(players::normaliseLeaderBoard(list, 50));
    // The order is 80, 70, then the two that count as 0 in their stored order. An entry that is
    // plain text serves as its own name.
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"y", "", "x", "plain text"}));
    EXPECT_EQ(list.at(2), Value::object({{"name", "x"}, {"score", "lots"}})) << "the stored entry is kept as it was";
    EXPECT_TRUE(log.contains("counts as 0"));
    EXPECT_TRUE(log.contains("without a name"));

    Value many = Value::array();
    // Of 200 entries, 28 score 6 and 28 score 5, so the best fifty are all the sixes and 22 fives.
    // That is why index 49 holds a 5.
    for (int i = 0; i < 200; ++i) many.push_back(Value::object({{"name", std::to_string(i)}, {"score", i % 7}}));
    EXPECT_TRUE(players::normaliseLeaderBoard(many, 50));
    ASSERT_EQ(many.size(), 50u);
    EXPECT_EQ(players::readLeaderEntry(many.at(0)).score, 6);
    EXPECT_EQ(players::readLeaderEntry(many.at(0)).name, "6") << "the oldest 6 first";
    EXPECT_EQ(players::readLeaderEntry(many.at(49)).score, 5);
    EXPECT_TRUE(log.contains("200 entries stored"));

    Value ordered = leaders({{"a", 3}, {"b", 3}, {"c", 1}});
    // Already in order and short enough, the list needs no change, and the result says so; a and b
    // with equal scores don't count as out of order.
    EXPECT_FALSE(players::normaliseLeaderBoard(ordered, 50));
}

TEST(PlayerListState, TheWindowOpensOnTheSelectedName) {
    struct Case {
        int names, selected, first, row;
    } cases[] = {{10, 9, 6, 3}, {10, 5, 4, 1}, {6, 2, 0, 2}, {3, 2, 0, 2}, {10, 0, 0, 0}, {8, 7, 4, 3}};
    for (auto c : cases) {
        PlayerListState s;
        for (int i = 0; i < c.names; ++i) s.names.push_back("n" + std::to_string(i));
        s.showList(c.selected, true);
        EXPECT_EQ(s.firstNameIndex, c.first) << c.names << " names, index " << c.selected;
        EXPECT_EQ(s.clickedNameIx, c.row);
        EXPECT_EQ(s.selectedName(), "n" + std::to_string(c.selected));
    }
}

TEST(PlayerListState, ArrowsShowPastFourNamesAndScrollUnderTheSelectedRow) {
    PlayerListState s;
    s.names = {"a", "b", "c", "d"};
    s.showList(0, true);
    EXPECT_FALSE(s.arrowsShown());
    s.names.push_back("e");
    s.showList(0, true);
    EXPECT_TRUE(s.arrowsShown());
    EXPECT_FALSE(s.upEnabled());
    EXPECT_TRUE(s.downEnabled());
    EXPECT_TRUE(s.clickRow(1));
    EXPECT_FALSE(s.clickRow(1)) << "clicking the selected row changes nothing";
    // The window goes from 0 to 1, so row 1 now means index 2, "c". With five names 5 - 4 = 1 is
    // the last start, so the next scrollDown is refused.
    EXPECT_TRUE(s.scrollDown());
    EXPECT_EQ(s.selectedName(), "c") << "the name that moved into row 1";
    EXPECT_FALSE(s.downEnabled());
    EXPECT_FALSE(s.scrollDown());
    EXPECT_TRUE(s.scrollUp());
    EXPECT_EQ(s.selectedName(), "b");
}

TEST(PlayerListState, AddingPicksAnExistingNameIgnoringCaseAndDeletingKeepsTheWindow) {
    PlayerListState s;
    s.names = {"Al", "Bo", "Cy", "Di", "Ed", "Fa"};
    s.showList(0, true);
    // The result tells whether the list grew; on false the existing player is still selected.
    EXPECT_FALSE(s.addName("cY"));
    EXPECT_EQ(s.names.size(), 6u);
    EXPECT_EQ(s.selectedName(), "Cy");
    EXPECT_TRUE(s.addName("Gu"));
    // Gu is index 6 of 7, and 7 - 4 = 3 is the last start, which puts it in row 3.
    EXPECT_EQ(s.firstNameIndex, 3);
    EXPECT_EQ(s.selectedName(), "Gu");

    EXPECT_EQ(s.deleteSelected(), "Gu");
    // Six names are left, so the start drops from 3 to 2 while row 3 stays selected: index 5,
    // "Fa".
    EXPECT_EQ(s.firstNameIndex, 2) << "limited to length - 4";
    EXPECT_EQ(s.selectedName(), "Fa");

    PlayerListState few;
    few.names = {"Al", "Bo"};
    few.showList(1, true);
    EXPECT_EQ(few.deleteSelected(), "Bo");
    EXPECT_EQ(few.selectedName(), "Al") << "past the end: the last name";
    EXPECT_EQ(few.deleteSelected(), "Al");
    // With no names left there is no selection, and the result is empty rather than an empty
    // string.
    EXPECT_FALSE(few.selectedName());
}

TEST(PlayerListState, EnterAndEscapeOnReleaseFollowTheOpenPart) {
    using Part = PlayerListState::Part;
    using K = PlayerListState::KeyAction;
    struct Case {
        Part open;
        K enter, escape;
        bool escapePressConsumed;
    } cases[] = {
        {Part::NameBox, K::NameBoxOK, K::NameBoxCancel, true},
        {Part::RenameBox, K::RenameOK, K::RenameCancel, true},
        {Part::DeleteConfirm, K::DeleteConfirm, K::DeleteCancel, false},
        {Part::None, K::ListOK, K::None, false},
    };
    for (auto c : cases) {
        // These are static and depend on the open part alone, so no list is needed to test them.
        EXPECT_EQ(PlayerListState::onEnterRelease(c.open), c.enter);
        EXPECT_EQ(PlayerListState::onEscapeRelease(c.open), c.escape);
        // The press is a separate question from the release: Escape is taken on the press just for
        // the two boxes with a text field, though its release also cancels the delete question.
        EXPECT_EQ(PlayerListState::consumesEscapePress(c.open), c.escapePressConsumed);
    }
    // Enter's press takes no part as argument: it is consumed whatever is open, and the action
    // follows on the release.
    EXPECT_TRUE(PlayerListState::consumesEnterPress());
}

}  // namespace
