// The splash sequence of an offline computer, the hand-over to the player
// screen, and the barker's calls over the welcome and menu screens.
#include <utility>

#include "mKit/mBitmap.h"
#include "mKit/mCompLayer.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Random.h"
#include "platform/media/Sound.h"
#include "shell/Hogpile.h"
#include "shell/sound/hpAudio.h"
#include "tools/imageLoader/AppImageLoader.h"
#include "tools/movie/MovieController10.h"
#include "tools/reelloader/ReelLoader.h"

// The order is the order of trying: for number 3 first 3.jpg, then 3.png, then 3.reel.
const std::vector<std::string> Hogpile::kFileType = {"jpg", "png", "reel"};

namespace {

// Accepts a null sprite or one without a parent, so clips that were never shown can be passed too.
void detach(const std::shared_ptr<mSprite>& s) {
    if (s && s->parent()) s->parent()->removeChild(s.get());
}

}  // namespace

// ---------------------------------------------------------------- loading

void Hogpile::loadNextSplash(bool advance) {
    if (continuedToGame) return;
    // Advancing tries the next type of the same number and moves to the next number only after the
    // last type. onImageLoaded advances after a failed picture; a failed reel ends the sequence
    // instead.
    if (advance && ++m_typeIndex >= static_cast<int>(kFileType.size())) {
        m_typeIndex = 0;
        ++m_splashIndex;
    }
    const std::string type = kFileType[m_typeIndex];
    const std::string url = kSplash + std::to_string(m_splashIndex) + "." + type;
    if (type != "reel") {
        m_imageLoader = std::make_shared<AppImageLoader>(
            this, url, std::nullopt,
            [this](std::shared_ptr<mBitmap> picture, const std::any&) { onImageLoaded(picture); });
        return;
    }
    // The completion learns its own loader through the slot, filled before
    // the load can complete (in a later event).
    auto slot = std::make_shared<std::weak_ptr<ReelLoader>>();
    // The slot holds the loader weakly because the loader holds this callback: a strong pointer
    // would make a circle that keeps both alive for good.
    m_reelLoader = std::make_shared<ReelLoader>(
        this, url, [this, slot](std::shared_ptr<rt::DisplayObject> root) { onReelLoadedX(slot->lock(), root); },
        nullptr, false, false);
    *slot = m_reelLoader;
}

void Hogpile::onImageLoaded(const std::shared_ptr<mBitmap>& picture) {
    if (continuedToGame) return;  // a late arrival after the hand-over
    // Cleared before loadNextSplash, which puts a new loader in the same member; clearing
    // afterwards would drop that one.
    m_imageLoader = nullptr;
    if (!picture) {
        // A missing or broken picture: the next type of the same number.
        loadNextSplash(true);
        return;
    }
    setClip(mSprite::make<mSprite>(0, picture, std::nullopt, this));
}

void Hogpile::onReelLoadedX(const std::shared_ptr<ReelLoader>& loader, const Clip& root) {
    if (continuedToGame) return;
    // The loader lives on through the pointer passed in, so it can still be asked for its splash
    // class below.
    m_reelLoader = nullptr;
    rt::MovieClipPtr clip;
    if (loader && root && loader->hasClass(kSplashMc))
        clip = std::dynamic_pointer_cast<rt::MovieClip>(loader->getFlipbook(kSplashMc));
    if (!clip) {
        // No movie, or one without its splash: the sequence has no more.
        rt::Log::line("Hogpile: " + std::string(kSplash) + std::to_string(m_splashIndex) + ".reel " +
                      (root ? "has no " + std::string(kSplashMc) : std::string("did not load")) +
                      "; the splash sequence ends");
        // With nothing showing, no timer or movie end is left to move things on, so the end is
        // brought about here. Otherwise the splash on screen runs out, endSplash finds no next
        // clip and the game follows.
        if (!m_showingSplash && !m_timer) onTimer(0);
        return;
    }
    // The loader is kept beyond this call, until continueToGame clears the list after the clips
    // have been released.
    splashMovies_.push_back(loader);
    auto movie = MovieController10::create(0, clip, this);
    // Held at frame 1, since the movie may have to wait as m_nextClip; setClip starts it when its
    // turn comes.
    movie->stop();
    movie->goTo(1);
    setClip(movie);
}

// ---------------------------------------------------------------- showing

