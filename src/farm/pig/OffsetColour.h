#pragma once
// A colour transform that only adds to red, green and blue (multipliers 1):
// the form of every pig and vendor colour, so the art's whites and greys
// keep their shading under it.
#include "platform/core/Geometry.h"

namespace farm {

inline rt::ColorTransform offsetColour(double red, double green, double blue) {
    rt::ColorTransform t;
    t.redOffset = red;
    t.greenOffset = green;
    t.blueOffset = blue;
    return t;
}

}  // namespace farm
