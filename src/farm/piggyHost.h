#pragma once
// piggyHost: what the pig asks of the play screen around it. The shell
// implements it over its own board, round engine and vendor; the pig's
// tests implement it with a recording double over a small art movie.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Geometry.h"

namespace rt {
class Container;
class DisplayObject;
class MovieClip;
}  // namespace rt

class mApp;
class mRandom;

class piggyHost {
public:
    virtual ~piggyHost() = default;

    // ---- the application: timers and the trace
    virtual mApp& app() = 0;
    // The one random source every draw of the pig comes from.
    virtual mRandom& random() = 0;

    // ---- art of the main movie: a new instance, or none for a missing symbol
    virtual std::shared_ptr<rt::MovieClip> getClip(const std::string& name) = 0;
    // The play screen's root layer: the pig stands on it, and the flights,
    // bags and clouds go onto it.
    virtual rt::Container* layer() = 0;

    // ---- the round engine's hooks
    virtual void updateWeight() = 0;
    virtual void updateCountWinners(bool bagMode) = 0;
    virtual int getQuotaCount() = 0;
    virtual int getSnackCount() = 0;
    virtual std::shared_ptr<rt::DisplayObject> getSnackAnim() = 0;

    // ---- the vendor: the wind-up (the callback when his hand is up), the
    // rest of the throw (he goes back to his start on his own), a glance
    virtual void vendorStartThrow(std::function<void()> handUp) = 0;
    virtual void vendorFinishThrow() = 0;
    virtual void vendorLookAtPig() = 0;

    // ---- the HUD lock: held while the pig enters (and eats its bag);
    // lifted, the side buttons take the state the engine last asked for
    virtual void lockHud() = 0;
    virtual void unlockHud() = 0;

    // ---- cues by name, and the shell's switches
    virtual void playCue(const std::string& cue) = 0;
    virtual bool noShadows() = 0;       // nopigfilter: touch devices draw no shadows
    virtual bool tutorInProgress() = 0;
    virtual bool screenUp() = 0;        // a welcome or menu screen covers the board
    virtual int& snacksInBag() = 0;     // the bag's count, which the engine writes too
    // The phone layout: the throws fly from the phone vendor's hand
    // ("norSnackPH", "plusSnack<s>PH").
    virtual bool isPhone() { return false; }
    // What the player sees of the stage, in stage coordinates: the trot in
    // starts, and the trot out ends, beyond its edge. None when unknown:
    // the trots are then played as drawn.
    virtual std::optional<rt::Rect> visibleArea() { return std::nullopt; }
};
