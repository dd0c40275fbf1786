// The pig's layer clips as the main art build draws them, in every
// edition: the layers of a size share their frames and labels, and a pig
// that grows into the next size class looks as it did: the new drawings
// at their first stage's scales cover what the old ones covered at full
// size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "art/ArtScreen.h"
#include "art/BuiltEdition.h"
#include "art/DressedVendor.h"
#include "art/PlayGeometry.h"
#include "farm/pig/PigGrowth.h"
#include "farm/pig/PigLook.h"
#include "farm/pig/PigScale.h"
#include "farm/pig/VendorLook.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"

namespace {

std::map<std::string, int> labelFrames(const rt::ArtSymbolInfo& info) {
    std::map<std::string, int> frames;
    for (const auto& l : info.labels) frames[l.name] = l.frame;
    return frames;
}

// The bounds of a layer in its holder, at the given scales and height.
rt::Rect layerBounds(const rt::ArtMovie& movie, const std::string& name, double sx, double sy, double y) {
    auto holder = std::make_shared<rt::Sprite>();
    auto clip = movie.createClip(name);
    EXPECT_TRUE(clip) << name;
    if (!clip) return {};
    clip->setScaleX(sx);
    clip->setScaleY(sy);
    clip->setY(y);
    holder->addChild(clip);
    const rt::Rect r = clip->getBounds(holder.get());
    EXPECT_FALSE(r.isEmpty()) << name << " shows nothing";
    return r;
}

void expectSameRect(const rt::Rect& a, const rt::Rect& b, double tolerance, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.width, b.width, tolerance) << what;
    EXPECT_NEAR(a.height, b.height, tolerance) << what;
}


// A pig as the game builds it: the root with the layers of a size, colour
// and spot set in its holder, coloured, each layer at the given label and
// at the scales of the stage (the code's growth scales).
// With headOnly, only the head, its spots and the face: the portrait.
rt::MovieClipPtr buildPig(const rt::ArtMovie& movie, int sizeClass, int colour, int spotSet, int stage,
                          const std::string& label = "Idle", bool headOnly = false) {
    auto root = movie.createClip("pig");
    if (!root) return nullptr;
    auto holder = std::dynamic_pointer_cast<rt::Container>(root->getChildByName("posPig_mc"));
    if (!holder) return root;
    for (const auto& layer : farm::pigLayerClips(sizeClass, colour, spotSet)) {
        auto clip = movie.createClip(layer.name);
        if (!clip) continue;
        clip->gotoAndStop(label);
        const bool head = layer.layer == farm::PigLayer::head || layer.layer == farm::PigLayer::headSpots ||
                          layer.layer == farm::PigLayer::face;
        if (headOnly && !head) continue;
        clip->setScaleX(head ? farm::getHeadScaleX(stage) : farm::getBodyScaleX(stage));
        clip->setScaleY(head ? farm::getHeadScaleY(stage) : farm::getBodyScaleY(stage));
        if (head) clip->setY(farm::getHeadOffset(stage));
        if (layer.layer == farm::PigLayer::body || layer.layer == farm::PigLayer::head)
            clip->setColorTransform(farm::getBaseColor(colour));
        if (layer.layer == farm::PigLayer::bodySpots || layer.layer == farm::PigLayer::headSpots) {
            clip->setBlendMode(rt::BlendMode::Multiply);
            if (auto spot = farm::getSpotColor(colour)) clip->setColorTransform(*spot);
        }
        holder->addChild(clip);
    }
    return root;
}

std::string shotsDir() {
    const char* dir = std::getenv("HOGPILE_ART_SHOTS");
    return dir ? dir : "";
}

// The last stage of a size class: the drawing at its full size.
int lastStageOf(int sizeClass) {
    return sizeClass >= farm::MAXPIGSIZE ? 165 : farm::firstStageOf(sizeClass + 1) - 1;
}

class PigArt : public ::testing::Test {
protected:
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
};

