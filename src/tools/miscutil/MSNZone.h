#pragma once
// MSNZone: the bridge to a web game portal's page. The page sends events
// (session start, pause, mute, continue after an ad break) through the page
// callback "onEvent"; the game tells the page that it is ready, asks for ad
// breaks and reports scores, each a page call with a small XML text.
//
// The minimum times come from the page parameters "msnTimeBetweenAds" and
// "msnGameEndEvery" in milliseconds; the setters take seconds. Intervals are
// strict: a break or a game-end report is due only when more than the
// minimum has passed. Page calls go out only while the page bridge is
// available.
#include <functional>
#include <memory>
#include <string>

class mApp;
class mTimer;

class MSNZone {
public:
    using Handler = std::function<void()>;
    using FlagHandler = std::function<void(bool)>;

    static constexpr double kDefaultTimeBetweenAdsMs = 180000;
    static constexpr double kDefaultGameEndEveryMs = 900000;
    static constexpr double kSessionReadyEveryMs = 10000;

    // Registers "onEvent", calls "setREELIsReady", and starts both times now.
    MSNZone(mApp& app, Handler start, FlagHandler pause, FlagHandler mute, Handler continueGame);
    ~MSNZone();
    MSNZone(const MSNZone&) = delete;
    MSNZone& operator=(const MSNZone&) = delete;

    void setTimeBetweenAds(double seconds) { timeBetweenAdsMs_ = seconds * 1000; }
    void setGameEndEvery(double seconds) { gameEndEveryMs_ = seconds * 1000; }
    double timeBetweenAdsMs() const { return timeBetweenAdsMs_; }
    double gameEndEveryMs() const { return gameEndEveryMs_; }

    // "LoadBroadcast" with the percentage rounded down.
    void loadBroadcast(double percent);
    // "SessionReady" once; then every 10 s it looks whether the session has
    // started, and stops looking once it has.
    void sessionReady();
    bool isMsnReady() const { return sessionStarted_; }
    bool inBreak() const { return inBreak_; }
    // An ad break at the breakpoint when more than the minimum time has
    // passed since the last; true when one was asked for. Without a page, or
    // when the page fails the call, there is no break.
    bool requestAd(const std::string& breakpoint);
    // With accumulate the running total is reported. A game end more than
    // the minimum after the last goes out as "ScoreSubmit" and "GameEnd",
    // anything else as "ScoreBroadcast".
    void reportScore(double score, double seconds = 0, bool isGameEnd = false, bool accumulate = true);
    double runningTotal() const { return total_; }

    // The page's event (what "onEvent" runs).
    void onEvent(const std::string& name, const std::string& data);

private:
    // The page call; false without a page or when the page failed.
    bool send(const std::string& function, const std::string& xml);

    mApp& app_;
    Handler start_;
    FlagHandler pause_, mute_;
    Handler continue_;
    bool sessionStarted_ = false;
    bool inBreak_ = false;
    std::unique_ptr<mTimer> readyTimer_;
    double lastAdBreak_ = 0, lastGameEnd_ = 0;
    double timeBetweenAdsMs_ = kDefaultTimeBetweenAdsMs, gameEndEveryMs_ = kDefaultGameEndEveryMs;
    double total_ = 0;
    // The page callback reaches the bridge through this: once the bridge is
    // gone it does nothing.
    std::shared_ptr<MSNZone*> life_;
};
