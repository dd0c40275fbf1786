/*
 * Gives a held display object or content loader, otherwise null.
 */
#include "assetLoader/Asset.h"

#include "assetLoader/loader/ContentLoader.h"

std::shared_ptr<rt::DisplayObject> Asset::asDisplay() const {
    if (auto d = get<7>()) return d;
    if (auto l = get<8>()) return l;
    return nullptr;
}
