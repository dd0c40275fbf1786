#pragma once
// The software mixer: any number of voices (up to kMaxVoices) into one
// float stereo stream at 44100 Hz. Voices read shared PCM that may still be
// growing (a sound that streams in); a voice that catches up with the data
// waits in silence until more arrives. Everything here runs on the loop
// thread; the audio device only ever sees finished blocks.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace rt {

// Volume 1 is full, 0 silent (above 1 amplifies; the mix is clipped).
// Pan -1 is left, 0 centre, 1 right: the opposite side is attenuated
// linearly, the near side keeps its level.
struct SoundTransform {
    double volume = 1.0;
    double pan = 0.0;
    bool operator==(const SoundTransform&) const = default;
    double leftGain() const;
    double rightGain() const;
};

// Decoded sound: 16-bit samples, 1 or 2 channels interleaved, at any rate.
struct PcmData {
    std::vector<int16_t> samples;
    int channels = 1;
    int rate = 44100;
    bool complete = false;  // no more samples will come
    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    double lengthMs() const { return rate > 0 ? static_cast<double>(frames()) * 1000.0 / rate : 0.0; }
};

class Mixer {
public:
    static constexpr int kRate = 44100;
    static constexpr int kMaxVoices = 32;
    using VoiceId = uint32_t;

    struct Voice {
        std::shared_ptr<const PcmData> pcm;
        // Read position: whole source frames plus a fraction in 1/kRate
        // units, stepped by the source rate per output frame. Integer, so a
        // play lasts exactly as many output frames as its length says.
        int64_t index = 0;
        int64_t frac = 0;
        int64_t startIndex = 0;  // every play starts here
        double startMs = 0;
        int64_t playsLeft = 1;   // including the one under way
        int64_t outFrames = 0;   // output frames played, over all plays
        SoundTransform transform;
        bool finished = false;
        bool waiting = false;    // caught up with data that is still arriving
        float peakLeft = 0, peakRight = 0;  // of the last block mixed
        // Position in ms since the start of the sound, counted on across
        // loops (a second play of a 1000 ms sound from 0 reads 1000..2000).
        double positionMs() const { return startMs + static_cast<double>(outFrames) * 1000.0 / kRate; }
    };

    // A new voice; 0 when all kMaxVoices are in use or pcm is null.
    VoiceId add(std::shared_ptr<const PcmData> pcm, double startMs, int64_t plays,
                SoundTransform transform);
    void remove(VoiceId id);
    void clear();
    Voice* voice(VoiceId id);
    const Voice* voice(VoiceId id) const;
    size_t voiceCount() const { return voices_.size(); }

    void setGlobal(SoundTransform t) { global_ = t; }
    SoundTransform global() const { return global_; }

    struct Finished {
        VoiceId id;
        double positionMs;  // where it stopped
    };
    // Writes frames of interleaved stereo into out (overwriting it). Voices
    // that end are removed and reported in *finished.
    void mix(float* out, int frames, std::vector<Finished>* finished);

private:
    void mixVoice(Voice& v, float* out, int frames, float gl, float gr);

    struct Slot {
        VoiceId id;
        std::unique_ptr<Voice> voice;
    };
    std::vector<Slot> voices_;
    VoiceId nextId_ = 1;
    SoundTransform global_;
};

}  // namespace rt
