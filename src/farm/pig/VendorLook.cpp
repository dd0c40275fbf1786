/*
 * Turns a vendor look number into four colour transforms, one for each coloured group, and lists
 * the part clips that take them. A snack number becomes a look, vendorColours picks that look's
 * row, and partColour hands a part the transform of its group from kVendorPartTable. The tables
 * are constant and nothing is kept between calls, so one VendorColours can serve the whole vendor.
 */
#include "farm/pig/VendorLook.h"

#include "farm/pig/OffsetColour.h"

namespace farm {
namespace {

// Each triple holds red, green and blue offsets, in the order offsetColour takes them.
struct Row {
    double skin[3], clothes[3], hat[3], apron[3];
};

// Looks 2..29, then the row of look 1 (and of any other look).
constexpr Row kRows[kVendorLooks] = {
    {{0, -54, -75}, {-200, -140, -30}, {-35, -215, -235}, {0, 0, 0}},
    {{0, -60, -120}, {-5, -5, -110}, {0, 0, 0}, {-5, -120, -255}},
    {{-50, -120, -150}, {-110, -200, -40}, {0, 0, 0}, {-200, -70, -60}},
    {{-60, -110, -154}, {-100, -60, -200}, {-155, -180, -100}, {0, -10, -120}},
    {{-4, -35, -60}, {-155, -200, -40}, {0, 0, 0}, {-60, -70, -18}},
    {{-5, -60, -90}, {-12, -180, -180}, {0, 0, 0}, {-40, -70, -200}},
    {{-28, -75, -125}, {-10, -23, -10}, {0, 0, 0}, {-5, -8, -10}},
    {{0, -34, -85}, {-20, -150, -190}, {0, 0, 0}, {0, 0, -55}},
    {{-50, -100, -155}, {-255, -90, -76}, {0, 0, 0}, {-90, -40, -13}},
    {{-10, -40, -120}, {-255, -80, -116}, {0, 0, 0}, {-19, -97, -255}},
    {{0, -70, -95}, {-200, -90, -255}, {0, 0, 0}, {-43, -155, 0}},
    {{-65, -130, -180}, {-30, -200, -224}, {0, 0, 0}, {0, 0, 0}},
    {{-3, -25, -38}, {0, -15, -215}, {0, 0, 0}, {-223, -100, 0}},
    {{0, -35, -100}, {-90, -35, -255}, {0, 0, 0}, {-140, -162, -20}},
    {{-50, -85, -160}, {-60, -255, -255}, {0, 0, 0}, {-255, -130, -15}},
    {{0, -32, -55}, {-85, -70, -37}, {0, 0, 0}, {0, -10, -15}},
    {{0, -34, -55}, {-200, -160, -20}, {0, 0, 0}, {-90, -40, 0}},
    {{-30, -80, -130}, {-100, -100, -200}, {0, 0, 0}, {0, 0, -80}},
    {{0, -34, -55}, {0, 0, -180}, {0, 0, 0}, {-255, -70, -255}},
    {{0, -40, -85}, {-20, -155, -255}, {0, 0, 0}, {0, 0, -110}},
    {{0, -20, -35}, {-177, -200, -255}, {0, 0, 0}, {-177, -160, -190}},
    {{0, -40, -40}, {-170, -225, -125}, {0, 0, 0}, {-100, -238, -160}},
    {{-25, -75, -120}, {-255, -255, -255}, {0, 0, 0}, {-220, -210, -200}},
    {{0, -25, -50}, {-255, -255, -255}, {0, 0, 0}, {-180, -255, -145}},
    {{0, -25, -50}, {-255, -255, -255}, {0, 0, 0}, {-225, -225, -225}},
    {{0, -40, -85}, {-40, -100, -180}, {0, 0, 0}, {-20, -220, -220}},
    {{-2, -40, -90}, {-125, -180, -255}, {0, 0, 0}, {-20, -10, -100}},
    {{-8, -45, -60}, {-180, -180, -180}, {0, 0, 0}, {-220, -220, -220}},
    {{0, -44, -75}, {-40, -200, -200}, {0, 0, 0}, {-170, -80, -45}},
};

// The parameter is a reference to exactly three doubles, so an array of another length would not
// compile.
rt::ColorTransform offsets(const double (&o)[3]) { return offsetColour(o[0], o[1], o[2]); }

}  // namespace

const std::array<VendorPart, kVendorParts> kVendorPartTable = {{
    {"venSHIRT", VendorGroup::clothes, InnerShadow{4, 90, 0.24, 20, 40}},
    {"venAPRON", VendorGroup::apron, std::nullopt},
    {"venHEAD", VendorGroup::skin, InnerShadow{10, 270, 0.34, 40, 15}},
    {"venDECK", VendorGroup::none, std::nullopt},
    {"venHANDS", VendorGroup::skin, InnerShadow{4, 270, 0.34, 10, 5}},
    {"venARMS", VendorGroup::clothes, std::nullopt},
    {"venFACE", VendorGroup::none, std::nullopt},
    {"venHAT", VendorGroup::hat, std::nullopt},
    {"dealARS", VendorGroup::clothes, std::nullopt},
    {"dealHA", VendorGroup::skin, std::nullopt},
}};

int vendorLookForSnack(int snackNumber) { return snackNumber + 1; }

VendorColours vendorColours(int look) {
    // Look 2 reads row 0 and look 29 row 27; look 1 and look 30 both read row 28. The range test
    // comes first because look - 2 would be a negative index for look 1.
    const Row& row = look >= 2 && look <= kVendorLooks ? kRows[look - 2] : kRows[kVendorLooks - 1];
    return {offsets(row.skin), offsets(row.clothes), offsets(row.hat), offsets(row.apron)};
}

// An all-zero hat row still gives a transform; only the none group gives an empty result. With no
// default case, a compiler can warn when a new group is left out.
std::optional<rt::ColorTransform> partColour(const VendorColours& colours, VendorGroup group) {
    switch (group) {
        case VendorGroup::clothes: return colours.clothes;
        case VendorGroup::apron: return colours.apron;
        case VendorGroup::skin: return colours.skin;
        case VendorGroup::hat: return colours.hat;
        case VendorGroup::none: break;
    }
    return std::nullopt;
}

std::string vendorHeadClip(int look) { return "head_" + std::to_string(look); }
std::string vendorHatClip(int look) { return "hat_" + std::to_string(look); }

}  // namespace farm
