/*
 * Links the application to the page around it through the page bridge, in both directions.
 * Construction sizes the container, registers the page's callbacks and restores the last window
 * state or full screen; an exception or unusable flags on the way set invalidWrapper instead of
 * reaching the creator. Later traffic goes out through call, with preference and setPreference on
 * top of it for stored values. Callbacks and the full-screen listener hold only a weak pointer to
 * life_, so they do not keep the wrapper alive.
 */
#include "portals/wrapperHandler.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "mKit/mApp.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/core/Stage.h"
#include "platform/services/PageBridge.h"
#include "portals/WrapperPrefs.h"

namespace {

constexpr const char* kWindowState = "windowState";
constexpr const char* kPrefsLength = "prefsLength";
constexpr const char* kPrefs = "prefs";

// Gives at least one part, even for empty text, so parts[0] may be read without a check. A
// trailing comma adds an empty last part.
std::vector<std::string> splitAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return parts;
        start = comma + 1;
    }
}

// A size from the page, held to what a container can be.
std::optional<int> sizePart(const std::string& part) {
    const auto n = wrapperprefs::wholeNumber(part);
    if (!n) return std::nullopt;
    // Clamped while still a long long, so the cast to int cannot lose digits of a huge number.
    return static_cast<int>(std::clamp<long long>(*n, -1000000, 1000000));
}

// The page is outside input: what it gets wrong goes to the log, which a
// page's silenced trace level does not reach.
void warn(const std::string& line) { rt::Log::line("wrapperHandler: " + line); }

// A missing or null argument reads as empty text, so the page may send fewer arguments than a
// callback looks at.
std::string argText(const rt::ValueList& args, std::size_t i) {
    if (i >= args.size() || args[i].isNull()) return {};
    return args[i].toText();
}

}  // namespace

// life_ is set in the initialiser list because startUp, run from the body, already hands out weak
// pointers to it.
wrapperHandler::wrapperHandler(mApp& app, ResizeCallback resizeCallback)
    : app_(app), resizeCallback_(std::move(resizeCallback)), life_(std::make_shared<wrapperHandler*>(this)) {
    try {
        startUp();
    } catch (const std::exception& e) {
        invalidWrapper = true;
        warn(std::string("the page wrapper failed at start-up (") +
                                             e.what() + "); it is not used");
    }
    if (invalidWrapper) fullScreenListener_.release();
}

// Nulls the shared pointer's content for anyone who still holds a locked copy of life_; later
// callers find the weak pointer expired.
wrapperHandler::~wrapperHandler() { *life_ = nullptr; }

// ---------------------------------------------------------------- page calls

rt::Value wrapperHandler::call(const std::string& name, rt::ValueList args) {
    // Each page function receives one extra leading argument, so the caller's first argument
    // arrives as the second. args is a copy, and the caller's list stays as it was.
    args.insert(args.begin(), rt::Value(""));
    return app_.pageBridge().call(name, args);
}

// The fallback is sent along for the page to use; it is not put in place of a bad answer here. An
// answer that is neither text nor a whole number throws, so callers must catch or pass it on.
std::string wrapperHandler::preference(const std::string& section, const std::string& key,
                                       const std::string& fallback) {
    const rt::Value answer = call("getPreference", {section, key, fallback});
    if (auto text = wrapperprefs::answerText(answer)) return *text;
    throw WrapperAnswerError("the preference " + section + "/" + key + " came as " +
                             answer.debugString().substr(0, 40) + ", not as text");
}

void wrapperHandler::setPreference(const std::string& section, const std::string& key, const rt::Value& value) {
    call("setPreference", {section, key, value});
}

// ---------------------------------------------------------------- start-up

void wrapperHandler::startUp() {
    // The order matters: pageId_ is needed by showREEL and setFocus, and sizeContainer sets the
    // sizes sent below. The callbacks are in place before the page is told any size.
    pageId_ = app_.getStringParam("this", "");
    sizeContainer();
    registerCallbacks();
    call("setContainerSize", {containerWidth_, containerHeight_});
    const rt::Stage* stage = app_.stage();
    const double stageHeight = stage ? stage->stageHeight() : 0;
    // On a stage lower than kMinHeight the container's own size becomes its minimum. A missing
    // stage counts as height 0 and takes this way too.
    if (stageHeight < kMinHeight) call("setMinContainer", {containerWidth_, containerHeight_});
    else call("setMinContainer", {minWidth_, minHeight_});
    call("showREEL", {pageId_, 1});
    call("setFocus", {pageId_});

    const std::string windowState = preference(kWindowState, "windowState", "");
    const std::string fullScreen = preference(kWindowState, "fullScreen", "1");
    const std::string hqFullScreen = preference(kWindowState, "hqFullScreen", "0");
    const auto isFlag = [](const std::string& v) { return v == "0" || v == "1"; };
    // Only the exact texts "0" and "1" pass. Otherwise start-up ends here, before the container is
    // shown or the full-screen listener is added.
    if (!isFlag(hqFullScreen) || !isFlag(fullScreen)) {
        invalidWrapper = true;
        warn("the stored full-screen preferences are unusable (\"" +
                                             fullScreen.substr(0, 20) + "\", \"" + hqFullScreen.substr(0, 20) +
                                             "\"); the page wrapper is not used");
        return;
    }
    // Restoring a window needs both the flag "0" and a saved state, and the state is set before
    // the container is shown.
    if (fullScreen == "0" && !windowState.empty()) {
        call("setContainerState", {windowState});
        call("showContainer", {1});
    } else {
        // Also a window without a saved state: the first start's full screen.
        call("showContainer", {1});
        fakeFullScreenKey(hqFullScreen == "1");
    }
    if (rt::Stage* s = app_.stage()) {
        std::weak_ptr<wrapperHandler*> life = life_;
        fullScreenListener_ = s->listen(rt::ev::FULL_SCREEN, [life](rt::Event&) {
            if (auto self = life.lock(); self && *self) (*self)->onFullScreenChange();
        });
    }
}

