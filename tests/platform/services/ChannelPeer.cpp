// Helper process for the services' tests.
//
//   rt_channel_peer listen <channel folder> <listen name> <reply name>
//     Listens on <listen name>. Its client offers "ping" (answers with
//     "pong" and the same arguments on <reply name>) and "quit". Prints
//     "ready" once listening; exits on quit, or after 30 s.
//
//   rt_channel_peer <anything else...>
//     Stands in for a web browser: writes its arguments, one per line, to
//     the file named by HOGPILE_TEST_RECORD.
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/core/Runtime.h"
#include "platform/services/LocalChannel.h"

int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], "listen") == 0) {
        rt::Runtime runtime;
        rt::LocalChannel::setFolder(argv[2]);
        const std::string replyName = argv[4];
        bool quit = false;
        auto client = std::make_shared<rt::ChannelMethods>();
        rt::LocalChannel listener, sender;
        client->on("ping", [&](const rt::ValueList& args) { sender.send(replyName, "pong", args); })
            .on("quit", [&](const rt::ValueList&) { quit = true; });
        listener.setClient(client);
        try {
            listener.connect(argv[3]);
        } catch (const std::exception& e) {
            std::printf("failed %s\n", e.what());
            return 2;
        }
        std::printf("ready\n");
        std::fflush(stdout);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!quit && std::chrono::steady_clock::now() < end) {
            runtime.runOnce();
            ::poll(nullptr, 0, 1);
        }
        // Let the last answers go out.
        for (int i = 0; i < 50; ++i) {
            runtime.runOnce();
            ::poll(nullptr, 0, 1);
        }
        return 0;
    }
    const char* record = std::getenv("HOGPILE_TEST_RECORD");
    if (!record) return 3;
    std::FILE* f = std::fopen(record, "w");
    if (!f) return 4;
    for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    return 0;
}
