#pragma once
// mApp: the application base class. The runtime makes one application object,
// the root of the application's movie; the game's main class derives from it
// and takes over through the hooks below.
//
// Start-up: the constructor reads the runtime version, detects the platform
// and the screen, and starts a load timer (1 ms when the application is on the
// stage at construction, see launch(), else 500 ms). The first tick that finds
// the application on the stage runs preInit: the ready check (appReady, every
// 100 ms until true), the stage set-up prePreInit (listeners, host parameters,
// root layer, context menu), then doPreVisibleInit and doInit, each at most
// once. An outer loader may drive the same steps through setLoadingDone and
// setLoader instead.
//
// Everything runs on the runtime's one thread.
#include <any>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "mKit/AppChannels.h"
#include "mKit/AppFileLoader.h"
#include "mKit/AppInputRouter.h"
#include "mKit/AppLoaderLinks.h"
#include "mKit/AppPageScript.h"
#include "mKit/AppParameters.h"
#include "mKit/AppWaits.h"
#include "mKit/ArtLoader.h"
#include "mKit/ExternalBridge.h"
#include "mKit/OuterLoader.h"
#include "mKit/mDimension.h"
#include "mKit/mSpriteIFace.h"
#include "mKit/mTimer.h"
#include "platform/core/Event.h"
#include "platform/core/InputEvents.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/media/Mixer.h"
#include "platform/services/PageBridge.h"
#include "platform/services/Value.h"

namespace rt {
class IntervalTimer;
class TextField;
class SimpleButton;
}  // namespace rt

class mSprite;
class mCompLayer;
class mFlipbook;
class mBitmap;

// One argument of mTrace: its text, and its integer value when it is one.
class TracePart {
public:
    TracePart(const char* s) : text_(s ? s : "null") {}
    TracePart(std::string s) : text_(std::move(s)) {}
    TracePart(std::string_view s) : text_(s) {}
    TracePart(bool b) : text_(b ? "true" : "false") {}
    TracePart(char c) : text_(1, c) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                            !std::is_same_v<T, char>, int> = 0>
    TracePart(T v) : text_(std::to_string(v)), integer_(static_cast<long long>(v)) {}
    template <class T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    TracePart(T v) : TracePart(fromNumber(static_cast<double>(v))) {}
    TracePart(const mDimension& d) : text_(d.toString()) {}

    const std::string& text() const { return text_; }
    // The integer value of an integer part (a whole number counts).
    const std::optional<long long>& integer() const { return integer_; }

    // A number as the runtime prints it: "3", "2.5", "NaN", "Infinity".
    static TracePart fromNumber(double v);

private:
    TracePart(std::string s, std::optional<long long> i) : text_(std::move(s)), integer_(i) {}
    std::string text_;
    std::optional<long long> integer_;
};

class mApp : public rt::MovieClip, public LoaderLink {
public:
    using Params = AppParameters::Params;

    // --- trace levels ---
    static constexpr int kTraceNone = 0;
    static constexpr int kTraceFatal = 1;
    static constexpr int kTraceError = 2;
    static constexpr int kTraceWarning = 3;
    static constexpr int kTraceInfo = 4;
    static constexpr int kTraceVerbose = 5;
    // Labels of levels 1 to 5.
    static const std::array<std::string, 5> kLevel;

    // --- standard wait kinds ---
    static constexpr int kStdWaitLoading = 0;
    static constexpr int kStdWaitLoadingPercent = 1;
    static constexpr int kStdWaitLoadingStrings = 2;
    static constexpr int kStdWaitLoadingStringsAndArt = 3;

    // --- avatar sizes: keys and widths in pixels ---
    static const std::array<std::string, 5> SIZES;
    static const std::array<int, 5> WIDTHS;

