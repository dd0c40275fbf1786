// mApp: start-up, platform detection, host parameters, object tracking,
// tracing, error wrapping, pause, full screen and teardown.
#include "mKit/mApp.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/base/NumberText.h"
#include "platform/core/Capabilities.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SimpleButton.h"
#include "platform/text/TextField.h"
#include "platform/media/SoundSystem.h"
#include "platform/services/NativeApplication.h"

#include "mKit/AppFactories.h"
#include "mKit/mCompLayer.h"
#include "mKit/mSprite.h"

// Entry level - 1 belongs to a trace level, so level 2 prints "ERROR". Level 0 has no entry.
const std::array<std::string, 5> mApp::kLevel = {"FATAL", "ERROR", "WARNING", "INFO", ":"};
// Runs parallel to WIDTHS, from narrow to wide. getFacebookAvatar walks both from the end and
// relies on that order.
const std::array<std::string, 5> mApp::SIZES = {"pic_square", "pic_small", "pic", "pic_big", "pic_large"};
const std::array<int, 5> mApp::WIDTHS = {50, 50, 100, 200, 396};

namespace {
// Returns a reference, so setFileLoaderFactory replaces the shared factory by assigning through
// it.
mApp::FileLoaderFactory& fileLoaderFactory() { return AppFactories::current().fileLoader; }

}  // namespace

// ---------------------------------------------------------------- TracePart

TracePart TracePart::fromNumber(double v) {
    // The integer form is kept for values without a fraction and below 1e15 in size. So 2.0 can
    // act as a trace level in buildTraceMessage, while 2.5, NaN and infinity remain text.
    std::optional<long long> whole;
    if (v == std::trunc(v) && std::fabs(v) < 1e15) whole = static_cast<long long>(v);
    return TracePart(rt::numberText(v), whole);
}

// ---------------------------------------------------------------- launch

rt::Stage*& mApp::launchStage() {
    // One slot for the whole process: a LaunchScope fills it, and the next mApp constructor reads
    // and empties it.
    static rt::Stage* s = nullptr;
    return s;
}

// Scopes can nest, because each one remembers the stage it replaced. An early release puts that
// stage back, and the destructor then does nothing more.
mApp::LaunchScope::LaunchScope(rt::Stage& s) : previous(launchStage()) { launchStage() = &s; }
mApp::LaunchScope::~LaunchScope() { release(); }
void mApp::LaunchScope::release() {
    if (active) {
        launchStage() = previous;
        active = false;
    }
}

// ---------------------------------------------------------------- construction

mApp::mApp() {
    // Must be read before the next statement empties the slot. It also picks the load timer's
    // first argument below: 1 for the root movie, 500 otherwise.
    onStageAtConstruction_ = launchStage() != nullptr;
    launchStage() = nullptr;  // only the outermost object is the movie's root

    // (The tracking list, child loaders, hit detection, outer loader, step
    // guards and activity flag start as their initialisers set them.)
    // 1. Runtime version.
    parseVersion(rt::Capabilities::current().version);
    // 2. Load timer.
    loadTimer_ = std::make_unique<mTimer>(onStageAtConstruction_ ? 1.0 : 500.0, true,
                                       mTimer::SimpleCallback([this](double t) { loadTick(t); }), this);
    // 3. Platform and screen.
    checkPlatform();
    checkScreen();
    // 4. Invoke event on the desktop.
    if (isDesktop)
        invokeListener_ = rt::NativeApplication::instance().listen(
            rt::ev::INVOKE, [this](rt::Event& e) { onInvoke(e); });
    // An exception that escapes to the runtime is logged with the same
    // secrets masked as a trace.
    if (auto* r = rt::Runtime::currentOrNull())
        secretMask_ = r->addSecretMask([this](std::string text) { return maskSecrets(text); });
}

// The invoke listener and the load timer hold callbacks that capture this, so they go first. The
// rest repeats the listener part of cleanupApp for an application that was never disposed.
mApp::~mApp() {
    invokeListener_.release();
    loadTimer_.reset();
    input_.setMoveDelay(false);
    removeStageListeners();
}

// Runs from cleanupApp and again from the destructor; the second run finds the lists empty and
// does no harm.
void mApp::removeStageListeners() {
    // Dropping the handles removes the listeners (nothing when the stage or
    // its menu is already gone with the runtime).
    stageListeners_.clear();
    menuOpenListener_.release();
    // menu_ is a plain pointer to the stage's menu, so it may be touched only while the weak
    // reference shows that the stage still lives.
    auto alive = stageLife_.lock();
    if (!alive) {
        menu_ = nullptr;
        return;
    }
    if (menu_) {
        // The items stay in the menu, but those whose captions addContextMenuItem recorded lose
        // their handler, since it captures this application.
        for (auto& item : menu_->customItems)
            if (std::find(menuItems_.begin(), menuItems_.end(), item.caption) != menuItems_.end()) item.onSelect = nullptr;
    }
}

