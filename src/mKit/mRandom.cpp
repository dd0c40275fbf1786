/*
 * Draws come from two separate sources: nextInt goes through the virtual nextNumber to the
 * context's shared source, while shortRand and nextRand advance dWordRand, whose state belongs to
 * the object and is filled from the clock on first use.
 */
#include "mKit/mRandom.h"

#include "mKit/mTimer.h"
#include "platform/core/Context.h"

int32_t mRandom::clockSeed() {
    const int64_t t = static_cast<int64_t>(mTimer::getCurTime());
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(t) & kMax));
}

int mRandom::nextInt(int n) { return static_cast<int>(nextNumber() * n); }

double mRandom::nextNumber() { return rt::Context::current().random().nextUnit(); }

int mRandom::dWordRand() {
    if (!m_seedset) {
        m_seed = clockSeed();
        m_seedset = true;
    }
    // The state is a double that may be negative; going through int64 makes it wrap modulo 2^32,
    // where a direct conversion to unsigned would be undefined.
    const uint32_t state = static_cast<uint32_t>(static_cast<int64_t>(m_seed));
    const uint32_t next = state * 214013u + 2531011u;
    m_seed = static_cast<int32_t>(next);
    return static_cast<int32_t>(next);
}

int mRandom::shortRand() { return (dWordRand() >> 16) & 0x7FFF; }

int mRandom::nextRand(int n) {
    // With n = 10, a draw of 16384 gives 163840 >> 15 = 5; the product is 64-bit so it cannot
    // overflow.
    return static_cast<int>((static_cast<int64_t>(shortRand()) * n) >> 15);
}

double mRandom::reSeedRand(double seed) {
    double previous = m_seed;
    if (!m_seedset) {
        previous = clockSeed();
        m_seedset = true;
    }
    m_seed = seed;
    return previous;
}

double mRandom::getRandSeed() {
    if (!m_seedset) {
        m_seed = clockSeed();
        m_seedset = true;
    }
    return m_seed;
}