// Starts from the stage's size and replaces it only when the screen is smaller in width or height.
// An answer that is not text throws and ends start-up, while text without two numbers is only
// logged.
void wrapperHandler::sizeContainer() {
    const rt::Value answer = call("getFullscreenSize");
    if (!answer.isString())
        throw WrapperAnswerError("getFullscreenSize came as " + answer.debugString().substr(0, 40) + ", not as text");
    const rt::Stage* stage = app_.stage();
    containerWidth_ = stage ? static_cast<int>(stage->stageWidth()) : 0;
    containerHeight_ = stage ? static_cast<int>(stage->stageHeight()) : 0;
    const std::vector<std::string> parts = splitAtCommas(answer.asString());
    const std::optional<int> screenWidth = sizePart(parts[0]);
    // "1920,1080" gives both sizes; parts after the second are ignored, and a lone "1920" leaves
    // the height empty.
    const std::optional<int> screenHeight = parts.size() > 1 ? sizePart(parts[1]) : std::nullopt;
    if (!screenWidth || !screenHeight) {
        // No screen size to compare: the container stays the stage's size.
        warn("getFullscreenSize gave \"" +
                                             answer.asString().substr(0, 40) + "\", no width and height");
        return;
    }
    if (*screenWidth < containerWidth_ || *screenHeight < containerHeight_) {
        // The screen's height alone chooses between the two presets, even if only the width was
        // too small. The small preset also lowers minWidth_ and minHeight_, which startUp may send
        // as the minimum afterwards.
        if (*screenHeight >= kSmallScreenBelow) {
            containerWidth_ = kMinWidth;
            containerHeight_ = kMinHeight;
        } else {
            containerWidth_ = minWidth_ = kSmallWidth;
            containerHeight_ = minHeight_ = kSmallHeight;
        }
    }
}

void wrapperHandler::registerCallbacks() {
    std::weak_ptr<wrapperHandler*> life = life_;
    // Each callback finds the wrapper through its life: a dropped wrapper's
    // callbacks do nothing and touch nothing.
    auto live = [life]() -> wrapperHandler* {
        auto self = life.lock();
        wrapperHandler* w = self ? *self : nullptr;
        return w && w->usable() ? w : nullptr;
    };
    rt::PageBridge& page = app_.pageBridge();
    page.addCallback("applicationExit", [live](const rt::ValueList&) -> rt::Value {
        if (auto* w = live()) w->onApplicationExit();
        return {};
    });
    page.addCallback("containerSized", [live](const rt::ValueList&) -> rt::Value {
        if (auto* w = live()) w->onContainerSized();
        return {};
    });
    page.addCallback("toggleFullscreen", [live](const rt::ValueList& args) -> rt::Value {
        auto* w = live();
        // The same answer the page gets when no key is faked.
        if (!w) return "0";
        return w->onToggleFullscreen(argText(args, 0));
    });
    page.addCallback("externalKeyEvent", [live](const rt::ValueList& args) -> rt::Value {
        if (auto* w = live()) w->onExternalKeyEvent(args);
        return "";
    });
}

// hqFullScreen picks the key both at start-up and on the page's toggle, so the two enter full
// screen the same way.
void wrapperHandler::fakeFullScreenKey(bool unscaled) {
    call("fakeKeypress", {unscaled ? kKeyUnscaled : kKeyScaled, 0, 1, 0});
}

void wrapperHandler::onFullScreenChange() {
    if (!usable()) return;
    const rt::Stage* s = app_.stage();
    // Read from the stage, not from the event: a display state other than Normal counts as full
    // screen, and no stage counts as windowed.
    const bool full = s && s->displayState() != rt::DisplayState::Normal;
    try {
        call("glintFullscreen", {full ? 1 : 0});
        // Stored as "0" or "1", the only values startUp accepts at the next start. If the call
        // before it throws, the stored flag keeps its old value.
        setPreference(kWindowState, "fullScreen", full ? "1" : "0");
    } catch (const std::exception& e) {
        warn(std::string("the full-screen change did not reach the page (") +
                                             e.what() + ")");
    }
}

// ---------------------------------------------------------------- callbacks

