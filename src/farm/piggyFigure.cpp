// The pig's figure: its layers, colours, scales, group animations, shake,
// portrait and label check; and the chain helpers every step uses.
#include <algorithm>
#include <cctype>

#include "farm/piggy.h"
#include "farm/piggyHost.h"
#include "farm/pig/PigGrowth.h"
#include "farm/pig/PigScale.h"
#include "mKit/mApp.h"
#include "mKit/mTimer.h"
#include "platform/core/Container.h"
#include "platform/core/Filters.h"
#include "platform/core/MovieClip.h"

namespace {

// "idle" is the layers' "Idle"; the root spells it "idle" (labels match in any case).
std::string layerLabel(const std::string& label) { return label == "idle" ? "Idle" : label; }

// Gives null for a null root, and also when posPig_mc is absent or is not a container, since the
// cast fails. Callers fall back to the root itself or report it.
std::shared_ptr<rt::Container> holderOf(const piggy::Clip& root) {
    if (!root) return nullptr;
    return std::dynamic_pointer_cast<rt::Container>(root->getChildByName("posPig_mc"));
}

rt::DropShadowFilter innerShadow(double alpha) {
    rt::DropShadowFilter f;
    f.distance = 10;
    f.angle = 270;
    f.color = 0x000000;
    f.alpha = alpha;
    f.blurX = 40;
    f.blurY = 15;
    f.strength = 0.8;
    f.quality = 2;
    f.inner = true;
    f.knockout = false;
    return f;
}

std::string lower(std::string s) {
    // The cast to unsigned char matters: std::tolower is undefined for a negative char value.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The labels each layer carries, by group.
const std::vector<std::string> kSharedLabels = {"Idle",   "rTumA",  "rTumE", "mPointA", "mPointE", "yawnA",
                                                "yawnE",  "enterA", "enterE", "exitA",  "exitE"};
const std::vector<std::string> kBodyLabels = {"bArmA", "bArm", "bArmB", "tossR", "tossA", "tossB", "tossObj"};
const std::vector<std::string> kHeadLabels = {"mOpenA",  "mOpenH",  "mOpenB", "chewA",   "chewE",
                                              "leftGA",  "shiftyA", "shiftyE", "blinkA", "blinkE",
                                              "hiccupA", "hiccupE", "sUp",     "oinkA",  "oinkE"};
const std::vector<std::string> kFaceLabels = {"upBlinkA", "upBlinkE"};

// Appends to problems instead of stopping at the first one. A missing clip gives a single entry,
// since listing its labels too would add nothing.
void checkLabels(const piggy::ClipSource& art, const std::string& name, const std::vector<std::string>& wanted,
                 std::vector<std::string>& problems) {
    auto clip = art(name);
    if (!clip) {
        problems.push_back(name + ": no such clip");
        return;
    }
    const auto& labels = clip->currentLabels();
    for (auto& want : wanted) {
        // A label that differs only in case gets its own message: wanting "bArm" where the clip
        // has "barm" reports another case, not a missing label. If both spellings exist, the exact
        // one wins and nothing is reported.
        bool exact = false, other = false;
        for (auto& l : labels) {
            if (l.name == want) exact = true;
            else if (lower(l.name) == lower(want)) other = true;
        }
        if (!exact && other) problems.push_back(name + ": label " + want + " in another case");
        else if (!exact) problems.push_back(name + ": no label " + want);
    }
}

}  // namespace

// The order matters: the root first, then the holder found inside it, then the layers, which
// buildLayers adds to that holder. A missing symbol is traced and replaced, so construction still
// completes.
piggy::piggy(piggyHost& h) : host(h), life(std::make_unique<rt::LifeToken>()) {
    piggie = host.getClip("pig");
    if (!piggie) {
        warn("no symbol", "pig");
        // An empty clip stands in for the missing symbol, so code that uses piggie needs no null
        // check.
        piggie = std::make_shared<rt::MovieClip>();
    }
    holder = holderOf(piggie);
    if (!holder) {
        warn("the pig's root has no holder", "posPig_mc");
        holder = piggie;
    }
    piggieController = std::make_unique<movieController>(piggie);
    piggieController->goTo(std::string("idle"));
    // When the root is its own holder the scale is 1, because followHead multiplies by the root's
    // scale as well and would otherwise count it twice.
    holderScaleY = holder == piggie ? 1.0 : holder->scaleY();
    buildLayers(0, 0, 0);
}

// The host may be going too: stop everything without asking it.
piggy::~piggy() { stopAll(); }

void piggy::warn(const std::string& what, const std::string& name) {
    host.app().mTrace(mApp::kTraceWarning, "pig:", what, name);
}

// ---- layers

void piggy::dropLayers() {
    endTrot();  // the trot's frames go with its layers
    for (Layer* l : {&body, &bodySpots, &head, &headSpots, &face}) {
        // The run is cancelled and its controller dropped before the clip goes, so no controller
        // is left driving a layer that has been taken off.
        if (l->ctl) l->ctl->cancel();
        l->ctl.reset();
        if (l->clip && l->clip->parent()) l->clip->parent()->removeChild(l->clip.get());
        l->clip.reset();
        l->name.clear();
    }
}

// Replaces all the layers with new clips. They carry no inner shadow and no stage scale yet, so
// addDropShadows and setPigScale have to follow, as changePigSize does. Stacking follows the order
// of pigLayerClips, since addChild puts each clip above the one before.
void piggy::buildLayers(int sizeClass, int colour, int spots) {
    dropLayers();
    for (auto& want : farm::pigLayerClips(sizeClass, colour, spots)) {
        Layer* l = want.layer == farm::PigLayer::body        ? &body
                   : want.layer == farm::PigLayer::bodySpots ? &bodySpots
                   : want.layer == farm::PigLayer::head      ? &head
                   : want.layer == farm::PigLayer::headSpots ? &headSpots
                                                             : &face;
        l->clip = host.getClip(want.name);
        if (!l->clip) {
            warn("no layer symbol", want.name);
            // The Layer stays empty, with no clip, controller or name. That is why the other
            // methods test clip or ctl before using a layer.
            continue;
        }
        l->name = want.name;
        if (want.layer == farm::PigLayer::bodySpots || want.layer == farm::PigLayer::headSpots)
            l->clip->setBlendMode(rt::BlendMode::Multiply);
        holder->addChild(l->clip);
        l->ctl = std::make_unique<movieController>(l->clip);
        l->ctl->goTo(std::string("Idle"));
    }
    // Read from the new head before setPigScale moves it, so it is the drawn height that the stage
    // offsets are measured from. The cast drops the fraction: 12.7 becomes 12.
    origPigHeadY = head.clip ? static_cast<int>(head.clip->y()) : 0;
    setColor(colour);
}

// The bags are only handed back, not installed, and either may be null. The caller decides:
// changePigSize passes them to replaceBags, but for a new tutorial pig it ignores them and keeps
// the previous bags.
piggy::Bags piggy::resetSize(int sizeClass, int colour, int spots) {
    buildLayers(sizeClass, colour, spots);
    Bags bags{host.getClip(farm::frontBagClip(sizeClass)), host.getClip(farm::backBagClip(sizeClass))};
    if (!bags.bag) warn("no bag symbol", farm::frontBagClip(sizeClass));
    if (!bags.bag2) warn("no bag symbol", farm::backBagClip(sizeClass));
    return bags;
}

// Tints the layers in place, without rebuilding them. The face is left untinted, and when the
// colour has no spot colour the spot layers keep the transform they already have.
void piggy::setColor(int colour) {
    shownColour = colour;
    const auto base = farm::getBaseColor(colour);
    const auto spots = farm::getSpotColor(colour);
    for (Layer* l : {&head, &body})
        if (l->clip) l->clip->setColorTransform(base);
    for (Layer* l : {&headSpots, &bodySpots})
        if (l->clip && spots) l->clip->setColorTransform(*spots);
}

void piggy::addDropShadows() {
    if (host.noShadows()) return;
    for (auto [l, alpha] : {std::pair{&head, 0.54}, std::pair{&body, 0.6}}) {
        if (!l->clip) continue;
        // The shadow is appended to the filters the clip already has, so a second call on the same
        // clips would stack a second shadow. Call it once after each rebuild of the layers.
        auto filters = l->clip->filters();
        filters.push_back(innerShadow(alpha));
        l->clip->setFilters(filters);
    }
}

// Stops the runs but keeps the layers and their clips. Ending the trot also puts the root back at
// its home x, so a pig stopped halfway is not left displaced.
void piggy::cancel() {
    for (Layer* l : {&body, &bodySpots, &head, &headSpots, &face})
        if (l->ctl) l->ctl->cancel();
    endTrot();
}

std::vector<piggy::Clip> piggy::layerClips() const {
    std::vector<Clip> out;
    for (const Layer* l : {&body, &bodySpots, &head, &headSpots, &face})
        if (l->clip) out.push_back(l->clip);
    return out;
}

void piggy::setPigScale(int stage) {
    const double hx = farm::getHeadScaleX(stage), hy = farm::getHeadScaleY(stage);
    // Counted from the stored drawn height, not from the present y, so repeated calls do not add
    // up: a head drawn at -50 with offset 4 lands at -46 however often this runs.
    const double y = origPigHeadY + farm::getHeadOffset(stage);
    for (Layer* l : {&head, &headSpots, &face}) {
        if (!l->clip) continue;
        l->clip->setScaleX(hx);
        l->clip->setScaleY(hy);
        l->clip->setY(y);
    }
    for (Layer* l : {&body, &bodySpots}) {
        if (!l->clip) continue;
        l->clip->setScaleX(farm::getBodyScaleX(stage));
        l->clip->setScaleY(farm::getBodyScaleY(stage));
    }
}

// A mouth mask on the layer takes the head's scales and moves with it. The
// head's offset is in the layers' own units, which the root's holder
// scales onto the layer (0.4 of the edition's pixels), so the mask, which
// stands on the layer, moves by the offset at that scale, as far as the
// mouth does.
void piggy::followHead(rt::DisplayObject& mask) const {
    mask.setScaleX(farm::getHeadScaleX(currPigStage));
    mask.setScaleY(farm::getHeadScaleY(currPigStage));
    // This one is relative to the mask's present y, so a second call on the same mask would move
    // it again. An offset of 10 with a holder scale of 0.4 and a root scale of 1 moves it by 4.
    mask.setY(mask.y() + farm::getHeadOffset(currPigStage) * holderScaleY * piggie->scaleY());
}

// ---- groups: the carrier comes first in each list

std::vector<piggy::Layer*> piggy::members(Group g) {
    switch (g) {
    case Group::all: return {&head, &headSpots, &face, &body, &bodySpots};
    case Group::face: return {&face};
    case Group::headFace: return {&head, &headSpots, &face};
    case Group::body: return {&body, &bodySpots};
    case Group::bodyHead: return {&body, &bodySpots, &head, &headSpots};
    }
    return {};
}

// The list is a temporary, but its pointers lead to the pig's own Layer fields, so the reference
// stays good. The group's list must not be empty.
piggy::Layer& piggy::carrier(Group g) { return *members(g).front(); }

void piggy::groupGoTo(Group g, const std::string& label) {
    const std::string l = layerLabel(label);
    // Ending the trot resets the root's x, so a caller that wants a trot must jump to the first
    // label before startTrot, not after it.
    if (g == Group::all) endTrot();  // a jump of the whole pig ends its trot
    for (Layer* m : members(g))
        if (m->ctl) m->ctl->goTo(l);
}

// Plays a whole group but reports its end once: only the carrier gets done and progress, while the
// rest run without callbacks. Progress is passed on for forward runs only.
void piggy::groupRun(Group g, const std::string& label, Done done, bool backwards, Progress progress) {
    const std::string l = layerLabel(label);
    auto list = members(g);
    for (size_t i = 1; i < list.size(); ++i) {
        if (!list[i]->ctl) continue;
        if (backwards) list[i]->ctl->backTo(l);
        else list[i]->ctl->playTo(l);
    }
    Layer& c = carrier(g);
    // Without a carrier nobody would report the end, so the chain is moved on by cannotStart. With
    // the head missing in Group::all, the other layers still play while done comes on a later
    // tick.
    if (!c.ctl) {
        cannotStart(c.name.empty() ? "(a missing layer)" : c.name, l, std::move(done));
        return;
    }
    if (backwards) playBack(c.ctl.get(), c.name, l, std::move(done));
    else play(c.ctl.get(), c.name, l, std::move(done), std::move(progress));
}

// These wrappers only fix the group. The entrance and the run-away call groupRun directly, because
// they need the progress callback to move the trot.
void piggy::goTo(const std::string& label) { groupGoTo(Group::all, label); }
void piggy::playTo(const std::string& label, Done done) { groupRun(Group::all, label, std::move(done), false); }
void piggy::faceGoTo(const std::string& label) { groupGoTo(Group::face, label); }
void piggy::facePlayTo(const std::string& label, Done done) { groupRun(Group::face, label, std::move(done), false); }
void piggy::headFaceGoTo(const std::string& label) { groupGoTo(Group::headFace, label); }
void piggy::headFacePlayTo(const std::string& label, Done done) {
    groupRun(Group::headFace, label, std::move(done), false);
}
void piggy::bodyGoTo(const std::string& label) { groupGoTo(Group::body, label); }
void piggy::bodyPlayTo(const std::string& label, Done done) {
    // With nothing waiting for the end, the layers are started directly. This path skips play, so
    // a layer that cannot run leaves no warning and queues no step.
    if (!done) {
        for (Layer* m : members(Group::body))
            if (m->ctl) m->ctl->playTo(layerLabel(label));
        return;
    }
    groupRun(Group::body, label, std::move(done), false);
}
void piggy::bodyBackTo(const std::string& label, Done done) { groupRun(Group::body, label, std::move(done), true); }
void piggy::bodyHeadGoTo(const std::string& label) { groupGoTo(Group::bodyHead, label); }
void piggy::bodyHeadPlayTo(const std::string& label, Done done) {
    groupRun(Group::bodyHead, label, std::move(done), false);
}

// Shakes through the root's timeline, not the layers', so whatever the layers are playing goes on.
// A second call during a shake is ignored.
void piggy::snackShake() {
    if (shaking) return;
    shaking = true;
    piggieController->goTo(std::string("hitA"));
    // The flag is cleared even when the shake cannot play, because cannotStart still runs this
    // step later. After stopAll the step is dead, which is why stopAll clears the flag itself.
    play(piggieController.get(), "pig", "hitE", [this] {
        shaking = false;
        piggieController->goTo(std::string("idle"));
    });
}

// ---- portrait and label check

piggy::Clip piggy::getPigFace(const ClipSource& art, int sizeClass, int colour, int spots) {
    // The portrait is built from new clips taken from art, so the pig on the board is not touched.
    // A missing root gives null, while a missing layer is just skipped.
    auto root = art("pig");
    if (!root) return nullptr;
    root->gotoAndStop("idle");
    auto into = holderOf(root);
    if (!into) into = root;
    const auto base = farm::getBaseColor(colour);
    const auto spotColour = farm::getSpotColor(colour);
    for (auto& want : farm::pigLayerClips(sizeClass, colour, spots)) {
        // Only the head, its spots and the face go into the portrait.
        if (want.layer == farm::PigLayer::body || want.layer == farm::PigLayer::bodySpots) continue;
        auto clip = art(want.name);
        if (!clip) continue;
        clip->gotoAndStop("Idle");
        if (want.layer == farm::PigLayer::head) clip->setColorTransform(base);
        if (want.layer == farm::PigLayer::headSpots) {
            clip->setBlendMode(rt::BlendMode::Multiply);
            if (spotColour) clip->setColorTransform(*spotColour);
        }
        into->addChild(clip);
    }
    return root;
}

// Returns one line for each problem found; an empty list means every check passed. Nothing is
// repaired.
std::vector<std::string> piggy::validateLayers(const ClipSource& art) {
    std::vector<std::string> problems;
    checkLabels(art, "pig", {"idle", "hitA", "hitE"}, problems);
    if (auto root = art("pig"); root && !holderOf(root)) problems.push_back("pig: no posPig_mc");
    // The first list is taken by value, so the shared labels are copied, not extended.
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const auto bodyLabels = with(kSharedLabels, kBodyLabels);
    const auto headLabels = with(kSharedLabels, kHeadLabels);
    const auto faceLabels = with(headLabels, kFaceLabels);
    // Each size class has a body, head and face clip plus three spot sets for body and head: class
    // 3 checks b3, h3, f3, then sb3_1 and sh3_1 up to sb3_3 and sh3_3.
    for (int s = 1; s <= 7; ++s) {
        const std::string n = std::to_string(s);
        checkLabels(art, "b" + n, bodyLabels, problems);
        checkLabels(art, "h" + n, headLabels, problems);
        checkLabels(art, "f" + n, faceLabels, problems);
        for (int k = 1; k <= 3; ++k) {
            checkLabels(art, "sb" + n + "_" + std::to_string(k), bodyLabels, problems);
            checkLabels(art, "sh" + n + "_" + std::to_string(k), headLabels, problems);
        }
        // "bArm" must lie between "bArmA" and "bArmB" on the body.
        if (auto b = art("b" + n)) {
            int a = b->frameOfLabel("bArmA"), m = b->frameOfLabel("bArm"), e = b->frameOfLabel("bArmB");
            // The order is judged only when all three labels exist, as checkLabels has already
            // reported a missing one. Frames 10, 14, 20 pass; 10, 22, 20 are reported.
            if (a > 0 && m > 0 && e > 0 && !(a < m && m < e)) problems.push_back("b" + n + ": bArm not inside bArmA..bArmB");
        }
    }
    return problems;
}

std::vector<std::string> piggy::validateChainClips(const ClipSource& art) {
    std::vector<std::string> problems;
    // Looks one level down: the labels belong to the clip named by path inside the symbol, and
    // that inner clip must also hold snackObj_mc as a container. It stops at the first missing
    // level.
    auto child = [&](const std::string& clip, const std::string& path, const std::vector<std::string>& labels) {
        auto c = art(clip);
        if (!c) {
            problems.push_back(clip + ": no such clip");
            return;
        }
        auto inner = std::dynamic_pointer_cast<rt::MovieClip>(c->getChildByName(path));
        if (!inner) {
            problems.push_back(clip + ": no " + path);
            return;
        }
        for (auto& l : labels)
            if (inner->frameOfLabel(l) < 1) problems.push_back(clip + "." + path + ": no label " + l);
        if (!std::dynamic_pointer_cast<rt::Container>(inner->getChildByName("snackObj_mc")))
            problems.push_back(clip + "." + path + ": no snackObj_mc");
    };
    // The empty form gives "norSnack" and "plusSnack1", the other the phone names "norSnackPH" and
    // "plusSnack1PH".
    for (const char* form : {"", "PH"}) {
        child(std::string("norSnack") + form, "sMove_mc", {"labA", "labB"});
        for (int s = 1; s <= 7; ++s) child("plusSnack" + std::to_string(s) + form, "sMove_mc", {"labA", "labB"});
    }
    for (int s = 1; s <= 7; ++s) {
        const std::string n = std::to_string(s);
        child("exSnack" + n, "sMove_mc", {"labA", "labB"});
        child("exSnkDWN" + n, "sMove_mc", {"labA", "labC", "labB"});
        for (auto m : {"sMask", "ebMask"})
            if (!art(m + n)) problems.push_back(m + n + ": no such clip");
        checkLabels(art, "bagFr" + n, {"tossA", "tossObj", "tossB", "tossR", "catchA", "bagFa", "bagFb", "bagFx"},
                    problems);
        // A missing bagFr clip is passed over here, since checkLabels has just reported it.
        if (auto f = art("bagFr" + n); f && !f->getChildByName("bag_mc")) problems.push_back("bagFr" + n + ": no bag_mc");
        checkLabels(art, "bagBh" + n, {"bArmA", "bArmB"}, problems);
    }
    checkLabels(art, "cloudEn", {"enterA"}, problems);
    checkLabels(art, "cloudEx", {"exitA"}, problems);
    return problems;
}

// ---- chain helpers

piggy::Done piggy::guarded(Done step) {
    // Wraps a step so that it does nothing once the life it was made under has ended. stopAll ends
    // that life, so callbacks still held by controllers cannot reach a stopped or destroyed pig.
    // An empty step is accepted too, so the result can be called without a test.
    return [watch = life->watch(), step = std::move(step)] {
        if (!watch.expired() && step) step();
    };
}

// Steps queued before the tick share one timer and run in the order they were added.
void piggy::nextFrame(Done step) {
    deferred.push_back(guarded(std::move(step)));
    if (deferTimer) return;
    deferTimer = std::make_unique<mTimer>(-1, true, [this](double) {
        // Only locals are used once the timer (and this closure) is dropped.
        piggy* self = this;
        // The queue is emptied and the timer dropped before any step runs. A step that calls
        // nextFrame then starts a new timer for a later tick; with the old timer still set, it
        // would return early and its step would be left waiting.
        auto steps = std::move(self->deferred);
        self->deferred.clear();
        self->deferTimer.reset();
        for (auto& s : steps) s();
    }, &host.app());
}

void piggy::cannotStart(const std::string& clip, const std::string& label, Done next) {
    host.app().mTrace(mApp::kTraceWarning, "pig: cannot play", clip, "to", label,
                      "(no such clip or label, or off the stage); the chain goes on");
    // Deferred, not called at once, so the step cannot run before the caller has finished.
    // gameIdleAnim sets idleRunning after starting its run; an immediate step would clear the flag
    // first and leave it stuck on.
    if (next) nextFrame(std::move(next));
}

// A clip off the stage gets no frames, so its run would never end.
bool piggy::canRun(movieController* ctl) { return ctl && ctl->clip() && ctl->clip()->isOnStage(); }

void piggy::play(movieController* ctl, const std::string& clip, const std::string& label, Done next,
                 Progress progress) {
    // The same step goes to the controller and, if that refuses to start, to cannotStart, so a
    // missing clip or label does not break the chain.
    auto step = guarded(std::move(next));
    movieController::ProgressCallback each;
    if (progress)
        each = [watch = life->watch(), progress = std::move(progress)](int, int frame) {
            if (!watch.expired()) progress(frame);
        };
    if (canRun(ctl) && ctl->playTo(label, [step](int) { step(); }, std::move(each))) return;
    cannotStart(clip, label, step);
}

void piggy::playBack(movieController* ctl, const std::string& clip, const std::string& label, Done next) {
    auto step = guarded(std::move(next));
    if (canRun(ctl) && ctl->backTo(label, [step](int) { step(); })) return;
    cannotStart(clip, label, step);
}

void piggy::jump(movieController* ctl, const movieController::Target& target) {
    // A null controller is allowed, because a size class may lack a bag drawing.
    if (ctl) ctl->goTo(target);
}

void piggy::putOnTop(const Clip& clip) {
    auto* layer = host.layer();
    if (!clip || !layer) return;
    clip->setPosition(standX(), piggie->y());
    layer->addChild(clip);
}

void piggy::putBehindPig(const Clip& clip) {
    if (!clip) return;
    // The pig's own parent comes first, as the pig may stand on another layer than the host's
    // present one.
    auto* layer = piggie->parent() ? piggie->parent() : host.layer();
    if (!layer) return;
    clip->setPosition(standX(), piggie->y());
    // Taken out before the index is read, because removing a lower clip shifts the pig down. With
    // the clip at 2 and the pig at 5, the pig moves to 4; inserting at 4 puts the clip right under
    // it.
    if (clip->parent() == layer) layer->removeChild(clip.get());
    int at = layer->getChildIndex(piggie.get());
    // The pig is not on this layer, so there is nothing to stand behind and the clip simply goes
    // on top.
    if (at < 0) layer->addChild(clip);
    else layer->addChildAt(clip, at);
}

void piggy::takeOff(const Clip& clip) {
    // Does nothing for a null clip or one already off, so teardown can repeat it. The caller's
    // pointer stays set and must be reset separately where the clip is to be released.
    if (clip && clip->parent()) clip->parent()->removeChild(clip.get());
}
