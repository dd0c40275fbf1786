// The play screen: building the board (realInit), the HUD's buttons and
// their lock, the finish-round banner, the snack sign, the background's
// scroll, hiding the board on devices, the tutorial's board swap, and the
// RoundShell through which the round engine reaches all of it.
#include <algorithm>
#include <utility>

#include "farm/movieController.h"
#include "farm/piggy.h"
#include "farm/vendorGuy.h"
#include "mKit/mButton.h"
#include "mKit/mCompLayer.h"
#include "net/netMsg.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Log.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Stage.h"
#include "platform/render/Renderer.h"
#include "platform/text/TextField.h"
#include "rounds/RoundShell.h"
#include "rounds/fpClient.h"
#include "rounds/tutor/fpTutor.h"
#include "shell/Hogpile.h"
#include "shell/sound/hpAudio.h"

namespace {

rt::DisplayObjectPtr childOf(const rt::DisplayObjectPtr& parent, const std::string& name) {
    return fpClientBase::childOf(parent, name);
}

rt::MovieClipPtr clipChild(const rt::DisplayObjectPtr& parent, const std::string& name) {
    return std::dynamic_pointer_cast<rt::MovieClip>(childOf(parent, name));
}

void removeFromParent(const rt::DisplayObjectPtr& o) {
    if (o && o->parent()) o->parent()->removeChild(o.get());
}

// The shell as the round engine sees it.
class HogpileRoundShell : public RoundShell {
public:
    explicit HogpileRoundShell(Hogpile& hog) : h(hog) {}

