// The seeded fuzzing of the frame reader and the message decoder: random
// and mutated streams split at every offset, whole streams that must read
// the same under every split, and generated messages that must come back.
// Short here; longer by hand with HOGPILE_NET_FUZZ_ROUNDS (and
// HOGPILE_NET_FUZZ_SEED for another sequence).
#include <gtest/gtest.h>

#include <cstdlib>

#include "NetFuzzChecks.h"
#include "support/LogCapture.h"

namespace {

std::uint64_t envNumber(const char* name, std::uint64_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

struct Seeded : ::testing::Test {
    std::uint64_t seed = envNumber("HOGPILE_NET_FUZZ_SEED", 20261228);
    std::uint64_t rounds = envNumber("HOGPILE_NET_FUZZ_ROUNDS", 150);
    std::mt19937_64 rng{seed};
    testsupport::LogCapture quiet;  // the decoder's warnings stay out of the output
};

}  // namespace

TEST_F(Seeded, WholeFramesReadTheSameUnderEverySplit) {
    for (std::uint64_t i = 0; i < rounds; ++i) netfuzz::checkValidFrames(netfuzz::randomValidStream(rng));
}

TEST_F(Seeded, MutatedAndRandomStreamsNeverBreakTheReader) {
    for (std::uint64_t i = 0; i < rounds; ++i) {
        netfuzz::checkAnyStream(netfuzz::mutated(netfuzz::randomValidStream(rng), rng));
        std::string noise(rng() % 64, '\0');
        for (char& c : noise) c = static_cast<char>(rng());
        if (rng() % 2) noise.insert(0, "VkzR");
        netfuzz::checkAnyStream(noise);
        netMsg::decode(noise);
    }
}

TEST_F(Seeded, GeneratedMessagesRoundTrip) {
    for (std::uint64_t i = 0; i < rounds * 10; ++i) netfuzz::checkRoundTrip(seed + i);
}
