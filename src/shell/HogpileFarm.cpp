// The farm screens in the shell: the farm host over the application (the
// farm art, the screen stack, texts, buttons, cues, the farm string and the
// shell's own actions), and the entries the shell, the round engine and the
// input hooks call (onShowFarm, the village's drag, the clean-up steps).
#include <algorithm>

#include "farm/FarmString.h"
#include "farm/FeatureTable.h"
#include "farm/screens/farmHost.h"
#include "farm/screens/farmScreens.h"
#include "mKit/mButton.h"
#include "mKit/mRandom.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Log.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Stage.h"
#include "rounds/fpClient.h"
#include "shell/Hogpile.h"
#include "shell/sound/hpAudio.h"

namespace {

// Adapter between the farm screens and the shell: calls are answered from the Hogpile it refers
// to, and the class itself keeps just a random generator and a note of the welcome screen it hid.
// It holds the shell by reference, so it must not outlive it; farmScreensOf makes it and the shell
// holds it in farmHost_.
class ShellFarmHost : public farmHost {
public:
    explicit ShellFarmHost(Hogpile& h) : h(h) {}

    mApp& app() override { return h; }
    mRandom& random() override { return rnd; }
    // Builds a fresh snapshot on each call, so a changed language, window size or sound setting
    // shows up only when the caller asks again.
    FarmLayout layout() override {
        FarmLayout l;
        l.lang = h.lang;
        l.isPhone = h.isPhone;
        l.useDualArtwork = h.useDualArtwork;
        l.offlineMode = h.offlineMode;
        l.isMobile = h.isMobile;
        l.onWebPage = h.isOnWebPage();
        l.flattenBirdsEye = h.flattenBirdsEye;
        l.nopigfilter = h.nopigfilter;
        l.nocolor = h.nocolor;
        l.fullScreen = h.isFullScreen();
        l.soundEnabled = h.soundEnabled;
        l.hasUserName = !h.m_userNameLc.empty();
        // The stage's size is cut to whole numbers, so 1023.9 becomes 1023; with no stage the
        // shell's DWIDTH and DHEIGHT stand in.
        if (auto* s = h.stage()) {
            l.stageWidth = static_cast<int>(s->stageWidth());
            l.stageHeight = static_cast<int>(s->stageHeight());
        } else {
            l.stageWidth = h.DWIDTH;
            l.stageHeight = h.DHEIGHT;
        }
        return l;
    }
    // Null means either that the clip could not be made or that the symbol is not a MovieClip, so
    // callers must test the result.
    std::shared_ptr<rt::MovieClip> farmClip(const std::string& name) override {
        return std::dynamic_pointer_cast<rt::MovieClip>(h.myGetFarmClip(name));
    }
    std::shared_ptr<rt::MovieClip> mainClip(const std::string& name) override {
        return std::dynamic_pointer_cast<rt::MovieClip>(h.myGetClip(name));
    }
    std::shared_ptr<rt::DisplayObject> farmPicture(const std::string& name) override {
        SymbolClass cls = h.myGetFarmClass(name);
        // Pixels are tried first and wrapped in a Bitmap; a class that yields none falls through
        // to an ordinary instance, and one with neither gives null.
        if (cls.newBitmapData)
            if (auto pixels = cls.newBitmapData(0, 0)) return std::make_shared<rt::Bitmap>(pixels);
        return cls.newObject ? cls.newObject() : nullptr;
    }
    void addOnTop(const std::shared_ptr<rt::DisplayObject>& object) override { h.myAddChild(object); }
    std::optional<std::string> text(const std::string& key, const std::vector<std::string>& args) override {
        return h.localizeString(key, args);
    }
    bool writeText(rt::TextField* field, const std::string& key, const std::vector<std::string>& args) override {
        return h.localizeText(field, key, args);
    }
    std::shared_ptr<mButton> makeButton(const std::shared_ptr<rt::DisplayObject>& screen,
                                        const std::shared_ptr<rt::MovieClip>& clip,
                                        std::function<void(mButton*)> onClick, bool toggle) override {
        auto b = mButton::create(0, clip, &h, std::move(onClick), toggle, toggle);
        // The button is filed under the screen's raw pointer, so cleanupButtons has to be given
        // the same screen object to find it again.
        h.markButton(screen.get(), b);
        return b;
    }
    void cleanupButtons(const std::shared_ptr<rt::DisplayObject>& screen) override { h.cleanupButtons(screen.get()); }
    void playCue(const std::string& cue) override {
        if (h.sound) h.sound->play(cue);
    }
    void loopCue(const std::string& cue) override {
        if (h.sound) h.sound->loop(cue);
    }
    void deloopCue() override {
        if (h.sound) h.sound->deloop();
    }
    // Hands out the shell's own string, not a copy: what the farm screens write here changes
    // pigsString at once, and nothing is sent by this call.
    std::string& farmString() override { return h.pigsString; }
    std::string formatNumber(long long value) override { return fpClient::formatScore(value); }
    void trace(const std::string& line) override {
        rt::Log::line(line);
        h.mTrace(mApp::kTraceWarning, line);
    }
    void beforeOpen() override {
        if (h.isMobile) h.showGameElements(false, true);
        // Only a welcome screen that was visible is remembered, so afterClose does not bring up
        // one that was already hidden.
        if (h.welc && h.welc->visible()) {
            h.welc->setVisible(false);
            hidWelcome = h.welc;
        }
        // The loop is stopped only while a barker timer is held; without one, the sound that is
        // playing is left alone.
        if (h.barkerTimer) {
            if (h.sound) h.sound->deloop();
            h.killBarkerTimer();
        }
    }
    void afterClose() override {
        // If the welcome screen was destroyed while the farm was open, the lock fails and nothing
        // is shown. The reset keeps a second close from showing it again.
        if (auto w = hidWelcome.lock()) w->setVisible(true);
        hidWelcome.reset();
        if (h.info && h.volControl) {
            const rt::Point p = h.getVolumeControlLocation(h.info);
            h.volControl->setPosition(p.x, p.y);
        }
    }
    void backToGame() override {
        h.toggleGameBitmap(true);
        // With no live engine only the game bitmap comes back; there is no round dialog to toggle.
        if (auto* live = h.liveEngine()) live->toggleRoundDlg(true);
    }
    void goMainMenu() override { h.goMenu2(); }
    void onAudio(mButton* button) override { h.onAudio(button); }
    void toggleFullScreen(mButton* button) override { h.toggleFullScreen(button); }
    void onStats(mButton* button) override { h.onStats(button); }
    void onLeaders(mButton* button) override { h.onLeaders(button); }
    void placeVolumeControl(const std::shared_ptr<rt::DisplayObject>& clip) override {
        if (!h.volControl) return;
        const rt::Point p = h.getVolumeControlLocation(clip);
        h.volControl->setPosition(p.x, p.y);
    }
    double layoutOffsetY() override { return h.layoutOffset().y; }
    void soundToggles(const std::shared_ptr<mButton>& farm, const std::shared_ptr<mButton>& village) override {
        // Both slots are overwritten on each call, so a null argument clears the button held
        // before.
        h.fAudioBtn = farm;
        h.beAudioBtn = village;
    }

private:
    Hogpile& h;
    mRandom rnd;
    // Weak, so that this note does not keep a welcome screen alive after the shell has let go of
    // it.
    std::weak_ptr<rt::DisplayObject> hidWelcome;
};

}  // namespace