    mApp& app() override { return h; }
    bool localizeText(rt::TextField* field, const std::string& key, const std::vector<std::string>& args) override {
        return h.localizeText(field, key, args);
    }
    void localizeButton(mButton& button, const std::string& key) override { h.localizeButton(&button, key); }
    std::optional<std::string> localizeString(const std::string& key, const std::vector<std::string>& args) override {
        return h.localizeString(key, args);
    }
    Clip myGetClip(const std::string& name) override { return h.myGetClip(name); }
    SymbolClass myGetClass(const std::string& name) override { return h.myGetClass(name); }
    mCompLayer* display() override { return h.display.get(); }
    Clip info() override { return h.info; }
    Clip cardArea() override { return h.cardArea; }
    void myAddChild(const Clip& clip) override { h.myAddChild(clip); }
    void fixSnackType(const Clip& sign, bool redraw) override { h.fixSnackType(sign, redraw); }
    void resetBackground(int round) override { h.resetBackground(round); }
    void enableUIButtons(bool running) override { h.enableUIButtons(running); }
    void showGameElements(bool show, bool withPig, bool asPicture) override {
        h.showGameElements(show, withPig, asPicture);
    }
    void showFinishRound() override { h.showFinishRound(); }
    void hideFinishRound() override { h.hideFinishRound(); }
    void endTutor() override { h.endTutor(); }
    // ---- the pig: each call does nothing without one
    void waitPigEnter() override {
        if (auto* p = pig()) p->waitPigEnter();
    }
    void ensurePigEnter() override {
        if (auto* p = pig()) p->ensurePigEnter();
    }
    bool pigIsEntering() override { return pig() && pig()->pigIsEntering(); }
    bool pigEnterAnimating() override { return pig() && pig()->pigEnterAnimating(); }
    bool pigEnteringDoggie() override { return pig() && pig()->pigEnteringDoggie(); }
    bool waitingSnack() override { return pig() && pig()->waitingSnack(); }
    void changePigSize(bool newPig) override { h.changePigSize(newPig); }
    void setSnacksInBagNumber() override {
        if (auto* p = pig()) p->setSnacksInBagNumber();
    }
    void newRound() override {
        if (auto* p = pig()) p->newRound();
        h.nextAwardTone = 1;
    }
    bool wantsExtraSnacks(int q) override { return pig() && pig()->wantsExtraSnacks(q); }
    void eatExtraSnacks(int q) override {
        if (auto* p = pig()) p->eatExtraSnacks(q);
    }
    void putBagAway() override {
        if (auto* p = pig()) p->putBagAway();
    }
    void hideDoggy() override {
        if (auto* p = pig()) p->hideDoggy();
    }
    void givePigSnack(int bagCount, int snacks) override {
        if (auto* p = pig()) p->givePigSnack(bagCount, snacks);
    }
    void lookAtBoard() override {
        if (auto* p = pig()) p->lookAtBoard();
    }
    void blink() override {
        if (auto* p = pig()) p->blink();
    }
    void doOink() override {
        if (auto* p = pig()) p->doOink();
    }
    void gameIdleAnim() override {
        if (auto* p = pig()) p->gameIdleAnim();
    }
    bool hasVendor() override { return static_cast<bool>(h.guy); }
    void vendorDealCard(const Clip& card, DealArrival arrival) override {
        if (h.guy) h.guy->dealCard(card, std::move(arrival));
    }
    void vendorCanBlink(bool on) override {
        if (h.guy) h.guy->canBlink(on);
    }
    int playCue(const std::string& cue) override { return h.sound ? h.sound->play(cue) : -1; }
    void stopCue(int id) override {
        if (h.sound) h.sound->stop(id);
    }
    void sendBeginGameMessage() override { h.sendBeginGameMessage(); }
    void markButton(const Clip& clip, const std::shared_ptr<mButton>& button) override { h.markButton(clip.get(), button); }
    void cleanupButtons(const Clip& clip) override { h.cleanupButtons(clip.get()); }
    int getLocation() override { return h.getLocation(); }
    int farmPigCount() override { return h.pigCount; }
    void gameOver(long long score, int seconds) override { h.gameOver(static_cast<int>(score), seconds); }
    // ---- the end of a round and of a game; plain where the shell's part is still to come
    void sendGameOverMessage(long long score, bool keeper, int weight) override {
        h.sendGameOverMessage(score, keeper, weight);
    }
    void submitScore() override { h.submitScore(); }
    void updateFarm() override { h.updateFarm(); }
    int& wins() override { return h.wins; }
    int& losses() override { return h.losses; }
    // The pig trots off through its cloud; without a pig the engine goes on at once.
    void pigRunAway(std::function<void()> done) override { h.pigRunAway(std::move(done)); }
    bool isUsingDefaultName() override { return h.isUsingDefaultName(); }
    void showChangeFarmerName(std::function<void()> done) override { h.showChangeFarmerName(std::move(done)); }
    bool needsAd() override { return h.needsAd(); }
    void startAd(std::function<void()> next) override { h.startAd(std::move(next)); }
    void onShowFarm(const std::string& reason) override { h.openFarm(reason == "Keeper"); }
    bool checkNewLocation() override { return h.checkNewLocation(); }
    bool checkSwitchLocation() override { return h.checkSwitchLocation(); }
    bool checkForNewFeature() override { return h.checkForNewFeature(); }
    int maxMapLocation() override { return h.maxMapLocation(); }
    void setLocation(int fair) override { h.setLocation(fair); }
    void showMap(std::function<void()> dismissed) override { h.showMap(std::move(dismissed)); }
    void onLeaders() override { h.onLeaders(nullptr); }
    void goMenu() override { h.goMenu(nullptr); }
    void attachPigFace(const Clip& dialog) override { h.attachPigFace(dialog); }
    bool hasUserName() override { return !h.m_userNameLc.empty(); }
    bool& flattenRoundDlg() override { return h.flattenRoundDlg; }
    bool flattenPlayDealer() override { return h.flattenPlayDealer; }
    int& snacksInBag() override { return h.snacksInBag; }
    std::string lang() override { return h.lang; }
    bool isPhone() override { return h.isPhone; }
    bool useDualArtwork() override { return h.useDualArtwork; }
    std::string interClass() override { return h.interClass; }
    bool currentlyActivated() override { return h.currentlyActivated; }
    int pigColor() override { return h.pigColor; }
    int spotSet() override { return h.spotSet; }
    void setProgressPoint(long long score, int weight, int nextRound, int bag) override {
        h.setProgressPoint(score, weight, nextRound, bag);
    }

private:
    piggy* pig() { return h.piggie.get(); }
    Hogpile& h;
};

}  // namespace

