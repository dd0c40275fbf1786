// The tutorial's pointers and key as the build made them, in every edition:
// each pointer has its up and pressed frames with the tip at the origin on
// both, is drawn whole (nothing cut at its picture's edge) and has a
// pointer's size; the key's cap sinks from "a" to "e" a few frames later,
// holds every pile digit the game writes and stands on a card at every
// table's card size. HOGPILE_ART_SHOTS=DIR keeps each pointer at both frames
// over a card and the felt, and the key up and down on a card, magnified
// pixel for pixel, per edition.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "art/ArtScreen.h"
#include "art/ArtStrings.h"
#include "art/BuiltEdition.h"
#include "art/PlayGeometry.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Runtime.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/text/TextField.h"

namespace {

constexpr uint32_t kMagenta = 0xFF00FF;
constexpr uint32_t kFelt = 0x2F6B1A;

using arttest::childAt;
using arttest::overflow;
using arttest::writeAsTheGame;

// A pointer and the height its tip-to-cuff drawing should have, in 760 units.
const struct Pointer {
    const char* name;
    double minH, maxH;
} kPointers[] = {{"cursor2", 20, 34}, {"cursor", 36, 56}, {"cursorPH", 50, 76}};

class TutorialArt : public ::testing::Test {
protected:
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};

    // The clip drawn alone at (at, at) on magenta: what it paints.
    rt::IRect painted(const rt::MovieClipPtr& clip, int at, int size) {
        ArtScreen screen(runtime, size, size, kMagenta);
        screen.add(clip, at, at);
        return screen.draw().getColorBoundsRect(0xFFFFFF, kMagenta, false);
    }
    std::shared_ptr<rt::PixelBuffer> picture(const rt::MovieClipPtr& clip, int at, int size) {
        ArtScreen screen(runtime, size, size, kMagenta);
        screen.add(clip, at, at);
        return screen.draw().clone();
    }
    static std::string shotsDir() {
        const char* dir = std::getenv("HOGPILE_ART_SHOTS");
        return dir ? dir : "";
    }
};

bool samePixels(const rt::PixelBuffer& a, const rt::PixelBuffer& b) {
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.getPixel(x, y) != b.getPixel(x, y)) return false;
    return true;
}

TEST_F(TutorialArt, EveryPointerHasItsUpAndPressedFramesWithTheTipAtTheOrigin) {
    for (const BuiltEditionFile& e : kBuiltEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        for (const Pointer& p : kPointers) {
            SCOPED_TRACE(std::string(e.file) + " " + p.name);
            auto clip = movie->createClip(p.name);
            ASSERT_TRUE(clip);
            ASSERT_EQ(clip->totalFrames(), 2);
            const int at = 60, size = 200;
            std::shared_ptr<rt::PixelBuffer> frames[2];
            for (int frame : {1, 2}) {
                clip->gotoAndStop(frame);
                frames[frame - 1] = picture(clip, at, size);
                const rt::IRect r = frames[frame - 1]->getColorBoundsRect(0xFFFFFF, kMagenta, false);
                ASSERT_FALSE(r.empty()) << "frame " << frame << " draws nothing";
                // The tip: paint right at the origin, on both frames.
                bool tip = false;
                for (int dy = -1; dy <= 2; ++dy)
                    for (int dx = -1; dx <= 2; ++dx)
                        tip |= (frames[frame - 1]->getPixel(at + dx, at + dy) & 0xFFFFFF) != kMagenta;
                EXPECT_TRUE(tip) << "frame " << frame << ": no tip at the origin";
                // Nothing cut off: the drawing's own bounds hold all its paint
                // with room to spare, and it stays on the picture.
                const rt::Rect b = clip->getBounds(clip.get());
                EXPECT_GT(r.x, at + b.x) << "frame " << frame << " is cut on the left";
                EXPECT_GT(r.y, at + b.y) << "frame " << frame << " is cut at the top";
                EXPECT_LT(r.right(), at + b.x + b.width) << "frame " << frame << " is cut on the right";
                EXPECT_LT(r.bottom(), at + b.y + b.height) << "frame " << frame << " is cut at the bottom";
                if (frame == 1) {
                    // Up, the pointer reaches from its tip down and away:
                    // nothing above the tip.
                    EXPECT_GE(r.y, at - 2) << "paint above the tip";
                    const double h = (r.bottom() - at) / e.scale;
                    EXPECT_GE(h, p.minH);
                    EXPECT_LE(h, p.maxH);
                }
            }
            EXPECT_FALSE(samePixels(*frames[0], *frames[1])) << "the press does not show";
        }
    }
}

TEST_F(TutorialArt, TheFingerOfPhonesIsLargerThanTheOtherTouchDevicesOne) {
    auto movie = loadBuiltEdition("hogpile.reel");
    ASSERT_TRUE(movie);
    const rt::IRect finger = painted(movie->createClip("cursor"), 60, 200);
    const rt::IRect phone = painted(movie->createClip("cursorPH"), 60, 200);
    EXPECT_GT(phone.height, finger.height * 1.2);
    EXPECT_GT(phone.width, finger.width * 1.2);
}

// The tables the key is shown on: the game's card scale and whether that is
// the dual-screen art's.
struct Table {
    const char* name;
    bool dual, phone;
};
const Table kTables[] = {{"desktop", false, false}, {"phone", false, true}, {"dual", true, false}};