TEST_F(PigArt, TheLayersOfASizeShareTheirFramesAndLabels) {
    for (const auto& edition : kBuiltEditions) {
        auto movie = loadBuiltEdition(edition.file);
        ASSERT_TRUE(movie);
        for (int s = 1; s <= 7; ++s) {
            const std::string n = std::to_string(s);
            const std::vector<std::string> body = {"b" + n, "sb" + n + "_1", "sb" + n + "_2", "sb" + n + "_3"};
            const std::vector<std::string> head = {"h" + n, "sh" + n + "_1", "sh" + n + "_2", "sh" + n + "_3", "f" + n};
            auto first = movie->describe("b" + n);
            ASSERT_TRUE(first) << edition.file << " b" << n;
            const auto shared = labelFrames(*first);
            for (const auto* group : {&body, &head}) {
                auto lead = movie->describe(group->front());
                ASSERT_TRUE(lead) << group->front();
                const auto leadFrames = labelFrames(*lead);
                for (const std::string& layer : *group) {
                    SCOPED_TRACE(std::string(edition.file) + " " + layer);
                    auto info = movie->describe(layer);
                    ASSERT_TRUE(info);
                    EXPECT_EQ(info->frames, first->frames) << "every layer of a size is as long";
                    const auto frames = labelFrames(*info);
                    for (const auto& [label, frame] : leadFrames) {
                        if (frames.count(label)) {
                            EXPECT_EQ(frames.at(label), frame) << label;
                        } else {
                            ADD_FAILURE() << "no " << label << " where " << group->front() << " has it";
                        }
                    }
                    for (const char* label : {"Idle", "rTumA", "rTumE", "mPointA", "mPointE", "yawnA", "yawnE",
                                              "enterA", "enterE", "exitA", "exitE"}) {
                        ASSERT_TRUE(frames.count(label)) << label;
                        EXPECT_EQ(frames.at(label), shared.at(label)) << label << " as on the body";
                    }
                }
            }
        }
    }
}

// The code's head offsets are numbers in the layers' own coordinates, so a
// class change must match with them in every edition, the larger ones too.
TEST_F(PigArt, GrowingIntoTheNextSizeDoesNotJump) {
  for (const auto& edition : kBuiltEditions) {
    SCOPED_TRACE(edition.file);
    auto movie = loadBuiltEdition(edition.file);
    ASSERT_TRUE(movie);
    for (int k = 1; k <= farm::MAXPIGSIZE; ++k) {
        const int stage = farm::firstStageOf(k);
        const std::string before = std::to_string(farm::pigArtNumber(k - 1));
        const std::string after = std::to_string(farm::pigArtNumber(k));
        SCOPED_TRACE("into class " + std::to_string(k) + " at stage " + std::to_string(stage));
        // The last stage before is the old class at full size: scale 1, no offset.
        ASSERT_DOUBLE_EQ(farm::getBodyScaleY(stage - 1), 1);
        for (const std::string layer : {"h", "f", "sh"}) {
            const std::string suffix = layer == "sh" ? "_2" : "";
            expectSameRect(layerBounds(*movie, layer + after + suffix, farm::getHeadScaleX(stage),
                                       farm::getHeadScaleY(stage), farm::getHeadOffset(stage)),
                           layerBounds(*movie, layer + before + suffix, 1, 1, 0), 0.5, layer);
        }
        for (const std::string layer : {"b", "sb"}) {
            const std::string suffix = layer == "sb" ? "_3" : "";
            expectSameRect(layerBounds(*movie, layer + after + suffix, farm::getBodyScaleX(stage),
                                       farm::getBodyScaleY(stage), 0),
                           layerBounds(*movie, layer + before + suffix, 1, 1, 0), 0.5, layer);
        }
    }
  }
}

// The labels of a clip instance, name to frame, in timeline order.
std::vector<std::pair<std::string, int>> labelsOf(const rt::MovieClip& clip) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& l : clip.currentLabels()) out.push_back({l.name, l.frame});
    return out;
}

rt::MovieClipPtr moveOf(const rt::MovieClipPtr& flight) {
    return flight ? std::dynamic_pointer_cast<rt::MovieClip>(flight->getChildByName("sMove_mc")) : nullptr;
}

// Where the snack pictures are in the flight's coordinates at a frame.
rt::Point snackAt(const rt::MovieClipPtr& flight, int frame) {
    auto move = moveOf(flight);
    move->gotoAndStop(frame);
    auto holder = move->getChildByName("snackObj_mc");
    EXPECT_TRUE(holder);
    if (!holder) return {};
    return {move->x() + holder->x(), move->y() + holder->y()};
}

// The lowest point a mask shows above the mouth (its first drawing; a
// mouth mask's second shows what lies beside the mouth's column), in the
// flight's coordinates, with the mask's holder scaled and moved as the
// code does for a stage.
double lipOf(const rt::ArtMovie& movie, const std::string& mask, double holderY, double sy, double dy) {
    auto holder = std::make_shared<rt::Sprite>();
    auto clip = std::dynamic_pointer_cast<rt::Container>(movie.create(mask));
    EXPECT_TRUE(clip && clip->numChildren() > 0) << mask;
    if (!clip || clip->numChildren() == 0) return 0;
    holder->addChild(clip);
    holder->setY(holderY + dy);
    holder->setScaleY(sy);
    auto space = std::make_shared<rt::Sprite>();
    space->addChild(holder);
    const rt::Rect r = clip->getChildAt(0)->getBounds(space.get());
    return r.y + r.height;
}

