// The connection's hot path: a three-field chat message encoded, framed,
// read and decoded; and the reader taking 10,000 frames in one arrival
// against one frame per arrival (the per-frame cost should stay within
// twice, since compaction is linear).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "net/AnyConnection.h"
#include "net/SimpleConnection.h"
#include "platform/services/ByteArray.h"

namespace {

// Hands every frame straight to another connection's reader.
class Loop : public AnyConnection {
public:
    // Not owned: it must be set before the first send, and the connection it points to must
    // outlive this one.
    SimpleConnection* to = nullptr;
    void sendBuffer(const rt::ByteArray& bytes) override { to->receiveBytes(bytes.data(), bytes.length()); }
};

// The handler keeps a reference to count, so the caller's variable must outlive the returned
// connection. It adds up the messages' size(), not the number of messages.
std::unique_ptr<SimpleConnection> receiver(std::size_t& count) {
    SimpleConnection::Options o;
    o.transport = std::make_unique<AnyConnection>();
    auto c = std::make_unique<SimpleConnection>("h", 1, [&count](const std::shared_ptr<netMsg>& m) {
        count += m->size();
    }, std::move(o));
    c->connect("s");
    return c;
}

netMsg chat() {
    netMsg m;
    m.addStringProperty("messageType", "MSG_STD_CHAT");
    m.addStringProperty("name", "Tester");
    m.addStringProperty("chat", "hello there, pigs");
    return m;
}

// Puts a four-character mark and the payload's length, four bytes with the highest first, before
// the payload. The length leaves out these eight bytes: a payload of 300 gives 0, 0, 1, 44.
std::string framed(const std::string& payload) {
    std::string f = "VkzR";
    for (int shift : {24, 16, 8, 0}) f += static_cast<char>((payload.size() >> shift) & 0xff);
    return f + payload;
}

void ChatEncodeFrameReadDecode(benchmark::State& state) {
    std::size_t count = 0;
    auto in = receiver(count);
    SimpleConnection::Options o;
    auto loop = std::make_unique<Loop>();
    // The target is set before loop is moved into the options, since the pointer is empty
    // afterwards. As out is declared after in, it is destroyed first, and the raw pointer stays
    // valid throughout.
    loop->to = in.get();
    o.transport = std::move(loop);
    SimpleConnection out("h", 1, nullptr, std::move(o));
    const netMsg m = chat();
    for (auto _ : state) out.sendMessage(m);
    benchmark::DoNotOptimize(count);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ChatEncodeFrameReadDecode);

constexpr int kFrames = 10000;

void TenThousandFramesInOneArrival(benchmark::State& state) {
    std::string all;
    const std::string one = framed(chat().encode());
    // Joined before the timing starts, so the loop below measures the reader and not the string
    // building.
    for (int i = 0; i < kFrames; ++i) all += one;
    std::size_t count = 0;
    auto in = receiver(count);
    for (auto _ : state) in->receiveBytes(reinterpret_cast<const std::uint8_t*>(all.data()), all.size());
    // Counted in frames, as in the benchmark below, so the two items-per-second figures compare
    // directly.
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(TenThousandFramesInOneArrival)->Unit(benchmark::kMillisecond);

void TenThousandFramesOnePerArrival(benchmark::State& state) {
    const std::string one = framed(chat().encode());
    std::size_t count = 0;
    auto in = receiver(count);
    // Each iteration delivers the same bytes as the single arrival above, but split over 10,000
    // calls that each hold one whole frame.
    for (auto _ : state)
        for (int i = 0; i < kFrames; ++i) in->receiveBytes(reinterpret_cast<const std::uint8_t*>(one.data()), one.size());
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(TenThousandFramesOnePerArrival)->Unit(benchmark::kMillisecond);

}  // namespace
