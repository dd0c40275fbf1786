// The boxes and the winner dialog over the play screen as the build made
// them: the round interstitial shuts over the whole stage at "interB" and
// leaves nothing at either end; every text the game writes into a box or
// the winner dialog, in every string file, fits its field and every
// caption its button; the dialogs shown as a picture while they enter draw
// nothing outside their own bounds, and the winner's picture holder moves
// with its dialog; six distinct ribbons hang clear of the texts; the
// portrait holders stand in their frame. HOGPILE_ART_SHOTS=DIR keeps a
// picture of every box at each of its labels and of every winner nest,
// over the offline play screen, per edition.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "art/ArtStrings.h"
#include "art/BuiltEdition.h"
#include "art/DressedVendor.h"
#include "art/PlayGeometry.h"
#include "farm/pig/VendorLook.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/Container.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/text/TextField.h"

namespace {

// Each edition with the stage it plays on and where the game puts the
// root there: the dual-screen art spans both screens of a 1024 x 912 stage.
const struct Edition {
    const char* file;
    int width, height;
    double rootX, rootY;
    bool dual;
} kEditions[] = {{"hogpile.reel", 760, 540, 0, 0, false},
                 {"hogpile_LRG.reel", 1024, 728, 0, 0, false},
                 {"hogpile_Bipane.reel", 1024, 912, 93, 7, true}};

const char* const kStringFiles[] = {"hp.en.txt", "hp.mobile.txt", "hp.de.txt", "hp.es.txt", "hp.fr.txt", "hp.ne.txt"};

constexpr uint32_t kMagenta = 0xFF00FF;

using arttest::childAt;
using arttest::overflow;
using arttest::readStrings;
using arttest::showButtonsNormal;
using arttest::Strings;
using arttest::textOf;
using arttest::writeAsTheGame;

bool overlaps(const rt::Rect& a, const rt::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class BoxArt : public ::testing::Test {
protected:
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};

    // Draws the item on a stage of w x h over magenta, or over the given
    // play screen, and gives the pixels.
    std::shared_ptr<rt::PixelBuffer> render(const rt::DisplayObjectPtr& item, int w, int h,
                                            const rt::DisplayObjectPtr& under = nullptr, const std::string& shot = "") {
        rt::HeadlessHost host(runtime, w, h);
        runtime.stage().setStageSize(w, h);
        auto backdrop = std::make_shared<rt::Sprite>();
        backdrop->graphics().beginFill(under ? 0x8FD3F4 : kMagenta);
        backdrop->graphics().drawRect(0, 0, w, h);
        backdrop->graphics().endFill();
        runtime.stage().addChild(backdrop);
        if (under) runtime.stage().addChild(under);
        runtime.stage().addChild(item);
        host.frames(1);
        auto out = host.render().clone();
        if (!shot.empty()) {
            EXPECT_TRUE(out->savePng(shot)) << shot;
        }
        runtime.stage().removeChild(item.get());
        if (under) runtime.stage().removeChild(under.get());
        runtime.stage().removeChild(backdrop.get());
        return out;
    }

    // The offline play screen as the game lays it out at the root: the HUD,
    // the card table, a card on each pile and the up card, so a box is seen
    // against what it must leave free.
    static rt::DisplayObjectPtr playScreen(const rt::ArtMovie& movie, const Edition& e, bool phone) {
        auto root = std::make_shared<rt::Sprite>();
        root->setX(e.rootX);
        root->setY(e.rootY);
        auto hud = movie.create(phone ? "uiFPH" : "uiF");
        auto table = movie.createClip(phone ? "cardPlayPH" : "cardPlay");
        if (!hud || !table) return root;
        showButtonsNormal(*hud);
        showButtonsNormal(*table);
        root->addChild(hud);
        const double cardScale = e.dual ? 0.46 : phone ? 0.277 : 0.217;
        const char* places[] = {"cPlace1_mc", "cPlace2_mc", "cPlace3_mc", "cPlace4_mc", "cPlaceDeal5_mc"};
        for (int i = 0; i < 5; ++i) {
            auto marker = table->getChildByName(places[i]);
            auto card = movie.create("c_" + std::to_string(i * 11 + 3));
            if (!marker || !card) continue;
            card->setX(marker->x());
            card->setY(marker->y());
            card->setScaleX(cardScale);
            card->setScaleY(cardScale);
            root->addChild(card);
        }
        root->addChild(table);
        return root;
    }

    static int countMagenta(const rt::PixelBuffer& p, bool wanted) {
        int n = 0;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) n += ((p.getPixel(x, y) & 0xFFFFFF) == kMagenta) == wanted;
        return n;
    }

    // What the game writes where: symbols, a field's path in them, and the
    // texts for a language and an edition.
    struct TextRow {
        std::vector<const char*> symbols;
        std::string path;
        std::function<std::vector<std::string>(const Strings&, const Edition&)> texts;
    };
    const Strings english = readStrings("hp.en.txt");
    static inline const std::string kCaption = ".nor.caption_mc.button_txt";

