/*
 * Keeps one sound engine in the current context and drives it from a poller on the runtime: a pump
 * asks the sink how many frames it wants, mixes them in blocks, writes them out and then tells the
 * channels that finished. current() builds and attaches the engine; detach() ends it for good,
 * after which play, openDevice and pump do nothing. A playing sound is both a mixer voice and an
 * entry in playing_, joined by the voice id, so both must be dropped together.
 */
#include "platform/media/SoundSystem.h"

#include <algorithm>

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/media/Sound.h"

namespace rt {

namespace {
// The current context keeps the engine of its current runtime.
struct SoundSlot {
    std::shared_ptr<SoundSystem> system;
};
std::shared_ptr<SoundSystem>& slot() { return Context::current().service<SoundSlot>().system; }
constexpr int kBlockFrames = 1024;
}  // namespace

// Rides in the poller closure, which the runtime destroys with itself: so
// its destructor tells the engine that the runtime is gone, while the
// runtime no longer counts as current and unregistering is a no-op.
struct SoundSystem::Watch {
    // Weak, because the runtime holds the closure that holds this: a strong pointer would keep the
    // engine alive as long as its poller.
    std::weak_ptr<SoundSystem> system;
    ~Watch() {
        if (auto s = system.lock()) {
            s->detach();
            // By now the slot may hold another runtime's engine, which must stay.
            if (slot() == s) slot().reset();
        }
    }
};

SoundSystem* SoundSystem::current() {
    Runtime* rt = Runtime::currentOrNull();
    if (!rt) return nullptr;
    auto& s = slot();
    // The flag matters as well as the pointer: a new runtime could sit at a dead one's address.
    // Moving out of s empties the slot, so the next test builds a new engine.
    if (s && (s->detached_ || s->runtime_ != rt)) {
        auto old = std::move(s);
        old->detach();
    }
    if (!s) {
        s = std::shared_ptr<SoundSystem>(new SoundSystem(*rt));
        // Not done in the constructor: weak_from_this() is empty until a shared_ptr owns the
        // object.
        s->attach();
    }
    return s.get();
}

SoundSystem::SoundSystem(Runtime& rt)
    : runtime_(&rt), sink_(std::make_unique<NullSink>(rt.now())), block_(2 * kBlockFrames) {}

SoundSystem::~SoundSystem() { stopAll(); }

void SoundSystem::attach() {
    auto watch = std::make_shared<Watch>();
    watch->system = weak_from_this();
    poller_ = runtime_->addPoller([w = weak_from_this(), watch] {
        if (auto s = w.lock()) s->pump();
    });
}

void SoundSystem::detach() {
    // Also ends the second call that comes from Watch if dropping the poller below destroys its
    // closure.
    if (detached_) return;
    detached_ = true;
    stopAll();
    sink_.reset();
    Registration gone = std::move(poller_);
}

std::shared_ptr<SoundChannel> SoundSystem::play(std::shared_ptr<const PcmData> pcm, double startMs,
                                                int64_t plays, SoundTransform transform) {
    if (detached_ || !pcm) return nullptr;
    const Mixer::VoiceId id = mixer_.add(pcm, startMs, plays, transform);
    if (id == 0) return nullptr;
    std::shared_ptr<SoundChannel> ch(
        new SoundChannel(weak_from_this(), id, transform, std::move(pcm), std::max(0.0, startMs)));
    playing_.emplace_back(id, ch);
    return ch;
}

std::shared_ptr<SoundChannel> SoundSystem::stop(SoundChannel& ch) {
    auto it = std::find_if(playing_.begin(), playing_.end(),
                           [&](const auto& p) { return p.second.get() == &ch; });
    if (it == playing_.end()) return nullptr;
    const Mixer::Voice* v = mixer_.voice(it->first);
    // The position must be read before remove(), which takes the voice away.
    ch.ended(v ? v->positionMs() : 0);
    mixer_.remove(it->first);
    // The list may hold the last reference to ch, so erasing without keep could destroy the
    // channel under the caller.
    auto keep = std::move(it->second);
    playing_.erase(it);
    return keep;
}

// Every channel ends where it is, without completions.
void SoundSystem::stopAll() {
    // Emptied first, so the loop walks a list that nothing else can change; the voices stay until
    // the positions are read.
    auto playing = std::move(playing_);
    playing_.clear();
    for (auto& [id, ch] : playing) {
        const Mixer::Voice* v = mixer_.voice(id);
        ch->ended(v ? v->positionMs() : 0);
    }
    mixer_.clear();
}

bool SoundSystem::openDevice() {
    if (detached_) return false;
    std::string error;
    auto dev = openSdlAudioSink(&error);
    if (!dev) {
        if (!deviceFailureLogged_) {
            Log::line("audio: cannot open the audio device (" + error + "); sound stays silent");
            deviceFailureLogged_ = true;
        }
        // A null sink already in use is kept, clock and all.
        if (!nullSink()) useNullSink();
        return false;
    }
    sink_ = std::move(dev);
    return true;
}

void SoundSystem::useNullSink() {
    if (!detached_) sink_ = std::make_unique<NullSink>(runtime_->now());
}

void SoundSystem::setSink(std::unique_ptr<AudioSink> sink) {
    if (!detached_) sink_ = std::move(sink);
}

NullSink* SoundSystem::nullSink() { return dynamic_cast<NullSink*>(sink_.get()); }

bool SoundSystem::anyWaiting(const PcmData* pcm) const {
    for (const auto& [id, ch] : playing_) {
        const Mixer::Voice* v = mixer_.voice(id);
        if (v && v->pcm.get() == pcm && v->waiting) return true;
    }
    return false;
}

void SoundSystem::pump() {
    if (detached_ || !sink_) return;
    int64_t want = sink_->framesWanted(runtime_->now());
    // A want of 2500 frames goes out as 1024, 1024 and 452; if no voices are left in between, the
    // rest is skipped unmixed.
    while (want > 0) {
        if (mixer_.voiceCount() == 0) {
            sink_->skip(want);
            break;
        }
        const int n = static_cast<int>(std::min<int64_t>(want, kBlockFrames));
        mixer_.mix(block_.data(), n, &finished_);
        sink_->write(block_.data(), n);
        want -= n;
    }
    if (finished_.empty()) return;
    auto done = std::move(finished_);
    finished_.clear();
    std::vector<std::shared_ptr<SoundChannel>> ended;
    for (const auto& f : done) {
        auto it = std::find_if(playing_.begin(), playing_.end(),
                               [&](const auto& p) { return p.first == f.id; });
        if (it == playing_.end()) continue;
        auto ch = std::move(it->second);
        // Off the list before its listeners run, so stop() on a finished channel finds nothing and
        // returns null.
        playing_.erase(it);
        ch->ended(f.positionMs);
        ended.push_back(std::move(ch));
    }
    // Listeners may play, stop or stop everything: we only hold our list.
    for (auto& ch : ended) {
        Event e(ev::SOUND_COMPLETE);
        ch->dispatchEvent(e);
    }
}

}  // namespace rt
