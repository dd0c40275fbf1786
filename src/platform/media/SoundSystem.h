#pragma once
// The sound engine of the running runtime: the mixer, its output (null
// sink or audio device) and the channels that play. It is made on first use
// for Runtime::current(), kept by the current context, pumped by a runtime
// poller, and goes away with that runtime (or with the context). All on the
// loop thread.
#include <memory>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/media/AudioSink.h"
#include "platform/media/Mixer.h"

namespace rt {

class SoundChannel;

class SoundSystem : public std::enable_shared_from_this<SoundSystem> {
public:
    // The engine of the current runtime (made now if needed); null without a runtime.
    static SoundSystem* current();

    ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    std::shared_ptr<SoundChannel> play(std::shared_ptr<const PcmData> pcm, double startMs,
                                       int64_t plays, SoundTransform transform);
    // Returns our reference to the channel, so that it outlives the caller's frame.
    std::shared_ptr<SoundChannel> stop(SoundChannel& ch);
    void stopAll();

    SoundTransform globalTransform() const { return mixer_.global(); }
    void setGlobalTransform(SoundTransform t) { mixer_.setGlobal(t); }

    // Output. openDevice falls back to the null sink (and says so once in the log).
    bool openDevice();
    void useNullSink();
    void setSink(std::unique_ptr<AudioSink> sink);
    AudioSink* sink() { return sink_.get(); }
    NullSink* nullSink();  // null when another sink is in use

    // Mixes what the output wants now and dispatches completions.
    void pump();

    Mixer& mixer() { return mixer_; }
    int channelsPlaying() const { return static_cast<int>(playing_.size()); }
    // A channel of this sound caught up with data that is still arriving.
    bool anyWaiting(const PcmData* pcm) const;

private:
    explicit SoundSystem(Runtime& rt);
    void attach();
    void detach();

    struct Watch;
    Runtime* runtime_;
    bool detached_ = false;
    Registration poller_;
    Mixer mixer_;
    std::unique_ptr<AudioSink> sink_;
    std::vector<std::pair<Mixer::VoiceId, std::shared_ptr<SoundChannel>>> playing_;
    std::vector<float> block_;
    std::vector<Mixer::Finished> finished_;
    bool deviceFailureLogged_ = false;
};

}  // namespace rt
