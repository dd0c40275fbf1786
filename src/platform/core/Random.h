#pragma once
// The program's one random source: every draw the framework and the game
// make (shuffles, blinks, choices, weights) comes from here, so a run is
// repeated exactly by giving the same seed. The generator is the 64-bit
// Mersenne twister, whose sequence the C++ standard fixes, and the draws
// below are computed from its raw output by hand (the standard library's
// distributions differ between implementations).
#include <cstdint>
#include <random>

namespace rt {

class Random {
public:
    // Seeded from the system clock.
    Random();
    explicit Random(uint64_t seed);

    // Starts the sequence again from seed.
    void seed(uint64_t seed);
    // The seed the sequence started from (to print or log for a replay).
    uint64_t seedValue() const { return seed_; }

    // 64 random bits.
    uint64_t nextBits();
    // Uniform in [0, 1), from 53 random bits.
    double nextUnit();
    // Uniform in 0 .. n-1, as the whole part of nextUnit() * n; 0 when n <= 0.
    int nextBelow(int n);

    // A seed taken from the system clock.
    static uint64_t clockSeed();

private:
    uint64_t seed_ = 0;
    std::mt19937_64 engine_;
};

}  // namespace rt