    // --- key codes ---
    static constexpr unsigned VK_BACK = 8, VK_TAB = 9, VK_ENTER = 13, VK_RETURN = 13, VK_SHIFT = 16,
                              VK_CONTROL = 17, VK_PAUSE = 19, VK_CAPSLOCK = 20, VK_ESCAPE = 27,
                              VK_SPACE = 32, VK_PAGEUP = 33, VK_PAGEDOWN = 34, VK_END = 35, VK_HOME = 36,
                              VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_PRINTSCREEN = 44,
                              VK_INSERT = 45, VK_DELETE = 46, VK_F1 = 112, VK_F2 = 113, VK_F3 = 114,
                              VK_F4 = 115, VK_F5 = 116, VK_F6 = 117, VK_F7 = 118, VK_F8 = 119,
                              VK_F9 = 120, VK_F10 = 121, VK_F11 = 122, VK_F12 = 123, VK_NUMLOCK = 144;

    // ======================= start-up and lifetime =======================
    mApp();
    ~mApp() override;

    // Makes the application as the runtime makes a movie's root: on the stage
    // from its construction (so the load timer is the 1 ms one), then added
    // as the stage's child.
    template <class T, class... A>
    static std::shared_ptr<T> launch(rt::Stage& stage, A&&... args) {
        LaunchScope scope(stage);
        auto app = std::make_shared<T>(std::forward<A>(args)...);
        scope.release();
        stage.addChild(app);
        return app;
    }

    // Entry points for an outer loader. Both need the application on the
    // stage; a call made before it is there takes effect when it arrives.
    void setLoadingDone(const std::shared_ptr<OuterLoader>& loader);
    void setLoader(const std::shared_ptr<OuterLoader>& loader);
    // Hands this application's outer loader to another application movie.
    void passLoaderToReel(mApp& movie);

    // The remote file loader, made on first read by the registered factory.
    std::shared_ptr<AppFileLoader> m_fileLoader();
    void set_m_fileLoader(std::shared_ptr<AppFileLoader> loader);
    using FileLoaderFactory = std::function<std::shared_ptr<AppFileLoader>(mApp&)>;
    // The file-loader module registers how to make one (its create()).
    static void setFileLoaderFactory(FileLoaderFactory factory);

    // True when the remote file loader may inject failures: "debugConsole"
    // asks for it, and only a build with failure injection compiled in grants it.
    bool fileLoaderFailureInjection() const;

    // Object tracking (host parameter "trackObjects"). Sprites enter in their
    // constructor and leave in dispose.
    void addObjectToTrack(DisposeIFace* object);
    void removeObjectFromTrack(DisposeIFace* object);
    unsigned getTrackObjectsLength() const { return static_cast<unsigned>(m_trackObjectArr.size()); }
    // Drops every entry of the object without a trace (for destructors).
    void forgetTrackedObject(DisposeIFace* object);

    // Activity flag; the framework itself never reads it.
    bool isActive() const { return active_; }
    void suspend() { setActive(false); }
    void resume() { setActive(true); }

    // A profiling trace: "=-=-=- label at T (delta)".
    void Profile(const std::string& label);
    void addContextMenuItem(const std::string& caption);

    // ============================ host parameters ============================
    std::string getStringParam(const std::string& name, const std::string& def);
    int getIntParam(const std::string& name, int def);
    bool getBooleanParam(const std::string& name, bool def);
    static bool strToBool(const std::string& text, bool def);
    // The parameters the runtime hands the application's movie: the
    // process's host parameters (rt::HostParameters::current(), which the
    // desktop host takes from name=value words of its command line), unless
    // a table was set for this application.
    void setMovieParameters(Params params) { params_.setTable(std::move(params)); }
    const Params& movieParameters() const;

    // ============================ wait overlays ============================
    void standardWait(int kind, int percent = 0);
    void waitAnimation(bool show, const std::string* text = nullptr, int percent = 0, int elapsed = 0);
    void waitAnimation(bool show, const std::string& text, int percent = 0, int elapsed = 0) {
        waitAnimation(show, &text, percent, elapsed);
    }
    void initializeWaitDialog(const std::string& text, const std::string& second = {},
                              const std::string& third = {}, std::function<void()> callback = nullptr);
    void setWaitProgress(double current, double total, unsigned elapsed, unsigned from = 0,
                         unsigned to = 100);
    void setWaitTotalTime(int ms, bool flag);
    bool isShowingWaitAnimation() const { return showingWaitAnimation; }

    static void setTextField(rt::TextField* field, const std::string& text, const mDimension* box = nullptr);
    static void setTextField2(rt::TextField* field, const std::string& html);

