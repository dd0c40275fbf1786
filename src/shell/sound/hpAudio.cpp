#include "shell/sound/hpAudio.h"

#include <algorithm>
#include <exception>

#include "tools/soundBox/SoundBox.h"

hpAudio::hpAudio(mApp* app, std::shared_ptr<SoundBox> player)
    : soundbox(player ? std::move(player) : std::make_shared<SoundBox>(app)) {}

hpAudio::~hpAudio() = default;

void hpAudio::preload(const std::string& cue, std::shared_ptr<rt::Sound> sound) {
    if (!soundbox->isLoaded(cue)) cueNames.push_back(cue);
    soundbox->loadSound(cue, std::move(sound));
}

int hpAudio::play(const std::string& cue) { return soundbox->play(cue); }

void hpAudio::stop(int id) {
    try {
        soundbox->stop(id);
    } catch (const std::exception&) {
        // A sound that is gone already has nothing left to stop.
    }
}

void hpAudio::loop(const std::string& cue) {
    // Pushed even when the play fails (-1), so that the screen that started
    // it and stops it with deloop() when left still pops its own entry and
    // not someone else's music.
    const int id = soundbox->play(cue, 0, nullptr, 1, 0, 0);
    looperIds.emplace_back(id, cue);
}

void hpAudio::deloop() {
    if (looperIds.empty()) return;
    const int id = looperIds.back().first;
    looperIds.pop_back();
    stop(id);
}

void hpAudio::deloop(const std::string& cue) {
    auto newest = std::find_if(looperIds.rbegin(), looperIds.rend(), [&](const auto& l) { return l.second == cue; });
    if (newest == looperIds.rend()) return;
    const int id = newest->first;
    looperIds.erase(std::next(newest).base());
    stop(id);
}

void hpAudio::setVolume(double gain) {
    soundbox->setVolGlobal(gain);
    prevVolume = gain;
}

void hpAudio::enable(bool on) { soundbox->setVolGlobal(on ? prevVolume : 0); }

int hpAudio::loadAndPlay(const std::string& cue, std::shared_ptr<rt::Sound> sound) {
    preload(cue, std::move(sound));
    return play(cue);
}
