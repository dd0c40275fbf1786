// The farm art movie as the build made it (wallow.reel, wallow_LRG.reel,
// wallow_Bipane.reel), held against its contract tables and against what
// the farm code does with it: every symbol, child, label and key in each
// edition, the dual-screen forms only in the dual edition, the families'
// shared children, the ground under every drag position, the walker paths
// on their drawn walkways and turned with their travel, the walk cycles,
// the spark emitters, the pictures and the music. With
// HOGPILE_ART_SHOTS=DIR it writes the map with the 48 paths traced, the
// pool places in eight colours by three spot sets and the composed pool
// and village.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "art/ArtScreen.h"
#include "art/ArtStrings.h"
#include "art/BuiltEdition.h"
#include "platform/core/Container.h"
#include "platform/core/MovieClip.h"
#include "farm/pig/PigLook.h"
#include "platform/art/ArtMovie.h"
#include "platform/art/ArtText.h"
#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"
#include "screens/farm/FarmArtContract.h"
#include "screens/farm/FarmArtFactory.h"
#include "platform/text/TextField.h"
#include "support/LogCapture.h"
#include "screens/main/MainArtChecker.h"
#include "screens/main/MainArtFactory.h"

namespace {

struct FarmEdition {
    const char* file;
    double scale;
    bool dual;
};
constexpr FarmEdition kFarmEditions[] = {{"wallow.reel", 1.0, false},
                                         {"wallow_LRG.reel", 1024.0 / 760, false},
                                         {"wallow_Bipane.reel", 838.0 / 760, true}};

std::shared_ptr<rt::ArtMovie> loadFarm(const std::string& file) { return loadBuiltEdition(file); }

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

std::set<std::string> childNames(const rt::ArtMovie& movie, const std::string& symbol) {
    std::set<std::string> names;
    if (auto info = movie.describe(symbol))
        for (const auto& c : info->children) names.insert(c.name);
    return names;
}

rt::DisplayObjectPtr at(const rt::DisplayObjectPtr& from, const std::string& path) {
    return mainart::childAtPath(from, path);
}

// The stage a map is seen on, in the edition's pixels: the standard and
// large stages, and the dual-screen device's 1024 x 912 around the root
// layer at (93, 7).
rt::Rect viewOf(const FarmEdition& e) {
    if (e.dual) return {-93, -7, 1024, 912};
    return {0, 0, 760 * e.scale, 540 * e.scale};
}

// Whether inner lies wholly inside outer (edges may meet).
bool holds(const rt::Rect& outer, const rt::Rect& inner) {
    return inner.left() >= outer.left() && inner.right() <= outer.right() && inner.top() >= outer.top() &&
           inner.bottom() <= outer.bottom();
}

class FarmArt : public ::testing::Test {
protected:
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
};

TEST_F(FarmArt, EveryEditionHoldsEveryTableAndTheDualFormsOnlyInTheDualOne) {
    std::map<std::string, std::vector<std::string>> names;
    std::set<std::string> dualOnly;
    for (const auto& s : farmart::dualOnlyTables()) dualOnly.insert(s.name);
    for (const auto& e : kFarmEditions) {
        auto movie = loadFarm(e.file);
        ASSERT_TRUE(movie);
        EXPECT_EQ(movie->rootClass(), "FarmArtRoot");
        auto failures = mainart::checkEdition(*movie, e.file, farmart::farmArtTables());
        EXPECT_TRUE(failures.empty()) << joined(failures);
        if (e.dual) {
            auto dual = mainart::checkEdition(*movie, e.file, farmart::dualOnlyTables());
            EXPECT_TRUE(dual.empty()) << joined(dual);
        } else {
            for (const auto& name : dualOnly) EXPECT_FALSE(movie->hasDefinition(name)) << e.file << ": " << name;
        }
        for (const char* bitmap : farmart::kFarmBitmaps) {
            auto pixels = movie->createBitmapData(bitmap);
            ASSERT_TRUE(pixels) << e.file << ": " << bitmap;
            EXPECT_GT(pixels->width(), 4) << bitmap;
        }
        // The music: a loop of some seconds (22050 Hz, 16-bit mono WAV).
        auto music = movie->soundBytes(farmart::kFarmMusic);
        ASSERT_TRUE(music) << e.file;
        EXPECT_GT(music->size(), 22050u * 2 * 8) << e.file;
        std::vector<std::string> exported;
        for (const auto& n : movie->definitionNames())
            if (!dualOnly.count(n)) exported.push_back(n);
        names[e.file] = exported;
        auto fit = mainart::checkTextsFit(*movie, e.file);
        EXPECT_TRUE(fit.empty()) << joined(fit);
    }
    auto differ = mainart::checkSameSymbols(names);
    EXPECT_TRUE(differ.empty()) << joined(differ);
}

TEST_F(FarmArt, AFamilysFormsShareTheirChildren) {
    auto movie = loadFarm("wallow_Bipane.reel");
    ASSERT_TRUE(movie);
    auto same = [&](const std::vector<std::string>& forms, const std::set<std::string>& except = {}) {
        auto strip = [&](std::set<std::string> s) {
            for (const auto& x : except) s.erase(x);
            return s;
        };
        const auto first = strip(childNames(*movie, forms.front()));
        EXPECT_FALSE(first.empty()) << forms.front();
        for (const auto& f : forms) EXPECT_EQ(strip(childNames(*movie, f)), first) << f << " vs " << forms.front();
    };
    same({"farm", "farmPH", "farmLOC", "farmLOCPH", "farmDE", "farmFR", "farmNE"}, {"background_mc", "bg_mc"});
    same({"farm_ui", "farm_uiLOC", "farm_uiLOCPH"});
    same({"farm_uiF", "farm_uiFPH", "farm_uiFLOC", "farm_uiFLOCPH", "farm_uiDE", "farm_uiFR", "farm_uiNE"});
    same({"birdseyeHdr", "birdseyeHdrde", "birdseyeHdres", "birdseyeHdrfr", "birdseyeHdrne"});
    same({"birdseyeHdrPH", "birdseyeHdrdePH", "birdseyeHdresPH", "birdseyeHdrfrPH", "birdseyeHdrnePH"});
    for (int n = 1; n <= farmart::kFeatureCount; ++n) {
        const std::string fd = "fd" + std::to_string(n);
        same({fd, fd + "PH", fd + "LOC", fd + "LOCPH"});
    }
    std::vector<std::string> nests;
    for (const char* lang : {"", "de", "es", "fr", "ne"})
        for (const char* ph : {"", "PH"}) nests.push_back(std::string("poolMsgNest") + lang + ph);
    same(nests);
}

// Every pool place, at the largest size a pig's weight gives it (1.22), lies
// wholly on the 760 x 540 stage the pool screen is made for (the phone
// forms draw scenery beyond it, never pigs), in every form and edition.
TEST_F(FarmArt, EveryPoolPlaceAtItsLargestLiesOnTheScreen) {
    constexpr double kLargest = 0.8 + 0.42;
    for (const auto& e : kFarmEditions) {
        auto movie = loadFarm(e.file);
        ASSERT_TRUE(movie);
        std::vector<std::string> forms{"farm", "farmPH", "farmLOC", "farmLOCPH"};
        if (e.dual)
            for (const char* f : {"farmDE", "farmFR", "farmNE"}) forms.push_back(f);
        const rt::Rect stage{0, 0, 760 * e.scale, 540 * e.scale};
        for (const auto& form : forms) {
            auto farm = movie->createClip(form);
            ASSERT_TRUE(farm) << form;
            for (int p = 1; p <= 27; ++p) {
                auto place = at(farm, "p" + std::to_string(p));
                ASSERT_TRUE(place) << form << ".p" << p;
                place->setScale(kLargest);
                const rt::Rect b = place->getBounds(farm.get());
                EXPECT_TRUE(holds(stage, b)) << e.file << ": " << form << ".p" << p << " reaches " << b.left()
                                             << ".." << b.right() << " x " << b.top() << ".." << b.bottom();
            }
        }
    }
}

// The pool sign: the smallest part of the pool screen that holds all six of
// its fields (the board they are written on), in the screen's coordinates.
rt::Rect poolSignOf(const rt::DisplayObjectPtr& farm) {
    rt::Rect fields;
    for (const char* f : {"pop_txt", "popNum_txt", "next_txt", "nextName_txt", "need_txt", "needNum_txt"})
        if (auto field = at(farm, f)) fields = fields.united(field->getBounds(farm.get()));
    rt::Rect sign;
    auto* screen = dynamic_cast<rt::Container*>(farm.get());
    if (!screen || fields.isEmpty()) return sign;
    for (const auto& child : screen->children()) {
        if (dynamic_cast<rt::TextField*>(child.get())) continue;
        const rt::Rect b = child->getBounds(farm.get());
        if (holds(b, fields) && (sign.isEmpty() || b.width * b.height < sign.width * sign.height)) sign = b;
    }
    return sign;
}

std::string describe(const rt::Rect& r) {
    return std::to_string(int(r.left())) + ".." + std::to_string(int(r.right())) + " x " +
           std::to_string(int(r.top())) + ".." + std::to_string(int(r.bottom()));
}

// The first pig's introduction, at every frame of its pop-in (the nest
// overshoots a little before it settles), lies wholly on the stage and
// leaves the pool sign whole, over every pool screen of its layout in every
// edition; on a phone it also keeps clear of the bar's place (its buttons
// come back there when the introduction ends; on a 1280 wide phone stage
// the bar stands 16 px higher), and its shorter box still holds each of its
// three texts in every language.
TEST_F(FarmArt, TheFirstPigsIntroductionLeavesThePoolSignAndTheBarClear) {
    std::vector<std::vector<std::string>> texts;  // per string file, the three steps' texts
    for (const char* file : {"hp.en.txt", "hp.mobile.txt", "hp.de.txt", "hp.es.txt", "hp.fr.txt", "hp.ne.txt"}) {
        const arttest::Strings s = arttest::withEnglishBelow(file);
        texts.push_back({arttest::filledText(s, "poolMsg1"), arttest::filledText(s, "poolMsg2"),
                         arttest::filledText(s, "poolMsg3", {"10"})});
    }
    for (const auto& e : kFarmEditions) {
        auto movie = loadFarm(e.file);
        ASSERT_TRUE(movie);
        const rt::Rect stage{0, 0, 760 * e.scale, 540 * e.scale};
        for (const bool phone : {false, true}) {
            std::vector<std::string> screens{phone ? "farmPH" : "farm", phone ? "farmLOCPH" : "farmLOC"};
            if (e.dual && !phone)
                for (const char* f : {"farmDE", "farmFR", "farmNE"}) screens.push_back(f);
            double barTop = stage.bottom();
            if (phone)
                for (const char* b : {"farm_uiLOCPH", "farm_uiFPH", "farm_uiFLOCPH"}) {
                    auto bar = movie->createClip(b);
                    ASSERT_TRUE(bar) << e.file << ": " << b;
                    barTop = std::min(barTop, bar->getBounds(bar.get()).top() - (e.scale > 1.2 ? 16 : 0));
                }
            for (const char* lang : {"", "de", "es", "fr", "ne"}) {
                const std::string name = std::string("poolMsgNest") + lang + (phone ? "PH" : "");
                auto nest = movie->createClip(name);
                ASSERT_TRUE(nest) << e.file << ": " << name;
                auto* clip = dynamic_cast<rt::MovieClip*>(nest.get());
                ASSERT_TRUE(clip) << name;
                for (int frame = 1; frame <= clip->totalFrames(); ++frame) {
                    clip->gotoAndStop(frame);
                    auto box = at(nest, "poolMsg_mc");
                    ASSERT_TRUE(box) << name << " at frame " << frame;
                    const rt::Rect b = box->getBounds(nest.get());
                    const std::string where = std::string(e.file) + ": " + name + " at frame " +
                                              std::to_string(frame) + " reaches " + describe(b);
                    EXPECT_TRUE(holds(stage, b)) << where;
                    EXPECT_LE(b.bottom(), barTop) << where << ", the bar's top is " << barTop;
                    for (const auto& form : screens) {
                        auto farm = movie->createClip(form);
                        ASSERT_TRUE(farm) << form;
                        const rt::Rect sign = poolSignOf(farm);
                        ASSERT_FALSE(sign.isEmpty()) << e.file << ": " << form << " has no sign";
                        EXPECT_TRUE(holds(stage, sign))
                            << e.file << ": " << form << "'s sign reaches " << describe(sign);
                        EXPECT_FALSE(b.intersects(sign))
                            << where << " over " << form << "'s sign at " << describe(sign);
                    }
                }
                auto body = at(nest, "poolMsg_mc.body_txt");
                auto* field = dynamic_cast<rt::TextField*>(body.get());
                ASSERT_TRUE(field) << name;
                for (const auto& steps : texts)
                    for (const std::string& text : steps) {
                        arttest::writeAsTheGame(*field, text);
                        EXPECT_EQ(arttest::overflow(*field), "") << e.file << ": " << name << ": \"" << text << "\"";
                    }
            }
        }
    }
}

// The drag limits a corner is taken at: the map's own (-945..230,
// -360..707), or in the flattened form the picture's (the view's size less
// the picture's up to 0, the lower limit winning).
enum class Limits { Map, Picture };

// A colour no drawing of the ground uses: what shows where nothing is drawn.
constexpr uint32_t kUncovered = 0xFF00FF;

// Draws the map at the four corners its drag limits allow into a view of the
// given rectangle (in the map holder's coordinates) over kUncovered, and
// names every corner where some of the view shows no ground ("" when the
// ground covers the view at all four). The flattened form's picture is as
// large as the ground's bounds and shows the ground from its top left.
std::string uncoveredAtCorners(rt::Runtime& runtime, rt::ArtMovie& movie, const rt::Rect& view, Limits limits) {
    std::string failures;
    const int vw = static_cast<int>(view.width), vh = static_cast<int>(view.height);
    for (int corner = 0; corner < 4; ++corner) {
        auto map = movie.createClip("birdseye");
        auto ground = at(map, "ground_mc");
        if (!ground) return "no ground_mc";
        const rt::Rect g = ground->getBounds(map.get());
        const bool right = corner & 1, bottom = corner & 2;
        double mx = 0, my = 0;  // the map's position in the view's holder
        if (limits == Limits::Picture) {
            const double w = std::ceil(g.width), h = std::ceil(g.height);
            const double px = right ? view.width - w : std::max(view.width - w, 0.0);
            const double py = bottom ? view.height - h : std::max(view.height - h, 0.0);
            mx = view.x + px - g.x;
            my = view.y + py - g.y;
        } else {
            mx = right ? farmart::kDragMinX : farmart::kDragMaxX;
            my = bottom ? farmart::kDragMinY : farmart::kDragMaxY;
        }
        ArtScreen screen(runtime, vw, vh, kUncovered);
        screen.add(map, mx - view.x, my - view.y);
        rt::PixelBuffer& px = screen.draw();
        int bare = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < vh; ++y)
            for (int x = 0; x < vw; ++x)
                if ((px.getPixel(x, y) & 0xFFFFFF) == kUncovered) {
                    if (!bare++) firstX = x, firstY = y;
                }
        if (bare)
            failures += std::string(bottom ? "bottom" : "top") + (right ? "-right" : "-left") + ": " +
                        std::to_string(bare) + " pixels show no ground (the first at " + std::to_string(firstX) +
                        ", " + std::to_string(firstY) + "); ";
    }
    return failures;
}

