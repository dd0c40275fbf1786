// The play screen's art as the build made it, laid out as the game lays it:
// the HUD on the root layer, the cards above it at the card table's markers
// (fanned by the game's step), the card table above the cards. Every pile
// has room for a fan of eight cards inside the screen without touching the
// next pile or the up card, the table itself draws nothing where a card
// lies, the HUD's felt lane is under every marker, and the phone forms'
// buttons are big enough to touch.
// HOGPILE_ART_SHOTS=DIR keeps a picture of each composed screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "art/ArtScreen.h"
#include "art/BuiltEdition.h"
#include "art/PlayGeometry.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Runtime.h"
#include "platform/core/Sprite.h"
#include "platform/core/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/text/TextField.h"

namespace {

struct Edition {
    const char* file;
    const char* tag;
    int width, height;
    bool dual;
};
// With the dual-screen art the play screen spans both screens of a
// 1024 x 912 stage from the root layer at (93, 7): 838 wide, 905 down to
// the lower screen's bottom edge.
const Edition kEditions[] = {{"hogpile.reel", "standard", 760, 540, false},
                             {"hogpile_LRG.reel", "large", 1024, 728, false},
                             {"hogpile_Bipane.reel", "dual", 838, 905, true}};

// A table form with the HUD it is shown with and the game's card scale.
struct Board {
    const char* table;
    const char* hud;
    bool phone;
};
const Board kBoards[] = {{"cardPlay", "ui", false},     {"cardPlayLOC", "ui1280", false},
                         {"cardPlay", "uiF", false},    {"cardPlayPH", "uiFPH", true},
                         {"cardPlayLOCPH", "uiFPH", true}};

constexpr uint32_t kBackdrop = 0xFF00FF;

using playgeometry::Geometry;
using playgeometry::measure;
using playgeometry::overlap;

double cardScale(const Edition& e, bool phone) { return playgeometry::cardScale(e.dual, phone); }

void emptyTexts(const rt::DisplayObjectPtr& o) {
    if (auto* field = dynamic_cast<rt::TextField*>(o.get())) field->setText("");
    if (auto* box = dynamic_cast<rt::Container*>(o.get()))
        for (int i = 0; i < box->numChildren(); ++i) emptyTexts(box->getChildAt(i));
}

// What the game does before it shows a screen: a button shows one state
// (here "nor"), and the warnings and the general message start hidden.
void showAsAtStart(const rt::DisplayObjectPtr& o) {
    auto* box = dynamic_cast<rt::Container*>(o.get());
    if (!box) return;
    const bool button = box->getChildByName("nor") && box->getChildByName("ovr");
    for (int i = 0; i < box->numChildren(); ++i) {
        auto c = box->getChildAt(i);
        if (button) c->setVisible(c->name() == "nor");
        else if (c->name() == "timeShort_mc" || c->name() == "mess_txt") c->setVisible(false);
        else showAsAtStart(c);
    }
}

class PlayScreenArt : public ::testing::Test {
protected:
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};

    // Each edition and board a player can get (phones never get the
    // dual-screen art), with the board's table and its measured places:
    // the four eight-card fans, then the up card with the second card.
    template <typename Check>
    void forEachBoard(Check check) {
        for (const auto& e : kEditions) {
            auto movie = loadBuiltEdition(e.file);
            ASSERT_TRUE(movie);
            for (const auto& b : kBoards) {
                if (e.dual && b.phone) continue;
                SCOPED_TRACE(std::string(e.file) + " " + b.table + " " + b.hud);
                auto table = movie->createClip(b.table);
                ASSERT_TRUE(table);
                const Geometry g = measure(*movie, *table, cardScale(e, b.phone), b.phone);
                ASSERT_GT(g.cardW, 0);
                std::vector<rt::Rect> places(std::begin(g.fans), std::end(g.fans));
                places.push_back(g.deal);
                check(e, *movie, b, table, places);
            }
        }
    }
};

TEST_F(PlayScreenArt, EveryPileHasRoomForEightCardsBesideTheOthers) {
    forEachBoard([](const Edition& e, rt::ArtMovie&, const Board&, const std::shared_ptr<rt::MovieClip>&,
                    const std::vector<rt::Rect>& places) {
        const rt::Rect screen{0, 0, double(e.width), double(e.height)};
        for (size_t i = 0; i < places.size(); ++i) {
            const rt::Rect& r = places[i];
            EXPECT_GE(r.left(), screen.left()) << "place " << i;
            EXPECT_GE(r.top(), screen.top()) << "place " << i;
            EXPECT_LE(r.right(), screen.right()) << "place " << i;
            EXPECT_LE(r.bottom(), screen.bottom()) << "place " << i;
            for (size_t j = i + 1; j < places.size(); ++j) EXPECT_FALSE(overlap(r, places[j])) << i << " and " << j;
        }
    });
}

TEST_F(PlayScreenArt, TheTableDrawsNothingWhereCardsLieAndTheFeltIsUnderThem) {
    forEachBoard([this](const Edition& e, rt::ArtMovie& movie, const Board& b, const std::shared_ptr<rt::MovieClip>& table,
                        const std::vector<rt::Rect>& places) {
        {
            // Only the table's texts (totals, messages) may cross a card.
            emptyTexts(table);
            ArtScreen s(runtime, e.width, e.height, kBackdrop);
            s.add(table);
            const rt::PixelBuffer& px = s.draw();
            for (size_t i = 0; i < places.size(); ++i) {
                int painted = 0;
                for (int y = int(places[i].top()); y < int(places[i].bottom()); ++y)
                    for (int x = int(places[i].left()); x < int(places[i].right()); ++x)
                        if ((px.getPixel(x, y) & 0xFFFFFF) != kBackdrop) ++painted;
                EXPECT_EQ(painted, 0) << "place " << i;
            }
        }
        auto hud = movie.createClip(b.hud);
        ASSERT_TRUE(hud);
        ArtScreen s(runtime, e.width, e.height, kBackdrop);
        s.add(hud);
        const rt::PixelBuffer& px = s.draw();
        for (size_t i = 0; i < places.size(); ++i) {
            // The middle and the far part of each place are felt green.
            for (double fx : {0.5, 0.8}) {
                const uint32_t c = px.getPixel(int(places[i].left() + fx * places[i].width),
                                               int(places[i].top() + places[i].height / 2));
                const int r = (c >> 16) & 0xFF, gr = (c >> 8) & 0xFF, bl = c & 0xFF;
                EXPECT_TRUE(gr > r + 20 && gr > bl + 20) << "place " << i << " at " << fx << ": " << std::hex << c;
            }
        }
    });
}

