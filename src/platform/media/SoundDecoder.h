#pragma once
// Sounds from bytes in memory: Ogg Vorbis through libvorbisfile, WAV and
// the other formats libsndfile reads through its virtual I/O. Other Ogg
// codecs are refused (libsndfile's readers for them leak on damaged data).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/Mixer.h"

namespace rt {

// Longest sound kept; anything beyond is cut with a log line by the caller.
inline constexpr double kMaxSoundSeconds = 20 * 60;

struct DecodeStatus {
    bool opened = false;   // the bytes so far are a readable sound
    bool truncated = false;  // cut at kMaxSoundSeconds
    std::string error;     // why they are not
};

// Decodes whatever frames the bytes hold beyond those already in pcm and
// appends them (the first call also sets pcm's rate and channels). Works
// on a prefix of a file that is still arriving: it reopens the bytes each
// time and continues where the last call stopped. More than two channels
// keep the first two.
DecodeStatus decodeSoundBytes(const std::vector<uint8_t>& bytes, PcmData& pcm);

// What a sound's header promises, read without decoding any audio.
struct SoundHeader {
    uint64_t frames = 0;  // as the header says (cut to kMaxSoundSeconds)
    int channels = 0;     // kept channels (at most two)
    int rate = 0;
    // The bytes decoding makes: frames x kept channels x 16-bit samples.
    uint64_t decodedBytes() const { return frames * static_cast<uint64_t>(channels) * sizeof(int16_t); }
};

// Reads the header of a whole file in memory; false (and `error`) when the
// bytes are not a sound decodeSoundBytes would open or the length is unknown.
bool probeSoundBytes(const std::vector<uint8_t>& bytes, SoundHeader& out, std::string* error);

}  // namespace rt