// The views the flattened village is seen through, by device: the phones'
// and tablets' 760 x 540 stage (the letterbox bars beside it hide the
// rest), the dual-screen device's whole 1024 x 912 stage, and the large
// edition's stages.
struct FlatView {
    const char* file;
    int w, h;
};
constexpr FlatView kFlatViews[] = {{"wallow.reel", 760, 540},
                                   {"wallow_Bipane.reel", 1024, 912},
                                   {"wallow_LRG.reel", 1024, 728},
                                   {"wallow_LRG.reel", 1280, 752}};

TEST_F(FarmArt, TheFlattenedPictureShowsGroundOverTheWholeDeviceAtEveryDragLimit) {
    for (const auto& f : kFlatViews) {
        auto movie = loadFarm(f.file);
        ASSERT_TRUE(movie);
        EXPECT_EQ(uncoveredAtCorners(runtime, *movie, {0, 0, static_cast<double>(f.w), static_cast<double>(f.h)},
                                     Limits::Picture),
                  "")
            << f.file << " seen " << f.w << " x " << f.h;
        // Centring any holder puts the picture inside its limits too, so the
        // village opens with the screen covered and the first drag does not
        // jump.
        auto map = movie->createClip("birdseye");
        const rt::Rect g = at(map, "ground_mc")->getBounds(map.get());
        std::vector<std::string> holders{"base_mc"};
        for (int n = 1; n <= farmart::kFeatureCount; ++n) holders.push_back("n" + std::to_string(n) + "_mc");
        for (const auto& h : holders) {
            auto holder = at(map, h);
            ASSERT_TRUE(holder) << h;
            const double px = g.x + farmart::kCentreX - holder->x(), py = g.y + farmart::kCentreY - holder->y();
            EXPECT_TRUE(px <= 0 && px >= f.w - std::ceil(g.width)) << f.file << ": " << h << " x " << px;
            EXPECT_TRUE(py <= 0 && py >= f.h - std::ceil(g.height)) << f.file << ": " << h << " y " << py;
        }
    }
}