// The middle of the pig's open mouth in the root's coordinates, at a stage.
double mouthAt(const rt::ArtMovie& movie, int stage) {
    const int size = farm::sizeFromStage(stage);
    auto pig = buildPig(movie, size, 0, 0, stage, "mOpenH");
    auto root = std::make_shared<rt::Sprite>();
    root->addChild(pig);
    // The face's canvas spans 143 to 47 above the layers' origin in the
    // head's drawing; the open mouth's middle is 58 above it.
    auto holder = std::dynamic_pointer_cast<rt::Container>(pig->getChildByName("posPig_mc"));
    auto face = holder->getChildAt(holder->numChildren() - 1);
    const rt::Rect r = face->getBounds(root.get());
    return r.y + r.height * (143.0 - 58.0) / 96.0;
}

TEST_F(PigArt, EveryLayerKeepsItsSizesScaleAndPlaceAtEveryLabel) {
    // A labelled frame is a rest pose of the size: the drawing at the
    // size's scales, and no higher or lower than at "Idle" than a bob of
    // the animation (the trot's labels stand off stage to the sides).
    auto movie = loadBuiltEdition("hogpile.reel");
    ASSERT_TRUE(movie);
    for (int s = 1; s <= 7; ++s) {
        const std::string n = std::to_string(s);
        for (const std::string& name : {"b" + n, "sb" + n + "_2", "h" + n, "sh" + n + "_1", "f" + n}) {
            SCOPED_TRACE(name);
            auto info = movie->describe(name);
            ASSERT_TRUE(info);
            auto clip = movie->createClip(name);
            ASSERT_TRUE(clip);
            auto space = std::make_shared<rt::Sprite>();
            space->addChild(clip);
            clip->gotoAndStop("Idle");
            const rt::Rect rest = clip->getBounds(space.get());
            for (const auto& label : info->labels) {
                clip->gotoAndStop(label.name);
                const rt::Rect r = clip->getBounds(space.get());
                EXPECT_NEAR(r.width, rest.width, rest.width * 0.05) << label.name;
                EXPECT_NEAR(r.height, rest.height, rest.height * 0.05) << label.name;
                EXPECT_NEAR(r.y + r.height, rest.y + rest.height, 10.5 * rest.height / 96) << label.name;
            }
        }
    }
}

// The play screens a pig stands on: each edition's stage (the dual-screen
// art's spans both screens from the root layer), each table form with the
// stand point of its layout (phones never get the dual-screen art).
struct PigBoard {
    const char* table;
    const char* stand;
    bool phone;
};
const PigBoard kPigBoards[] = {{"cardPlay", "pigStand", false},
                               {"cardPlayLOC", "pigStand", false},
                               {"cardPlayPH", "pigStandPH", true},
                               {"cardPlayLOCPH", "pigStandPH", true}};

TEST_F(PigArt, EveryPigStandsOnTheTableClearOfTheCardsOnEveryLayout) {
    // At its layout's stand point a pig of every size (each class at its
    // full size, and an over-size one), holding its bag, stays on the stage
    // and clear of every pile's fan of eight and of the dealer's cards, at
    // rest and through the bag's toss.
    const struct {
        const char* body;
        const char* bag;
    } poses[] = {{"Idle", nullptr}, {"bArmB", "tossA"}, {"tossObj", "tossObj"}, {"tossB", "tossB"}};
    for (const auto& edition : kBuiltEditions) {
        auto movie = loadBuiltEdition(edition.file);
        ASSERT_TRUE(movie);
        const bool dual = edition.width == 838;
        const double stageH = dual ? 905 : edition.height;
        for (const auto& board : kPigBoards) {
            if (dual && board.phone) continue;
            SCOPED_TRACE(std::string(edition.file) + " " + board.table);
            auto table = movie->createClip(board.table);
            auto stand = movie->createClip(board.stand);
            ASSERT_TRUE(table && stand);
            auto at = stand->getChildByName("stand_mc");
            ASSERT_TRUE(at);
            const auto g = playgeometry::measure(*movie, *table, playgeometry::cardScale(dual, board.phone), board.phone);
            ASSERT_GT(g.cardW, 0);
            std::vector<rt::Rect> cards(std::begin(g.fans), std::end(g.fans));
            cards.push_back(g.deal);
            for (int size = 0; size <= farm::MAXPIGSIZE + 1; ++size) {
                const int cls = std::min(size, farm::MAXPIGSIZE);
                const int stage = size > farm::MAXPIGSIZE ? 200 : lastStageOf(size);
                for (const auto& pose : poses) {
                    SCOPED_TRACE("stage " + std::to_string(stage) + " " + pose.body);
                    auto layer = std::make_shared<rt::Sprite>();
                    auto pig = buildPig(*movie, cls, 7, 2, stage, pose.body);
                    ASSERT_TRUE(pig);
                    pig->setPosition(at->x(), at->y());
                    layer->addChild(pig);
                    rt::Rect r = pig->getBounds(layer.get());
                    if (pose.bag) {
                        auto bag = movie->createClip("bagFr" + std::to_string(cls + 1));
                        ASSERT_TRUE(bag);
                        bag->gotoAndStop(pose.bag);
                        bag->setPosition(at->x(), at->y());
                        layer->addChild(bag);
                        r = r.united(bag->getBounds(layer.get()));
                    }
                    EXPECT_GE(r.left(), 0);
                    EXPECT_GE(r.top(), 0);
                    EXPECT_LE(r.right(), edition.width);
                    EXPECT_LE(r.bottom(), stageH);
                    for (size_t c = 0; c < cards.size(); ++c)
                        EXPECT_FALSE(playgeometry::overlap(r, cards[c]))
                            << (c < 4 ? "over pile " + std::to_string(c + 1) : std::string("over the up card"))
                            << ": the pig " << r.left() << ".." << r.right() << " x " << r.top() << ".."
                            << r.bottom() << ", the cards " << cards[c].left() << ".." << cards[c].right() << " x "
                            << cards[c].top() << ".." << cards[c].bottom();
                }
            }
        }
    }
}

