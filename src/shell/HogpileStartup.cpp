// The start-up chain: platform, screen and layout detection (the
// constructor), doInit, the main art callbacks, doInit2 with its wait for a
// page ad, and doInit3 with the mode decision and the hand-over.
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "farm/FarmString.h"
#include "mKit/mBitmap.h"
#include "mKit/mFont.h"
#include "mKit/mSprite.h"
#include "platform/core/Capabilities.h"
#include "platform/core/Container.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/Stage.h"
#include "platform/services/AppFolders.h"
#include "platform/services/NativeApplication.h"
#include "screens/main/MainArtFactory.h"
#include "shell/Hogpile.h"
#include "shell/StartupDetection.h"
#include "shell/widgets/txtSpr.h"
#include "tools/localizer/Localizer.h"
#include "tools/reelloader/ReelLoader.h"

namespace {

// A case-sensitive substring test, so a match inside a longer word counts too.
bool has(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// The stage the application is on, or (in the constructor, before the
// runtime has added it) the stage it is being made for.
rt::Stage* stageOf(rt::DisplayObject& app) {
    if (auto* s = app.stage()) return s;
    auto* r = rt::Runtime::currentOrNull();
    return r ? &r->stage() : nullptr;
}

// What the detection reads of the stage: its size and whether a pointer
// with a cursor is present.
struct StageFacts {
    rt::Stage* stage;
    int width, height;
    bool cursor;
    // Takes a snapshot: the size is read once and cut to whole pixels, and a later resize is not
    // seen. With no stage the size is 0 x 0 and the cursor answer comes from the capabilities.
    explicit StageFacts(rt::DisplayObject& app) : stage(stageOf(app)) {
        width = stage ? static_cast<int>(stage->stageWidth()) : 0;
        height = stage ? static_cast<int>(stage->stageHeight()) : 0;
        cursor = stage ? stage->hasMouseCursor : rt::Capabilities::current().hasMouseCursor;
    }
    void unscaledTopLeft() const {
        if (!stage) return;
        stage->setScaleMode(rt::ScaleMode::NoScale);
        stage->setAlign("TL");
    }
};

}  // namespace

// ---------------------------------------------------------------- step A

void Hogpile::detectPlatform() {
    const auto& caps = rt::Capabilities::current();
    const StageFacts st(*this);
    const int sw = st.width, sh = st.height;
    const bool cursor = st.cursor;

    supportsFullScreenScaled = true;
    // The order of the tests matters. Android is looked for before Linux, so a device whose system
    // string also names Linux still counts as Android. A Mac sets its flags here and then falls
    // through to the last branch, where it becomes an ordinary offline application.
    if (caps.playerType == "Desktop") {
        bool chooseLanguage = false;
        if (has(caps.os, "Mac")) {
            isMacOS = true;
            // The version is the third word: "Mac OS 10.10.5" gives "10.10.5", which is not before
            // 10.7.3, so scaled full screen is off. With no third word the version reads as 0 and
            // scaled full screen stays on.
            macOSVersion = shellstart::word(caps.os, 2);
            // Compared as numbers, part by part: 10.10.5 comes after 10.7.3.
            supportsFullScreenScaled = shellstart::versionBefore(*macOSVersion, "10.7.3");
        }
        if (has(caps.manufacturer, "Android")) {
            isAndroid = true;
            chooseLanguage = true;
        } else if (!has(caps.os, "Linux")) {
            if (has(caps.manufacturer, "iOS") || has(caps.os, "iPhone")) {
                isIOS = true;
                chooseLanguage = true;
            } else if (has(caps.manufacturer, "Windows") && (sw == 960 || sw == 1136) && !cursor) {
                // A Windows stage 960 or 1136 wide without a cursor is treated as an iOS phone:
                // the missing cursor leads into mobileLayout below, which finds isIOS set, sees no
                // 1024 x 768 screen and sets isPhone.
                isIOS = true;
                screenWidth = sw;
                screenHeight = sh;
                chooseLanguage = true;
            } else {
                isApp = true;
                offlineMode = true;
                chooseLanguage = true;
                // A stage 912 high keeps its window; at 1024 x 912 it goes on to mobileLayout and
                // the dual artwork.
                if (sh != 912) restoreFullScreenMode();
            }
        }
        // Desktop Linux is the one case that leaves chooseLanguage false, so it takes its language
        // from linuxLanguage.
        if (chooseLanguage)
            setLanguage();
        else if (!isAndroid)
            linuxLanguage();
    }
    currentlyActivated = true;
    // Must come after the platform tests, since mobileLayout reads isIOS and isAndroid, and before
    // the next line, since it sets offlineMode.
    if (!cursor || (sw == 1024 && sh == 912) || (sw == 1280 && sh == 752)) mobileLayout();
    if (!offlineMode) st.unscaledTopLeft();
    nextAwardTone = 1;
    pigColor = -1;
    leaderboardTabs.assign(5, nullptr);
}

void Hogpile::restoreFullScreenMode() {
    // A setting that was never saved counts as on, here and in the next test; only a stored "0"
    // switches it off.
    useFullScreenScaled = savedSetting("scaledfs").value_or("") != "0";
    if (savedSetting("fullscreen").value_or("") == "0") return;
    rt::Stage* s = stageOf(*this);
    if (!s) return;
    // The window's size is noted before full screen is asked for, as the stage's size afterwards
    // would be the screen's.
    DWIDTH = static_cast<int>(s->stageWidth());
    DHEIGHT = static_cast<int>(s->stageHeight());
    // Full screen needs the application on the stage: asked for as soon as
    // the runtime has added it.
    const bool scaled = useFullScreenScaled && supportsFullScreenScaled;
    if (stage()) {
        setFullScreen(true, scaled);
        return;
    }
    addedToStage_ = listen(rt::ev::ADDED_TO_STAGE, [this, scaled](rt::Event&) {
        addedToStage_.release();
        setFullScreen(true, scaled);
    });
}

void Hogpile::mobileLayout() {
    const auto& caps = rt::Capabilities::current();
    const StageFacts st(*this);
    const int sw = st.width, sh = st.height;
    const bool cursor = st.cursor;

    // Every mobile layout plays offline, which is why doInit3 later goes straight to the game for
    // it.
    offlineMode = isMobile = flattenBirdsEye = nopigfilter = noguyfilter = true;
    // The application object's events; the subscriptions end with this object.
    auto& native = rt::NativeApplication::instance();
    appListeners_.push_back(native.listen(rt::ev::KEY_DOWN, [this](rt::Event& e) { handleNativeKeys(e); }));
    appListeners_.push_back(native.listen(rt::ev::EXITING, [this](rt::Event&) { aboutToExit(); }));
    appListeners_.push_back(native.listen(rt::ev::INVOKE, [this](rt::Event& e) { onBrowserInvoke(e); }));

    // Two ways to the dual artwork: a cursorless screen 1024 wide and at least 900 high, or a
    // stage of exactly 1024 x 912, with or without a cursor. A 1280 x 752 stage also reaches this
    // method but does not qualify by its stage size.
    if ((!cursor && screenWidth == 1024 && screenHeight >= 900) || (sw == 1024 && sh == 912)) {
        st.unscaledTopLeft();
        useDualArtwork = true;
    }
    if (isIOS) {
        if (!cursor && screenWidth == 1024 && screenHeight == 768) {
            st.unscaledTopLeft();  // the tablet layout
        } else {
            isPhone = true;
        }
    } else if (isAndroid && !useDualArtwork) {
        // For example 1920 x 1080 at 480 dpi is 4 x 2.25 inches, a diagonal of about 4.6, so a
        // phone; 1280 x 800 at 160 dpi gives about 9.4 and is not. An unknown density gives 0
        // inches and therefore also counts as a phone.
        if (shellstart::diagonalInches(caps.screenResolutionX, caps.screenResolutionY, caps.screenDPI) < 6)
            isPhone = true;
        buildBars(100, 0);
    }
    // Depends on isPhone, so it has to follow the iOS and Android branches.
    interClass = isPhone ? "interJustMovePH" : "interJustMove";
    if (!useDualArtwork) flattenRoundDlg = flattenPlayDealer = true;
    // Shown on all mobile layouts except the iOS tablet one.
    if (!(isIOS && !isPhone)) showSplashPicture();
}

void Hogpile::showSplashPicture() {
    rt::Stage* s = stageOf(*this);
    if (!s) return;
    try {
        SymbolClass cls = getClass("splash");
        // ProgramMovie gives this factory to bitmap symbols only; without the symbol, start-up
        // goes on with no picture.
        if (!cls.newBitmapData) return;
        auto pixels = cls.newBitmapData(0, 0);
        if (!pixels) return;
        auto picture = std::make_shared<mBitmap>(pixels);
        splashBm = mSprite::make<mSprite>(0, picture, std::nullopt, this);
        int w = static_cast<int>(s->stageWidth()), h = static_cast<int>(s->stageHeight());
        // The picture is placed for landscape even if the stage still reports portrait: 640 x 960
        // is treated as 960 x 640.
        if (h > w) std::swap(w, h);
        const int pw = splashBm->getWidth(), ph = splashBm->getHeight();
        int y = (h - ph) / 2;
        if (useDualArtwork) {
            // With dual artwork the picture is centred in the lower part. At h = 912, top is 480;
            // a picture 300 high gets y = (912 - 480 - 300) / 2 + 480 = 546.
            const int top = (h + 48) / 2;
            y = (h - top - ph) / 2 + top;
        }
        splashBm->setPositionXY((w - pw) / 2, y);
        addChild(splashBm);
    } catch (const std::exception& e) {
        // Cleared so that doInit does not put a half-made picture back on top.
        splashBm.reset();
        rt::Log::line(std::string("Hogpile: no splash picture (") + e.what() + ")");
    }
}

// ---------------------------------------------------------------- step B

void Hogpile::doInit() {
    // The steps are recorded in the order they are entered, here and in the later methods.
    startupSteps.push_back("doInit");
    if (!isApp) applyLangParameter();
    const std::string file = mainArtFile();
    mainArtFile_ = file;
    rt::Log::line("Hogpile: loading the main art " + file);
    xx_artLoader = std::make_shared<ReelLoader>(
        this, file, [this](std::shared_ptr<rt::DisplayObject> root) { artIsLoaded(std::move(root)); },
        [this](unsigned loaded, unsigned total) { artProgress(static_cast<int>(loaded), static_cast<int>(total)); },
        false, false);
    createCrossPromo();
    // A failing ad wrapper costs only the ads: ac is emptied and the start-up continues.
    try {
        createAdWrapper();
    } catch (const std::exception& e) {
        ac.reset();
        mTrace(kTraceWarning, std::string("No ad wrapper: ") + e.what());
    }
    if (getBooleanParam("wrapper", false) && isOnWebPage() && !getStringParam("this", "").empty())
        createWrapperHandler();
    if (wrapperH || isApp) onWrapperResized();
    // artIsLoaded sets artAvailable and doInit3 makes the sound, so this goes on at once only if
    // the art has already reported and the sound does not exist yet. Should doInit3 be reached
    // twice, its own guard drops the second call.
    if (artAvailable && !sound) {
        doInit2();
    } else {
        artLoadTimeStart = static_cast<unsigned>(mTimer::getCurTime());
        if (!offlineMode) standardWait(kStdWaitLoadingPercent, 0);
    }
    m_traceLevel = kTraceNone;
    fixVolume();
    listenToStage();
    placeRootLayer();
    if (splashBm) addChild(splashBm);  // back on top
}

void Hogpile::listenToStage() {
    rt::Stage* s = stage();
    // Unlike the detection, this needs the application itself on the stage; otherwise nothing is
    // subscribed, the window's closing included.
    if (!s) return;
    stageListeners2_.push_back(s->listen(rt::ev::FULL_SCREEN, [this](rt::Event& e) { onFullscreenChange(e); }));
    stageListeners2_.push_back(s->listen(rt::ev::ACTIVATE, [this](rt::Event& e) { onActivate(e); }));
    stageListeners2_.push_back(s->listen(rt::ev::DEACTIVATE, [this](rt::Event& e) { onDeActivate(e); }));
    stageListeners2_.push_back(
        s->listen(rt::ev::ORIENTATION_CHANGING, [this](rt::Event& e) { onOrientationChanging(e); }));
    listenForWindowClose();
}

// ---------------------------------------------------------------- step C

void Hogpile::artProgress(int loaded, int total) {
    // Offline, doInit starts no percentage wait, so there is no progress to show.
    if (offlineMode) return;
    const auto now = static_cast<unsigned>(mTimer::getCurTime());
    setWaitProgress(loaded, total, artLoadTimeStart - now);
}

void Hogpile::artIsLoaded(Clip root) {
    // The loader's callback and pretendArtIsLoaded both end here; the flag keeps the strings from
    // being loaded twice.
    if (stringsStarted_) {
        rt::Log::line("Hogpile: the main art reported again; ignored");
        return;
    }
    stringsStarted_ = true;
    startupSteps.push_back("artIsLoaded");
    // Set even when root is null, so it means "the loader has finished". mainArtLoaded_ tells
    // whether there really is art, and createVolumeControl relies on that one.
    artAvailable = true;
    mainArtLoaded_ = static_cast<bool>(root);
    // A failure shows its message but does not stop the chain: the strings are loaded all the
    // same.
    if (!root) showArtFailure(mainArtFailureReason());
    // The loader made the movie's root: its construction registers the
    // string tables.
    if (auto factory = root ? mainArtFactory() : nullptr) factory->registerCreated(factory->movie()->rootClass(), root);
    // The choice has refused a host that is not an http or https address;
    // the string table adds the "/" after the host.
    StringFileChoice choice = chooseStringFile();
    std::optional<std::string> host = choice.host;
    // An empty host is treated like no host.
    if (host && host->empty()) host.reset();
    rt::Log::line("Hogpile: loading the strings " + choice.file + (host ? " from " + *host : std::string()));
    loc = std::make_shared<Localizer>(host, choice.file, [this](bool ok) { onLocalizerLoaded(ok); }, this, true);
}

// Takes the failure path on purpose: a null root brings up the message and still starts the
// strings.
void Hogpile::pretendArtIsLoaded(double) { artIsLoaded(nullptr); }

std::string Hogpile::mainArtFailureReason() const {
    std::error_code ec;
    const auto path = rt::AppFolders::install() / mainArtFile_;
    // The error-code overloads do not throw; a path that cannot be examined is reported as
    // missing.
    if (!std::filesystem::exists(path, ec)) return "no such file in " + rt::AppFolders::install().string();
    if (!std::filesystem::is_regular_file(path, ec)) return "not a regular file";
    return "not a readable art movie";
}

void Hogpile::showArtFailure(const std::string& reason) {
    rt::Log::line("Hogpile: the main art " + mainArtFile_ + " could not be loaded: " + reason);
    std::string text = "The game's art could not be loaded (" + mainArtFile_ + ").";
    artFailureMessage = makeTextBox(text);
    if (!artFailureMessage) return;
    artFailureMessage->setPositionXY(20, 20);
    myAddChild(artFailureMessage);
}

// ---------------------------------------------------------------- step D

void Hogpile::doInit2() {
    startupSteps.push_back("doInit2");
    if (isOnWebPage()) {
        // Has to be set before the wait is armed, because waitForFirstAd runs whatever is stored
        // here.
        endOfAdFunc = [this] { doInit3(); };
        armAdWait(1.0, &Hogpile::waitForFirstAd);
        return;
    }
    doInit3();
}

void Hogpile::waitForFirstAd(double) {
    if (isOnWebPage() && isTrueAnswer(callJavaScript("isAdUp"))) {
        // As long as the page answers that an ad is up, the wait is armed again and doInit3 is
        // held back.
        armAdWait(kPageAdRecheckMs);
        return;
    }
    if (endOfAdFunc) {
        // A copy is called, so the running function stays alive even if the step it starts
        // replaces or clears endOfAdFunc.
        auto next = endOfAdFunc;
        next();
    }
}

// ---------------------------------------------------------------- step E

void Hogpile::doInit3() {
    // endOfAdFunc is not emptied after its call, so this step can be asked for again; a second run
    // would repeat the hand-over.
    if (doInit3Done_) {
        rt::Log::line("Hogpile: the third start-up step was asked for again; ignored");
        return;
    }
    doInit3Done_ = true;
    startupSteps.push_back("doInit3");
    pigsString = farm::kNewFarm;
    findCurrentLocation();
    if (!sound) createSound();
    fixVolume();
    preloadSounds();
    // Mobile keeps the screen size it was detected with.
    if (!isMobile) {
        if (rt::Stage* s = stage()) {
            screenWidth = static_cast<int>(s->stageWidth());
            screenHeight = static_cast<int>(s->stageHeight());
        }
    }
    // Decides offlineMode for good before the welcome screen and the hand-over below, which both
    // branch on it.
    decideMode();
    if (!offlineMode) startWelcomeScreen();
    createChatHandler();
    createVolumeControl();
    startupSteps.push_back("handOver");
    handedOver_ = true;
    if (offlineMode && !isMobile)
        loadNextSplash();
    else if (offlineMode)
        continueToGame();
    else
        connectToServer();
}

void Hogpile::decideMode() {
    if (offlineMode) return;
    if (!m_userName.empty()) return;  // online with the host's identity
    // Without a user name, online play is left to a plain page: a desktop player, a page wrapper
    // or a mobile layout all turn offline.
    if (rt::Capabilities::current().playerType == "Desktop" || wrapperH || isMobile) {
        offlineMode = true;
        return;
    }
    // Online as the guest: the identity is a build setting.
    m_userName = "Guest";
    // An empty lower-case name is how a guest is told from a named player; fixWelcomeScreenButtons
    // tests it.
    m_userNameLc.clear();
    m_ticket = HOGPILE_GUEST_TICKET;
    m_serverName = HOGPILE_GUEST_SERVER;
    m_proxyServer = HOGPILE_GUEST_PROXY;
    m_proxyPort = 3012;
    m_proxyRange = 10;
}

void Hogpile::createVolumeControl() {
    if (!mainArtLoaded_) return;  // no art: no volume control (the message says why)
    Clip clip = myGetClip("volCntrl");
    if (!clip) {
        rt::Log::line("Hogpile: the main art has no volume control \"volCntrl\"");
        return;
    }
    // Stays 0 when the art has no "fill_mc" to measure.
    volTrackSize = 0;
    if (auto* box = dynamic_cast<rt::Container*>(clip.get())) {
        if (auto fill = box->getChildByName("fill_mc")) volTrackSize = static_cast<int>(fill->height());
    }
    volControl = clip;
    myAddChild(clip);
    clip->setVisible(false);
}
