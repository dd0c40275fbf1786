// hogpile-test-server: the loopback game server as a program. With
// "--port N" it listens there (0: a free port); without, on the first free
// port of 3012 to 3021, the game's default range. It prints the port, then
// one line per event (secrets hidden), until it is stopped.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "TestServer.h"

namespace {
testserver::TestServer* running = nullptr;
void onSignal(int) {
    if (running) running->stop();
}
}  // namespace

int main(int argc, char** argv) {
    int port = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: hogpile-test-server [--port N]\n");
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
