#pragma once
// AppWaits: the application's wait displays. A wait goes to the outer
// loader's wait dialog when there is an outer loader; without one, to the
// application's own overlay (the hooks showFakeWait, removeFakeWait and
// clearFakeWait, whose defaults draw the overlay kept here: a half-dark
// cover over the stage with a white line of text).
#include <functional>
#include <memory>
#include <string>

class mApp;
class mSprite;
namespace rt {
class TextField;
}

class AppWaits {
public:
    explicit AppWaits(mApp& app) : app_(app) {}
    ~AppWaits();
    AppWaits(const AppWaits&) = delete;
    AppWaits& operator=(const AppWaits&) = delete;

    // --- routing between the outer loader and the own overlay ---
    void standardWait(int kind, int percent);
    void waitAnimation(bool show, const std::string* text, int percent, int elapsed);
    void initializeWaitDialog(const std::string& text, const std::string& second, const std::string& third,
                              std::function<void()> callback);
    void setWaitProgress(double current, double total, unsigned elapsed, unsigned from, unsigned to);
    void setWaitTotalTime(int ms, bool flag);

    // --- the own overlay (the hooks' defaults) ---
    // Shows (making it on first use, else raising it to the top) or hides
    // the cover; a text replaces the line, none removes it.
    void showOverlay(bool show, const std::string* text);
    // Takes the cover off the application and disposes of it.
    void removeOverlay();
    // Removes the line of text.
    void clearOverlayText();

private:
    mApp& app_;
    std::shared_ptr<mSprite> cover_;
    std::shared_ptr<rt::TextField> line_;
};
