/*
 * Assembles the vendor from a table of parts and moves him by sending frame labels to one
 * movieController per part, with further controllers for the dealing gesture and the card flight.
 * Sequences are chains of callbacks: playParts hangs the caller's step on part 0, and nextFrame
 * stands in when a run can't start. The face part belongs both to whole-body runs and to glances,
 * so faceAnimationPlaying_, throwInProgress_ and savedThrowCb decide which of them may use it. A
 * throw needs startThrow and then finishThrow, while a deal runs from dealCard to onFlightEnd.
 * Once cancel has run, guarded and nextFrame let no further step through.
 */
#include "farm/vendorGuy.h"

#include "farm/vendorHost.h"
#include "mKit/mApp.h"
#include "mKit/mTimer.h"
#include "platform/core/Filters.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Sprite.h"

namespace {

constexpr double kBlinkMs = 5000;

// Gives null for a null pointer as well as for an object that can't hold children, so callers need
// just one test.
rt::Container* asContainer(const std::shared_ptr<rt::DisplayObject>& o) { return dynamic_cast<rt::Container*>(o.get()); }

void removeFromParent(const std::shared_ptr<rt::DisplayObject>& o) {
    if (o && o->parent()) o->parent()->removeChild(o.get());
}

rt::DropShadowFilter innerShadow(const farm::InnerShadow& s) {
    rt::DropShadowFilter f;
    f.distance = s.distance;
    f.angle = s.angle;
    f.color = 0x000000;
    f.alpha = s.alpha;
    f.blurX = s.blurX;
    f.blurY = s.blurY;
    f.strength = 0.8;
    f.quality = 2;
    f.inner = true;
    f.knockout = false;
    return f;
}

}  // namespace

vendorGuy::vendorGuy(vendorHost& h) : host(h), root_(std::make_shared<rt::Sprite>()) {
    using farm::kVendorPartTable;
    // Phones take the parts' phone forms, which stand where the phone
    // layout has room for him.
    form_ = host.isPhone() ? "PH" : "";
    // A symbol the art lacks leaves its slot null, which is why later loops over the parts skip
    // empty slots. partName reads form_, so form_ must be set before the first call.
    auto make = [this](int i) {
        const std::string name = partName(i);
        parts[static_cast<size_t>(i)] = host.getClip(name);
        if (!parts[static_cast<size_t>(i)]) host.app().mTrace(mApp::kTraceWarning, "vendor: no symbol", name, "; left out");
    };
    // The dealing hand first, with its own controller for the deal.
    make(farm::kVendorDealHandPart);
    const Clip& hand = parts[farm::kVendorDealHandPart];
    if (hand) {
        // The dealing hand gets a second controller in the loop below, like the other parts. This
        // one plays the deal gesture, while the other follows the whole body.
        dealController = std::make_unique<movieController>(hand);
        dealController->goTo(std::string("idle"));
    }
    const bool shadows = !host.noShadows();
    for (int i = 0; i < farm::kVendorParts; ++i) {
        if (i != farm::kVendorDealHandPart) make(i);
        const Clip& p = parts[static_cast<size_t>(i)];
        if (!p) continue;
        controllers[static_cast<size_t>(i)] = std::make_unique<movieController>(p, i);
        // Parts are added in table order, so a later entry is drawn over an earlier one.
        root_->addChild(p);
        const auto& shadow = kVendorPartTable[static_cast<size_t>(i)].shadow;
        if (shadows && shadow) p->setFilters({innerShadow(*shadow)});
    }
    // Must follow the loop: the head and hat go into holders inside parts 2 and 7, and the colours
    // go onto the finished parts.
    customize(0);
}

vendorGuy::~vendorGuy() {
    cancel();
    // Ends the life token after cancel, so a callback that still holds a watch finds it expired
    // and doesn't touch the vendor.
    life.end();
}

// ---- the look

void vendorGuy::customize(int round) {
    int look = farm::vendorLookForSnack(host.roundSnackNumber(round));
    changeHatHead(look);
    resetColors(look);
}

