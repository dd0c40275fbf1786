// hogpile-test-server: the loopback game server as a program. With
// "--port N" it listens there (0: a free port); without, on the first free
// port of 3012 to 3021, the game's default range. It prints the port, then
// one line per event (secrets hidden), until it is stopped.
//
// A run can be scripted: "--score NAME:SCORE" gives a player a best of
// older games (in every list but the daily one); "--one-byte" writes every
// frame a byte at a time;
// "--after KIND[#N] ACTION" runs the action once, after the Nth message of
// that kind (the first without #N), for the client that sent it: "close",
// "chat3:TEXT" (a system chat line), "error:TEXT" (a server error),
// "huge" (a 2 GiB frame header), "garbage", "empty" (a frame of length 0)
// or "hold:MS" (what is queued for it goes out MS milliseconds later).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestServer.h"

namespace {
testserver::TestServer* running = nullptr;
void onSignal(int) {
    if (running) running->stop();
}
}  // namespace

int main(int argc, char** argv) {
    int port = -1;
    bool oneByte = false;
    struct After {
        std::string kind;
        int nth;
        testserver::TestServer::Action action;
    };
    std::vector<After> script;
    std::vector<std::pair<std::string, int>> older;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--score") == 0 && i + 1 < argc) {
            const std::string word = argv[++i];
            const auto colon = word.rfind(':');
            if (colon == std::string::npos || colon == 0) {
                std::fprintf(stderr, "hogpile-test-server: --score wants NAME:SCORE, not \"%s\"\n", word.c_str());
                return 2;
            }
            older.emplace_back(word.substr(0, colon), std::atoi(word.c_str() + colon + 1));
        } else if (std::strcmp(argv[i], "--one-byte") == 0) {
            oneByte = true;
        } else if (std::strcmp(argv[i], "--after") == 0 && i + 2 < argc) {
            std::string kind = argv[++i];
            int nth = 1;
            if (const auto hash = kind.find('#'); hash != std::string::npos) {
                nth = std::atoi(kind.c_str() + hash + 1);
                kind.resize(hash);
            }
            const auto action = testserver::TestServer::parseAction(argv[++i]);
            if (!action || nth < 1 || kind.empty()) {
                std::fprintf(stderr, "hogpile-test-server: cannot read \"--after %s %s\"\n", argv[i - 1], argv[i]);
                return 2;
            }
            script.push_back({kind, nth, *action});
        } else {
            std::fprintf(stderr,
                         "usage: hogpile-test-server [--port N] [--one-byte] [--score NAME:SCORE]... "
                         "[--after KIND[#N] ACTION]...\n");
            return 2;
        }
    }
    std::unique_ptr<testserver::TestServer> server;
    for (int p = port >= 0 ? port : 3012; !server && p <= (port >= 0 ? port : 3021); ++p) {
        try {
            server = std::make_unique<testserver::TestServer>(p);
        } catch (const std::exception& e) {
            if (port >= 0 || p == 3021) {
                std::fprintf(stderr, "%s\n", e.what());
                return 1;
            }
        }
    }
    server->setOneByteFrames(oneByte);
    for (const After& a : script) server->after(a.kind, a.nth, a.action);
    for (const auto& [name, score] : older) server->addOlderScore(name, score);
    std::printf("hogpile-test-server: listening on 127.0.0.1:%d\n", server->port());
    std::fflush(stdout);
    server->setLogSink([](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
    running = server.get();
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    server->run();
    return 0;
}
