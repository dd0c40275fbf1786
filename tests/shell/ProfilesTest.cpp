// Player profiles on a launched application: the list, renames, deletes
// and switches among several players, each keeping its own farm, scores,
// fair counter and round records; the first-name prompt confirmed and
// cancelled; the local top 50; hostile stores; names that must survive a
// restart; and a game's end and a rename reaching the store in one flush.
#include <sys/wait.h>

#include "ShellFixture.h"
#include "ValuePrinting.h"
#include "platform/services/SharedObject.h"
#include "shell/players/LeaderBoard.h"
#include "shell/settings/SettingsStore.h"

namespace shelltest {
namespace {

using hpsettings::SettingsStore;
using rt::SharedObject;
using rt::Value;

// Players share one settings object, their values told apart by keys made of the name and a
// suffix. Tests change it through the application, then use restart() to show that a value came
// from the store, or stored() to read the disk without the application.
class Profiles : public ShellTest {
protected:
    // The hook is static and the tests' hooks capture local variables by reference, so one left in
    // place would outlive what it refers to.
    ~Profiles() override { SharedObject::setBeforeCommitHookForTesting(nullptr); }

    std::shared_ptr<Hogpile> start() {
        auto a = launchAndStart();
        a->offlineMode = true;
        return a;
    }
    // dispose() ends the old run explicitly, because a caller writing "a = restart()" still holds
    // the old application until the assignment. With no application running this is a plain start.
    std::shared_ptr<Hogpile> restart() {
        if (app) app->dispose();
        app.reset();
        return start();
    }
    // The settings as a later run reads them from disk, whatever this
    // process holds in memory: a copy of the database, opened afresh.
    Value stored() {
        // The counter gives each copy its own file name, so a later call never meets an earlier
        // copy.
        static int copies = 0;
        const fs::path db = SharedObject::defaultDatabase();
        const fs::path copy = dir / ("copy" + std::to_string(copies++) + ".db");
        // SQLite may keep recent commits in the "-wal" file beside the database. Copying the main
        // file alone could miss the latest save.
        for (const char* suffix : {"", "-wal", "-shm"})
            if (fs::exists(db.string() + suffix)) fs::copy_file(db.string() + suffix, copy.string() + suffix);
        return SettingsStore(copy).read();
    }
    // Builds the key as the application does, so a test can look at or plant a single value of a
    // player.
    static std::string key(const std::string& name, const std::string& suffix) {
        return Hogpile::fixNameForXML(name) + suffix;
    }
    // Gives the player a farm, scores, a fair counter and round records.
    static void giveValues(Hogpile& a, const std::string& name, const std::string& farm, int best) {
        // This edits the settings, not the application's live fields such as bestScore. Those take
        // the values when the player is next chosen or the application restarts.
        Value& s = a.getSettingsData();
        s[key(name, "pigsString")] = farm;
        s[key(name, "bestScore")] = best;
        s[key(name, "losses")] = 1;
        s[key(name, "gamesAtLocation")] = 2;
        // The records carry the player's name, so one that ends up with the wrong player shows.
        s[key(name, a.ripName)] = "R-" + name;
        s[key(name, a.lrcName)] = "L-" + name;
        a.saveSettingsData(s);
    }
    // A prompt the dialog would have opened: the callback is counted.
    void promptPending(Hogpile& a) { a.playerRenameCallback = [this] { ++promptsEnded; }; }
    int promptsEnded = 0;
};

TEST_F(Profiles, AFreshDeviceListsFarmerAndAddingAPlayerKeepsBoth) {
    auto a = start();
    EXPECT_EQ(a->getPlayerList(), (std::vector<std::string>{"Farmer"}));
    // The real list is empty although getPlayerList() names Farmer: the default is supplied on
    // reading and is not a stored entry.
    EXPECT_TRUE(a->getPlayerListReal(false).empty());
    EXPECT_EQ(a->getPreviousPlayer(), "Farmer");
    EXPECT_TRUE(a->isUsingDefaultName());
    auto names = a->getPlayerList();
    names.push_back("Al");
    a->setPlayerList(names);
    a = restart();
    EXPECT_EQ(a->getPlayerList(), (std::vector<std::string>{"Farmer", "Al"}));
    // An empty list removes the key altogether, and the last player with it, instead of storing an
    // empty array.
    a->setPlayerList({});
    a = restart();
    EXPECT_FALSE(a->getSettingsData().has("playerList"));
    EXPECT_FALSE(a->getSettingsData().has("lastPlayer"));
}

TEST_F(Profiles, TheFirstNamePromptConfirmedCancelledOrKeptUnchanged) {
    struct Case {
        const char* what;
        std::function<void(Hogpile&)> act;
        std::string player;
    } cases[] = {
        {"a new name", [](Hogpile& a) { a.renamePlayer("Farmer", "Ted"); }, "Ted"},
        {"cancelled", [](Hogpile& a) { a.renameCancelled(); }, "Farmer"},
        {"Farmer confirmed unchanged", [](Hogpile& a) { a.renamePlayer("Farmer", "Farmer"); }, "Farmer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a store without players, or the name settled by the case before would
        // already count as chosen.
        rt::SharedObject::getLocal(SettingsStore::kStoreName)->clear();
        auto a = restart();
        giveValues(*a, "Farmer", "A0000001000000050" "41050", 300);
        promptsEnded = 0;
        // The callback belongs to this application object, so it is set after the restart.
        promptPending(*a);
        c.act(*a);
        EXPECT_EQ(promptsEnded, 1) << "the callback runs once";
        EXPECT_FALSE(a->playerRenameCallback);
        EXPECT_EQ(a->m_userName, c.player);
        EXPECT_FALSE(a->isUsingDefaultName()) << "the prompt does not come back";
        // The second round of checks runs on a new application, which proves that the answer to
        // the prompt was stored and not just remembered.
        a = restart();
        EXPECT_FALSE(a->isUsingDefaultName());
        EXPECT_EQ(a->m_userName, c.player);
        EXPECT_EQ(a->getPlayerList(), (std::vector<std::string>{c.player}));
        EXPECT_EQ(a->pigsString, "A0000001000000050" "41050") << "the farm is the player's";
        EXPECT_EQ(a->bestScore, 300);
        EXPECT_EQ(a->getGamesAtLocation(), 2) << "the fair counter moved too";
        // The text is still "R-Farmer" for Ted, since a rename moves the record to the new key
        // without changing its content.
        EXPECT_EQ(a->playerRecord(a->ripName), "R-Farmer");
    }
}

TEST_F(Profiles, RenamingMovesEverythingAndANewNameStartsWithNone) {
    auto a = start();
    a->setPlayerList({"al", "Bo"});
    giveValues(*a, "al", "B0000000000000000", 50);
    // Keys are case sensitive, so "al" and "Al" are different players, and the rename runs into
    // values already lying under its target name.
    a->getSettingsData()[key("Al", "gamesAtLocation")] = 7;  // a deleted Al's leftovers
    a->getSettingsData()[key("Al", a->ripName)] = "stale";
    a->renamePlayer("al", "Al");
    const Value s = a->getSettingsData();
    // Going through the application's own suffix list covers values that giveValues() does not
    // write.
    for (const auto& suffix : Hogpile::playerKeySuffixes())
        EXPECT_FALSE(s.has(key("al", suffix))) << suffix << " is left under the old name";
    EXPECT_EQ(*s.get(key("Al", "pigsString")), Value("B0000000000000000"));
    // giveValues() stored 2 for "al" and the leftover was 7, so a 7 here would mean that the old
    // value won.
    EXPECT_EQ(*s.get(key("Al", "gamesAtLocation")), Value(2)) << "the moved counter, not the leftover";
    EXPECT_EQ(*s.get(key("Al", a->ripName)), Value("R-al"));
    EXPECT_EQ(a->getPlayerList(), (std::vector<std::string>{"Al", "Bo"}));

    // An added name starts with no counter and no records, whatever was left.
    a->getSettingsData()[key("Cy", "gamesAtLocation")] = 4;
    a->getSettingsData()[key("Cy", a->lrcName)] = "old";
    a->setPlayerList({"Al", "Bo", "Cy"});
    // Once Cy is chosen, the planted counter of 4 and the record "old" must both be gone.
    a->playerNameSelected(std::string("Cy"));
    EXPECT_EQ(a->getGamesAtLocation(), 0);
    EXPECT_FALSE(a->playerRecord(a->lrcName));
    EXPECT_EQ(a->pigsString, farm::kNewFarm);
}

TEST_F(Profiles, SeveralPlayersEachKeepTheirOwnValues) {
    auto a = start();
    // Two names differ only in case and the third contains the first, so keys compared loosely
    // would mix their values.
    a->setPlayerList({"Al", "al", "Big Al"});
    giveValues(*a, "Al", "B0000001000000100" "11100", 11);
    giveValues(*a, "al", "C0000000000000000", 22);
    // The first round switches within one run. The second repeats it after a restart, when the
    // values come from the store.
    for (int round = 0; round < 2; ++round) {
        for (auto [name, farm, best] : {std::tuple<const char*, const char*, int>{"Al", "B0000001000000100" "11100", 11},
                                        {"al", "C0000000000000000", 22},
                                        {"Big Al", farm::kNewFarm, 0}}) {
            a->playerNameSelected(std::string(name));
            EXPECT_EQ(a->m_userName, name);
            EXPECT_EQ(a->pigsString, farm) << name;
            EXPECT_EQ(a->bestScore, best) << name;
            // The stored counter and the live one are checked separately, as a switch has to bring
            // both in line. Big Al was given no values, so a best score of 0 also stands for no
            // counter and no record.
            EXPECT_EQ(a->getGamesAtLocation(), best ? 2 : 0) << name;
            EXPECT_EQ(a->gamesAtCurrentLocation, best ? 2 : 0) << name;
            EXPECT_EQ(a->playerRecord(a->ripName).value_or(""), best ? "R-" + std::string(name) : "") << name;
        }
        a = restart();
        EXPECT_EQ(a->m_userName, "Big Al") << "the last player chosen starts the next run";
    }
}

TEST_F(Profiles, DeletingTheCurrentPlayerAndChoosingItAgainLoadsAfresh) {
    auto a = start();
    a->setPlayerList({"Al"});
    giveValues(*a, "Al", "B0000001000000100" "11100", 40);
    a->playerNameSelected(std::string("Al"));
    // Shows that the 40 really was loaded, so the zeros further down prove a reset.
    ASSERT_EQ(a->bestScore, 40);
    a->removePlayerStats("Al");
    a->setPlayerList({});
    // Re-added under the same name: a new farm, not the deleted values.
    a->setPlayerList({"Al"});
    // The name matches the player chosen before the delete. It must still load afresh, unlike
    // choosing a current player who was not deleted, which changes nothing.
    a->playerNameSelected(std::string("Al"));
    EXPECT_EQ(a->bestScore, 0);
    EXPECT_EQ(a->pigsString, farm::kNewFarm);
    // The restart shows that the deleted values are gone from the store too.
    a = restart();
    EXPECT_EQ(a->bestScore, 0);
    EXPECT_EQ(a->pigsString, farm::kNewFarm);

    // "Farmer" after the last delete, the dialog closing without a name.
    giveValues(*a, "Farmer", "C0000000000000000", 9);
    a->setPlayerList({"Farmer"});
    a->playerNameSelected(std::string("Farmer"));
    a->removePlayerStats("Farmer");
    a->setPlayerList({});
    // Without a name the choice falls back to Farmer, who must begin anew and not with the deleted
    // best score of 9.
    a->playerNameSelected(std::nullopt);
    EXPECT_EQ(a->m_userName, "Farmer");
    EXPECT_EQ(a->bestScore, 0);
    EXPECT_EQ(a->pigsString, farm::kNewFarm);
}

TEST_F(Profiles, ChoosingTheCurrentPlayerAgainChangesNothing) {
    auto a = start();
    a->setPlayerList({"Farmer", "Al"});
    a->playerNameSelected(std::string("Al"));
    a->bestScore = 77;  // in memory only
    a->snacksInBag = 3;
    // A reload would put the stored values over these two fields, so their survival shows that
    // none took place.
    a->playerNameSelected(std::string("Al"));
    EXPECT_EQ(a->bestScore, 77);
    EXPECT_EQ(a->snacksInBag, 3);
}

TEST_F(Profiles, ChoosingAnotherPlayerRebuildsThePlayerScreenForThem) {
    auto a = start();
    a->setPlayerList({"Farmer", "Al"});
    ASSERT_TRUE(a->welc) << "the player screen is up after the start";
    // Kept for comparison: choosing the current player must leave this very screen, while another
    // player must get a different one and this one must lose its parent.
    auto before = a->welc;
    a->playerNameSelected(std::string("Farmer"));
    EXPECT_EQ(a->welc, before) << "the current player again keeps the screen";
    a->playerNameSelected(std::string("Al"));
    ASSERT_TRUE(a->welc) << "a player screen stands for the new player";
    EXPECT_NE(a->welc, before) << "the screen was rebuilt, not left as the last player's";
    EXPECT_FALSE(before->parent()) << "the last player's screen is gone";
}

TEST_F(Profiles, AFarmWhoseFairCodeIsNoLetterIsRepairedKeepingThePigs) {
    auto a = start();
    a->setPlayerList({"Al"});
    // The header is followed by two five-character entries, matching the pigCount of 2 and
    // totWeight of 100 expected below. Only the leading 7 is replaced, by A.
    a->getSettingsData()[key("Al", "pigsString")] = "70000002000000100" "41050" "22050";
    a->playerNameSelected(std::string("Al"));
    EXPECT_EQ(a->pigsString, "A0000002000000100" "41050" "22050");
    EXPECT_EQ(a->pigCount, 2);
    EXPECT_EQ(a->totWeight, 100);
    EXPECT_TRUE(log.contains("no fair letter"));
    // The repaired text, not the damaged one, is what the next run finds.
    a = restart();
    EXPECT_EQ(a->pigsString, "A0000002000000100" "41050" "22050");
}

TEST_F(Profiles, HostilePlayerListsReadWithDefaultsAndLoseNoPlayer) {
    auto a = start();
    // The empty name reads as Farmer and keeps its place, while the second Al is dropped, so four
    // entries give three names in their old order.
    a->getSettingsData()["playerList"] = Value::array({"Al", "", "Al", "Bo"});
    EXPECT_EQ(a->getPlayerList(), (std::vector<std::string>{"Al", "Farmer", "Bo"}));
    EXPECT_TRUE(log.contains("listed twice"));
    // An entry that is not text is left out, not replaced by the default name, and the entries
    // after it are still read.
    a->getSettingsData()["playerList"] = Value::array({Value::object({{"x", 1}}), "Cy"});
    EXPECT_EQ(a->getPlayerList(), (std::vector<std::string>{"Cy"}));
    EXPECT_TRUE(log.contains("is no name"));
}

TEST_F(Profiles, TheLocalTopFiftyIsStoredAndSurvivesHostileEntries) {
    auto a = start();
    Value many = Value::array();
    // Scores 0 to 199 go in as text and in rising order, so the board has to read them as numbers,
    // sort them and cut the list. It keeps 199 down to 150.
    for (int i = 0; i < 200; ++i) many.push_back(Value::object({{"name", "p"}, {"score", std::to_string(i)}}));
    many.push_back(Value::object({{"name", "odd"}, {"score", "abc"}}));
    a->getSettingsData()["leaderBoard"] = many;
    a->saveSettingsData(a->getSettingsData());
    a = restart();
    Value board = a->getHighScores();
    ASSERT_EQ(board.size(), 50u);
    EXPECT_EQ(players::readLeaderEntry(board.at(0)).score, 199);
    // The 500 enters at the top and pushes out the 150, leaving 151 as the lowest. That is why the
    // 150 tried next is refused.
    EXPECT_TRUE(a->checkHighScore(500, false, 12)) << "a runaway's game enters like a keeper's";
    EXPECT_FALSE(a->checkHighScore(150, true, 12));
    a = restart();
    board = a->getHighScores();
    ASSERT_EQ(board.size(), 50u);
    EXPECT_EQ(players::readLeaderEntry(board.at(0)).name, "Farmer");
    EXPECT_EQ(players::readLeaderEntry(board.at(0)).score, 500);
    EXPECT_EQ(players::readLeaderEntry(board.at(49)).score, 151);
}

TEST_F(Profiles, NamesOfEveryKindSurviveARestart) {
    // Markup characters, a percent sign, a leading digit, a four-byte UTF-8 character, great
    // length and a question mark: each name must work as part of a settings key and come back from
    // the list unchanged.
    const std::vector<std::string> names{"<b>Al</b> & Co", "100%", "7up", "Pig \xF0\x9F\x90\x96", std::string(500, 'n'),
                                         "null?"};
    auto a = start();
    a->setPlayerList(names);
    for (const auto& name : names) {
        a->playerNameSelected(name);
        // The game's end stores both the best score and a leaderboard entry under the name just
        // chosen.
        a->sendGameOverMessage(42, true, 30);
    }
    a = restart();
    EXPECT_EQ(a->getPlayerList(), names);
    EXPECT_EQ(a->m_userName, names.back());
    for (const auto& name : names) {
        a->playerNameSelected(name);
        EXPECT_EQ(a->bestScore, 42) << name.substr(0, 20);
    }
    const Value board = a->getHighScores();
    ASSERT_EQ(board.size(), names.size());
    // All scores are 42, so this also checks that equal scores keep the order in which they were
    // entered.
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(players::readLeaderEntry(board.at(i)).name, names[i]);
}

TEST_F(Profiles, AGameEndAndARenameEachReachTheStoreInOneFlush) {
    auto a = start();
    a->setPlayerList({"Al"});
    a->playerNameSelected(std::string("Al"));
    a->setPlayerRecord(a->ripName, "round");
    int commits = 0;
    // Installed after the players are set up, so those saves are not counted.
    SharedObject::setBeforeCommitHookForTesting([&] { ++commits; });
    // gameOver() leaves its save pending, the farm joins it, and sendGameOverMessage() brings
    // everything out in one commit. A commit at each step would let a crash between them store
    // half a game's end.
    a->gameOver(120, 60);
    a->pigsString = "A0000001000000060" "41060";
    a->sendSetFarm(a->pigsString);
    a->sendGameOverMessage(120, true, 60);
    EXPECT_EQ(commits, 1) << "records, farm, scores and leaderboard together";
    commits = 0;
    a->renamePlayer("Al", "Ted");
    EXPECT_EQ(commits, 1);
    commits = 0;
    // A game end without its report still saves, at the end of the frame.
    a->gameOver(5, 1);
    // The save is still waiting here; stepping one frame carries it out.
    EXPECT_EQ(commits, 0);
    runtime->stepFrames(1);
    EXPECT_EQ(commits, 1);
    commits = 0;
    // Nor is one lost when the run ends first.
    a->gameOver(6, 1);
    // dispose() has to write a pending save itself, since no further frame will come.
    a->dispose();
    EXPECT_EQ(commits, 1);
}

// A kill at the one commit of a game's end (in a forked child) leaves the
// round to resume; the same run without the kill records the game.
TEST_F(Profiles, AKillAtAGameEndsSaveLeavesTheRoundToResume) {
    for (bool kill : {true, false}) {
        SCOPED_TRACE(kill ? "killed" : "finished");
        auto a = restart();
        a->setPlayerList({"Al"});
        a->playerNameSelected(std::string("Al"));
        a->setPlayerRecord(a->ripName, "round");
        // The local reference goes first, so that app.reset() below does not leave the application
        // held from here. An SQLite connection must not be carried across a fork.
        a.reset();
        app->dispose();
        app.reset();  // the store is closed: the child opens its own
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit() on each path, so it never runs the test framework's
        // remaining work or the parent's destructors. Its codes tell the outcomes apart: 3 for a
        // missing setup, 9 for the kill, 4 for a failed save and 0 for success.
        if (child == 0) {
            a = start();
            if (a->m_userName != "Al" || !a->playerRecord(a->ripName)) ::_exit(3);
            // The hook runs before the commit, so exiting inside it leaves the store as it was
            // before the game ended.
            if (kill) SharedObject::setBeforeCommitHookForTesting([] { ::_exit(9); });
            a->gameOver(120, 60);
            a->pigsString = "A0000001000000060" "41060";  // the kept pig joined the farm
            a->sendSetFarm(a->pigsString);
            a->sendGameOverMessage(120, true, 60);
            ::_exit(a->settingsSaved() ? 0 : 4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child ended by a signal stops the test here, since its exit code would mean nothing.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), kill ? 9 : 0);
        const Value s = stored();
        if (kill) {
            // The application is gone in the parent, so the suffix that ripName holds is written
            // out.
            EXPECT_EQ(*s.get(key("Al", "roundInProgressX")), Value("round"));
            EXPECT_FALSE(s.has("leaderBoard"));
        } else {
            EXPECT_FALSE(s.has(key("Al", "roundInProgressX"))) << "cleared (an empty text reads as absent)";
            // The score comes back from the disk as text, hence the comparison with "120" and not
            // with a number.
            EXPECT_EQ(*s.get(key("Al", "bestScore")), Value("120"));
            EXPECT_EQ(*s.get(key("Al", "pigsString")), Value("A0000001000000060" "41060"));
            EXPECT_TRUE(s.has("leaderBoard"));
        }
        // The second pass must not inherit the first one's player or round.
        SharedObject::getLocal(SettingsStore::kStoreName)->clear();
    }
}

}  // namespace
}  // namespace shelltest
