// The promotion's documents and pick without any I/O: the client match,
// showMinutes, weights, refused addresses and cache ids, the usable rule,
// the slot orders, "present exactly once", the weighted walk and the link
// by device.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <pugixml.hpp>

#include "portals/CrossPromoDocuments.h"
#include "portals/CrossPromoPick.h"

namespace {

using namespace promo;

// The closure from fn() holds a pointer to this object, so a Warnings has to outlive each callback
// taken from it and must not be moved while one is in use.
struct Warnings {
    std::vector<std::string> lines;
    Warn fn() {
        return [this](const std::string& l) { lines.push_back(l); };
    }
};

// Parses the text and hands the document back by value. A parse error is recorded with the text
// but does not stop the test: gtest's ASSERT macros cannot be used in a function that returns a
// value, so the caller goes on with whatever was parsed.
pugi::xml_document doc(const std::string& text) {
    pugi::xml_document d;
    EXPECT_TRUE(d.load_string(text.c_str())) << text;
    return d;
}

// The id and address go in unescaped, so a double quote in either would end its attribute early.
// Ids such as ../../x therefore reach the reader exactly as a list would carry them.
std::string slot(const char* element, const std::string& id = "pic1", const std::string& url = "https://h.example/p.png") {
    return std::string("<") + element + " uniqueId=\"" + id + "\" fileVer=\"2\" url=\"" + url + "\"/>";
}

// The root attributes are glued straight to the tag name, so a non-empty string must begin with a
// space. The parsed document is a temporary that ends with the return statement, while the tests
// read the list afterwards, so a PromoList has to hold its own copies and no pointers into the
// XML. Without a Warnings of the caller's, the lines are collected locally and dropped.
PromoList list(const std::string& ads, Warnings* w = nullptr, const std::string& rootAttrs = "") {
    Warnings local;
    return readPromoList(doc("<promo" + rootAttrs + ">" + ads + "</promo>"), (w ? w : &local)->fn());
}

TEST(PromoDocuments, TheListAddressComesFromTheClientWithTheSameIdAndVersion) {
    // The order of the clients matters: a match by id alone would stop at v2.xml, and a match by
    // version alone at other.xml. The wanted address also has spaces around it, which must not
    // come back with it.
    const std::string settings =
        "<s><client id=\"Hogpile\" version=\"2\"><crossPromo>https://h.example/v2.xml</crossPromo></client>"
        "<client id=\"Other\" version=\"1\"><crossPromo>https://h.example/other.xml</crossPromo></client>"
        "<client id=\"Hogpile\" version=\"1\"><crossPromo> https://h.example/v1.xml </crossPromo></client></s>";
    Warnings w;
    auto d = doc(settings);
    EXPECT_EQ(promoListAddress(d, "Hogpile", "1", w.fn()), "https://h.example/v1.xml");
    EXPECT_EQ(promoListAddress(d, "Hogpile", "2", w.fn()), "https://h.example/v2.xml");
    // A version that no client has is an ordinary outcome: the address is empty and no warning is
    // given.
    EXPECT_EQ(promoListAddress(d, "Hogpile", "3", w.fn()), "");
    EXPECT_TRUE(w.lines.empty());
    // Here the client matches but its address is no http or https one. The last has a host but no
    // scheme and is refused as well.
    for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "ftp://h.example/l.xml", "//h.example/l"}) {
        Warnings w2;
        auto d2 = doc(std::string("<s><client id=\"Hogpile\" version=\"1\"><crossPromo>") + bad +
                      "</crossPromo></client></s>");
        EXPECT_EQ(promoListAddress(d2, "Hogpile", "1", w2.fn()), "") << bad;
        // Exactly one warning per refused address, unlike the silent empty answer when no client
        // matches.
        EXPECT_EQ(w2.lines.size(), 1u) << bad;
    }
}

TEST(PromoDocuments, ShowMinutesIsADayWhenAbsentOrNotANumber) {
    // 1440 is 24 * 60 minutes. Spaces around a number are accepted, "inf" and "nan" count as no
    // number although C's own parsing takes them, and 0 is a value of its own that must not be
    // mistaken for an absent one.
    const std::vector<std::pair<std::string, double>> cases = {
        {"", 1440}, {" showMinutes=\"30\"", 30}, {" showMinutes=\" 2.5 \"", 2.5}, {" showMinutes=\"soon\"", 1440},
        {" showMinutes=\"\"", 1440}, {" showMinutes=\"inf\"", 1440}, {" showMinutes=\"nan\"", 1440},
        {" showMinutes=\"0\"", 0}};
    for (auto& [attrs, minutes] : cases) EXPECT_EQ(list("", nullptr, attrs).showMinutes, minutes) << attrs;
}

