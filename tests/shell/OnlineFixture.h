#pragma once
// A launched Hogpile playing online against the loopback game server on a
// thread of its own: the game's clock moves 1 ms a turn while real time
// passes for the server. A protocol breach of the game fails the test.
#include <poll.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "TestServer.h"
#include "mKit/mButton.h"
#include "net/SimpleConnection.h"
#include "platform/text/TextField.h"

namespace shelltest {

class OnlineTest : public ShellTest {
protected:
    OnlineTest() { server.start(); }
    ~OnlineTest() override {
        if (app) app->dispose();
        app.reset();
        server.stop();
    }
    void TearDown() override { EXPECT_EQ(server.violations(), std::vector<std::string>{}); }

    std::shared_ptr<Hogpile> launchOnline(int port, std::map<std::string, std::string> extra = {}) {
        std::map<std::string, std::string> params = {
            {"username", "Tester"}, {"usernamelc", "tester"}, {"ticket", "1234"}, {"server", "hogpile"},
            {"proxyServer", "127.0.0.1"}, {"proxyPort", std::to_string(port)}, {"proxyRange", "1"},
            {"room", "Lobby:a:b:Fun"}, {"groupName", "Table1"}, {"gameTrustLoginKey", "key-55"}};
        for (auto& [k, v] : extra) params[k] = v;
        setParameters(params);
        return launch();
    }
    // Launched and logged in: the player info has arrived.
    std::shared_ptr<Hogpile> loggedIn(std::map<std::string, std::string> extra = {}) {
        auto a = launchOnline(server.port(), std::move(extra));
        EXPECT_TRUE(pumpReal([&] { return a->myAvatarString != "loading..."; })) << "no player info";
        return a;
    }
    // Real time passes for the server's thread while the game clock moves 1 ms a turn.
    bool pumpReal(const std::function<bool()>& done, int turns = 5000) {
        for (int i = 0; i < turns; ++i) {
            if (done()) return true;
            runtime->advance(1);
            ::poll(nullptr, 0, 1);
        }
        return done();
    }
    // Sends a message from the server and waits until the game has read it
    // (a ping behind it has come back).
    void serverSends(const netMsg& m) {
        const std::size_t pings = server.pingMillis().size();
        server.sendToAll(m);
        server.ping();
        EXPECT_TRUE(pumpReal([&] { return server.pingMillis().size() > pings; })) << "the game did not read on";
    }
    std::shared_ptr<netMsg> lastFromServer(const std::string& kind) {
        std::shared_ptr<netMsg> found;
        for (auto& r : server.received())
            if (r.kind == kind) found = r.message;
        return found;
    }
    int countFromServer(const std::string& kind) {
        int n = 0;
        for (auto& r : server.received()) n += r.kind == kind;
        return n;
    }
    std::string dialogText() {
        if (!app->sysDlgMc) return "(no dialog)";
        auto* box = dynamic_cast<rt::Container*>(app->sysDlgMc.get());
        auto* t = box ? dynamic_cast<rt::TextField*>(box->getChildByName("bdy1_txt").get()) : nullptr;
        return t ? t->text() : "(no text)";
    }
    // The caption a button shows.
    static std::string caption(mButton& b) {
        std::string text;
        b.performFunctionOnTextFields([&](rt::TextField& f) { if (text.empty()) text = f.text(); });
        return text;
    }
    testserver::TestServer server;
};

}  // namespace shelltest
