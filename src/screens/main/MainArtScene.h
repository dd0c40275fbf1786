#pragma once
// Main-art symbols composed as the game shows them together, for looking at
// and measuring the art: the play screen (background, HUD, snack sign,
// stop-early box, card table with dealt cards, straight banner), a welcome
// screen with its language menu open, each round dialog in its nest and the
// winner nest, all at their rest pose. The forms are taken by the naming
// rule for the size and language; sample counters go into the number
// fields ("Score: 1,234,567") so their room shows.
//
// Everything is composed over symbol names: a symbol the movie lacks is
// drawn as a labelled gap ("missing: cardPlay") and named in the scene's
// messages, never a failure.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/art/ArtMovie.h"
#include "platform/core/Sprite.h"

namespace mainart {

// The four sizes the game lays a screen out at: the standard and large
// desktop editions, the dual-screen edition and a phone (phone forms).
enum class SceneSize { Standard, Large, Dual, Phone };
const char* sceneSizeName(SceneSize size);

// Whether a scene's object is the labelled gap of a missing symbol.
bool isSceneGap(const rt::DisplayObject& obj);

// Shows a button clip in one state ("nor" ... "disOn"): that state child
// (after the fallbacks a button uses: ovr, sel, dis and norOn to nor, the
// other "On" states to norOn), the other states hidden.
void showButtonState(rt::DisplayObject& button, const std::string& state);
// Every button at any depth below obj in its normal state, as the game's
// wrapped buttons stand.
void showButtonsAtRest(rt::DisplayObject& obj);

struct SceneOptions {
    SceneSize size = SceneSize::Standard;
    // The game's own language code ("en", "de", "es", "fr", "ne").
    std::string language = "en";
    // The play screen's background, snack sign and straight banner; without
    // them it holds the HUD, the stop-early box, the table and its cards.
    bool scenery = true;
    // Called on every symbol as it is made (the gallery's fill mode writes
    // the keyed fields there); the sample counters are written afterwards.
    std::function<void(const std::string& symbol, rt::DisplayObject& made)> onCreated;
};

struct Scene {
    std::string name;  // "play", "welcome", "eorW" ... "winner"
    std::shared_ptr<rt::Sprite> picture;
    // The edition's stage; for the dual size the device's two screens
    // (1024 x 912), the picture at the root layer's offset (93, 7).
    double width = 0, height = 0;
    // One line per symbol or child the scene wanted and the movie lacks.
    std::vector<std::string> missing;
};

// A pile of the play screen: the card numbers ("c_" + n) from the bottom.
using Pile = std::vector<int>;

class SceneComposer {
public:
    SceneComposer(const rt::ArtMovie& movie, SceneOptions options);

    // Up to four piles, fanned to the right of their markers, and the up
    // cards on the deal place (a second one a fan step to the right).
    Scene playScreen(const std::vector<Pile>& piles, const std::vector<int>& upCards);
    // The play screen of a game in its second round: four piles, the longest
    // a fan of eight, one up card.
    Scene playScreen();
    Scene welcomeWithLanguageMenu();
    // One of the round dialogs' families "eorW", "eorC", "eorK2", "eorL",
    // in its nest over the play screen.
    Scene roundDialog(const std::string& family);
    Scene winner();
    // The live game's dealer's box over the play screen, where the art
    // rests it (the tutorial brings its own beside its box).
    Scene dealer();
    // The tutorial over the play screen: its box at rest, the pointer
    // pressed on the first pile's target point (20 right of and 25 below the
    // pile's corner) and the key down on the third pile showing "3". With
    // the dealer, the tutorial's play-the-dealer box too, above the
    // tutorial's box off phones and below it (and the pointer) on phones, as
    // the tutorial stacks them.
    Scene tutorial(bool withDealer);
    // Every scene above, in that order.
    std::vector<Scene> all();

    // The scale the engines give a card on this size, and the card's width
    // on screen (the size reference "c_67" measured); 0 without it.
    double cardScale() const;
    double cardWidth() const;

private:
    std::shared_ptr<rt::DisplayObject> make(const std::string& name, Scene& scene, double gapW = 160,
                                            double gapH = 60);
    std::shared_ptr<rt::DisplayObject> need(const std::shared_ptr<rt::DisplayObject>& from, const std::string& path,
                                            const std::string& symbol, Scene& scene);
    Scene begin(const std::string& name) const;
    bool phone() const { return options_.size == SceneSize::Phone; }
    bool dual() const { return options_.size == SceneSize::Dual; }
    std::string hudName() const;
    void writeSamples(rt::DisplayObject& hud, rt::DisplayObject& table) const;
    rt::DisplayObjectPtr addDialogInNest(Scene& scene, const std::string& nest, const std::string& dialog);

    const rt::ArtMovie& movie_;
    SceneOptions options_;
};

}  // namespace mainart