// Reads a text such as "LNX 9,0,115,0" as system "LNX" and the fields 9, 0, 115 and 0. A field
// that is missing or doesn't start with a number becomes 0, and a text without a blank is taken
// wholly as the system.
void mApp::parseVersion(const std::string& text) {
    const auto blank = text.find(' ');
    ver_osType = text.substr(0, blank);
    std::string rest = blank == std::string::npos ? std::string() : text.substr(blank + 1);
    int* fields[4] = {&ver_majorVersion, &ver_majorRevision, &ver_minorVersion, &ver_minorRevision};
    std::stringstream ss(rest);
    std::string part;
    for (int i = 0; i < 4; i++) {
        // A failed read must not leave the previous field's text in part, or "9,0" would repeat
        // its last number.
        if (!std::getline(ss, part, ',')) part.clear();
        *fields[i] = static_cast<int>(std::strtol(part.c_str(), nullptr, 10));
    }
}

// Sets no flag unless the player type is "Desktop". Within it, whatever is neither Android nor iOS
// counts as a desktop, even when the system is neither Linux nor Mac.
void mApp::checkPlatform() {
    const auto& caps = rt::Capabilities::current();
    if (caps.playerType != "Desktop") return;
    const std::string& maker = caps.manufacturer;
    const std::string& os = caps.os;
    auto has = [](const std::string& s, const char* w) { return s.find(w) != std::string::npos; };
    if (has(maker, "Android")) {
        isAndroid = isMobile = true;
    } else if (has(maker, "iOS") || has(os, "iPhone")) {
        isIOS = isMobile = true;
    } else {
        isLinux = has(os, "Linux");
        isMacOS = has(os, "Mac");
        isApp = isDesktop = true;
    }
    isMonolithic = isIOS;
}

void mApp::checkScreen() {
    const auto& caps = rt::Capabilities::current();
    int w = caps.screenResolutionX, h = caps.screenResolutionY;
    mTrace("Window = " + std::to_string(w) + " x " + std::to_string(h));
    screenWidth = w;
    screenHeight = h;
    // Unless the application is a portrait one, the longer side becomes the width: 1080 x 1920 is
    // stored as 1920 x 1080.
    if (!portrait && screenWidth < screenHeight) std::swap(screenWidth, screenHeight);
}

// The pointer stays the platform's. It is null off the stage or when no window is left, so callers
// must test it.
rt::NativeWindow* mApp::applicationWindow() const {
    rt::Stage* s = stage();
    if (!s) return nullptr;
    // The stage's own window, else the active one, else the first open one.
    rt::NativeWindow* w = &s->window();
    if (w->closed) w = s->activeWindow();
    if (!w) {
        auto all = s->openedWindows();
        if (!all.empty()) w = all.front();
    }
    return w;
}

void mApp::onInvoke(rt::Event&) {
    if (!isDesktop) return;
    if (rt::NativeWindow* w = applicationWindow()) w->activate();
}

// ---------------------------------------------------------------- start-up sequence

void mApp::loadTick(double) {
    if (loader_) return;  // the outer loader starts the application
    // Being on the stage is needed here, as prePreInit takes the design size and its listeners
    // from it.
    if (stage()) {
        preInit();
        mTrace(kTraceWarning, "WARNING: preInit called from timer callback.");
    } else {
        mTrace(kTraceWarning, "WARNING: couldn't call preInit from timer callback because stage was null.");
    }
}

// Carries out the whole start once: prePreInit, then doPreVisibleInit, then doInit. Both the
// timers and setLoader end up here, and initDone_ turns later calls away.
void mApp::preInit() {
    if (initDone_) return;
    // Off the stage (taken off since the tick, or started by a loader that
    // called early) the ready check waits in the same 100 ms steps.
    if (!stage() || !appReady()) {
        loadTimer_ = std::make_unique<mTimer>(100.0, false, mTimer::SimpleCallback([this](double) { preInit(); }),
                                           this);
        return;
    }
    // Set before the steps run, so that a call to preInit from inside one of them returns at once.
    initDone_ = true;
    prePreInit();
    // setLoadingDone may already have run this step; the flag keeps it from running twice.
    if (!preVisibleInitDone_) {
        preVisibleInitDone_ = true;
        doPreVisibleInit();
    }
    doInit();
}

