// The stats dialog, the leaderboard and the fair map as the build made
// them, in every edition and both forms:
// - every text the game writes there, from every string file (a long name,
//   the widest numbers, each ribbon word in capitals, each fair's name),
//   fits its field;
// - each dialog stands inside the stage and its panel holds every field and
//   button; a phone form's buttons are a finger's size;
// - the leaderboard's rows read down in order inside the board, under its
//   column headings;
// - each road ends at its fair's marker inside the map's picture, a longer
//   road for a higher fair, in both forms alike.
// HOGPILE_ART_SHOTS=DIR keeps a picture of every form, filled in English
// and in German, on the stage.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "art/ArtScreen.h"
#include "art/ArtStrings.h"
#include "art/BuiltEdition.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/Container.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Runtime.h"
#include "platform/text/TextField.h"

namespace {

using arttest::Strings;
using arttest::filledText;

const char* const kStringFiles[] = {"hp.en.txt", "hp.mobile.txt", "hp.de.txt", "hp.es.txt", "hp.fr.txt", "hp.ne.txt"};
const char* const kForms[] = {"", "PH"};

// A string file as the game reads it: its own texts over the English ones.
Strings stringsOf(const std::string& file) {
    Strings s = arttest::readStrings("hp.en.txt");
    for (const auto& [k, v] : arttest::readStrings(file)) s[k] = v;
    return s;
}

std::string capitals(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Every text the game may write into a field of a dialog: path, texts.
using Writes = std::vector<std::pair<std::string, std::vector<std::string>>>;

// A long first name for the player, and the widest numbers.
const std::string kName = "Alexandra";
const std::vector<std::string> kNumbers = {"9,999,999", "-1,234,567"};

Writes statsWrites(const Strings& s) {
    Writes w = {{"statsHdr_txt", {filledText(s, "sdstatsHdr_txt")}},
                {"sub_txt", {filledText(s, "sdsub_txt", {kName})}},
                {"listleft1_txt", {filledText(s, "sdkeepers")}},
                {"listleft2_txt", {filledText(s, "sdtotweight")}},
                {"listleft4_txt", {filledText(s, "sdrunaways")}},
                {"listleft6_txt", {filledText(s, "sdbestscore")}},
                {"back_mbtn.nor.caption_mc.text_mc.button_txt", {filledText(s, "sdback_mbtn")}}};
    for (const char* row : {"1", "2", "4", "6"}) w.push_back({std::string("listright") + row + "_txt", kNumbers});
    return w;
}

Writes leaderboardWrites(const Strings& s) {
    Writes w = {{"leaderHdr_txt", {filledText(s, "ldleaderHdr_txt")}},
                {"player_hdr", {filledText(s, "ldplayer_hdr")}},
                {"pig_hdr", {filledText(s, "ldpig_hdr")}},
                {"weight_hdr", {filledText(s, "ldweight_hdr")}},
                {"score_hdr", {filledText(s, "ldscore_hdr")}},
                {"pigname_txt", {filledText(s, "ldnoLeaders"), kName}},
                {"player_txt", kNumbers},
                {"back_mBtn.nor.caption_mc.text_mc.button_txt", {filledText(s, "ldback_mBtn")}}};
    for (const char* tab : {"alltime", "monthly", "weekly", "today"})
        w.push_back({std::string(tab) + "_mBtn.nor.caption_mc.button_txt", {filledText(s, std::string("ld") + tab + "_mBtn")}});
    std::vector<std::string> ribbons;
    for (int c = 1; c <= 6; ++c) ribbons.push_back(capitals(filledText(s, "justClr" + std::to_string(c))));
    for (int row = 1; row <= 10; ++row) {
        const std::string r = "row" + std::to_string(row) + "_mc.";
        w.push_back({r + "rank_txt", {"10"}});
        w.push_back({r + "username_txt", {kName}});
        w.push_back({r + "pigname_txt", ribbons});
        w.push_back({r + "pigweight_txt", {"999"}});
        w.push_back({r + "score_txt", kNumbers});
    }
    return w;
}

Writes mapWrites(const Strings& s) {
    std::vector<std::string> fairs;
    for (int f = 0; f < 4; ++f) fairs.push_back(filledText(s, "fairName" + std::to_string(f)));
    Writes w = {{"hdr_txt", {filledText(s, "maphdr_txt"), filledText(s, "maphdr_txt2")}},
                {"body_txt",
                 {filledText(s, "mapbody_txt", {fairs[1]}), filledText(s, "mapbody_txt", {fairs[2]}), filledText(s, "mapbody_txt", {fairs[3]}),
                  filledText(s, "mapbody_txt2", {fairs[0], fairs[1]})}},
                {"continue_mBtn.nor.caption_mc.button_txt", {filledText(s, "mapcontinue_mBtn")}}};
    for (int f = 0; f < 4; ++f)
        w.push_back({"county" + std::to_string(f + 1) + "mBtn.nor.caption_mc.button_txt", {fairs[f]}});
    return w;
}

struct Dialog {
    const char* family;
    Writes (*writes)(const Strings&);
};
const Dialog kDialogs[] = {{"StatsDlg", statsWrites}, {"leadrboardDlg", leaderboardWrites}, {"map", mapWrites}};

// Writes each path's first text, as a filled dialog shows.
void fillWith(const rt::DisplayObjectPtr& dialog, const Writes& writes) {
    for (const auto& [path, texts] : writes)
        if (auto* field = dynamic_cast<rt::TextField*>(arttest::childAt(dialog, path).get()))
            arttest::writeAsTheGame(*field, texts.back());
}

rt::Rect boundsIn(const rt::DisplayObjectPtr& dialog, const std::string& path) {
    auto c = arttest::childAt(dialog, path);
    EXPECT_TRUE(c) << "no " << path;
    return c ? c->getBounds(dialog.get()) : rt::Rect{};
}

bool inside(const rt::Rect& in, const rt::Rect& out, double slack) {
    return in.x >= out.x - slack && in.y >= out.y - slack && in.x + in.width <= out.x + out.width + slack &&
           in.y + in.height <= out.y + out.height + slack;
}

// Shows one state of a button of the dialog, as a toggle pushed or
// disabled by the game shows.
void showState(const rt::DisplayObjectPtr& dialog, const std::string& button, const std::string& state) {
    auto* box = dynamic_cast<rt::Container*>(arttest::childAt(dialog, button).get());
    ASSERT_TRUE(box) << button;
    for (int i = 0; i < box->numChildren(); ++i) box->getChildAt(i)->setVisible(box->getChildAt(i)->name() == state);
}

class StatsArt : public ::testing::Test {
protected:
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
};

TEST_F(StatsArt, EveryTextTheGameWritesFitsItsFieldInEveryLanguage) {
    std::map<std::string, Strings> files;
    for (const char* f : kStringFiles) files[f] = stringsOf(f);
    for (const auto& e : kBuiltEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        for (const Dialog& d : kDialogs) {
            for (const char* form : kForms) {
                const std::string symbol = std::string(d.family) + form;
                auto dialog = movie->createClip(symbol);
                ASSERT_TRUE(dialog) << symbol;
                for (const auto& [file, strings] : files) {
                    for (const auto& [path, texts] : d.writes(strings)) {
                        auto* field = dynamic_cast<rt::TextField*>(arttest::childAt(dialog, path).get());
                        ASSERT_TRUE(field) << e.file << ": " << symbol << ": " << path;
                        for (const std::string& text : texts) {
                            arttest::writeAsTheGame(*field, text);
                            EXPECT_EQ(arttest::overflow(*field), "")
                                << e.file << ": " << symbol << ": " << path << ": \"" << text << "\" (" << file << ")";
                        }
                    }
                }
            }
        }
    }
}

TEST_F(StatsArt, EachDialogStandsOnTheStageWithEverythingInsideItsPanel) {
    for (const auto& e : kBuiltEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        const rt::Rect stage{0, 0, double(e.width), double(e.height)};
        for (const Dialog& d : kDialogs) {
            for (const std::string form : kForms) {
                const std::string symbol = d.family + form;
                SCOPED_TRACE(std::string(e.file) + " " + symbol);
                auto dialog = std::dynamic_pointer_cast<rt::Container>(movie->createClip(symbol));
                ASSERT_TRUE(dialog);
                const rt::Rect panel = boundsIn(dialog, "panel_mc");
                EXPECT_TRUE(inside(panel, stage, 0.5));
                // A phone shows a dialog 20 px lower on a stage of the same
                // height: the panel keeps within 20 and the height less 20.
                if (form == "PH") {
                    EXPECT_TRUE(inside(panel, {0, 20 * e.scale, stage.width, stage.height - 40 * e.scale}, 0.5))
                        << "the panel from " << panel.y << " to " << panel.bottom() << " is cut on a phone";
                }
                // Centred on the stage.
                EXPECT_NEAR(panel.x + panel.width / 2, e.width / 2.0, 2 * e.scale);
                EXPECT_NEAR(panel.y + panel.height / 2, e.height / 2.0, 2 * e.scale);
                int buttons = 0;
                for (int i = 0; i < dialog->numChildren(); ++i) {
                    auto c = dialog->getChildAt(i);
                    const std::string& n = c->name();
                    if (n == "backgroundTint_mc" || n == "interstitial_Back_mc" || n == "panel_mc") continue;
                    if (n == "avNode_mc" || n == "pigNode_mc") {  // empty places: their point
                        EXPECT_TRUE(inside({c->x(), c->y(), 0, 0}, panel, 0.5)) << n << " leaves the panel";
                        continue;
                    }
                    EXPECT_TRUE(inside(c->getBounds(dialog.get()), panel, 0.5)) << n << " leaves the panel";
                    const bool button = n.find("mBtn") != std::string::npos || n.find("mbtn") != std::string::npos;
                    const bool marker = n.rfind("county", 0) == 0;  // deaf to the touch
                    if (button && !marker && form == "PH") {
                        ++buttons;
                        EXPECT_GE(c->getBounds(dialog.get()).height, 44 * e.scale - 0.5) << n;
                    }
                }
                if (form == "PH") {
                    EXPECT_GE(buttons, 1);
                }
                // The tint dims the whole stage, a phone's margin too.
                const std::string tint = d.family == std::string("map") ? "interstitial_Back_mc" : "backgroundTint_mc";
                const rt::Rect t = boundsIn(dialog, tint);
                EXPECT_TRUE(inside({-128 * e.scale, -24 * e.scale, e.width + 256 * e.scale, e.height + 48 * e.scale}, t, 0.5));
                // The dual-screen device's 1024 x 912 stage, the root layer at (93, 7), both screens.
                if (std::string(e.file) == "hogpile_Bipane.reel") {
                    EXPECT_TRUE(inside({-93, -7, 1024, 912}, t, 0.5));
                }
            }
        }
    }
}

TEST_F(StatsArt, TheLeaderboardRowsReadDownInsideTheBoardUnderTheirHeadings) {
    for (const auto& e : kBuiltEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        for (const std::string form : kForms) {
            SCOPED_TRACE(std::string(e.file) + " leadrboardDlg" + form);
            auto dialog = movie->createClip("leadrboardDlg" + form);
            ASSERT_TRUE(dialog);
            const rt::Rect board = boundsIn(dialog, "board_mc");
            double lastBottom = boundsIn(dialog, "player_hdr").y + boundsIn(dialog, "player_hdr").height;
            for (int row = 1; row <= 10; ++row) {
                const std::string r = "row" + std::to_string(row) + "_mc";
                const rt::Rect b = boundsIn(dialog, r);
                EXPECT_TRUE(inside(b, board, 0.5)) << r;
                EXPECT_GE(b.y, lastBottom - 0.5) << r << " overlaps the line above";
                lastBottom = b.y + b.height;
            }
            // Each column's heading stands over its column.
            const std::pair<const char*, const char*> columns[] = {
                {"player_hdr", "username_txt"}, {"pig_hdr", "pigname_txt"}, {"weight_hdr", "pigweight_txt"},
                {"score_hdr", "score_txt"}};
            for (const auto& [hdr, field] : columns) {
                const rt::Rect h = boundsIn(dialog, hdr), f = boundsIn(dialog, std::string("row1_mc.") + field);
                EXPECT_NEAR(h.x, f.x, 1.5 * e.scale) << hdr;
                EXPECT_NEAR(h.width, f.width, 1.5 * e.scale) << hdr;
            }
        }
    }
}

TEST_F(StatsArt, EachRoadEndsAtItsFairsMarkerOnTheMap) {
    for (const auto& e : kBuiltEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        for (const std::string form : kForms) {
            SCOPED_TRACE(std::string(e.file) + " map" + form);
            auto map = movie->createClip("map" + form);
            ASSERT_TRUE(map);
            const rt::Rect country = boundsIn(map, "country_mc");
            double lastRight = 0;
            for (int n = 1; n <= 4; ++n) {
                // The game lays the road at the map's origin.
                auto road = movie->createClip("road" + std::to_string(n));
                ASSERT_TRUE(road);
                const rt::Rect r = road->getBounds(road.get());
                EXPECT_TRUE(inside(r, country, 0.5)) << "road" << n;
                EXPECT_GT(r.x + r.width, lastRight) << "road" << n << " is no longer than the one before";
                lastRight = r.x + r.width;
                // It reaches fair n - 1, whose marker stands right over or
                // under its end.
                const rt::Rect m = boundsIn(map, "county" + std::to_string(n) + "mBtn");
                EXPECT_NEAR(r.x + r.width, m.x + m.width / 2, 8 * e.scale) << "road" << n;
                EXPECT_TRUE(inside(m, country, 0.5)) << "county" << n << "mBtn";
            }
        }
    }
}

TEST_F(StatsArt, ShotsOfEveryFormFilledInEnglishAndGerman) {
    const char* dir = std::getenv("HOGPILE_ART_SHOTS");
    if (!dir) GTEST_SKIP() << "HOGPILE_ART_SHOTS is not set";
    for (const auto& e : kBuiltEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        const std::string stem = std::string(e.file).substr(0, std::string(e.file).find('.'));
        for (const char* file : {"hp.en.txt", "hp.de.txt"}) {
            const Strings strings = stringsOf(file);
            for (const Dialog& d : kDialogs) {
                for (const std::string form : kForms) {
                    const std::string symbol = d.family + form;
                    ArtScreen screen(runtime, e.width, e.height, 0x8FD3F4);
                    ASSERT_TRUE(screen.place(*movie, "Bkgnd2", 0, 0, 1));
                    auto dialog = movie->createClip(symbol);
                    ASSERT_TRUE(dialog);
                    arttest::showButtonsNormal(*dialog);
                    fillWith(dialog, d.writes(strings));
                    if (d.family == std::string("map")) {
                        // A map for fair 2: its road, its marker pushed, the
                        // one above it disabled.
                        if (auto road = movie->createClip("road3"))
                            std::dynamic_pointer_cast<rt::Container>(dialog)->addChild(road);
                        showState(dialog, "county3mBtn", "norOn");
                        showState(dialog, "county4mBtn", "dis");
                    }
                    screen.add(dialog);
                    const std::string lang = std::string(file).substr(3, 2);
                    const std::string shot = std::string(dir) + "/" + symbol + "_" + lang + "_" + stem + ".png";
                    EXPECT_TRUE(screen.draw().savePng(shot)) << shot;
                }
            }
        }
    }
}

}  // namespace
