#pragma once
// Hogpile: the game's main application class. The runtime makes exactly one,
// as the root of the display, and it lives for the whole run.
//
// The class is big by nature: every screen, the round engines and the farm
// code call back on it. Its body is split by concern; each block below
// names the source file that holds its bodies, and each concern's own
// classes live in a folder of their own under src/shell/.
//
// Start-up (see docs/shell.md): the constructor detects the platform, the
// screen and the layout; the framework's load timer runs doInit, which
// starts the main art; artIsLoaded starts the string file; onLocalizerLoaded
// runs doInit2 (unless a sound facade exists) and starts the farm art;
// doInit2 waits for a page ad on a web page; doInit3 makes the sound facade,
// decides between online and offline play and hands over to the first
// screen. Everything runs on the runtime's one thread.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "farm/FarmString.h"
#include "mKit/ArtLoader.h"
#include "mKit/mApp.h"
#include "mKit/mTimer.h"
#include "platform/core/Capabilities.h"
#include "platform/core/Geometry.h"
#include "platform/core/EventDispatcher.h"
#include "shell/buttons/ButtonRegistry.h"
#include "platform/services/Value.h"
#include "shell/language/StartupStringFile.h"
#include "shell/players/LeaderBoard.h"
#include "shell/settings/SettingsStore.h"

namespace pugi { class xml_node; }

namespace rt {
class DisplayObject;
class Event;
class TextField;
}  // namespace rt

class ReelLoader;
class AppImageLoader;
class Localizer;
class mButton;
class mSprite;
class mBitmap;
class txtSpr;
// Classes other concerns and later issues build; held by shared_ptr, so an
// incomplete type is enough here.
class hpAudio;
class volumeSlider;
class chatHandler;
class wrapperHandler;
class MSNZone;
class CrossPromoMine;
class AdColony;
class SimpleConnection;
class netMsg;
class fpClientBase;
class fpClient;
class RoundShell;
class piggyHost;
class playerGetter;
class playerGetterCallbackHandler;
class movieController;
class mCompLayer;
class vendorGuy;
class vendorHost;
class piggy;
class farmHost;
class farmScreens;
namespace mainart {
class MainArtFactory;
}

class Hogpile : public mApp {
public:
    // An instance of an art symbol.
    using Clip = std::shared_ptr<rt::DisplayObject>;

    Hogpile();
    ~Hogpile() override;
    Hogpile(const Hogpile&) = delete;
    Hogpile& operator=(const Hogpile&) = delete;

    // Installs what the shell needs of the modules above the framework (the
    // remote file loader, the art movie loader, the debug overlay) into the
    // current services context. The entry point and the test fixture call it
    // before launching the application.
    static void installServices();

    // ================= shared fields: fixed values and switches =================
    std::string lang = "en";
    bool multiLang = true;
    bool allowOffline = true;
    int debug = 0;
    std::string defaultPlayerName = "Farmer";
    int maxStoredLeaders = 50;
    double lastVolume = 0.7;
    std::string interClass = "inter";
    bool flattenGameAtEOR = true;
    bool flattenRoundDlg = false, flattenPlayDealer = false;
    bool flattenBirdsEye = false, nopigfilter = false, noguyfilter = false;
    bool showpig = true, showguy = true;
    bool nopig = false, noguy = false, nocolor = false, nosnack = false;

    // ================= shared fields: platform and layout =================
    bool isPhone = false;
    bool useDualArtwork = false;
    bool useLargeArtwork = false;
    bool supportsFullScreenScaled = true;
    bool useFullScreenScaled = true;
    std::optional<std::string> macOSVersion;
    bool currentlyActivated = true;
    std::shared_ptr<mSprite> splashBm;
    std::optional<std::vector<std::shared_ptr<mSprite>>> bars;
    bool nativeWindowResizeSet = false;

    // ================= shared fields: mode, loaders and owned objects =================
    bool offlineMode = false;
    bool artAvailable = false;
    unsigned artLoadTimeStart = 0;
    std::shared_ptr<Localizer> loc;
    bool locLoaded = false;
    std::shared_ptr<Localizer> locT;
    std::shared_ptr<ReelLoader> xx_artLoader;
    std::shared_ptr<ReelLoader> farmLoader;
    Clip farmReel;
    std::shared_ptr<hpAudio> sound;
    Clip volControl;
    int volTrackSize = 0;
    std::shared_ptr<chatHandler> chatter;
    std::shared_ptr<wrapperHandler> wrapperH;
    std::shared_ptr<CrossPromoMine> xpromo;
    std::shared_ptr<AdColony> ac;
    std::function<void()> endOfAdFunc;
    std::shared_ptr<SimpleConnection> conn;
    Clip sysDlgMc;

    // ================= shared fields: player state =================
    std::string pigsString = farm::kNewFarm;
    int pigCount = 0, totWeight = 0;
    int wins = 0, losses = 0, bestScore = 0;
    bool soundEnabled = true;
    int chatLevel = 0;
    int currentLocation = 0, savedMaxLocation = 0, gamesAtCurrentLocation = 0;
    int pigColor = -1;
    int spotSet = 0;
    int snacksInBag = 0;
    // The award-tone counter of the pig code: the next award cue "sn1".."sn21".
    int nextAwardTone = 1;

    // ================= shared fields: screens and the play screen =================
    Clip welc;
    Clip menuScreen;
    std::shared_ptr<mButton> playNow, tutorMe, farmButton, welcomeScreenSoundButton, changePlayer, quitButton,
        fullScreenButton, statsBtn, leadersBtn, resumeBtn, newPigBtn;
    std::shared_ptr<fpClientBase> fp;
    Clip info, cardArea, snacktype, bg;
    std::shared_ptr<vendorGuy> guy;
    std::shared_ptr<piggy> piggie;

    // ================= start-up chain (HogpileStartup.cpp) =================
    void doInit() override;
    void artProgress(int loaded, int total);
    void artIsLoaded(Clip root);
    void pretendArtIsLoaded(double time);
    bool isArtAvailable() const { return artAvailable; }
    void doInit2();
    void waitForFirstAd(double time);
    void doInit3();
    // Round engine's snack number for a round; 0 without a round engine.
    int getRoundSnackNumber(int round);
    // True when the text holds nothing but white space.
    static bool isAllWhiteSpace(const std::string& text);
    void onMouseOut() override;
    // The hand-over to the first offline screen (the splash sequence on a
    // computer, the player screen on a device).
    void handOverOffline();
    // The message shown instead of a blank window when the main art failed.
    std::shared_ptr<txtSpr> artFailureMessage;
    // The start-up steps in the order they ran ("doInit", "artIsLoaded",
    // "onLocalizerLoaded", "doInit2", "doInit3", "handOver", "loadFarmArt",
    // "farmIsLoaded"),
    // for the debug overlay and the tests.
    std::vector<std::string> startupSteps;
    bool handedOver() const { return handedOver_; }
    // Whether the main art's root came (artAvailable is set either way).
    bool mainArtLoaded() const { return mainArtLoaded_; }
    // The stage size of a device profile in the game binary and the tests:
    // the dual-screen tablet's stage is 1024 x 912, every other stays at the
    // runtime's 760 x 540.
    static std::pair<int, int> stageSizeFor(rt::DeviceProfile profile);
    // ==== end start-up chain ====

