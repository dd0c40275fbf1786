/*
 * Fills a shared PcmData buffer from a whole file, ready samples or a byte stream, and hands it to
 * the SoundSystem, whose voices may read it while it grows. A stream runs from beginStream()
 * through appendBytes() to endStream(), failStream() or close(); each of these decodes the rest
 * and marks the buffer complete, without which a waiting voice would never end. Every new load
 * passes through startOver(), which leaves the old buffer to the channels playing it. A
 * SoundChannel holds only a voice id, looks the voice up on each call and falls back to stored
 * values once it is gone.
 */
#include "platform/media/Sound.h"

#include <algorithm>

#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/media/SoundDecoder.h"
#include "platform/media/SoundSystem.h"
#include "platform/media/SoundUrl.h"

namespace rt {

namespace {
// While streaming, decode again once this much more has arrived (and at
// the end), rather than on every small network chunk.
constexpr size_t kStreamDecodeStep = 16 * 1024;

// One fetcher serves all sounds; as a function-local static it is built on first use, whatever the
// order of static initialisation.
Sound::Fetcher& fetcher() {
    static Sound::Fetcher f;
    return f;
}
}  // namespace

// ---------------------------------------------------------------- Sound

std::shared_ptr<Sound> Sound::create() { return std::make_shared<Sound>(); }

std::shared_ptr<Sound> Sound::fromBytes(const uint8_t* data, size_t size) {
    auto s = create();
    if (!s->loadBytes(data, size)) return nullptr;
    return s;
}

std::shared_ptr<Sound> Sound::fromPcm(std::vector<int16_t> samples, int channels, int rate) {
    auto s = create();
    s->loadPcm(std::move(samples), channels, rate);
    return s;
}

std::shared_ptr<Sound> Sound::sharing(const Sound& decoded) {
    auto s = create();
    // Complete samples are never written again: every load renews its buffer.
    s->pcm_ = decoded.pcm_;
    s->loadedCount_ = decoded.loadedCount_;
    s->bytesTotal_ = decoded.bytesTotal_;
    s->failed_ = decoded.failed_;
    s->error_ = decoded.error_;
    return s;
}

// pcm_ is never null from here on, and the other methods use it unchecked.
Sound::Sound() : pcm_(std::make_shared<PcmData>()) {}

Sound::~Sound() {
    if (loading_ && cancel_) guarded("sound cancel", cancel_);
    // Channels still waiting on this stream end with what they have.
    pcm_->complete = true;
}

// A fresh buffer for new contents; channels of the old one keep theirs.
// An untouched buffer is reused so a channel started before the data
// arrived plays it.
static void renew(std::shared_ptr<PcmData>& pcm) {
    if (pcm->samples.empty() && !pcm->complete) return;
    pcm->complete = true;
    pcm = std::make_shared<PcmData>();
}

// Before new contents: a running load ends, the old samples stay with the
// channels that play them, and the last failure is forgotten.
void Sound::startOver() {
    // close() must come before renew(): its final decode writes the old stream's remaining bytes,
    // and they belong in the old buffer.
    close();
    renew(pcm_);
    failed_ = false;
    error_.clear();
}

static void logTruncated() { Log::line("Sound: cut to " + std::to_string(int(kMaxSoundSeconds / 60)) + " minutes"); }

bool Sound::loadBytes(const uint8_t* data, size_t size) {
    startOver();
    // Null data counts as empty, and the decoder then answers "no data".
    bytes_.assign(data, data + (data ? size : 0));
    bytesTotal_ = static_cast<double>(bytes_.size());
    decodedAtBytes_ = 0;
    const DecodeStatus st = decodeSoundBytes(bytes_, *pcm_);
    // A readable header without a single frame is a failure too.
    if (!st.opened || pcm_->frames() == 0) {
        fail(st.opened ? std::string("no audio in the data") : st.error, false);
        return false;
    }
    if (st.truncated) logTruncated();
    pcm_->complete = true;
    loadedCount_ = bytes_.size();
    bytes_.clear();
    // clear() alone would keep the memory of the whole file reserved.
    bytes_.shrink_to_fit();
    return true;
}

void Sound::loadPcm(std::vector<int16_t> samples, int channels, int rate) {
    startOver();
    // Clamped before the next line divides by it. That line drops a trailing partial frame: 5
    // stereo samples become 4.
    channels = std::clamp(channels, 1, 2);
    samples.resize(samples.size() - samples.size() % static_cast<size_t>(channels));
    pcm_->channels = channels;
    pcm_->rate = std::clamp(rate, 1000, 384000);
    pcm_->samples = std::move(samples);
    pcm_->complete = true;
    // There is no file behind ready samples, so the byte counts are those of the samples, 2 bytes
    // each.
    loadedCount_ = pcm_->samples.size() * sizeof(int16_t);
    bytesTotal_ = static_cast<double>(loadedCount_);
}

void Sound::beginStream(double bytesTotal) {
    startOver();
    bytes_.clear();
    loadedCount_ = 0;
    decodedAtBytes_ = 0;
    bytesTotal_ = std::max(0.0, bytesTotal);
    opened_ = false;
    // Set before the event goes out, so a listener that appends or closes finds the stream
    // running.
    loading_ = true;
    Event e(ev::OPEN);
    dispatchEvent(e);
}

void Sound::setBytesTotal(double total) {
    if (loading_) bytesTotal_ = std::max(0.0, total);
}

void Sound::appendBytes(const uint8_t* data, size_t size) {
    if (!data || size == 0) return;
    if (!loading_) {
        Log::line("Sound: " + std::to_string(size) + " bytes arrived with no load running; dropped");
        return;
    }
    bytes_.insert(bytes_.end(), data, data + size);
    loadedCount_ = bytes_.size();
    // Decode when a channel is waiting for these bytes, when the header may
    // now be complete, or after a good stretch of new data.
    const size_t fresh = bytes_.size() - decodedAtBytes_;
    // Each decode opens the data again from its first byte, so the step grows with the size: 16 KB
    // up to 128 KB of data, then an eighth, such as 100 KB at 800 KB.
    if (!opened_ || fresh >= std::max(kStreamDecodeStep, bytes_.size() / 8) || isBuffering())
        decodeStreamed(false);
    ProgressEvent e(ev::PROGRESS, bytesLoaded(), bytesTotal());
    dispatchEvent(e);
}

void Sound::decodeStreamed(bool final) {
    // The decoder skips the frames pcm_ already holds and appends the rest, so bytes_ must keep
    // everything since the start of the stream. A failed open is normal while the header is
    // partial; its error counts only in the final call.
    const DecodeStatus st = decodeSoundBytes(bytes_, *pcm_);
    decodedAtBytes_ = bytes_.size();
    if (st.opened) opened_ = true;
    // At the length cap the buffer is complete although bytes may still arrive. The second test
    // keeps the log to one line.
    if (st.truncated && !pcm_->complete) {
        logTruncated();
        pcm_->complete = true;
    }
    if (!final) return;
    pcm_->complete = true;
    bytes_.clear();
    bytes_.shrink_to_fit();
    if (!opened_ || pcm_->frames() == 0)
        error_ = opened_ ? std::string("no audio in the data") : st.error;
}

void Sound::endStream() {
    if (!loading_) return;
    // Cleared before any event goes out: a listener may start the next load, whose state must not
    // be wiped afterwards.
    loading_ = false;
    cancel_ = nullptr;
    decodeStreamed(true);
    if (pcm_->frames() == 0) {
        fail(error_, true);
        return;
    }
    Event e(ev::COMPLETE);
    dispatchEvent(e);
}

void Sound::failStream(const std::string& reason) {
    if (!loading_) return;
    loading_ = false;
    cancel_ = nullptr;
    // What arrived stays playable; the error is still reported.
    decodeStreamed(true);
    fail(reason, true);
}

void Sound::fail(const std::string& why, bool event) {
    failed_ = true;
    // endStream() passes error_ itself as why; assigning a string to itself is harmless.
    error_ = why;
    Log::line("Sound: load failed after " + std::to_string(loadedCount_) + " bytes" +
              (url_.empty() ? std::string() : " from " + url_) + ": " + why);
    // rfind() from position 0 can match only at the front, which makes it a prefix test.
    // loadBytes() asks for no event, as its caller gets the result directly.
    if (event) {
        // The loader's texts already carry the runtime's error number.
        TextEvent e(ev::IO_ERROR, why.rfind("Error #", 0) == 0 ? why : "Error #2032: Stream Error. " + why);
        dispatchEvent(e);
    }
}

void Sound::setFetcher(Fetcher f) { fetcher() = std::move(f); }

void Sound::load(const std::string& url) {
    // Held for the whole call, so a listener of the open event cannot destroy the sound by
    // dropping the last outside reference. It is null for a sound that no shared_ptr owns, and a
    // fetcher needs one.
    auto self = weak_from_this().lock();
    beginStream(0);
    url_ = url;
    std::string why;
    if (!self) {
        why = "sound not owned by a shared_ptr";
    } else {
        try {
            cancel_ = fetcher() ? fetcher()(url, self) : fetchSoundWithUrlLoader(url, self);
            return;
        } catch (const std::exception& e) {
            why = e.what();
        }
    }
    // Reported on the next turn, as a failed download would be.
    loading_ = false;
    failed_ = true;
    error_ = why;
    // No bytes will follow, so channels waiting on this buffer may end.
    pcm_->complete = true;
    Log::line("Sound: load failed: " + why);
    if (auto* rt = Runtime::currentOrNull(); rt && self) {
        // The weak pointer lets the sound die before its turn comes; the event is then dropped.
        // With no runtime, failed() and error() alone tell of the failure.
        std::weak_ptr<Sound> weak = self;
        rt->post([weak, why] {
            if (auto s = weak.lock()) {
                TextEvent e(ev::IO_ERROR, "Error #2032: Stream Error. " + why);
                s->dispatchEvent(e);
            }
        });
    }
}

void Sound::close() {
    if (!loading_) return;
    loading_ = false;
    // Moved out, with loading_ already false, so a cancel function that calls back into close() or
    // failStream() finds no load to end and is not replaced while it runs.
    auto cancel = std::move(cancel_);
    cancel_ = nullptr;
    if (cancel) guarded("sound cancel", cancel);
    decodeStreamed(true);
}

double Sound::length() const { return pcm_->lengthMs(); }

double Sound::bytesLoaded() const { return static_cast<double>(loadedCount_); }

double Sound::bytesTotal() const {
    if (bytesTotal_ > 0) return bytesTotal_;
    // An unknown total reads 0 during the load and afterwards equals the bytes that arrived.
    return loading_ ? 0.0 : static_cast<double>(loadedCount_);
}

bool Sound::isBuffering() const {
    if (!loading_) return false;
    auto* sys = SoundSystem::current();
    return sys && sys->anyWaiting(pcm_.get());
}

std::shared_ptr<SoundChannel> Sound::play(double startMs, int loops, const SoundTransform* transform) {
    // A failed stream with some frames still plays, and so does a load with none yet: its channel
    // waits for them.
    if (failed_ && pcm_->frames() == 0) return nullptr;
    auto* sys = SoundSystem::current();
    if (!sys) {
        Log::line("Sound.play: no runtime");
        return nullptr;
    }
    return sys->play(pcm_, startMs, std::max(1, loops), transform ? *transform : SoundTransform{});
}

// ---------------------------------------------------------------- SoundChannel

SoundChannel::SoundChannel(std::weak_ptr<SoundSystem> sys, Mixer::VoiceId voice, SoundTransform t,
                           std::shared_ptr<const PcmData> pcm, double startMs)
    : system_(std::move(sys)), voice_(voice), transform_(t), pcm_(std::move(pcm)),
      finalPosition_(startMs) {}

SoundChannel::~SoundChannel() = default;

// Null once the channel has ended, the system is gone or the mixer has dropped the voice. Use the
// pointer at once and do not keep it: the next mix may delete the voice.
const Mixer::Voice* SoundChannel::liveVoice() const {
    if (!voice_) return nullptr;
    auto sys = system_.lock();
    return sys ? sys->mixer().voice(voice_) : nullptr;
}

double SoundChannel::position() const {
    const Mixer::Voice* v = liveVoice();
    // Until ended() stores the last position, the fallback is the start offset.
    return v ? v->positionMs() : finalPosition_;
}

void SoundChannel::stop() {
    if (!voice_) return;
    if (auto sys = system_.lock()) {
        // Holds the engine's reference until we return: nothing touches
        // this object after the call.
        auto keep = sys->stop(*this);
    }
}

void SoundChannel::ended(double positionMs) {
    finalPosition_ = positionMs;
    // The zero id makes playing() false and turns later stop() calls into no-ops.
    voice_ = 0;
}

void SoundChannel::setSoundTransform(SoundTransform t) {
    // Kept even without a voice, so the getter still answers after the end; a live voice takes the
    // change with the next block mixed.
    transform_ = t;
    if (voice_) {
        if (auto sys = system_.lock())
            if (Mixer::Voice* v = sys->mixer().voice(voice_)) v->transform = t;
    }
}

double SoundChannel::leftPeak() const {
    const Mixer::Voice* v = liveVoice();
    return v ? v->peakLeft : 0.0;
}

double SoundChannel::rightPeak() const {
    const Mixer::Voice* v = liveVoice();
    return v ? v->peakRight : 0.0;
}

// ---------------------------------------------------------------- SoundMixer

SoundTransform SoundMixer::soundTransform() {
    auto* sys = SoundSystem::current();
    return sys ? sys->globalTransform() : SoundTransform{};
}

void SoundMixer::setSoundTransform(SoundTransform t) {
    // With no current system the transform is dropped, not kept for a later one.
    if (auto* sys = SoundSystem::current()) sys->setGlobalTransform(t);
}

void SoundMixer::stopAll() {
    if (auto* sys = SoundSystem::current()) sys->stopAll();
}

bool SoundMixer::openAudioDevice() {
    auto* sys = SoundSystem::current();
    return sys && sys->openDevice();
}

void SoundMixer::useNullOutput() {
    if (auto* sys = SoundSystem::current()) sys->useNullSink();
}

int SoundMixer::channelsPlaying() {
    auto* sys = SoundSystem::current();
    return sys ? sys->channelsPlaying() : 0;
}

double SoundMixer::latencyMs() {
    auto* sys = SoundSystem::current();
    // A system may have no sink, which reads as no latency.
    return sys && sys->sink() ? sys->sink()->latencyMs() : 0.0;
}

}  // namespace rt