// Prepares what doPreVisibleInit and doInit build on: design size, stage listeners, host
// parameters, root layer and context menu. It is reached from preInit and from setLoadingDone,
// whichever comes first.
void mApp::prePreInit() {
    if (preInitDone_) return;
    rt::Stage* s = stage();
    if (!s) return;  // the set-up needs the stage; a later call runs it
    preInitDone_ = true;
    // Kept weak so that removeStageListeners can tell whether the stage, and with it the menu,
    // still exists.
    stageLife_ = s->weak_from_this();
    // 1. The load (or retry) timer has done its work.
    // (It may be the caller: a timer may be destroyed inside its own tick.)
    loadTimer_.reset();
    // 2. Design size.
    if (s->scaleMode() == rt::ScaleMode::NoScale || mDontUseLoaderInfo) {
        // With an unscaled stage the design size is the stage's current size, cut to whole pixels;
        // otherwise the authored size holds, whatever the window measures.
        DWIDTH = static_cast<int>(s->stageWidth());
        DHEIGHT = static_cast<int>(s->stageHeight());
    } else {
        DWIDTH = authoredWidth_;
        DHEIGHT = authoredHeight_;
    }
    // 3. Stage listeners, each inside the error wrapper.
    auto listen = [this, s](const char* type, void (mApp::*fn)(rt::Event&)) {
        // The returned handles are kept because dropping one removes its listener; clearing the
        // list undoes all of this at once.
        stageListeners_.push_back(s->listen(type, [this, fn](rt::Event& e) {
            handleEvent(e, [this, fn](rt::Event& ev) { (this->*fn)(ev); });
        }));
    };
    listen(rt::ev::RESIZE, &mApp::onStageResize);
    listen(rt::ev::DEACTIVATE, &mApp::onDeactivate);
    listen(rt::ev::KEY_DOWN, &mApp::onStageKeyDown);
    listen(rt::ev::KEY_UP, &mApp::onStageKeyUp);
    listen(rt::ev::MOUSE_MOVE, &mApp::onStageMouseMove);
    listen(rt::ev::MOUSE_UP, &mApp::onStageMouseUp);
    listen(rt::ev::MOUSE_DOWN, &mApp::onStageMouseDown);
    listen(rt::ev::MOUSE_LEAVE, &mApp::onStageMouseLeave);
    // 4. Move delay on devices without a cursor.
    setUseMouseMoveDelay(!s->hasMouseCursor);
    // 5, 6. Host parameters, the missing-parameter trace off outside a page.
    if (!isOnWebPage()) suppressGetStringTrace = true;
    // Comes before the root layer is made, so the trace level and the tracking flag from the
    // parameters are already in force for it.
    readParameters(movieParameters());
    suppressGetStringTrace = false;
    // 7. Root layer.
    display = mSprite::make<mCompLayer>(0, std::nullopt, this);
    display->setWidth(DWIDTH);
    display->setHeight(DHEIGHT);
    addChild(display);
    // 8. Context menu.
    rt::ContextMenu* m = nullptr;
    // A failure here costs the application its menu but not its start: menu_ isn't set, and
    // addContextMenuItem then ignores its calls.
    try {
        m = createContextMenu();
    } catch (const std::exception& e) {
        m = nullptr;
        mTrace(kTraceError, std::string("Unable to create the context menu (") + e.what() +
                                "); the loader and the application probably run on different runtime versions.");
    } catch (...) {
        m = nullptr;
        mTrace(kTraceError,
               "Unable to create the context menu; the loader and the application probably run on different "
               "runtime versions.");
    }
    if (m) {
        menu_ = m;
        menu_->hideBuiltInItems();
        // Items left by an earlier user of the stage's menu are dropped, and the caption list
        // restarts with it so that the two agree.
        menu_->customItems.clear();
        menuItems_.clear();
        // Opening the menu is handled like a loss of focus and goes to onDeactivate.
        menuOpenListener_ = menu_->listen(rt::ev::MENU_SELECT, [this](rt::Event& e) {
            handleEvent(e, [this](rt::Event& ev) { onDeactivate(ev); });
        });
    }
}

rt::ContextMenu* mApp::createContextMenu() {
    rt::Stage* s = stage();
    return s ? &s->contextMenu() : nullptr;
}

// The two-way link is made just for a loader that offers child loaders, but loader_ is stored in
// either case. The application must be owned by a shared pointer, as shared_from_this is used. A
// null loader clears the link in loader_.
void mApp::linkOuterLoader(const std::shared_ptr<OuterLoader>& loader) {
    if (loader && loader->offersAddChildLoader()) {
        m_setParentLoader(loader);
        loader->addChildLoader(std::static_pointer_cast<mApp>(shared_from_this()));
    }
    loader_ = loader;
}

// Runs fn at once when on the stage, else a single time after the application has been added to
// it.
void mApp::whenOnStage(std::function<void()> fn) {
    if (stage()) {
        fn();
        return;
    }
    // The listener needs its own id to remove itself, but the id is known only once the listener
    // is registered; the shared cell lets it be filled in afterwards.
    auto id = std::make_shared<rt::ListenerId>(0);
    *id = addEventListener(rt::ev::ADDED_TO_STAGE, [this, id, fn](rt::Event&) {
        if (!stage()) return;
        removeEventListener(*id);
        fn();
    });
}

// Goes as far as doPreVisibleInit and leaves doInit out; a later setLoader finishes the start
// through preInit.
void mApp::setLoadingDone(const std::shared_ptr<OuterLoader>& loader) {
    if (!stage()) return whenOnStage([this, loader] { setLoadingDone(loader); });
    // The link comes first because reading the host parameters in prePreInit asks loader_ for
    // values missing from the table.
    linkOuterLoader(loader);
    prePreInit();
    if (!preVisibleInitDone_) {
        preVisibleInitDone_ = true;
        doPreVisibleInit();
    }
}

