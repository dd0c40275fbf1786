// The chat pane end to end: the game binary run headless, online against
// the loopback game server as its own process, with the chat pane double
// beside it on a channel folder of the test's own. The pane's line reaches
// the server under the user's name and comes back to the pane; the server's
// type-3 line (scripted to follow it) reaches the pane and shows the system
// overlay, as text, for five seconds. The script lets real time pass for
// the sockets and channels (`realtime`) while the game clock stands.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "HeadlessRun.h"
#include "ServerProcess.h"

namespace e2e {
namespace {

const std::string kPane = std::string(HOGPILE_BINARY_DIR) + "/tests/chatpane/hogpile-chat-pane";

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Dark red, the overlay's background, around the middle of the picture.
int overlayRedNear(const rt::PixelBuffer& p) { return colourNear(p, p.width() / 2, p.height() / 2, 0x800000); }

class ChatEndToEnd : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        const fs::path channels = dir / "ch";
        fs::create_directories(channels);
        fs::permissions(channels, fs::perms::owner_all, fs::perm_options::replace);
        ::setenv("HOGPILE_CHANNEL_DIR", channels.c_str(), 1);
    }
    void TearDown() override {
        stopPane();
        ::unsetenv("HOGPILE_CHANNEL_DIR");
        HeadlessGame::TearDown();
    }
    // Starts the pane double in the background; true once it listens.
    bool startPane(const std::string& args) {
        const std::string cmd = quote(kPane) + " " + args + " >" + quote((dir / "pane.txt").string()) +
                                " 2>&1 </dev/null & echo $! >" + quote((dir / "pane.pid").string());
        if (std::system(cmd.c_str()) != 0) return false;
        panePid = std::atoi(slurp(dir / "pane.pid").c_str());
        for (int i = 0; i < 500; ++i) {
            if (paneOutput().find("listening on") != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void stopPane() {
        if (panePid > 0) ::kill(panePid, SIGTERM);
        panePid = -1;
    }
    std::string paneOutput() { return slurp(dir / "pane.txt"); }

    int panePid = -1;
};

TEST_F(ChatEndToEnd, ChatBothWaysAndATypeThreeOverlay) {
    ServerProcess server(dir, {"--after", "MSG_STD_CHAT", "chat3:<b>hi</b> & bye"});
    ASSERT_GT(server.port(), 0);
    ASSERT_TRUE(startPane("--listen e2ePane --source e2eGame --seconds 60 --on-enable 'hello from the pane' "
                          "--on-enable '/raw sendChat only-one'"))
        << paneOutput();
    script(
        "waitfor welcomeScreen 20000\n"
        "# the login, the pane's poll and line, then the server's type-3 line\n"
        "realtime 30000 sysMsgOverlay\n"
        "screenshot overlay.png\n"
        "# the system line's call to the pane goes out while the clock stands\n"
        "realtime 1000\n"
        "wait 4900\n"
        "screenshot still.png\n"
        "wait 200\n"
        "screenshot after.png\n",
        "chat.txt");
    const RunResult r = run("--headless --seed 1 --script chat.txt username=Tester usernamelc=tester ticket=1234 "
                            "server=hogpile proxyServer=127.0.0.1 proxyPort=" +
                            std::to_string(server.port()) +
                            " proxyRange=1 room=Lobby:a:b:Fun groupName=Table1 chatDestination=e2ePane "
                            "chatSource=e2eGame");
    ASSERT_EQ(r.code, 0) << r.out << r.err << "\npane:\n" << paneOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the pane's last lines
    stopPane();
    const std::string log = server.stop();

    // The pane's line went to the server under the user's name, once: its
    // call with one argument was refused by the game.
    EXPECT_EQ(occurrences(log, "client 0: MSG_STD_CHAT"), 1) << log;
    EXPECT_NE(log.find("name = Tester"), std::string::npos) << log;
    EXPECT_NE(log.find("chat = hello from the pane"), std::string::npos) << log;
    EXPECT_EQ(occurrences(log, "protocol violation"), 0) << log;
    EXPECT_NE((r.out + r.err).find("chatHandler: sendChat refused: 1 arguments, 2 texts needed"), std::string::npos);

    // What the pane was told, in order: the poll, the held calls, the lines.
    const std::string pane = paneOutput();
    std::size_t at = 0;
    for (const char* line : {"call setChatDestination(\"e2eGame\")", "call enableChat()", "call setChatLevel(1)",
                             "call addPlayer(\"Tester\", 1, \"\", \"\")", "call setRoomName(\"Lobby\")",
                             "call setRoomDesc(\"Fun Room\")", "call setTableDesc(\"Table1\")",
                             "call receiveChat(\"Tester\", \"hello from the pane\")",
                             "call receiveChat(\"SYSTEM\", \"<b>hi</b> & bye\")"}) {
        const std::size_t found = pane.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << " (in order) in:\n" << pane;
        if (found != std::string::npos) at = found + 1;
    }
    EXPECT_NE(pane.find("status sendChat delivered"), std::string::npos) << pane;

    auto shots = pictures({"overlay", "still", "after"});
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_GT(overlayRedNear(*shots["overlay"]), 400) << "the overlay's dark red box in the middle";
    EXPECT_GT(overlayRedNear(*shots["still"]), 400) << "still up just before five seconds";
    EXPECT_LT(overlayRedNear(*shots["after"]), 50) << "gone after five seconds";
}

}  // namespace
}  // namespace e2e
