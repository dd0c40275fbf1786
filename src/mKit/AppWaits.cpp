// AppWaits: waits routed to the outer loader or drawn by the application.
#include "mKit/AppWaits.h"

#include "mKit/mApp.h"
#include "mKit/mSprite.h"
#include "platform/text/HtmlText.h"
#include "platform/text/TextField.h"

// Every wait below picks its route afresh from app_.loader(), so an outer loader linked later
// takes over from the next call on.
AppWaits::~AppWaits() = default;

// ---------------------------------------------------------------- routing

void AppWaits::standardWait(int kind, int percent) {
    if (const auto& loader = app_.loader()) {
        switch (kind) {
            case mApp::kStdWaitLoading: loader->setStatusLoading(); break;
            case mApp::kStdWaitLoadingPercent: loader->setStatusLoadingPercent(percent); break;
            case mApp::kStdWaitLoadingStrings: loader->setStatusLoadingStrings(); break;
            case mApp::kStdWaitLoadingStringsAndArt: loader->setStatusLoadingStringsAndArt(percent); break;
            default: break;
        }
        // The status goes in before the dialog is shown. An unknown kind sets no status, yet the
        // dialog still appears with whatever text it held.
        loader->showWait(true);
        return;
    }
    std::string text;
    switch (kind) {
        case mApp::kStdWaitLoading: text = "Loading..."; break;
        case mApp::kStdWaitLoadingPercent: text = "Loading " + std::to_string(percent) + "% done."; break;
        case mApp::kStdWaitLoadingStrings: text = "Loading text..."; break;
        case mApp::kStdWaitLoadingStringsAndArt: text = "Loading text and artwork..."; break;
        // An unknown kind shows the cover with no text at all, which also takes away a line left
        // by an earlier wait.
        default: app_.showFakeWait(true); return;
    }
    app_.showFakeWait(true, &text);
}

void AppWaits::waitAnimation(bool show, const std::string* text, int percent, int elapsed) {
    app_.showingWaitAnimation = show;
    if (const auto& loader = app_.loader()) {
        // The application may have drawn its own overlay before the loader was linked. It is taken
        // off here so that two wait displays don't stand at once.
        app_.removeFakeWait();
        loader->setStatusText(text ? *text : std::string());
        loader->showWait(show);
        // A percent of 0 means that no progress is known, so the loader's progress is left as it
        // is.
        if (show && percent != 0) loader->setProgress(percent, 100, static_cast<unsigned>(elapsed));
        return;
    }
    app_.showFakeWait(show, text);
}

void AppWaits::initializeWaitDialog(const std::string& text, const std::string& second, const std::string& third,
                                    std::function<void()> callback) {
    app_.showingWaitAnimation = true;
    if (const auto& loader = app_.loader()) {
        app_.removeFakeWait();
        // The dialog is hidden while its texts and callback are exchanged, then shown again with
        // the new content.
        loader->showWait(false);
        loader->initializeWaitDialog(text, second, third, std::move(callback));
        loader->showWait(true);
        return;
    }
    app_.showFakeWait(true, &text);
}

void AppWaits::setWaitProgress(double current, double total, unsigned elapsed, unsigned from, unsigned to) {
    app_.showingWaitAnimation = true;
    if (const auto& loader = app_.loader()) {
        app_.removeFakeWait();
        loader->setProgress(current, total, elapsed, from, to);
        return;
    }
    // Maps current/total onto the span from..to: 1 of 4 between 20 and 60 gives a share of 10 and
    // the text "Loading 30% done". A total of 0 stays at from. The bounds become doubles before
    // the subtraction, because an unsigned difference would wrap if to were below from.
    const double share = total == 0 ? 0 : (double(to) - double(from)) * current / total;
    const std::string text = "Loading " + std::to_string(static_cast<long long>(from + share)) + "% done";
    app_.showFakeWait(true, &text);
}

void AppWaits::setWaitTotalTime(int ms, bool flag) {
    // The own overlay shows no time, so without an outer loader the call has no effect.
    if (const auto& loader = app_.loader()) loader->setTotalElapsedTime(ms, flag);
}

// ---------------------------------------------------------------- the own overlay

void AppWaits::showOverlay(bool show, const std::string* text) {
    if (!cover_) {
        if (!show) return;
        cover_ = mSprite::make<mSprite>(0, &app_);
        double w = 760, h = 540;
        // The cover is drawn in the application's own coordinates, so the stage size is divided by
        // the application's scale: a stage 1520 wide at scale 2 needs a cover of 760. A scale of 0
        // counts as 1, and off the stage the size above stands. The size is taken once, when the
        // cover is made.
        if (rt::Stage* st = app_.stage()) {
            w = st->stageWidth() / (app_.scaleX() != 0 ? app_.scaleX() : 1);
            h = st->stageHeight() / (app_.scaleY() != 0 ? app_.scaleY() : 1);
        }
        auto& g = cover_->graphics();
        g.beginFill(0x000000, 1);
        g.drawRect(0, 0, w, h);
        g.endFill();
        cover_->setAlpha(0.5);
        app_.addChild(cover_);
    } else if (show) {
        app_.addChild(cover_);  // to the top
        cover_->setVisible(true);
    } else {
        // Goes through the hook instead of removeOverlay, so an application that replaced the hook
        // still gets the call.
        app_.removeFakeWait();
        return;
    }
    if (!text) {
        app_.clearFakeWait();
        return;
    }
    // The text may come from anywhere (a server message, a name): it is
    // escaped so that it shows as written and cannot carry markup.
    const std::string html = "<font face=\"_sans\" size=\"15\" color=\"#FFFFFF\"><b>" + rt::htmlEscape(*text) +
                             "</b></font>";
    // The text field is made once per cover and then only given new text; clearOverlayText drops
    // it.
    if (!line_) {
        line_ = std::make_shared<rt::TextField>();
        line_->setSelectable(false);
        line_->setAutoSize(rt::TextFieldAutoSize::Left);
        line_->setPosition(100, 100);
        line_->setHtmlText(html);
        cover_->addChild(line_);
    } else {
        line_->setHtmlText(html);
    }
}

void AppWaits::removeOverlay() {
    if (!cover_) return;
    app_.clearFakeWait();
    // The cover moves into a local first: cover_ is already empty if removeChild or dispose leads
    // back here, and the object stays alive until its dispose has returned.
    auto overlay = std::move(cover_);
    cover_.reset();
    app_.removeChild(overlay.get());
    overlay->dispose();
}

void AppWaits::clearOverlayText() {
    if (!line_) return;
    if (rt::Container* p = line_->parent()) p->removeChild(line_.get());
    line_.reset();
}
