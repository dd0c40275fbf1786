#pragma once
// SoundBox: plays sounds by name. It keeps a registry of sounds under names
// and a registry of play instances under play ids (1, 2, 3, ... across the
// run, shared by all players, never 0; -1 is a failed play).
//
//   SoundBox box(app);
//   box.loadSound("sndDeal", movie->createSound("sndDeal"));
//   int id = box.play("sndDeal");                 // starts from a 1 ms timer
//   int music = box.play("sndMusic", 0, nullptr, 1, 0, 0);   // loops endlessly
//   box.stop(music);
//
// Sounds come as sound objects (sound symbols of an art movie), by URL
// (downloaded through the application's remote file loader, or by the
// platform itself without an application; playable while they stream), or
// played at once without a name (playReel).
//
// Answers never arrive inside the call that asked: delayed starts run on a
// timer of the delay (1 ms for a delay of 0), and completions reported by
// the player itself and every query answer come from 1 ms timers. With an
// application, those timers and the platform's completion events run inside
// the application's error wrapper. Failures are a line in the debug output
// and a result of -1 (or an answer of -1); nothing throws, except what a
// callback throws and an immediate platform start in playReel.
//
// An external audio back end (SoundBackEnd, the field Voxbind) can be
// attached with setVuzod. While it is connected it loads every registered
// sound as well (a URL sound from its back-end URL: the same URL with ".mce"
// in place of the file's extension, unless one is given), and each play
// whose sound it holds goes to it instead of the platform. When it
// disconnects the player falls back to the platform: back-end loads fail,
// sounds that only the back end had start their platform downloads, and
// back-end instances end with their completions 1 ms later. Nothing in the
// game attaches one.
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/LifeToken.h"
#include "platform/core/EventDispatcher.h"
#include "platform/media/Mixer.h"
#include "mKit/DisposeIFace.h"
#include "tools/soundBox/SoundBackEnd.h"

class mApp;
namespace rt {
class ArtMovie;
class Sound;
class SoundChannel;
}  // namespace rt

class SoundBox : public DisposeIFace {
public:
    // The playback latency reported while no back end is connected.
    static constexpr double kGlintAudioLatencyMS = 1;

    using CompletionFn = std::function<void(int id)>;
    using LoadFn = std::function<void(const std::string& name, bool ok, bool byBackEnd)>;
    using NameValueFn = std::function<void(const std::string& name, double value)>;
    using PositionFn = std::function<void(int id, double ms)>;
    using LatencyFn = std::function<void(double ms)>;

    // Without an application, URL sounds load through the platform directly
    // and nothing is wrapped.
    explicit SoundBox(mApp* app);
    ~SoundBox() override;
    SoundBox(const SoundBox&) = delete;
    SoundBox& operator=(const SoundBox&) = delete;

    // A new sound object of the exported sound of that name in the movie's
    // class space; null and "loadSoundReel: bad exportname: <name>" when the
    // movie has none (or no movie is given).
    static std::shared_ptr<rt::Sound> loadSoundReel(const std::string& exportName,
                                                    const rt::ArtMovie* classDomain = nullptr);

    // Reporting timers fall silent, every sound is unloaded, the back end
    // detached.
    void dispose() override;
    void setVuzod(std::shared_ptr<SoundBackEnd> backEnd);
    // false also stops everything; plays are refused until enabled again.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled; }

    // Plays an unregistered sound object; play id or -1.
    int playReel(std::shared_ptr<rt::Sound> sound, double delayMs = 0, CompletionFn completion = nullptr,
                 double volume = 1, double pan = 0, int loops = 1, double startMs = 0);
    // Plays a registered sound. A delay of 0 or more starts it from a timer
    // (1 ms for 0); a negative delay starts it at once. loops 0 plays
    // endlessly. Play id or -1.
    int play(const std::string& name, double delayMs = 0, CompletionFn completion = nullptr, double volume = 1,
             double pan = 0, int loops = 1, double startMs = 0);

    // The name is registered (whether or not its data has arrived).
    bool isLoaded(const std::string& name) const;
    // Registers a sound object under a name; a taken name keeps its sound.
    void loadSound(const std::string& name, std::shared_ptr<rt::Sound> sound, const std::string& unused = {});
    // Registers a name and starts downloading its URL; loadFn(name, ok,
    // false) when the download ends. A taken name does nothing.
    void loadSoundUrl(const std::string& name, const std::string& url, const std::string& backEndUrl = {},
                      LoadFn loadFn = nullptr, bool noBackEndCopy = false);

