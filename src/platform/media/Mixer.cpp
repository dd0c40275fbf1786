/*
 * Adds any number of voices into one interleaved stereo float block, resampling those whose rate
 * differs from kRate. add() fixes a voice's start frame and play count; each mix() then clears the
 * block, lets mixVoice() add every voice, clips the sum and drops the voices that ended. Read
 * position, plays left and peaks live in the Voice, so a block continues where the last one
 * stopped. A pointer from voice() dies with its voice, which mix(), remove() and clear() can each
 * bring about.
 */
#include "platform/media/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rt {

namespace {
// A volume or pan that is not a number (or is endless) would fill the
// output with NaN: such a volume is silence, such a pan the centre.
double usableVolume(double v) { return std::isfinite(v) ? std::max(0.0, v) : 0.0; }
double usablePan(double p) { return std::isfinite(p) ? std::clamp(p, -1.0, 1.0) : 0.0; }
// Far beyond any sound, yet a whole number of frames at any rate.
constexpr double kLatestStartMs = 1.0e12;
}  // namespace

double SoundTransform::leftGain() const {
    const double p = usablePan(pan);
    // Volume 0.8 with pan 0.25 gives 0.8 * 0.75 = 0.6 here, while rightGain() stays at 0.8.
    return usableVolume(volume) * (p > 0 ? 1.0 - p : 1.0);
}

double SoundTransform::rightGain() const {
    const double p = usablePan(pan);
    return usableVolume(volume) * (p < 0 ? 1.0 + p : 1.0);
}

Mixer::VoiceId Mixer::add(std::shared_ptr<const PcmData> pcm, double startMs, int64_t plays,
                          SoundTransform transform) {
    if (!pcm || voices_.size() >= static_cast<size_t>(kMaxVoices)) return 0;
    auto v = std::make_unique<Voice>();
    // NaN needs its own test because std::clamp would pass it through, and turning it into an
    // integer frame is undefined. A start of 500 ms at 22050 Hz becomes frame 11025. A start
    // beyond the data is accepted here; mixVoice() waits or ends the voice.
    v->startMs = std::isnan(startMs) ? 0.0 : std::clamp(startMs, 0.0, kLatestStartMs);
    // Whole source frames: sub-sample offsets are inaudible and would keep
    // equal-rate voices off the copy path.
    v->startIndex = static_cast<int64_t>(std::floor(v->startMs * pcm->rate / 1000.0 + 0.5));
    v->index = v->startIndex;
    v->playsLeft = std::max<int64_t>(1, plays);
    v->transform = transform;
    v->pcm = std::move(pcm);
    VoiceId id = nextId_++;
    // When the counter wraps it skips 0, which means failure to callers of add().
    if (nextId_ == 0) nextId_ = 1;
    // The Voice sits behind a unique_ptr, so its address holds while voices_ grows or closes gaps.
    voices_.push_back({id, std::move(v)});
    return id;
}

void Mixer::remove(VoiceId id) {
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [id](const Slot& s) { return s.id == id; }),
                  voices_.end());
}

void Mixer::clear() { voices_.clear(); }

Mixer::Voice* Mixer::voice(VoiceId id) {
    for (auto& s : voices_)
        if (s.id == id) return s.voice.get();
    return nullptr;
}

const Mixer::Voice* Mixer::voice(VoiceId id) const {
    return const_cast<Mixer*>(this)->voice(id);
}