TEST_F(PigArt, TheFlightsCarryTheirLabelsInOrderInEveryEdition) {
    for (const auto& edition : kBuiltEditions) {
        auto movie = loadBuiltEdition(edition.file);
        ASSERT_TRUE(movie);
        std::vector<std::string> names = {"norSnack", "norSnackPH"};
        for (int s = 1; s <= 7; ++s) {
            for (const char* stem : {"plusSnack", "exSnack", "exSnkDWN"}) names.push_back(stem + std::to_string(s));
            names.push_back("plusSnack" + std::to_string(s) + "PH");
        }
        for (const auto& name : names) {
            SCOPED_TRACE(std::string(edition.file) + " " + name);
            auto move = moveOf(movie->createClip(name));
            ASSERT_TRUE(move);
            std::vector<std::string> order;
            for (const auto& [label, frame] : labelsOf(*move)) order.push_back(label);
            const bool down = name.rfind("exSnkDWN", 0) == 0;
            const std::vector<std::string> wanted =
                down ? std::vector<std::string>{"labA", "labC", "labB"} : std::vector<std::string>{"labA", "labB"};
            EXPECT_EQ(order, wanted);
            EXPECT_EQ(labelsOf(*move).front().second, 1) << "a flight starts on its first frame";
            if (name.rfind("ex", 0) == 0) continue;
            // A throw leaves from the vendor's hand of its layout.
            const bool phone = name.ends_with("PH");
            auto stand = movie->createClip(phone ? "pigStandPH" : "pigStand");
            ASSERT_TRUE(stand);
            auto hand = stand->getChildByName("hand_mc"), at = stand->getChildByName("stand_mc");
            const rt::Point from = snackAt(movie->createClip(name), 1);
            EXPECT_NEAR(from.x, hand->x() - at->x(), 0.5);
            EXPECT_NEAR(from.y, hand->y() - at->y(), 0.5);
        }
    }
}

TEST_F(PigArt, TheBagTossesBeforeItsSnackIsUpAndShowsEveryCount) {
    auto movie = loadBuiltEdition("hogpile.reel");
    ASSERT_TRUE(movie);
    for (int s = 1; s <= 7; ++s) {
        const std::string n = std::to_string(s);
        SCOPED_TRACE("size " + n);
        auto bag = movie->createClip("bagFr" + n);
        ASSERT_TRUE(bag);
        std::map<std::string, int> at;
        for (const auto& [label, frame] : labelsOf(*bag)) at[label] = frame;
        // The descent starts from the last up-flight's end, which must find
        // the bag already at "tossB": the flight is the longer.
        auto up = moveOf(movie->createClip("exSnack" + n));
        ASSERT_TRUE(up);
        std::map<std::string, int> flight;
        for (const auto& [label, frame] : labelsOf(*up)) flight[label] = frame;
        EXPECT_GT(flight.at("labB") - flight.at("labA"), at.at("tossB") - at.at("tossObj"));
        EXPECT_GT(flight.at("labB") - flight.at("labA"), at.at("tossB") - at.at("tossR"));
        // The body's toss and the bag's take as long.
        auto body = movie->describe("b" + n);
        ASSERT_TRUE(body);
        const auto bodyAt = labelFrames(*body);
        EXPECT_EQ(at.at("tossObj") - at.at("tossA"), bodyAt.at("tossObj") - bodyAt.at("tossA"));
        EXPECT_EQ(at.at("tossB") - at.at("tossR"), bodyAt.at("tossB") - bodyAt.at("tossR"));
    }
    // The count: 52 frames, each its own picture.
    rt::Runtime paint{std::make_unique<rt::ManualClock>()};
    ArtScreen screen(paint, 80, 80, 0xFFFFFFFF);
    auto bag = movie->createClip("bagFr4");
    auto count = std::dynamic_pointer_cast<rt::MovieClip>(bag->getChildByName("bag_mc"));
    ASSERT_TRUE(count);
    EXPECT_EQ(count->totalFrames(), 52);
    count->setPosition(40, 70);
    count->setScale(1.5);
    screen.add(count, 40, 74);
    std::vector<std::vector<uint32_t>> seen;
    for (int f = 1; f <= 52; ++f) {
        count->gotoAndStop(f);
        const rt::PixelBuffer& p = screen.draw();
        std::vector<uint32_t> pixels;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) pixels.push_back(p.getPixel(x, y));
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_NE(seen[i], pixels) << "frames " << i + 1 << " and " << f;
        seen.push_back(std::move(pixels));
    }
}