TEST_F(FarmArt, TheGroundCoversEveryPositionTheDragLimitsAllow) {
    for (const auto& e : kFarmEditions) {
        auto movie = loadFarm(e.file);
        ASSERT_TRUE(movie);
        auto map = movie->createClip("birdseye");
        ASSERT_TRUE(map);
        auto ground = at(map, "ground_mc");
        ASSERT_TRUE(ground);
        const rt::Rect g = ground->getBounds(map.get());
        const rt::Rect v = viewOf(e);
        // The map at x in [-945, 230] shows its own x from v.left - 230 to
        // v.right + 945 (and the same for y).
        EXPECT_LE(g.left(), v.left() - farmart::kDragMaxX) << e.file;
        EXPECT_GE(g.right(), v.right() - farmart::kDragMinX) << e.file;
        EXPECT_LE(g.top(), v.top() - farmart::kDragMaxY) << e.file;
        EXPECT_GE(g.bottom(), v.bottom() - farmart::kDragMinY) << e.file;
        EXPECT_EQ(uncoveredAtCorners(runtime, *movie, {v.x, v.y, v.width, v.height}, Limits::Map), "") << e.file;
        // Centring any feature holder or the pool leaves the map inside the
        // drag limits, so the first drag does not jump.
        std::vector<std::string> holders{"base_mc"};
        for (int n = 1; n <= farmart::kFeatureCount; ++n) holders.push_back("n" + std::to_string(n) + "_mc");
        for (const auto& h : holders) {
            auto holder = at(map, h);
            ASSERT_TRUE(holder) << h;
            const double mx = farmart::kCentreX - holder->x(), my = farmart::kCentreY - holder->y();
            EXPECT_TRUE(mx >= farmart::kDragMinX && mx <= farmart::kDragMaxX) << e.file << ": " << h << " x " << mx;
            EXPECT_TRUE(my >= farmart::kDragMinY && my <= farmart::kDragMaxY) << e.file << ": " << h << " y " << my;
        }
        // The overlay's holders lie where the map's do.
        auto overlay = movie->createClip("birdseyeN");
        ASSERT_TRUE(overlay);
        for (int n = 1; n <= farmart::kFeatureCount; ++n) {
            const std::string h = "n" + std::to_string(n) + "_mc";
            EXPECT_NEAR(at(overlay, h)->x(), at(map, h)->x(), 0.01) << h;
            EXPECT_NEAR(at(overlay, h)->y(), at(map, h)->y(), 0.01) << h;
        }
    }
}