    // The texts of the keys, with "{0}" filled by each argument in turn.
    std::function<std::vector<std::string>(const Strings&, const Edition&)> keys(std::vector<std::string> ks,
                                                                                 std::vector<std::string> args = {""}) {
        return [this, ks, args](const Strings& lang, const Edition&) {
            std::vector<std::string> out;
            for (const auto& k : ks)
                for (const auto& a : args) out.push_back(textOf(lang, english, k, a));
            return out;
        };
    }

    // Every row's texts, from every string file, in every edition: each
    // fits its field, and a caption stays on its button's face.
    void expectEveryTextFits(const std::vector<TextRow>& rows) {
        for (const Edition& e : kEditions) {
            auto movie = loadBuiltEdition(e.file);
            ASSERT_TRUE(movie);
            for (const char* file : kStringFiles) {
                const Strings lang = readStrings(file);
                for (const TextRow& row : rows)
                    for (const char* symbol : row.symbols) {
                        auto clip = movie->createClip(symbol);
                        ASSERT_TRUE(clip) << symbol;
                        auto* field = dynamic_cast<rt::TextField*>(childAt(clip, row.path).get());
                        ASSERT_TRUE(field) << e.file << " " << symbol << "." << row.path;
                        double widest = 0;
                        for (const std::string& text : row.texts(lang, e)) {
                            writeAsTheGame(*field, text);
                            widest = std::max(widest, field->textWidth());
                            const std::string why = overflow(*field);
                            EXPECT_TRUE(why.empty()) << e.file << " " << file << " " << symbol << "." << row.path
                                                     << ": \"" << text << "\" " << why;
                        }
                        if (row.path.size() <= kCaption.size() ||
                            row.path.compare(row.path.size() - kCaption.size(), kCaption.size(), kCaption) != 0)
                            continue;
                        // The face is the first thing a state draws.
                        auto state = std::dynamic_pointer_cast<rt::Container>(
                            childAt(clip, row.path.substr(0, row.path.size() - kCaption.size() + 4)));
                        ASSERT_TRUE(state && state->numChildren() > 0);
                        auto face = state->getChildAt(0);
                        EXPECT_LE(widest + 16, face->getBounds(face.get()).width)
                            << e.file << " " << file << " " << symbol << "." << row.path << " leaves its face";
                    }
            }
        }
    }

    // A dialog drawn alone paints nothing outside its own bounds, so a
    // picture of its bounds loses nothing.
    void expectDrawsInsideItsBounds(const rt::DisplayObjectPtr& dialog) {
        ASSERT_TRUE(dialog);
        const int margin = 60;
        const rt::Rect b = dialog->getBounds(dialog.get());
        dialog->setX(margin - b.x);
        dialog->setY(margin - b.y);
        auto picture = render(dialog, int(b.width) + 2 * margin, int(b.height) + 2 * margin);
        const rt::IRect painted = picture->getColorBoundsRect(0xFFFFFF, kMagenta, false);
        EXPECT_GE(painted.x, margin - 1);
        EXPECT_GE(painted.y, margin - 1);
        EXPECT_LE(painted.x + painted.width, margin + b.width + 1);
        EXPECT_LE(painted.y + painted.height, margin + b.height + 1);
        EXPECT_GT(painted.width, b.width * 0.9) << "the dialog hardly draws";
    }

    static std::string shotsDir() {
        const char* dir = std::getenv("HOGPILE_ART_SHOTS");
        return dir ? dir : "";
    }
};

TEST_F(BoxArt, TheInterstitialShutsOverTheWholeStageAtInterBAndLeavesNothingAtItsEnds) {
    for (const Edition& e : kEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        for (const char* nest : {"inter", "interJustMove", "interJustMovePH"}) {
            SCOPED_TRACE(std::string(e.file) + " " + nest);
            for (const char* label : {"interA", "interB", "interE"}) {
                auto clip = movie->createClip(nest);
                ASSERT_TRUE(clip);
                ASSERT_TRUE(clip->gotoAndStop(label));
                clip->setX(e.rootX);
                clip->setY(e.rootY);
                auto picture = render(clip, e.width, e.height);
                if (std::string(label) == "interB")
                    EXPECT_EQ(countMagenta(*picture, true), 0) << "the play screen shows through at " << label;
                else
                    EXPECT_EQ(countMagenta(*picture, false), 0) << "something shows on the stage at " << label;
            }
        }
        // A phone's root sits up to 128 x 24 (at 760 wide) into a screen
        // that much larger on every side: its curtains cover that margin too.
        const double s = e.dual ? 838.0 / 760 : e.width / 760.0;
        const int mx = static_cast<int>(128 * s), my = static_cast<int>(24 * s);
        for (const char* label : {"interB", "interE"}) {
            SCOPED_TRACE(std::string(e.file) + " interJustMovePH on a phone's screen at " + label);
            auto clip = movie->createClip("interJustMovePH");
            ASSERT_TRUE(clip);
            ASSERT_TRUE(clip->gotoAndStop(label));
            clip->setX(mx);
            clip->setY(my);
            auto picture = render(clip, static_cast<int>(760 * s) + 2 * mx, static_cast<int>(540 * s) + 2 * my);
            if (std::string(label) == "interB")
                EXPECT_EQ(countMagenta(*picture, true), 0) << "the play screen shows through the margin";
            else
                EXPECT_EQ(countMagenta(*picture, false), 0) << "something stays on the screen";
        }
    }
}

