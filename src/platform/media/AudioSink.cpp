/*
 * Takes mixed stereo frames either to a counter that follows the clock or to an SDL audio device.
 * The mixing side asks framesWanted() and answers with write() or skip(), so the sink sets the
 * pace. NullSink compares the elapsed time with the frames it has consumed. SdlSink keeps an
 * AudioRing filled, which the loop thread writes and SDL's audio thread empties through pull().
 */
#include "platform/media/AudioSink.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/media/Mixer.h"

namespace rt {

void AudioSink::skip(int64_t frames) {
    // Made once: an idle device sink skips on every frame.
    static const std::vector<float> silence(2 * 1024, 0.0f);
    // Goes through write() in blocks the buffer can cover: 2500 frames become 1024, 1024 and 452.
    while (frames > 0) {
        const int n = static_cast<int>(std::min<int64_t>(frames, 1024));
        write(silence.data(), n);
        frames -= n;
    }
}

// ---------------------------------------------------------------- null

int64_t NullSink::framesWanted(int64_t nowMs) {
    // Counts from the start time rather than from the last call, so rounding never adds up: at
    // 44100 Hz, 1 ms is due 44 frames and 10 ms 441. A clock that is before the start, or behind
    // what was consumed, asks for none.
    const int64_t due = std::max<int64_t>(0, nowMs - startMs_) * Mixer::kRate / 1000;
    return std::max<int64_t>(0, due - consumed_);
}

void NullSink::write(const float* stereo, int frames) {
    if (frames <= 0) return;
    consumed_ += frames;
    if (capture_) captured_.insert(captured_.end(), stereo, stereo + 2 * static_cast<size_t>(frames));
}

void NullSink::skip(int64_t frames) {
    if (frames <= 0) return;
    if (capture_) {
        // The base version calls write(), which advances consumed_; falling through would count
        // the frames twice.
        AudioSink::skip(frames);  // keep the silence in the capture
        return;
    }
    consumed_ += frames;
}

// ---------------------------------------------------------------- ring

static size_t roundUpPow2(size_t n) {
    // The ring turns a position into a slot with a bit mask, which works only for powers of two:
    // 3000 becomes 4096.
    size_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

AudioRing::AudioRing(size_t capacityFrames)
    : capacity_(roundUpPow2(std::max<size_t>(capacityFrames, 2))), data_(2 * capacity_, 0.0f) {}

size_t AudioRing::queued() const {
    // Both positions only grow, so their difference is the fill. Meant for the producer's thread,
    // where writePos_ cannot move between the two loads.
    return writePos_.load(std::memory_order_acquire) - readPos_.load(std::memory_order_acquire);
}

// Frames that do not fit are left out, never written over unread ones. With capacity 8, w = 10 and
// r = 5 there is room for 3, starting at slot 10 & 7 = 2.
size_t AudioRing::write(const float* stereo, size_t frames) {
    const size_t w = writePos_.load(std::memory_order_relaxed);
    // Acquire pairs with the release in read(): the slots counted as free have really been copied
    // out.
    const size_t r = readPos_.load(std::memory_order_acquire);
    const size_t n = std::min(frames, capacity_ - (w - r));
    for (size_t k = 0; k < n; ++k) {
        const size_t at = ((w + k) & (capacity_ - 1)) * 2;
        data_[at] = stereo[2 * k];
        data_[at + 1] = stereo[2 * k + 1];
    }
    // Stored after the samples, so a reader that sees the new position also sees the data.
    writePos_.store(w + n, std::memory_order_release);
    return n;
}

size_t AudioRing::read(float* stereo, size_t frames) {
    const size_t r = readPos_.load(std::memory_order_relaxed);
    const size_t w = writePos_.load(std::memory_order_acquire);
    const size_t n = std::min(frames, w - r);
    for (size_t k = 0; k < n; ++k) {
        const size_t at = ((r + k) & (capacity_ - 1)) * 2;
        stereo[2 * k] = data_[at];
        stereo[2 * k + 1] = data_[at + 1];
    }
    // On an underrun the device still gets a full buffer, and readPos_ moves only past real
    // frames.
    if (n < frames) std::memset(stereo + 2 * n, 0, sizeof(float) * 2 * (frames - n));
    readPos_.store(r + n, std::memory_order_release);
    return n;
}

// ---------------------------------------------------------------- SDL

namespace {

// The audio subsystem for as long as the sink lives (SDL counts inits).
struct SdlAudioInit {
    bool ok = false;
    SdlAudioInit() { ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; }
    // A failed start is not counted by SDL, so it must not be undone.
    ~SdlAudioInit() { if (ok) SDL_QuitSubSystem(SDL_INIT_AUDIO); }
    SdlAudioInit(const SdlAudioInit&) = delete;
    SdlAudioInit& operator=(const SdlAudioInit&) = delete;
};

struct SdlDevice {
    SDL_AudioDeviceID id = 0;
    ~SdlDevice() { if (id) SDL_CloseAudioDevice(id); }  // waits for the callback to finish
};

class SdlSink final : public AudioSink {
public:
    // ~46 ms ahead of the device, in a ring of ~186 ms.
    static constexpr size_t kAheadFrames = 2048;
    static constexpr size_t kRingFrames = 8192;

    bool open(std::string* error) {
        if (!init_.ok) {
            if (error) *error = std::string("SDL audio: ") + SDL_GetError();
            return false;
        }
        SDL_AudioSpec want{};
        want.freq = Mixer::kRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 512;
        want.callback = &SdlSink::pull;
        // The audio thread keeps this address, so the ring must stay in place while the device is
        // open.
        want.userdata = &ring_;
        SDL_AudioSpec have{};
        // No allowed changes: SDL converts to whatever the hardware wants.
        device_.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_.id == 0) {
            if (error) *error = std::string("SDL audio device: ") + SDL_GetError();
            return false;
        }
        deviceBuffer_ = have.samples;
        // SDL opens devices paused; pull() starts being called from here on.
        SDL_PauseAudioDevice(device_.id, 0);
        return true;
    }

    // Ignores the clock: the device's own reading drains the ring and sets the pace. With 1500
    // frames queued it asks for 548.
    int64_t framesWanted(int64_t) override {
        const size_t q = ring_.queued();
        return q >= kAheadFrames ? 0 : static_cast<int64_t>(kAheadFrames - q);
    }
    void write(const float* stereo, int frames) override {
        // What does not fit in the ring is dropped. A caller that writes no more than
        // framesWanted() stays far below its 8192 frames.
        if (frames > 0) ring_.write(stereo, static_cast<size_t>(frames));
    }
    const char* name() const override { return "sdl"; }
    double latencyMs() const override {
        // Ring plus device buffer: 2048 + 512 frames are about 58 ms.
        return (static_cast<double>(ring_.queued()) + deviceBuffer_) * 1000.0 / Mixer::kRate;
    }

private:
    // Runs on SDL's audio thread: only copies out of the ring.
    static void SDLCALL pull(void* userdata, Uint8* stream, int len) {
        auto* ring = static_cast<AudioRing*>(userdata);
        // len is in bytes and a stereo float frame takes 8, so 4096 bytes are 512 frames.
        ring->read(reinterpret_cast<float*>(stream), static_cast<size_t>(len) / (2 * sizeof(float)));
    }

    // Order matters: the device closes (and its thread stops) before the
    // ring goes, and the subsystem quits last.
    SdlAudioInit init_;
    AudioRing ring_{kRingFrames};
    SdlDevice device_;
    int deviceBuffer_ = 0;
};

}  // namespace

std::unique_ptr<AudioSink> openSdlAudioSink(std::string* error) {
    auto sink = std::make_unique<SdlSink>();
    // On failure the sink is destroyed here, which also releases the audio subsystem if it had
    // started.
    if (!sink->open(error)) return nullptr;
    return sink;
}

}  // namespace rt
