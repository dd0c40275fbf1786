#pragma once
// Where the cards lie on a play screen, measured as the game lays them:
// "c_67" at the game's card scale, each pile's fan of eight from its
// marker, the up card with the dealer's second card a step to its right.
// Shared by the play-screen art tests and the pig's, which must keep the
// pig clear of them.
#include <memory>
#include <string>

#include "platform/art/ArtMovie.h"
#include "platform/core/Geometry.h"
#include "platform/core/MovieClip.h"

namespace playgeometry {

struct Geometry {
    int cardW = 0, cardH = 0, step = 0;
    rt::Rect fans[4];
    rt::Rect deal;  // the up card and the dealer's second card a step to its right
};

// The game's measure: "c_67" at the card scale, in whole pixels, and the fan
// step of a quarter card less two (one less again on phones).
inline Geometry measure(rt::ArtMovie& movie, const rt::MovieClip& table, double scale, bool phone) {
    Geometry g;
    auto card = movie.createClip("c_67");
    if (!card) return g;
    card->setScale(scale);
    g.cardW = static_cast<int>(card->width());
    g.cardH = static_cast<int>(card->height());
    g.step = g.cardW / 4 - 2 - (phone ? 1 : 0);
    for (int n = 0; n < 4; ++n) {
        auto marker = table.getChildByName("cPlace" + std::to_string(n + 1) + "_mc");
        if (marker) g.fans[n] = {marker->x(), marker->y(), double(g.cardW + 7 * g.step), double(g.cardH)};
    }
    if (auto deal = table.getChildByName("cPlaceDeal5_mc"))
        g.deal = {deal->x(), deal->y(), double(g.cardW + g.step), double(g.cardH)};
    return g;
}

inline bool overlap(const rt::Rect& a, const rt::Rect& b) {
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

// The game's card scale: 0.46 with the dual-screen art, 0.277 on phones,
// else 0.217.
inline double cardScale(bool dual, bool phone) { return dual ? 0.46 : phone ? 0.277 : 0.217; }

}  // namespace playgeometry