TEST_F(BoxArt, EveryTextTheGameWritesFitsItsFieldInEveryLanguage) {
    std::vector<std::string> snackKeys, tutorKeys;
    for (int i = 0; i < 29; ++i) snackKeys.push_back("snackname" + std::to_string(i));
    for (int i = 1; i <= 14; ++i) tutorKeys.push_back("tutor" + std::to_string(i));
    const std::vector<const char*> inters = {"inter", "interJustMove", "interJustMovePH"};
    const std::vector<const char*> firstDialogs = {"playDealerDlg", "playDealerDlgPH"};
    const std::vector<const char*> laterDialogs = {"playDealerDlg2", "playDealerDlg2PH"};
    const std::vector<const char*> allDialogs = {"playDealerDlg", "playDealerDlgPH", "playDealerDlg2", "playDealerDlg2PH"};
    const std::vector<const char*> tutorials = {"tutorial", "tutorialPH"};
    expectEveryTextFits({
        {inters, "roundTxt_mc.item_txt", keys({"isRoundTxt"}, {"12"})},
        {inters, "needsTxt_mc.item_txt",
         [this](const Strings& lang, const Edition& e) {
             return std::vector<std::string>{textOf(lang, english, e.dual ? "isWinnersTxt2" : "isWinnersTxt", "32")};
         }},
        {inters, "snackTxt_mc.item_txt", keys(snackKeys)},
        {firstDialogs, "dlgBod1_txt", keys({"pddlgBodA", "pddlgBodB"})},
        {laterDialogs, "dlgBod1_txt", keys({"pddlgBodC", "pddlgBodD"})},
        {allDialogs, "hdr_txt", keys({"pdhdr_txt"})},
        {allDialogs, "ok_mBtn" + kCaption, keys({"pdok_mBtn"})},
        {tutorials, "tutorial_mc.title_txt", keys({"tuttitle_txt"})},
        {tutorials, "tutorial_mc.body_txt", keys(tutorKeys)},
        {tutorials, "tutorial_mc.next_mBtn" + kCaption, keys({"tutnext_mBtn", "tutnext_mBtnOK"})},
        {tutorials, "tutorial_mc.closeX_mBtn" + kCaption, keys({"tutcloseX_mBtn"})},
    });
}

TEST_F(BoxArt, DialogsShownAsAPictureDrawOnlyInsideTheirBounds) {
    for (const Edition& e : kEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        for (const char* name : {"playDealerDlg", "playDealerDlgPH", "playDealerDlg2", "playDealerDlg2PH"}) {
            SCOPED_TRACE(std::string(e.file) + " " + name);
            expectDrawsInsideItsBounds(movie->createClip(name));
        }
    }
}

// The tutorial goes on talking while its play-the-dealer box is up, so the
// two stand side by side at rest. Off phones the dealer's box lies above
// the tutorial's and leaves its Next, Close and text uncovered; on phones
// the tutorial raises its box above the dealer's, which then keeps its OK
// uncovered. Both leave the up card and every pile's fan free, and the
// dealer's box leaves the score board, the weight and the HUD's buttons free
// on every HUD form, and (but on the large edition's phone table) the box.
// The dealer's box as it rests: the nest at "end" with a dialog in its
// node_mc, under root; at the tutorial's mark when one is given (as the
// tutorial brings it beside its box), else where the art puts the nest.
rt::DisplayObjectPtr restingDealersBox(const rt::ArtMovie& movie, const std::shared_ptr<rt::Sprite>& root,
                                       bool phone, const std::string& dialogName, const rt::DisplayObjectPtr& mark) {
    auto nest = movie.createClip(phone ? "playDealerPH" : "playDealer");
    auto node = nest ? std::dynamic_pointer_cast<rt::Container>(childAt(nest, "node_mc")) : nullptr;
    auto dialog = movie.create(dialogName);
    EXPECT_TRUE(node && dialog) << dialogName;
    if (!node || !dialog) return nullptr;
    node->addChild(dialog);
    nest->gotoAndStop("end");
    root->addChild(nest);
    if (mark && mark->parent()) {
        auto at = root->globalToLocal(mark->parent()->localToGlobal({mark->x(), mark->y()}));
        nest->setX(at.x - node->x());
        nest->setY(at.y - node->y());
    }
    return dialog;
}

// The boxes by their panels, the first thing each draws.
rt::Rect panelOf(const rt::DisplayObjectPtr& box, const rt::DisplayObject* space) {
    auto* c = dynamic_cast<rt::Container*>(box.get());
    EXPECT_TRUE(c && c->numChildren() > 0);
    return c && c->numChildren() > 0 ? c->getChildAt(0)->getBounds(space) : rt::Rect{};
}

// A button's face, the first thing its state draws (its caption's field may
// reach past it).
rt::Rect faceOf(const rt::DisplayObjectPtr& from, const std::string& button, const rt::DisplayObject* space) {
    auto state = std::dynamic_pointer_cast<rt::Container>(childAt(from, button + ".nor"));
    EXPECT_TRUE(state && state->numChildren() > 0) << button;
    return state && state->numChildren() > 0 ? state->getChildAt(0)->getBounds(space) : rt::Rect{};
}