void wrapperHandler::onApplicationExit() {
    try {
        const rt::Value state = call("getContainerState");
        if (!state.isString()) {
            warn("getContainerState gave no text; the window state is kept");
            return;
        }
        // startUp hands this text back through setContainerState at the next start, provided the
        // window was not full screen then.
        setPreference(kWindowState, "windowState", state);
    } catch (const std::exception& e) {
        warn(std::string("the window state was not stored (") + e.what() + ")");
    }
}

void wrapperHandler::onContainerSized() {
    if (resizeCallback_) resizeCallback_();
}

// Answers "1" when a key was faked and "0" when not. Only the text "1" is turned down at once;
// other text, and a missing argument, goes on to the key.
std::string wrapperHandler::onToggleFullscreen(const std::string& text) {
    if (text == "1") return "0";
    try {
        fakeFullScreenKey(preference(kWindowState, "hqFullScreen", "0") == "1");
    } catch (const std::exception& e) {
        warn(std::string("no full-screen key faked (") + e.what() + ")");
        return "0";
    }
    return "1";
}

void wrapperHandler::onExternalKeyEvent(const rt::ValueList& args) {
    app_.externalKeyEvent(argText(args, 0), argText(args, 1), argText(args, 2), argText(args, 3), argText(args, 4),
                          argText(args, 5), argText(args, 6));
}

// ---------------------------------------------------------------- the shell's operations

void wrapperHandler::setHQFullScreen(bool on) {
    if (invalidWrapper) return;
    try {
        // Stored as a number, unlike fullScreen. A numeric 1 or 0 from the page still reads back
        // as "1" or "0", because answerText turns whole numbers into text.
        setPreference(kWindowState, "hqFullScreen", on ? 1 : 0);
    } catch (const std::exception& e) {
        warn(std::string("hqFullScreen not stored (") + e.what() + ")");
    }
}

// Exceptions from the page call pass to the caller here and in the operations below;
// setHQFullScreen above logs them instead.
void wrapperHandler::exitApp() { call("closeApplication", {1}); }

// Needs three numbers. "800,600" gives none without a log line, "800,600,x" gives none with one,
// and parts after the third are ignored.
std::optional<wrapperHandler::ContainerSize> wrapperHandler::getContainerSize() {
    const rt::Value answer = call("getContainerSize");
    if (!answer.isString()) return std::nullopt;
    const std::vector<std::string> parts = splitAtCommas(answer.asString());
    if (parts.size() < 3) return std::nullopt;
    const auto w = sizePart(parts[0]), h = sizePart(parts[1]), m = sizePart(parts[2]);
    if (!w || !h || !m) {
        warn("getContainerSize gave \"" + answer.asString().substr(0, 40) + "\", no sizes");
        return std::nullopt;
    }
    return ContainerSize{*w, *h, *m};
}

std::string wrapperHandler::loadPrefs() {
    // Text without a leading number counts as 0 chunks; an answer that is not text at all has
    // already thrown in preference.
    const long long count = wrapperprefs::wholeNumber(preference(kPrefsLength, kPrefs, "0")).value_or(0);
    if (count > wrapperprefs::kMaxChunks) {
        warn("the page reports " + std::to_string(count) +
                                             " settings chunks; refused, none is read");
        throw WrapperAnswerError("a chunk count of " + std::to_string(count) + " is beyond any settings text");
    }
    // Without chunks the text is read from one plain preference and returned as it is, with no
    // unescaping.
    if (count <= 0) return preference(kPrefs, kPrefs, "");
    std::string joined;
    // All chunks are joined before unescaping, because a cut can fall inside a pair. After 499
    // plain characters a "<" is stored as "((", with its first half ending chunk 0 and its second
    // opening chunk 1; read separately, neither would become "<".
    for (long long i = 0; i < count; ++i) joined += preference(kPrefs, kPrefs + std::to_string(i), "");
    return wrapperprefs::unescapeBrackets(joined);
}

void wrapperHandler::savePrefs(const std::string& text) {
    // Escaping comes first, so the chunk limit holds for the text as stored, which is longer than
    // the original when it has angle brackets.
    const std::vector<std::string> chunks = wrapperprefs::chunksOf(wrapperprefs::escapeBrackets(text));
    setPreference(kPrefsLength, kPrefs, std::to_string(chunks.size()));
    // Keys count up from 0, as loadPrefs reads them. Chunks left from a longer earlier text are
    // not erased, but the new count keeps loadPrefs from reaching them.
    for (std::size_t i = 0; i < chunks.size(); ++i) setPreference(kPrefs, kPrefs + std::to_string(i), chunks[i]);
}

rt::Value wrapperHandler::getProductName() { return call("getProductName"); }

rt::Value wrapperHandler::getVersion() { return call("getVersion"); }

bool wrapperHandler::isFilePresent(const std::string& name) {
    const rt::Value answer = call("isFilePresent", {name});
    // The text "1" and the number 1 both mean present. Other answers, including null, mean absent
    // and do not throw.
    return wrapperprefs::answerText(answer).value_or("") == "1";
}
