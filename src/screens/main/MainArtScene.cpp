/*
 * Builds still pictures of the game's screens from the symbols of an art movie. Each scene starts
 * in begin, gets its symbols through make and looks up the children it needs through need, both of
 * which write what they could not find into the scene's own list. A symbol that cannot be created
 * becomes a named box, so composing carries on, and later steps ask isSceneGap before they treat
 * an object as real art. The dialogs and the tutorial are laid over a complete play screen, and
 * the order of the addChild calls decides what covers what.
 */
#include "screens/main/MainArtScene.h"

#include <algorithm>

#include "mKit/mApp.h"
#include "platform/core/Container.h"
#include "platform/core/MovieClip.h"
#include "platform/text/TextField.h"
#include "screens/main/MainArtFactory.h"
#include "screens/main/MainArtNaming.h"

namespace mainart {

namespace {

constexpr uint32_t kGapFill = 0xFFF6DF;
constexpr uint32_t kGapInk = 0xC0392B;  // a gap must be seen at a glance

std::shared_ptr<rt::TextField> gapLabel(const std::string& text, double w) {
    auto t = std::make_shared<rt::TextField>();
    rt::TextFormat f("Liberation Sans", 12, kGapInk);
    f.bold = true;
    f.align = rt::TextAlign::Center;
    t->setDefaultTextFormat(f);
    t->setWordWrap(true);
    t->setMultiline(true);
    t->setWidth(w);
    t->setHeight(40);
    t->setText(text);
    return t;
}

// A symbol the movie lacks: a red-edged box with its name, where the
// symbol would stand.
std::shared_ptr<rt::Sprite> gap(const std::string& name, double w, double h) {
    auto box = std::make_shared<rt::Sprite>();
    // The "missing:" prefix is the only mark of a gap, and isSceneGap tests for it, so the two
    // must change together and a gap must not be renamed.
    box->setName("missing:" + name);
    auto& g = box->graphics();
    g.lineStyle(2, kGapInk);
    g.beginFill(kGapFill, 0.85);
    g.drawRect(0, 0, w, h);
    g.endFill();
    g.moveTo(0, 0);
    g.lineTo(w, h);
    g.moveTo(w, 0);
    g.lineTo(0, h);
    // The label is 8 narrower than the box and starts at 4, which leaves a margin of 4 on both
    // sides.
    auto t = gapLabel("missing: " + name, w - 8);
    t->setX(4);
    // Places the label near the middle but never higher than 2 below the top edge: a box 60 high
    // puts it at 20, while one 20 high would give 0 and gets 2.
    t->setY(std::max(2.0, h / 2 - 10));
    box->addChild(t);
    return box;
}

// Brings a clip to its rest pose: the labelled frame or, when gotoAndStop reports that it did not
// get there, the last frame. A null pointer or an object that is no movie clip, such as a gap, is
// left alone.
void stopAt(rt::DisplayObject* obj, const std::string& label) {
    if (auto* clip = dynamic_cast<rt::MovieClip*>(obj)) {
        if (!clip->gotoAndStop(label)) clip->gotoAndStop(clip->totalFrames());
    }
}

// Writes only when the path ends at a text field and otherwise does nothing, without a message.
// That lets one list of samples serve forms with different fields. The pointer from childAtPath is
// released before the write, so the field must be held by its parent.
void writePlain(const std::shared_ptr<rt::DisplayObject>& from, const std::string& path, const std::string& text) {
    if (auto* field = dynamic_cast<rt::TextField*>(childAtPath(from, path).get())) mApp::setTextField(field, text);
}

// Whatever a phone form is called: "<name>PH".
std::string phoneForm(const std::string& name, bool phone) { return phone ? name + "PH" : name; }

}  // namespace

bool isSceneGap(const rt::DisplayObject& obj) { return obj.name().starts_with("missing:"); }

namespace {
const char* const kStates[] = {"nor", "ovr", "sel", "dis", "norOn", "ovrOn", "selOn", "disOn"};

// A state child may be called by the bare state or with "_mc" after it; "nor" is tried before
// "nor_mc".
std::shared_ptr<rt::DisplayObject> stateChild(rt::Container& box, const std::string& s) {
    auto c = box.getChildByName(s);
    return c ? c : box.getChildByName(s + "_mc");
}
}  // namespace

// Picks one state child and hides the others named in kStates; children with other names are not
// touched. An object that is not a container is ignored.
void showButtonState(rt::DisplayObject& obj, const std::string& state) {
    auto* box = dynamic_cast<rt::Container*>(&obj);
    if (!box) return;
    std::string want = state;
    if (!stateChild(*box, want)) {
        // A state without a child of its own falls back in steps: "ovrOn" goes to "norOn" if that
        // exists and otherwise to "nor", while "ovr", or "norOn" itself, goes straight to "nor".
        const bool onForm = want != "norOn" && want.size() > 2 && want.ends_with("On");
        want = onForm && stateChild(*box, "norOn") ? "norOn" : "nor";
    }
    for (const char* s : kStates)
        if (auto c = stateChild(*box, s)) c->setVisible(s == want);
}

void showButtonsAtRest(rt::DisplayObject& obj) {
    auto* box = dynamic_cast<rt::Container*>(&obj);
    if (!box) return;
    // A container with a "nor" child counts as a button, and the walk stops there, so nothing
    // inside its states is changed. Any other container is searched child by child.
    if (stateChild(*box, "nor")) {
        showButtonState(obj, "nor");
        return;
    }
    for (int i = 0; i < box->numChildren(); ++i) showButtonsAtRest(*box->getChildAt(i));
}

const char* sceneSizeName(SceneSize size) {
    switch (size) {
        case SceneSize::Standard: return "standard";
        case SceneSize::Large: return "large";
        case SceneSize::Dual: return "dual";
        case SceneSize::Phone: return "phone";
    }
    return "standard";
}

// The movie is kept by reference and has to outlive the composer; the options are the composer's
// own.
SceneComposer::SceneComposer(const rt::ArtMovie& movie, SceneOptions options)
    : movie_(movie), options_(std::move(options)) {}

Scene SceneComposer::begin(const std::string& name) const {
    Scene s;
    s.name = name;
    s.width = movie_.width();
    s.height = movie_.height();
    s.picture = std::make_shared<rt::Sprite>();
    if (dual()) {
        // The dual-screen device's stage, both screens, with the root layer
        // where the game puts it.
        s.width = 1024;
        s.height = 912;
        s.picture->setPosition(93, 7);
    }
    return s;
}

// Never returns null: the result is the symbol or a gap of gapW by gapH. The steps run in a fixed
// order, first frame, buttons at rest, then onCreated, so the callback sees the resting symbol,
// and what a scene writes later replaces the callback's text. Gaps are not passed to the callback.
std::shared_ptr<rt::DisplayObject> SceneComposer::make(const std::string& name, Scene& scene, double gapW,
                                                      double gapH) {
    std::shared_ptr<rt::DisplayObject> made = movie_.create(name);
    if (!made) {
        const std::string line = "no symbol " + name;
        // A symbol used several times, such as a card, is reported once per scene, though each use
        // draws its own gap.
        if (std::find(scene.missing.begin(), scene.missing.end(), line) == scene.missing.end())
            scene.missing.push_back(line);
        return gap(name, gapW, gapH);
    }
    if (auto* clip = dynamic_cast<rt::MovieClip*>(made.get())) clip->gotoAndStop(1);
    showButtonsAtRest(*made);
    if (options_.onCreated) options_.onCreated(name, *made);
    return made;
}

std::shared_ptr<rt::DisplayObject> SceneComposer::need(const std::shared_ptr<rt::DisplayObject>& from,
                                                      const std::string& path, const std::string& symbol,
                                                      Scene& scene) {
    auto found = childAtPath(from, path);
    // A gap has already been reported by make, so its absent children add no further lines. For
    // real art the line reads like "cardPlay has no cPlace2_mc", and the caller still has to
    // handle the null result.
    if (!found && from && !isSceneGap(*from)) scene.missing.push_back(symbol + " has no " + path);
    return found;
}

double SceneComposer::cardScale() const {
    if (phone()) return 0.277;
    if (dual()) return 0.46;
    return 0.217;
}

// Measures the reference card in its own coordinates and then applies the scale: 200 units wide at
// 0.217 would give 43.4. It asks the movie directly and not through make, so an absent "c_67"
// leaves no message.
double SceneComposer::cardWidth() const {
    auto ref = movie_.create("c_67");
    if (!ref) return 0;
    rt::Rect b = ref->getBounds(ref.get());
    return b.width * cardScale();
}

std::string SceneComposer::hudName() const {
    // Each size shows another of the four HUD forms: online on the standard
    // desktop, the large tablet's, the offline one on dual art, the phone's.
    switch (options_.size) {
        case SceneSize::Standard: return "ui";
        case SceneSize::Large: return "ui1280";
        case SceneSize::Dual: return "uiF";
        case SceneSize::Phone: return "uiFPH";
    }
    return "uiF";
}

// The texts are fixed samples and are not worked out from the cards, so the tutorial's board
// carries the same counters as the second-round one. Both objects must already be owned by a
// shared_ptr, as those from make are, because shared_from_this depends on it.
void SceneComposer::writeSamples(rt::DisplayObject& hudObj, rt::DisplayObject& tableObj) const {
    auto hud = hudObj.shared_from_this();
    auto table = tableObj.shared_from_this();
    const bool scoreAlone = dual() || phone();
    const std::pair<const char*, const char*> numbers[] = {
        {"levelNum_txt", "5"},       {"needNumber_txt", "12"}, {"haveNumber_txt", "3"}, {"cardsLeftNum_txt", "17"},
        {"timer_txt", ":70"},        {"weight_txt", "123"},    {"cardsShort_mc.cardsLeftNum_txt", "5"},
        {"timeShort_mc.timer_txt", ":09"}};
    for (const auto& [path, text] : numbers) writePlain(hud, path, text);
    writePlain(hud, "score_txt", scoreAlone ? "1,234,567" : "Score: 1,234,567");
    const std::pair<const char*, const char*> piles[] = {
        {"v1_txt", "7/17"}, {"v2_txt", "21"}, {"v3_txt", "14"}, {"v4_txt", "19"}, {"vd_txt", "20"}};
    for (const auto& [path, text] : piles) writePlain(table, path, text);
}

// Adds the parts from back to front: background, HUD, sign, stop-early box, table, cards and
// banner. Piles after the fourth are ignored.
Scene SceneComposer::playScreen(const std::vector<Pile>& piles, const std::vector<int>& upCards) {
    Scene scene = begin("play");
    auto& root = *scene.picture;
    const std::string lang = options_.language.empty() ? "en" : options_.language;

    if (options_.scenery) root.addChild(make(phoneForm("Bkgnd1", phone()), scene, scene.width, scene.height));
    auto hud = make(hudName(), scene, scene.width, 60);
    root.addChild(hud);
    if (options_.scenery) root.addChild(make(formName("snackSign1", phone(), lang), scene, 200, 120));

    auto box = make(phoneForm("stopPTD", phone()), scene, 180, 80);
    // Stages wider than 760 put the box at (810, 72) and narrower ones at (591, 56). On dual and
    // phone sizes it stays where the symbol was created.
    if (!dual() && !phone()) box->setPosition(scene.width > 760 ? 810 : 591, scene.width > 760 ? 72 : 56);
    if (auto anim = need(box, "stopTutA_mc", phoneForm("stopPTD", phone()), scene)) stopAt(anim.get(), "labE");
    root.addChild(box);

    const std::string tableName = formName("cardPlay", phone(), lang);
    auto table = make(tableName, scene, scene.width * 0.6, 140);
    if (isSceneGap(*table))
        table->setPosition(scene.width * 0.2, scene.height * 0.55);
    else
        table->setName(tableName);  // the scenes over the play screen find their piles by it
    root.addChild(table);
    writeSamples(*hud, *table);
    // The messages show as a round leaves them: the fourth pile's win.
    writePlain(table, "mess4_txt", "Weiner! (x4) 100 Points");
    for (const char* h : {"mess1_txt", "mess2_txt", "mess3_txt", "mess_txt", "vd_txt"})
        if (auto m = childAtPath(table, h)) m->setVisible(false);
    // The warnings stay hidden while time and cards are plenty, as in a game.
    for (const char* w : {"timeShort_mc", "cardsShort_mc"})
        if (auto m = childAtPath(hud, w)) m->setVisible(false);

    // The cards lie in the table's own space, as the engine's pile sprites do.
    auto cards = std::make_shared<rt::Sprite>();
    // With the table's position copied, marker coordinates can be used for the cards unchanged.
    // Only the position is taken over, so this relies on the table not being scaled.
    cards->setPosition(table->x(), table->y());
    // Each card in a fan moves right by a quarter of a card less 2: at a width of 60 the step is
    // 13, and the third card lies 26 right of its marker.
    const double step = cardWidth() / 4 - 2;
    const double shown = cardWidth() > 0 ? cardWidth() : 60;
    auto placeCard = [&](int n, double x, double y) {
        auto card = make("c_" + std::to_string(n), scene, shown, shown * 1.4);
        // Only real cards are scaled; a gap is already drawn at its size on screen.
        if (!isSceneGap(*card)) card->setScale(cardScale());
        card->setPosition(x, y);
        cards->addChild(card);
    };
    for (size_t p = 0; p < piles.size() && p < 4; ++p) {
        auto marker = need(table, "cPlace" + std::to_string(p + 1) + "_mc", tableName, scene);
        // A pile without its marker is skipped, as need has already noted it, and the other piles
        // are still dealt.
        if (!marker) continue;
        for (size_t i = 0; i < piles[p].size(); ++i)
            placeCard(piles[p][i], marker->x() + static_cast<double>(i) * step, marker->y());
    }
    if (auto deal = need(table, "cPlaceDeal5_mc", tableName, scene))
        for (size_t i = 0; i < upCards.size(); ++i)
            placeCard(upCards[i], deal->x() + static_cast<double>(i) * step, deal->y());
    root.addChild(cards);

    if (!options_.scenery) return scene;
    auto banner = make(phoneForm("sBanner", phone()), scene, 240, 60);
    stopAt(banner.get(), "labE");
    if (isSceneGap(*banner)) banner->setPosition(scene.width / 2 - 120, scene.height * 0.3);
    root.addChild(banner);
    return scene;
}

Scene SceneComposer::playScreen() {
    // A second round in play: a soft 17, a five-card 21, a fan of eight.
    const std::vector<Pile> piles = {{0, 19}, {14, 28, 2, 42, 5}, {12, 38}, {13, 27, 1, 41, 2, 15, 29, 3}};
    return playScreen(piles, {50});
}

Scene SceneComposer::welcomeWithLanguageMenu() {
    Scene scene = begin("welcome");
    const std::string lang = options_.language.empty() ? "en" : options_.language;
    const std::string name = formName("welcomeF1", phone(), lang);
    auto screen = make(name, scene, scene.width, scene.height);
    scene.picture->addChild(screen);
    auto holder = std::dynamic_pointer_cast<rt::Container>(need(screen, "langNull_mc", name, scene));
    if (!holder) return scene;
    // Languages outside the listed codes get the English button and menu entry, while the screen's
    // own name is still formed from the language as given.
    const std::string code = lang == "de" || lang == "es" || lang == "fr" || lang == "ne" ? lang : "en";
    holder->addChild(make(code + "Mbtn", scene, 40, 30));
    // make leaves each button in its normal state, so the current language can be shown as pushed
    // only after the menu is made.
    auto menu = make("langMenu", scene, 50, 160);
    // The menu opens with the current language's button pushed.
    if (auto pushed = childAtPath(menu, code + "_mBtn")) showButtonState(*pushed, "norOn");
    holder->addChild(menu);
    return scene;
}

// Returns the nest, not the dialog, so that the caller can move both together. The nest may be a
// gap; then node is null and the dialog goes into the picture directly.
rt::DisplayObjectPtr SceneComposer::addDialogInNest(Scene& scene, const std::string& nestName,
                                                   const std::string& dialogName) {
    auto nest = make(nestName, scene, 360, 240);
    stopAt(nest.get(), "labE");
    if (isSceneGap(*nest)) nest->setPosition(scene.width / 2 - 180, scene.height / 2 - 120);
    scene.picture->addChild(nest);
    auto node = std::dynamic_pointer_cast<rt::Container>(need(nest, "node_mc", nestName, scene));
    auto dialog = make(dialogName, scene, 320, 180);
    if (node) {
        node->addChild(dialog);
        return nest;
    }
    // Beside a missing nest, so both gaps can be read.
    dialog->setPosition(nest->x() + 20, nest->y() + 50);
    scene.picture->addChild(dialog);
    return nest;
}

Scene SceneComposer::roundDialog(const std::string& family) {
    Scene scene = playScreen();
    scene.name = family;
    const std::string lang = options_.language.empty() ? "en" : options_.language;
    addDialogInNest(scene, formName("eorNest", phone(), lang), formName(family, phone(), lang));
    return scene;
}

Scene SceneComposer::dealer() {
    Scene scene = playScreen();
    scene.name = "dealer";
    const std::string lang = options_.language.empty() ? "en" : options_.language;
    addDialogInNest(scene, formName("playDealer", phone(), lang), formName("playDealerDlg", phone(), lang));
    return scene;
}

Scene SceneComposer::winner() {
    Scene scene = playScreen();
    scene.name = "winner";
    const std::string lang = options_.language.empty() ? "en" : options_.language;
    const std::string name = formName("winnerNest", phone(), lang);
    auto nest = make(name, scene, 360, 260);
    stopAt(nest.get(), "labE");
    if (isSceneGap(*nest)) nest->setPosition(scene.width / 2 - 180, scene.height / 2 - 130);
    // The dialog is part of the nest and is looked up after the nest has come to rest, so it is
    // the one standing on that frame. Without it the scene ends with the nest alone.
    auto dialog = need(nest, "winDlg_mc", name, scene);
    scene.picture->addChild(nest);
    if (!dialog) return scene;
    // A pig of 152 pounds: the blue ribbon; no high-score notice.
    writePlain(dialog, "weightNum_txt", "152");
    writePlain(dialog, "pointsNum_txt", "1,234,567");
    if (auto notice = childAtPath(dialog, "notice_txt")) notice->setVisible(false);
    if (auto node = std::dynamic_pointer_cast<rt::Container>(need(dialog, "node_mc", name + ".winDlg_mc", scene)))
        node->addChild(make("ribBlue", scene, 60, 80));
    return scene;
}

Scene SceneComposer::tutorial(bool withDealer) {
    // The tutorial's board: the deal's four cards and an up card.
    Scene scene = playScreen({{0}, {18}, {30}, {47}}, {11});
    scene.name = withDealer ? "tutorialDealer" : "tutorial";
    const std::string lang = options_.language.empty() ? "en" : options_.language;
    const std::string tableName = formName("cardPlay", phone(), lang);
    // The table is found by the name playScreen gave it. A gap has another name, so table is then
    // null, pilePlace returns nothing, and the key and pointer stay where they were created.
    auto table = std::dynamic_pointer_cast<rt::Container>(scene.picture->getChildByName(tableName));
    auto pilePlace = [&](int pile) -> std::optional<rt::Point> {
        auto marker = table ? table->getChildByName("cPlace" + std::to_string(pile) + "_mc") : nullptr;
        if (!marker) return std::nullopt;
        // Adding the two positions gives picture coordinates because the table is a direct child
        // of the picture and is not scaled.
        return rt::Point{table->x() + marker->x(), table->y() + marker->y()};
    };

    const std::string boxName = formName("tutorial", phone(), lang);
    auto box = make(boxName, scene, 360, 200);
    stopAt(box.get(), "e");
    if (isSceneGap(*box)) box->setPosition(scene.width / 2 - 180, 20);
    // The result is not used; the call is there to report an absent tutorial_mc.
    need(box, "tutorial_mc", boxName, scene);
    scene.picture->addChild(box);
    if (withDealer) {
        auto nest =
            addDialogInNest(scene, formName("playDealer", phone(), lang), formName("playDealerDlg", phone(), lang));
        // The tutorial brings its dealer's box to rest where its box marks.
        auto mark = childAtPath(box, "tutorial_mc.dealerNull_mc");
        auto node = childAtPath(nest, "node_mc");
        if (mark && node && mark->parent() && nest->parent()) {
            // The mark and the nest have different parents, so the point goes through global
            // coordinates. Taking off the node's offset puts the node, not the nest's origin, on
            // the mark: a mark at (500, 200) and a node at (30, 40) place the nest at (470, 160).
            auto at = nest->parent()->globalToLocal(mark->parent()->localToGlobal({mark->x(), mark->y()}));
            nest->setPosition(at.x - node->x(), at.y - node->y());
        }
        // On phones the tutorial raises its box above the dealer's.
        if (phone()) scene.picture->addChild(box);
    }

    auto key = make("key", scene, 40, 40);
    writePlain(key, "key_mc.item_txt", "3");
    stopAt(key.get(), "e");
    if (auto at = pilePlace(3)) key->setPosition(at->x, at->y);
    scene.picture->addChild(key);

    const std::string pointerName = phone() ? "cursorPH" : "cursor2";
    auto pointer = make(pointerName, scene, 30, 40);
    // make stopped the pointer on frame 1; frame 2 is its pressed look.
    if (auto* clip = dynamic_cast<rt::MovieClip*>(pointer.get())) clip->gotoAndStop(2);
    if (auto at = pilePlace(1)) pointer->setPosition(at->x + 20, at->y + 25);
    scene.picture->addChild(pointer);
    return scene;
}

// Every scene is composed anew with its own picture and its own list of messages, so changing one
// does not affect another. The result holds ten scenes, four of them round dialogs.
std::vector<Scene> SceneComposer::all() {
    std::vector<Scene> out;
    out.push_back(playScreen());
    out.push_back(welcomeWithLanguageMenu());
    for (const char* family : {"eorW", "eorC", "eorK2", "eorL"}) out.push_back(roundDialog(family));
    out.push_back(winner());
    out.push_back(dealer());
    out.push_back(tutorial(false));
    out.push_back(tutorial(true));
    return out;
}

}  // namespace mainart
