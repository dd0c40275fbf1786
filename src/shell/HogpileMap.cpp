// The fair map: shown over the winner dialog when the farm has reached a
// new fair. It names the fair, draws the road travelled up to it, marks the
// four fairs (the reached one pushed, those above it greyed; none takes the
// mouse) and plays the farm music while no other music loops.
#include <string>
#include <utility>

#include "mKit/mButton.h"
#include "platform/core/MovieClip.h"
#include "platform/text/HtmlText.h"
#include "platform/text/TextField.h"
#include "shell/ArtChildren.h"
#include "shell/Hogpile.h"
#include "shell/sound/hpAudio.h"

using shellart::clipOf;
using shellart::textOf;

void Hogpile::showMap(std::function<void()> dismissed) {
    if (theMap) return;
    const int top = maxMapLocation();
    const std::string topName = fairName(top);
    Clip map = myGetClip(isPhone ? "mapPH" : "map");
    if (!map) {
        // Without its art the map is over as soon as it opens.
        mTrace(kTraceWarning, "showMap: no", isPhone ? "mapPH" : "map", "in the art; the map is skipped");
        if (dismissed) dismissed();
        return;
    }
    theMap = map;
    postMapFunc = std::move(dismissed);

    // The texts: the fair reached, or (fair 0) the fair to reach next.
    if (auto* hdr = textOf(map, "hdr_txt")) {
        if (!localizeText(hdr, top >= 1 ? "maphdr_txt" : "maphdr_txt2"))
            setTextField2(hdr, top >= 1 ? "You've been invited to the next fair!" : "Good luck at the fair!");
    }
    if (auto* body = textOf(map, "body_txt")) {
        const std::string nextName = fairName(1);
        const bool done = top >= 1 ? localizeText(body, "mapbody_txt", {topName})
                                   : localizeText(body, "mapbody_txt2", {topName, nextName});
        if (!done) {
            const std::string a = rt::htmlEscape(topName), b = rt::htmlEscape(nextName);
            setTextField2(body, top >= 1 ? "You have raised enough excellent pigs to qualify for the " + a + " fair!"
                                         : "You're qualified for the " + a +
                                               " fair. When you've raised enough excellent pigs, you will qualify for the " +
                                               b + " fair!");
        }
    }

    // The road up to the fair reached, over the picture.
    const std::string roadName = "road" + std::to_string(top + 1);
    if (Clip road = myGetClip(roadName)) {
        if (auto box = std::dynamic_pointer_cast<rt::Container>(map)) box->addChild(road);
    } else {
        mTrace(kTraceInfo, "showMap: no", roadName, "in the art; the map has no road");
    }

    if (auto clip = clipOf(map, "continue_mBtn")) {
        auto button = mButton::create(0, clip, this, [this](mButton* b) { dismissMap(b); });
        localizeButton(button.get(), "mapcontinue_mBtn");
        mapButtons.push_back(button);
    } else {
        mTrace(kTraceWarning, "showMap: the map has no continue_mBtn");
    }
    for (int fair = 0; fair < kFairCount; ++fair) {
        auto clip = clipOf(map, "county" + std::to_string(fair + 1) + "mBtn");
        if (!clip) continue;
        auto marker = mButton::create(0, clip, this, [this](mButton* b) { onClickMap(b); }, true, true);
        if (!localizeButton(marker.get(), "fairName" + std::to_string(fair)))
            marker->setButtonText(rt::htmlEscape(cfNames[static_cast<size_t>(fair)]));
        marker->setPushed(fair == top);
        marker->enable(fair == 0 || fair <= top);
        // A marker shows; it is no control.
        marker->setMouseEnabled(false);
        marker->setMouseChildren(false);
        mapButtons.push_back(marker);
    }

    myAddChild(map);
    if (sound && !sound->looping()) {
        sound->loop("farmMusic");
        mapStartedMusic_ = true;
    }
}

void Hogpile::dismissMap(mButton*) {
    if (!theMap) return;
    takeDownMap();
    if (auto then = std::exchange(postMapFunc, nullptr)) then();
}

void Hogpile::onClickMap(mButton*) {}

// The teardown of a game takes the map down too; its function is not
// called, the game it belonged to being gone.
void Hogpile::removeFairMap() {
    if (!theMap) return;
    takeDownMap();
    postMapFunc = nullptr;
}

void Hogpile::takeDownMap() {
    for (auto& button : std::exchange(mapButtons, {}))
        if (button) button->dispose();
    Clip map = std::exchange(theMap, nullptr);
    if (map && map->parent()) map->parent()->removeChild(map.get());
    if (std::exchange(mapStartedMusic_, false) && sound) sound->deloop("farmMusic");
}