void Hogpile::setClip(const std::shared_ptr<mSprite>& clip) {
    // One clip can wait behind the one showing. One place is enough because the next load starts
    // only when a clip is put on screen.
    if (m_showingSplash) {
        m_nextClip = clip;
        return;
    }
    const double w = clip->width(), h = clip->height();
    const double dx = display ? display->x() : 0, dy = display ? display->y() : 0;
    // A clip without a width goes to the origin; others are centred, less the display's own
    // offset. If DWIDTH were 800, a clip 400 wide on a display at x = 50 would go to 150.
    if (w == 0)
        clip->setPosition(0, 0);
    else
        clip->setPosition(static_cast<int>((DWIDTH - w) / 2 - dx), static_cast<int>((DHEIGHT - h) / 2 - dy));
    // Set before the next load is asked for at the end, because both setClip and onReelLoadedX use
    // it to tell whether a splash is on screen.
    m_showingSplash = true;
    releaseClip();
    m_clip = clip;
    clip->setVisible(true);
    if (display) display->addChild(clip);
    if (auto movie = std::dynamic_pointer_cast<MovieController10>(clip)) {
        movie->playToEnd([this](int frame) { onMovieEnd(frame); });
    } else {
        // A picture has no end of its own, so a single-shot timer gives it one; m_splashInterval
        // is in seconds, the timer takes milliseconds.
        m_timer = std::make_unique<mTimer>(m_splashInterval * 1000.0, false,
                                           mTimer::SimpleCallback([this](double t) { onTimer(t); }), this);
    }
    // The next number loads while this one shows.
    ++m_splashIndex;
    m_typeIndex = 0;
    loadNextSplash(false);
}

void Hogpile::onTimer(double) {
    m_showingSplash = false;
    // Held until endSplash is done, which may put a new timer in m_timer.
    auto done = std::move(m_timer);  // the timer may be the caller
    endSplash();
}

void Hogpile::onMovieEnd(int) {
    m_showingSplash = false;
    endSplash();
}

void Hogpile::forceNextSplash() {
    // The next splash gets its whole time: the skipped one's timer goes.
    if (m_timer) {
        // Without the cancel, the old timer could still fire and cut the next splash short.
        m_timer->cancel();
        m_timer = nullptr;
    }
    m_showingSplash = false;
    endSplash();
}

void Hogpile::endSplash() {
    // The place is emptied before setClip runs, ready for the splash after it. If the next file is
    // still loading when this one ends, nothing waits here and the sequence gives way to the game.
    if (m_nextClip) {
        setClip(std::exchange(m_nextClip, nullptr));
        return;
    }
    continueToGame();
}

void Hogpile::releaseClip() {
    if (!m_clip) return;
    // m_clip is emptied first, so a repeated call finds nothing to release.
    auto clip = std::exchange(m_clip, nullptr);
    if (auto movie = std::dynamic_pointer_cast<MovieController10>(clip)) {
        // Stops every sound in the mixer, not just the movie's own.
        rt::SoundMixer::stopAll();
        movie->stop();
        movie->cancel();
        movie->setVisible(false);
        detach(movie);
    } else {
        clip->setVisible(false);
        detach(clip);
        clip->dispose();
    }
}

// ---------------------------------------------------------------- the hand-over

void Hogpile::continueToGame() {
    if (continuedToGame) {
        rt::Log::line("Hogpile: the hand-over to the player screen was asked for again; ignored");
        return;
    }
    // Set before any cleanup: the load callbacks test this flag, so a late one returns without
    // showing a clip or starting another load.
    continuedToGame = true;
    if (m_timer) {
        m_timer->cancel();
        m_timer = nullptr;
    }
    releaseClip();
    if (auto next = std::exchange(m_nextClip, nullptr)) {
        if (auto movie = std::dynamic_pointer_cast<MovieController10>(next)) movie->stop();
        detach(next);
        next->setVisible(false);
        next->dispose();
    }
    // Loads still under way are dropped: nothing arrives after this.
    if (m_imageLoader) m_imageLoader->dispose();
    m_imageLoader = nullptr;
    if (m_reelLoader) m_reelLoader->dispose();
    m_reelLoader = nullptr;
    splashMovies_.clear();
    m_showingSplash = false;
    // Must come before getGamesAtLocation, whose key is built from the player name loaded here.
    getOfflineSettings();
    gamesAtCurrentLocation = getGamesAtLocation();
    showChoosePlayer(hasSomethingToResume());
}

// ---------------------------------------------------------------- the barker

void Hogpile::onBarkerTimer(double) {
    // Runs through 0, 1, 2 and back to 0, and the cue number is one higher: after 0 comes
    // IntroGAME_BUMP2, then 3, then 1.
    whichBarkerSound = (whichBarkerSound + 1) % 3;
    // The barker speaks English only; elsewhere the timer runs silent.
    if (lang == "en" && sound) sound->play("IntroGAME_BUMP" + std::to_string(whichBarkerSound + 1));
    // Between 6 and 12 seconds: a draw of 0.5 gives 9000 ms.
    const double wait = 6000.0 + rt::Context::current().random().nextUnit() * 6000.0;
    // Each timer fires once and the call sets up the next. The firing timer is moved into done
    // because onBarkerTimer assigns a new one to barkerTimer, which would otherwise destroy the
    // timer whose callback is still running.
    barkerTimer = std::make_unique<mTimer>(wait, false, mTimer::SimpleCallback([this](double t) {
                                               auto done = std::move(barkerTimer);
                                               onBarkerTimer(t);
                                           }),
                                           this);
}

// Ends the chain, as only a firing timer sets up the next one. Does nothing when no timer is
// waiting.
void Hogpile::killBarkerTimer() {
    if (barkerTimer) barkerTimer->cancel();
    barkerTimer = nullptr;
}