TEST(PromoDocuments, BadWeightsCountZeroWithAWarningAndAreCapped) {
    // A missing weight is treated like a bad one: zero and a warning. A huge but finite weight is
    // cut to kMaxWeight silently.
    const std::vector<std::pair<std::string, double>> cases = {
        {"<frequencyWeight>3</frequencyWeight>", 3},   {"<frequencyWeight> 0.5 </frequencyWeight>", 0.5},
        {"", 0},                                       {"<frequencyWeight>lots</frequencyWeight>", 0},
        {"<frequencyWeight>inf</frequencyWeight>", 0}, {"<frequencyWeight>-2</frequencyWeight>", 0},
        {"<frequencyWeight>nan</frequencyWeight>", 0}, {"<frequencyWeight>1e308</frequencyWeight>", kMaxWeight}};
    for (auto& [weight, expected] : cases) {
        Warnings w;
        auto l = list("<ad><id>A</id>" + weight + slot("adUrlLandscape") + "</ad>", &w);
        ASSERT_EQ(l.ads.size(), 1u) << weight;
        EXPECT_EQ(l.ads[0].weight, expected) << weight;
        // The expected number of warnings is derived from the weight, which works because no case
        // in the table writes a plain 0.
        EXPECT_EQ(w.lines.size(), expected == 0 ? 1u : 0u) << weight;
    }
    // A bad weight beside good ones: the sum stays finite and the others are picked.
    auto l = list("<ad><id>A</id><frequencyWeight>x</frequencyWeight>" + slot("adUrlLandscape") + "</ad>" +
                  "<ad><id>B</id><frequencyWeight>1e308</frequencyWeight>" + slot("adUrlLandscape") + "</ad>" +
                  "<ad><id>C</id><frequencyWeight>1e308</frequencyWeight>" + slot("adUrlLandscape") + "</ad>");
    // Uncapped, B and C would add up to 2e308, above the largest double of about 1.8e308, and the
    // sum would be infinite. The pointers lead into l.ads, so the list must stay unchanged while
    // they are used.
    std::vector<const PromoAd*> usable;
    for (auto& ad : l.ads) usable.push_back(&ad);
    // The draw 0.0 is the delicate one: A stands first with weight 0, so a walk that stops as soon
    // as the rest is 0 or below would pick it unless weightless ads are passed over.
    for (double u : {0.0, 0.25, 0.75, 0.999999}) {
        const PromoAd* picked = pickWeighted(usable, u);
        ASSERT_TRUE(picked);
        EXPECT_NE(picked->id, "A") << u;
    }
}

TEST(PromoDocuments, SlotsWithPathLikeIdsOrForeignAddressesAndAdsWithForeignLinksAreDropped) {
    Warnings w;
    auto l = list("<ad><id>A</id><frequencyWeight>1</frequencyWeight>" + slot("adUrlLandscape", "../../x") +
                      slot("adUrlPortrait", "'<") + slot("adUrlLandscapeLarge", "okId", "javascript:alert(1)") +
                      slot("adUrlPortraitLarge", "okId2", "file:///etc/passwd") + "</ad>" +
                      "<ad><id>B</id><frequencyWeight>1</frequencyWeight><link>javascript:alert(1)</link>" +
                      slot("adUrlLandscape") + "</ad>" +
                      "<ad><id>C</id><frequencyWeight>1</frequencyWeight><linkAndroid>file:///x</linkAndroid>" +
                      slot("adUrlLandscape") + "</ad>",
                  &w);
    // A bad link costs B and C their whole entry, though their slots are fine, while A loses only
    // its slots and stays in the list.
    ASSERT_EQ(l.ads.size(), 1u);
    for (int s = 0; s < kSlotCount; ++s) EXPECT_EQ(l.ads[0].count(static_cast<Slot>(s)), 0) << s;
    EXPECT_FALSE(isUsable(l.ads[0], "Hogpile", AdType::Large, false, nullptr));
    // Four dropped slots of A and one link each of B and C make six.
    EXPECT_EQ(w.lines.size(), 6u);
    // A single dot is allowed, as in pic.v3, but two in a row are refused even inside a name. The
    // percent sign is refused too, so an encoded path cannot pass as an id.
    for (const char* id : {"", "a/b", "..", "a..b", "x y", "%2e%2e"}) EXPECT_FALSE(isSafeCacheId(id)) << id;
    for (const char* id : {"barnyard_L-2", "pic.v3", "A"}) EXPECT_TRUE(isSafeCacheId(id)) << id;
    for (const char* a : {"http://h", "HTTPS://h.example/x?y=1", "https://127.0.0.1:8080/p.png"})
        EXPECT_TRUE(isWebAddress(a)) << a;
    // The scheme alone is not enough: an empty host, a space or a backslash in the address also
    // refuses it.
    for (const char* a : {"http://", "https:///x", "http://h x", "javascript:x", "file:/x", "data:image/png,x",
                          "http://h\\x", "ftp://h"})
        EXPECT_FALSE(isWebAddress(a)) << a;
}

