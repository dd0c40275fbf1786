// A ping round trip between the loopback game server (on its thread) and
// the game's connection driven by the runtime's loop: the server sends a
// ping, the client echoes it, the server times the echo. The median of the
// server's timings is reported as ping_ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "TestServer.h"
#include "net/SimpleConnection.h"
#include "platform/core/Runtime.h"

namespace {

void PingRoundTripWithTheServer(benchmark::State& state) {
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    testserver::TestServer server;
    server.start();
    bool ready = false;
    std::unique_ptr<SimpleConnection> conn;
    conn = std::make_unique<SimpleConnection>("127.0.0.1", server.port(), [&](const std::shared_ptr<netMsg>& m) {
        if (m->retrieveStringProperty("XXnmXXeventXX") == "connected") {
            netMsg login;
            login.addStringProperty("messageType", "MSG_GLINT_USER");
            for (const char* f : {"name", "guidName", "authTicket", "owningLobby", "clientVers", "observer",
                                  "privateGroup", "groupName", "reservation", "requestSeat", "portalToken"})
                login.addStringProperty(f, "x");
            login.addStringProperty("gameName", "hogpile");
            conn->sendMessage(login);
        }
        const auto kind = m->retrieveStringProperty("messageType");
        if (kind == "MSG_GLINTGAMES_TABLEINFO") ready = true;
        if (kind == "MSG_STD_PING") conn->sendMessage(m);
    });
    conn->connect("hogpile");
    while (!ready) runtime.runOnce();
    std::size_t done = 0;
    for (auto _ : state) {
        server.ping();
        ++done;
        while (server.pingMillis().size() < done) runtime.runOnce();
    }
    std::vector<double> ms = server.pingMillis();
    std::sort(ms.begin(), ms.end());
    state.counters["ping_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    conn.reset();
    server.stop();
}
BENCHMARK(PingRoundTripWithTheServer)->Unit(benchmark::kMicrosecond);

}  // namespace
