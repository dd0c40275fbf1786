// The pig's layer clips as the main art build draws them, in every
// edition: the layers of a size share their frames and labels, and a pig
// that grows into the next size class looks as it did: the new drawings
// at their first stage's scales cover what the old ones covered at full
// size.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "art/BuiltEdition.h"
#include "farm/pig/PigGrowth.h"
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

}  // namespace