farmScreens& Hogpile::farmScreensOf() {
    // Made on first use, the host before the screens because they are built on it; later calls
    // return the same object. The hooks below test farm_ instead of calling this, so a mouse event
    // or clean-up does not create the screens.
    if (!farm_) {
        farmHost_ = std::make_unique<ShellFarmHost>(*this);
        farm_ = std::make_unique<farmScreens>(*farmHost_);
    }
    return *farm_;
}

std::optional<std::string> Hogpile::sampleFarm() {
    if (!offlineMode || !getBooleanParam("fakeFarm", false)) return std::nullopt;
    // The header always says 310 pigs of 180 lb; at most 310 records follow.
    std::string sample = "T" "0000310" "000000180" "42180" "01120" "12060" "22014" "32050" "51040" "63030" "12060"
                         "71020";
    // Nine records are already in the text, so the loop starts at the tenth: numPigs 12 adds three
    // and gives 12, while 5 adds none and still leaves nine. A value of 400 is held to 310, which
    // adds 301.
    const int records = std::clamp(getIntParam("numPigs", 310), 0, 310);
    for (int k = 10; k <= records; ++k) sample += "32050";
    return sample;
}

void Hogpile::openFarm(bool keeper) { farmScreensOf().onShowFarm(keeper, sampleFarm()); }

void Hogpile::onShowFarm(mButton*) { openFarm(false); }

// The floor of 0 keeps a negative count from reaching the feature test.
bool Hogpile::checkForNewFeature() { return farm::completesFeature(std::max(0, farm::getPigCount(pigsString))); }

bool Hogpile::hasBirdsEyeView() { return farm_ && farm_->hasBirdsEyeView(); }

bool Hogpile::birdsEyeLButtonDown(int stageX, int stageY) {
    return farm_ ? farm_->birdsEyeLButtonDown(stageX, stageY) : false;
}

bool Hogpile::onLDrag(int stageX, int stageY) {
    // farm_ needs no test of its own here, because hasBirdsEyeView is false while it is null.
    // Other drags take the application's usual path.
    if (hasBirdsEyeView()) return farm_->onLDrag(stageX, stageY);
    return mApp::onLDrag(stageX, stageY);
}

void Hogpile::cleanupWalkers() {
    if (farm_) farm_->cleanupWalkers();
}

void Hogpile::exitBirdsEyeAndPool() {
    if (farm_) farm_->exitBirdsEyeAndPool();
}

void Hogpile::removeFarmScreens() {
    // Closes the screens but keeps the farmScreens object, so the next openFarm uses it again.
    if (farm_) farm_->close();
}