// What a dealer's box leaves free on every HUD form: the score board, the
// pig's weight and every HUD button (the side buttons work while it waits),
// and the clock's board where asked.
void expectLeavesTheHudFree(const rt::Rect& dealer, const rt::DisplayObjectPtr& hud, const rt::DisplayObject* space,
                            bool withTheClock) {
    std::vector<const char*> free = {"score_txt",        "level_txt",       "levelNum_txt",    "need_txt",
                                     "needNumber_txt",   "have_txt",        "haveNumber_txt",  "cardsLeft_txt",
                                     "cardsLeftNum_txt", "weight_txt",      "audio_mBtn",      "fullScreen_mBtn",
                                     "mainMenu_mBtn",    "howToPlay_mBtn",  "myStats_mBtn",    "leaderboard_mBtn",
                                     "farm_mBtn"};
    if (withTheClock) free.push_back("timer_txt");
    for (const char* name : free) {
        auto c = childAt(hud, name);
        if (!c) continue;  // the form has no such button
        const rt::Rect r = c->getBounds(space);
        EXPECT_FALSE(overlaps(dealer, r)) << "over the HUD's " << name << " at " << r.x << "," << r.y << " " << r.width
                                          << "x" << r.height << " (the box at " << dealer.x << "," << dealer.y << " "
                                          << dealer.width << "x" << dealer.height << ")";
    }
}

TEST_F(BoxArt, TheTutorialAndTheDealersBoxStandSideBySideClearOfTheCards) {
    for (const Edition& e : kEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        const bool large = std::string(e.file) == "hogpile_LRG.reel";
        for (bool phone : {false, true}) {
            if (phone && e.dual) continue;  // the dual-screen art has no phone table
            SCOPED_TRACE(std::string(e.file) + (phone ? " phone" : " desktop"));
            auto root = std::make_shared<rt::Sprite>();
            auto tutorial = movie->createClip(phone ? "tutorialPH" : "tutorial");
            auto table = movie->createClip(phone ? "cardPlayPH" : "cardPlay");
            ASSERT_TRUE(tutorial && table);
            tutorial->gotoAndStop("e");
            root->addChild(table);
            root->addChild(tutorial);
            auto mark = childAt(tutorial, "tutorial_mc.dealerNull_mc");
            ASSERT_TRUE(mark) << "the tutorial's box marks where its dealer's box rests";
            auto dialog = restingDealersBox(*movie, root, phone, phone ? "playDealerDlgPH" : "playDealerDlg", mark);
            ASSERT_TRUE(dialog);
            auto at = [&](const rt::DisplayObjectPtr& from, const std::string& path) {
                auto c = childAt(from, path);
                EXPECT_TRUE(c) << path;
                return c ? c->getBounds(root.get()) : rt::Rect{};
            };
            const rt::Rect box = panelOf(childAt(tutorial, "tutorial_mc"), root.get()), dealer = panelOf(dialog, root.get());
            if (phone) {
                // The box stands above the dealer's nest on phones: it must
                // leave the OK free (on the large edition's phone table, the
                // one where the two overlap, as well).
                EXPECT_FALSE(overlaps(box, faceOf(dialog, "ok_mBtn", root.get())))
                    << "the tutorial's box covers the dealer's OK";
            } else {
                for (const char* button : {"next_mBtn", "closeX_mBtn"})
                    EXPECT_FALSE(overlaps(dealer, faceOf(tutorial, std::string("tutorial_mc.") + button, root.get())))
                        << "the dealer's box covers the tutorial's " << button;
                EXPECT_FALSE(overlaps(dealer, at(tutorial, "tutorial_mc.body_txt"))) << "and its text";
            }
            // The tutorial's dealer's box leaves the board as free as the live
            // one does, on every HUD form the layout shows, and on the
            // standard tables it keeps clear of the box that talks beside it.
            if (!(phone && large)) {
                EXPECT_FALSE(overlaps(box, dealer))
                    << "the two boxes overlap: box " << box.x << "," << box.y << " " << box.width << "x" << box.height
                    << ", the dealer's " << dealer.x << "," << dealer.y << " " << dealer.width << "x" << dealer.height;
            }
            for (const char* hudName : phone ? std::vector<const char*>{"uiFPH"}
                                             : std::vector<const char*>{"ui", "ui1280", "uiF"}) {
                SCOPED_TRACE(hudName);
                auto hud = movie->create(hudName);
                ASSERT_TRUE(hud);
                root->addChild(hud);
                expectLeavesTheHudFree(dealer, hud, root.get(), false);
                root->removeChild(hud.get());
            }
            const playgeometry::Geometry g =
                playgeometry::measure(*movie, *table, playgeometry::cardScale(e.dual, phone), phone);
            for (const rt::Rect& r : {box, dealer}) {
                EXPECT_FALSE(overlaps(r, g.deal)) << "over the up card";
                for (const rt::Rect& fan : g.fans) EXPECT_FALSE(overlaps(r, fan)) << "over a pile";
            }
        }
    }
}