RoundShell& Hogpile::roundShell() {
    if (!roundShell_) roundShell_ = std::make_shared<HogpileRoundShell>(*this);
    return *roundShell_;
}

// The game's engine: the tutorial's derives from it, but is never the game's.
fpClient* Hogpile::liveEngine() const {
    auto* engine = dynamic_cast<fpClient*>(fp.get());
    return engine && !dynamic_cast<fpTutor*>(engine) ? engine : nullptr;
}

// ---- the art names

std::string Hogpile::getBgName(int fair) const { return "Bkgnd" + std::to_string(fair) + (isPhone ? "PH" : ""); }

std::string Hogpile::hudSymbol() const {
    if (!offlineMode) return "ui";
    if (isMobile && !useDualArtwork && DWIDTH != 760) return isPhone ? "uiFPH" : "ui1280";
    return isPhone ? "uiFPH" : "uiF";
}

std::string Hogpile::cardTableSymbol() const {
    std::string loc = lang == "en" ? "" : "LOC";
    return "cardPlay" + loc + (isPhone ? "PH" : "");
}

std::string Hogpile::snackSignOfRoundOne() const { return "snackSign1" + (lang == "en" ? std::string() : lang); }

// ---- building the board

// The HUD's labels in the game's language; the live board and the
// tutorial's both write them here, so the two HUDs read alike.
void Hogpile::localizeHudLabels(const Clip& hud) {
    for (const char* f : {"level_txt", "need_txt"})
        localizeText(dynamic_cast<rt::TextField*>(childOf(hud, f).get()), std::string("ui") + f);
    localizeText(dynamic_cast<rt::TextField*>(childOf(hud, "cardsLeft_txt").get()), "uicardsLeft_txt");
    localizeText(dynamic_cast<rt::TextField*>(childOf(childOf(hud, "cardsShort_mc"), "cardsLeft_txt").get()),
                 "uicardsLeft_txt");
    if (auto* have = dynamic_cast<rt::TextField*>(childOf(hud, "have_txt").get()))
        if (!localizeText(have, "uihave_txt2")) setTextField2(have, "In the Bag");
}

void Hogpile::realInit() { startPlay(false, 0, 0, -1, 0, false); }

void Hogpile::realInit(long long score, int weight, int round, int bag, int colour, int spots, bool restoring) {
    startPlay(true, score, weight, round, bag, restoring, colour, spots);
}