// ---------------------------------------------------------------- the roads' ends
// The village's roads (760 units): three across at y -110, 262 and 610, solid
// from x -110 to 1270, two down at x 268 and 888, solid from y -550 to 730.
// Past those ends each road runs on into the grass and fades away.
struct RoadEnd {
    bool across;  // the road runs along x
    double at;    // where its solid stretch ends, along the road
    int out;      // +1 or -1: the way out of the village
    double road;  // the road's centre, across it
};
constexpr RoadEnd kRoadEnds[] = {{true, -110, -1, -110}, {true, -110, -1, 262}, {true, -110, -1, 610},
                                 {true, 1270, 1, -110},  {true, 1270, 1, 262},  {true, 1270, 1, 610},
                                 {false, -550, -1, 268}, {false, -550, -1, 888}, {false, 730, 1, 268},
                                 {false, 730, 1, 888}};
constexpr double kRoadHalf = 17;      // the road's half width, its edge included
constexpr double kRoadDashHalf = 2.5;  // the dashed centre line's rows (and their smoothing)

int channelStep(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

// Where a road leaves the village its colour carries on unchanged up to the
// fade's start and then thins away: on every line along the road (but its
// dashed centre), its edges included, the solid stretch keeps one colour up
// to the end, and from 60 pixels inside to 60 pixels out into the fade no
// pixel differs from its neighbour by more than the fade's own gradual
// change. Only the grass and the roads are drawn.
TEST_F(FarmArt, ARoadRunsOnIntoItsFadingEndWithoutAStepInColour) {
    for (const auto& e : kFarmEditions) {
        auto movie = loadFarm(e.file);
        ASSERT_TRUE(movie);
        auto map = movie->createClip("birdseye");
        ASSERT_TRUE(map);
        for (const auto& c : dynamic_cast<rt::Container*>(map.get())->children()) c->setVisible(c->name() == "ground_mc");
        auto ground = at(map, "ground_mc");
        ASSERT_TRUE(ground);
        int roads = 0;
        for (const auto& c : dynamic_cast<rt::Container*>(ground.get())->children()) {
            const bool road = c->name().rfind("road", 0) == 0;
            roads += road;
            c->setVisible(road || c->name() == "grass_mc");
        }
        ASSERT_GT(roads, 0) << e.file << ": the ground names its roads";
        for (const auto& j : kRoadEnds) {
            SCOPED_TRACE(std::string(e.file) + (j.across ? " across road at y " : " down road at x ") +
                         std::to_string(int(j.road)) + ", its end at " + std::to_string(int(j.at)));
            // The end in the middle of the edition's stage (whose size sets
            // how finely the drawings are rasterised), looked at 60 pixels
            // each way.
            constexpr int kHalf = 60;
            const rt::Rect view = viewOf(e);
            const int cx = static_cast<int>(view.width) / 2, cy = static_cast<int>(view.height) / 2;
            const double ju = j.at * e.scale, jv = j.road * e.scale;
            ArtScreen screen(runtime, static_cast<int>(view.width), static_cast<int>(view.height), kUncovered);
            screen.add(map, cx - (j.across ? ju : jv), cy - (j.across ? jv : ju));
            rt::PixelBuffer& px = screen.draw();
            // u pixels along the road (outward from the end), v across it.
            auto colour = [&](int u, int v) {
                const int x = cx + (j.across ? u * j.out : v), y = cy + (j.across ? v : u * j.out);
                return px.getPixel(x, y) & 0xFFFFFF;
            };
            // Every line the road covers whole (the grass beside it has its
            // mown stripes).
            const int half = static_cast<int>(std::floor(kRoadHalf * e.scale)) - 1;
            const int dash = static_cast<int>(std::ceil(kRoadDashHalf * e.scale));
            int worstStep = 0, worstU = 0, worstV = 0, mismatches = 0;
            std::string firstMismatch;
            for (int v = -half; v <= half; ++v) {
                if (std::abs(v) <= dash) continue;
                const uint32_t road = colour(-kHalf, v);
                for (int u = -kHalf; u <= -1; ++u)
                    if (colour(u, v) != road && !mismatches++) {
                        char b[96];
                        std::snprintf(b, sizeof b, "%06X against %06X at %d along, %d across", colour(u, v), road,
                                      u, v);
                        firstMismatch = b;
                    }
                for (int u = -kHalf; u < kHalf; ++u) {
                    const int step = channelStep(colour(u, v), colour(u + 1, v));
                    if (step > worstStep) worstStep = step, worstU = u, worstV = v;
                }
            }
            EXPECT_EQ(mismatches, 0) << "the solid road changes colour before its fade: " << firstMismatch;
            EXPECT_LE(worstStep, 2) << "a step of " << worstStep << " between " << worstU << " and " << worstU + 1
                                    << " pixels past the end, " << worstV << " across";
        }
    }
}

// The holder a place's walker paths go into, and its drawn walkway.
struct WalkHolder {
    rt::DisplayObjectPtr owner;  // keeps the instance alive
    rt::DisplayObjectPtr holder;
    rt::DisplayObjectPtr walkway;
};

WalkHolder holderOf(const rt::ArtMovie& movie, int place) {
    WalkHolder w;
    if (place == 0) {
        w.owner = movie.createClip("birdseye");
        w.holder = at(w.owner, "base_mc");
    } else {
        w.owner = movie.createClip("farm_f" + std::to_string(place));
        w.holder = at(w.owner, "a_mc");
    }
    w.walkway = at(w.holder, "walk_mc");
    return w;
}

TEST_F(FarmArt, PathsStayOnTheirWalkwaysAndTurnWithTheirTravel) {
    for (const auto& e : kFarmEditions) {
        auto movie = loadFarm(e.file);
        ASSERT_TRUE(movie);
        for (int place = 0; place <= farmart::kFeatureCount; ++place) {
            WalkHolder w = holderOf(*movie, place);
            ASSERT_TRUE(w.walkway) << e.file << ": place " << place << " has no walk_mc";
            auto* box = dynamic_cast<rt::Container*>(w.holder.get());
            ASSERT_TRUE(box);
            for (int k = 1; k <= 4; ++k) {
                const std::string name = "w" + std::to_string(place) + "_" + std::to_string(k);
                auto clip = movie->createClip(name);
                ASSERT_TRUE(clip) << name;
                box->addChild(clip);
                auto obj = at(clip, "obj");
                ASSERT_TRUE(obj) << name;
                const int frames = clip->totalFrames();
                EXPECT_GT(frames, 48) << name << ": a walk of two seconds at least";
                std::vector<rt::Point> pos;
                std::vector<double> rot;
                int off = 0;
                for (int f = 1; f <= frames; ++f) {
                    clip->gotoAndStop(f);
                    pos.push_back({obj->x(), obj->y()});
                    rot.push_back(obj->rotation());
                    const rt::Point s = clip->localToGlobal({obj->x(), obj->y()});
                    if (!w.walkway->hitTestPoint(s.x, s.y, true)) ++off;
                    EXPECT_TRUE(rot.back() >= -180 && rot.back() <= 180) << name << " frame " << f;
                }
                EXPECT_EQ(off, 0) << e.file << ": " << name << ": " << off << " of " << frames << " frames off the walkway";
                // The heading is the travel's: compare with the move over the
                // next few frames wherever the pig actually moves.
                int wrong = 0, judged = 0;
                for (size_t f = 0; f + 2 < pos.size(); ++f) {
                    const double dx = pos[f + 2].x - pos[f].x, dy = pos[f + 2].y - pos[f].y;
                    if (std::hypot(dx, dy) < 1.5 * e.scale) continue;
                    ++judged;
                    double d = std::atan2(dy, dx) * 180 / M_PI - rot[f + 1];
                    while (d > 180) d -= 360;
                    while (d < -180) d += 360;
                    if (std::abs(d) > 30) ++wrong;
                }
                EXPECT_GT(judged, frames / 2) << name;
                EXPECT_EQ(wrong, 0) << e.file << ": " << name << ": " << wrong << " frames turned away from the travel";
                box->removeChild(clip.get());
            }
        }
    }
}

TEST_F(FarmArt, SixteenWalkCyclesOfOneLengthAndTheHeadingSectors) {
    auto movie = loadFarm("wallow.reel");
    ASSERT_TRUE(movie);
    const int frames = movie->describe("aa")->frames;
    EXPECT_GT(frames, 1);
    for (const char* s : farmart::kWalkSprites) EXPECT_EQ(movie->describe(s)->frames, frames) << s;
    const std::pair<double, const char*> cases[] = {{90, "ee"}, {95, "dd"},   {-90, "mm"}, {180, "aa"},
                                                    {0, "ii"},  {-180, "aa"}, {157, "aa"}, {156.9, "bb"},
                                                    {23, "hh"}, {-23, "ii"},  {NAN, "aa"}, {-157, "pp"}};
    for (const auto& [heading, sprite] : cases) EXPECT_STREQ(farmart::walkSpriteFor(heading), sprite) << heading;
    // Each cycle faces its sector's heading: its eyes (the darkest pixels)
    // sit ahead of the middle of its body along the heading, and the pig
    // walking up the screen shows the back of its head, no eyes.
    const std::pair<const char*, double> facing[] = {{"ii", 0},    {"ee", 90}, {"aa", 180},
                                                     {"hh", 39},   {"bb", 141}, {"jj", -39},
                                                     {"pp", -141}, {"mm", -90}};
    for (const auto& [sprite, heading] : facing) {
        ArtScreen screen(runtime, 80, 80, 0x4C9A2A);
        ASSERT_TRUE(screen.place(*movie, sprite, 40, 40, 1.0)) << sprite;
        rt::PixelBuffer& px = screen.draw();
        double bx = 0, by = 0, bn = 0, ex = 0, ey = 0, en = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x) {
                const uint32_t p = px.getPixel(x, y);
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                if (r > 200 && g > 200 && b > 200) bx += x, by += y, ++bn;
                if (r < 70 && g < 60 && b < 60) ex += x, ey += y, ++en;
            }
        ASSERT_GT(bn, 50) << sprite;
        if (heading == -90) {
            EXPECT_EQ(en, 0) << sprite << " walks away: no eyes";
            continue;
        }
        ASSERT_GT(en, 0) << sprite;
        const double dx = ex / en - bx / bn, dy = ey / en - by / bn;
        const double a = heading * M_PI / 180;
        EXPECT_GT(dx * std::cos(a) + dy * std::sin(a), 1.0) << sprite << " looks " << dx << ", " << dy;
    }
}