// The desktop forms' vendor as he waits at the dealer's box: every part at
// rest ("vStrt", the dealing hand at "idle" as the code holds it), in stage
// coordinates like the code adds him, dressed with the head and hat of the
// look.
rt::DisplayObjectPtr restingVendor(const rt::ArtMovie& movie, int look) {
    return arttest::dressedVendor(movie, look, {"", false, "idle"});
}

// What shows of the vendor of every look on a desktop form: his bounds above
// the felt's rail (the top of the HUD's felt, its first drawing), since the
// felt covers him from there down.
rt::Rect shownVendor(const rt::ArtMovie& movie, const std::shared_ptr<rt::Sprite>& root,
                     const rt::DisplayObjectPtr& hud) {
    auto* hudBox = dynamic_cast<rt::Container*>(hud.get());
    EXPECT_TRUE(hudBox && hudBox->numChildren() > 0);
    if (!hudBox || hudBox->numChildren() == 0) return {};
    const rt::Rect felt = hudBox->getChildAt(0)->getBounds(root.get());
    EXPECT_GT(felt.width, hud->getBounds(root.get()).width * 0.9) << "the felt spans the table";
    double left = 1e9, top = 1e9, right = -1e9;
    for (int look = 1; look <= farm::kVendorLooks; ++look) {
        auto guy = restingVendor(movie, look);
        root->addChild(guy);
        const rt::Rect b = guy->getBounds(root.get());
        root->removeChild(guy.get());
        left = std::min(left, b.x);
        right = std::max(right, b.x + b.width);
        top = std::min(top, b.y);
    }
    return {left, top, right - left, std::max(0.0, felt.y - top)};
}

// In the live game the dealer's box rests where the art puts it: clear of
// the score board and of every HUD button of every form (the side buttons
// work while it waits), of the up card and the piles. On phones it leaves
// the pig's weight free too (only the clock under it is hidden while the box
// is up), on the large edition's phone table as well; off phones it leaves
// the clock's board free and does not stand over the vendor, who waits to
// deal, whatever look he wears.
TEST_F(BoxArt, TheLiveDealersBoxLeavesTheScoreBoardTheButtonsAndTheCardsFree) {
    int vendorsChecked = 0;
    for (const Edition& e : kEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        for (bool phone : {false, true}) {
            if (phone && e.dual) continue;
            const std::vector<const char*> huds =
                phone ? std::vector<const char*>{"uiFPH"} : std::vector<const char*>{"ui", "ui1280", "uiF"};
            for (const char* hudName : huds)
                for (const char* dialogName : phone ? std::vector<const char*>{"playDealerDlgPH", "playDealerDlg2PH"}
                                                    : std::vector<const char*>{"playDealerDlg", "playDealerDlg2"}) {
                    SCOPED_TRACE(std::string(e.file) + " " + hudName + " " + dialogName);
                    auto root = std::make_shared<rt::Sprite>();
                    auto hud = movie->create(hudName);
                    auto table = movie->createClip(phone ? "cardPlayPH" : "cardPlay");
                    ASSERT_TRUE(hud && table);
                    root->addChild(hud);
                    root->addChild(table);
                    auto dialog = restingDealersBox(*movie, root, phone, dialogName, nullptr);
                    ASSERT_TRUE(dialog);
                    const rt::Rect dealer = panelOf(dialog, root.get());
                    expectLeavesTheHudFree(dealer, hud, root.get(), !phone);
                    const playgeometry::Geometry g =
                        playgeometry::measure(*movie, *table, playgeometry::cardScale(e.dual, phone), phone);
                    EXPECT_FALSE(overlaps(dealer, g.deal)) << "over the up card";
                    for (const rt::Rect& fan : g.fans) EXPECT_FALSE(overlaps(dealer, fan)) << "over a pile";
                    if (phone) continue;
                    const rt::Rect vendor = shownVendor(*movie, root, hud);
                    ASSERT_GT(vendor.width * vendor.height, 0) << "the vendor shows above the felt";
                    ++vendorsChecked;
                    EXPECT_FALSE(overlaps(dealer, vendor))
                        << "over the vendor at " << vendor.x << "," << vendor.y << " " << vendor.width << "x"
                        << vendor.height << " (the box at " << dealer.x << "," << dealer.y << " " << dealer.width
                        << "x" << dealer.height << ")";
                }
        }
    }
    EXPECT_EQ(vendorsChecked, 3 * 3 * 2) << "every desktop form of every edition";
}

