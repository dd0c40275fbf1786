// The pig's layer clips as the main art build draws them, in every
// edition: the layers of a size share their frames and labels, and a pig
// that grows into the next size class looks as it did: the new drawings
// at their first stage's scales cover what the old ones covered at full
// size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "art/ArtScreen.h"
#include "art/BuiltEdition.h"
#include "farm/pig/PigGrowth.h"
#include "farm/pig/PigLook.h"
#include "farm/pig/PigScale.h"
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
rt::MovieClipPtr buildPig(const rt::ArtMovie& movie, int sizeClass, int colour, int spotSet, int stage,
                          const std::string& label = "Idle") {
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

TEST_F(PigArt, GrowingIntoTheNextSizeDoesNotJump) {
    auto movie = loadBuiltEdition("hogpile.reel");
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
            auto face = movie->createClip("pig");
            auto layers = std::dynamic_pointer_cast<rt::Container>(face->getChildByName("posPig_mc"));
            for (const auto& layer : farm::pigLayerClips(size, 3 + i, i % 3)) {
                if (layer.layer == farm::PigLayer::body || layer.layer == farm::PigLayer::bodySpots) continue;
                auto clip = movie->createClip(layer.name);
                if (layer.layer == farm::PigLayer::head) clip->setColorTransform(farm::getBaseColor(3 + i));
                if (layer.layer == farm::PigLayer::headSpots) {
                    clip->setBlendMode(rt::BlendMode::Multiply);
                    clip->setColorTransform(*farm::getSpotColor(3 + i));
                }
                layers->addChild(clip);
            }
            holder->addChild(face);
            dialog->setScale(0.5);
            screen.add(dialog, 330 * i + 190 - 380 * 0.5, 150 - 270 * 0.5);
            ++i;
        }
        EXPECT_TRUE(screen.draw().savePng(dir + "/pig_portraits.png"));
    }
}

}  // namespace
