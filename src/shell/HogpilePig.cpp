// The pig on the play screen: the shell's side of piggy. The host below
// hands the pig its surroundings (the art, the root layer, the round
// engine's hooks, the vendor, the HUD lock and the cues); the Hogpile calls
// make the pig on the board, size it, run it away and put its face into the
// winner dialog.
#include "farm/piggy.h"
#include "farm/piggyHost.h"
#include "farm/vendorGuy.h"
#include "mKit/mButton.h"
#include "mKit/mCompLayer.h"
#include "mKit/mRandom.h"
#include "platform/core/Container.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Stage.h"
#include "rounds/fpClientBase.h"
#include "shell/Hogpile.h"
#include "shell/sound/hpAudio.h"

namespace {

class HogpilePigHost : public piggyHost {
public:
    explicit HogpilePigHost(Hogpile& hog) : h(hog) {}

    mApp& app() override { return h; }
    mRandom& random() override { return rnd; }
    std::shared_ptr<rt::MovieClip> getClip(const std::string& name) override {
        return std::dynamic_pointer_cast<rt::MovieClip>(h.myGetClip(name));
    }
    rt::Container* layer() override { return h.display.get(); }
    void updateWeight() override {
        if (h.fp) h.fp->updateWeight();
    }
    void updateCountWinners(bool bagMode) override {
        if (h.fp) h.fp->updateCountWinners(bagMode);
    }
    int getQuotaCount() override { return h.fp ? h.fp->getQuotaCount() : 12; }
    int getSnackCount() override { return h.fp ? h.fp->getSnackCount() : 0; }
    std::shared_ptr<rt::DisplayObject> getSnackAnim() override { return h.fp ? h.fp->getSnackAnim() : nullptr; }
    // The vendor's throw: the snack leaves at his "vHand"; once he has
    // followed through he goes back to "vStrt". Without a vendor the hand
    // is up at once.
    void vendorStartThrow(std::function<void()> handUp) override {
        if (h.guy) {
            h.guy->startThrow(std::move(handUp));
        } else if (handUp) {
            handUp();
        }
    }
    void vendorFinishThrow() override {
        if (!h.guy) return;
        std::weak_ptr<vendorGuy> thrower = h.guy;
        h.guy->finishThrow([thrower] {
            if (auto v = thrower.lock()) v->goTo("vStrt");
        });
    }
    void vendorLookAtPig() override {
        if (h.guy) h.guy->lookAtPig();
    }
    void lockHud() override { h.lockHudForPig(); }
    void unlockHud() override { h.unlockHudForPig(); }
    void playCue(const std::string& cue) override {
        if (h.sound) h.sound->play(cue);
    }
    bool noShadows() override { return h.nopigfilter; }
    bool tutorInProgress() override { return h.tutorInProgress; }
    bool screenUp() override {
        auto up = [](const Hogpile::Clip& c) { return c && c->parent() && c->visible(); };
        return up(h.welc) || up(h.menuScreen);
    }
    int& snacksInBag() override { return h.snacksInBag; }
    bool isPhone() override { return h.isPhone; }
    // The whole stage: a pig beyond its edge is seen on no layout.
    std::optional<rt::Rect> visibleArea() override {
        const rt::Stage* s = h.stage();
        if (!s) return std::nullopt;
        return rt::Rect{0, 0, s->stageWidth(), s->stageHeight()};
    }

private:
    Hogpile& h;
    mRandom rnd;  // the program's one source
};

}  // namespace

// Where the pig's root stands on the root layer, the origin of its figure
// and of the flights, bags and clouds it puts there: the art's stand point
// for the edition and layout ("pigStandPH" on phones, whose tables lay the
// piles elsewhere; the throws fly from that layout's vendor's hand to it).
rt::Point Hogpile::pigPlace() {
    const std::string name = isPhone ? "pigStandPH" : "pigStand";
    if (auto stand = std::dynamic_pointer_cast<rt::Container>(myGetClip(name)))
        if (auto at = stand->getChildByName("stand_mc")) return {at->x(), at->y()};
    mTrace(kTraceWarning, "play screen: no", name + ".stand_mc; the pig stands at its 760 place");
    return {165, 320};
}

void Hogpile::makePig() {
    if (!pigHost_) pigHost_ = std::make_shared<HogpilePigHost>(*this);
    if (piggie) cancelPig();
    piggie = std::make_shared<piggy>(*pigHost_);
    const auto at = pigPlace();
    piggie->root()->setPosition(at.x, at.y);
    if (display) display->addChild(piggie->root());
}

void Hogpile::changePigSize(bool newPig, bool mouthOpen, int startWeight, int colour, int spots) {
    if (!piggie) return;
    piggie->changePigSize(newPig, mouthOpen, startWeight, colour, spots);
    if (newPig) currentPigKept = false;
    if (newPig && !tutorInProgress) {
        pigColor = piggie->pigColor;
        spotSet = piggie->spotSet;
    }
}

void Hogpile::pigRunAway(std::function<void()> callback) {
    if (piggie) piggie->pigRunAway(std::move(callback));
    else if (callback) callback();
}

void Hogpile::attachPigFace(const Clip& dialog) {
    if (piggie) piggie->attachPigFace(dialog);
}

void Hogpile::cancelPig() {
    if (!piggie) return;
    piggie->teardown();
    if (auto r = piggie->root(); r && r->parent()) r->parent()->removeChild(r.get());
}

void Hogpile::lockHudForPig() {
    tutorDisabled = true;
    for (auto* b : {&tutorBtn, &statsBtn, &leadersBtn, &myFarmBtn})
        if (*b) (*b)->enable(false);
    mmBtnEnableState = false;
}

void Hogpile::unlockHudForPig() {
    tutorDisabled = false;
    const bool named = !m_userNameLc.empty();
    if (tutorBtn) tutorBtn->enable(uiButtonCurrentState);
    // A guest (no lower-case user name) never gets stats, leaderboard or farm.
    for (auto* b : {&statsBtn, &leadersBtn, &myFarmBtn})
        if (*b) (*b)->enable(uiButtonCurrentState && named);
    mmBtnEnableState = uiButtonCurrentState;
}