    // ========================= keyboard and mouse =========================
    void setFocus(mSprite* sprite) { input_.setFocus(sprite); }
    void releaseFocus() { input_.setFocus(nullptr); }
    mSprite* getFocus() const { return input_.focus(); }
    // A different old holder gets onCaptureLost first.
    void captureMouse(mSpriteIFace* holder);
    // Clears the holder, then calls its onCaptureLost.
    void releaseMouse();
    mSpriteIFace* getCapture() const { return input_.captureHolder(); }
    // The system mouse pointer over the window (a demonstration draws its
    // own); harmless twice. Off the stage the runtime's stage keeps it.
    void hideSystemCursor() { systemCursorStage().setSystemCursorVisible(false); }
    void showSystemCursor() { systemCursorStage().setSystemCursorVisible(true); }
    bool systemCursorShown() { return systemCursorStage().systemCursorVisible(); }

    // Key input from the host page; returns "".
    std::string externalKeyEvent(const std::string& type, const std::string& charCode,
                                 const std::string& keyCode, const std::string& keyLocation,
                                 const std::string& ctrlKey, const std::string& altKey,
                                 const std::string& shiftKey);
    const rt::MouseEvent* getLastMouseEvent() const { return input_.lastMouseEvent(); }
    bool lastMouseEventOnDisplayListItem() const { return input_.lastMouseEventOnDisplayListItem(); }
    void setUseMouseMoveDelay(bool on);

    // Input hooks (true: handled; the application's own results change nothing).
    virtual bool onKeyChar(const std::string& ch);
    // Makes the debug overlay through the registered factory (when there is
    // one and no overlay yet) and adds it above the root layer.
    virtual void createStatsPanels();
    // The overlay module registers how to make the overlay and how to hand
    // it a finished trace line (plain text: the overlay escapes what it shows).
    struct StatsPanelsFactory {
        std::function<std::shared_ptr<rt::DisplayObject>(mApp&)> create;
        std::function<void(rt::DisplayObject& overlay, const std::string& line)> addTrace;
    };
    static void setStatsPanelsFactory(StatsPanelsFactory factory);
    static const StatsPanelsFactory& statsPanelsFactory();
    virtual bool onCtrlKey(const std::string& ch);
    virtual bool onAltKey(const std::string& ch);
    virtual bool onKeyRepeat(const std::string& ch, unsigned charCode, unsigned keyCode, rt::KeyboardEvent& event);
    virtual bool onKeyPress(const std::string& ch, unsigned charCode, unsigned keyCode, rt::KeyboardEvent& event);
    virtual bool onKeyRelease(const std::string& ch, unsigned charCode, unsigned keyCode, rt::KeyboardEvent& event);
    virtual void onMouseOut();
    virtual bool onLButtonUp(int stageX, int stageY);
    virtual bool onLButtonDown(int stageX, int stageY);
    virtual bool onLDrag(int stageX, int stageY);
    virtual bool onMoveMouse(int stageX, int stageY);

    // ===================== page script and local channels =====================
    bool isOnWebPage() const;
    // The page-script bridge in use: the process's (rt::PageBridge::current())
    // unless one was set for this application.
    void setPageScriptBridge(std::shared_ptr<rt::PageBridge> bridge) { pageScript_.setBridge(std::move(bridge)); }
    rt::PageBridge& pageBridge() const;
    void addJavaScriptCallBack(const std::string& name, rt::PageBridge::Callback fn);
    rt::Value callJavaScript(const std::string& name, const rt::ValueList& args = {});
    rt::Value callJavaScript2(const std::string& name, const rt::ValueList& args);
    void showJavaScriptTrace(bool on) { pageScript_.showTrace(on); }
    bool callExternal(const std::string& channelName, const std::string& method, const rt::ValueList& args = {});
    bool callExternal2(const std::string& channelName, std::function<void(bool)> outcome,
                       const std::string& method, const rt::ValueList& args = {});
    std::shared_ptr<LocalChannelPort> listenExternal(const std::string& channelName,
                                                     std::shared_ptr<rt::LocalChannelClient> client);
    void stopListening(const std::string& channelName);
    // Sender domains that listening channels accept besides the application's own.
    std::vector<std::string> m_acceptedSenderDomains;