TEST_F(BoxArt, ShotsOfEveryBoxAtItsLabels) {
    const std::string dir = shotsDir();
    if (dir.empty()) GTEST_SKIP() << "HOGPILE_ART_SHOTS not set";
    for (const Edition& e : kEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        auto atRoot = [&](const rt::DisplayObjectPtr& clip) {
            clip->setX(e.rootX);
            clip->setY(e.rootY);
        };
        const std::string stem = dir + "/" + std::string(e.file).substr(0, std::string(e.file).find('.'));
        for (const char* nest : {"inter", "interJustMovePH"}) {
            const bool phone = std::string(nest).back() == 'H';
            auto clip = movie->createClip(nest);
            ASSERT_TRUE(clip);
            atRoot(clip);
            if (auto holder = std::dynamic_pointer_cast<rt::Container>(childAt(clip, "intSnack_mc")))
                holder->addChild(movie->create("snackL_8"));
            for (const char* label : {"interA", "interB"}) {
                clip->gotoAndStop(label);
                render(clip, e.width, e.height, playScreen(*movie, e, phone), stem + "_" + nest + "_" + label + ".png");
            }
            clip->gotoAndStop(78);
            render(clip, e.width, e.height, playScreen(*movie, e, phone), stem + "_" + nest + "_leaving.png");
        }
        const std::pair<const char*, const char*> nests[] = {{"playDealer", "playDealerDlg"},
                                                             {"playDealerPH", "playDealerDlgPH"},
                                                             {"playDealer", "playDealerDlg2"},
                                                             {"playDealerPH", "playDealerDlg2PH"}};
        for (const auto& [nest, dialog] : nests) {
            auto clip = movie->createClip(nest);
            atRoot(clip);
            auto node = std::dynamic_pointer_cast<rt::Container>(childAt(clip, "node_mc"));
            ASSERT_TRUE(node);
            node->addChild(movie->create(dialog));
            clip->gotoAndStop("end");
            showButtonsNormal(*clip);
            render(clip, e.width, e.height, playScreen(*movie, e, std::string(nest).back() == 'H'), stem + "_" + dialog + ".png");
        }
        for (const char* nest : {"tutorial", "tutorialPH"}) {
            auto clip = movie->createClip(nest);
            atRoot(clip);
            clip->gotoAndStop("e");
            showButtonsNormal(*clip);
            render(clip, e.width, e.height, playScreen(*movie, e, std::string(nest).back() == 'H'), stem + "_" + nest + ".png");
        }
    }
}

// The winner dialog: four nests, three forms of winDlg_mc, six ribbons.
const char* const kWinnerNests[] = {"winnerNest", "winnerNestLOC", "winnerNestPH", "winnerNestLOCPH"};
const char* const kRibbons[] = {"ribPurple", "ribBlue", "ribRed", "ribGreen", "ribYellow", "ribWhite"};
// The portrait holders with the art number of the head each one takes.
const std::pair<const char*, int> kPortraitHolders[] = {
    {"node2_mc", 2}, {"node4_mc", 4}, {"node5_mc", 5}, {"node6_mc", 6}, {"node7_mc", 7}};

rt::Rect boundsIn(const rt::DisplayObjectPtr& o, const rt::DisplayObjectPtr& space) {
    return o->getBounds(space.get());
}

bool inside(const rt::Rect& inner, const rt::Rect& outer, double slack = 0.5) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
           inner.x + inner.width <= outer.x + outer.width + slack &&
           inner.y + inner.height <= outer.y + outer.height + slack;
}


// Off phones the tutorial's play-the-dealer box opens above the tutorial
// box while the steps go on: its dialog must leave Next and Close free.
TEST_F(BoxArt, TheDealersBoxLeavesTheTutorialsButtonsFree) {
    for (const Edition& e : kEditions) {
        SCOPED_TRACE(e.file);
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        auto stage = std::make_shared<rt::Sprite>();
        auto tutorial = movie->createClip("tutorial");
        ASSERT_TRUE(tutorial);
        tutorial->setX(e.rootX);
        tutorial->setY(e.rootY);
        stage->addChild(tutorial);
        tutorial->gotoAndStop("e");
        // The dealer's nest comes later, above the box, where the box marks.
        auto dialog = restingDealersBox(*movie, stage, false, "playDealerDlg", childAt(tutorial, "tutorial_mc.dealerNull_mc"));
        ASSERT_TRUE(dialog);
        const rt::Rect covered = boundsIn(dialog, stage);
        for (const char* button : {"tutorial_mc.next_mBtn", "tutorial_mc.closeX_mBtn"}) {
            auto b = childAt(tutorial, button);
            ASSERT_TRUE(b) << button;
            const rt::Rect r = boundsIn(b, stage);
            EXPECT_FALSE(overlaps(r, covered)) << button << " at " << r.x << "," << r.y << " under the dialog at "
                                               << covered.x << "," << covered.y << " " << covered.width << "x"
                                               << covered.height;
            EXPECT_GE(r.x, 0);
            EXPECT_LE(r.x + r.width, e.width);
        }
    }
}

TEST_F(BoxArt, TheWinnerDialogHoldsEveryTextOfEveryLanguage) {
    const std::vector<const char*> nests(std::begin(kWinnerNests), std::end(kWinnerNests));
    // A key's text with each ribbon's name of the same language.
    auto withRibbon = [this](const std::string& key) {
        return [this, key](const Strings& lang, const Edition&) {
            std::vector<std::string> out;
            for (int i = 0; i <= 6; ++i)
                out.push_back(textOf(lang, english, key, textOf(lang, english, "ribbonClr" + std::to_string(i))));
            return out;
        };
    };
    auto plain = [](std::string text) {
        return [text](const Strings&, const Edition&) { return std::vector<std::string>{text}; };
    };
    expectEveryTextFits({
        {nests, "winDlg_mc.hdr_txt", withRibbon("wdhdr_txt")},
        {nests, "winDlg_mc.sub_txt", withRibbon("wdsub_txt")},
        {nests, "winDlg_mc.weight_txt", keys({"wdweight_txt"})},
        {nests, "winDlg_mc.points_txt", keys({"wdpoints_txt"})},
        {nests, "winDlg_mc.notice_txt", keys({"wdnotice_txt"})},
        {nests, "winDlg_mc.weightNum_txt", plain("999")},
        {nests, "winDlg_mc.pointsNum_txt", plain("9,999,999")},
        {nests, "winDlg_mc.farm_mBtn" + kCaption, keys({"wdfarm_mBtn", "wdfarm_mBtn2"})},
        {nests, "winDlg_mc.playAgain_mBtn" + kCaption, keys({"wdplayAgain_mBtn"})},
        {nests, "winDlg_mc.leaders_mBtn" + kCaption, keys({"wdleaders_mBtn"})},
    });
}