    // ==== settings (HogpileSettings.cpp; the document classes in settings/) ====
    // Everything kept between runs lives in one settings object, read once
    // (the constructor on installed applications, fixVolume in doInit on a
    // web page) and written back whole after every change: to the page
    // wrapper's preferences while `wrapperH` exists, else to the local store.
    // The settings object: null until the first read, then an object.
    rt::Value currentSettingsObject;
    // Key suffixes of the per-player round records.
    std::string ripName = "roundInProgressX";
    std::string lrcName = "lastRoundCompletedX";
    // The settings object, read on the first call; never null.
    rt::Value& getSettingsData();
    // Writes the document of the given object (always the cached one). False,
    // with a log line, when the route refused it; the next save writes the
    // whole document again.
    bool saveSettingsData(const rt::Value& settings);
    // False while the last save was refused.
    bool settingsSaved() const { return !settingsUnsaved_; }
    // Whether the settings go to the page wrapper's preferences: while
    // `wrapperH` exists.
    virtual bool settingsInPageWrapper() const { return static_cast<bool>(wrapperH); }
    static std::string settingsAsXML(const rt::Value& settings);
    static std::string encodeXMLObject(const rt::Value& record);
    // The settings object of a document; an empty object (with a log line)
    // for a text that is no settings document.
    static rt::Value settingsFromXML(const std::string& text);
    static rt::Value decodeArray(const pugi::xml_node& array);
    // A player's key prefix, and the name it was made from.
    static std::string fixNameForXML(const std::string& name);
    static std::string unfixNameForXML(const std::string& prefix);
    // A stored global setting as text ("true"/"false" for flags); none when
    // absent.
    std::optional<std::string> savedSetting(const std::string& key);
    // Applies the saved volume (without saving it again).
    void fixVolume();
    void saveVolume();
    void saveLanguage();
    void saveFullScreenMode(bool on);
    // Loads the sound state, the volume and the current player's state; with
    // keepName the player chosen already stays.
    void getOfflineSettings(bool keepName = false);
    // Stores the offline state, or with a farm string only that farm.
    void saveOfflineSettings(const std::optional<std::string>& farm = std::nullopt);
    int getGamesAtLocation();
    void setGamesAtLocation(int count);
    void resetAllSettings();
    void removeAllSettings();
    // The per-player keys: the player's prefix and a suffix (the current
    // player by default).
    std::string playerSettingsKey(const std::string& suffix, const std::optional<std::string>& player = std::nullopt);
    // A per-player record ("roundInProgressX", "lastRoundCompletedX"): present
    // only as a non-empty text.
    std::optional<std::string> playerRecord(const std::string& suffix,
                                            const std::optional<std::string>& player = std::nullopt);
    // Stores a per-player record of the current player and saves; the empty
    // text clears it.
    void setPlayerRecord(const std::string& suffix, const std::string& record);

    // Holds the saves of one action so that they reach the store in one
    // flush: while a hold lives, saveSettingsData only notes the change; the
    // last hold to end writes the whole document once. A kill in between
    // leaves the store as it was before the action.
    class SaveHold {
    public:
        explicit SaveHold(Hogpile& h) : h_(&h) { ++h.saveHolds_; }
        SaveHold(SaveHold&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
        SaveHold(const SaveHold&) = delete;
        SaveHold& operator=(const SaveHold&) = delete;
        SaveHold& operator=(SaveHold&&) = delete;
        ~SaveHold() {
            if (h_) h_->endSaveHold();
        }

    private:
        Hogpile* h_;
    };
    [[nodiscard]] SaveHold holdSaves() { return SaveHold(*this); }

private:
    // A present (non-null) setting, or nullptr.
    const rt::Value* presentSetting(const std::string& key);
    hpsettings::SettingsStore settingsStore_;
    bool settingsUnsaved_ = false;
    // The page wrapper's preferences could not be read: this run writes
    // nothing over them.
    bool wrapperPrefsUnread_ = false;
    void endSaveHold();
    int saveHolds_ = 0;
    bool savePending_ = false;

public:
    // ==== end settings ====

    // ==== player profiles (HogpileProfiles.cpp; the rules and the dialog in players/) ====
    // Offline, any number of local players share the device, each with its
    // own keys: the escaped name plus a suffix (playerSettingsKey). What
    // belongs to a player moves with it on a rename.
    static const std::vector<std::string>& playerKeySuffixes();
    // The player-list dialog's handler (players/playerGetterCallbackHandler.h),
    // answered by the operations below.
    playerGetterCallbackHandler& playerHandler();
    std::string getPreviousPlayer();
    std::vector<std::string> getPlayerList() { return getPlayerListReal(true); }
    // The saved list unescaped (duplicates and empty names repaired, with a
    // log line); without a saved list, "Farmer" alone or nothing.
    std::vector<std::string> getPlayerListReal(bool withDefault);
    static void fixPlayerList(std::vector<std::string>& names, bool toStore);
    void setPlayerList(const std::vector<std::string>& names);
    // Renames a player; everything kept under its keys moves with it, in
    // one flush. A pending prompt ends with the new name as the player.
    void renamePlayer(const std::string& oldName, const std::string& newName);
    void renameCancelled();
    // Drops a player's farm, best score and runaway count.
    void removePlayerStats(const std::string& name);
    // Switches to the chosen player (none: the dialog closed without one).
    void playerNameSelected(const std::optional<std::string>& name);
    // Offline, while no name was ever chosen, kept or confirmed.
    bool isUsingDefaultName();
    // Opens the dialog for the first name (mode 2) or a rename (mode 1);
    // `done` runs once when the box ends, by a name or a cancel.
    void showChangeFarmerName(std::function<void()> done);
    void askPlayerRename(std::function<void()> done);
    // Offers an offline game to the local top 50; true when it entered.
    bool checkHighScore(long long score, bool keptPig, int weight);
    // The stored leaderboard (in order and within the limit), or an empty list.
    rt::Value getHighScores();
    // The game server's farm update and game end, in their offline forms:
    // the farm stored for the player; the best score raised, the game
    // offered to the top 50 and the offline state stored.
    void sendSetFarm(const std::string& farmText);
    void sendGameOverMessage(long long score, bool keptPig, int weight);
    // A game's end holds its saves from gameOver to sendGameOverMessage (or
    // to the end of that frame), so the cleared records, the farm, the
    // scores and the leaderboard reach the store together.
    void holdGameEndSaves();
    void releaseGameEndSaves();
    // The open dialog and the pending prompt's callback.
    std::shared_ptr<playerGetter> playerLister;
    std::function<void()> playerRenameCallback;
    // Opens the dialog in a mode; the keyboard rule and offsets as the shell
    // gives them. Answers whether one opened.
    bool openPlayerGetter(int mode, std::function<void()> done, int renameOffset = 0);
    // Repairs a farm whose fair code is no letter (a log line): the code
    // becomes the first fair's, every pig record stays. True when repaired.
    bool repairFarmCode();