// The holder's scale on the root: how far the head moves on the layer for
// one unit of the code's offset, as far as the code moves a mouth mask.
double holderScale(const rt::ArtMovie& movie) {
    auto root = movie.createClip("pig");
    auto holder = root ? root->getChildByName("posPig_mc") : nullptr;
    EXPECT_TRUE(holder);
    return holder ? holder->scaleY() : 0;
}

// A thrown snack ends in the mouth of a pig of any size and stage, in every
// edition: shown above the lip of that size's mask (scaled and moved by the
// code's head scales and offset) on the way in, gone below it at the end,
// and the lip at the mouth the head shows at that stage.
TEST_F(PigArt, ThrownAndBagSnacksVanishIntoTheMouthOfEverySize) {
  for (const auto& edition : kBuiltEditions) {
    SCOPED_TRACE(edition.file);
    auto movie = loadBuiltEdition(edition.file);
    ASSERT_TRUE(movie);
    const double unit = holderScale(*movie);
    auto thrown = movie->createClip("norSnack");
    ASSERT_TRUE(thrown);
    auto maskHolder = thrown->getChildByName("mask_mc");
    ASSERT_TRUE(maskHolder);
    const int last = moveOf(thrown)->totalFrames();
    for (int stage = 0; stage <= 170; ++stage) {
        const int size = farm::sizeFromStage(stage);
        const std::string n = std::to_string(size + 1);
        SCOPED_TRACE("stage " + std::to_string(stage));
        const double lip = lipOf(*movie, "sMask" + n, maskHolder->y(), farm::getHeadScaleY(stage),
                                 farm::getHeadOffset(stage) * unit);
        const double mouth = mouthAt(*movie, stage);
        // Mask and mouth move alike: the lip stays at the mouth at every
        // stage (within the mouth measure's pixel, in the edition's).
        EXPECT_NEAR(lip, mouth, edition.scale) << "size " << n;
        const rt::Point end = snackAt(thrown, last);
        EXPECT_GT(end.y, lip) << "the snack ends below the lip";
        EXPECT_NEAR(end.x, 0, 3) << "every mouth is at x = 0";
        // It leaves the hand in sight: above the lip, or (the dual-screen
        // art's hand is below a big pig's lip) well beside the mouth's
        // column, which the mask shows however low.
        const rt::Point start = snackAt(thrown, 1);
        EXPECT_TRUE(start.y < lip || std::abs(start.x) > 60 * edition.scale) << "the snack leaves in sight";
        // The bag snacks of this size fall into the same mouth at full size.
        auto down = movie->createClip("exSnkDWN" + n);
        ASSERT_TRUE(down);
        auto maskS = down->getChildByName("maskS_mc");
        ASSERT_TRUE(maskS);
        const double downLip = lipOf(*movie, "sMask" + n, maskS->y(), farm::getHeadScaleY(stage),
                                     farm::getHeadOffset(stage) * unit);
        const auto downMove = moveOf(down);
        EXPECT_LT(snackAt(down, 1).y, downLip);
        EXPECT_LT(snackAt(down, 5).y, downLip) << "at labC the snack is still above the lip";
        EXPECT_GT(snackAt(down, downMove->totalFrames()).y, downLip);
    }
    // Into the bag: each size's throw ends below its bag's rim.
    for (int s = 1; s <= 7; ++s) {
        const std::string n = std::to_string(s);
        auto flight = movie->createClip("plusSnack" + n);
        ASSERT_TRUE(flight);
        const double rim = lipOf(*movie, "ebMask" + n, flight->getChildByName("mask_mc")->y(), 1, 0);
        EXPECT_LT(snackAt(flight, 1).y, rim) << n;
        EXPECT_GT(snackAt(flight, moveOf(flight)->totalFrames()).y, rim) << n;
        auto up = movie->createClip("exSnack" + n);
        const rt::Point high = snackAt(up, moveOf(up)->totalFrames());
        EXPECT_LT(high.y, rim) << n << ": the toss goes up out of the bag";
        // The code takes the toss away at its end and brings the snack down
        // from there a moment later: both happen above the stage, from the
        // stand point of every layout, so no snack hangs in the air.
        auto down = movie->createClip("exSnkDWN" + n);
        EXPECT_EQ(snackAt(down, 1).y, high.y) << n;
        for (const char* standName : {"pigStand", "pigStandPH"}) {
            auto stand = movie->createClip(standName);
            EXPECT_LT(stand->getChildByName("stand_mc")->y() + high.y, -20 * edition.scale) << n << " " << standName;
        }
    }
  }
}