void Hogpile::startPlay(bool withArguments, long long score, int weight, int round, int bag, bool restoring,
                        int colour, int spots) {
    if (auto* live = liveEngine()) {
        // The board is reused: a new small pig, the bag away, a new game.
        // Whatever of the old game still stands (a round's dialog, the
        // dealer's, the between-rounds screen, a game end waiting for its
        // name) is abandoned first, so the new game starts on a clear board
        // and a finished game is recorded once.
        live->forceNewGame();
        if (piggie) {
            changePigSize(true);
            piggie->putBagAway();
        }
        snacksInBag = 0;
        live->doNewGame();
        showGameElements(true, true);
        return;
    }
    auto newClip = [this](const std::string& name) {
        auto c = myGetClip(name);
        if (!c) mTrace(kTraceWarning, "play screen: no symbol", name);
        return c;
    };
    // 3. The fair's background.
    bg = newClip(getBgName(currentLocation + 1));
    if (bg && display) display->addChild(bg);
    // 4. The vendor, behind the HUD's felt.
    makeVendor();
    // 5, 6. The HUD, its buttons and texts.
    info = newClip(hudSymbol());
    if (info) {
        // Full screen: offline on the "uiF" forms, pushed while it is on;
        // online everywhere, hidden on phones and web pages.
        if (auto fsClip = clipChild(info, "fullScreen_mBtn");
            fsClip && (!offlineMode || hudSymbol().rfind("uiF", 0) == 0)) {
            fsBtn = mButton::create(0, fsClip, this, [this](mButton*) { setFullScreen(!isFullScreen()); }, true, true);
            if (offlineMode) fsBtn->setPushed(isFullScreen());
            else if (isMobile || isOnWebPage()) fsBtn->setVisible(false);
        }
        if (offlineMode) {
            if (auto mm = clipChild(info, "mainMenu_mBtn")) {
                mmBtn = mButton::create(0, mm, this, [this](mButton* b) { goMenu(b); });
                mmBtnEnableState = false;
            }
        } else {
            struct Online {
                const char* child;
                const char* key;
                std::shared_ptr<mButton>* field;
                void (Hogpile::*handler)(mButton*);
            } online[] = {{"howToPlay_mBtn", "uihowToPlay_mBtn", &tutorBtn, &Hogpile::onTutor},
                          {"myStats_mBtn", "uimyStats_mBtn", &statsBtn, &Hogpile::onStats},
                          {"leaderboard_mBtn", "uileaderboard_mBtn", &leadersBtn, &Hogpile::onLeaders},
                          {"farm_mBtn", "uifarm_mBtn", &myFarmBtn, &Hogpile::onShowFarm}};
            for (auto& o : online) {
                auto c = clipChild(info, o.child);
                if (!c) continue;
                *o.field = mButton::create(0, c, this, [this, handler = o.handler](mButton* b) { (this->*handler)(b); });
                localizeButton(o.field->get(), o.key);
                (*o.field)->enable(false);
            }
        }
        localizeHudLabels(info);
        if (auto audio = clipChild(info, "audio_mBtn")) {
            audioBtn = mButton::create(0, audio, this, [this](mButton* b) { onAudio(b); }, true, true);
            audioBtn->setPushed(soundEnabled);
        }
        for (const char* c : {"timeShort_mc", "cardsShort_mc"})
            if (auto k = childOf(info, c)) k->setVisible(false);
        if (display) display->addChild(info);
        // 7. The volume control beside the HUD's sound button.
        if (volControl) {
            auto p = getVolumeControlLocation(info);
            volControl->setPosition(p.x, p.y);
        }
    }
    // 8. The round-1 snack sign.
    snacktype = newClip(snackSignOfRoundOne());
    if (snacktype && display) display->addChild(snacktype);
    // 9. The finish-round banner, hidden.
    finishRound = newClip(isPhone ? "stopPTDPH" : "stopPTD");
    if (finishRound) {
        auto inner = clipChild(finishRound, "stopTutA_mc");
        localizeText(dynamic_cast<rt::TextField*>(childOf(childOf(inner, "stopTut_mc"), "body_txt").get()),
                     "doneearly_txt");
        if (useDualArtwork || isPhone)
            finishRound->setPosition(0, 0);
        else if (DWIDTH > 760)
            finishRound->setPosition(810, 72);
        else
            finishRound->setPosition(591, 56);
        if (inner) {
            finishRoundController = std::make_shared<movieController>(inner);
            finishRoundController->goTo(std::string("labA"));
        }
        if (auto x = clipChild(finishRound, "stopX_mBtn"))
            finishRoundButton = mButton::create(0, x, this, [this](mButton* b) { onStopRoundEarly(b); });
        finishRound->setVisible(false);
        if (display) display->addChild(finishRound);
    }
    // 10. The pig, new or restored with its weight and look, waits to enter (or stands, restoring).
    makePig();
    changePigSize(true, false, withArguments ? weight : 0, colour, spots);
    if (!restoring) piggie->waitPigEnter();
    // 11. The card table, above the root layer.
    cardArea = newClip(cardTableSymbol());
    if (cardArea) myAddChild(cardArea);
    // 12. The engine.
    std::shared_ptr<fpClient> engine;
    if (withArguments) {
        snacksInBag = bag;
        engine = std::make_shared<fpClient>(roundShell(), "Hogpile", score, weight, round, restoring);
    } else {
        engine = std::make_shared<fpClient>(roundShell(), "Hogpile");
    }
    fp = engine;
    // 13. The board shows.
    showGameElements(true, true);
}

