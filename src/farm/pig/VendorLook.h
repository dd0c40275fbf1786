#pragma once
// The vendor's look: every snack has its own vendor, with a head and hat
// drawing and four colour groups (skin, clothes, hat, apron), each an
// offset-only transform on the parts of its group. The vendor is ten part
// clips played together; three carry an inner shadow.
#include <array>
#include <optional>
#include <string>

#include "platform/core/Geometry.h"

namespace farm {

constexpr int kVendorLooks = 29;

// A round's look: its 0-based snack number plus 1.
int vendorLookForSnack(int snackNumber);

struct VendorColours {
    rt::ColorTransform skin, clothes, hat, apron;
};
// Looks 2 to 29 have their own row; look 1 and any look outside 2..29 take
// the last row.
VendorColours vendorColours(int look);

enum class VendorGroup { clothes, apron, skin, hat, none };

struct InnerShadow {
    double distance, angle, alpha, blurX, blurY;
};

struct VendorPart {
    const char* clip;
    VendorGroup group;
    std::optional<InnerShadow> shadow;
};

// Back to front. Part 0 carries the callbacks of the whole vendor, part 6
// is the face and part 9 the dealing hand. Every shadow is black, strength
// 0.8, quality 2, inner, without knockout.
constexpr int kVendorParts = 10;
extern const std::array<VendorPart, kVendorParts> kVendorPartTable;
constexpr int kVendorFacePart = 6;
constexpr int kVendorDealHandPart = 9;

// The transform a part takes for a look; none for the parts with drawn
// colours (the deck and the face).
std::optional<rt::ColorTransform> partColour(const VendorColours& colours, VendorGroup group);

// The head and hat drawings of a look: "head_" + n and "hat_" + n.
std::string vendorHeadClip(int look);
std::string vendorHatClip(int look);

}  // namespace farm