TEST_F(PigArt, TheCloudsPlayOnceAndEndEmpty) {
    for (const auto& edition : kBuiltEditions) {
        auto movie = loadBuiltEdition(edition.file);
        ASSERT_TRUE(movie);
        for (const auto& [name, label] : {std::pair{"cloudEn", "enterA"}, std::pair{"cloudEx", "exitA"}}) {
            SCOPED_TRACE(std::string(edition.file) + " " + name);
            auto cloud = movie->createClip(name);
            ASSERT_TRUE(cloud);
            ASSERT_TRUE(cloud->gotoAndPlay(label));
            EXPECT_GT(cloud->numChildren(), 0) << "a puff at the start";
            auto info = movie->describe(name);
            ASSERT_TRUE(info);
            cloud->gotoAndStop(info->frames);
            EXPECT_EQ(cloud->numChildren(), 0) << "nothing left at the end";
        }
    }
}

// Contact sheets to look at (HOGPILE_ART_SHOTS=DIR): every size at its
// full size in the eight colours (spot sets 1, 2, 3 in turn), the first and
// last stage of each class side by side, and each label of the figure.
TEST_F(PigArt, ShotsOfThePigInEverySizeAndColour) {
    const std::string dir = shotsDir();
    if (dir.empty()) GTEST_SKIP() << "HOGPILE_ART_SHOTS not set";
    auto movie = loadBuiltEdition("hogpile.reel");
    ASSERT_TRUE(movie);
    const int cellW = 230, cellH = 230;
    {
        ArtScreen screen(runtime, cellW * 8, cellH * 7, 0xFF9FD6A0);
        for (int size = 0; size <= farm::MAXPIGSIZE; ++size)
            for (int colour = 0; colour < farm::NumPigColors; ++colour) {
                auto pig = buildPig(*movie, size, colour, (colour + size) % 3, lastStageOf(size));
                ASSERT_TRUE(pig);
                screen.add(pig, colour * cellW + cellW / 2, size * cellH + 120);
            }
        EXPECT_TRUE(screen.draw().savePng(dir + "/pig_sizes_colours.png"));
    }
    {
        // Growth: each class at its first stage, then at its last.
        ArtScreen screen(runtime, cellW * 7, cellH * 2, 0xFF9FD6A0);
        for (int size = 0; size <= farm::MAXPIGSIZE; ++size) {
            screen.add(buildPig(*movie, size, 3, 1, farm::firstStageOf(size)), size * cellW + cellW / 2, 120);
            screen.add(buildPig(*movie, size, 3, 1, lastStageOf(size)), size * cellW + cellW / 2, cellH + 120);
        }
        EXPECT_TRUE(screen.draw().savePng(dir + "/pig_growth.png"));
    }
    {
        const char* labels[] = {"Idle",   "rTumA",  "mPointA", "yawnA",  "bArm",    "tossObj", "mOpenH",
                                "chewA",  "leftGA", "shiftyA", "blinkA", "hiccupA", "sUp",     "oinkA",
                                "upBlinkA"};
        const int n = static_cast<int>(std::size(labels));
        ArtScreen screen(runtime, cellW * n / 2 + cellW, cellH * 2, 0xFF9FD6A0);
        for (int i = 0; i < n; ++i) {
            auto pig = buildPig(*movie, 3, 4, 2, lastStageOf(3), labels[i]);
            // A playing label is shown a few frames on, mid-animation.
            screen.add(pig, (i / 2) * cellW + cellW / 2, (i % 2) * cellH + 120);
        }
        EXPECT_TRUE(screen.draw().savePng(dir + "/pig_labels.png"));
    }
    {
        // The winner dialog's portrait of each size, in its holder.
        const std::pair<const char*, int> holders[] = {
            {"node2_mc", 1}, {"node4_mc", 3}, {"node5_mc", 4}, {"node6_mc", 5}, {"node7_mc", 6}};
        ArtScreen screen(runtime, 330 * 5 + 60, 300, 0xFF9FD6A0);
        int i = 0;
        for (const auto& [name, size] : holders) {
            auto dialog = movie->createClip("winnerNest");
            ASSERT_TRUE(dialog);
            dialog->gotoAndStop("labE");
            auto body = std::dynamic_pointer_cast<rt::Container>(dialog->getChildByName("winDlg_mc"));
            ASSERT_TRUE(body);
            auto holder = std::dynamic_pointer_cast<rt::Container>(body->getChildByName(name));
            ASSERT_TRUE(holder) << name;
            auto face = buildPig(*movie, size, 3 + i, i % 3, lastStageOf(size), "Idle", true);
            holder->addChild(face);
            dialog->setScale(0.5);
            screen.add(dialog, 330 * i + 190 - 380 * 0.5, 150 - 270 * 0.5);
            ++i;
        }
        EXPECT_TRUE(screen.draw().savePng(dir + "/pig_portraits.png"));
    }
    {
        // A throw onto the play screen, as a strip of its frames over the
        // fair: the pig at its stand point, mouth open, and the flight at
        // every third frame (each masked by the mouth of that pig).
        for (const auto& [size, stage] : {std::pair{2, 20}, std::pair{6, 150}}) {
            ArtScreen screen(runtime, 760, 540, 0xFF9FD6A0);
            screen.add(movie->createClip("Bkgnd1"));
            screen.add(movie->createClip("ui"));
            const double standX = 165, standY = 320;
            screen.add(buildPig(*movie, size, 4, 1, stage, "mOpenH"), standX, standY);
            const std::string n = std::to_string(size + 1);
            for (int f = 1; f <= 18; f += 3) {
                auto flight = movie->createClip("norSnack");
                auto move = moveOf(flight);
                move->gotoAndStop(f == 16 ? 18 : f);
                std::dynamic_pointer_cast<rt::Container>(move->getChildByName("snackObj_mc"))
                    ->addChild(movie->create("snack" + std::to_string(f % 29 + 1)));
                auto mask = std::dynamic_pointer_cast<rt::Container>(flight->getChildByName("mask_mc"));
                mask->addChild(movie->create("sMask" + n));
                mask->setScaleX(farm::getHeadScaleX(stage));
                mask->setScaleY(farm::getHeadScaleY(stage));
                mask->setY(mask->y() + farm::getHeadOffset(stage) * holderScale(*movie));
                screen.add(flight, standX, standY);
            }
            EXPECT_TRUE(screen.draw().savePng(dir + "/pig_throw_" + n + ".png"));
        }
    }
    {
        // The bag: each size holding it, brought out, tossing; the bag
        // snacks up and down; the clouds of the entrance and the exit.
        ArtScreen screen(runtime, cellW * 7, cellH * 3, 0xFF9FD6A0);
        for (int size = 0; size <= farm::MAXPIGSIZE; ++size) {
            const std::string n = std::to_string(size + 1);
            const double x = size * cellW + cellW / 2;
            screen.add(buildPig(*movie, size, 0, 0, lastStageOf(size), "bArmB"), x, 120);
            auto bag = movie->createClip("bagFr" + n);
            bag->gotoAndStop("tossA");
            std::dynamic_pointer_cast<rt::MovieClip>(bag->getChildByName("bag_mc"))->gotoAndStop(size * 8 + 2);
            screen.add(bag, x, 120);
            screen.add(buildPig(*movie, size, 5, 2, lastStageOf(size), "tossObj"), x, cellH + 120);
            auto tossing = movie->createClip("bagFr" + n);
            tossing->gotoAndStop("tossObj");
            screen.add(tossing, x, cellH + 120);
            auto up = movie->createClip("exSnack" + n);
            moveOf(up)->gotoAndStop(7);
            std::dynamic_pointer_cast<rt::Container>(moveOf(up)->getChildByName("snackObj_mc"))
                ->addChild(movie->create("snack3"));
            screen.add(up, x, cellH + 120);
            screen.add(buildPig(*movie, size, 6, 0, lastStageOf(size), "mOpenH"), x, 2 * cellH + 120);
            auto down = movie->createClip("exSnkDWN" + n);
            moveOf(down)->gotoAndStop(8);
            std::dynamic_pointer_cast<rt::Container>(moveOf(down)->getChildByName("snackObj_mc"))
                ->addChild(movie->create("snack5"));
            screen.add(down, x, 2 * cellH + 120);
        }
        EXPECT_TRUE(screen.draw().savePng(dir + "/pig_bag.png"));
    }
    {
        ArtScreen screen(runtime, 700, 300, 0xFF9FD6A0);
        const int frames[] = {1, 8, 16, 22, 28};
        for (int i = 0; i < 5; ++i) {
            auto in = movie->createClip("cloudEn");
            in->gotoAndStop(frames[i]);
            screen.add(in, 260 + i * 100, 40);
            auto out = movie->createClip("cloudEx");
            out->gotoAndStop(frames[i]);
            screen.add(out, 40 + i * 100, 170);
        }
        EXPECT_TRUE(screen.draw().savePng(dir + "/pig_clouds.png"));
    }
}