TEST(PromoPick, SlotOrdersByTypeAndOrientation) {
    struct Case {
        AdType type;
        bool portrait;
        std::vector<Slot> order;
    };
    // The full-screen types try both sizes of the wanted orientation first, their own size
    // leading, and then the other orientation in the same order of sizes. A banner has one slot
    // and never falls back to the other orientation.
    const std::vector<Case> cases = {
        {AdType::Normal, false, {kLandscape, kLandscapeLarge, kPortrait, kPortraitLarge}},
        {AdType::Normal, true, {kPortrait, kPortraitLarge, kLandscape, kLandscapeLarge}},
        {AdType::Large, false, {kLandscapeLarge, kLandscape, kPortraitLarge, kPortrait}},
        {AdType::Large, true, {kPortraitLarge, kPortrait, kLandscapeLarge, kLandscape}},
        {AdType::Banner, false, {kLandscapeBanner}},
        {AdType::Banner, true, {kPortraitBanner}}};
    for (auto& c : cases) EXPECT_EQ(slotOrder(c.type, c.portrait), c.order);

    // The chosen slot: the first in the order that is present exactly once.
    auto l = list("<ad><id>A</id><frequencyWeight>1</frequencyWeight>" + slot("adUrlLandscapeLarge", "l1") +
                  slot("adUrlLandscapeLarge", "l2") + slot("adUrlLandscape", "n1") + slot("adUrlPortrait", "p1") +
                  "</ad>");
    const PromoAd& ad = l.ads[0];
    // The walk passes LandscapeLarge, whose count is 2, and takes Landscape, whose count is 1. The
    // null pointer means that pictures are not checked against the cache.
    EXPECT_EQ(chooseSlot(ad, AdType::Large, false, nullptr), kLandscape) << "LandscapeLarge is there twice";
    EXPECT_EQ(chooseSlot(ad, AdType::Large, true, nullptr), kPortrait);
    EXPECT_EQ(chooseSlot(ad, AdType::Normal, false, nullptr), kLandscape);
    EXPECT_EQ(chooseSlot(ad, AdType::Banner, false, nullptr), std::nullopt);
    EXPECT_TRUE(isUsable(ad, "Hogpile", AdType::Large, false, nullptr));
    EXPECT_FALSE(isUsable(ad, "Hogpile", AdType::Banner, false, nullptr));
    // With cachedOnly only cached pictures count.
    IsCached onlyP1 = [](const std::string& id) { return id == "p1"; };
    // The walk goes past LandscapeLarge (twice), Landscape (n1 is not cached) and PortraitLarge
    // (absent) to Portrait, whose p1 is cached.
    EXPECT_EQ(chooseSlot(ad, AdType::Large, false, &onlyP1), kPortrait);
    IsCached none = [](const std::string&) { return false; };
    // A predicate that refuses everything is not the same as a null one: it leaves the ad without
    // a slot and so unusable.
    EXPECT_FALSE(isUsable(ad, "Hogpile", AdType::Large, false, &none));
    EXPECT_EQ(chooseSlot(ad, AdType::Large, false, &none), std::nullopt);
}