TEST_F(TutorialArt, TheKeySinksFromAToEAndStandsOnACardOfEveryTable) {
    for (const BuiltEditionFile& e : kBuiltEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        SCOPED_TRACE(e.file);
        auto key = movie->createClip("key");
        ASSERT_TRUE(key);
        const auto labels = key->currentLabels();
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_EQ(labels[0].name, "a");
        EXPECT_EQ(labels[0].frame, 1);
        EXPECT_EQ(labels[1].name, "e");
        EXPECT_GE(labels[1].frame - labels[0].frame, 2) << "a press of a few frames";
        EXPECT_LE(labels[1].frame - labels[0].frame, 8);

        // Every digit the game writes, as it writes it.
        auto* digit = dynamic_cast<rt::TextField*>(childAt(key, "key_mc.item_txt").get());
        ASSERT_TRUE(digit);
        for (const char* d : {"1", "2", "3", "4"}) {
            writeAsTheGame(*digit, d);
            EXPECT_EQ(overflow(*digit), "") << d;
            EXPECT_EQ(digit->text(), d);
        }
        EXPECT_GE(digit->getTextFormat(0, 1).size.value_or(0) / e.scale, 20) << "a large digit";

        ASSERT_TRUE(key->gotoAndStop("a"));
        const double upY = childAt(key, "key_mc")->y();
        auto up = picture(key, 40, 300);
        ASSERT_TRUE(key->gotoAndStop("e"));
        EXPECT_GT(childAt(key, "key_mc")->y(), upY) << "the cap goes down";
        EXPECT_EQ(digit, dynamic_cast<rt::TextField*>(childAt(key, "key_mc.item_txt").get()))
            << "the written digit stays through the press";
        EXPECT_FALSE(samePixels(*up, *picture(key, 40, 300)));

        // On a card of each table it is for: the dual-screen art's cards on
        // its own edition, the desktop and phone cards on the others.
        auto card = movie->createClip("c_67");
        ASSERT_TRUE(card);
        for (const Table& t : kTables) {
            if (t.dual != (std::string(e.file) == "hogpile_Bipane.reel")) continue;
            card->setScale(playgeometry::cardScale(t.dual, t.phone));
            const rt::Rect c = card->getBounds(card.get());
            const double cw = c.width * card->scaleX(), ch = c.height * card->scaleY();
            for (const char* label : {"a", "e"}) {
                key->gotoAndStop(label);
                const rt::IRect r = painted(key, 40, 400);
                EXPECT_GE(r.x, 40) << t.name << " " << label << ": off the card's left";
                EXPECT_GE(r.y, 40) << t.name << " " << label << ": off the card's top";
                EXPECT_LE(r.right(), 40 + cw) << t.name << " " << label << ": off the card's right";
                EXPECT_LE(r.bottom(), 40 + ch) << t.name << " " << label << ": off the card's bottom";
                EXPECT_GE(r.width, cw * 0.55) << t.name << ": too small for the card";
            }
        }
    }
}

// A picture magnified pixel for pixel, so the shots show what the screen
// shows, edge for edge.
std::shared_ptr<rt::PixelBuffer> magnified(const rt::PixelBuffer& p, int k) {
    auto out = rt::PixelBuffer::create(p.width() * k, p.height() * k, false);
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) out->fillRect({x * k, y * k, k, k}, 0xFF000000 | p.getPixel(x, y));
    return out;
}

TEST_F(TutorialArt, ShotsOfThePointersAndTheKey) {
    const std::string dir = shotsDir();
    if (dir.empty()) GTEST_SKIP() << "HOGPILE_ART_SHOTS not set";
    for (const BuiltEditionFile& e : kBuiltEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        const std::string stem = dir + "/" + std::string(e.file).substr(0, std::string(e.file).find('.'));
        const bool dual = std::string(e.file) == "hogpile_Bipane.reel";
        // Each pointer up and pressed, over a card and over the felt.
        const int w = static_cast<int>(80 * e.scale), h = static_cast<int>(110 * e.scale);
        for (const Pointer& p : kPointers)
            for (int frame : {1, 2}) {
                ArtScreen screen(runtime, 2 * w, h, kFelt);
                auto card = movie->createClip("c_12");
                auto clip = movie->createClip(p.name);
                ASSERT_TRUE(card && clip);
                card->setScale(playgeometry::cardScale(dual, false));
                screen.add(card, 6, 6);
                clip->gotoAndStop(frame);
                screen.add(clip, 6 + 20 * e.scale, 6 + 25 * e.scale);
                auto other = movie->createClip(p.name);
                other->gotoAndStop(frame);
                screen.add(other, w + 20 * e.scale, 25 * e.scale);
                EXPECT_TRUE(magnified(screen.draw(), 4)->savePng(stem + "_" + p.name + "_" + std::to_string(frame) + ".png"));
            }
        // The key up and down on a card, with the digit the game writes.
        for (const char* label : {"a", "e"}) {
            auto card = movie->createClip("c_12");
            auto key = movie->createClip("key");
            ASSERT_TRUE(card && key);
            card->setScale(playgeometry::cardScale(dual, false));
            ArtScreen screen(runtime, static_cast<int>(card->width()) + 20, static_cast<int>(card->height()) + 20, kFelt);
            screen.add(card, 10, 10);
            writeAsTheGame(*dynamic_cast<rt::TextField*>(childAt(key, "key_mc.item_txt").get()), "3");
            key->gotoAndStop(label);
            screen.add(key, 10, 10);
            EXPECT_TRUE(magnified(screen.draw(), dual ? 2 : 3)->savePng(stem + "_key_" + label + ".png"));
        }
    }
}

}  // namespace
