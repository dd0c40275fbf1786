// The vendor's looks by snack and the ten parts with their colour groups.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "farm/pig/OffsetColour.h"
#include "farm/pig/VendorLook.h"

using namespace farm;

// The look counts from 1 while the snack counts from 0, so snack 28 gives look 29, the last one.
// The clip names are built from the look, not from the snack.
TEST(VendorLook, LookIsTheSnackNumberPlusOne) {
    EXPECT_EQ(vendorLookForSnack(0), 1) << "no round engine yet: snack 0, look 1";
    EXPECT_EQ(vendorLookForSnack(28), 29);
    EXPECT_EQ(vendorHeadClip(1), "head_1");
    EXPECT_EQ(vendorHatClip(29), "hat_29");
}

// Look 1 has no row of its own although it is a valid look: it shares the last row with every
// number outside 1 to 29. The cases try 0 and -4 below the range and 30 just above it.
TEST(VendorLook, RowsByLookWithTheLastRowForEveryOther) {
    struct Case {
        int look;
        rt::ColorTransform skin, clothes, hat, apron;
    };
    // In the order of Case's colour fields: skin, clothes, hat, apron. The fallback cases below
    // pick from it by index, so the two orders must stay in step.
    const rt::ColorTransform last[] = {offsetColour(0, -44, -75), offsetColour(-40, -200, -200), offsetColour(0, 0, 0),
                                       offsetColour(-170, -80, -45)};
    const Case cases[] = {
        {2, offsetColour(0, -54, -75), offsetColour(-200, -140, -30), offsetColour(-35, -215, -235), offsetColour(0, 0, 0)},
        {5, offsetColour(-60, -110, -154), offsetColour(-100, -60, -200), offsetColour(-155, -180, -100), offsetColour(0, -10, -120)},
        {16, offsetColour(-50, -85, -160), offsetColour(-60, -255, -255), offsetColour(0, 0, 0), offsetColour(-255, -130, -15)},
        {29, offsetColour(-8, -45, -60), offsetColour(-180, -180, -180), offsetColour(0, 0, 0), offsetColour(-220, -220, -220)},
        {1, last[0], last[1], last[2], last[3]},
        {0, last[0], last[1], last[2], last[3]},
        {30, last[0], last[1], last[2], last[3]},
        {-4, last[0], last[1], last[2], last[3]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("look " + std::to_string(c.look));
        const VendorColours v = vendorColours(c.look);
        EXPECT_EQ(v.skin, c.skin);
        EXPECT_EQ(v.clothes, c.clothes);
        EXPECT_EQ(v.hat, c.hat);
        EXPECT_EQ(v.apron, c.apron);
    }
}

// Each look is reduced to a key of 12 numbers, three offsets for each of four colour groups, and a
// set drops repeats. Look 1 takes the fallback row, so that row must differ from the rows of looks
// 2 to 29 as well.
TEST(VendorLook, EveryLookIsItsOwnAndOffsetsOnly) {
    std::set<std::vector<double>> seen;
    for (int look = 1; look <= kVendorLooks; ++look) {
        const VendorColours v = vendorColours(look);
        std::vector<double> key;
        for (const auto& t : {v.skin, v.clothes, v.hat, v.apron}) {
            // The key holds offsets alone, so it describes the whole colour only while the
            // multipliers stay 1 and the alpha offset 0.
            EXPECT_EQ(t.redMultiplier, 1);
            EXPECT_EQ(t.greenMultiplier, 1);
            EXPECT_EQ(t.blueMultiplier, 1);
            EXPECT_EQ(t.alphaMultiplier, 1);
            EXPECT_EQ(t.alphaOffset, 0);
            key.insert(key.end(), {t.redOffset, t.greenOffset, t.blueOffset});
        }
        seen.insert(key);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kVendorLooks)) << "29 looks, 29 vendors";
}

TEST(VendorLook, PartsInOrderWithTheirGroupsAndShadows) {
    // Both lists run parallel to the part table, back to front, and need an entry for each of
    // kVendorParts, since the loop indexes them by part number.
    const char* clips[] = {"venSHIRT", "venAPRON", "venHEAD", "venDECK", "venHANDS",
                           "venARMS",  "venFACE",  "venHAT",  "dealARS", "dealHA"};
    const VendorGroup groups[] = {VendorGroup::clothes, VendorGroup::apron,   VendorGroup::skin, VendorGroup::none,
                                  VendorGroup::skin,    VendorGroup::clothes, VendorGroup::none, VendorGroup::hat,
                                  VendorGroup::clothes, VendorGroup::skin};
    for (int i = 0; i < kVendorParts; ++i) {
        EXPECT_STREQ(kVendorPartTable[i].clip, clips[i]);
        EXPECT_EQ(kVendorPartTable[i].group, groups[i]) << clips[i];
        // The shirt, the head and the hands carry an inner shadow.
        EXPECT_EQ(kVendorPartTable[i].shadow.has_value(), i == 0 || i == 2 || i == 4) << clips[i];
    }
    // These constants are indexes into the table, here 6 and 9, so reordering the parts means
    // changing them too.
    EXPECT_STREQ(kVendorPartTable[kVendorFacePart].clip, "venFACE");
    EXPECT_STREQ(kVendorPartTable[kVendorDealHandPart].clip, "dealHA");
    const InnerShadow head = *kVendorPartTable[2].shadow;
    EXPECT_EQ(head.distance, 10);
    EXPECT_EQ(head.angle, 270);
    EXPECT_EQ(head.alpha, 0.34);
    EXPECT_EQ(head.blurX, 40);
    EXPECT_EQ(head.blurY, 15);

    const VendorColours look7 = vendorColours(7);
    EXPECT_EQ(partColour(look7, VendorGroup::skin), look7.skin);
    EXPECT_EQ(partColour(look7, VendorGroup::apron), look7.apron);
    // An empty result differs from a zero offset: VendorGuyTest expects such a part to keep the
    // identity transform.
    EXPECT_FALSE(partColour(look7, VendorGroup::none).has_value()) << "the deck and the face keep their drawn colours";
}