// Calls fn with every winner nest of every edition and its dialog.
void eachWinnerNest(const std::function<void(const Edition&, const rt::ArtMovie&, const std::string& name,
                                             const rt::MovieClipPtr& nest,
                                             const std::shared_ptr<rt::Container>& dialog)>& fn) {
    for (const Edition& e : kEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        for (const char* name : kWinnerNests) {
            SCOPED_TRACE(std::string(e.file) + " " + name);
            auto nest = movie->createClip(name);
            ASSERT_TRUE(nest);
            auto dialog = std::dynamic_pointer_cast<rt::Container>(childAt(nest, "winDlg_mc"));
            ASSERT_TRUE(dialog && dialog->numChildren() > 1);
            fn(e, *movie, name, nest, dialog);
        }
    }
}

TEST_F(BoxArt, TheWinnerPictureHolderMovesWithTheDialogThatDrawsInsideItsBounds) {
    eachWinnerNest([&](const Edition&, const rt::ArtMovie& movie, const std::string&, const rt::MovieClipPtr& nest,
                       const std::shared_ptr<rt::Container>& dialog) {
        auto picture = childAt(nest, "winNull_mc");
        ASSERT_TRUE(picture);
        for (int frame = 1; frame <= nest->totalFrames(); ++frame) {
            nest->gotoAndStop(frame);
            EXPECT_DOUBLE_EQ(picture->x(), dialog->x()) << "frame " << frame;
            EXPECT_DOUBLE_EQ(picture->y(), dialog->y()) << "frame " << frame;
            EXPECT_DOUBLE_EQ(picture->scaleX(), dialog->scaleX()) << "frame " << frame;
            EXPECT_DOUBLE_EQ(picture->scaleY(), dialog->scaleY()) << "frame " << frame;
        }
        // The picture is taken at labE, ribbon in.
        nest->gotoAndStop("labE");
        auto node = std::dynamic_pointer_cast<rt::Container>(childAt(dialog, "node_mc"));
        ASSERT_TRUE(node);
        node->addChild(movie.create("ribYellow"));
        expectDrawsInsideItsBounds(dialog);
    });
}

TEST_F(BoxArt, SixRibbonsOfTheirOwnColourAndSize) {
    for (const Edition& e : kEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        // Each ribbon alone: its size, and the mean colour of what it paints.
        std::vector<std::array<double, 3>> colours;
        for (const char* ribbon : kRibbons) {
            SCOPED_TRACE(std::string(e.file) + " " + ribbon);
            auto clip = movie->createClip(ribbon);
            ASSERT_TRUE(clip);
            const rt::Rect b = clip->getBounds(clip.get());
            const double scale = e.width / 760.0 * (e.dual ? 838.0 / 1024 : 1);
            EXPECT_NEAR(b.width, 96 * scale, 8 * scale);
            EXPECT_NEAR(b.height, 146 * scale, 8 * scale);
            clip->setX(10 - b.x);
            clip->setY(10 - b.y);
            auto p = render(clip, int(b.width) + 20, int(b.height) + 20);
            std::array<double, 3> sum{0, 0, 0};
            int n = 0;
            for (int y = 0; y < p->height(); ++y)
                for (int x = 0; x < p->width(); ++x) {
                    const uint32_t c = p->getPixel(x, y) & 0xFFFFFF;
                    if (c == kMagenta) continue;
                    sum[0] += c >> 16;
                    sum[1] += (c >> 8) & 0xFF;
                    sum[2] += c & 0xFF;
                    ++n;
                }
            ASSERT_GT(n, 0);
            colours.push_back({sum[0] / n, sum[1] / n, sum[2] / n});
        }
        for (size_t i = 0; i < colours.size(); ++i)
            for (size_t j = i + 1; j < colours.size(); ++j) {
                const double d = std::hypot(colours[i][0] - colours[j][0], colours[i][1] - colours[j][1],
                                            colours[i][2] - colours[j][2]);
                EXPECT_GT(d, 40) << e.file << ": " << kRibbons[i] << " and " << kRibbons[j] << " look alike";
            }
    }
}

