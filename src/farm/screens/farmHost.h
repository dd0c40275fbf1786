#pragma once
// What the farm screens ask of their surroundings: the farm art and the
// main art by name, the top of the screen stack, the texts, the button
// registry, the cues, the layout, the farm string and the shell's own
// actions (sound toggle, full screen, main menu, stats, leaderboard, the
// game behind the farm). The shell's host is src/shell/HogpileFarm.cpp; the
// tests' recording host is tests/farm/FarmFixture.h.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"

class mApp;
class mButton;
class mRandom;
namespace rt {
class DisplayObject;
class MovieClip;
class TextField;
}  // namespace rt

struct FarmLayout {
    std::string lang = "en";
    bool isPhone = false;
    bool useDualArtwork = false;
    bool offlineMode = true;
    bool isMobile = false;
    bool onWebPage = false;
    bool flattenBirdsEye = false;
    bool nopigfilter = false;
    bool nocolor = false;
    bool fullScreen = false;
    bool soundEnabled = true;
    bool hasUserName = true;
    int stageWidth = 760, stageHeight = 540;
};

class farmHost {
public:
    virtual ~farmHost() = default;
    virtual mApp& app() = 0;
    virtual mRandom& random() = 0;
    virtual FarmLayout layout() = 0;
    // A new instance of a farm-art or main-art symbol; none when missing.
    virtual std::shared_ptr<rt::MovieClip> farmClip(const std::string& name) = 0;
    virtual std::shared_ptr<rt::MovieClip> mainClip(const std::string& name) = 0;
    // The farm art's bitmap class as a display object (the spark pictures).
    virtual std::shared_ptr<rt::DisplayObject> farmPicture(const std::string& name) = 0;
    // On top of the screen stack, at the layout's offset (myAddChild).
    virtual void addOnTop(const std::shared_ptr<rt::DisplayObject>& object) = 0;
    // The string file's text (none when missing), and writing one into a
    // field (false when there is none: the caller writes its own).
    virtual std::optional<std::string> text(const std::string& key, const std::vector<std::string>& args = {}) = 0;
    virtual bool writeText(rt::TextField* field, const std::string& key, const std::vector<std::string>& args = {}) = 0;
    // A button over the clip, registered under the screen.
    virtual std::shared_ptr<mButton> makeButton(const std::shared_ptr<rt::DisplayObject>& screen,
                                                const std::shared_ptr<rt::MovieClip>& clip,
                                                std::function<void(mButton*)> onClick, bool toggle = false) = 0;
    virtual void cleanupButtons(const std::shared_ptr<rt::DisplayObject>& screen) = 0;
    virtual void playCue(const std::string& cue) = 0;
    virtual void loopCue(const std::string& cue) = 0;
    virtual void deloopCue() = 0;
    // The farm string of the current player; the farm screens write it
    // only to normalise it.
    virtual std::string& farmString() = 0;
    virtual std::string formatNumber(long long value) = 0;
    virtual void trace(const std::string& line) = 0;

    // The shell's steps around the farm.
    virtual void beforeOpen() = 0;     // game elements (mobile), welcome screen, barker
    virtual void afterClose() = 0;     // welcome screen back, volume control to the HUD
    virtual void backToGame() = 0;     // the game picture or elements and the round dialog
    virtual void goMainMenu() = 0;     // the main menu (the farm is closed already)
    virtual void onAudio(mButton* button) = 0;
    virtual void toggleFullScreen(mButton* button) = 0;
    virtual void onStats(mButton* button) = 0;
    virtual void onLeaders(mButton* button) = 0;
    // The volume control next to the clip's volume holder.
    virtual void placeVolumeControl(const std::shared_ptr<rt::DisplayObject>& clip) = 0;
    // The layout offset's y (the picture is that much higher than the stage).
    virtual double layoutOffsetY() = 0;
    // The sound toggles of the farm screen and the village, for the shell's
    // sound handler (none while not shown).
    virtual void soundToggles(const std::shared_ptr<mButton>& farm, const std::shared_ptr<mButton>& village) = 0;
};