    // Whether the player chosen last has a round or a progress point to
    // resume (the player screen shown for it offers Resume).
    bool newPlayerCanResume = false;
    // The in-game menu under a switch of player goes, and the screens are
    // torn down for the player screen (the player screen rebuilds itself).
    void showScreensForNewPlayer();

private:
    void endPendingPrompt();
    void forgetPlayerLister();
    std::shared_ptr<playerGetter> retiredLister_;
    std::unique_ptr<mTimer> listerRelease_;
    void movePlayerKeys(const std::string& oldName, const std::string& newName);
    void keepNameAsChosen(const std::string& name);
    std::shared_ptr<playerGetterCallbackHandler> playerHandler_;
    bool currentPlayerRemoved_ = false;
    std::optional<SaveHold> gameEndHold_;
    std::unique_ptr<mTimer> gameEndFlush_;

public:
    // ==== end player profiles ====

    // ==== language (HogpileLanguage.cpp; the rules in language/) ====
    // The start-up language choice of an installed application: the
    // system's preferred languages, then the saved "language"
    // (language/LanguageChoice.h). A device without a list of languages
    // keeps English and offers no language button.
    void setLanguage();
    // Step A on a Linux computer: the same choice as on the other computers,
    // so that the system language and a player's saved choice count there
    // too (a Linux computer has no page to pass "lang"). The saved language
    // is applied when the string file is chosen: by then a page wrapper,
    // which may hold the settings, exists, and the settings are read from
    // where they live.
    void linuxLanguage();
    // Applies the host parameter "lang" (web pages and devices).
    void applyLangParameter();
    // The string file for the current language and platform, and its host
    // (language/StartupStringFile.h); a refused "localizerFileName" or
    // "webhost" is logged and the default takes its place.
    using StringFileChoice = StartupStringFile::Source;
    StringFileChoice chooseStringFile();
    // Text lookups; none or false while no string file is loaded or the key
    // is missing. Without arguments the stored text comes unchanged; with
    // them only the first "{0}" and "{1}" are filled (further arguments are
    // ignored). localizeText and localizeButton write html: their arguments
    // come from outside (player names, scores) and are escaped, while the
    // string file's own markup stays.
    std::optional<std::string> localizeString(const std::string& key, const std::vector<std::string>& args = {});
    bool localizeButton(mButton* button, const std::string& key, const std::vector<std::string>& args = {});
    bool localizeText(rt::TextField* field, const std::string& key, const std::vector<std::string>& args = {});
    // A Linux computer's saved language, still to be applied.
    bool savedLanguagePending_ = false;
    // ==== end language ====

    // ==== text widgets (HogpileWidgets.cpp; the classes in widgets/) ====
    // A padded text box (txtSpr) of the given text in the default look, for
    // the chain's own messages; the caller adds it.
    std::shared_ptr<txtSpr> makeTextBox(const std::string& text);
    // ==== end text widgets ====

    // ==== layout (HogpileLayout.cpp) ====
    // The main art edition for the layout (sets useLargeArtwork for the
    // large one) and the farm art edition for the stage width.
    std::string mainArtFile();
    std::string farmArtFile() const;
    // The layout shift of the current layout: where the root layer sits and
    // how far myAddChild moves every screen.
    rt::Point layoutOffset() const;
    void placeRootLayer();
    void buildBars(int extraWidth, int extraHeight, int acrossLength = 0, int downLength = 0,
                   uint32_t colour = 0x000000);
    void cleanupBars();
    void moveBarsUp();
    void myAddChild(const std::shared_ptr<rt::DisplayObject>& object);
    void onWrapperResized();
    void onFullscreenChange(rt::Event& event);
    // ==== end layout ====

    // ==== sound (HogpileSound.cpp; the classes in sound/) ====
    // Makes the sound facade into `sound` unless one exists.
    void createSound();
    // Registers a sound symbol of an art movie (the main art by default)
    // under a cue name (the symbol's own name by default); a missing symbol
    // or one that is no sound is skipped with the trace "bad sound".
    // Nothing while no sound facade exists.
    void preloadSound(const std::string& symbol, const std::string& cue = "", ReelLoader* loader = nullptr);
    // Preloads the main art's 64 cues in their order.
    void preloadSounds();
    // The sound on/off switch of every sound toggle. Called by a toggle,
    // the new state is its pushed state; called by code (no button), the
    // given state. Either way every sound toggle that exists follows.
    void onAudio(mButton* button, bool on = true);
    // The volume from a level 0..1 (the slider's linear position); with the
    // save flag a level other than 0 is remembered and saved, and the host
    // page is told "soundVolume" in percent.
    void setVolume(double level, bool save = false);
    // The same from a slider value: level = value / track length.
    void setVolumeNumeric(int value, int trackLength, bool save = false);
    // The slider value of the current level: 0 while sound is off.
    int getVolumeNumeric(int trackLength) const;
    // The gain of a level: 10^((level - 1) * ATTENUATIONDB / 10), 0 for 0.
    static double attenuateVolume(double level);
    static constexpr double ATTENUATIONDB = 13;
    // Shows the volume slider while the pointer rests on a sound control
    // and takes it away when it leaves.
    bool onMoveMouse(int stageX, int stageY) override;
    // The slider's report: only a release acts.
    void onVolSlider(int value, bool released);
    std::shared_ptr<volumeSlider> volSlider;
    // The sound toggles of the play screen's HUD, the bird's-eye view and
    // the farm screen (the welcome and menu screens' is
    // welcomeScreenSoundButton); each pushed while sound is on.
    std::shared_ptr<mButton> audioBtn, beAudioBtn, fAudioBtn;
    // ==== end sound ====

    // ==== lifecycle (HogpileLifecycle.cpp) ====
    // Deactivation silences the sound. A device also saves the round in
    // progress, goes to the menu from a round in play (else the engine goes
    // to the background) and all but stops its frames; offline on a
    // computer a round in play goes to the menu.
    static constexpr double kBackgroundFrameRate = 0.01;
    static constexpr double kForegroundFrameRate = 24;
    // A round engine exists and a round is in play (it gives a snapshot).
    bool roundInPlay();
    void onActivate(rt::Event& event);
    void onDeActivate(rt::Event& event);
    // Refuses the upside-down and the default orientation; the two rotated
    // ones (landscape) are allowed.
    void onOrientationChanging(rt::Event& event);
    // Opened again with arguments: changes nothing.
    void onBrowserInvoke(rt::Event& event);
    // The cross promotion's callbacks: nothing to do.
    void readyForCrossPromoAd(bool ready);
    void onCrossPromoDone();
    // The debug panels, made only while none exist.
    void createStatsPanels() override;
    // A finished game (the live engine, as its last dialog opens): the
    // round-recovery records go, score and length wait for submitScore.
    void gameOver(int score, int seconds);
    // Reports the waiting score to the host page ("appletEvent",
    // "leaderboardscore"), once per game; nothing off a page.
    void submitScore();
    int lastLeaderBoardScore = -1;  // -1: no score waits
    int lastGameSeconds = 0;
    // Tears the play screen down for the player screens, in order; every
    // step ignores errors and absent objects. keepMenu leaves the in-game
    // menu on screen.
    void cleanupForRelaunch(bool keepMenu = false);
    // Runs one teardown step; an error is traced and dropped.
    void ignoringErrors(const char* step, const std::function<void()>& fn);
    // Disposes a screen's registered buttons, removes it and forgets it.
    void removeScreenForRelaunch(Clip& screen, const char* step);
    // ==== end lifecycle ====