TEST_F(BoxArt, EveryRibbonHangsInsideEveryWinnerDialogClearOfItsTextsAndButtons) {
    eachWinnerNest([&](const Edition&, const rt::ArtMovie& movie, const std::string&, const rt::MovieClipPtr& nest,
                       const std::shared_ptr<rt::Container>& dialog) {
        nest->gotoAndStop("labE");
        auto node = std::dynamic_pointer_cast<rt::Container>(childAt(dialog, "node_mc"));
        ASSERT_TRUE(node);
        const rt::Rect panel = boundsIn(dialog->getChildAt(0), dialog);
        for (const char* ribbon : kRibbons) {
            auto clip = movie.create(ribbon);
            node->addChild(clip);
            const rt::Rect r = boundsIn(clip, dialog);
            EXPECT_TRUE(inside(r, panel)) << ribbon << " leaves the panel";
            for (const char* other : {"hdr_txt", "sub_txt", "weight_txt", "weightNum_txt", "points_txt", "pointsNum_txt",
                                      "notice_txt", "farm_mBtn", "playAgain_mBtn", "leaders_mBtn", "mainMenu_mBtn"}) {
                auto o = childAt(dialog, other);
                ASSERT_TRUE(o) << other;
                EXPECT_FALSE(overlaps(r, boundsIn(o, dialog))) << ribbon << " covers " << other;
            }
            node->removeChild(clip.get());
        }
    });
}

TEST_F(BoxArt, ThePortraitHoldersStandInTheFrameAndItsHeadsFitIt) {
    eachWinnerNest([&](const Edition&, const rt::ArtMovie& movie, const std::string&, const rt::MovieClipPtr& nest,
                       const std::shared_ptr<rt::Container>& dialog) {
        nest->gotoAndStop("labE");
        // The panel, then the header, then the frame.
        rt::DisplayObjectPtr frame;
        for (int i = 1; i < dialog->numChildren() && !frame; ++i)
            if (dialog->getChildAt(i)->name().empty()) frame = dialog->getChildAt(i);
        ASSERT_TRUE(frame);
        const rt::Rect f = boundsIn(frame, dialog);
        const double cx = f.x + f.width / 2, cy = f.y + f.height / 2, radius = f.width / 2;
        for (const auto& [holder, art] : kPortraitHolders) {
            auto h = std::dynamic_pointer_cast<rt::Container>(childAt(dialog, holder));
            ASSERT_TRUE(h) << holder;
            EXPECT_LT(std::hypot(h->x() - cx, h->y() - cy), radius * 0.8) << holder << " is off the frame";
            // With the pig's figure in the movie, its head and face of that
            // size, as the portrait holds them (the figure's root with the
            // two layers in its holder, as the game builds it), fill the
            // frame without leaving it.
            const std::string head = "h" + std::to_string(art), face = "f" + std::to_string(art);
            if (!movie.hasDefinition(head) || !movie.hasDefinition(face)) continue;
            rt::DisplayObjectPtr portrait;
            if (auto root = movie.createClip("pig")) {
                auto layers = std::dynamic_pointer_cast<rt::Container>(root->getChildByName("posPig_mc"));
                ASSERT_TRUE(layers) << "pig has no posPig_mc";
                layers->addChild(movie.create(head));
                layers->addChild(movie.create(face));
                portrait = root;
            } else {
                auto plain = std::make_shared<rt::Sprite>();
                plain->addChild(movie.create(head));
                plain->addChild(movie.create(face));
                portrait = plain;
            }
            h->addChild(portrait);
            const rt::Rect p = boundsIn(portrait, dialog);
            EXPECT_TRUE(inside(p, f)) << holder << ": the size's head leaves the frame";
            EXPECT_GT(p.width, f.width * 0.4) << holder << ": the size's head hardly fills the frame";
            h->removeChild(portrait.get());
        }
    });
}

TEST_F(BoxArt, ShotsOfTheWinnerDialogAndTheRibbons) {
    const std::string dir = shotsDir();
    if (dir.empty()) GTEST_SKIP() << "HOGPILE_ART_SHOTS not set";
    for (const Edition& e : kEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        const std::string stem = dir + "/" + std::string(e.file).substr(0, std::string(e.file).find('.'));
        int i = 0;
        for (const char* name : kWinnerNests) {
            auto nest = movie->createClip(name);
            ASSERT_TRUE(nest);
            nest->setX(e.rootX);
            nest->setY(e.rootY);
            nest->gotoAndStop("labE");
            auto node = std::dynamic_pointer_cast<rt::Container>(childAt(nest, "winDlg_mc.node_mc"));
            ASSERT_TRUE(node);
            node->addChild(movie->create(kRibbons[i++ % 6]));
            showButtonsNormal(*nest);
            const bool phone = std::string(name).back() == 'H';
            render(nest, e.width, e.height, playScreen(*movie, e, phone), stem + "_" + name + ".png");
        }
        auto row = std::make_shared<rt::Sprite>();
        double x = 10;
        for (const char* ribbon : kRibbons) {
            auto clip = movie->createClip(ribbon);
            const rt::Rect b = clip->getBounds(clip.get());
            clip->setX(x - b.x);
            clip->setY(10 - b.y);
            x += b.width + 16;
            row->addChild(clip);
        }
        render(row, int(x), int(row->getBounds(row.get()).height) + 20, playScreen(*movie, e, false),
               stem + "_ribbons.png");
    }
}

}  // namespace
