/*
 * Narrows a promotion list to one ad, one picture slot and one link, keeping no state between
 * calls. isUsable and chooseSlot walk the same order from slotOrder, but isUsable accepts a slot
 * with several pictures while chooseSlot wants exactly one, so a usable ad can still yield no
 * slot. pickWeighted returns one of the caller's own pointers, so the ads must outlive the result.
 */
#include "portals/CrossPromoPick.h"

namespace promo {

namespace {

bool slotUsable(const PromoAd& ad, Slot s, const IsCached* cachedOnly) {
    if (ad.count(s) == 0) return false;
    if (!cachedOnly) return true;
    for (const auto& p : ad.slots[s])
        if ((*cachedOnly)(p.uniqueId)) return true;
    return false;
}

}  // namespace

// The lists are static, so the returned reference stays valid after the call. Banner types never
// fall back to the other orientation.
const std::vector<Slot>& slotOrder(AdType type, bool portrait) {
    static const std::vector<Slot> normalLandscape = {kLandscape, kLandscapeLarge, kPortrait, kPortraitLarge};
    static const std::vector<Slot> normalPortrait = {kPortrait, kPortraitLarge, kLandscape, kLandscapeLarge};
    static const std::vector<Slot> largeLandscape = {kLandscapeLarge, kLandscape, kPortraitLarge, kPortrait};
    static const std::vector<Slot> largePortrait = {kPortraitLarge, kPortrait, kLandscapeLarge, kLandscape};
    static const std::vector<Slot> bannerLandscape = {kLandscapeBanner};
    static const std::vector<Slot> bannerPortrait = {kPortraitBanner};
    switch (type) {
        case AdType::Normal: return portrait ? normalPortrait : normalLandscape;
        case AdType::Large: return portrait ? largePortrait : largeLandscape;
        case AdType::Banner: break;
    }
    return portrait ? bannerPortrait : bannerLandscape;
}

bool isUsable(const PromoAd& ad, const std::string& gameId, AdType type, bool portrait, const IsCached* cachedOnly) {
    if (ad.id == gameId) return false;
    // The four full-screen slots serve normal and large alike, in any order.
    for (Slot s : slotOrder(type, portrait))
        if (slotUsable(ad, s, cachedOnly)) return true;
    return false;
}

const PromoAd* pickWeighted(const std::vector<const PromoAd*>& usable, double unit) {
    if (usable.empty()) return nullptr;
    double sum = 0;
    for (const PromoAd* ad : usable) sum += ad->weight;
    // Written as a negation so that a NaN sum also ends here, as does a list whose weights are all
    // 0.
    if (!(sum > 0)) return usable.front();
    double r = unit * sum;
    const PromoAd* lastWeighted = nullptr;
    for (const PromoAd* ad : usable) {
        // An ad of weight 0 (given so, or mended) is only ever the fallback.
        if (ad->weight <= 0) continue;
        // With weights 1, 0, 3 and unit 0.5, r starts at 2; the first ad leaves 1, the second is
        // skipped, the third leaves -2 and is returned.
        r -= ad->weight;
        if (r <= 0) return ad;
        if (ad->weight > 0) lastWeighted = ad;
    }
    // Only rounding leaves r above 0 here: the draw fell at the very end.
    return lastWeighted;
}

std::optional<Slot> chooseSlot(const PromoAd& ad, AdType type, bool portrait, const IsCached* cachedOnly) {
    for (Slot s : slotOrder(type, portrait)) {
        if (ad.count(s) != 1) continue;
        if (cachedOnly && !(*cachedOnly)(ad.slots[s].front().uniqueId)) continue;
        return s;
    }
    return std::nullopt;
}

std::string chooseLink(const PromoAd& ad, DeviceOs os) {
    if (os == DeviceOs::IOS && !ad.linkIOS.empty()) return ad.linkIOS;
    if (os == DeviceOs::Android && !ad.linkAndroid.empty()) return ad.linkAndroid;
    return ad.link;
}

}  // namespace promo
