#pragma once
// mCompLayer: a plain layer sprite. Given a rectangle, it stands at the
// rectangle's corner and is clipped to its size; without one it is an
// unclipped sprite at (0, 0) (the application's root layer is one).
#include <optional>

#include "mKit/mSprite.h"
#include "platform/core/Geometry.h"

class mCompLayer : public mSprite {
public:
    mCompLayer(int id, std::optional<rt::Rect> rect, mApp* app);
};

using mCompLayerPtr = std::shared_ptr<mCompLayer>;
