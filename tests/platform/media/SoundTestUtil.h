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

inline constexpr int kFlac16 = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;

// A FLAC file whose stream header claims `frames` samples per channel (at
// most 2^36 - 1), whatever its audio holds: the length a reader takes from
// the header without decoding.
inline std::vector<uint8_t> withClaimedFlacLength(std::vector<uint8_t> flac, uint64_t frames) {
    // "fLaC", then the stream info block: its header, block and frame
    // sizes (10 bytes), and 20 + 3 + 5 bits of rate, channels and depth
    // before the 36 bits of the length.
    if (flac.size() < 26 || std::memcmp(flac.data(), "fLaC", 4) != 0 || (flac[4] & 0x7F) != 0) return {};
    flac[21] = static_cast<uint8_t>((flac[21] & 0xF0) | ((frames >> 32) & 0x0F));
    for (int k = 0; k < 4; ++k) flac[22 + k] = static_cast<uint8_t>(frames >> (24 - 8 * k));
    return flac;
}

// An Ogg file whose last page claims `granule` as its position. The page's
// checksum is made again, so the page stays valid.
inline std::vector<uint8_t> withLastGranule(std::vector<uint8_t> ogg, uint64_t granule) {
    size_t last = std::string::npos;
    for (size_t i = 0; i + 27 <= ogg.size(); ++i)
        if (std::memcmp(ogg.data() + i, "OggS", 4) == 0) last = i;
    if (last == std::string::npos) return {};
    uint8_t* page = ogg.data() + last;
    size_t length = 27 + page[26];
    if (last + length > ogg.size()) return {};
    for (int k = 0; k < page[26]; ++k) length += page[27 + k];
    if (last + length > ogg.size()) return {};
    for (int k = 0; k < 8; ++k) page[6 + k] = static_cast<uint8_t>(granule >> (8 * k));
    std::memset(page + 22, 0, 4);
    uint32_t crc = 0;  // Ogg's CRC-32: polynomial 0x04C11DB7, not reflected, no final xor
    for (size_t i = 0; i < length; ++i) {
        crc ^= uint32_t(page[i]) << 24;
        for (int b = 0; b < 8; ++b) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    for (int k = 0; k < 4; ++k) page[22 + k] = static_cast<uint8_t>(crc >> (8 * k));
    return ogg;
}

using LogCatcher = testsupport::LogCapture;

}  // namespace rt::testing
