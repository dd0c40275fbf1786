#include "platform/core/Random.h"

#include <chrono>

namespace rt {

Random::Random() : Random(clockSeed()) {}

Random::Random(uint64_t seed) { this->seed(seed); }

void Random::seed(uint64_t seed) {
    seed_ = seed;
    engine_.seed(seed);
}

uint64_t Random::nextBits() { return engine_(); }

double Random::nextUnit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

int Random::nextBelow(int n) {
    if (n <= 0) return 0;
    return static_cast<int>(nextUnit() * n);
}

uint64_t Random::clockSeed() {
    // The count of seeds taken keeps two taken within one clock tick apart.
    static uint64_t taken = 0;
    const auto ns = std::chrono::system_clock::now().time_since_epoch().count();
    return static_cast<uint64_t>(ns) + 0x9E3779B97F4A7C15ull * ++taken;
}

}  // namespace rt