// A phone shows the root layer 20 units down (the shell's layout offset
// for phones), so its bottom 20 rows are off the screen: every card place,
// total and message of a phone board must end above them.
TEST_F(PlayScreenArt, APhoneBoardEndsAboveWhatThePhonesOffsetPushesOffTheScreen) {
    constexpr double kPhoneOffsetY = 20;
    forEachBoard([](const Edition& e, rt::ArtMovie&, const Board& b, const std::shared_ptr<rt::MovieClip>& table,
                    const std::vector<rt::Rect>& places) {
        if (!b.phone) return;
        const double shownBottom = e.height - kPhoneOffsetY;
        for (size_t i = 0; i < places.size(); ++i) EXPECT_LE(places[i].bottom(), shownBottom) << "place " << i;
        for (const char* name : {"v1_txt", "v2_txt", "v3_txt", "v4_txt", "vd_txt", "mess1_txt", "mess2_txt",
                                 "mess3_txt", "mess4_txt", "mess_txt"}) {
            auto field = table->getChildByName(name);
            ASSERT_TRUE(field) << name;
            EXPECT_LE(field->getBounds(table.get()).bottom(), shownBottom) << name;
        }
    });
}

TEST_F(PlayScreenArt, PhoneButtonsAreBigEnoughToTouch) {
    // The standard edition is the smallest a phone shows.
    auto movie = loadBuiltEdition("hogpile.reel");
    ASSERT_TRUE(movie);
    const std::pair<const char*, const char*> buttons[] = {{"uiFPH", "audio_mBtn"},
                                                           {"uiFPH", "mainMenu_mBtn"},
                                                           {"uiFPH", "fullScreen_mBtn"},
                                                           {"stopPTDPH", "stopX_mBtn"}};
    for (const auto& [symbol, name] : buttons) {
        auto clip = movie->createClip(symbol);
        ASSERT_TRUE(clip) << symbol;
        auto button = std::dynamic_pointer_cast<rt::MovieClip>(clip->getChildByName(name));
        ASSERT_TRUE(button) << symbol << "." << name;
        // Every state the button can show, not just the first.
        for (const char* state : {"nor", "norOn"}) {
            auto look = button->getChildByName(state);
            ASSERT_TRUE(look) << name << "." << state;
            const rt::Rect r = look->getBounds(clip.get());
            EXPECT_GE(r.width, 44) << symbol << "." << name << "." << state;
            EXPECT_GE(r.height, 44) << symbol << "." << name << "." << state;
        }
    }
}

// The composed screen of each edition and board, to look at.
TEST_F(PlayScreenArt, PicturesOfTheComposedScreen) {
    const char* dir = std::getenv("HOGPILE_ART_SHOTS");
    if (!dir) GTEST_SKIP() << "HOGPILE_ART_SHOTS=DIR writes the pictures";
    // Piles of eight, five, three and one card, as a round leaves them.
    const std::vector<std::vector<int>> piles = {{0, 22, 35, 48, 9, 10, 24, 51}, {13, 27, 41, 4, 18}, {26, 12, 38}, {3}};
    for (const auto& e : kEditions) {
        auto movie = loadBuiltEdition(e.file);
        ASSERT_TRUE(movie);
        for (const auto& b : kBoards) {
            auto table = movie->createClip(b.table);
            auto hud = movie->createClip(b.hud);
            ASSERT_TRUE(table && hud);
            const double scale = e.dual && b.phone ? 0.277 : cardScale(e, b.phone);
            const Geometry g = measure(*movie, *table, scale, b.phone);
            ArtScreen s(runtime, e.width, e.height, 0x8FD3F4);
            s.add(hud);
            if (auto sign = movie->createClip("snackSign1")) s.add(sign);
            for (int p = 0; p < 4; ++p)
                for (size_t k = 0; k < piles[p].size(); ++k) {
                    auto card = movie->createClip("c_" + std::to_string(piles[p][k]));
                    card->setScale(scale);
                    s.add(card, g.fans[p].left() + double(k) * g.step, g.fans[p].top());
                }
            for (int k = 0; k < 2; ++k) {
                auto card = movie->createClip(k == 0 ? "c_45" : "c_67");
                card->setScale(scale);
                s.add(card, g.deal.left() + k * g.step, g.deal.top());
            }
            s.add(table);
            showAsAtStart(hud);
            showAsAtStart(table);
            auto box = movie->createClip(b.phone ? "stopPTDPH" : "stopPTD");
            const double bx = b.phone || e.dual ? 0 : e.width > 760 ? 810 : 591;
            const double by = b.phone || e.dual ? 0 : e.width > 760 ? 72 : 56;
            showAsAtStart(box);
            s.add(box, bx, by);
            EXPECT_TRUE(s.draw().savePng(std::string(dir) + "/play-" + e.tag + "-" + b.hud + "-" + b.table + ".png"));
        }
    }
}

}  // namespace
