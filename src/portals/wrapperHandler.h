#pragma once
// wrapperHandler: the game's side of a desktop page wrapper, a host page
// whose script sizes and shows the game's container, keeps its preferences
// and can close it. Construction runs the start-up dialogue (container size
// and minimum, show and focus, the saved window or full screen by a faked
// key press); afterwards the page drives it through four callbacks.
//
// Every page call passes "" first. Construction and setHQFullScreen are
// guarded: a failing call there makes the wrapper invalid or is ignored.
// Every other call lets the page's error through to the caller, so a failed
// save or load is never taken for success or for an empty store.
//
// The wrapper never changes the full-screen state itself: it asks the page
// to fake Ctrl+F or Ctrl+Y, and the game acts on the page's echo as on the
// player's own keys (which also leave full screen). A page that never
// echoes leaves the game windowed.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/core/EventDispatcher.h"
#include "platform/services/Value.h"

class mApp;

// An answer of the page that this wrapper cannot use (no text, a chunk
// count out of all proportion).
class WrapperAnswerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class wrapperHandler {
public:
    using ResizeCallback = std::function<void()>;
    struct ContainerSize {
        int width = 0;
        int height = 0;
        int minimized = 0;
        bool operator==(const ContainerSize&) const = default;
    };

    static constexpr int kMinWidth = 800, kMinHeight = 600;
    static constexpr int kSmallWidth = 640, kSmallHeight = 480;
    // Screens at least this high still take the 800 x 600 container.
    static constexpr int kSmallScreenBelow = 700;
    // The character codes of "y" (full screen unscaled) and "f" (scaled).
    static constexpr int kKeyUnscaled = 121, kKeyScaled = 102;

    // The start-up dialogue; afterwards invalidWrapper tells whether the
    // page can be used. The application outlives the wrapper.
    explicit wrapperHandler(mApp& app, ResizeCallback resizeCallback = nullptr);
    ~wrapperHandler();
    wrapperHandler(const wrapperHandler&) = delete;
    wrapperHandler& operator=(const wrapperHandler&) = delete;

    // True when the page gave an unusable preference or a call failed
    // during construction; the shell then drops the wrapper.
    bool invalidWrapper = false;

    // Stores hqFullScreen as the number 1 or 0; nothing on an invalid
    // wrapper, and a failing call is ignored.
    void setHQFullScreen(bool on);
    // Asks the page to close the application.
    void exitApp();
    // The container's width, height and minimized flag from the page's
    // comma-separated answer; none when there is no answer, it has fewer
    // than three parts or a part is no number.
    std::optional<ContainerSize> getContainerSize();
    // The settings text kept by the page: the joined chunks unescaped, or
    // without a chunk count the single legacy entry exactly as stored.
    // Throws on a page error, an answer that is no text, or a chunk count
    // beyond kMaxChunks.
    std::string loadPrefs();
    // Stores the text escaped, as its chunk count and then its chunks of
    // 500 characters. Throws on a page error, having stored what it had.
    void savePrefs(const std::string& text);
    // The page's answers; nothing in the game calls them.
    rt::Value getProductName();
    rt::Value getVersion();
    bool isFilePresent(const std::string& name);

    // The page id ("this").
    const std::string& pageId() const { return pageId_; }
    // The container size and minimum construction asked the page for.
    ContainerSize container() const { return {containerWidth_, containerHeight_, 0}; }
    ContainerSize minimum() const { return {minWidth_, minHeight_, 0}; }

private:
    // A page function with "" before the arguments; throws as the page does.
    rt::Value call(const std::string& name, rt::ValueList args = {});
    // A preference as text (see wrapperprefs::answerText); throws when the
    // answer is none.
    std::string preference(const std::string& section, const std::string& key, const std::string& fallback);
    void setPreference(const std::string& section, const std::string& key, const rt::Value& value);

    void startUp();
    void sizeContainer();
    void registerCallbacks();
    void fakeFullScreenKey(bool unscaled);
    void onFullScreenChange();

    // The page's callbacks.
    void onApplicationExit();
    void onContainerSized();
    std::string onToggleFullscreen(const std::string& text);
    void onExternalKeyEvent(const rt::ValueList& args);
    // Whether a page callback may act: the wrapper lives and is valid.
    bool usable() const { return !invalidWrapper; }

    mApp& app_;
    ResizeCallback resizeCallback_;
    std::string pageId_;
    int containerWidth_ = 0, containerHeight_ = 0;
    int minWidth_ = kMinWidth, minHeight_ = kMinHeight;
    // The page's callbacks reach the wrapper through this: once the wrapper
    // is gone they do nothing.
    std::shared_ptr<wrapperHandler*> life_;
    rt::Subscription fullScreenListener_;
};