TEST(PromoPick, TheOwnGameAndAdsWithoutFullScreenSlotsAreNeverUsable) {
    auto l = list("<ad><id>Hogpile</id><frequencyWeight>100</frequencyWeight>" + slot("adUrlLandscape") + "</ad>" +
                  "<ad><id>BannerOnly</id><frequencyWeight>100</frequencyWeight>" + slot("adUrlLandscapeBanner") +
                  "</ad>" + "<ad><id>Bare</id><frequencyWeight>100</frequencyWeight></ad>");
    // The weight of 100 has no say here: being usable is decided before any draw is made.
    for (auto& ad : l.ads) EXPECT_FALSE(isUsable(ad, "Hogpile", AdType::Large, false, nullptr)) << ad.id;
    // The same ad is usable as a landscape banner, so its refusal above comes from the requested
    // type; in portrait it has no slot again.
    EXPECT_TRUE(isUsable(l.ads[1], "Hogpile", AdType::Banner, false, nullptr));
    EXPECT_FALSE(isUsable(l.ads[1], "Hogpile", AdType::Banner, true, nullptr));
}

TEST(PromoPick, TheWeightedWalkPicksWhereTheDrawFalls) {
    auto l = list("<ad><id>A</id><frequencyWeight>1</frequencyWeight>" + slot("adUrlLandscape") + "</ad>" +
                  "<ad><id>B</id><frequencyWeight>3</frequencyWeight>" + slot("adUrlLandscape") + "</ad>" +
                  "<ad><id>Z</id><frequencyWeight>0</frequencyWeight>" + slot("adUrlLandscape") + "</ad>");
    std::vector<const PromoAd*> usable;
    for (auto& ad : l.ads) usable.push_back(&ad);
    // r = unit * 4; A takes r <= 1 ("r is 0 or below" after its weight), B the rest.
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "A"}, {0.1, "A"}, {0.25, "A"}, {0.2500001, "B"}, {0.6, "B"}, {0.9999999, "B"}};
    // At 0.25 r is exactly 1 and A's weight brings it to 0, so the boundary belongs to A. At
    // 0.2500001 r is 1.0000004, a little is left after A, and B takes it.
    for (auto& [u, id] : cases) EXPECT_EQ(pickWeighted(usable, u)->id, id) << u;
    // Over an even spread of draws B comes three times as often as A.
    std::map<std::string, int> n;
    // The half step keeps each draw off the boundary: (i + 0.5) / 4000 * 4 is at most 1 for i from
    // 0 to 999, which gives A its 1000 draws.
    for (int i = 0; i < 4000; ++i) n[pickWeighted(usable, (i + 0.5) / 4000)->id]++;
    EXPECT_EQ(n["A"], 1000);
    EXPECT_EQ(n["B"], 3000);
    EXPECT_EQ(n["Z"], 0);
    // All weights 0: the first usable ad; none: nothing.
    auto zeros = list("<ad><id>P</id><frequencyWeight>0</frequencyWeight></ad><ad><id>Q</id></ad>");
    // With no weight to share out, the draw of 0.7 has no effect and list order decides. Q has no
    // weight element at all and counts as 0 too.
    EXPECT_EQ(pickWeighted({&zeros.ads[0], &zeros.ads[1]}, 0.7)->id, "P");
    EXPECT_EQ(pickWeighted({}, 0.5), nullptr);
}

TEST(PromoPick, TheLinkByDevice) {
    auto l = list("<ad><id>A</id><link>https://h.example/web</link><linkIOS>https://h.example/ios</linkIOS>"
                  "<linkAndroid></linkAndroid></ad>"
                  "<ad><id>B</id><linkIOS>https://h.example/ios</linkIOS><linkAndroid>https://h.example/and</linkAndroid></ad>");
    struct Case {
        int ad;
        DeviceOs os;
        std::string link;
    };
    // An empty device link counts as missing, so A on Android gets the general link. The fallback
    // goes one way only: B has no general link, and other devices get an empty string and not one
    // of its device links.
    const std::vector<Case> cases = {{0, DeviceOs::Other, "https://h.example/web"},
                                     {0, DeviceOs::IOS, "https://h.example/ios"},
                                     {0, DeviceOs::Android, "https://h.example/web"},
                                     {1, DeviceOs::Other, ""},
                                     {1, DeviceOs::Android, "https://h.example/and"}};
    for (auto& c : cases) EXPECT_EQ(chooseLink(l.ads[c.ad], c.os), c.link) << c.ad << " " << static_cast<int>(c.os);
}

}  // namespace