    // ==== input (HogpileInput.cpp) ====
    // The back key of a device: aboutToExit, then the program ends at once.
    void handleNativeKeys(rt::Event& event);
    // Keys go to the player-list dialog (on a page) or the round engine;
    // Ctrl+F and Ctrl+Y switch full screen; Escape is kept from leaving the
    // installed application's full screen. Always handled.
    bool onKeyPress(const std::string& ch, unsigned charCode, unsigned keyCode, rt::KeyboardEvent& event) override;
    // A held Escape is kept from leaving full screen too.
    bool onKeyRepeat(const std::string& ch, unsigned charCode, unsigned keyCode, rt::KeyboardEvent& event) override;
    bool onKeyChar(const std::string& ch) override;
    // Both skip to the next splash picture while one shows (then handled).
    bool onKeyRelease(const std::string& ch, unsigned charCode, unsigned keyCode, rt::KeyboardEvent& event) override;
    bool onLButtonUp(int stageX, int stageY) override;
    // A press no control took: closes the language menu, or pans the
    // bird's-eye view, or plays "InvalidMove".
    bool onLButtonDown(int stageX, int stageY) override;
    // The framework's own disposal, then the banner and barker timers.
    void dispose() override;
    // Ctrl+F (scaled) and Ctrl+Y (unscaled): leave full screen, or enter it;
    // the mode is saved, and Ctrl+F always, Ctrl+Y on entering, tells the
    // page wrapper which full screen it is.
    void fullScreenKey(bool scaled);
    bool keepsFullScreenFromEscape(unsigned charCode, rt::KeyboardEvent& event);
    bool skipSplashOnRelease();
    // ==== end input ====

    // ==== ads and buttons (HogpileAds.cpp; the registry in buttons/) ====
    // An ad is due: the ad wrapper exists and says so.
    bool needsAd();
    // Shows an ad (the wrapper's, else the host page's) and then runs next;
    // runs next at once where neither applies.
    void startAd(std::function<void()> next);
    // The wait for the page's ad: asks "isAdUp" again while it answers yes;
    // on no, no answer or a failed call (or past the limit) it resumes the
    // application where startAd paused it and runs endOfAdFunc once.
    void waitForAd(double time);
    // The ad wrapper's completion: runs endOfAdFunc once.
    void onAdColonyAdComplete();
    static constexpr double kPageAdFirstCheckMs = 500;
    static constexpr double kPageAdRecheckMs = 1000;
    static constexpr double kPageAdWaitLimitMs = 120000;
    // A page script's answer read as a condition (the script's own rule).
    static bool isTrueAnswer(const rt::Value& answer);
    // Registers the button under the dialog clip; a button stands in one
    // list only ("button marked twice!").
    void markButton(rt::DisplayObject* clip, const std::shared_ptr<mButton>& button);
    // Disposes the clip's registered buttons and forgets its list.
    void cleanupButtons(rt::DisplayObject* clip);
    // The registry, made with the first registration.
    std::optional<ButtonRegistry> buttonHolder;
    std::unique_ptr<mTimer> adWaitTimer;
    std::optional<double> adWaitStartedAt;
    bool adPausedApp = false;
    // The one timer of the page-ad waits: `step` runs after ms (the ad's
    // wait by default; the start-up's first look at the page's ad).
    void armAdWait(double ms, void (Hogpile::*step)(double) = &Hogpile::waitForAd);
    void runEndOfAdFunc();
    // ==== end ads and buttons ====

    // ==== farm start-up and shell services (HogpileFarmStart.cpp) ====
    void onLocalizerLoaded(bool ok);
    void farmIsLoaded(Clip root);
    bool hasFarmArt() const { return static_cast<bool>(farmReel); }
    // Symbols of the main art and of the farm art, by name; none when the
    // art is missing or has no such symbol. A main-art symbol, made by
    // myGetClip or by the class myGetClass gives, registers its keyed text
    // fields with the string-table component (mainart::MainArtFactory);
    // that changes no text on screen.
    SymbolClass myGetClass(const std::string& name);
    Clip myGetClip(const std::string& name);
    SymbolClass myGetFarmClass(const std::string& name);
    Clip myGetFarmClip(const std::string& name);
    Clip getArtAsset(const std::string& name);
    // The main-art symbol getArtAsset makes for a requested name.
    std::string artAssetName(const std::string& name) const;
    double getKeyboardScale() const;
    void retryConnect(mButton* button);
    void mySendMessage(const std::shared_ptr<netMsg>& message, bool echo = false);
    void addPlayerToChatList(const std::string& name, const std::string& avatar, bool ownEntry);
    void removePlayerFromChatList(const std::optional<std::string>& name);
    void startBarkerTimer();
    // The factory over the loaded main art (made again when the movie
    // changes); null without the movie.
    std::shared_ptr<mainart::MainArtFactory> mainArtFactory();
    std::shared_ptr<mainart::MainArtFactory> mainArt_;
    // The same over the loaded farm art, with the farm's tables and root.
    std::shared_ptr<mainart::MainArtFactory> farmArtFactory();
    std::shared_ptr<mainart::MainArtFactory> farmArt_;
    bool chatConnected = false;
    std::optional<std::set<std::string>> chatListPlayers;
    std::unique_ptr<mTimer> barkerTimer;
    // The chat pane's queue while the pane has not answered (a pane call and
    // its arguments, in order).
    struct ChatEvent {
        std::string call;
        rt::ValueList args;
    };
    // Holds a pane call until the pane answers (the chat pane sends them).
    void addChatEvent(const std::string& call, const rt::ValueList& args);
    std::vector<ChatEvent> chatEvents;
    // ==== end farm start-up ====