// ---- the end of a game

// The record takes the look the pig on the screen wears (the shell's copy
// of it when the pig is gone), and the weight the engine counted.
void Hogpile::updateFarm() {
    if (currentPigKept) {
        rt::Log::line("farm string: this pig is already on the farm; no second record");
        return;
    }
    currentPigKept = true;
    auto* live = liveEngine();
    const int weight = live ? live->getWeight() : 0;
    std::string repair;
    int colour = piggie ? piggie->pigColor : pigColor;
    int spots = piggie ? piggie->spotSet : spotSet;
    if (colour < 0 || spots < 0) {
        colour = farm::kDefaultPig.clr;
        spots = farm::kDefaultPig.spotset;
    }
    pigsString = farm::appendKeptPig(pigsString, colour, spots, weight, &repair);
    if (!repair.empty()) rt::Log::line("farm string: " + repair);
    // The count and weight the head holds: a pig over 999 lb counts 999,
    // and both stop where their fields end.
    farm::PigCountWeight head;
    if (farm::getPigCountWeight(pigsString, head)) {
        pigCount = head.pigCount;
        totWeight = head.totWeight;
    }
    if (offlineMode) saveOfflineSettings(pigsString);
}

// ---- the HUD's buttons

void Hogpile::enableUIButtons(bool running) {
    bool wanted = !running;
    uiButtonCurrentState = wanted;
    if (!tutorDisabled) {
        if (tutorBtn) tutorBtn->enable(wanted);
        if (mmBtn) mmBtnEnableState = wanted;
    }
    // A guest (no lower-case user name) never gets stats, leaderboard or farm.
    bool named = !m_userNameLc.empty();
    for (auto* b : {&statsBtn, &leadersBtn, &myFarmBtn})
        if (*b) (*b)->enable(wanted && named);
}

rt::Point Hogpile::getVolumeControlLocation(const Clip& hud) {
    rt::Point local = DWIDTH > 760 ? rt::Point{16, 107} : rt::Point{16, 81};
    auto anchor = childOf(hud, "volNull_mc");
    if (!anchor) {
        mTrace(kTraceWarning, "play screen: the HUD has no volNull_mc");
        return hud ? hud->localToGlobal(local) : local;
    }
    return anchor->localToGlobal(local);
}

// ---- the finish-round banner

void Hogpile::showFinishRound() {
    if (!finishRound) return;
    if (!finishRoundArmed) {
        finishRoundArmed = true;
    } else if (!finishRoundPlaying) {
        finishRoundTimer = std::make_unique<mTimer>(2500, false, [this](double) {
            finishRoundTimer.reset();
            if (!finishRound || !finishRound->visible() || !finishRoundController) return;
            finishRoundController->goTo(std::string("labA"));
            finishRoundController->playTo(std::string("labE"));
            finishRoundPlaying = true;
        }, this);
    }
    finishRound->setVisible(true);
}

void Hogpile::hideFinishRound() {
    if (finishRoundController) finishRoundController->goTo(std::string("labA"));
    if (finishRound) finishRound->setVisible(false);
    finishRoundTimer.reset();
    finishRoundPlaying = false;
}

void Hogpile::onStopRoundEarly(mButton*) {
    if (fp) fp->stopRoundEarly();
}

// ---- the snack sign, the background, showing the board