TEST_F(FarmArt, EveryFeatureHasItsPlacesSiteAndAnEmitterRightOfAndBelowItsOrigin) {
    for (const auto& e : kFarmEditions) {
        auto movie = loadFarm(e.file);
        ASSERT_TRUE(movie);
        EXPECT_FALSE(movie->hasDefinition("burst")) << "a burst would replace the spark fountain";
        for (int n = 1; n <= farmart::kFeatureCount; ++n) {
            auto f = movie->createClip("farm_f" + std::to_string(n));
            ASSERT_TRUE(f);
            auto prts = at(f, "a_mc.prts_mc");
            auto emitter = at(f, "a_mc.prts_mc.emitter_mc");
            ASSERT_TRUE(prts && emitter) << n;
            EXPECT_EQ(emitter->x(), 0);
            EXPECT_EQ(emitter->y(), 0);
            const rt::Rect b = emitter->getBounds(prts.get());
            EXPECT_GE(b.left(), 0) << n;
            EXPECT_GE(b.top(), 0) << n;
            EXPECT_GT(b.width, 10) << n;
            EXPECT_GT(b.height, 2) << n;
            // The site and the built feature stand on one spot.
            const rt::Rect built = at(f, "a_mc")->getBounds(f.get()), site = at(f, "uc_mc")->getBounds(f.get());
            EXPECT_LT(std::abs((built.left() + built.right()) - (site.left() + site.right())) / 2, 60 * e.scale) << n;
        }
    }
}