    // ==== fairs and the map (HogpileFairs.cpp, HogpileMap.cpp) ====
    // Four county fairs, 0 to 3. The farm's total weight qualifies for the
    // higher ones; the farm string's first letter holds the current fair and
    // the highest reached (farm::locationOf / farm::locationLetter), and
    // setLocation is the one writer of that letter. After a number of kept
    // pigs at one fair the player moves on (gamesAtCurrentLocation, stored
    // per player as "gamesAtLocation").
    static constexpr int kFairCount = 4;
    // The weight a farm must pass for fairs 1, 2 and 3.
    static constexpr int kFairWeights[kFairCount - 1] = {2000, 10000, 50000};
    // Kept-pig games before moving on: at the highest qualifying fair, and
    // at a lower one.
    static constexpr int kGamesAtTopFair = 5, kGamesAtLowerFair = 3;
    // The built-in fair names, where "fairName<n>" is missing.
    static const std::vector<std::string> cfNames;
    // The highest fair the farm's weight qualifies for, 0 to 3.
    int maxMapLocation();
    // The highest fair a total weight qualifies for (strictly above each weight).
    static int qualifyingFair(int totalWeight);
    // True when the farm qualifies for a fair higher than any reached.
    bool checkNewLocation();
    // Counts a kept-pig game at the current fair (and stores the count);
    // true when it is time to move on. Nothing counts while only fair 0
    // qualifies.
    bool checkSwitchLocation();
    // Moves to a fair: false, changing nothing, when the farm does not
    // qualify for it. The counter starts again, the letter is written and
    // the farm goes out (sendSetFarm); the play screen's background follows.
    bool setLocation(int fair);
    // Decodes the letter into currentLocation and savedMaxLocation; runs
    // whenever pigsString is replaced. A letter of no pair reads as fair 0
    // (a trace unless it is the new farm's "T").
    void findCurrentLocation();
    // The fair's name: the string file's "fairName<n>", else the built-in.
    std::string fairName(int fair);
    // The map: shown over everything, announcing the highest qualifying
    // fair; `dismissed` runs once, when Continue closes it. A second call
    // while it is shown does nothing.
    void showMap(std::function<void()> dismissed = nullptr);
    void dismissMap(mButton* button = nullptr);
    // The county markers' handler: the markers take no mouse, so nothing.
    void onClickMap(mButton* button = nullptr);
    bool mapShown() const { return static_cast<bool>(theMap); }
    Clip theMap;
    std::vector<std::shared_ptr<mButton>> mapButtons;
    std::function<void()> postMapFunc;

private:
    // Swaps the play screen's background for the fair's, when it differs.
    void showFairBackground(int fair);
    // Takes the map down: its buttons, the clip and the music it started.
    void takeDownMap();
    // Whether the map started the farm music (it stops only its own loop).
    bool mapStartedMusic_ = false;

public:
    // ==== end fairs and the map ====

    // ==== server session (HogpileSession.cpp, docs/net.md) ====
    // Closes and forgets the connection; nothing is notified.
    void closeConnection();
    // Every notification and server message of the connection.
    void onNetEvent(const std::shared_ptr<netMsg>& message);
    // The lost-connection dialog, with Retry.
    void showDiscoMsg();
    // The system dialog with an html text; with a button text, a button
    // that runs the callback once (genCallB).
    void doSysMsg(const std::string& html, const std::optional<std::string>& buttonText = std::nullopt,
                  std::function<void()> callback = nullptr);
    void genCallB(mButton* button);
    // The login, sent on "connected".
    void sendLogin();
    // The player info that ends the login, and a server error.
    void onPlayerInfo(const netMsg& info);
    void onServerError(const netMsg& error);
    // The cause the lost-connection dialog shows: unset when a connection
    // starts, then the first failure's text, or the server's last error.
    std::optional<std::string> lastErrorText;
    std::string myAvatarString = "loading...";
    std::function<void()> sysCallBk;
    // Set once the player info started the welcome music.
    bool introLoopStarted = false;
    // The port of the last connect (from the range).
    int lastProxyPort = 0;
    // ==== end server session ====

    // ==== chat pane (HogpileChat.cpp, chat/chatHandler; docs/shell.md) ====
    // The pane beside the game on the host page: the game calls the pane's
    // operations on m_chatDestination, the pane calls chatter's on
    // m_chatSource. Calls that arise before the pane answered a poll are held
    // (chatEvents) or dropped, by kind; the successful poll replays them.
    //
    // One poll: "setChatDestination" with the source name. It counts only on
    // the listener's "delivered" status (a hand-over alone proves nothing);
    // any other outcome polls again after kChatPollRetryMs, so held calls
    // are never replayed into a channel nobody listens on.
    static constexpr double kChatPollRetryMs = 1000.0;
    void pollChat(double time = 0);
    // Replays the held calls in order and drops the queue.
    void processChatEvents();
    // A pane call: out at once while the pane is connected; otherwise held
    // (holds) or dropped, and nothing without a destination.
    void callChatPane(const std::string& call, const rt::ValueList& args, bool holds = true);
    // What the pane asks of the game (through chatter); each sends its
    // server message while a connection object exists. sendChat sends
    // m_userName, whatever name the pane gave.
    void sendChat(const std::string& name, const std::string& text);
    void setChatLevel(const std::string& level);
    void sendAbuseReport(const std::string& email, const std::string& comment);
    // The server messages that reach the pane (and the type-3 overlay);
    // false for a kind that is not the pane's.
    bool onChatServerMessage(const std::string& kind, const netMsg& message);
    // The text (plain, shown as written) in a dark red box in the middle of
    // the design area for the given time; several may be up at once.
    void showSystemMessageOverlay(const std::string& text, double ms = 5000);
    void hideSysMsg(double time, const std::shared_ptr<txtSpr>& overlay);
    // The overlays shown now, each with its timer.
    struct SysMsgOverlay {
        std::shared_ptr<txtSpr> box;
        std::unique_ptr<mTimer> timer;
    };
    std::vector<SysMsgOverlay> sysMsgOverlays;
    // The source channel the pane calls in on (local domain only), the port
    // the polls go out on (its statuses are the polls' alone), the retry.
    std::shared_ptr<LocalChannelPort> chatSourcePort;
    std::shared_ptr<LocalChannelPort> chatPollPort;
    std::unique_ptr<mTimer> chatPollTimer;
    bool chatPollInFlight = false;
    // How many polls went out (tests and traces).
    int chatPolls = 0;

private:
    void onChatPollOutcome(bool delivered, const std::string& why);
    void closeChatChannels();

public:
    // ==== end chat pane ====

    // ==== the farm screens (HogpileFarm.cpp; the screens in src/farm/screens/) ====
    // The pool screen, the village, the walking pigs and the reveal live in
    // farmScreens, made on first use over the shell's farmHost.
    farmScreens& farmScreensOf();
    // Opens the farm; keeper: the winner dialog's "Keeper". Offline with the
    // host parameter "fakeFarm" the sample farm is shown, never saved or sent.
    void openFarm(bool keeper);
    std::optional<std::string> sampleFarm();
    // Whether the farm's pig count completes a feature exactly.
    bool checkForNewFeature();
    // The village's drag.
    bool onLDrag(int stageX, int stageY) override;
    std::unique_ptr<farmHost> farmHost_;
    std::unique_ptr<farmScreens> farm_;
    // ==== end the farm screens ====

    // ==== the online welcome screen (HogpileWelcome.cpp) ====
    // Builds and shows it ("welcomeScreen", else "welcomeScreenLOC"),
    // disabled while the login is under way; a welcome or player screen
    // already up stays as it is (only the splash picture goes).
    void startWelcomeScreen(bool disabled = true);
    // Enables it after the login: Play, How to play, the farm (a named
    // player, or the farm art in), the sound switch; empties "server_txt".
    void fixWelcomeScreenButtons();
    std::string welcomeScreenSymbol() const;
    // What the welcome and player screens start with: the splash picture
    // goes; a screen already up stays (none); else the named screen
    // becomes welc (none, with a log line, when the art lacks it).
    Clip takeFirstScreen(const std::string& symbol, const std::string& what);
    // ==== end the online welcome screen ====