    // ====================== tracing and error wrapping ======================
    template <class... A>
    void mTrace(A&&... parts) {
        std::vector<TracePart> v;
        v.reserve(sizeof...(parts));
        (v.emplace_back(std::forward<A>(parts)), ...);
        mTraceParts(v);
    }
    void mTraceParts(const std::vector<TracePart>& parts);
    // "arg i: value" for each argument, at the verbose level.
    void tester(const std::vector<TracePart>& args);

    // Runs handler(event); with m_handleErrors, inside a guard that passes an
    // error to handleError (which reports it and throws it on).
    void handleEvent(rt::Event& event, const std::function<void(rt::Event&)>& handler);
    // The same wrapper for callbacks without an event (loaders, sounds).
    void runGuarded(const std::function<void()>& fn);
    // reportError(error, false), then throws the same error again.
    [[noreturn]] void handleError(std::exception_ptr error);
    virtual void reportError(std::exception_ptr error, bool flag = true);
    // The text of an error ("unknown error" for a non-standard one).
    static std::string errorText(const std::exception_ptr& error);

    // ========================= pause and full screen =========================
    void pauseApp(bool mute = true);
    void resumeApp();
    bool isPaused() const { return paused_; }
    bool isFullScreenSupported() const;
    bool isFullScreenScalingSupported() const;
    bool isFullScreen() const;
    bool setFullScreen(bool on, bool scaled = true);
    // The application's window: the stage's own, else the runtime's active
    // one, else the first open one; null without a stage or a window.
    rt::NativeWindow* applicationWindow() const;

    // ============================ small services ============================
    void cleanupApp();
    static rt::TextField* getChildTextField(rt::DisplayObject* container, const std::string& name);
    static void setButtonText(rt::SimpleButton* button, const std::string& html);
    std::string getFacebookAvatar(int width, int height) const;  // "" for none
    std::string getProfilePicUrl(int width, int height) const;
    bool sendFacebookMessage(const std::string& method, const rt::ValueList& args = {});
    const std::shared_ptr<OuterLoader>& loader() const { return loader_; }
    void loadMenu();
    void loadPrev();
    bool hasPrev();

    // ========================= sprites at a point =========================
    // The sprite that takes an event that fell on a dead point of another.
    mSprite* getSpriteAtPoint(int stageX, int stageY);
    bool isMouseDisabled(rt::DisplayObject* object) const;
    bool isMouseDisabled2(rt::Container* container) const;

    // ==================== art path and loader links ====================
    // A class of the application's own code, else of the loaded art movies.
    SymbolClass getClass(const std::string& name);
    std::shared_ptr<mBitmap> getBitmap(const std::string& name);
    std::shared_ptr<rt::DisplayObject> getMC(const std::string& name);
    std::shared_ptr<mFlipbook> getClip(const std::string& name);
    void attachClip(mFlipbook& wrapper, const std::string& name);
    // The art loader made for that URL when it is of type T (the art movie
    // loader), else null.
    template <class T>
    std::shared_ptr<T> getReelLoader(const std::string& url) {
        return std::dynamic_pointer_cast<T>(getArtLoader(url));
    }
    // Classes of the application's own code, found by name.
    static void registerClass(const std::string& name, SymbolClass cls);
    static void unregisterClass(const std::string& name);
    // A class of the application's own code only (empty when none).
    static SymbolClass ownClass(const std::string& name);
    using ArtLoaderFactory = std::function<std::shared_ptr<ArtLoader>(
        mApp&, const std::string& url, std::function<void(std::shared_ptr<rt::DisplayObject>)> done,
        std::function<void(int, int)> progress)>;
    // The art-movie module registers how to make its loader.
    static void setArtLoaderFactory(ArtLoaderFactory factory);

    void setFileLoaderProgress(std::function<void()> fn) { links_.setPingFunction(std::move(fn)); }
    void fileLoaderMadeProgress();
    void m_loaderTimerReset() override;
    bool offersSetParentLoader() const override { return true; }
    void m_setParentLoader(const std::shared_ptr<LoaderLink>& parent) override { links_.setParent(parent); }
    void addChildLoader(const std::shared_ptr<mApp>& child);
    void removeChildLoader(const mApp* child);