TEST_F(FarmArt, NoDrawingCarriesWords) {
    // Every drawing of the village and the pool comes from render.py; none
    // holds an SVG text element, so the language forms show no English.
    const std::filesystem::path dir = std::string(HOGPILE_BINARY_DIR) + "/art/farm";
    int drawings = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".svg") continue;
        ++drawings;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.find("<text"), std::string::npos) << entry.path();
    }
    EXPECT_GT(drawings, 100);
}

// Every keyed field of the farm art, written with its key's text from every
// string file as the game writes it ("{0}" and "{1}" as three digits), fits
// its box; a field keyed with a feature's name holds every feature's name,
// as the pool's sign and the feature dialogs show whichever comes next.
TEST_F(FarmArt, EveryKeyedFieldHoldsItsTextInEveryLanguage) {
    std::map<std::string, std::map<std::string, std::string>> files;  // file -> registration key -> text
    std::map<std::string, std::vector<std::string>> featureNames;      // file -> every feature's name
    for (const char* file : {"hp.en.txt", "hp.mobile.txt", "hp.de.txt", "hp.es.txt", "hp.fr.txt", "hp.ne.txt"}) {
        const arttest::Strings s = arttest::withEnglishBelow(file);
        for (const auto& [k, v] : s) {
            std::string key = "IDS_";
            for (char c : k) key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            files[file][key] = arttest::filledText(s, k, {"100", "100"});
            if (k.rfind("featureName", 0) == 0) featureNames[file].push_back(v);
        }
    }
    for (const FarmEdition& e : kFarmEditions) {
        auto movie = loadFarm(e.file);
        ASSERT_TRUE(movie);
        for (const std::string& name : movie->definitionNames()) {
            auto info = movie->describe(name);
            if (!info || info->kind != rt::art::SymbolKind::Clip) continue;
            auto instance = movie->create(name);
            std::vector<std::pair<std::string, rt::TextField*>> fields;
            mainart::collectTextFields(instance, "", fields);
            for (const auto& [path, field] : fields) {
                const std::string key = rt::artTextKey(*field);
                if (key.empty()) continue;
                for (const auto& [file, texts] : files) {
                    std::vector<std::string> writes;
                    if (key.rfind("IDS_FEATURENAME", 0) == 0) writes = featureNames.at(file);
                    else if (auto it = texts.find(key); it != texts.end()) writes.push_back(it->second);
                    for (const std::string& text : writes) {
                        arttest::writeAsTheGame(*field, text);
                        EXPECT_EQ(arttest::overflow(*field), "")
                            << e.file << ": " << name << "." << path << " (" << key << "): \"" << text << "\" (" << file << ")";
                    }
                }
            }
        }
    }
}