    // ==== declared for later issues (HogpileLater.cpp, listed in docs/shell.md) ====
    void connectToServer();
    void aboutToExit();
    void createChatHandler();
    void createCrossPromo();
    void createAdWrapper();
    void createWrapperHandler();
    void sendChatEvent(const ChatEvent& event);
    int roundSnackNumberOfEngine(int round);
    // The connection's send, and the kind of a message for traces.
    void sendThroughConnection(const std::shared_ptr<netMsg>& message, bool echo);
    std::string messageKindOf(const std::shared_ptr<netMsg>& message) const;
    // The open leaderboard's tab buttons by tab index (TABS_DAILY ...), five
    // slots from the constructor on; slot 4 stays empty.
    std::vector<std::shared_ptr<mButton>> leaderboardTabs;
    // The server message of the sound setting (MSG_GLINTGAMES_SOUND, field
    // "enabled" 1 or 0) through mySendMessage.
    void sendSoundMessage(bool enabled);
    // The play screen's stop-early box, whether its animation plays, and
    // (re)starting its timer.
    Clip finishRound;
    bool finishRoundPlaying = false;
    void showFinishRound();
    // The page wrapper's settings text ("" when it keeps none; none when the
    // page failed to give it), and storing one (false when the wrapper did
    // not take it). Bodies in HogpileWrapper.cpp.
    virtual std::optional<std::string> wrapperLoadPrefs();
    virtual bool wrapperSavePrefs(const std::string& text);
    // The farm string's head: pig count and total weight; the rest (the pig
    // records) comes back, none for a malformed head.
    using PigCountWeight = farm::PigCountWeight;
    std::optional<std::string> getPigCountWeight(const std::string& farm, PigCountWeight& record);
    // Re-pads the head of pigsString and takes out a round-recovery block inside it.
    void fixupPigsString();
    // -- what lifecycle, input and ads call (virtual: tests stand in for them) --
    // The HUD's main-menu button (the in-game menu, goMenu, is with the
    // player screens).
    std::shared_ptr<mButton> mmBtn;
    // Round recovery: the snapshot (with the progress point when asked),
    // and forgetting the remembered progress point.
    virtual void saveRoundInProgress(bool withLast);
    virtual void forgetProgressPoint();
    // The round engine's hooks, until the engine exists.
    virtual std::optional<std::string> fpRoundInProgress(bool check);
    virtual void fpGoForeground();
    virtual void fpGoBackground();
    virtual void fpOnKey(const std::string& ch);
    virtual void fpCancelControllers(fpClientBase& engine);
    // -- the end of a game (HogpilePlay.cpp; the name entry with the player profiles) --
    // The kept pig of the live engine appended to the farm string in the
    // live pig's colour and spot set, the farm's count and weight raised,
    // and the farm saved offline. Once per pig: the first call marks the
    // current pig kept (a new pig clears the mark), a second is a traced
    // no-op, so one kept pig is one record.
    void updateFarm();
    bool currentPigKept = false;
    // The player-list dialog.
    virtual bool playerListerOpen();
    virtual void playerListerOnKey(const std::string& ch, unsigned charCode, unsigned keyCode,
                                   rt::KeyboardEvent& event);
    // The bird's-eye view.
    virtual bool hasBirdsEyeView();
    virtual bool birdsEyeLButtonDown(int stageX, int stageY);
    // The farm screen the player screens open. Until it is built: a trace.
    virtual void onShowFarm(mButton* button);
    // The play screen's finish-round banner timer.
    std::unique_ptr<mTimer> finishRoundTimer;
    // The page wrapper and the ad wrapper.
    virtual void wrapperSetHQFullScreen(bool hq);
    virtual bool adWrapperNeedsAd();
    virtual void adWrapperShowAd(std::function<void()> next);
    // Teardown steps of cleanupForRelaunch that belong to the play screen,
    // the pig and the farm; each cancels or removes what exists and forgets it.
    virtual void cancelPig();
    virtual void cancelVendor();
    virtual void cancelPlayScreenControllers();  // doggy bag (2), snack, banner, pool message, feature dialog
    virtual void cleanupWalkers();
    virtual void exitBirdsEyeAndPool();
    virtual void cancelExtraSnackAnimations();
    virtual void cancelPlayScreenTimers();       // extra-snack countdown and timers, oink, particles
    virtual void removeFairMap();
    virtual void removeInfoDialog();
    virtual void removeFarmScreens();            // bird's-eye view and header, feature dialog, farm screen
    virtual void removeDoggyBag();
    virtual void removeSavedLiveBoard();         // the live root layer kept aside by the tutorial
    virtual void cancelSavedLiveEngine();        // the live engine kept aside by the tutorial
    virtual void clearSnackState();              // no snack in play, the bag's state off
    // ==== end declared for later issues ====

    // ==== stats and leaderboards (HogpileStats.cpp, HogpileLeaders.cpp; the pages in players/) ====
    // One info dialog at a time, the stats dialog or the leaderboard, in
    // infoDlg: opening either closes the one that is open first. Each is
    // built from the main art when opened and goes with its Back button (or
    // the teardown of a game). The texts come from the display-free pages
    // (players/StatsLedger.h, players/LeaderPage.h); names are written as
    // plain text, or escaped where they go into html.
    Clip infoDlg;
    static constexpr int TABS_DAILY = 0, TABS_WEEKLY = 1, TABS_MONTHLY = 2, TABS_ALLTIME = 3;
    // The stats dialog of the current player.
    virtual void onStats(mButton* button);
    // Offline the local top list at once; online the server's lists, which
    // the server session brings (until then the request waits, wantLeaders
    // set, and no dialog opens).
    virtual void onLeaders(mButton* button);
    bool wantLeaders = false;
    // The game server's lists, none until received (or when an answer
    // lacked one): savedLeaders the daily list or a single list's; the
    // millisecond clock of their arrival; the flags of the first tab (bit i
    // the list of tab i). Only the daily list ages out, after 15 minutes.
    std::optional<std::vector<players::LeaderEntry>> savedLeaders, savedYesterday, savedWeekly, savedMonthly,
        savedAllTime;
    double savedLeadersFetchTime = 0;
    int whichList = 0;
    static constexpr double kDailyListLifeMs = 15 * 60 * 1000;
    // Builds the leaderboard from what is at hand and shows its first list.
    void showLeaderBoard();
    // Fills the open leaderboard from one list and pushes that list's tab.
    void showLeaderTab(const std::vector<players::LeaderEntry>& list, int tab);
    // The server's list of a tab index, shown under it.
    void showLeaderTab(int tab);
    void tabAllTime(mButton* button);
    void tabMonthly(mButton* button);
    void tabWeekly(mButton* button);
    void tabToday(mButton* button);
    // The answers: a set of lists (opens the board only when asked for), a
    // single list (always opens it) or the made-the-list notice.
    void onHighScoreLists(const netMsg& lists);
    void onHighScoreList(const netMsg& list, bool madeTheList);
    // The Back button of both dialogs: the dialog's buttons, the dialog and
    // the tab slots go.
    void closeInfo(mButton* button = nullptr);
    // The ribbon colour word of a pig weight, and the same in capitals by
    // Unicode's case rules (weiß gives WEISS, vert gives VERT, é gives É)
    // as the leaderboard's rows show it.
    std::string getRibbonText(long long weight);
    std::string ribbonCapitals(long long weight);

private:
    // The dialog of a family ("StatsDlg", "leadrboardDlg") in the form of
    // this layout, as the open info dialog; none (a log line) when the art
    // lacks it.
    Clip openInfoDialog(const std::string& family);
    // Wraps the first of the named children that the dialog has as its Back
    // button (closeInfo), captioned by the key, registered under it.
    void makeInfoBackButton(const std::vector<std::string>& names, const std::string& key);
    // The online board's tabs (one per received list) and its first list.
    void showServerLists(const Clip& dialog);
    bool singleListFirst = false;
    const std::optional<std::vector<players::LeaderEntry>>& serverList(int tab) const;

public:
    // ==== end stats and leaderboards ====

