// hogpile-chat-pane: a stand-in for the chat pane that a host page places
// beside the game. It listens on a named local channel (the game's
// "chatDestination"), prints every call the game makes there, one line
// each, and sends the lines typed on its input to the game's channel (the
// game's "chatSource", or the name the game's "setChatDestination" gave):
//
//   hogpile-chat-pane [--listen NAME] [--source NAME] [--on-enable LINE]...
//                     [--seconds N]
//
// A typed line is sent as sendChat("pane", line); "/level N" sends
// setChatLevel("N"), "/abuse EMAIL COMMENT" sendAbuseReport, "/raw METHOD
// [ARG...]" any method with text arguments (to try the game's checks), and
// "/quit" ends it. Each "--on-enable" line is handled as typed once the game
// enabled the pane. The outcome of each send prints as "status METHOD
// CODE". It ends on "/quit", at the end of its input once nothing is left
// to send, or after --seconds.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/services/LocalChannel.h"

namespace {

const char* kPaneOperations[] = {"setChatDestination", "enableChat",    "setRoomName",      "setRoomDesc",
                                 "setTableDesc",       "addPlayer",     "removeByName",     "removeAllPlayers",
                                 "receiveChat",        "setChatLevel"};

std::string shown(const rt::ValueList& args) {
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + args[i].debugString();
    return out;
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

struct Pane {
    std::string source;
    rt::LocalChannel listener, sender;
    std::deque<std::string> pendingMethods;  // sends whose outcome is still to come
    std::vector<std::string> onEnable;
    bool quit = false;

    void send(const std::string& method, const rt::ValueList& args) {
        if (source.empty()) {
            say("not sent (no game channel yet): " + method);
            return;
        }
        try {
            sender.send(source, method, args);
            pendingMethods.push_back(method);
            say("sent " + method + "(" + shown(args) + ")");
        } catch (const std::exception& e) {
            say("not sent: " + method + ": " + e.what());
        }
    }

    void typed(const std::string& line) {
        if (line.empty()) return;
        const std::vector<std::string> w = words(line);
        if (line == "/quit") {
            quit = true;
        } else if (w.size() == 2 && w[0] == "/level") {
            send("setChatLevel", {rt::Value(w[1])});
        } else if (w.size() >= 3 && w[0] == "/abuse") {
            const std::size_t at = line.find(w[2], line.find(w[1]) + w[1].size());
            send("sendAbuseReport", {rt::Value(w[1]), rt::Value(line.substr(at))});
        } else if (w.size() >= 2 && w[0] == "/raw") {
            rt::ValueList args;
            for (std::size_t i = 2; i < w.size(); ++i) args.push_back(rt::Value(w[i]));
            send(w[1], args);
        } else {
            send("sendChat", {rt::Value("pane"), rt::Value(line)});
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string listenName = "hogpilePane";
    Pane pane;
    pane.source = "hogpileGame";
    double seconds = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--listen" && i + 1 < argc) listenName = argv[++i];
        else if (a == "--source" && i + 1 < argc) pane.source = argv[++i];
        else if (a == "--on-enable" && i + 1 < argc) pane.onEnable.push_back(argv[++i]);
        else if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        else {
            std::fprintf(stderr,
                         "usage: hogpile-chat-pane [--listen NAME] [--source NAME] [--on-enable LINE]... "
                         "[--seconds N]\n");
            return 2;
        }
    }

    rt::Runtime runtime;
    auto client = std::make_shared<rt::ChannelMethods>();
    for (const char* op : kPaneOperations) {
        const std::string name = op;
        client->on(name, [&pane, name](const rt::ValueList& args) {
            say("call " + name + "(" + shown(args) + ")");
            if (name == "setChatDestination" && !args.empty() && args[0].isString() && !args[0].asString().empty())
                pane.source = args[0].asString();
            if (name == "enableChat") {
                auto lines = std::move(pane.onEnable);
                pane.onEnable.clear();
                for (const std::string& line : lines) pane.typed(line);
            }
        });
    }
    pane.listener.setClient(client);
    pane.sender.addEventListener(rt::ev::STATUS, [&pane](rt::Event& e) {
        auto* status = dynamic_cast<rt::StatusEvent*>(&e);
        const std::string method = pane.pendingMethods.empty() ? "?" : pane.pendingMethods.front();
        if (!pane.pendingMethods.empty()) pane.pendingMethods.pop_front();
        say("status " + method + " " + (status ? status->code : std::string("?")));
    });
    pane.sender.addEventListener(rt::ev::SECURITY_ERROR, [&pane](rt::Event&) {
        const std::string method = pane.pendingMethods.empty() ? "?" : pane.pendingMethods.front();
        if (!pane.pendingMethods.empty()) pane.pendingMethods.pop_front();
        say("status " + method + " securityError");
    });
    try {
        pane.listener.connect(listenName);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hogpile-chat-pane: cannot listen on \"%s\": %s\n", listenName.c_str(), e.what());
        return 1;
    }
    say("listening on \"" + listenName + "\"; sending to \"" + pane.source + "\"");

    ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    std::string input;
    bool inputOpen = true;
    const auto start = std::chrono::steady_clock::now();
    while (!pane.quit) {
        if (seconds > 0 && std::chrono::steady_clock::now() - start > std::chrono::duration<double>(seconds)) break;
        if (!inputOpen && pane.onEnable.empty() && pane.pendingMethods.empty() && seconds <= 0) break;
        runtime.runOnce();
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        if (inputOpen && ::poll(&fd, 1, 5) > 0) {
            char buf[4096];
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) inputOpen = false;
            else input.append(buf, static_cast<std::size_t>(n));
            for (std::size_t eol; (eol = input.find('\n')) != std::string::npos;) {
                pane.typed(input.substr(0, eol));
                input.erase(0, eol + 1);
            }
        } else if (!inputOpen) {
            ::poll(nullptr, 0, 5);
        }
    }
    // The last outcomes, briefly.
    for (int i = 0; i < 100 && !pane.pendingMethods.empty(); ++i) {
        runtime.runOnce();
        ::poll(nullptr, 0, 5);
    }
    return 0;
}
