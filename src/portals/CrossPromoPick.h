#pragma once
// Which ad of a promotion list to show, and which of its pictures and
// links: the usable rule, the slot orders by ad type and orientation, the
// weighted walk and the link by device. No I/O: the cache test and the
// random draw come from the caller.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "portals/CrossPromoDocuments.h"

namespace promo {

enum class AdType { Normal, Large, Banner };
enum class DeviceOs { Other, IOS, Android };

// Whether a cache id's picture is in the file cache.
using IsCached = std::function<bool(const std::string& uniqueId)>;

// The slots tried for the type, in order.
const std::vector<Slot>& slotOrder(AdType type, bool portrait);

// Not this game's own ad, with at least one slot the type can use (with
// cachedOnly, one whose picture is cached).
bool isUsable(const PromoAd& ad, const std::string& gameId, AdType type, bool portrait, const IsCached* cachedOnly);

// The weighted walk: r = unit * (sum of the weights), each weight taken
// off r in turn; the first ad at which r is 0 or below. Null for no ads.
const PromoAd* pickWeighted(const std::vector<const PromoAd*>& usable, double unit);

// The first slot in the type's order that is present exactly once (and,
// with cachedOnly, whose picture is cached).
std::optional<Slot> chooseSlot(const PromoAd& ad, AdType type, bool portrait, const IsCached* cachedOnly);

// The device's own link when not empty, else the plain one.
std::string chooseLink(const PromoAd& ad, DeviceOs os);

}  // namespace promo