// The vendor of a look in a layout's form, at "vStrt", dressed and tinted
// as the code dresses him, his parts back to front in one container.
rt::DisplayObjectPtr vendorOf(const rt::ArtMovie& movie, int look, const std::string& form) {
    return arttest::dressedVendor(movie, look, {form});
}

// The play screen of each layout composed to look at: the fair, the
// vendor of the layout behind the HUD, every pile fanned to eight and the
// up card, the largest pig at its stand point holding its bag, and a throw
// from the vendor's hand every third frame into its mouth.
TEST_F(PigArt, ShotsOfThePigAndTheVendorOnEveryLayout) {
    const std::string dir = shotsDir();
    if (dir.empty()) GTEST_SKIP() << "HOGPILE_ART_SHOTS not set";
    const struct {
        const char* file;
        bool phone;
        const char* tag;
    } layouts[] = {{"hogpile.reel", false, "standard"},
                   {"hogpile.reel", true, "standard-phone"},
                   {"hogpile_LRG.reel", false, "large"},
                   {"hogpile_LRG.reel", true, "large-phone"}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.tag);
        auto movie = loadBuiltEdition(l.file);
        ASSERT_TRUE(movie);
        const std::string form = l.phone ? "PH" : "";
        auto table = movie->createClip(l.phone ? "cardPlayPH" : "cardPlay");
        auto stand = movie->createClip("pigStand" + form);
        ASSERT_TRUE(table && stand);
        const double scale = playgeometry::cardScale(false, l.phone);
        const auto g = playgeometry::measure(*movie, *table, scale, l.phone);
        const double e = std::string(l.file) == "hogpile.reel" ? 1 : 1024.0 / 760;
        ArtScreen screen(runtime, static_cast<int>(760 * e), static_cast<int>(540 * e), 0xFF9FD6A0);
        screen.add(movie->createClip(l.phone ? "Bkgnd1PH" : "Bkgnd1"));
        screen.add(vendorOf(*movie, 5, form));
        screen.add(movie->createClip(l.phone ? "uiFPH" : (e > 1 ? "ui1280" : "ui")));
        int card = 1;
        for (const auto& fan : g.fans)
            for (int k = 0; k < 8; ++k) {
                auto c = movie->createClip("c_" + std::to_string(card++ % 52 + 1));
                if (!c) continue;
                c->setScale(scale);
                screen.add(c, fan.left() + k * g.step, fan.top());
            }
        auto up = movie->createClip("c_67");
        up->setScale(scale);
        screen.add(up, g.deal.left(), g.deal.top());
        auto at = stand->getChildByName("stand_mc");
        const int stage = 150;
        screen.add(buildPig(*movie, farm::MAXPIGSIZE, 4, 1, stage, "mOpenH"), at->x(), at->y());
        for (int f = 1; f <= 18; f += 3) {
            auto flight = movie->createClip("norSnack" + form);
            ASSERT_TRUE(flight);
            auto move = moveOf(flight);
            move->gotoAndStop(f == 16 ? 18 : f);
            std::dynamic_pointer_cast<rt::Container>(move->getChildByName("snackObj_mc"))
                ->addChild(movie->create("snack" + std::to_string(f % 29 + 1)));
            auto mask = std::dynamic_pointer_cast<rt::Container>(flight->getChildByName("mask_mc"));
            mask->addChild(movie->create("sMask7"));
            mask->setScaleX(farm::getHeadScaleX(stage));
            mask->setScaleY(farm::getHeadScaleY(stage));
            mask->setY(mask->y() + farm::getHeadOffset(stage) * holderScale(*movie));
            screen.add(flight, at->x(), at->y());
        }
        auto bag = movie->createClip("bagFr7");
        bag->gotoAndStop("tossA");
        screen.add(bag, at->x(), at->y());
        screen.add(table);
        EXPECT_TRUE(screen.draw().savePng(dir + "/pig_vendor_" + l.tag + ".png"));
    }
}

}  // namespace
