// The end-of-round and end-of-game dialogs as the build made them: filled
// the way the round engine fills them, from every string file, every text
// fits its field in every form and edition; the score table reads down from
// the bag row; a dialog's picture, taken of its bounds while the nest
// brings it in, loses nothing; the row holders and the nest rest where the
// game expects them. HOGPILE_ART_SHOTS=DIR keeps a picture of every form,
// filled in every language, in its nest on the stage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "art/ArtStrings.h"
#include "art/BuiltEdition.h"
#include "mKit/mApp.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/Container.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/render/Renderer.h"
#include "platform/text/TextField.h"

namespace {

const auto& kEditions = kBuiltEditions;

const char* const kStringFiles[] = {"hp.en.txt", "hp.mobile.txt", "hp.de.txt", "hp.es.txt", "hp.fr.txt", "hp.ne.txt"};

// A family: its symbol forms and the letter its string keys carry.
struct Family {
    const char* name;
    const char* keyLetter;
    std::vector<std::string> forms;
};
const Family kFamilies[] = {
    {"eorW", "W", {"", "PH"}},
    {"eorC", "C", {"", "LOC", "PH", "LOCPH"}},
    {"eorK2", "K", {"", "LOC", "PH", "LOCPH"}},
    {"eorL", "L", {"", "LOC", "PH", "LOCPH"}},
};

const char* const kRowsTopDown[] = {"row_mc6", "row_mc1", "row_mc2", "row_mc3", "row_mc4",
                                    "row_mc5", "rowTime_mc", "rowTotal_mc"};

using arttest::readStrings;
using arttest::Strings;
using arttest::filledText;

rt::TextField* fieldAt(const rt::DisplayObjectPtr& from, const std::string& path) {
    auto* field = dynamic_cast<rt::TextField*>(arttest::childAt(from, path).get());
    EXPECT_TRUE(field) << "no field " << path;
    return field;
}

void eachField(const rt::DisplayObjectPtr& o, const std::string& path,
               const std::function<void(const std::string&, rt::TextField&)>& fn) {
    if (auto* field = dynamic_cast<rt::TextField*>(o.get())) {
        fn(path, *field);
        return;
    }
    auto* box = dynamic_cast<rt::Container*>(o.get());
    if (!box) return;
    for (int i = 0; i < box->numChildren(); ++i) {
        auto c = box->getChildAt(i);
        const std::string name = c->name().empty() ? "#" + std::to_string(i) : c->name();
        eachField(c, path.empty() ? name : path + "." + name, fn);
    }
}

// Writes a dialog as the round engine does at the end of a round: texts as
// HTML in the field's first format, counters as plain text, captions into
// every caption field of a button. The numbers are the widest a long game
// gives.
void fill(const rt::DisplayObjectPtr& dialog, const Family& family, const Strings& s) {
    const std::string f = family.keyLetter;
    auto html = [&](const std::string& path, const std::string& text) { mApp::setTextField2(fieldAt(dialog, path), text); };
    auto plain = [&](const std::string& path, const std::string& text) { mApp::setTextField(fieldAt(dialog, path), text); };
    html("hdr_txt", filledText(s, "eor" + f + "hdr_txt"));
    if (f == "W") {
        html("needed_txt", filledText(s, "eorWneeded_txt"));
        plain("neededNum_txt", "28");
        html("doggieBag_txt", filledText(s, "eorWdoggieBag_txt"));
        plain("doggieBagNum_txt", "12");
    } else {
        html("sub_txt", filledText(s, "eor" + f + "sub_txt", {"28", "27"}));
    }
    html("snacks_txt", filledText(s, "eorsnacks_txt"));
    html("points_txt", filledText(s, "eorpoints_txt"));
    html("pigWeight_txt", filledText(s, "eorpigWeight_txt"));
    html("gameScore_txt", filledText(s, "eorgameScore_txt"));
    plain("pigWeightNum_txt", "1,234");
    plain("gameScoreNum_txt", "-1,234,567");
    const std::pair<const char*, std::string> rows[] = {
        {"row_mc6", filledText(s, "eorPiB")},           {"row_mc1", filledText(s, "eor21s")},
        {"row_mc2", filledText(s, "eor5cc")},           {"row_mc3", filledText(s, "eorStrt")},
        {"row_mc4", filledText(s, "eorPtd")},           {"row_mc5", filledText(s, "eorCMPN", {"12"})},
        {"rowTotal_mc.rowTotal_mc", filledText(s, "eorTotal")},
    };
    for (const auto& [row, label] : rows) {
        html(std::string(row) + ".row_txt", label);
        plain(std::string(row) + ".snackNum_txt", "99");
        plain(std::string(row) + ".pointsNum_txt", "-12,500");
    }
    html("rowTime_mc.rowTime_mc.row_txt", filledText(s, "eorTimeBonus"));
    plain("rowTime_mc.rowTime_mc.pointsNum_txt", "12,500");
    auto caption = [&](const char* button, const std::string& text) {
        auto* box = dynamic_cast<rt::Container*>(dialog.get());
        auto clip = box ? box->getChildByName(button) : nullptr;
        ASSERT_TRUE(clip) << button;
        int found = 0;
        eachField(clip, "", [&](const std::string& path, rt::TextField& field) {
            if (path.size() >= 10 && path.compare(path.size() - 10, 10, "button_txt") == 0) {
                mApp::setTextField2(&field, text);
                ++found;
            }
        });
        EXPECT_EQ(found, 8) << button << ": a caption in each of the eight states";
    };
    caption("ok_mBtn", filledText(s, "eor" + f + "ok_mBtn"));
    if (f == "L") caption("farm_mBtn", filledText(s, "eorLfarm_mBtn"));
}

// The checker's rule: the text stays inside the box less its 2 px gutters.
std::vector<std::string> overflowing(const rt::DisplayObjectPtr& dialog) {
    std::vector<std::string> out;
    eachField(dialog, "", [&](const std::string& path, rt::TextField& field) {
        const std::string why = arttest::overflow(field);
        if (!why.empty()) out.push_back(path + " \"" + field.text() + "\" (" + why + ")");
    });
    return out;
}

rt::DisplayObjectPtr childOf(const rt::DisplayObjectPtr& o, const std::string& name) {
    auto* box = dynamic_cast<rt::Container*>(o.get());
    return box ? box->getChildByName(name) : nullptr;
}

// Calls fn with every dialog form of every edition: the edition, its movie,
// the family and the form's name.
void eachForm(const std::function<void(const BuiltEditionFile&, const rt::ArtMovie&, const Family&,
                                       const std::string& name)>& fn) {
    for (const auto& e : kEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        for (const Family& family : kFamilies)
            for (const std::string& form : family.forms) {
                const std::string name = family.name + form;
                SCOPED_TRACE(std::string(e.file) + " " + name);
                fn(e, *movie, family, name);
            }
    }
}

class DialogArt : public ::testing::Test {
protected:
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
};

TEST_F(DialogArt, EveryFormHoldsTheLongestTextsOfEveryLanguage) {
    // Every language is tried on every form: a German phone gets the phone
    // form, and the round passed has one form for all languages.
    std::map<std::string, Strings> strings;
    for (const char* file : kStringFiles) strings[file] = readStrings(file);
    eachForm([&](const BuiltEditionFile&, const rt::ArtMovie& movie, const Family& family, const std::string& name) {
        for (const char* file : kStringFiles) {
            SCOPED_TRACE(file);
            auto dialog = movie.createClip(name);
            ASSERT_TRUE(dialog);
            fill(dialog, family, strings[file]);
            for (const std::string& line : overflowing(dialog)) ADD_FAILURE() << line;
        }
    });
}

TEST_F(DialogArt, TheScoreTableReadsDownFromTheBagRowInColumns) {
    eachForm([&](const BuiltEditionFile& e, const rt::ArtMovie& movie, const Family&, const std::string& name) {
        auto dialog = movie.createClip(name);
        ASSERT_TRUE(dialog);
        rt::Rect board = childOf(dialog, "board_mc")->getBounds(dialog.get());
        rt::Rect snacks = fieldAt(dialog, "snacks_txt")->getBounds(dialog.get());
        rt::Rect points = fieldAt(dialog, "points_txt")->getBounds(dialog.get());
        double above = snacks.bottom();
        for (const char* rowName : kRowsTopDown) {
            SCOPED_TRACE(rowName);
            auto row = childOf(dialog, rowName);
            ASSERT_TRUE(row);
            rt::Rect r = row->getBounds(dialog.get());
            // Each row below the one before, on the board.
            EXPECT_GE(r.top() + 0.5, above);
            above = r.bottom();
            EXPECT_GE(r.left(), board.left());
            EXPECT_LE(r.right(), board.right());
            EXPECT_LE(r.bottom(), board.bottom());
            // Its numbers stand under the column captions.
            const std::string inner = std::string(rowName) == "rowTime_mc"    ? "rowTime_mc.rowTime_mc."
                                      : std::string(rowName) == "rowTotal_mc" ? "rowTotal_mc.rowTotal_mc."
                                                                              : std::string(rowName) + ".";
            rt::Rect p = fieldAt(dialog, inner + "pointsNum_txt")->getBounds(dialog.get());
            EXPECT_NEAR(p.right(), points.right(), 6 * e.scale);
            if (std::string(rowName) != "rowTime_mc") {
                rt::Rect n = fieldAt(dialog, inner + "snackNum_txt")->getBounds(dialog.get());
                EXPECT_NEAR(n.x + n.width / 2, snacks.x + snacks.width / 2, 6 * e.scale);
            }
        }
    });
}

TEST_F(DialogArt, APictureOfTheBoundsLosesNothingWhileTheNestEnters) {
    // The picture the game shows while the nest enters: the dialog's bounds
    // in its own coordinates, cut toward zero, 2 px wider and taller, the
    // two animated rows hidden. Nothing may be drawn outside it.
    eachForm([&](const BuiltEditionFile&, const rt::ArtMovie& movie, const Family&, const std::string& name) {
        auto dialog = movie.createClip(name);
        ASSERT_TRUE(dialog);
        childOf(dialog, "rowTime_mc")->setVisible(false);
        childOf(dialog, "rowTotal_mc")->setVisible(false);
        const rt::Rect b = dialog->getBounds(dialog.get());
        const int left = static_cast<int>(b.x), top = static_cast<int>(b.y);
        const int w = static_cast<int>(b.width) + 2, h = static_cast<int>(b.height) + 2;
        // Drawn with a margin all round, to see what would be cut.
        const int margin = 24;
        auto canvas = rt::PixelBuffer::create(w + 2 * margin, h + 2 * margin, true, 0);
        ASSERT_TRUE(canvas);
        rt::drawDisplayObject(*canvas, *dialog, rt::Matrix::translation(margin - left, margin - top));
        int outside = 0, inside = 0;
        for (int y = 0; y < canvas->height(); ++y)
            for (int x = 0; x < canvas->width(); ++x) {
                const bool in = x >= margin && x < margin + w && y >= margin && y < margin + h;
                const uint32_t a = canvas->getPixel32(x, y) >> 24;
                if (!in && a > 8) ++outside;
                if (in && a > 8) ++inside;
            }
        EXPECT_EQ(outside, 0) << "pixels drawn outside the picture";
        // The panel fills the picture: it is opaque all over but for its
        // rounded corners and its clear margin.
        EXPECT_GT(inside, w * h * 9 / 10);
    });
}

TEST_F(DialogArt, RowsAndNestRestWhereTheGameExpectsThem) {
    for (const auto& e : kEditions) {
        SCOPED_TRACE(e.file);
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        // A holder shows its row at rest on frame 1 and at "labE"; at "labA"
        // the row has not come in yet.
        const std::pair<const char*, const char*> holders[] = {
            {"rowTime", "rowTime_mc"}, {"sRowTime", "rowTime_mc"}, {"rowTotal", "rowTotal_mc"}, {"sRowTotal", "rowTotal_mc"}};
        for (const auto& [holderName, innerName] : holders) {
            SCOPED_TRACE(holderName);
            auto holder = movie->createClip(holderName);
            ASSERT_TRUE(holder);
            auto rest = [&] {
                auto inner = childOf(holder, innerName);
                ASSERT_TRUE(inner);
                EXPECT_NEAR(inner->x(), 0, 0.01);
                EXPECT_NEAR(inner->alpha(), 1, 0.01);
            };
            rest();
            ASSERT_TRUE(holder->gotoAndStop("labA"));
            EXPECT_LT(childOf(holder, innerName)->alpha(), 0.05);
            ASSERT_TRUE(holder->gotoAndStop("labE"));
            rest();
        }
        // The game adds the nest at the stage's corner: its dialog comes to
        // rest in the middle of the stage, at its own size.
        for (const char* nestName : {"eorNest", "eorNestPH"}) {
            SCOPED_TRACE(nestName);
            auto nest = movie->createClip(nestName);
            ASSERT_TRUE(nest);
            ASSERT_TRUE(nest->gotoAndStop("labE"));
            auto node = childOf(nest, "node_mc");
            ASSERT_TRUE(node);
            EXPECT_NEAR(node->x(), e.width / 2.0, 1);
            EXPECT_NEAR(node->y(), e.height / 2.0, 1);
            EXPECT_NEAR(node->scaleX(), 1, 0.001);
            EXPECT_NEAR(node->alpha(), 1, 0.001);
        }
    }
}

TEST_F(DialogArt, TheNestsEntryKeepsTheDialogOnTheStage) {
    // Even at its overshoot the growing dialog stays on the stage, phone
    // forms included.
    for (const auto& e : kEditions) {
        SCOPED_TRACE(e.file);
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        for (const auto& [nestName, dialogName] : {std::pair{"eorNest", "eorL"}, std::pair{"eorNestPH", "eorLPH"}}) {
            SCOPED_TRACE(nestName);
            auto nest = movie->createClip(nestName);
            auto dialog = movie->createClip(dialogName);
            ASSERT_TRUE(nest && dialog);
            const rt::Rect b = dialog->getBounds(dialog.get());
            for (int frame = 1; frame <= nest->totalFrames(); ++frame) {
                ASSERT_TRUE(nest->gotoAndStop(frame));
                auto node = childOf(nest, "node_mc");
                ASSERT_TRUE(node);
                const double sx = node->scaleX(), sy = node->scaleY();
                EXPECT_GE(node->x() + b.left() * sx, -1) << "frame " << frame;
                EXPECT_LE(node->x() + b.right() * sx, e.width + 1) << "frame " << frame;
                EXPECT_GE(node->y() + b.top() * sy, -1) << "frame " << frame;
                EXPECT_LE(node->y() + b.bottom() * sy, e.height + 1) << "frame " << frame;
            }
        }
    }
}

TEST_F(DialogArt, EveryDialogStandsOnTheStageWithFingerSizedPhoneButtons) {
    // The nest rests its dialog's middle on the stage's middle.
    eachForm([&](const BuiltEditionFile& e, const rt::ArtMovie& movie, const Family&, const std::string& name) {
        auto dialog = movie.createClip(name);
        ASSERT_TRUE(dialog);
        rt::Rect b = dialog->getBounds(dialog.get());
        EXPECT_GE(b.left() + e.width / 2.0, 0);
        EXPECT_LE(b.right() + e.width / 2.0, e.width);
        EXPECT_GE(b.top() + e.height / 2.0, 0);
        EXPECT_LE(b.bottom() + e.height / 2.0, e.height);
        if (name.find("PH") == std::string::npos) return;
        for (const char* button : {"ok_mBtn", "farm_mBtn"}) {
            auto clip = childOf(dialog, button);
            if (!clip) continue;
            rt::Rect r = clip->getBounds(dialog.get());
            EXPECT_GE(r.height, 44 * e.scale) << button;
            EXPECT_GE(r.width, 44 * e.scale) << button;
        }
    });
}

TEST_F(DialogArt, PicturesShowEveryFormFilledInItsNest) {
    // Drawn in every edition and language; kept for a look when
    // HOGPILE_ART_SHOTS is set. Each picture must show the dialog.
    const char* dir = std::getenv("HOGPILE_ART_SHOTS");
    std::map<std::string, Strings> strings;
    for (const char* file : kStringFiles) strings[file] = readStrings(file);
    for (const auto& e : kEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        const std::string stem = std::string(e.file).substr(0, std::string(e.file).find('.'));
        rt::HeadlessHost host(runtime, e.width, e.height);
        runtime.stage().setStageSize(e.width, e.height);
        auto felt = std::make_shared<rt::Sprite>();
        felt->graphics().beginFill(0x2F6B1A);
        felt->graphics().drawRect(0, 0, e.width, e.height);
        felt->graphics().endFill();
        runtime.stage().addChild(felt);
        for (const Family& family : kFamilies)
            for (const std::string& form : family.forms)
                for (const char* file : kStringFiles) {
                    const std::string name = family.name + form;
                    // English on the base and phone forms, the other
                    // languages on the forms that carry them.
                    const bool english = std::string(file) == "hp.en.txt" || std::string(file) == "hp.mobile.txt";
                    if (english && form.find("LOC") != std::string::npos) continue;
                    if (!english && family.forms.size() == 4 && form.find("LOC") == std::string::npos) continue;
                    SCOPED_TRACE(std::string(e.file) + " " + name + " " + file);
                    auto nest = movie->createClip(form.find("PH") == std::string::npos ? "eorNest" : "eorNestPH");
                    auto dialog = movie->createClip(name);
                    ASSERT_TRUE(nest && dialog);
                    fill(dialog, family, strings[file]);
                    // The game's buttons show one state; here, as the
                    // player first sees them, the normal one.
                    arttest::showButtonsNormal(*dialog);
                    auto node = std::dynamic_pointer_cast<rt::Container>(childOf(nest, "node_mc"));
                    ASSERT_TRUE(node);
                    node->addChild(dialog);
                    ASSERT_TRUE(nest->gotoAndStop("labE"));
                    runtime.stage().addChild(nest);
                    host.frames(1);
                    rt::PixelBuffer& out = host.render();
                    // The panel's cream shows in the middle of the stage.
                    const uint32_t middle = out.getPixel(e.width / 2, e.height / 2) & 0xFFFFFF;
                    EXPECT_NE(middle, 0x2F6B1Au);
                    if (dir) {
                        const std::string lang = std::string(file).substr(3, std::string(file).size() - 7);
                        const std::string path = std::string(dir) + "/" + name + "_" + lang + "_" + stem + ".png";
                        EXPECT_TRUE(out.savePng(path)) << path;
                    }
                    runtime.stage().removeChild(nest.get());
                }
        runtime.stage().removeChild(felt.get());
    }
}

}  // namespace