void mApp::setLoader(const std::shared_ptr<OuterLoader>& loader) {
    if (!stage()) return whenOnStage([this, loader] { setLoader(loader); });
    linkOuterLoader(loader);
    preInit();
}

void mApp::passLoaderToReel(mApp& movie) {
    if (loader_) movie.setLoader(loader_);
}

// ---------------------------------------------------------------- file loader

std::shared_ptr<AppFileLoader> mApp::m_fileLoader() {
    // Made on first use. With no factory set the result is null, and the next call tries again.
    if (!fileLoader_ && fileLoaderFactory()) fileLoader_ = fileLoaderFactory()(*this);
    return fileLoader_;
}

void mApp::set_m_fileLoader(std::shared_ptr<AppFileLoader> loader) { fileLoader_ = std::move(loader); }

void mApp::setFileLoaderFactory(FileLoaderFactory factory) { fileLoaderFactory() = std::move(factory); }

bool mApp::fileLoaderFailureInjection() const { return m_console; }

// ---------------------------------------------------------------- tracking

void mApp::addObjectToTrack(DisposeIFace* object) {
    // The list holds plain pointers and owns nothing, so an object must be taken out before it is
    // destroyed. With tracking off nothing is recorded.
    if (m_trackObjects) m_trackObjectArr.push_back(object);
}

// Takes out one entry, so an object that was added twice needs two calls.
void mApp::removeObjectFromTrack(DisposeIFace* object) {
    if (!m_trackObjects) return;
    auto it = std::find(m_trackObjectArr.begin(), m_trackObjectArr.end(), object);
    if (it == m_trackObjectArr.end()) {
        mTrace(kTraceVerbose, "Cannot remove object from tracking array:", objToStr(object));
        return;
    }
    m_trackObjectArr.erase(it);
}

// Unlike removeObjectFromTrack, this works with tracking off too, takes out duplicates as well and
// leaves no trace message.
void mApp::forgetTrackedObject(DisposeIFace* object) {
    std::erase(m_trackObjectArr, object);
}

namespace {
// "[object Name]": the class name without its namespace.
std::string textForm(const std::string& cls) {
    // A name such as "rt::Sprite" becomes "[object Sprite]"; one without a colon is used whole.
    const auto colon = cls.rfind(':');
    return "[object " + cls.substr(colon == std::string::npos ? 0 : colon + 1) + "]";
}
}  // namespace

std::string mApp::objToStr(DisposeIFace* object) {
    if (!object) return "null";
    // typeid on the dereferenced pointer gives the object's real class, which requires an object
    // that is still alive.
    const std::string cls = rt::demangledName(typeid(*object));
    if (auto* spr = dynamic_cast<mSprite*>(object)) {
        std::string s = cls + " " + spr->fullName();
        if (auto* p = spr->parent()) s += " child of: " + textForm(p->className());
        return s;
    }
    return cls + " " + textForm(cls);
}

// Sprites are disposed and timers cancelled; anything else, null included, just leaves a trace.
void mApp::objCleanup(DisposeIFace* object) {
    if (auto* spr = dynamic_cast<mSprite*>(object)) {
        spr->dispose();
        return;
    }
    if (auto* t = dynamic_cast<mTimer*>(object)) {
        t->cancel();
        return;
    }
    const std::string cls = object ? rt::demangledName(typeid(*object)) : std::string("null");
    mTrace(kTraceVerbose, "Do not know how to cleanup: " + textForm(cls));
}

// ---------------------------------------------------------------- misc

void mApp::Profile(const std::string& label) {
    const double now = mTimer::getCurTime();
    const double delta = now - m_LastProfile;  // the previous reading is 0 before the first call
    mTrace(kTraceVerbose, "=-=-=- " + label + " at " + TracePart::fromNumber(now).text() + " (" +
                              TracePart::fromNumber(delta).text() + ")");
    m_LastProfile = now;
}

void mApp::addContextMenuItem(const std::string& caption) {
    if (!menu_) return;
    rt::ContextMenuItem item;
    item.caption = caption;
    item.separatorBefore = false;
    item.enabled = true;
    item.visible = true;
    // The caption is captured by value, as the handler outlives this call; onMenuItem uses it to
    // tell the items apart.
    item.onSelect = [this, caption] { runGuarded([this, caption] { onMenuItem(caption); }); };
    menu_->customItems.push_back(std::move(item));
    // Recorded so that removeStageListeners can find the item again and detach its handler.
    menuItems_.push_back(caption);
}

bool mApp::appReady() { return true; }
void mApp::doPreVisibleInit() {}
void mApp::doInit() { onResourceReady("initialized"); }

