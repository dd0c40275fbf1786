// What one second of audio costs the loop thread with 16 channels playing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundSystem.h"

namespace {

std::shared_ptr<rt::Sound> tone(int rate, int channels, double seconds, double hz) {
    const size_t frames = size_t(rate * seconds);
    std::vector<int16_t> s(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[i * channels + c] = int16_t(6000 * std::sin(2 * M_PI * hz * double(i) / rate));
    return rt::Sound::fromPcm(std::move(s), channels, rate);
}

// 16 endless channels of a mixed set (stereo and mono, 44.1 kHz, 22.05 kHz
// and 48 kHz, so both the copy and the resampling paths run), each with
// its own volume and pan; one iteration mixes one second, in the blocks
// the runtime poller uses.
void BM_Mix16Channels(benchmark::State& state) {
    rt::Runtime runtime(std::make_unique<rt::ManualClock>());
    std::vector<std::shared_ptr<rt::Sound>> sounds = {
        tone(44100, 2, 3, 220), tone(44100, 1, 2, 330), tone(22050, 1, 2, 440), tone(48000, 2, 2, 550)};
    std::vector<std::shared_ptr<rt::SoundChannel>> channels;
    for (int i = 0; i < 16; ++i) {
        rt::SoundTransform t{0.3 + 0.04 * i, -1.0 + i / 7.5};
        channels.push_back(sounds[i % sounds.size()]->play(0, 1 << 30, &t));
    }
    rt::Mixer& mixer = rt::SoundSystem::current()->mixer();
    std::vector<float> block(2 * 1024);
    std::vector<rt::Mixer::Finished> done;
    for (auto _ : state) {
        for (int left = rt::Mixer::kRate; left > 0; left -= 1024) {
            mixer.mix(block.data(), std::min(left, 1024), &done);
            benchmark::DoNotOptimize(block.data());
        }
    }
    state.counters["channels"] = double(mixer.voiceCount());
    state.SetLabel("per second of audio");
}
BENCHMARK(BM_Mix16Channels)->Unit(benchmark::kMicrosecond);

}  // namespace