void Mixer::mix(float* out, int frames, std::vector<Finished>* finished) {
    if (frames <= 0) return;
    std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
    const double gL = global_.leftGain();
    const double gR = global_.rightGain();
    for (auto& s : voices_) {
        Voice& v = *s.voice;
        // Gains multiply per side: a voice and a global pan of 0.5 each leave the left at 0.25.
        const float gl = static_cast<float>(v.transform.leftGain() * gL);
        const float gr = static_cast<float>(v.transform.rightGain() * gR);
        mixVoice(v, out, frames, gl, gr);
    }
    // Clipping waits for the full sum, since voices can cancel out: 1.2 and -0.5 make 0.7, not
    // 0.5.
    for (size_t i = 0, n = 2 * static_cast<size_t>(frames); i < n; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    // Ended voices go only now, as erasing inside the mixing loop would break its iteration. The
    // position is read before the erase destroys the voice.
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (it->voice->finished) {
            if (finished) finished->push_back({it->id, it->voice->positionMs()});
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
}

void Mixer::mixVoice(Voice& v, float* out, int frames, float gl, float gr) {
    const PcmData& d = *v.pcm;
    const int16_t* smp = d.samples.data();
    const bool stereo = d.channels == 2;
    const int64_t rate = d.rate;
    constexpr float kScale = 1.0f / 32768.0f;
    constexpr float kFracScale = 1.0f / kRate;
    float peakL = 0, peakR = 0;
    v.waiting = false;
    int i = 0;
    for (;;) {
        const auto avail = static_cast<int64_t>(d.frames());
        // Tested before the block-full check below, so a voice whose last frame fills the block
        // ends in this block, not the next.
        if (v.index >= avail) {
            if (!d.complete) {
                v.waiting = true;  // streaming: wait for more data in silence
                break;
            }
            // One play is over: loop back to the start offset, or end.
            if (--v.playsLeft <= 0 || v.startIndex >= avail) {
                v.playsLeft = 0;
                v.finished = true;
                break;
            }
            // Resampling can step past the end: at 96000 Hz a step is 2 or 3 frames. The excess
            // carries into the next play, which keeps the timing exact. A loop shorter than the
            // excess restarts at its first frame.
            v.index = v.startIndex + (v.index - avail);
            if (v.index >= avail) v.index = v.startIndex;
            continue;
        }
        if (i >= frames) break;
        float* o = out + 2 * static_cast<size_t>(i);
        if (rate == kRate) {
            // Same rate: a straight copy with gains.
            const auto p = static_cast<size_t>(v.index);
            // Both limits are at least 1 after the checks above, so each pass moves on.
            const int n = static_cast<int>(std::min<int64_t>(frames - i, avail - v.index));
            if (stereo) {
                const int16_t* in = smp + 2 * p;
                for (int k = 0; k < n; ++k) {
                    const float l = in[2 * k] * kScale * gl, r = in[2 * k + 1] * kScale * gr;
                    o[2 * k] += l;
                    o[2 * k + 1] += r;
                    peakL = std::max(peakL, std::fabs(l));
                    peakR = std::max(peakR, std::fabs(r));
                }
            } else {
                const int16_t* in = smp + p;
                for (int k = 0; k < n; ++k) {
                    const float m = in[k] * kScale;
                    o[2 * k] += m * gl;
                    o[2 * k + 1] += m * gr;
                    peakL = std::max(peakL, std::fabs(m * gl));
                    peakR = std::max(peakR, std::fabs(m * gr));
                }
            }
            v.index += n;
            v.outFrames += n;
            i += n;
            continue;
        }
        // Other rates: linear interpolation between neighbouring frames.
        int k = 0;
        for (; i + k < frames && v.index < avail; ++k) {
            const auto p = static_cast<size_t>(v.index);
            // The last frame has no neighbour yet and is blended with itself, which avoids reading
            // past the samples.
            const size_t q = v.index + 1 < avail ? p + 1 : p;
            const float f = static_cast<float>(v.frac) * kFracScale;
            float l, r;
            if (stereo) {
                l = (smp[2 * p] + (smp[2 * q] - smp[2 * p]) * f) * kScale;
                r = (smp[2 * p + 1] + (smp[2 * q + 1] - smp[2 * p + 1]) * f) * kScale;
            } else {
                l = r = (smp[p] + (smp[q] - smp[p]) * f) * kScale;
            }
            l *= gl;
            r *= gr;
            o[2 * k] += l;
            o[2 * k + 1] += r;
            peakL = std::max(peakL, std::fabs(l));
            peakR = std::max(peakR, std::fabs(r));
            // At 22050 Hz frac runs 0, 22050, 0 and index moves on every second output frame. At
            // 48000 Hz the first step moves index by 1 and leaves 3900.
            v.frac += rate;
            while (v.frac >= kRate) {
                v.frac -= kRate;
                ++v.index;
            }
        }
        v.outFrames += k;
        i += k;
    }
    // Peaks include the global gains and are taken per voice, before the sum is clipped.
    v.peakLeft = peakL;
    v.peakRight = peakR;
}

}  // namespace rt
