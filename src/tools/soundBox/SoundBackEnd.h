#pragma once
// What the sound player asks of an external audio back end (the player's
// field Voxbind). The back end lies outside the game: it loads sounds under
// names and plays instances under the player's play ids, and reports its
// connection. Nothing in the game attaches one, so every sound plays on the
// platform; a back end that only ever reports itself disconnected fits.
//
// Every answer and completion may come at any later time, never inside the
// call that asked for it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {
class Sound;
}

class SoundBackEnd {
public:
    using ConnFn = std::function<void(bool connected)>;
    // tag is the player's own record of the sound, handed back unchanged.
    using LoadFn = std::function<void(const std::string& name, bool ok, const void* tag)>;
    using CompletionFn = std::function<void(int playId)>;
    using NameValueFn = std::function<void(const std::string& name, double value)>;
    using IdValueFn = std::function<void(int playId, double value)>;
    using ValueFn = std::function<void(double value)>;

    virtual ~SoundBackEnd() = default;

    // fn is called on every change of the connection, until removed. The
    // player hands the same function to both calls and compares by token.
    virtual void addConnStatusListener(const std::shared_ptr<ConnFn>& fn) = 0;
    virtual void removeConnStatusListener(const std::shared_ptr<ConnFn>& fn) = 0;
    virtual bool isConnected() const = 0;

    // Loads the sound under the name, then calls fn once with the tag.
    virtual void startLoad(const std::string& name, const std::shared_ptr<rt::Sound>& sound, LoadFn fn,
                           const void* tag) = 0;
    virtual void startLoadUrl(const std::string& name, const std::string& url, LoadFn fn, const void* tag) = 0;

    // Plays (loops 0: endlessly); completion(playId) when it ends by itself.
    virtual void playSound(const std::string& name, int playId, int loops, CompletionFn completion, double startMs,
                           double volume, double pan) = 0;
    virtual void stopSound(int playId) = 0;
    virtual void pauseSound(int playId) = 0;
    virtual void resumeSound(int playId) = 0;
    virtual void stopAllSounds() = 0;
    virtual void unloadSound(const std::string& name) = 0;
    virtual void unloadAllSounds(const std::vector<std::string>& keep) = 0;
    virtual void setSoundVolume(int playId, double volume) = 0;
    virtual void setSoundPanning(int playId, double pan) = 0;
    // 0 to 1.
    virtual void setGlobalVolume(double volume) = 0;

    // Each answers once; a length of 0 stands for no length.
    virtual void getSoundLength(const std::string& name, NameValueFn fn) = 0;
    virtual void getSoundLoaded(const std::string& name, NameValueFn fn) = 0;
    virtual void getSoundPosition(int playId, IdValueFn fn) = 0;
    virtual void getPlaybackLatency(ValueFn fn) = 0;
};
