/*
 * Turns each command into a line of text and parks the callback that came with it: loads by name,
 * plays by instance id, queries in a queue. The test then plays the part of the audio engine by
 * taking a callback out and calling it, or by switching the connection, which tells the listeners.
 * Nothing happens by itself or later, as callbacks run inside the test's own call. Commands such
 * as stop and unload only leave their line, so what is parked stays until the test releases it.
 */
#pragma once
// An external audio back end for tests: it records every call the sound
// player makes as one line ("startLoadUrl oink snd/oink.mce"), connects and
// disconnects when the test says so, and answers loads, plays and queries
// only when the test releases them, as a real back end answers later.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/soundBox/SoundBackEnd.h"

namespace soundtest {

class TestBackEnd : public SoundBackEnd {
public:
    // ------------------------------------------------------------ the test's side
    std::vector<std::string> calls;
    // Setting this directly changes what isConnected returns but tells no listener; connect and
    // disconnect do both.
    bool connected = false;

    void connect() { setConnected(true); }
    void disconnect() { setConnected(false); }
    // Shows whether a player has taken its listener off again.
    size_t listeners() const { return listeners_.size(); }

    // Answers the load of a name; false when none waits.
    bool answerLoad(const std::string& name, bool ok) {
        auto it = loads_.find(name);
        if (it == loads_.end()) return false;
        // Copied and erased before the call, so the callback may start a new load of the same name
        // without that entry being removed afterwards. The tag goes back just as it was handed in.
        Load l = it->second;
        loads_.erase(it);
        l.fn(name, ok, l.tag);
        return true;
    }
    bool loading(const std::string& name) const { return loads_.count(name) > 0; }
    // The instance ends by itself.
    bool finish(int playId) {
        auto it = plays_.find(playId);
        if (it == plays_.end()) return false;
        auto fn = it->second;
        plays_.erase(it);
        fn(playId);
        return true;
    }
    // Answers the oldest query waiting.
    void answerQuery(double value) {
        // On an empty queue the macro records the failure and returns, so front is never reached.
        // That works only in a function returning void.
        ASSERT_FALSE(queries_.empty()) << "no query waits";
        // A copy, as erasing the first element would leave a reference to it invalid. It is
        // removed before the call, so the answer may itself lead to a new query.
        auto q = queries_.front();
        queries_.erase(queries_.begin());
        q(value);
    }
    size_t queriesWaiting() const { return queries_.size(); }
    // Compares whole lines, arguments included, whereas count takes a prefix.
    bool has(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
    // Searching backwards from position 0 can match only at the start of a line. A prefix that
    // ends in an id also matches longer ids: "stopSound 1" counts "stopSound 12" too.
    int count(const std::string& prefix) const {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                              [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }

    // ------------------------------------------------------------ the back end
    void addConnStatusListener(const std::shared_ptr<ConnFn>& fn) override {
        calls.push_back("addConnStatusListener");
        listeners_.push_back(fn);
    }
    void removeConnStatusListener(const std::shared_ptr<ConnFn>& fn) override {
        calls.push_back("removeConnStatusListener");
        // Compares pointers, not functions, so a listener has to be removed with the same shared
        // pointer it was added with.
        std::erase(listeners_, fn);
    }
    bool isConnected() const override { return connected; }
    void startLoad(const std::string& name, const std::shared_ptr<rt::Sound>& sound, LoadFn fn,
                   const void* tag) override {
        calls.push_back("startLoad " + name + (sound ? " sound" : " null"));
        // One load waits per name. A second start under the same name replaces the first, whose
        // callback is then never called.
        loads_[name] = {std::move(fn), tag};
    }
    void startLoadUrl(const std::string& name, const std::string& url, LoadFn fn, const void* tag) override {
        calls.push_back("startLoadUrl " + name + " " + url);
        loads_[name] = {std::move(fn), tag};
    }
    void playSound(const std::string& name, int playId, int loops, CompletionFn completion, double startMs,
                   double volume, double pan) override {
        // A line reads, for example, "playSound oink 7 loops 1 from 0 vol 0.5 pan 0".
        calls.push_back("playSound " + name + " " + std::to_string(playId) + " loops " + std::to_string(loops) +
                        " from " + num(startMs) + " vol " + num(volume) + " pan " + num(pan));
        plays_[playId] = std::move(completion);
    }
    void stopSound(int id) override { calls.push_back("stopSound " + std::to_string(id)); }
    void pauseSound(int id) override { calls.push_back("pauseSound " + std::to_string(id)); }
    void resumeSound(int id) override { calls.push_back("resumeSound " + std::to_string(id)); }
    void stopAllSounds() override { calls.push_back("stopAllSounds"); }
    void unloadSound(const std::string& name) override { calls.push_back("unloadSound " + name); }
    void unloadAllSounds(const std::vector<std::string>& keep) override {
        std::string line = "unloadAllSounds";
        for (auto& k : keep) line += " " + k;
        calls.push_back(line);
    }
    void setSoundVolume(int id, double v) override {
        calls.push_back("setSoundVolume " + std::to_string(id) + " " + num(v));
    }
    void setSoundPanning(int id, double p) override {
        calls.push_back("setSoundPanning " + std::to_string(id) + " " + num(p));
    }
    void setGlobalVolume(double v) override { calls.push_back("setGlobalVolume " + num(v)); }
    void getSoundLength(const std::string& name, NameValueFn fn) override {
        calls.push_back("getSoundLength " + name);
        // The name is bound in here, so answerQuery needs only the number, whatever kind of query
        // is next in the queue.
        queries_.push_back([name, fn](double v) { fn(name, v); });
    }
    void getSoundLoaded(const std::string& name, NameValueFn fn) override {
        calls.push_back("getSoundLoaded " + name);
        queries_.push_back([name, fn](double v) { fn(name, v); });
    }
    void getSoundPosition(int id, IdValueFn fn) override {
        calls.push_back("getSoundPosition " + std::to_string(id));
        queries_.push_back([id, fn](double v) { fn(id, v); });
    }
    void getPlaybackLatency(ValueFn fn) override {
        calls.push_back("getPlaybackLatency");
        queries_.push_back(fn);
    }

private:
    // Makes numbers short enough to write in an expected line. 0.5 becomes "0.500000", then "0.5";
    // 100 becomes "100.000000", then "100." and "100". The point stops the stripping, so zeros
    // before it stay.
    static std::string num(double v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    void setConnected(bool on) {
        // Set before the listeners run, so one that asks isConnected gets the new state.
        connected = on;
        // A listener may add or remove listeners while it runs, which would upset a loop over the
        // member itself. The copied pointers also keep each function alive until the round is
        // over.
        auto copy = listeners_;
        for (auto& l : copy) (*l)(on);
    }
    struct Load {
        LoadFn fn;
        // Only stored and handed back, never followed.
        const void* tag = nullptr;
    };
    std::vector<std::shared_ptr<ConnFn>> listeners_;
    std::map<std::string, Load> loads_;
    std::map<int, CompletionFn> plays_;
    // Oldest first: the three kinds of sound query and the latency query share this one queue, so
    // a test answers them in the order they were asked.
    std::vector<std::function<void(double)>> queries_;
};

}  // namespace soundtest