void vendorGuy::changeHatHead(int look) {
    // Keeps the look that was asked for even when other drawings are worn: for look 30, look()
    // returns 30 while drawn is 1.
    look_ = look;
    int drawn = look;
    if (look < 1 || look > farm::kVendorLooks) {
        host.app().mTrace(mApp::kTraceWarning, "vendor: no drawings for look", look, "; look 1's are worn");
        drawn = 1;
    }
    removeFromParent(hed);
    removeFromParent(het);
    hed = nullptr;
    het = nullptr;
    // Hangs a drawing in a named holder inside a part. When the part, the holder or the symbol is
    // missing, into stays null and the vendor goes without that drawing.
    auto dress = [this](int part, const char* holder, const std::string& symbol, Clip& into) {
        auto* node = asContainer(parts[static_cast<size_t>(part)] ? parts[static_cast<size_t>(part)]->getChildByName(holder)
                                                                 : nullptr);
        if (!node) {
            host.app().mTrace(mApp::kTraceWarning, "vendor: no", holder, "in", partName(part),
                              "for", symbol);
            return;
        }
        into = host.getClip(symbol);
        if (!into) {
            host.app().mTrace(mApp::kTraceWarning, "vendor: no symbol", symbol, "; left out");
            return;
        }
        node->addChild(into);
    };
    dress(2, "node_mc", farm::vendorHeadClip(drawn), hed);
    dress(7, "hatNode", farm::vendorHatClip(drawn), het);
}

void vendorGuy::resetColors(int look) {
    const farm::VendorColours colours = farm::vendorColours(look);
    for (int i = 0; i < farm::kVendorParts; ++i) {
        const Clip& p = parts[static_cast<size_t>(i)];
        if (!p) continue;
        // A group for which partColour gives nothing keeps whatever colour transform the part
        // already had.
        if (auto t = farm::partColour(colours, farm::kVendorPartTable[static_cast<size_t>(i)].group)) p->setColorTransform(*t);
    }
}

// ---- the whole vendor

void vendorGuy::jumpParts(const std::string& label) {
    for (auto& c : controllers)
        if (c) c->goTo(label);
}

// Starts the label on all parts but ties done to part 0 alone, so it runs once and not once per
// part.
void vendorGuy::playParts(const std::string& label, Done done) {
    bool carried = false;
    for (size_t i = 0; i < controllers.size(); ++i) {
        auto& c = controllers[i];
        if (!c) continue;
        if (i == 0) {
            // guarded takes a copy, so done is still whole for nextFrame below if this run can't
            // start.
            carried = c->playTo(label, [step = guarded(done)](int) {
                if (step) step();
            });
        } else {
            c->playTo(label);
        }
    }
    // Also true when part 0 is missing from the art and has no controller at all.
    if (!carried) {
        warnMissing(partName(0), label);
        nextFrame(std::move(done));
    }
}

void vendorGuy::goTo(const std::string& label) {
    bool endsFace = faceAnimationPlaying_;
    jumpParts(label);
    // Comes after the jump, so the face ends at "vH" even though jumpParts has just sent it to
    // label with the rest.
    if (endsFace) faceAnimationDone();
}

void vendorGuy::playTo(const std::string& label, Done done) {
    if (faceAnimationPlaying_) {
        // The face plays on with the body; the end step (a held throw)
        // follows once the parts arrive.
        faceAnimationPlaying_ = false;
        // Taken out of savedThrowCb so that faceAnimationDone can't start the same throw a second
        // time.
        Done held = std::move(savedThrowCb);
        savedThrowCb = nullptr;
        if (held) {
            done = [this, done = std::move(done), held = std::move(held)]() mutable {
                // The caller's step may destroy the vendor. The watch is taken beforehand and
                // tested first, before any member is read.
                auto watch = life.watch();
                if (done) done();
                if (!watch.expired() && !cancelled && !faceAnimationPlaying_) startThrow(std::move(held));
            };
        }
    }
    playParts(label, std::move(done));
}

// ---- dealing

