#pragma once
// Sounds, channels and the global mixer, shaped after the classic display
// runtime's sound API.
//
//   Sound         decoded audio: from bytes (WAV, OGG), from bytes that
//                 arrive bit by bit (playable while they arrive), or PCM.
//   SoundChannel  one playing instance: position, stop, volume and pan,
//                 soundComplete when its last play ends.
//   SoundMixer    global volume and pan, stop everything, the output.
//
// Playback runs on the loop thread: a runtime poller mixes as much audio as
// the output wants (see SoundSystem.h), and completions are dispatched
// from there.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EventDispatcher.h"
#include "platform/media/Mixer.h"

namespace rt {

class SoundChannel;
class SoundSystem;

class Sound : public EventDispatcher, public std::enable_shared_from_this<Sound> {
public:
    // Events: open (a stream began), progress (rt::ProgressEvent), complete
    // (all bytes in and decoded), ioError (rt::TextEvent; undecodable bytes
    // or a failed download).
    static std::shared_ptr<Sound> create();
    // A sound from a whole file in memory; null (and a log line) when the
    // bytes are not a sound.
    static std::shared_ptr<Sound> fromBytes(const uint8_t* data, size_t size);
    // A sound over ready samples (interleaved, 1 or 2 channels).
    static std::shared_ptr<Sound> fromPcm(std::vector<int16_t> samples, int channels, int rate);
    // A new sound over the samples of a sound already decoded, without a
    // copy (a later load gives the new sound a buffer of its own).
    static std::shared_ptr<Sound> sharing(const Sound& decoded);

    Sound();
    ~Sound() override;

    // Decodes a whole file at once. False (failed(), error(), a log line)
    // for bytes that are not a sound. No events.
    bool loadBytes(const uint8_t* data, size_t size);
    void loadPcm(std::vector<int16_t> samples, int channels, int rate);

    // Progressive loading: the sound can play while bytes still arrive; a
    // channel that catches up waits in silence. bytesTotal 0 = unknown.
    void beginStream(double bytesTotal = 0);
    void setBytesTotal(double total);
    void appendBytes(const uint8_t* data, size_t size);
    void endStream();
    void failStream(const std::string& reason);

    // Loading from a URL: a fetcher feeds the stream calls above and returns
    // a cancel function. The default one uses the platform's data loader;
    // setFetcher replaces it (null restores it). A load that cannot start
    // reports an ioError on the next turn.
    using Fetcher = std::function<std::function<void()>(const std::string& url,
                                                        std::shared_ptr<Sound> into)>;
    static void setFetcher(Fetcher f);
    void load(const std::string& url);
    // Abandons a running load (no further events); the bytes so far stay playable.
    void close();

    // Length in ms of what is decoded (so it grows while streaming).
    double length() const;
    double bytesLoaded() const;
    double bytesTotal() const;
    bool isLoading() const { return loading_; }
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    const std::string& url() const { return url_; }
    // A channel of this sound waits for bytes that have not arrived yet.
    bool isBuffering() const;
    std::shared_ptr<const PcmData> pcm() const { return pcm_; }

    // Starts a channel at startMs. loops is the number of plays (0 and 1
    // both play once). Null when the sound failed, no runtime is running,
    // or all channels are taken.
    std::shared_ptr<SoundChannel> play(double startMs = 0, int loops = 0,
                                       const SoundTransform* transform = nullptr);

private:
    void startOver();
    void decodeStreamed(bool final);
    void fail(const std::string& why, bool event);

    std::shared_ptr<PcmData> pcm_;
    std::vector<uint8_t> bytes_;  // kept only while streaming
    size_t loadedCount_ = 0;
    size_t decodedAtBytes_ = 0;
    double bytesTotal_ = 0;
    bool loading_ = false;
    bool opened_ = false;
    bool failed_ = false;
    std::string error_;
    std::string url_;
    std::function<void()> cancel_;
};

class SoundChannel : public EventDispatcher {
public:
    // Events: soundComplete (rt::ev::SOUND_COMPLETE) when the last play ends.
    ~SoundChannel() override;

    // ms from the start of the sound, counted on across loops; frozen once
    // stopped or complete.
    double position() const;
    void stop();
    bool playing() const { return voice_ != 0; }

    SoundTransform soundTransform() const { return transform_; }
    void setSoundTransform(SoundTransform t);

    // Peak levels (0..1) of the last mixed block.
    double leftPeak() const;
    double rightPeak() const;

private:
    friend class SoundSystem;
    SoundChannel(std::weak_ptr<SoundSystem> sys, Mixer::VoiceId voice, SoundTransform t,
                 std::shared_ptr<const PcmData> pcm, double startMs);
    const Mixer::Voice* liveVoice() const;
    void ended(double positionMs);

    std::weak_ptr<SoundSystem> system_;
    Mixer::VoiceId voice_ = 0;
    SoundTransform transform_;
    std::shared_ptr<const PcmData> pcm_;  // which sound this plays (for isBuffering)
    double finalPosition_ = 0;
};

class SoundMixer {
public:
    static SoundTransform soundTransform();
    static void setSoundTransform(SoundTransform t);
    // Stops every channel; no completions.
    static void stopAll();
    // Plays on the SDL audio device. When it cannot be opened the game stays
    // silent (one log line, the null output keeps time) and this is false.
    static bool openAudioDevice();
    // Back to the clock-driven null output.
    static void useNullOutput();
    static int channelsPlaying();
    static double latencyMs();
};

}  // namespace rt
