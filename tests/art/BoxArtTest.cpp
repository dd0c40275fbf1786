// The boxes over the play screen as the build made them: the round
// interstitial shuts over the whole stage at "interB" and leaves nothing at
// either end; every text the game writes into a box, in every string file,
// fits its field and every caption its button; the dialogs shown as a
// picture while they enter draw nothing outside their own bounds.
// HOGPILE_ART_SHOTS=DIR keeps a picture of every box at each of its labels,
// over a stand-in of the play screen, per edition.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "art/BuiltEdition.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/Container.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/text/TextField.h"
#include "tools/localizer/StringFileParser.h"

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

using Strings = std::map<std::string, std::string>;

Strings readStrings(const std::string& file) {
    std::ifstream in(std::string(HOGPILE_SOURCE_DIR) + "/lang/" + file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(text.empty()) << file;
    Strings out;
    StringFileParser::parse(text, true, [&](const std::string& k, const std::string& v) { out[k] = v; });
    return out;
}

// The text of a key in a language, the English one where the language has
// none (as the game falls back), with "{0}" filled in.
std::string textOf(const Strings& lang, const Strings& english, const std::string& key, const std::string& arg = "") {
    auto it = lang.find(key);
    std::string s = it != lang.end() ? it->second : english.at(key);
    if (auto at = s.find("{0}"); at != std::string::npos) s.replace(at, 3, arg);
    return s;
}

rt::DisplayObjectPtr childAt(const rt::DisplayObjectPtr& from, const std::string& path) {
    rt::DisplayObjectPtr at = from;
    size_t start = 0;
    while (at) {
        const size_t dot = path.find('.', start);
        auto* box = dynamic_cast<rt::Container*>(at.get());
        at = box ? box->getChildByName(path.substr(start, dot == std::string::npos ? dot : dot - start)) : nullptr;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return at;
}

// Writes html text as the game does: the field's first character's format
// goes over the whole new text.
void writeAsTheGame(rt::TextField& field, const std::string& html) {
    rt::TextFormat format = field.length() > 0 ? field.getTextFormat(0, 1) : field.defaultTextFormat();
    field.setHtmlText(html);
    field.setTextFormat(format);
}

// Empty when the field's text shows inside its box (less the 2 px gutters).
std::string overflow(const rt::TextField& field) {
    const double room = 4.0, slack = 0.5;
    if (field.textWidth() <= field.fieldWidth() - room + slack && field.textHeight() <= field.fieldHeight() - room + slack)
        return "";
    return std::to_string(int(field.textWidth() + 0.5)) + " x " + std::to_string(int(field.textHeight() + 0.5)) +
           " in a " + std::to_string(int(field.fieldWidth() + 0.5)) + " x " +
           std::to_string(int(field.fieldHeight() + 0.5)) + " box";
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

    // Shows every button inside in its normal state only, as a wrapped
    // button stands before it is touched.
    static void showButtonsNormal(rt::DisplayObject& o) {
        auto* box = dynamic_cast<rt::Container*>(&o);
        if (!box) return;
        const bool button = box->getChildByName("nor") && box->getChildByName("dis");
        for (int i = 0; i < box->numChildren(); ++i) {
            auto c = box->getChildAt(i);
            if (button) c->setVisible(c->name() == "nor");
            else showButtonsNormal(*c);
        }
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
    }
}

TEST_F(BoxArt, EveryTextTheGameWritesFitsItsFieldInEveryLanguage) {
    const Strings english = readStrings("hp.en.txt");
    // What the game writes where: a symbol, a field's path, and the texts.
    struct Row {
        std::vector<const char*> symbols;
        std::string path;
        std::function<std::vector<std::string>(const Strings&, const Edition&)> texts;
    };
    auto keys = [&](std::vector<std::string> ks, std::string arg = "") {
        return [&english, ks, arg](const Strings& lang, const Edition&) {
            std::vector<std::string> out;
            for (const auto& k : ks) out.push_back(textOf(lang, english, k, arg));
            return out;
        };
    };
    std::vector<std::string> snackKeys, tutorKeys;
    for (int i = 0; i < 29; ++i) snackKeys.push_back("snackname" + std::to_string(i));
    for (int i = 1; i <= 14; ++i) tutorKeys.push_back("tutor" + std::to_string(i));
    const std::vector<const char*> inters = {"inter", "interJustMove", "interJustMovePH"};
    const std::vector<const char*> firstDialogs = {"playDealerDlg", "playDealerDlgPH"};
    const std::vector<const char*> laterDialogs = {"playDealerDlg2", "playDealerDlg2PH"};
    const std::vector<const char*> tutorials = {"tutorial", "tutorialPH"};
    const std::string caption = ".nor.caption_mc.button_txt";
    const Row rows[] = {
        {inters, "roundTxt_mc.item_txt", keys({"isRoundTxt"}, "12")},
        {inters, "needsTxt_mc.item_txt",
         [&](const Strings& lang, const Edition& e) {
             return std::vector<std::string>{textOf(lang, english, e.dual ? "isWinnersTxt2" : "isWinnersTxt", "32")};
         }},
        {inters, "snackTxt_mc.item_txt", keys(snackKeys)},
        {firstDialogs, "dlgBod1_txt", keys({"pddlgBodA", "pddlgBodB"})},
        {laterDialogs, "dlgBod1_txt", keys({"pddlgBodC", "pddlgBodD"})},
        {{"playDealerDlg", "playDealerDlgPH", "playDealerDlg2", "playDealerDlg2PH"}, "hdr_txt", keys({"pdhdr_txt"})},
        {{"playDealerDlg", "playDealerDlgPH", "playDealerDlg2", "playDealerDlg2PH"}, "ok_mBtn" + caption,
         keys({"pdok_mBtn"})},
        {tutorials, "tutorial_mc.title_txt", keys({"tuttitle_txt"})},
        {tutorials, "tutorial_mc.body_txt", keys(tutorKeys)},
        {tutorials, "tutorial_mc.next_mBtn" + caption, keys({"tutnext_mBtn", "tutnext_mBtnOK"})},
        {tutorials, "tutorial_mc.closeX_mBtn" + caption, keys({"tutcloseX_mBtn"})},
    };
    for (const Edition& e : kEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        for (const char* file : kStringFiles) {
            const Strings lang = readStrings(file);
            for (const Row& row : rows)
                for (const char* symbol : row.symbols) {
                    auto clip = movie->createClip(symbol);
                    ASSERT_TRUE(clip) << symbol;
                    auto* field = dynamic_cast<rt::TextField*>(childAt(clip, row.path).get());
                    ASSERT_TRUE(field) << e.file << " " << symbol << "." << row.path;
                    for (const std::string& text : row.texts(lang, e)) {
                        writeAsTheGame(*field, text);
                        const std::string why = overflow(*field);
                        EXPECT_TRUE(why.empty()) << e.file << " " << file << " " << symbol << "." << row.path << ": \""
                                                 << text << "\" " << why;
                    }
                    // A caption also stays on its button's face.
                    if (row.path.size() > caption.size() &&
                        row.path.compare(row.path.size() - caption.size(), caption.size(), caption) == 0) {
                        // The face is the first thing a state draws.
                        auto state = std::dynamic_pointer_cast<rt::Container>(
                            childAt(clip, row.path.substr(0, row.path.size() - caption.size() + 4)));
                        ASSERT_TRUE(state && state->numChildren() > 0);
                        auto face = state->getChildAt(0);
                        double widest = 0;
                        for (const std::string& text : row.texts(lang, e)) {
                            writeAsTheGame(*field, text);
                            widest = std::max(widest, field->textWidth());
                        }
                        EXPECT_LE(widest + 16, face->getBounds(face.get()).width)
                            << e.file << " " << file << " " << symbol << "." << row.path << " leaves its face";
                    }
                }
        }
    }
}

TEST_F(BoxArt, DialogsShownAsAPictureDrawOnlyInsideTheirBounds) {
    const int margin = 60;
    for (const Edition& e : kEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        for (const char* name : {"playDealerDlg", "playDealerDlgPH", "playDealerDlg2", "playDealerDlg2PH"}) {
            SCOPED_TRACE(std::string(e.file) + " " + name);
            auto clip = movie->createClip(name);
            ASSERT_TRUE(clip);
            const rt::Rect b = clip->getBounds(clip.get());
            clip->setX(margin - b.x);
            clip->setY(margin - b.y);
            auto picture = render(clip, int(b.width) + 2 * margin, int(b.height) + 2 * margin);
            const rt::IRect painted = picture->getColorBoundsRect(0xFFFFFF, kMagenta, false);
            EXPECT_GE(painted.x, margin - 1);
            EXPECT_GE(painted.y, margin - 1);
            EXPECT_LE(painted.x + painted.width, margin + b.width + 1);
            EXPECT_LE(painted.y + painted.height, margin + b.height + 1);
            EXPECT_GT(painted.width, b.width * 0.9) << "the dialog hardly draws";
        }
    }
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

}  // namespace