    // Answers after 1 ms: the length in ms, or the loaded fraction; -1
    // without data.
    void getLength(const std::string& name, NameValueFn fn);
    void getLoaded(const std::string& name, NameValueFn fn);

    // Stops the sound's instances (no completions) and forgets it.
    void unload(const std::string& name);
    // The same for every sound whose name is not kept ("" keeps the
    // instances of playReel).
    void unloadAllSounds(const std::vector<std::string>& keep = {});

    // Stops one instance; no completion.
    void stop(int id);
    // Stops every instance and every platform sound; no completions.
    void stopAll();
    void pause(int id);
    void resume(int id);

    // Answers after 1 ms: the position in ms, -1 for an unknown id.
    void getPosition(int id, PositionFn fn);

    // Instance volume (negative becomes 0, no upper limit) and pan (not
    // limited); unknown ids are ignored. getVol of an unknown id is 0.
    void setVol(int id, double volume);
    double getVol(int id) const;
    void setPan(int id, double pan);
    // The platform's global volume, limited to 0..1.
    double getVolGlobal() const;
    void setVolGlobal(double volume);

    // Answers after 1 ms with the output latency.
    void getLatency(LatencyFn fn);

    // Ends the platform instance that plays on the channel.
    void soundCompleteHandlerGlint(rt::SoundChannel* channel);
    // Ends a back-end instance.
    void soundCompleteHandlerVoxbind(int id);

    // A URL in three parts: the base, the extension (".", then letters,
    // digits or underscores at the end of the path, with the "."; or empty)
    // and the query (from the last "?", with it; or empty).
    struct UrlParts {
        std::string base, extension, query;
    };
    static UrlParts splitUrl(const std::string& url);
    // The back-end copy of a platform URL: base + ".mce" + query; none
    // without an extension.
    static std::optional<std::string> backEndUrlFor(const std::string& url);

private:
    struct LoadData;
    struct PlayData;
    class OneShot;
    using LoadPtr = std::shared_ptr<LoadData>;
    using PlayPtr = std::shared_ptr<PlayData>;

    bool platformPlayable(const LoadData& ld) const;
    void onConnStatus(bool connected);
    void onVoxbindDownload(const std::weak_ptr<LoadData>& weak, bool ok);
    void backEndLoad(const LoadPtr& ld);     // startLoad of the sound object
    void backEndLoadUrl(const LoadPtr& ld);  // startLoadUrl of its back-end URL
    // Marks the sound as downloading to the back end; the answer goes to
    // onVoxbindDownload unless the player is gone by then.
    SoundBackEnd::LoadFn backEndDownloadFor(const LoadPtr& ld);
    void playOnBackEnd(PlayData& pd);
    bool isRegistered(const LoadData* ld) const;
    bool backEndCanPlay(const LoadData& ld) const;
    std::shared_ptr<rt::SoundChannel> startChannel(PlayData& pd, double fromMs, int loops, bool swallowErrors);
    void listen(PlayData& pd);
    void unlisten(PlayData& pd);
    void endInstance(PlayData& pd);  // stops a platform channel without a completion
    void startPlayTimer(const PlayPtr& pd, double delayMs);
    void onPlayTimer(const PlayPtr& pd);
    void reportCompletion(const PlayPtr& pd);
    void after(double ms, bool onlyWithCallbacks, std::function<void()> fn);
    void startPlatformDownload(const LoadPtr& ld);
    void onRemoteDownload(const LoadPtr& ld, const std::shared_ptr<rt::Sound>& sound);
    void onPlatformLoadEnd(rt::EventDispatcher* target, bool ok);
    void removeLoadListeners(LoadData& ld);
    void abandonDownload(LoadData& ld);
    void wrap(const std::function<void()>& fn);
    PlayPtr findPlay(int id) const;

    static int uniqueID;

    std::shared_ptr<SoundBackEnd> Voxbind;
    std::shared_ptr<SoundBackEnd::ConnFn> connHandler_;
    bool VoxbindConnected = false;
    bool callbacks = true;
    mApp* mapp = nullptr;
    std::map<int, PlayPtr> playMap;
    std::map<std::string, LoadPtr> loadMap;
    bool enabled = true;

    std::list<std::unique_ptr<OneShot>> timers_;
    // Answers that arrive after this player is gone are dropped.
    rt::LifeToken life_;  // watched by callbacks that may come after this is gone
};