void mApp::onMenuItem(const std::string& caption) {
    mTrace(kTraceWarning, "Context menu item '" + caption + "' was selected, but not handled.");
}

void mApp::dispose() {
    cleanupApp();
    // The layer goes before the tracked objects are looked at, so whatever leaves the list along
    // with it isn't reported as left over.
    if (display) {
        display->dispose();
        display = nullptr;
    }
    // Newest first, over a copy: disposing one entry may remove it and
    // others from the list; an entry no longer in the list is skipped.
    const std::vector<DisposeIFace*> entries = m_trackObjectArr;
    // The test comes before the decrement, so the unsigned index runs from the last entry down to
    // 0 without wrapping.
    for (size_t i = entries.size(); i-- > 0;) {
        DisposeIFace* obj = entries[i];
        if (std::find(m_trackObjectArr.begin(), m_trackObjectArr.end(), obj) == m_trackObjectArr.end()) continue;
        // An object that fails to clean up is traced, and the loop goes on with the others.
        try {
            mTrace(kTraceWarning, "Object left in track array: " + objToStr(obj));
            objCleanup(obj);
        } catch (...) {
            mTrace(kTraceWarning, "Error in objCleanup: " + errorText(std::current_exception()));
        }
    }
    m_trackObjectArr.clear();
}

// ---------------------------------------------------------------- host parameters

bool mApp::strToBool(const std::string& text, bool def) { return AppParameters::toBool(text, def); }

// An empty value yields the default just as a missing one does, but without the trace, since the
// parameter was found.
std::string mApp::getString(const Params& params, const std::string& name, const std::string& def) {
    const std::optional<std::string> value = AppParameters::find(params, name, loader_.get());
    if (!value && !suppressGetStringTrace)
        mTrace("No input/web param called [" + name + "]. Using default value [" + def + "]");
    return value && !value->empty() ? *value : def;
}

int mApp::getInt(const Params& params, const std::string& name, int def) {
    // The trace names the integer default in use.
    const std::optional<std::string> value = AppParameters::find(params, name, loader_.get());
    if (!value && !suppressGetStringTrace)
        mTrace("No input/web param called [" + name + "]. Using default value [" + std::to_string(def) + "]");
    // A text that is no number gives 0, not the default: "abc" reads as 0, "0x10" as 16, and "" as
    // def.
    return value ? AppParameters::toInt(*value, def) : def;
}

// The default travels as text, so a missing or empty parameter ends up as def. Words outside
// toBool's list count as true, even "no".
bool mApp::getBoolean(const Params& params, const std::string& name, bool def) {
    return strToBool(getString(params, name, def ? "true" : "false"), def);
}

const mApp::Params& mApp::movieParameters() const { return params_.table(); }

std::string mApp::getStringParam(const std::string& name, const std::string& def) {
    return getString(movieParameters(), name, def);
}
int mApp::getIntParam(const std::string& name, int def) { return getInt(movieParameters(), name, def); }
bool mApp::getBooleanParam(const std::string& name, bool def) { return getBoolean(movieParameters(), name, def); }

void mApp::readParameters(const Params& p) {
    const bool onPage = isOnWebPage();
    // Read first, so that the level already applies to the traces of parameters missing further
    // down. By default a web page is silent and everything else is verbose.
    m_traceLevel = getInt(p, "traceLevel", onPage ? kTraceNone : kTraceVerbose);
    m_serverName = getString(p, "server", "");
    m_userName = getString(p, "username", "");
    m_userNameLc = getString(p, "usernamelc", "");
    m_ticket = getString(p, "ticket", "");
    m_gameId = getString(p, "game", "");
    m_webHost = getString(p, "webhost", "");
    // The built-in addresses serve as defaults outside a page and on mobile; on a desktop page
    // these two stay empty unless given.
    const bool addressDefaults = !onPage || isMobile;
    m_avatarRenderer = getString(p, "avatarRenderer", addressDefaults ? "https://www.hogpile.example/loadavatar.php" : "");
    m_proxyServer = getString(p, "proxyServer", "");
    m_Room = getString(p, "room", "");
    m_groupName = getString(p, "groupName", "");
    m_reservation = getString(p, "reservation", "");
    // The parameter carries tabs as '~', so "a~b" becomes "a", a tab and "b".
    std::replace(m_reservation.begin(), m_reservation.end(), '~', '\t');
    m_invitation = getString(p, "invitation", "");
    m_gameTrustLoginKey = getString(p, "gameTrustLoginKey", "");
    m_chatDestination = getString(p, "chatDestination", "");
    m_chatSource = getString(p, "chatSource", "");
    m_signOnType = getString(p, "signOnType", "aol");
    m_leaderboardFeed =
        getString(p, "leaderboardFeed", addressDefaults ? "https://www.hogpile.example/util/leaders.php" : "");
    m_facebookConnStr = getString(p, "facebookConnStr", "");
    m_sponsorFile = getString(p, "sponsorFile", "");
    m_artFileName = getString(p, "artFileName", "");
    m_proxyPort = getInt(p, "proxyPort", 3012);
    m_proxyRange = getInt(p, "proxyRange", 10);
    m_privateGame = getInt(p, "private", 0);
    m_textFileVersion = getInt(p, "textFileVersion", 1);
    m_artFileVersion = getInt(p, "artFileVersion", 1);
    m_isObserver = getBoolean(p, "observer", false);
    m_console = getBoolean(p, "debugConsole", false);
    m_mute = getBoolean(p, "mute", false);
    m_handleErrors = getBoolean(p, "handleErrors", false);
    m_trackObjects = getBoolean(p, "trackObjects", false);
    for (const char* key : {"pic_small", "pic_square", "pic_big", "pic", "pic_large"}) {
        std::string v = getString(p, key, "");
        // Empty icons are kept out of the map; a key that is read again without a value keeps its
        // earlier entry.
        if (!v.empty()) m_userIcons[key] = v;
    }
    // From here on a missing parameter is normal and isn't traced.
    suppressGetStringTrace = true;
    m_vuzodServerName = getString(p, "vuzodServerName", "VUZODServer");
    // This and the next two fall back on the general proxy settings, so those must have been read
    // before.
    m_vuzodProxyServer = getString(p, "vuzodProxyServer", m_proxyServer);
    m_vuzodProxyPort = getInt(p, "vuzodProxyPort", m_proxyPort);
    m_vuzodProxyRange = getInt(p, "vuzodProxyRange", m_proxyRange);
    m_stunServer = getString(p, "stunServer", "");
    m_stunPort = getInt(p, "stunPort", 3478);
    m_bitBucket = getString(p, "bitBucket", "");
    // This also ends a suppression that the caller had switched on.
    suppressGetStringTrace = false;
}