void Hogpile::fixSnackType(const Clip& sign, bool) {
    if (!sign) return;
    if (snacktype && display && snacktype->parent() == display.get()) {
        int at = display->getChildIndex(snacktype.get());
        display->removeChild(snacktype.get());
        display->addChildAt(sign, at);
    } else if (display) {
        display->addChild(sign);
    }
    snacktype = sign;
}

void Hogpile::resetBackground(int round) {
    if (guy) guy->customize(round);
    auto strip = childOf(bg, "bkgnd_wide_mc");
    if (!strip) return;
    double dx = display ? display->x() : 0;
    double width = strip->getBounds(strip.get()).width * strip->scaleX();
    strip->setX(std::max(-148.0 * round - dx, DWIDTH - width));
}

// Devices hide the whole board under a full-screen dialog, the menu or the
// farm, so only what shows is drawn: background, sign, HUD, card table, the
// vendor, the bag while it is out, the pile cards, and the pig when asked.
// Under a dialog that leaves the screen's edges free (the winner's on the
// dual screen) the board stays in sight as one still picture.
void Hogpile::showGameElements(bool show, bool withPig, bool asPicture) {
    if (!isMobile) return;
    dropGamePicture();
    if (!show && asPicture) takeGamePicture();
    for (auto* c : {&bg, &info, &cardArea, &snacktype})
        if (*c) (*c)->setVisible(show);
    if (guy && guy->root()) guy->root()->setVisible(show);
    if (piggie) {
        if (withPig && piggie->root()) piggie->root()->setVisible(show);
        if (piggie->bagischild && piggie->baganim) piggie->baganim->setVisible(show);
    }
    if (auto* live = liveEngine()) live->showHandCards(show);
}

void Hogpile::toggleGameBitmap(bool show) {
    if (gameBitmap) gameBitmap->setVisible(show);
    else if (show) showGameElements(true, true);
}

// What the stage shows of the application now, drawn below everything it holds.
void Hogpile::takeGamePicture() {
    const rt::Stage* s = stage();
    if (!s || s->stageWidth() < 1 || s->stageHeight() < 1) return;
    const rt::Point corner = globalToLocal({0, 0});
    auto pixels = rt::PixelBuffer::create(static_cast<int>(s->stageWidth()), static_cast<int>(s->stageHeight()),
                                          true, 0x00000000);
    rt::drawDisplayObject(*pixels, *this, rt::Matrix::translation(-corner.x, -corner.y), nullptr, true);
    auto picture = std::make_shared<rt::Bitmap>(pixels);
    picture->setPosition(corner.x, corner.y);
    addChildAt(picture, 0);
    gameBitmap = picture;
}

void Hogpile::dropGamePicture() {
    if (gameBitmap && gameBitmap->parent()) gameBitmap->parent()->removeChild(gameBitmap.get());
    gameBitmap.reset();
}

// ---- the tutorial's board and its engine

void Hogpile::beginTutor() {
    if (tutorInProgress) return;
    tutorInProgress = true;
    if (piggie) piggie->cancelOink();
    savedLiveBoard = {fp, display, info, snacktype, cardArea, bg, piggie, guy, snacksInBag, tutorDisabled};
    if (display) display->setVisible(false);
    display = mSprite::make<mCompLayer>(0, std::nullopt, this);
    display->setWidth(DWIDTH);
    display->setHeight(DHEIGHT);
    myAddChild(display);
    bg = myGetClip(getBgName(1));
    if (bg) display->addChild(bg);
    // The tutorial's own vendor behind its HUD; the live one waits aside.
    guy.reset();
    makeVendor();
    info = myGetClip(isPhone ? "uiFPH" : "uiF");
    if (info) {
        localizeHudLabels(info);
        for (const char* c : {"timeShort_mc", "cardsShort_mc", "howToPlay_mBtn", "myStats_mBtn", "leaderboard_mBtn",
                              "farm_mBtn", "audio_mBtn", "fullScreen_mBtn", "mainMenu_mBtn"})
            if (auto k = childOf(info, c)) k->setVisible(false);
        display->addChild(info);
    }
    snacktype = myGetClip(snackSignOfRoundOne());
    if (snacktype) display->addChild(snacktype);
    // The tutorial's own pig: a new small one in the tutorial's colours, at "idle".
    piggie.reset();
    makePig();
    piggie->tutor = {tutorClr, tutorSpot};
    changePigSize(true);
    tutorClr = piggie->tutor.colour;
    tutorSpot = piggie->tutor.spotSet;
    piggie->goTo("idle");
    if (savedLiveBoard.cardArea) savedLiveBoard.cardArea->setVisible(false);
    cardArea = myGetClip(cardTableSymbol());
    if (cardArea) myAddChild(cardArea);
    fp = std::make_shared<fpTutor>(roundShell(), "Hogpile");
}

