// The sound facade's creation, the cue registration, the sound on/off
// switch, the volume and the volume slider's pointer hook (the classes are
// in sound/).
#include <algorithm>
#include <string>

#include "mKit/mButton.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/Container.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundSystem.h"
#include "shell/Hogpile.h"
#include "shell/sound/SoundCues.h"
#include "shell/sound/VolumeCurve.h"
#include "shell/sound/hpAudio.h"
#include "shell/sound/volumeSlider.h"
#include "tools/reelloader/ReelLoader.h"

void Hogpile::createSound() {
    // Repeated calls keep the first facade, with the sounds registered in it. Until it exists
    // sound is null, which is why the users of it here test it first.
    if (!sound) sound = std::make_shared<hpAudio>(this);
}

// Without a loader the one in xx_artLoader is used, and an empty cue name means the symbol is its
// own cue. With no loader or no facade it returns without a warning.
void Hogpile::preloadSound(const std::string& symbol, const std::string& cue, ReelLoader* loader) {
    if (!loader) loader = xx_artLoader.get();
    if (!loader || !sound) return;
    // Sound symbols are no display classes: the movie makes their sounds.
    std::shared_ptr<rt::Sound> made;
    // A loader without a movie and a symbol the movie does not know both leave made empty and end
    // in the same warning.
    if (auto movie = loader->movie()) made = movie->createSound(symbol);
    if (!made) {
        mTrace(kTraceWarning, "bad sound", symbol);
        return;
    }
    sound->preload(cue.empty() ? symbol : cue, std::move(made));
}

void Hogpile::preloadSounds() {
    // A symbol that cannot be made costs only its own warning; the remaining cues are still
    // registered.
    for (const auto& c : kMainArtCues) preloadSound(std::string(c.symbol), std::string(c.cue));
}

// ---------------------------------------------------------------- sound on and off

void Hogpile::onAudio(mButton* button, bool on) {
    // A pressed button's own state overrides the argument. Callers without a button, such as the
    // volume slider, pass null and their wish in on.
    if (button) on = button->getPushed();
    // Every toggle shown follows, the pressed one's screen or not: a toggle
    // left showing the old state would turn sound the wrong way next.
    for (mButton* toggle : {welcomeScreenSoundButton.get(), audioBtn.get(), beAudioBtn.get(), fAudioBtn.get()})
        if (toggle && toggle != button) toggle->setPushed(on);
    if (sound) sound->enable(on);
    soundEnabled = on;
    // Must follow the change of soundEnabled, since getVolumeNumeric answers 0 while sound is off.
    // On a track of 80 with lastVolume 0.5 the thumb goes to 40 when sound comes on and to 0 when
    // it goes off.
    if (volSlider) volSlider->setThumb(getVolumeNumeric(volTrackSize));
    if (welcomeScreenSoundButton) {
        // The label names what the next press will do, not the present state.
        const char* key = on ? "f1audio_mBtn" : "f1audio_mBtn2";
        if (!localizeButton(welcomeScreenSoundButton.get(), key))
            welcomeScreenSoundButton->setButtonText(on ? "Turn sound off" : "Turn sound on");
    }
    // Offline the choice goes into the settings document; otherwise it is sent to the server.
    if (offlineMode) saveOfflineSettings();
    else sendSoundMessage(on);
}

// ---------------------------------------------------------------- volume

double Hogpile::attenuateVolume(double level) { return ::attenuateVolume(level); }

void Hogpile::setVolume(double level, bool save) {
    // Zero is never kept as lastVolume, so turning sound on again returns to the last audible
    // level. The level is stored as it was before the curve, and the curve is applied anew each
    // time.
    if (save && level != 0) {
        lastVolume = level;
        saveVolume();
    }
    const double gain = attenuateVolume(level);
    // While sound is off the new level is only remembered, and the output stays as it is.
    if (soundEnabled) {
        if (sound) {
            sound->setVolume(gain);
        } else {
            // Before the facade exists (start-up) the mixer takes it directly.
            rt::SoundTransform global = rt::SoundMixer::soundTransform();
            global.volume = std::clamp(gain, 0.0, 1.0);
            rt::SoundMixer::setSoundTransform(global);
        }
    }
    // The page gets the gain after the curve as a whole percentage: a gain of 0.5 is sent as "50".
    if (save && isOnWebPage()) callJavaScript("soundVolume", {std::to_string(static_cast<int>(gain * 100))});
}

void Hogpile::setVolumeNumeric(int value, int trackLength, bool save) {
    // Turns a thumb position into a level: 30 on a track of 120 is 0.25. A track without length
    // gives 0 instead of a division by zero.
    setVolume(trackLength > 0 ? static_cast<double>(value) / trackLength : 0, save);
}

int Hogpile::getVolumeNumeric(int trackLength) const {
    // The product is cut, not rounded, so a position may come back one lower: 29 on a track of 100
    // is stored as 0.29 and returns as 28.
    return soundEnabled ? static_cast<int>(trackLength * lastVolume) : 0;
}

// ---------------------------------------------------------------- the slider

namespace {
// A missing button, or one not on the stage, is never hit, so a button of a screen that is gone
// cannot open the slider.
bool hits(const std::shared_ptr<mButton>& button, int x, int y) {
    return button && button->stage() && button->hitTestPoint(x, y);
}
}  // namespace

bool Hogpile::onMoveMouse(int stageX, int stageY) {
    if (volControl) {
        // The open control counts as well as the buttons, so the slider stays while the pointer
        // moves from a button onto it.
        const bool over = hits(audioBtn, stageX, stageY) || hits(beAudioBtn, stageX, stageY) ||
                          hits(fAudioBtn, stageX, stageY) ||
                          (volControl->visible() && volControl->stage() && volControl->hitTestPoint(stageX, stageY));
        if (over && !volSlider) {
            // The slider exists only while the pointer is over this area. It starts at the present
            // volume, and the control is brought in front of its siblings.
            volSlider = volumeSlider::create(this, volControl, getVolumeNumeric(volTrackSize), volTrackSize,
                                             [this](int value, bool released) { onVolSlider(value, released); });
            volControl->setVisible(true);
            if (rt::Container* parent = volControl->parent())
                parent->setChildIndex(volControl.get(), parent->numChildren() - 1);
        } else if (!over && volSlider) {
            // Moved out first, so volSlider is already empty while the slider is being disposed
            // of.
            auto gone = std::move(volSlider);
            gone->dispose();
            volControl->setVisible(false);
        }
    }
    if (finishRound && finishRound->visible() && !finishRoundPlaying) showFinishRound();
    return false;
}

void Hogpile::onVolSlider(int value, bool released) {
    // Dragging changes nothing; the loss of the capture (-1) that comes
    // with every release neither.
    if (!released || value == -1) return;
    // Releasing above 0 while sound is off turns it on first and then goes on to set the level,
    // which setVolume would otherwise only remember. Releasing at 0 turns sound off and stops
    // there, leaving lastVolume for the next time.
    if (!soundEnabled && value != 0) {
        onAudio(nullptr, true);
    } else if (soundEnabled && value == 0) {
        onAudio(nullptr, false);
        return;
    }
    setVolumeNumeric(value, volTrackSize, true);
}