    // ==== round recovery (HogpileRecovery.cpp) ====
    // Two records per player make a game resumable: the progress point
    // ("lastRoundCompletedX", a rules::RoundProgressRecord) of the last round
    // passed, and the saved round ("roundInProgressX", the engine's
    // RoundInProgressRecord) of a round left in the middle. Online the
    // progress point travels at the end of the farm string. saveRoundInProgress
    // and forgetProgressPoint are declared with the lifecycle's calls above.
    // The last progress point made in this game, or none.
    std::optional<std::string> lastRoundRecoveryString;
    // The progress point of these values with the pig's looks; remembered.
    std::string getRoundRecoveryString(long long score, int weight, int round, int bag);
    // A round that does not end the game is over: the progress point is
    // stored (offline, with the saved round cleared in the same save) or
    // goes to the server with the farm.
    void setProgressPoint(long long score, int weight, int nextRound, int bag);
    // The pig's looks from a record the server sent: a colour outside 0-7
    // or a spot set outside 0-2 is drawn afresh (-1), with a trace.
    void takeRecordLooks(int colour, int spots);
    void clearRoundInProgress();
    // Whether the player (the current one by default) has a saved round, or
    // a progress point (settingsOnly: in the settings; else also at the end
    // of the farm string). Resume is offered when either holds.
    virtual bool hasRecoveryString(const std::optional<std::string>& player = std::nullopt);
    virtual bool hasRoundRecovery(bool settingsOnly = false, const std::optional<std::string>& player = std::nullopt);
    // Restores the saved round when the reader accepts it; false (with a
    // trace) leaves the way to the progress point open.
    bool recoverGame();
    // Resume: the saved round, else the next round from the progress point,
    // else a new game.
    virtual void doRecovery();
    // The doggy bag with its count after a restore.
    void showBag(int count);
    // The window closing mid-round saves the round as Quit does.
    void listenForWindowClose();
    rt::Subscription windowCloseSave_;
    // ==== end round recovery ====
    // ==== player screens and the in-game menu (HogpileScreens.cpp, HogpileLangMenu.cpp) ====
    // The player screen: the first-visit form exactly when nothing is to
    // resume and the best score is below 1, else the returning-player form.
    // A phone takes the "PH" forms in every language.
    void showChoosePlayer(bool hasRoundToResume = false);
    // Whether the current player has a round in progress or a progress point.
    bool hasSomethingToResume();
    std::string playerScreenSymbol(bool firstVisit) const;
    // Shared by the welcome-like screens: Play / Back / New pig, How to
    // play, and closing the screen (its buttons disposed).
    void onPlayNow(mButton* button = nullptr);
    void onTutorMe(mButton* button = nullptr);
    void endWelcomeScreen();
    void nullMenuButtonVars();
    void closeMenu();
    // The in-game menu: from the HUD's main-menu button mid-round it saves
    // the round and tears the game down to the player screen; otherwise it
    // opens over the game with Back (and New pig from the HUD).
    virtual void goMenu(mButton* button);
    void goMenu2();
    void onGoMenuNewPig(mButton* button = nullptr);
    void onChangePlayer(mButton* button = nullptr);
    // The player-list dialog in a mode (0 the list), through openPlayerGetter.
    virtual void openPlayerLister(int mode);
    void onQuit(mButton* button = nullptr);
    void toggleFullScreen(mButton* button = nullptr);
    void onTutor(mButton* button = nullptr);
    // The farm button: nothing (the screen stays) until the farm art is in.
    void onMyFarm(mButton* button);
    // The player's name as the greetings show it.
    std::string playerName() const;
    // Language button and menu. A pick loads its string file into locT;
    // only the latest pick's table is applied, and a failed load gives back
    // the language, flag and stored "language" of the table in use.
    Clip langButtonClip;
    std::string langButtonFlag;  // the flag's symbol ("enMbtn" ...)
    std::shared_ptr<mButton> langButton;
    Clip langMenu;
    void createLanguageButton();
    void onChangeLanguage(mButton* button = nullptr);
    virtual void cleanupLangMenu();
    void onLangEn(mButton* = nullptr) { pickLanguage("en"); }
    void onLangDe(mButton* = nullptr) { pickLanguage("de"); }
    void onLangEs(mButton* = nullptr) { pickLanguage("es"); }
    void onLangFr(mButton* = nullptr) { pickLanguage("fr"); }
    void onLangNe(mButton* = nullptr) { pickLanguage("ne"); }
    void pickLanguage(const std::string& code);
    void resetLanguage();
    void reloadWelcomeLang(const std::shared_ptr<Localizer>& table, bool ok);
    static std::string languageStringFile(const std::string& code, bool touchDevice);
    // The language of the table in `loc` (what a failed pick goes back to).
    std::string loadedLanguage;
    bool welcomeHasResume = false;
    // ==== end player screens ====

    // ==== splash sequence and barker (HogpileSplash.cpp) ====
    // Offline on a computer: branding/splash1.jpg, .png, .reel, then
    // splash2 ... until a number has none; a picture stays 3000 ms while the
    // next loads, a movie ("SplashMc") plays to its end; a key or mouse
    // release skips to the next, which gets its full time. The hand-over
    // (continueToGame) runs once; loads still under way then are dropped.
    static constexpr const char* kSplash = "branding/splash";
    static constexpr const char* kSplashMc = "SplashMc";
    static const std::vector<std::string> kFileType;
    int m_splashIndex = 1;
    int m_typeIndex = 0;
    int m_splashInterval = 3;
    bool m_showingSplash = false;
    std::shared_ptr<mSprite> m_clip, m_nextClip;
    std::unique_ptr<mTimer> m_timer;
    std::shared_ptr<AppImageLoader> m_imageLoader;
    std::shared_ptr<ReelLoader> m_reelLoader;
    // Movies of splashes shown or waiting, kept while their clips live.
    std::vector<std::shared_ptr<ReelLoader>> splashMovies_;
    bool continuedToGame = false;
    void loadNextSplash(bool advance = true);
    void onImageLoaded(const std::shared_ptr<mBitmap>& picture);
    void onReelLoadedX(const std::shared_ptr<ReelLoader>& loader, const Clip& root);
    void setClip(const std::shared_ptr<mSprite>& clip);
    void onTimer(double time);
    void onMovieEnd(int frame);
    virtual void forceNextSplash();
    void releaseClip();
    void endSplash();
    void continueToGame();
    // The barker: 2000 ms after a screen opens, then every 6 to 12 s; the
    // calls are English only.
    int whichBarkerSound = 2;
    void onBarkerTimer(double time);
    virtual void killBarkerTimer();
    // ==== end splash sequence and barker ====