// ---------------------------------------------------------------- tracing

std::string mApp::buildTraceMessage(const std::vector<TracePart>& parts) {
    int level = kTraceVerbose;
    std::vector<std::string> texts;
    texts.reserve(parts.size());
    for (auto& p : parts) texts.push_back(p.text());
    // A leading whole number from 0 to 5 is taken as the level, but only when more parts follow.
    // (2, "x") becomes "ERROR x ", while a lone 2 is plain text at the verbose level. A message
    // that begins with a small count would therefore be read as having a level.
    if (parts.size() > 1 && parts[0].integer() && *parts[0].integer() >= 0 && *parts[0].integer() <= 5) {
        level = static_cast<int>(*parts[0].integer());
        texts[0] = level > 0 ? kLevel[level - 1] : std::string();
    }
    // Level 0 is never printed, and a trace level of 0 silences everything. The empty result tells
    // mTraceParts to write nothing.
    if (!(m_traceLevel > 0 && level > 0 && level <= m_traceLevel)) return {};
    std::string out;
    for (auto& t : texts) {
        out += t;
        out += ' ';
    }
    return out;
}

void mApp::mTraceParts(const std::vector<TracePart>& parts) {
    std::string text = buildTraceMessage(parts);
    if (!text.empty()) doTrace(text);
}

void mApp::tester(const std::vector<TracePart>& args) {
    for (size_t i = 0; i < args.size(); i++)
        mTrace(kTraceVerbose, "arg " + std::to_string(i) + ": " + args[i].text());
}

std::string mApp::maskSecrets(const std::string& text) const {
    std::string out = text;
    auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    for (const std::string* secret : {&m_ticket, &m_gameTrustLoginKey}) {
        // An empty value would be found at every position, so it has to be skipped.
        if (secret->empty()) continue;
        // A very short value is masked only where it stands as a word of its
        // own: masking it inside every longer word would garble the text.
        const bool wordOnly = secret->size() < 4;
        size_t pos = 0;
        while ((pos = out.find(*secret, pos)) != std::string::npos) {
            const size_t end = pos + secret->size();
            // With the value "ab", the text "ab=1" is masked and "cable" is left alone.
            if (wordOnly && ((pos > 0 && alnum(out[pos - 1])) || (end < out.size() && alnum(out[end])))) {
                pos = end;
                continue;
            }
            // The mask has the same length for every value, so it doesn't give away how long the
            // hidden one was.
            out.replace(pos, secret->size(), "********");
            // Searching goes on behind the mask; a value made of asterisks would otherwise be
            // found in it again and again.
            pos += 8;
        }
    }
    return out;
}

void mApp::doTrace(const std::string& raw) {
    // Masking comes before any output, so the console, the log and the overlay all receive the
    // masked text.
    std::string text = maskSecrets(raw);
    if (m_console) {
        // The application's name is put into text itself, so while the console is on, the log and
        // the overlay show it too.
        if (!m_appName.empty()) text = m_appName + ": " + text;
        callExternal("mConsole", "mSendConsole", {rt::Value(text)});
    }
    rt::Log::line(text);
    if (m_statsPanels) appendOverlayTrace(text);
}