void vendorGuy::dealCard(const std::shared_ptr<rt::DisplayObject>& card, Arrival arrival) {
    if (dealPending_) {
        host.app().mTrace(mApp::kTraceInfo, "vendor: a deal while a card flies is ignored");
        return;
    }
    dealPending_ = true;
    dealDoneCB = std::move(arrival);
    // The flick and the flight run side by side. Only the flight delivers the arrival, so a hand
    // without "dE" costs the gesture and not the deal.
    if (dealController) {
        dealController->goTo(std::string("dA"));
        bool flicks = dealController->playTo(std::string("dE"), [this](int) {
            if (dealController) dealController->goTo(std::string("idle"));
        });
        if (!flicks) warnMissing(partName(farm::kVendorDealHandPart), "dE");
    }
    const std::string flightName = host.isPhone() ? "cDealtPH" : "cDealt";
    cardDealAnim = host.getClip(flightName);
    if (cardDealAnim) {
        cardDealController = std::make_unique<movieController>(cardDealAnim);
        cardDealController->goTo(std::string("labA"));
        host.addOnTop(cardDealAnim);
        if (auto* holder = asContainer(cardDealAnim->getChildByName("c_mc"))) {
            // As a child of c_mc the card moves with the flight clip's animation, with no
            // positions computed here.
            if (card) holder->addChild(card);
        } else {
            host.app().mTrace(mApp::kTraceWarning, "vendor:", flightName, "has no c_mc; the card flies unseen");
        }
        cardDealCard = card;
        if (!cardDealController->playTo(std::string("labB"), [this](int) { onFlightEnd(); })) {
            warnMissing(flightName, "labB");
            // Put off to the next frame, so dealCard has returned to its caller before the arrival
            // comes.
            nextFrame([this] { onFlightEnd(); });
        }
    } else {
        host.app().mTrace(mApp::kTraceWarning, "vendor: no symbol", flightName, "; the card arrives from the deck");
        cardDealCard = card;
        nextFrame([this] { onFlightEnd(); });
    }
    // A request only: startFaceAnimation skips it during a throw or another face animation.
    lookAtCards();
}

// Finds the landing point from the best source left: the card itself if it has a parent, else the
// flight's c_mc, else the deck part, else 0,0. The flight clip is removed only afterwards, because
// its position is part of the result.
void vendorGuy::onFlightEnd() {
    // The card's origin on the stage, read while the flight still holds it.
    rt::Point at{0, 0};
    if (cardDealCard && cardDealCard->parent()) {
        at = cardDealCard->localToGlobal({0, 0});
    } else if (auto holder = cardDealAnim ? cardDealAnim->getChildByName("c_mc") : nullptr) {
        at = holder->localToGlobal({0, 0});
    } else if (const Clip& deck = parts[3]) {
        at = deck->localToGlobal({0, 0});
    }
    if (cardDealController) cardDealController->cancel();
    cardDealController.reset();
    removeFromParent(cardDealAnim);
    cardDealAnim = nullptr;
    cardDealCard = nullptr;
    dealPending_ = false;
    // The callback is moved out and dealPending_ cleared before the call, so the arrival step can
    // start the next deal at once. No member is touched after it.
    Arrival cb = std::move(dealDoneCB);
    dealDoneCB = nullptr;
    if (cb) cb(at.x, at.y);
}

// ---- throwing

void vendorGuy::startThrow(Done handUp) {
    if (faceAnimationPlaying_) {
        savedThrowCb = std::move(handUp);
        return;
    }
    throwInProgress_ = true;
    ++throwRuns;
    // The jump puts all parts at the start of the wind-up, so they set off for "vHand" together
    // wherever they stood.
    jumpParts("vStrt");
    playParts("vHand", std::move(handUp));
}

void vendorGuy::finishThrow(Done done) {
    // Kept in a member instead of being passed to playParts, so that cancel can drop it and
    // onThrowEnd can run it before the throw is marked as over.
    finishThrowCb = std::move(done);
    playParts("vEnd", [this] { onThrowEnd(); });
}

void vendorGuy::onThrowEnd() {
    // Tells whether the end step began a new throw. If throwRuns is 3 here and cb calls
    // startThrow, it becomes 4, the two differ and throwInProgress_ stays true. While cb runs the
    // flag is still set, so face animations asked for there are skipped.
    int run = throwRuns;
    Done cb = std::move(finishThrowCb);
    finishThrowCb = nullptr;
    auto watch = life.watch();
    if (cb) cb();
    if (watch.expired()) return;
    if (run == throwRuns) throwInProgress_ = false;
}

// ---- the face

