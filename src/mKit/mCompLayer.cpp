#include "mKit/mCompLayer.h"

mCompLayer::mCompLayer(int id, std::optional<rt::Rect> rect, mApp* app)
    : mSprite(id, nullptr, std::nullopt, app) {
    if (!rect) return;
    setPositionXY(trunc(rect->x), trunc(rect->y));
    // The clip mask lives in the layer's own coordinates, so what is drawn
    // outside (0, 0)-(width, height) is cut off.
    setClipSize(rect->width > 0 ? static_cast<unsigned>(rect->width) : 0u,
                rect->height > 0 ? static_cast<unsigned>(rect->height) : 0u);
}
