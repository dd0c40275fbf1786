#pragma once
// Where a raster has paint: for each band of rows, the columns from its
// first to its last pixel with some alpha. Painted through a transform
// with bilinear sampling, a device pixel whose sample falls wholly outside
// these (one raster pixel of the filter's reach around them) composites
// nothing: its value stays what it was. Clipping a paint to the painted
// area leaves every pixel the same and saves the sampling of the empty
// ones: a drawing shown turned a little is sampled pixel by pixel over
// its whole box (pixman's general path, several times a plain blit).
#include <cairo.h>

#include <vector>

namespace rt {

class PaintedArea {
public:
    // Raster rows per band: fewer bands, fewer clip rectangles; smaller
    // bands follow a turned outline more closely.
    static constexpr int kBandRows = 8;
    // Empty columns at least this wide split a band's paint in two.
    static constexpr int kMinGap = 12;

    // The painted area of a premultiplied ARGB32 image surface (flushed).
    static PaintedArea of(cairo_surface_t* raster);

    bool empty() const { return bands_.empty(); }

    // The largest rectangle of raster pixels that are all fully opaque
    // (alpha 255); empty (w or h 0) when there is none.
    struct Opaque {
        int x = 0, y = 0, w = 0, h = 0;
    };
    const Opaque& opaque() const { return opaque_; }

    // Clips cr (intersecting its clip) to whole device pixels covering
    // where the raster, painted turned by `toDevice` (raster pixels to
    // device pixels) through cairo's bilinear filter, can change them; every
    // pixel then comes out as from the unclipped paint. Returns false,
    // clipping nothing, for a paint that is not turned, a clip of more than
    // one rectangle, or when it would not pay (few pixels saved).
    bool clip(cairo_t* cr, const cairo_matrix_t& toDevice) const;

private:
    struct Band {
        int y0 = 0, y1 = 0;  // rows [y0, y1)
        int x0 = 0, x1 = 0;  // columns [x0, x1) holding paint
    };
    std::vector<Band> bands_;  // the runs of paint, band by band, top to bottom
    int width_ = 0, height_ = 0;
    double painted_ = 1;  // the share of the raster the clip keeps
    Opaque opaque_;
};

}  // namespace rt