void Hogpile::endTutor() {
    if (!tutorInProgress) return;
    tutorInProgress = false;
    if (fp) fp->cancelControllers();
    // The end comes from the tutorial's own buttons: its engine stays alive
    // until the next frame, so nothing it is running is dropped under it.
    retiringTutor_ = fp;
    retireTutorTimer_ = std::make_unique<mTimer>(0, false, [this](double) {
        retiringTutor_.reset();
        auto self = std::move(retireTutorTimer_);
    }, this);
    cancelVendor();
    cancelPig();
    removeFromParent(display);
    removeFromParent(cardArea);
    fp = savedLiveBoard.engine;
    display = savedLiveBoard.display;
    info = savedLiveBoard.info;
    snacktype = savedLiveBoard.snacktype;
    cardArea = savedLiveBoard.cardArea;
    bg = savedLiveBoard.bg;
    guy = savedLiveBoard.guy;
    piggie = savedLiveBoard.piggie;
    snacksInBag = savedLiveBoard.snacksInBag;
    // The tutorial pig's teardown may have lifted a lock the live pig holds.
    if (savedLiveBoard.hudLocked) lockHudForPig();
    savedLiveBoard = {};
    if (display) display->setVisible(true);
    if (cardArea) {
        cardArea->setVisible(true);
    } else {
        mTrace(kTraceInfo, "endTutor: no game was running; the first screen comes back");
        if (offlineMode)
            showChoosePlayer(hasSomethingToResume());
        else
            startWelcomeScreen(false);
    }
    showGameElements(true, true);
}

// A relaunch during the tutorial: the live pig and vendor kept aside stop
// for good (no timer, chain or flight of theirs runs on, none calls back)
// and leave their layer; endTutor then finds none to bring back.
void Hogpile::removeSavedLiveBoard() {
    if (auto pig = std::exchange(savedLiveBoard.piggie, nullptr)) {
        pig->teardown();
        removeFromParent(pig->root());
    }
    if (auto vendor = std::exchange(savedLiveBoard.guy, nullptr)) {
        vendor->cancel();
        removeFromParent(vendor->root());
    }
}

void Hogpile::fullCleanup() {
    if (tutorInProgress) endTutor();
    if (auto* live = liveEngine()) live->forceNewGame();
}

void Hogpile::sendBeginGameMessage() {
    if (!conn) return;
    auto m = std::make_shared<netMsg>();
    m->addStringProperty("messageType", "MSG_HOGPILE_BEGINGAME");
    mySendMessage(m);
}

// ---- the round engine's hooks for lifecycle and input

int Hogpile::roundSnackNumberOfEngine(int round) { return fp ? fp->getRoundSnackNumber(round) : 0; }
std::optional<std::string> Hogpile::fpRoundInProgress(bool check) { return fp ? fp->getRoundInProgress(check) : std::nullopt; }
void Hogpile::fpGoForeground() {
    if (fp) fp->goForeground();
}
void Hogpile::fpGoBackground() {
    if (fp) fp->goBackground();
}
void Hogpile::fpOnKey(const std::string& ch) {
    if (fp) fp->onKey(ch);
}
void Hogpile::fpCancelControllers(fpClientBase& engine) { engine.cancelControllers(); }
