#pragma once
// Where the stage shows in a host's output surface: the matrix from stage
// to output pixels for a scale mode and align, and the rectangle the stage
// covers (everything else is letterbox).
#include <string>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/core/Stage.h"
#include "platform/pixels/PixelBuffer.h"

namespace rt {

struct ViewLayout {
    Matrix view;     // stage coordinates -> output pixels
    IRect viewport;  // output pixels the stage area covers, clipped to the output
    int outputWidth = 0, outputHeight = 0;

    // Stage coordinates of an output pixel position.
    Point toStage(double ox, double oy) const { return view.inverted().apply({ox, oy}); }
    // The letterbox bars: the output outside the viewport (0 to 4 rects).
    std::vector<IRect> bars() const;
};

// source: the stage area to show (the whole stage, or the full-screen
// source rectangle). align: "T", "B", "L", "R", "TL", ... ("" centres).
// In no-scale mode the stage is shown 1:1, placed by align against the
// authored size (authoredW x authoredH) the way the runtime does it.
ViewLayout computeViewLayout(ScaleMode mode, const std::string& align, const Rect& source,
                             double authoredW, double authoredH, int outputW, int outputH);

}  // namespace rt
