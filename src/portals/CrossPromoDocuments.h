#pragma once
// The two documents of the cross promotion, read as outside input: the
// maker's client settings (which promotion list belongs to this game) and
// the promotion list itself (how often, which ads, their pictures and
// links). Whatever a document holds, what comes out is safe to use: web
// addresses are absolute http or https ones, cache ids cannot name a path,
// and weights are finite numbers of at most kMaxWeight. Everything dropped
// or mended is named through the warning function.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace promo {

using Warn = std::function<void(const std::string&)>;

// The picture slots of an ad, by their element names.
enum Slot { kLandscape, kPortrait, kLandscapeLarge, kPortraitLarge, kLandscapeBanner, kPortraitBanner, kSlotCount };
const char* slotElement(Slot slot);

struct SlotPicture {
    std::string uniqueId;  // the picture's id in the file cache
    std::string fileVer;   // its version
    std::string url;       // its address
};

struct PromoAd {
    std::string id;     // the advertised game
    double weight = 0;  // finite, 0 .. kMaxWeight
    std::string link, linkIOS, linkAndroid;
    // Every usable occurrence of each slot element, in document order.
    std::array<std::vector<SlotPicture>, kSlotCount> slots;
    int count(Slot slot) const { return static_cast<int>(slots[slot].size()); }
};

struct PromoList {
    double showMinutes = 0;
    std::vector<PromoAd> ads;
};

inline constexpr double kDefaultShowMinutes = 1440;  // one day
// Each weight is capped here, so the sum of any list stays finite.
inline constexpr double kMaxWeight = 1e6;

// An absolute http or https address that names a server, printable, with
// no white space.
bool isWebAddress(const std::string& text);
// A cache id of letters, digits, "_", "-" and "." (no "..", at most 128).
bool isSafeCacheId(const std::string& id);

// The list address of the client whose "id" and "version" match; empty
// when none matches, or (with a warning) when it is not a web address.
std::string promoListAddress(const pugi::xml_document& settings, const std::string& gameId,
                             const std::string& version, const Warn& warn);

// The list's showMinutes (kDefaultShowMinutes when absent or not a finite
// number) and its ads. An ad with a link that is not a web address is
// dropped whole; a slot with a bad cache id or address is dropped; a
// weight that is missing, not a number, infinite or negative counts 0.
PromoList readPromoList(const pugi::xml_document& list, const Warn& warn);

// A number as the documents write it: the whole trimmed text, or nothing.
bool parseNumber(const std::string& text, double& out);

}  // namespace promo
