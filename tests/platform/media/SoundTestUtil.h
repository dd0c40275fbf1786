#pragma once
// Sound files made in the test with libsndfile, and a log catcher.
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "support/LogCapture.h"

namespace rt::testing {

// An in-memory file for libsndfile to write into.
struct MemOut {
    std::vector<uint8_t> bytes;
    sf_count_t pos = 0;
};

inline sf_count_t moLen(void* u) { return static_cast<sf_count_t>(static_cast<MemOut*>(u)->bytes.size()); }
inline sf_count_t moSeek(sf_count_t off, int whence, void* u) {
    auto* m = static_cast<MemOut*>(u);
    sf_count_t to = whence == SEEK_SET ? off : whence == SEEK_CUR ? m->pos + off
                                                                  : sf_count_t(m->bytes.size()) + off;
    if (to < 0) return -1;
    m->pos = to;
    return to;
}
inline sf_count_t moRead(void* out, sf_count_t n, void* u) {
    auto* m = static_cast<MemOut*>(u);
    const sf_count_t avail = std::max<sf_count_t>(0, sf_count_t(m->bytes.size()) - m->pos);
    n = std::min(n, avail);
    std::memcpy(out, m->bytes.data() + m->pos, size_t(n));
    m->pos += n;
    return n;
}
inline sf_count_t moWrite(const void* in, sf_count_t n, void* u) {
    auto* m = static_cast<MemOut*>(u);
    if (size_t(m->pos + n) > m->bytes.size()) m->bytes.resize(size_t(m->pos + n));
    std::memcpy(m->bytes.data() + m->pos, in, size_t(n));
    m->pos += n;
    return n;
}
inline sf_count_t moTell(void* u) { return static_cast<MemOut*>(u)->pos; }

// Encodes interleaved float samples as a file of the given libsndfile format.
inline std::vector<uint8_t> encodeSound(const std::vector<float>& samples, int channels, int rate,
                                        int format) {
    SF_VIRTUAL_IO io{moLen, moSeek, moRead, moWrite, moTell};
    MemOut mem;
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &mem);
    if (!f) return {};
    sf_writef_float(f, samples.data(), sf_count_t(samples.size() / channels));
    sf_close(f);
    return mem.bytes;
}

inline constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
inline constexpr int kOgg = SF_FORMAT_OGG | SF_FORMAT_VORBIS;

// A sine of the given length (mono or the same on both channels).
inline std::vector<float> sine(double ms, int rate, int channels, double hz = 440, float amp = 0.5f) {
    const size_t frames = size_t(ms * rate / 1000.0 + 0.5);
    std::vector<float> out(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[i * channels + c] = amp * float(std::sin(2 * M_PI * hz * double(i) / rate));
    return out;
}

// Noise-like but repeatable; unlike a pure tone it fills many codec pages,
// so a prefix of an encoded file holds some decodable audio.
inline std::vector<float> noise(double ms, int rate, int channels, float amp = 0.3f) {
    const size_t frames = size_t(ms * rate / 1000.0 + 0.5);
    std::vector<float> out(frames * channels);
    uint32_t x = 12345;
    for (auto& v : out) {
        x = x * 1664525u + 1013904223u;
        v = amp * (float(x >> 8) / float(1 << 24) * 2.0f - 1.0f);
    }
    return out;
}

using LogCatcher = testsupport::LogCapture;

}  // namespace rt::testing
