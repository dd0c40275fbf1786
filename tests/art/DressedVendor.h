#pragma once
// The vendor of a look as the game dresses him, for the art tests: each
// part of the vendor's table in a layout's form ("" for the desktop's),
// at rest, holding the head and hat of the look, tinted by the look's
// colours when asked, back to front in one container.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "farm/pig/VendorLook.h"
#include "platform/art/ArtMovie.h"
#include "platform/core/Container.h"
#include "platform/core/MovieClip.h"
#include "platform/core/Sprite.h"

namespace arttest {

struct VendorDress {
    std::string form;                   // the layout's suffix of every part's symbol
    bool tinted = true;                 // the look's colours on the parts
    const char* dealHandFrame = "vStrt";  // where the dealing hand rests
};

inline rt::DisplayObjectPtr dressedVendor(const rt::ArtMovie& movie, int look, const VendorDress& dress) {
    auto guy = std::make_shared<rt::Sprite>();
    const auto colours = farm::vendorColours(look);
    for (size_t i = 0; i < farm::kVendorPartTable.size(); ++i) {
        const auto& part = farm::kVendorPartTable[i];
        auto clip = movie.createClip(part.clip + dress.form);
        EXPECT_TRUE(clip) << part.clip + dress.form;
        if (!clip) continue;
        clip->gotoAndStop(int(i) == farm::kVendorDealHandPart ? dress.dealHandFrame : "vStrt");
        if (dress.tinted)
            if (auto t = farm::partColour(colours, part.group)) clip->setColorTransform(*t);
        for (const auto& [holder, drawing] : {std::pair{"node_mc", farm::vendorHeadClip(look)},
                                              std::pair{"hatNode", farm::vendorHatClip(look)}})
            if (auto node = std::dynamic_pointer_cast<rt::Container>(clip->getChildByName(holder)))
                node->addChild(movie.createClip(drawing));
        guy->addChild(clip);
    }
    return guy;
}

}  // namespace arttest
