// The game binary played online, headless, against the loopback game
// server run as its own process (hogpile-test-server): the welcome screen
// disabled while the login is held, then enabled; a seeded game to its end
// with the server seeing the game begun, the farm updates and the game over;
// the high-score notice and the tabbed leaderboard; a system chat line; a
// drop mid-game with its Retry, which logs in again with the farm kept; and
// the frames the server can send that the game must survive (one byte at a
// time, a huge length, an error then a close). The game's own clock moves
// with the script; the server's answers come in real time (`realtime`).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>

#include <chrono>
#include <thread>

#include "HeadlessRun.h"
#include "ScriptSteps.h"
#include "ServerProcess.h"

extern char** environ;

using namespace e2e;

namespace {

class OnlineGame : public HeadlessGame {
protected:
    // The game pointed at the server: a user name means online.
    RunResult runOnline(const ServerProcess& server, const std::string& scriptName) {
        const std::string params = "username=Tester usernamelc=tester ticket=1234 server=hogpile "
                                   "proxyServer=127.0.0.1 proxyPort=" + std::to_string(server.port()) +
                                   " proxyRange=1 room=Lobby:a:b:Fun groupName=Table1";
        return run("--headless --seed 5 --script " + scriptName + " " + params);
    }
    static int count(const std::string& text, const std::string& part) {
        int n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
};

// The welcome screen, come with the connection, and the login's answers
// let in (the server holds them for 5 s: first the disabled screen).
std::string loggedIn(const std::string& disabledShot = "", int realMs = 2500) {
    std::string s = "waitfor welcomeScreen/play_mbtn 20000\n";
    if (!disabledShot.empty()) s += "screenshot " + disabledShot + "\n";
    return s + "realtime " + std::to_string(realMs) + "\nwait 200\n";
}

// The winner dialog's Continue of a farm's first pig opens the farm with
// the first pig's introduction: its three steps, then back to the game.
std::string throughTheFirstPigsFarm() {
    return "waitfor poolMsg_mc/continue_mBtn 5000\n"
           "press poolMsg_mc/continue_mBtn\nwait 200\n"
           "press poolMsg_mc/continue_mBtn\nwait 200\n"
           "press poolMsg_mc/continue_mBtn\nwait 200\n"
           "press game_mBtn\nwait 500\n";
}
// What the offline journey does too: the between-rounds screen pressed
// away, every card placed by key, the dealer, the round's dialog.
std::string aRoundToItsDialog(const std::string& afterTheDeal = "") {
    return throughTheCurtain() + afterTheDeal + place(56) +
           "waitfor playDealer/ok_mBtn 100000\nwait 1500\n"
           "press playDealer/ok_mBtn\nwaitfor eorNest/ok_mBtn 60000\nwait 1500\n"
           "realtime 500\n";
}

TEST_F(OnlineGame, ALoginAGameItsListsAndALostConnectionWithRetry) {
    ServerProcess server(dir, {"--score", "Hamhock Harriet:98765", "--score", "Sir Oinksalot:45210", "--score",
                               "Trufflina:1200", "--after", "MSG_GLINT_USER", "hold:5000", "--after", "MSG_HOGPILE_BEGINGAME",
                               "chat3:hi", "--after", "MSG_HOGPILE_BEGINGAME#2", "close"});
    ASSERT_GT(server.port(), 0) << server.stop();
    script(loggedIn("01-welcome-disabled.png", 8000) +
               "screenshot 02-welcome-enabled.png\n"
               "press welcomeScreen/play_mbtn\n"
               "wait 300\n" +
               // round 1, with the server's system line over its deal
               aRoundToItsDialog("realtime 1000\nwait 300\nscreenshot 03-system-message.png\n") +
               "screenshot 04-round1.png\n"
               "press eorNest/ok_mBtn\n" +
               // round 2: between the deal and the first card the clock stands
               // and the HUD's leaderboard asks for the server's lists; the
               // round is missed: the farm's first pig kept
               aRoundToItsDialog("press ui/leaderboard_mBtn\n"
                                 "realtime 5000 leadrboardDlg/alltime_mBtn\n"
                                 "wait 300\n"
                                 "screenshot 05-leaderboard.png\n"
                                 "press leadrboardDlg/today_mBtn\n"
                                 "wait 300\n"
                                 "screenshot 06-leaderboard-today.png\n"
                                 "press leadrboardDlg/back_mBtn\n"
                                 "wait 300\n") +
               "screenshot 07-keeper.png\n"
               "press eorNest/ok_mBtn\n"
               "waitfor winnerNest/farm_mBtn 5000\n"
               "wait 2500\n"
               "realtime 500\n"
               "screenshot 08-winner-notice.png\n"
               "press winnerNest/farm_mBtn\n" +  // Continue: the farm's first pig, then back
               throughTheFirstPigsFarm() +
               "waitfor winnerNest/leaders_mBtn 5000\n"
               "press winnerNest/leaders_mBtn\n"  // opens from memory: the lists are younger than 15 minutes
               "waitfor leadrboardDlg/back_mBtn 3000\n"
               "wait 300\n"
               "screenshot 09-leaderboard-after.png\n"
               "press leadrboardDlg/today_mBtn\n"  // the made list: the game just played
               "wait 300\n"
               "screenshot 10-leaderboard-today-after.png\n"
               "press leadrboardDlg/back_mBtn\n"
               "wait 500\n"
               "press winnerNest/playAgain_mBtn\n" +  // the second game's deal: the server drops it
               throughTheCurtain() +
               "realtime 5000 sysMsg/ok_mBtn\n"
               "wait 300\n"
               "screenshot 11-lost-connection.png\n"
               "press sysMsg/ok_mBtn\n"
               "wait 100\n"
               "screenshot 12-retry.png\n"
               "realtime 5000\n"
               "wait 300\n"
               "screenshot 13-welcome-again.png\n",
           "journey.txt");
    const RunResult r = runOnline(server, "journey.txt");
    const std::string log = server.stop();
    ASSERT_EQ(r.code, 0) << r.err << "\n--- server ---\n" << log;
    EXPECT_EQ(count(log, "protocol violation"), 0) << log;

    // What the server saw of the game: the login, the game begun, a farm
    // update with the progress point after round 1, the game over with its
    // four fields, the lists asked for, the second game begun, then (after
    // the drop) a second login whose player info carries the kept farm.
    EXPECT_EQ(count(log, "client 0: MSG_GLINT_USER"), 1) << log;
    EXPECT_EQ(count(log, "client 0: MSG_HOGPILE_BEGINGAME"), 2) << log;
    EXPECT_GE(count(log, "client 0: MSG_HOGPILE_SETFARM"), 1) << log;
    const auto over = log.find("client 0: MSG_HOGPILE_GAMEOVER");
    ASSERT_NE(over, std::string::npos) << log;
    const std::string overLines = log.substr(over, log.find("client 0:", over + 1) - over);
    for (const char* field : {"score = ", "keptPig = 1", "farm = ", "data = "})
        EXPECT_NE(overLines.find(field), std::string::npos) << field << " in\n" << overLines;
    EXPECT_EQ(count(log, "client 0: MSG_GLINTGAMES_GETHIGHSCORES"), 1) << log;
    EXPECT_NE(log.find("client 0: script: chat3 hi"), std::string::npos) << log;
    EXPECT_NE(log.find("client 1: MSG_GLINT_USER"), std::string::npos) << "Retry logs in again\n" << log;
    EXPECT_NE(log.find("client 0: player info for Tester with a farm of 0 characters"), std::string::npos) << log;
    const auto again = log.find("client 1: player info for Tester with a farm of ");
    ASSERT_NE(again, std::string::npos) << log;
    EXPECT_GT(std::atoi(log.c_str() + again + std::string("client 1: player info for Tester with a farm of ").size()), 17)
        << "the kept pig's farm comes back";
    EXPECT_NE(r.err.find("lost the connection to the game server"), std::string::npos) << r.err;

    const auto shots = pictures({"01-welcome-disabled", "02-welcome-enabled", "03-system-message", "05-leaderboard",
                                 "06-leaderboard-today", "08-winner-notice", "10-leaderboard-today-after",
                                 "11-lost-connection", "13-welcome-again"});
    ASSERT_EQ(shots.size(), 9u);
    // The login enables the screen: its buttons change their look, and the
    // connecting notice goes.
    EXPECT_GT(differing(*shots.at("01-welcome-disabled"), *shots.at("02-welcome-enabled"), {100, 330, 560, 180}), 500);
    // The winner dialog's high-score notice: a line of red type under the points.
    int red = 0;
    const rt::PixelBuffer& winner = *shots.at("08-winner-notice");
    for (int y = 294; y < 314; ++y)
        for (int x = 400; x < 650; ++x) {
            const uint32_t c = winner.getPixel32(x, y);
            red += ((c >> 16) & 0xFF) > 150 && ((c >> 8) & 0xFF) < 90 && (c & 0xFF) < 90;
        }
    EXPECT_GT(red, 100) << "the notice";
    // The server's system line over the deal: white on dark red in the middle.
    EXPECT_GT(colourNear(*shots.at("03-system-message"), 380, 270, 0x800000), 400);
    // The tabs show their lists: another list, another board.
    EXPECT_GT(differing(*shots.at("05-leaderboard"), *shots.at("06-leaderboard-today"), {0, 0, 760, 540}), 50);
    // The daily list before the game was empty; after it, it holds the game:
    // its first row has ink.
    EXPECT_GT(differing(*shots.at("06-leaderboard-today"), *shots.at("10-leaderboard-today-after"), {90, 212, 580, 22}),
              100);
    // The lost-connection dialog stands over the screen, and the welcome
    // screen comes back after Retry (the same screen as at the start).
    EXPECT_GT(differing(*shots.at("11-lost-connection"), *shots.at("02-welcome-enabled"), {200, 150, 360, 240}), 2000);
    EXPECT_LT(differing(*shots.at("13-welcome-again"), *shots.at("02-welcome-enabled"), {0, 0, 760, 540}), 2000);
}

// Frames the server may send: each leaves the game running, and each cause
// reaches the lost-connection dialog.
TEST_F(OnlineGame, OneByteFramesAHugeLengthAndAnErrorThenAClose) {
    struct Case {
        std::string name;
        std::vector<std::string> serverArgs;
        std::string cause;  // in the game's log; empty: no drop
    } cases[] = {
        {"one-byte", {"--one-byte"}, ""},
        {"huge", {"--after", "MSG_HOGPILE_BEGINGAME", "huge"}, "(frame of 2147483648 bytes exceeds the limit)"},
        {"error-close",
         {"--after", "MSG_HOGPILE_BEGINGAME", "error:Going <b>down</b>", "--after", "MSG_HOGPILE_BEGINGAME", "close"},
         "(Going <b>down</b>)"},
    };
    for (const Case& c : cases) {
        ServerProcess server(dir, c.serverArgs);
        ASSERT_GT(server.port(), 0) << server.stop();
        std::string s = loggedIn() + "press welcomeScreen/play_mbtn\n" + throughTheCurtain() + "realtime 3000";
        s += c.cause.empty() ? "\nwait 2000\nrealtime 500\nabsent sysMsg\n" : " sysMsg/ok_mBtn\nwait 300\n";
        s += "screenshot " + c.name + ".png\n";
        script(s, c.name + ".txt");
        const RunResult r = runOnline(server, c.name + ".txt");
        const std::string log = server.stop();
        ASSERT_EQ(r.code, 0) << c.name << "\n" << r.err << "\n--- server ---\n" << log;
        EXPECT_EQ(count(log, "protocol violation"), 0) << c.name << "\n" << log;
        EXPECT_EQ(count(log, "client 0: MSG_HOGPILE_BEGINGAME"), 1) << c.name << "\n" << log;
        if (c.cause.empty()) {
            EXPECT_EQ(r.err.find("lost the connection"), std::string::npos) << c.name << "\n" << r.err;
        } else {
            EXPECT_NE(r.err.find("lost the connection to the game server " + c.cause), std::string::npos)
                << c.name << "\n" << r.err;
        }
        EXPECT_TRUE(picture(c.name + ".png")) << c.name;
    }
}

}  // namespace