TEST_F(FarmArt, CreatingByNameRegistersTheFarmsTablesAndKeysAndChangesNoText) {
    auto movie = loadFarm("wallow.reel");
    ASSERT_TRUE(movie);
    rt::StringTableComponent component;
    mainart::MainArtFactory factory = farmart::makeFarmArtFactory(movie, component);
    ASSERT_TRUE(factory.create("FarmArtRoot"));
    EXPECT_EQ(component.defaultLanguage(), "en");
    EXPECT_FALSE(component.automaticReplacement());
    const std::map<std::string, std::string> paths = {
        {"de", "de/wallow_LRG_de.xml"}, {"en", "en/wallow_LRG_en.xml"}, {"es", "es/wallow_LRG_es.xml"},
        {"fr", "fr/wallow_LRG_fr.xml"}, {"nl", "nl/wallow_LRG_nl.xml"}};
    EXPECT_EQ(component.tablePaths(), paths);
    // The ninth feature's phone form registers the name's key on its header.
    auto fd9 = factory.create("fd9PH");
    ASSERT_TRUE(fd9);
    auto keyOf = [&](const std::string& path) {
        auto field = at(fd9, path);
        for (const auto& r : component.registrations())
            if (field && r.field.lock().get() == static_cast<void*>(field.get())) return r.key;
        return std::string("(none)");
    };
    EXPECT_EQ(keyOf("hdr_txt"), "IDS_FEATURENAME8");
    EXPECT_EQ(keyOf("body_txt"), "IDS_FEATURETEXT8");
    auto body = std::dynamic_pointer_cast<rt::TextField>(at(fd9, "body_txt"));
    ASSERT_TRUE(body);
    EXPECT_NE(body->text().find("More snacks? Yes, more snacks!"), std::string::npos) << body->text();
    // A name the farm art lacks is null; the main art's names are not here.
    testsupport::LogCapture log;
    EXPECT_FALSE(factory.create("winnerNest"));
    EXPECT_EQ(log.count("Farm art: no symbol \"winnerNest\""), 1);
}

// ---------------------------------------------------------------- shots

class FarmArtShots : public FarmArt {
protected:
    void SetUp() override {
        const char* dir = std::getenv("HOGPILE_ART_SHOTS");
        if (!dir) GTEST_SKIP() << "HOGPILE_ART_SHOTS is not set";
        out_ = dir;
        std::filesystem::create_directories(out_);
    }
    void save(rt::PixelBuffer& pixels, const std::string& name) {
        ASSERT_TRUE(pixels.savePng(out_ + "/" + name)) << name;
    }
    std::string out_;
};

void setColour(const rt::DisplayObjectPtr& o, const std::optional<rt::ColorTransform>& t) {
    if (o && t) o->setColorTransform(*t);
}

// As the game shows a button at rest: only its "nor" state, at any depth.
void restButtons(const rt::DisplayObjectPtr& o) {
    auto* box = dynamic_cast<rt::Container*>(o.get());
    if (!box) return;
    if (box->getChildByName("nor") && box->getChildByName("dis")) {
        for (const char* state : farmart::kButtonStates) {
            auto look = box->getChildByName(state);
            if (look) look->setVisible(std::string(state) == "nor");
        }
    }
    for (const auto& c : box->children()) restButtons(c);
}

// The standing places of a holder in the colours the game gives them.
void tintPlaces(const rt::DisplayObjectPtr& holder, int seed) {
    auto* box = dynamic_cast<rt::Container*>(holder.get());
    if (!box) return;
    for (int p = 1; p <= 33; ++p)
        if (auto place = box->getChildByName("p" + std::to_string(p)))
            setColour(at(place, "pig_mc"), farm::getBaseColor((p * 3 + seed) % 8));
}

TEST_F(FarmArtShots, TheMapWithEveryFeatureAndTheFortyEightPathsTraced) {
    for (const auto& e : kFarmEditions) {
        auto movie = loadFarm(e.file);
        ASSERT_TRUE(movie);
        auto map = movie->createClip("birdseye");
        const double s = 0.42;
        const int w = static_cast<int>(1750 * e.scale * s), h = static_cast<int>(1500 * e.scale * s);
        ArtScreen screen(runtime, w, h, 0x2F6B1A);
        map->setScale(s);
        screen.add(map, 300 * e.scale * s, 620 * e.scale * s);
        auto* m = dynamic_cast<rt::Container*>(map.get());
        for (int n = 1; n <= farmart::kFeatureCount; ++n) {
            auto f = movie->createClip("farm_f" + std::to_string(n));
            at(f, "uc_mc")->setVisible(false);
            tintPlaces(at(f, "a_mc"), n);
            dynamic_cast<rt::Container*>(at(map, "n" + std::to_string(n) + "_mc").get())->addChild(f);
        }
        tintPlaces(at(map, "base_mc"), 0);
        const uint32_t colours[4] = {0xFF2D2D, 0xFFE03A, 0x35D0FF, 0xFFFFFF};
        for (int place = 0; place <= farmart::kFeatureCount; ++place) {
            rt::DisplayObjectPtr holder = place == 0 ? at(map, "base_mc")
                                                     : at(map, "n" + std::to_string(place) + "_mc");
            for (int k = 1; k <= 4; ++k) {
                auto clip = movie->createClip("w" + std::to_string(place) + "_" + std::to_string(k));
                auto obj = at(clip, "obj");
                auto trace = std::make_shared<rt::Sprite>();
                trace->graphics().lineStyle(1.2 / s, colours[k - 1]);
                for (int f = 1; f <= clip->totalFrames(); ++f) {
                    clip->gotoAndStop(f);
                    if (f == 1) trace->graphics().moveTo(obj->x(), obj->y());
                    else trace->graphics().lineTo(obj->x(), obj->y());
                }
                trace->setX(holder->x());
                trace->setY(holder->y());
                m->addChild(trace);
            }
        }
        save(screen.draw(), std::string("farm_paths_") + e.file + ".png");
        (void)m;
    }
}