void mApp::appendOverlayTrace(const std::string& line) {
    if (m_statsPanels && statsPanelsFactory().addTrace) statsPanelsFactory().addTrace(*m_statsPanels, line);
}

// ---------------------------------------------------------------- error wrapping

void mApp::handleEvent(rt::Event& event, const std::function<void(rt::Event&)>& handler) {
    // With error handling off, an exception passes straight through. With it on, handleError
    // reports the exception and throws it again, so in both cases the caller still sees it.
    if (!m_handleErrors) {
        handler(event);
        return;
    }
    try {
        handler(event);
    } catch (...) {
        handleError(std::current_exception());
    }
}

// The same wrapping as handleEvent, for work that has no event, such as a chosen menu item.
void mApp::runGuarded(const std::function<void()>& fn) {
    if (!m_handleErrors) {
        fn();
        return;
    }
    try {
        fn();
    } catch (...) {
        handleError(std::current_exception());
    }
}

void mApp::handleError(std::exception_ptr error) {
    reportError(error, false);
    // Reporting doesn't swallow the error: this function never returns normally, and error must
    // not be null.
    std::rethrow_exception(error);
}

void mApp::reportError(std::exception_ptr, bool) {}

std::string mApp::errorText(const std::exception_ptr& error) {
    if (!error) return "null";
    try {
        // An exception pointer can't be inspected directly; throwing it again and catching it by
        // type gets at its message.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// ---------------------------------------------------------------- pause and full screen

rt::SoundTransform mApp::globalSoundTransform() const {
    auto* s = rt::SoundSystem::current();
    // Without a sound system a default transform stands in, so callers need no test of their own.
    return s ? s->globalTransform() : rt::SoundTransform{};
}

void mApp::setGlobalSoundTransform(const rt::SoundTransform& t) {
    if (auto* s = rt::SoundSystem::current()) s->setGlobalTransform(t);
}

namespace {
// Switches the object's own mouse input and that of its children separately, as a container has a
// flag for each.
void setMouseTree(rt::DisplayObject& obj, bool on) {
    if (auto* io = dynamic_cast<rt::InteractiveObject*>(&obj)) io->setMouseEnabled(on);
    if (auto* c = dynamic_cast<rt::Container*>(&obj)) c->setMouseChildren(on);
}
}  // namespace

void mApp::pauseApp(bool mute) {
    // A second pause must not get through: it would store the silenced volume as the one to
    // restore.
    if (paused_) return;
    paused_ = true;
    setMouseTree(*this, false);
    // Objects placed on the stage beside the application would still take the mouse, so the
    // stage's children are switched as well.
    if (rt::Stage* s = stage())
        for (auto& c : s->children()) setMouseTree(*c, false);
    if (mute) {
        soundBeforePause_ = globalSoundTransform();
        // Works on a copy, so just the volume changes and the stored transform stays complete for
        // resumeApp.
        rt::SoundTransform silent = *soundBeforePause_;
        silent.volume = 0;
        setGlobalSoundTransform(silent);
    } else {
        // No stored transform tells resumeApp to leave the sound as it is.
        soundBeforePause_.reset();
    }
}

void mApp::resumeApp() {
    if (!paused_) return;
    paused_ = false;
    setMouseTree(*this, true);
    if (rt::Stage* s = stage())
        for (auto& c : s->children()) setMouseTree(*c, true);
    if (soundBeforePause_) {
        setGlobalSoundTransform(*soundBeforePause_);
        soundBeforePause_.reset();
    }
}

bool mApp::isFullScreenSupported() const {
    // True from version 9,0,28 on: 9,0,27 fails, while 9,0,28, 9,1 and 10 pass.
    return ver_majorVersion > 9 ||
           (ver_majorVersion == 9 && (ver_majorRevision > 0 || ver_minorVersion >= 28));
}

bool mApp::isFullScreenScalingSupported() const {
    // The same comparison with a higher limit: 9,0,115 passes and 9,0,114 doesn't, though the
    // latter still has plain full screen.
    return ver_majorVersion > 9 ||
           (ver_majorVersion == 9 && (ver_majorRevision > 0 || ver_minorVersion >= 115));
}

bool mApp::isFullScreen() const {
    rt::Stage* s = stage();
    return isFullScreenSupported() && s && s->displayState() != rt::DisplayState::Normal;
}

bool mApp::setFullScreen(bool on, bool scaled) {
    if (!isFullScreenScalingSupported() && !isFullScreenSupported()) return false;
    rt::Stage* s = stage();
    if (!s) return false;
    if (on) {
        // Scaling is done by a source rectangle of the design size where the runtime supports it,
        // and through the stage's scale mode otherwise.
        if (scaled) {
            if (isFullScreenScalingSupported())
                s->setFullScreenSourceRect(rt::Rect{0, 0, static_cast<double>(DWIDTH), static_cast<double>(DHEIGHT)});
            else
                s->setScaleMode(rt::ScaleMode::ShowAll);
        } else if (isFullScreenScalingSupported()) {
            // Clears the rectangle of an earlier scaled call, which would otherwise go on scaling
            // this one.
            s->setFullScreenSourceRect(std::nullopt);
        }
        s->setDisplayState(rt::Capabilities::current().playerType == "Desktop"
                               ? rt::DisplayState::FullScreenInteractive
                               : rt::DisplayState::FullScreen);
    } else {
        s->setDisplayState(rt::DisplayState::Normal);
    }
    // Returns the state the stage really has, which may differ from the one asked for.
    return isFullScreen();
}

// ---------------------------------------------------------------- teardown

void mApp::cleanupApp() {
    if (cleanedUpApp) return;
    // Set at the start, so a call that comes back here during the clean-up returns at once.
    cleanedUpApp = true;
    // 1, 2. The move delay, the stage listeners and the menu listeners.
    input_.setMoveDelay(false);
    removeStageListeners();
    // 3. Channels.
    channels_.closeAll();
    // 4. Art loaders.
    if (artLoaders_) {
        // The map may hold null loaders; these are skipped, and the reset below drops the map
        // whole.
        for (auto& [url, l] : *artLoaders_)
            if (l) l->dispose();
        artLoaders_.reset();
    }
}

// ---------------------------------------------------------------- small services

std::string mApp::getFacebookAvatar(int width, int) const {
    // Walks from the widest icon to the narrowest and keeps the last one that is still at least
    // width wide. With icons of 100 and 200, a width of 80 gets the 100 one and 150 gets the 200
    // one. When none is wide enough, as for 300, the widest present is used. If both 50-wide icons
    // exist, pic_square wins because it comes last. The result is empty without icons.
    std::string taken;
    for (int i = static_cast<int>(SIZES.size()) - 1; i >= 0; i--) {
        auto it = m_userIcons.find(SIZES[i]);
        if (it == m_userIcons.end() || it->second.empty()) continue;
        if (WIDTHS[i] >= width) {
            taken = it->second;
            continue;
        }
        if (taken.empty()) taken = it->second;
        break;
    }
    return taken;
}

std::string mApp::getProfilePicUrl(int width, int height) const {
    auto it = m_userIcons.find("pic_square");
    if (it != m_userIcons.end() && !it->second.empty() && width <= 50 && height < 55 && std::abs(width - height) < 5)
        return it->second;
    // 1000 is more than any entry of WIDTHS, so this picks the widest icon present.
    return getFacebookAvatar(1000, 1000);
}

bool mApp::sendFacebookMessage(const std::string& method, const rt::ValueList& args) {
    rt::ValueList all;
    // The method name goes in front of the arguments, as the call sent over the channel is the
    // fixed "callFBJS".
    all.push_back(method);
    all.insert(all.end(), args.begin(), args.end());
    return callExternal(m_facebookConnStr, "callFBJS", all);
}

void mApp::loadMenu() {
    if (loader_ && loader_->offersLoadAppDelay()) loader_->loadAppDelay("menu");
}

void mApp::loadPrev() {
    if (loader_ && loader_->offersLoadAppDelay()) loader_->loadAppDelay("prev");
}

// The loader is asked for the answer only after it says that it offers the operation; otherwise
// there is no previous application.
bool mApp::hasPrev() { return loader_ && loader_->offersHasPrevious() ? loader_->hasPrevious() : false; }

rt::TextField* mApp::getChildTextField(rt::DisplayObject* container, const std::string& name) {
    // The cast gives null for a null pointer as well as for an object that can't have children, so
    // both end the search.
    auto* c = dynamic_cast<rt::Container*>(container);
    if (!c) return nullptr;
    // Depth first in child order: a container's own children before its
    // later siblings.
    for (int i = 0; i < c->numChildren(); i++) {
        rt::DisplayObjectPtr child;
        try {
            child = c->getChildAt(i);
        } catch (...) {
            continue;  // a child that cannot be read counts as absent
        }
        if (!child) continue;
        // The name must match on a text field; another object with that name is passed over,
        // though its children are searched. The returned pointer is owned by the display tree.
        if (auto* tf = dynamic_cast<rt::TextField*>(child.get()); tf && tf->name() == name) return tf;
        if (auto* found = getChildTextField(child.get(), name)) return found;
    }
    return nullptr;
}

void mApp::setButtonText(rt::SimpleButton* button, const std::string& html) {
    if (!button) return;
    // Each state of a button has its own display object, so the text is set in all three; a
    // missing state is skipped.
    for (const rt::DisplayObjectPtr* state : {&button->overState(), &button->downState(), &button->upState()}) {
        if (!*state) continue;
        rt::TextField* tf = nullptr;
        // getChildTextField searches below the object it is given, so a state that is itself the
        // text field has to be tested here.
        if (auto* direct = dynamic_cast<rt::TextField*>(state->get()); direct && direct->name() == "button_txt")
            tf = direct;
        else
            tf = getChildTextField(state->get(), "button_txt");
        if (tf) tf->setHtmlText(html);
    }
}
