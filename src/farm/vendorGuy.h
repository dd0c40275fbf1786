#pragma once
// vendorGuy: the snack vendor behind the card table, who is also the
// dealer. Ten part clips of the main art stacked back to front in one
// container and played together by frame label, dressed and coloured for
// the round's snack (look = snack number + 1), with inner shadows unless
// the host draws none. He deals a card with a flick of the hand while a
// flight clip carries the card from his deck to the table, throws each
// snack in two halves (wind-up to the release, follow-through to the end),
// and glances at the pig, at the cards and blinks with his face part.
//
// Rules the callers rely on:
// - A throw and a face animation never run together: a throw asked for
//   during a face animation waits for its end (the last one asked wins),
//   and face animations are skipped during a throw.
// - goTo and playTo of the whole vendor end a face animation; its end step
//   still runs (face to "vH", a held throw started), after the jump for
//   goTo and once the parts arrive for playTo, so a held throw is never
//   lost.
// - The deal callback gets the card's stage position, read at the end of
//   the flight before the flight clip goes. A deal during a flight is
//   ignored and its callback never comes.
// - A step whose clip or label the art lacks warns, naming both, and the
//   chain goes on with its callback on the next frame; nothing stalls.
// - cancel (and the destructor) stops every controller, timer and flight;
//   no callback comes afterwards.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "farm/movieController.h"
#include "farm/pig/VendorLook.h"
#include "platform/core/LifeToken.h"

class mTimer;
class vendorHost;
namespace rt {
class DisplayObject;
class Sprite;
}  // namespace rt

class vendorGuy {
public:
    using Clip = rt::MovieClipPtr;
    using Done = std::function<void()>;
    using Arrival = std::function<void(double x, double y)>;

    // Builds the ten parts with their controllers (the dealing hand at
    // "idle"), their shadows, and the look of round 0.
    explicit vendorGuy(vendorHost& host);
    ~vendorGuy();
    vendorGuy(const vendorGuy&) = delete;
    vendorGuy& operator=(const vendorGuy&) = delete;

    // The container the shell puts on the play screen's layer.
    const std::shared_ptr<rt::Sprite>& root() const { return root_; }

    // ---- the look
    // The look of a round: its snack number + 1.
    void customize(int round);
    // Head and hat drawings of a look (look 1's for a look outside 1..29).
    void changeHatHead(int look);
    // The look's four colour groups on their parts.
    void resetColors(int look);

    // ---- the whole vendor
    void goTo(const std::string& label);
    void playTo(const std::string& label, Done done = nullptr);

    // ---- dealing
    void dealCard(const std::shared_ptr<rt::DisplayObject>& card, Arrival arrival);
    // A card flight is under way (its arrival still to come).
    bool dealing() const { return dealPending_; }

    // ---- throwing
    void startThrow(Done handUp);
    void finishThrow(Done done);

    // ---- the face
    void lookAtPig();
    void lookAtCards();
    void blink();
    // Starts (once) or stops the repeating 5000 ms blink.
    void canBlink(bool on);
    bool blinking() const { return static_cast<bool>(blinkTimer); }

    // Stops every controller, the blink, a flight and every pending step;
    // no callback comes afterwards.
    void cancel();
    // Stops blinking.
    void cleanup();

    // ---- state, for the shell and the tests
    bool faceAnimationPlaying() const { return faceAnimationPlaying_; }
    bool throwInProgress() const { return throwInProgress_; }
    bool throwHeld() const { return static_cast<bool>(savedThrowCb); }
    int look() const { return look_; }
    const Clip& part(int index) const { return parts.at(static_cast<size_t>(index)); }
    const Clip& headDrawing() const { return hed; }
    const Clip& hatDrawing() const { return het; }
    const Clip& flight() const { return cardDealAnim; }

private:
    void startFaceAnimation(const char* from, const char* to);
    void faceAnimationDone();
    void onThrowEnd();
    void onFlightEnd();
    // Part 0 carries the callback; a part whose run cannot start is left
    // alone, and when the carrier's cannot, the callback comes next frame.
    void playParts(const std::string& label, Done done);
    void jumpParts(const std::string& label);
    // Runs a step on the next frame (a missing clip or label), unless the
    // vendor is cancelled first.
    void nextFrame(Done step);
    void warnMissing(const std::string& clip, const std::string& label);
    // A part's symbol in the layout's form ("venSHIRT", or "venSHIRTPH" on phones).
    std::string partName(int index) const;
    Done guarded(Done step);

    vendorHost& host;
    std::string form_;  // "PH" on phones
    std::shared_ptr<rt::Sprite> root_;
    std::array<Clip, farm::kVendorParts> parts;
    std::array<std::unique_ptr<movieController>, farm::kVendorParts> controllers;
    std::unique_ptr<movieController> dealController;
    Clip hed, het;
    int look_ = 0;

    Clip cardDealAnim;
    std::unique_ptr<movieController> cardDealController;
    std::shared_ptr<rt::DisplayObject> cardDealCard;
    Arrival dealDoneCB;
    bool dealPending_ = false;

    bool faceAnimationPlaying_ = false;
    bool throwInProgress_ = false;
    int throwRuns = 0;  // counts throw starts, so a throw begun at "vEnd" stays in progress
    Done savedThrowCb;
    Done finishThrowCb;
    std::unique_ptr<mTimer> blinkTimer;

    std::map<int, std::unique_ptr<mTimer>> deferred;
    int nextDeferred = 0;
    bool cancelled = false;
    rt::LifeToken life;
};