TEST_F(FarmArtShots, PoolPlacesInEightColoursByThreeSpotSets) {
    auto movie = loadFarm("wallow.reel");
    ASSERT_TRUE(movie);
    ArtScreen screen(runtime, 8 * 90 + 20, 3 * 90 + 20, 0x8B5E3C);
    for (int colour = 0; colour < 8; ++colour) {
        for (int spots = 0; spots < 3; ++spots) {
            auto farm = movie->createClip("farm");
            auto place = at(farm, "p3");
            dynamic_cast<rt::Container*>(farm.get())->removeChild(place.get());
            setColour(at(place, "pig_mc"), farm::getBaseColor(colour));
            for (int k = 1; k <= 3; ++k) {
                auto layer = at(place, "sp_" + std::to_string(k));
                const bool shown = farm::hasSpots(colour) && k == spots + 1;
                layer->setVisible(shown);
                if (shown) setColour(layer, farm::getSpotColor(colour));
            }
            place->setScale(1.0);
            screen.add(place, 55 + colour * 90, 90 + spots * 90);
        }
    }
    save(screen.draw(), "farm_pool_places.png");
}

TEST_F(FarmArtShots, ThePoolAndTheVillageAsComposed) {
    for (const auto& e : kFarmEditions) {
        auto movie = loadFarm(e.file);
        ASSERT_TRUE(movie);
        for (const char* form : {"farm", "farmPH", "farmLOC"}) {
            ArtScreen screen(runtime, static_cast<int>(760 * e.scale), static_cast<int>(540 * e.scale), 0x000000);
            auto farm = movie->createClip(form);
            for (int p = 1; p <= 27; ++p) {
                auto place = at(farm, "p" + std::to_string(p));
                const int colour = (p * 5) % 8;
                setColour(at(place, "pig_mc"), farm::getBaseColor(colour));
                for (int k = 1; k <= 3; ++k) {
                    auto layer = at(place, "sp_" + std::to_string(k));
                    layer->setVisible(farm::hasSpots(colour) && k == p % 3 + 1);
                    setColour(layer, farm::getSpotColor(colour));
                }
                place->setScale(0.8 + 0.42 * ((p * 37) % 200) / 200.0);
            }
            at(farm, "body_txt")->setVisible(false);
            screen.add(farm);
            auto bar = movie->createClip(std::string(form) == "farmPH" ? "farm_uiFPH" : "farm_uiF");
            restButtons(bar);
            screen.add(bar);
            save(screen.draw(), std::string("farm_") + form + "_" + e.file + ".png");
        }
        {
            // The empty farm: no pig, the message on the mud.
            ArtScreen screen(runtime, static_cast<int>(760 * e.scale), static_cast<int>(540 * e.scale), 0x000000);
            auto farm = movie->createClip("farm");
            for (int p = 1; p <= 27; ++p) at(farm, "p" + std::to_string(p))->setVisible(false);
            screen.add(farm);
            auto bar = movie->createClip("farm_uiF");
            restButtons(bar);
            screen.add(bar);
            save(screen.draw(), std::string("farm_empty_") + e.file + ".png");
        }
        ArtScreen screen(runtime, static_cast<int>(760 * e.scale), static_cast<int>(540 * e.scale), 0x000000);
        auto map = movie->createClip("birdseye");
        for (int n = 1; n <= 6; ++n) {
            auto f = movie->createClip("farm_f" + std::to_string(n));
            at(f, n < 6 ? "uc_mc" : "a_mc")->setVisible(false);
            tintPlaces(at(f, "a_mc"), n);
            dynamic_cast<rt::Container*>(at(map, "n" + std::to_string(n) + "_mc").get())->addChild(f);
        }
        auto centre = at(map, "n5_mc");
        screen.add(map, farmart::kCentreX - centre->x(), farmart::kCentreY - centre->y());
        tintPlaces(at(map, "base_mc"), 0);
        screen.add(movie->createClip("birdseyeHdr"));
        auto bar = movie->createClip("farm_uiF");
        restButtons(bar);
        screen.add(bar);
        save(screen.draw(), std::string("village_") + e.file + ".png");
    }
}

}  // namespace

namespace {

TEST_F(FarmArtShots, TheSixteenWalkCyclesFrameByFrame) {
    auto movie = loadFarm("wallow.reel");
    ASSERT_TRUE(movie);
    const int frames = movie->describe("aa")->frames;
    const double s = 3.0;
    ArtScreen screen(runtime, static_cast<int>(frames * 60 * s), static_cast<int>(16 * 52 * s), 0x4C9A2A);
    for (int i = 0; i < 16; ++i)
        for (int f = 1; f <= frames; ++f) {
            auto clip = movie->createClip(farmart::kWalkSprites[i]);
            clip->gotoAndStop(f);
            clip->setScale(s);
            screen.add(clip, (f - 0.5) * 60 * s, (i + 0.55) * 52 * s);
        }
    save(screen.draw(), "farm_walk_cycles.png");
}

}  // namespace
