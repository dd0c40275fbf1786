#pragma once
// Where mixed audio goes. The loop asks the sink how many frames it wants
// now, mixes them and writes them. The null sink wants as many frames as
// the runtime clock has moved (so positions and completions follow the
// manual clock in tests); the device sink wants enough to keep its ring a
// little ahead of the audio device.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class AudioSink {
public:
    virtual ~AudioSink() = default;
    // Frames (stereo, 44100 Hz) to mix and write now.
    virtual int64_t framesWanted(int64_t nowMs) = 0;
    virtual void write(const float* stereo, int frames) = 0;
    // Nothing is playing: frames of silence.
    virtual void skip(int64_t frames);
    virtual const char* name() const = 0;
    // How far ahead of the ear the mix runs.
    virtual double latencyMs() const { return 0; }
};

// Consumes audio at the pace of the runtime clock and drops it, or keeps
// it for inspection when capturing.
class NullSink final : public AudioSink {
public:
    explicit NullSink(int64_t startMs) : startMs_(startMs) {}
    int64_t framesWanted(int64_t nowMs) override;
    void write(const float* stereo, int frames) override;
    void skip(int64_t frames) override;
    const char* name() const override { return "null"; }

    // Keeps everything written from now on (interleaved stereo).
    void setCapture(bool on) { capture_ = on; if (!on) captured_.clear(); }
    const std::vector<float>& captured() const { return captured_; }
    void clearCaptured() { captured_.clear(); }
    int64_t framesConsumed() const { return consumed_; }

private:
    int64_t startMs_;
    int64_t consumed_ = 0;
    bool capture_ = false;
    std::vector<float> captured_;
};

// A single-producer single-consumer ring of stereo frames. The loop thread
// writes, the audio device's thread reads; the two indices are the only
// shared state.
class AudioRing {
public:
    explicit AudioRing(size_t capacityFrames);
    size_t capacity() const { return capacity_; }
    size_t queued() const;  // frames written and not yet read
    // Producer: writes up to frames, returns how many fit.
    size_t write(const float* stereo, size_t frames);
    // Consumer: reads up to frames; the rest of out is filled with silence.
    // Returns the frames that were real audio.
    size_t read(float* stereo, size_t frames);

private:
    size_t capacity_;  // a power of two
    std::vector<float> data_;
    std::atomic<size_t> writePos_{0};  // frames ever written
    std::atomic<size_t> readPos_{0};   // frames ever read
};

// Opens the default SDL audio device (float stereo, 44100 Hz). Null and
// *error when there is none.
std::unique_ptr<AudioSink> openSdlAudioSink(std::string* error);

}  // namespace rt