    // ============================ hooks ============================
    virtual void doPreVisibleInit();
    virtual void doInit();
    virtual void dispose();
    virtual void onMenuItem(const std::string& caption);

    // ============================ public fields ============================
    std::shared_ptr<mCompLayer> display;   // the root layer
    int DWIDTH = 0, DHEIGHT = 0;           // design size
    int m_traceLevel = 0;
    std::string ver_osType;
    int ver_majorVersion = 0, ver_majorRevision = 0, ver_minorVersion = 0, ver_minorRevision = 0;
    bool isAndroid = false, isIOS = false, isMonolithic = false, isApp = false, isDesktop = false,
         isMobile = false, isLinux = false, isMacOS = false;
    int screenWidth = 0, screenHeight = 0;
    bool useNewHitDetection = false;
    bool showingWaitAnimation = false;
    bool suppressGetStringTrace = false;
    std::string m_appName;  // put before console traces when set

    // Host parameters.
    std::string m_serverName, m_userName, m_userNameLc, m_ticket, m_gameId, m_webHost, m_avatarRenderer,
        m_proxyServer, m_Room, m_groupName, m_reservation, m_invitation, m_gameTrustLoginKey,
        m_chatDestination, m_chatSource, m_signOnType = "aol", m_leaderboardFeed, m_facebookConnStr,
        m_sponsorFile, m_artFileName;
    int m_proxyPort = 3012, m_proxyRange = 10, m_privateGame = 0, m_textFileVersion = 1, m_artFileVersion = 1;
    bool m_isObserver = false, m_console = false, m_mute = false, m_handleErrors = false;
    std::string m_vuzodServerName = "VUZODServer", m_vuzodProxyServer;
    int m_vuzodProxyPort = 3012, m_vuzodProxyRange = 10;
    std::string m_stunServer;
    int m_stunPort = 3478;
    std::string m_bitBucket;

protected:
    // ============================ hooks ============================
    virtual bool appReady();
    virtual void showFakeWait(bool show, const std::string* text = nullptr);
    virtual void removeFakeWait();
    virtual void clearFakeWait();
    virtual std::string objToStr(DisposeIFace* object);
    virtual void objCleanup(DisposeIFace* object);
    virtual void setActive(bool active) { active_ = active; }
    virtual std::string getString(const Params& params, const std::string& name, const std::string& def);
    virtual bool getBoolean(const Params& params, const std::string& name, bool def);
    virtual void readParameters(const Params& params);
    virtual void stageResized(rt::Event& event);
    virtual std::string buildTraceMessage(const std::vector<TracePart>& parts);
    virtual void doTrace(const std::string& text);
    virtual bool areResourcesReady();
    virtual bool onResourceReady(const std::string& name);
    virtual void start();
    virtual bool loadArtFile(const std::string& url = {}, bool showProgress = false, bool isResource = true);
    virtual std::shared_ptr<ArtLoader> createArtLoader(
        const std::string& url, std::function<void(std::shared_ptr<rt::DisplayObject>)> done = nullptr,
        std::function<void(int, int)> progress = nullptr);
    virtual std::shared_ptr<ArtLoader> getArtLoader(const std::string& url);
    // "" when none matches.
    virtual std::string getUrl(const rt::DisplayObject* root);
    virtual void onReelLoaded(std::shared_ptr<rt::DisplayObject> root, const std::string& url = {});

    // Debug overlay: shows or hides it (Ctrl+S while tracing). Does nothing
    // until an overlay exists to create.
    virtual void toggleDebugOverlay();
    // A finished trace line, as plain text, for the overlay's trace list.
    virtual void appendOverlayTrace(const std::string& line);
    // A trace text with the login ticket and portal key values masked.
    std::string maskSecrets(const std::string& text) const;

    // The global sound transform (the platform's mixer).
    virtual rt::SoundTransform globalSoundTransform() const;
    virtual void setGlobalSoundTransform(const rt::SoundTransform& t);
    // A new local channel (the platform's by default).
    virtual std::shared_ptr<LocalChannelPort> makeLocalChannel();
    // The stage set-up asks for the context menu here; null means none.
    virtual rt::ContextMenu* createContextMenu();

