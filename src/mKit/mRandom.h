#pragma once
// Random numbers: nextInt and nextNumber from the program's one random
// source (the current services context's, seeded once by --seed or the
// clock; the shuffles, the pig's glances and every other draw of a run use
// it), and a 32-bit linear congruential generator seeded from the clock.
// The two draws are virtual so a test can hand an engine its own sequence.
#include <cstdint>

class mRandom {
public:
    static constexpr uint32_t kMax = 0xFFFFFFFFu;

    mRandom() = default;
    virtual ~mRandom() = default;
    mRandom(const mRandom&) = default;
    mRandom& operator=(const mRandom&) = default;

    // Uniform in 0 .. n-1 (whole part of r * n for r in [0, 1)).
    virtual int nextInt(int n);
    // Uniform in [0, 1).
    virtual double nextNumber();
    // Next state of the generator: (state * 214013 + 2531011) mod 2^32, signed.
    int dWordRand();
    // Bits 16..30 of the next dWordRand: 0 .. 32767.
    int shortRand();
    // (shortRand() * n) >> 15: 0 .. n-1 for n in 1 .. 65536.
    int nextRand(int n);
    // Sets the state; returns the previous one (a clock reading when unseeded).
    double reSeedRand(double seed);
    // The state (fixing it from the clock when unseeded).
    double getRandSeed();

private:
    static int32_t clockSeed();
    double m_seed = 0;
    bool m_seedset = false;
};
