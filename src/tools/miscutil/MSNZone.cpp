/*
 * Turns portal page events into the game's handlers and the game's requests into small XML calls
 * to the page. Events arrive through the callback registered in the constructor and end in
 * onEvent, while outgoing calls pass through send, which reports failure as false instead of
 * throwing. The two directions share state: requestAd opens a break that only GameContinue closes,
 * and SessionStart sets the flag that ends the sessionReady timer.
 */
#include "tools/miscutil/MSNZone.h"

#include <cmath>
#include <exception>
#include <utility>

#include "mKit/mApp.h"
#include "mKit/mTimer.h"
#include "platform/services/Value.h"
#include "platform/text/HtmlText.h"

namespace {

// A number as the page's script writes one ("15", "2.5").
std::string numberText(double n) { return rt::Value(n).toText(); }

}  // namespace

MSNZone::MSNZone(mApp& app, Handler start, FlagHandler pause, FlagHandler mute, Handler continueGame)
    : app_(app),
      start_(std::move(start)),
      pause_(std::move(pause)),
      mute_(std::move(mute)),
      continue_(std::move(continueGame)),
      life_(std::make_shared<MSNZone*>(this)) {
    // The page callback may outlive this object, so it holds a weak pointer rather than this. An
    // event argument that is absent or null becomes empty text.
    std::weak_ptr<MSNZone*> life = life_;
    if (app_.isOnWebPage()) {
        app_.addJavaScriptCallBack("onEvent", [life](const rt::ValueList& args) -> rt::Value {
            auto self = life.lock();
            if (!self || !*self) return {};
            const auto text = [&args](std::size_t i) {
                return i < args.size() && !args[i].isNull() ? args[i].toText() : std::string();
            };
            (*self)->onEvent(text(0), text(1));
            return {};
        });
        // Comes after the registration, so an event the page sends in reply already finds its
        // receiver.
        app_.callJavaScript("setREELIsReady");
    } else {
        app_.mTrace(mApp::kTraceWarning, "MSNZone: no page bridge; the portal hears nothing");
    }
    // Counting from construction means that, with the defaults, no ad break is granted in the
    // first 180000 ms.
    lastAdBreak_ = lastGameEnd_ = mTimer::getCurTime();
    timeBetweenAdsMs_ = app_.getIntParam("msnTimeBetweenAds", static_cast<int>(kDefaultTimeBetweenAdsMs));
    gameEndEveryMs_ = app_.getIntParam("msnGameEndEvery", static_cast<int>(kDefaultGameEndEveryMs));
}

MSNZone::~MSNZone() {
    *life_ = nullptr;
    if (readyTimer_) readyTimer_->cancel();
}

bool MSNZone::send(const std::string& function, const std::string& xml) {
    if (!app_.isOnWebPage()) return false;
    try {
        app_.pageBridge().call(function, {xml});
        return true;
    } catch (const std::exception&) {
        // The function's name only: the texts are the game's, the error the page's.
        app_.mTrace(mApp::kTraceWarning, "MSNZone: the portal's \"" + function + "\" failed");
        return false;
    }
}

void MSNZone::loadBroadcast(double percent) {
    // 66.7 is sent as 66; NaN and infinity become 0. Finite values are not clamped to 0 to 100.
    const double whole = std::isfinite(percent) ? std::floor(percent) : 0;
    send("LoadBroadcast", "<data><percentcomplete>" + numberText(whole) + "</percentcomplete></data>");
}

void MSNZone::sessionReady() {
    // The timer calls this same method, so an existing timer marks the waiting phase: nothing is
    // sent again, only the flag is checked.
    if (!readyTimer_) {
        if (sessionStarted_) return;
        send("SessionReady", "<data></data>");
        readyTimer_ = std::make_unique<mTimer>(kSessionReadyEveryMs, true,
                                               mTimer::SimpleCallback([this](double) { sessionReady(); }), &app_);
        return;
    }
    if (!sessionStarted_) return;
    // Dropped from inside its own callback: the timer allows it.
    readyTimer_->cancel();
    readyTimer_.reset();
}

bool MSNZone::requestAd(const std::string& breakpoint) {
    const double now = mTimer::getCurTime();
    // Exactly the minimum is still refused. The clock and the break flag change only after a
    // successful send, so a failed call can be retried at once.
    if (!(now - lastAdBreak_ > timeBetweenAdsMs_)) return false;
    // The breakpoint is escaped as text: it never changes the document's
    // shape. A break the page never heard of would never see its GameContinue.
    if (!send("GameBreak", "<data><breakpoint>" + rt::htmlEscape(breakpoint) + "</breakpoint></data>")) return false;
    lastAdBreak_ = now;
    inBreak_ = true;
    return true;
}

void MSNZone::reportScore(double score, double seconds, bool isGameEnd, bool accumulate) {
    if (accumulate) {
        total_ += score;
        score = total_;
    }
    const std::string game =
        "<game><score>" + numberText(score) + "</score><time>" + numberText(seconds) + "</time></game>";
    const double now = mTimer::getCurTime();
    // A game end that comes too early falls through to the broadcast and leaves lastGameEnd_ as it
    // was.
    if (isGameEnd && now - lastGameEnd_ > gameEndEveryMs_) {
        send("ScoreSubmit", game);
        send("GameEnd", "<gamedata></gamedata>");
        lastGameEnd_ = now;
        return;
    }
    send("ScoreBroadcast", game);
}

void MSNZone::onEvent(const std::string& name, const std::string&) {
    if (name == "SessionStart") {
        // A repeated SessionStart must not run the start handler twice.
        if (sessionStarted_) return;
        sessionStarted_ = true;
        if (start_) start_();
    } else if (name == "PauseOn" || name == "PauseOff") {
        if (pause_) pause_(name == "PauseOn");
    } else if (name == "MuteOn" || name == "MuteOff") {
        if (mute_) mute_(name == "MuteOn");
    } else if (name == "GameContinue") {
        // A GameContinue without an open break is ignored. Otherwise the ad interval restarts
        // here, so it is measured from the end of the break.
        if (!inBreak_) return;
        inBreak_ = false;
        lastAdBreak_ = mTimer::getCurTime();
        if (continue_) continue_();
    } else if (name == "GameStart" || name == "GameMenu" || name == "RestartGame") {
        // The portal's own bookkeeping: nothing for the game.
    } else {
        // Only the event's name, cut short: its data is the page's.
        app_.mTrace(mApp::kTraceInfo, "MSNZone: unknown portal event \"" + name.substr(0, 40) + "\"");
    }
}
