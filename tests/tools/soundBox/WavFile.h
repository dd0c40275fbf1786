#pragma once
// Test sounds: a mono 16-bit WAV file of a constant level, as bytes.
#include <cstdint>
#include <string>

namespace soundtest {

inline std::string wavFile(double ms, int rate = 8000) {
    const uint32_t frames = static_cast<uint32_t>(ms * rate / 1000);
    const uint32_t data = frames * 2;
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](uint16_t v) {
        for (int i = 0; i < 2; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    out += "RIFF";
    u32(36 + data);
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * 2));
    u16(2);
    u16(16);
    out += "data";
    u32(data);
    for (uint32_t i = 0; i < frames; ++i) u16(8192);
    return out;
}

}  // namespace soundtest