void vendorGuy::startFaceAnimation(const char* from, const char* to) {
    if (faceAnimationPlaying_ || throwInProgress_ || cancelled) return;
    auto& face = controllers[farm::kVendorFacePart];
    if (!face) return;
    faceAnimationPlaying_ = true;
    face->goTo(std::string(from));
    if (!face->playTo(std::string(to), [this](int) { faceAnimationDone(); })) {
        warnMissing(partName(farm::kVendorFacePart), to);
        nextFrame([this] {
            // A goTo or playTo within that frame may already have ended the face animation, and
            // then there is nothing left to finish.
            if (faceAnimationPlaying_) faceAnimationDone();
        });
    }
}

void vendorGuy::faceAnimationDone() {
    // Must be cleared before startThrow below, which would otherwise put the throw back on hold.
    faceAnimationPlaying_ = false;
    if (auto& face = controllers[farm::kVendorFacePart]) face->goTo(std::string("vH"));
    if (savedThrowCb) {
        Done held = std::move(savedThrowCb);
        savedThrowCb = nullptr;
        startThrow(std::move(held));
    }
}

void vendorGuy::lookAtPig() { startFaceAnimation("lPiga", "lPige"); }
void vendorGuy::lookAtCards() { startFaceAnimation("lDowna", "lDowne"); }
void vendorGuy::blink() { startFaceAnimation("vBlinka", "vBlinke"); }

void vendorGuy::canBlink(bool on) {
    if (!on) {
        if (blinkTimer) blinkTimer->cancel();
        blinkTimer.reset();
        return;
    }
    if (blinkTimer || cancelled) return;
    // A beat that falls in a throw or another face animation is lost, not queued, because blink
    // goes through startFaceAnimation.
    blinkTimer = std::make_unique<mTimer>(kBlinkMs, true, [this](double) { blink(); }, &host.app());
}

// ---- teardown

void vendorGuy::cleanup() { canBlink(false); }

void vendorGuy::cancel() {
    // Set first, so steps reached during the teardown are refused. Nothing here sets it back, so a
    // cancelled vendor can't be started again.
    cancelled = true;
    for (auto& c : controllers)
        if (c) c->cancel();
    if (dealController) dealController->cancel();
    canBlink(false);
    if (cardDealController) cardDealController->cancel();
    cardDealController.reset();
    removeFromParent(cardDealAnim);
    cardDealAnim = nullptr;
    cardDealCard = nullptr;
    dealDoneCB = nullptr;
    dealPending_ = false;
    // Waiting callbacks are dropped without being run, so a caller mustn't count on them for its
    // own cleanup.
    savedThrowCb = nullptr;
    finishThrowCb = nullptr;
    faceAnimationPlaying_ = false;
    throwInProgress_ = false;
    for (auto& [id, t] : deferred)
        if (t) t->cancel();
    deferred.clear();
}

// ---- helpers

std::string vendorGuy::partName(int index) const {
    return farm::kVendorPartTable[static_cast<size_t>(index)].clip + form_;
}

void vendorGuy::warnMissing(const std::string& clip, const std::string& label) {
    host.app().mTrace(mApp::kTraceWarning, "vendor:", clip, "cannot play to", label, "; going on next frame");
}

// Wraps a step so that it does nothing once the vendor is gone or cancelled. The watch is tested
// first because cancelled can't be read through a dead vendor. An empty step stays empty, so
// callers can still test for it.
vendorGuy::Done vendorGuy::guarded(Done step) {
    if (!step) return nullptr;
    return [watch = life.watch(), this, step = std::move(step)] {
        if (!watch.expired() && !cancelled) step();
    };
}

void vendorGuy::nextFrame(Done step) {
    if (cancelled) return;
    // Each pending step has its own id in deferred, which owns the timer. Several can wait at
    // once, and cancel can stop them all.
    int id = nextDeferred++;
    deferred[id] = std::make_unique<mTimer>(-1, false, [this, id, step = std::move(step)](double) {
        auto it = deferred.find(id);
        if (it == deferred.end()) return;
        // The timer goes after its step; the step may defer another.
        std::unique_ptr<mTimer> self = std::move(it->second);
        // Erasing the entry while it still owned the timer would destroy the running callback;
        // self keeps the timer until the step has returned.
        deferred.erase(it);
        self->cancel();
        Done run = step;
        if (run) run();
    }, &host.app());
}
