#pragma once
// RoundShell: everything a round engine asks of the game around it, in one
// place. The engines never see the application class itself: the shell
// implements this interface over its own board, pig and vendor, and the
// engine tests implement it with a recording double on a small app.
//
// The calls are the board services (texts, art, HUD buttons, the snack
// sign, the background, the finish-round banner, showing and hiding the
// board), the pig's feeding and entrance, the vendor's deal, the sound
// cues, the server's begin-game message, the button registry and the fair.
// The fields the engines read come through accessors; the bag count is the
// one they also write.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mKit/ArtLoader.h"

namespace rt {
class DisplayObject;
class TextField;
}  // namespace rt

class mApp;
class mButton;
class mCompLayer;

class RoundShell {
public:
    using Clip = std::shared_ptr<rt::DisplayObject>;
    // Where the vendor's card landed, in stage coordinates.
    using DealArrival = std::function<void(double x, double y)>;

    virtual ~RoundShell() = default;

    // ---- the application: timers, sprites, capture and focus
    virtual mApp& app() = 0;

    // ---- texts: a key's text into a field (false when there is none; the
    // caller writes its built-in English), a button's caption, a key's text
    virtual bool localizeText(rt::TextField* field, const std::string& key,
                              const std::vector<std::string>& args = {}) = 0;
    virtual void localizeButton(mButton& button, const std::string& key) = 0;
    virtual std::optional<std::string> localizeString(const std::string& key,
                                                      const std::vector<std::string>& args = {}) = 0;

    // ---- art of the main movie: a new instance, or none for a missing symbol
    virtual Clip myGetClip(const std::string& name) = 0;
    virtual SymbolClass myGetClass(const std::string& name) = 0;

    // ---- the board
    virtual mCompLayer* display() = 0;      // the root layer the cards stand on
    virtual Clip info() = 0;                // the HUD
    virtual Clip cardArea() = 0;            // the card table
    virtual void myAddChild(const Clip& clip) = 0;
    virtual void fixSnackType(const Clip& sign, bool redraw) = 0;
    virtual void resetBackground(int round) = 0;
    virtual void enableUIButtons(bool running) = 0;
    // asPicture (hiding only): a picture of the board stays in its place.
    virtual void showGameElements(bool show, bool withPig = false, bool asPicture = false) = 0;
    virtual void showFinishRound() = 0;
    virtual void hideFinishRound() = 0;

    // ---- the pig
    virtual void waitPigEnter() = 0;
    virtual void ensurePigEnter() = 0;
    virtual bool pigIsEntering() = 0;
    virtual bool pigEnterAnimating() = 0;
    virtual bool pigEnteringDoggie() = 0;
    virtual bool waitingSnack() = 0;
    virtual void changePigSize(bool newPig) = 0;
    virtual void setSnacksInBagNumber() = 0;
    virtual void newRound() = 0;
    virtual bool wantsExtraSnacks(int nextQuota) = 0;
    virtual void eatExtraSnacks(int nextQuota) = 0;
    virtual void putBagAway() = 0;
    virtual void hideDoggy() = 0;
    virtual void givePigSnack(int bagCount, int snacks) = 0;
    virtual void lookAtBoard() = 0;
    virtual void blink() = 0;
    virtual void doOink() = 0;
    virtual void gameIdleAnim() = 0;

    // ---- the vendor (hasVendor false: the play screen has none)
    virtual bool hasVendor() = 0;
    virtual void vendorDealCard(const Clip& card, DealArrival arrival) = 0;
    virtual void vendorCanBlink(bool on) = 0;

    // ---- sound cues: a play id, or -1
    virtual int playCue(const std::string& cue) = 0;
    virtual void stopCue(int id) = 0;

    // ---- server, buttons, fair
    virtual void sendBeginGameMessage() = 0;
    virtual void markButton(const Clip& clip, const std::shared_ptr<mButton>& button) = 0;
    virtual void cleanupButtons(const Clip& clip) = 0;
    virtual int getLocation() = 0;
    virtual int farmPigCount() = 0;
    // A game is over: its score and length in whole seconds.
    virtual void gameOver(long long score, int seconds) = 0;

    // ==== the end of a round and of a game, the winner dialog ====
    // Reports (beside the progress point below): the game-over message
    // (score, pig kept, weight), the score to the host page, and the kept
    // pig appended to the farm.
    virtual void sendGameOverMessage(long long score, bool keeper, int weight) = 0;
    virtual void submitScore() = 0;
    virtual void updateFarm() = 0;
    // The player's keeper and runaway counts (the engine raises them).
    virtual int& wins() = 0;
    virtual int& losses() = 0;
    // The pig's run-away animation; done follows its end.
    virtual void pigRunAway(std::function<void()> done) = 0;
    // The first-name entry for a player who never chose a name; done
    // follows when the name is chosen or the entry cancelled.
    virtual bool isUsingDefaultName() = 0;
    virtual void showChangeFarmerName(std::function<void()> done) = 0;
    // An ad between games: next follows its end (at once without one).
    virtual bool needsAd() = 0;
    virtual void startAd(std::function<void()> next) = 0;
    // The farm screen (reason "Keeper" after a kept pig, else empty), the
    // fairs, the map, the leaderboard and the in-game menu.
    virtual void onShowFarm(const std::string& reason) = 0;
    virtual bool checkNewLocation() = 0;
    virtual bool checkSwitchLocation() = 0;
    virtual bool checkForNewFeature() = 0;
    virtual int maxMapLocation() = 0;
    virtual void setLocation(int fair) = 0;
    virtual void showMap(std::function<void()> dismissed) = 0;
    virtual void onLeaders() = 0;
    virtual void goMenu() = 0;
    // The kept pig's portrait into the winner dialog's holders.
    virtual void attachPigFace(const Clip& dialog) = 0;
    // The player has a user name (an online guest has none).
    virtual bool hasUserName() = 0;
    // Touch devices without dual-screen art show the winner dialog as a
    // picture while it enters; the engine clears the flag for good when a
    // nest has no place for the picture.
    virtual bool& flattenRoundDlg() = 0;
    // The same devices show the play-the-dealer dialog's body as a picture
    // while its nest enters.
    virtual bool flattenPlayDealer() = 0;
    // ==== end the end of a round ====

    // ==== the tutorial ====
    // The tutorial engine is done: the shell cancels it and brings the game
    // (or the first screen) back. The engine may be dropped before this
    // returns is never assumed: the shell keeps it alive to the next frame.
    virtual void endTutor() {}
    // ==== end the tutorial ====

    // ---- fields the engines read (and the bag count, which they write)
    virtual int& snacksInBag() = 0;
    virtual std::string lang() = 0;
    virtual bool isPhone() = 0;
    virtual bool useDualArtwork() = 0;
    virtual std::string interClass() = 0;
    virtual bool currentlyActivated() = 0;
    // The pig's looks for a saved round's head (colour 0..7, spot set 0..2);
    // a value outside them writes none.
    virtual int pigColor() { return -1; }
    virtual int spotSet() { return -1; }
    // A round that does not end the game is over: the progress point of
    // the next round (its 0-based index), kept by the shell.
    virtual void setProgressPoint(long long score, int weight, int nextRound, int bag) {
        (void)score, (void)weight, (void)nextRound, (void)bag;
    }
};
