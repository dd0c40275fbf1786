#pragma once
// hpAudio: the game's sound cues by name, over the sound player. Every cue
// is registered once at start-up; the shell, the round engines and the pig
// code play them through the application's one instance. Music runs as
// loops on a stack, newest last: a screen that starts its music on being
// shown stops it with deloop() when left.
//
//   hpAudio sound(app);
//   sound.preload("Deal", movie->createSound("Deal"));
//   sound.play("Deal");
//   sound.loop("IntroGAME_LOOP");  ...  sound.deloop();
//
// Turning sound off only silences the player (its global volume goes to 0);
// cues go on playing and looping unheard, and turning it on again restores
// the volume last set.
#include <memory>
#include <string>
#include <utility>
#include <vector>

class mApp;
class SoundBox;
namespace rt {
class Sound;
}

class hpAudio {
public:
    // Uses the given player, or makes one for the application.
    explicit hpAudio(mApp* app, std::shared_ptr<SoundBox> player = nullptr);
    ~hpAudio();
    hpAudio(const hpAudio&) = delete;
    hpAudio& operator=(const hpAudio&) = delete;

    // Registers the sound under the cue name; a name already registered
    // keeps its first sound.
    void preload(const std::string& cue, std::shared_ptr<rt::Sound> sound);
    // Plays once; the play id, or -1 when no cue of that name is registered,
    // it has no data or the player is off.
    int play(const std::string& cue);
    // Stops a playing sound; an id that is not playing is ignored.
    void stop(int id);
    // Plays endlessly and pushes the loop; a cue that already loops starts a
    // second instance.
    void loop(const std::string& cue);
    bool looping() const { return !looperIds.empty(); }
    // Stops the newest loop; nothing on an empty stack.
    void deloop();
    // Stops the newest loop of that cue; nothing when none loops.
    void deloop(const std::string& cue);
    // Sets the player's global volume (0..1) and remembers it.
    void setVolume(double gain);
    // Off silences the player; on restores the volume last set.
    void enable(bool on);
    // Registers and plays at once.
    int loadAndPlay(const std::string& cue, std::shared_ptr<rt::Sound> sound);

    SoundBox& player() { return *soundbox; }
    double lastGain() const { return prevVolume; }
    // The registered cue names, in the order they were registered.
    const std::vector<std::string>& cues() const { return cueNames; }
    // The loop stack, oldest first: (play id, cue name).
    const std::vector<std::pair<int, std::string>>& loops() const { return looperIds; }

private:
    std::shared_ptr<SoundBox> soundbox;
    double prevVolume = 1;
    std::vector<std::string> cueNames;
    std::vector<std::pair<int, std::string>> looperIds;
};