    // ==== play screen (HogpilePlay.cpp) ====
    // The board every round is played on, back to front on the root layer:
    // the fair's background, the vendor, the HUD, the snack sign, the
    // finish-round banner and the pig; the card table and the engine's
    // dialogs lie above the root layer. realInit builds it (or, with a live
    // engine on it already, only starts a new game) and makes the engine;
    // the engine reaches all of this through roundShell().
    void realInit();
    void realInit(long long score, int weight, int round, int bag, int colour = -1, int spots = -1,
                  bool restoring = false);
    void enableUIButtons(bool running);
    void fullCleanup();
    rt::Point getVolumeControlLocation(const Clip& hud);
    void hideFinishRound();
    void beginTutor();
    void endTutor();
    void fixSnackType(const Clip& sign, bool redraw);
    void resetBackground(int round);
    // Hiding asPicture first draws the board as it stands into gameBitmap,
    // below everything, so a dialog that does not cover the screen shows it
    // behind; every other call drops that picture.
    void showGameElements(bool show, bool withPig = false, bool asPicture = false);
    void toggleGameBitmap(bool show);
    Clip gameBitmap;
    void takeGamePicture();
    void dropGamePicture();
    std::string getBgName(int fair) const;
    int getLocation() const { return currentLocation; }
    void onStopRoundEarly(mButton* button);
    // MSG_HOGPILE_BEGINGAME, only while connected (the server session sends it).
    void sendBeginGameMessage();
    // The live engine, when the engine in fp is one.
    fpClient* liveEngine() const;
    RoundShell& roundShell();
    // The art names of the play screen's pieces by layout and language.
    std::string hudSymbol() const;
    std::string cardTableSymbol() const;
    std::string snackSignOfRoundOne() const;
    // Level, Need, Cards Left and the bag's caption of a HUD, from the string file.
    void localizeHudLabels(const Clip& hud);
    bool uiButtonCurrentState = true;
    bool tutorDisabled = false;
    bool mmBtnEnableState = true;
    bool tutorInProgress = false;
    std::shared_ptr<mButton> finishRoundButton, fsBtn, tutorBtn, myFarmBtn;
    std::shared_ptr<movieController> finishRoundController;
    // The banner's timer exists from the second showing on (the first only
    // arms it), so the attention animation needs a later move or deal.
    bool finishRoundArmed = false;
    // ==== the vendor (HogpileVendor.cpp) ====
    // A new vendor on the root layer at "vStrt", the previous one cancelled.
    void makeVendor();
    std::shared_ptr<vendorHost> vendorHost_;
    // ==== end the vendor ====
    // The live board while the tutorial's board is up.
    struct SavedBoard {
        std::shared_ptr<fpClientBase> engine;
        std::shared_ptr<mCompLayer> display;
        Clip info, snacktype, cardArea, bg;
        // The live pig (with its growth stage) and vendor, and the live
        // bag's count, which the tutorial's pig shares and clears.
        std::shared_ptr<piggy> piggie;
        std::shared_ptr<vendorGuy> guy;
        int snacksInBag = 0;
        bool hudLocked = false;  // the live pig's entrance holds the HUD lock
    };
    // The tutorial pig's colour and spot counters: they live for the whole
    // run, so successive tutorials show the colours in turn.
    int tutorClr = -1, tutorSpot = -1;
    SavedBoard savedLiveBoard;
    // The ended tutorial's engine, dropped at the next frame.
    std::shared_ptr<fpClientBase> retiringTutor_;
    std::unique_ptr<mTimer> retireTutorTimer_;
    std::shared_ptr<RoundShell> roundShell_;
    void startPlay(bool withArguments, long long score, int weight, int round, int bag, bool restoring,
                   int colour = -1, int spots = -1);
    // ==== end play screen ====

    // ==== the pig on the play screen (HogpilePig.cpp) ====
    // The pig stands on the root layer in front of the board; piggy keeps
    // its figure, growth, throws, bag and presence, and asks the shell for
    // its surroundings through pigHost_. Every call does nothing without a pig.
    void makePig();
    rt::Point pigPlace();
    void changePigSize(bool newPig = false, bool mouthOpen = false, int startWeight = 0, int colour = -1,
                       int spots = -1);
    void pigRunAway(std::function<void()> callback);
    void attachPigFace(const Clip& dialog);
    // The HUD lock of the pig's entrance and bag eating.
    void lockHudForPig();
    void unlockHudForPig();
    std::shared_ptr<piggyHost> pigHost_;
    // ==== end the pig ====

    // ==== page wrapper and web portal (HogpileWrapper.cpp) ====
    // The wrapper's hooks declared above (createWrapperHandler,
    // wrapperLoadPrefs, wrapperSavePrefs, wrapperSetHQFullScreen) live there
    // too. Quit under a page wrapper: the page closes the application; false
    // when it failed to (the caller then closes it itself).
    virtual bool wrapperExitApp();
    // The web portal's bridge. Nothing sets the portal mode, so nothing
    // makes the bridge; its handlers stand ready for it.
    bool mIsMSNZone = false;
    std::shared_ptr<MSNZone> msnZone;
    // What start-up runs once the portal's session starts, when it waited.
    std::function<void()> afterPortalStart;
    // Session start: game-end reports at most every 60 s, and start-up goes
    // on if it waited.
    void msnStarted();
    // Pause and mute silence the sound, or restore it at the last volume.
    void msnPaused(bool on);
    void msnMuted(bool on);
    // The portal's ad break ended: the application resumes and the
    // end-of-ad function runs.
    void msnContinue();
    static constexpr double kPortalGameEndEverySeconds = 60;
    // ==== end page wrapper and web portal ====

private:
    // Step A: platform, screen and layout detection.
    void detectPlatform();
    void restoreFullScreenMode();
    void mobileLayout();
    void showSplashPicture();
    void listenToStage();
    void showArtFailure(const std::string& reason);
    std::string mainArtFailureReason() const;
    void decideMode();
    void createVolumeControl();

    std::string mainArtFile_;
    bool mainArtLoaded_ = false;
    bool stringsStarted_ = false;
    bool farmArtStarted_ = false;
    bool handedOver_ = false;
    rt::Subscription addedToStage_;

    bool doInit3Done_ = false;
    bool rootPlaced_ = false;
    std::vector<rt::Subscription> appListeners_;    // the runtime's application object (devices)
    std::vector<rt::Subscription> stageListeners2_; // full screen, activation, orientation
    rt::Subscription windowResize_;                 // the desktop window's resize
};