    // The movie's authored size (used unless the stage is no-scale).
    void setAuthoredSize(int w, int h) { authoredWidth_ = w; authoredHeight_ = h; }

    // ============================ protected fields ============================
    bool m_trackObjects = false;
    std::vector<DisposeIFace*> m_trackObjectArr;
    bool portrait = false;
    bool mDontUseLoaderInfo = false;
    double m_LastProfile = 0;
    bool cleanedUpApp = false;
    bool m_started = false;
    std::map<std::string, bool> m_resource{{"artLoaded", true}, {"initialized", false}};
    std::map<std::string, std::string> m_userIcons;
    std::shared_ptr<rt::DisplayObject> m_statsPanels;  // the debug overlay while shown
    // True while the key-down being routed repeats a held key: flagged so by
    // the keyboard, or the same key again without a key-up in between (the
    // host page's key events carry no repeat flag).
    bool m_keyIsAutoRepeat = false;

private:
    struct LaunchScope {
        explicit LaunchScope(rt::Stage& s);
        ~LaunchScope();
        void release();
        rt::Stage* previous;
        bool active = true;
    };
    static rt::Stage*& launchStage();
    rt::Stage& systemCursorStage() { return stage() ? *stage() : rt::Runtime::current().stage(); }

    void parseVersion(const std::string& text);
    void checkPlatform();
    void checkScreen();
    void onInvoke(rt::Event& e);
    void loadTick(double);
    void preInit();
    void prePreInit();
    void linkOuterLoader(const std::shared_ptr<OuterLoader>& loader);
    void removeStageListeners();
    // Runs fn now when on the stage, else once the application is added to it.
    void whenOnStage(std::function<void()> fn);
    int getInt(const Params& params, const std::string& name, int def);

    // Stage handlers.
    void onStageResize(rt::Event& e);
    void onDeactivate(rt::Event& e);
    void onStageKeyDown(rt::Event& e);
    void onStageKeyUp(rt::Event& e);
    void onStageMouseMove(rt::Event& e);
    void onStageMouseUp(rt::Event& e);
    void onStageMouseDown(rt::Event& e);
    void onStageMouseLeave(rt::Event& e);

    void artIsLoaded(std::shared_ptr<rt::DisplayObject> root);
    void artProgress(int loaded, int total);
    std::optional<std::vector<int>> getPriorityHierarchy(rt::DisplayObject* object, int stageX, int stageY);

    // Owned parts.
    friend class AppWaits;
    friend class AppInputRouter;
    friend class AppChannels;
    AppParameters params_;
    AppInputRouter input_{*this};
    AppLoaderLinks links_;
    AppPageScript pageScript_{*this};
    AppChannels channels_{*this, pageScript_};
    AppWaits waits_{*this};

    // Start-up.
    std::shared_ptr<OuterLoader> loader_;
    std::unique_ptr<mTimer> loadTimer_;
    bool initDone_ = false;
    bool preInitDone_ = false;
    bool preVisibleInitDone_ = false;
    bool active_ = true;
    bool onStageAtConstruction_ = false;
    int authoredWidth_ = 760, authoredHeight_ = 540;
    rt::ContextMenu* menu_ = nullptr;
    std::vector<std::string> menuItems_;
    rt::Subscription menuOpenListener_;
    std::vector<rt::Subscription> stageListeners_;
    std::weak_ptr<rt::DisplayObject> stageLife_;  // the stage the listeners are on
    rt::Subscription invokeListener_;  // on rt::NativeApplication
    std::shared_ptr<AppFileLoader> fileLoader_;

    // Pause.
    bool paused_ = false;
    std::optional<rt::SoundTransform> soundBeforePause_;

    // Art path and links.
    std::optional<std::vector<std::pair<std::string, std::shared_ptr<ArtLoader>>>> artLoaders_;
    unsigned artLoadTimeStart_ = 0;
    std::optional<std::map<std::string, bool>> artLoaded_;

    // Masks the secrets in exception texts the runtime catches; declared
    // last so that it goes first, while the secrets still live.
    rt::Registration secretMask_;
};
