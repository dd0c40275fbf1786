#pragma once
// Per-pixel work of the renderer on premultiplied ARGB32 image surfaces:
// colour transforms and the bitmap filters (blur, drop shadow, glow).
// Every routine works in place on a surface that the caller owns and has
// flushed; each marks the surface dirty when it is done.
#include <cairo.h>

#include <cstdint>

#include "platform/core/Filters.h"
#include "platform/core/Geometry.h"

namespace rt::render {

// Applies ct to every pixel (unpremultiplied maths, clamped to 0..255).
// Fully transparent pixels stay transparent: a transform colours what was
// drawn, not the empty space around it.
void applyColorTransform(cairo_surface_t* s, const ColorTransform& ct);
// The same, from src into dst (of src's size), whose pixels are not read:
// a coloured copy without clearing and copying first.
void copyColorTransformed(cairo_surface_t* src, cairo_surface_t* dst, const ColorTransform& ct);

// How far a filter list reaches past the drawn pixels, in device pixels,
// when filter sizes are multiplied by `scale`.
int filterReach(const FilterList& filters, double scale);

// The work of one filter on a w x h picture in pixel-passes: each sweep
// over the picture (or over the smaller copy a wide blur works on) counts
// its pixels. Known before the filter runs, so a frame can stay in budget.
uint64_t filterWork(const Filter& f, int w, int h, double scale);

// Applies one filter in place and returns its work (as filterWork says).
// Sizes (blur, distance) are multiplied by scale, the device pixels per
// stage pixel.
uint64_t applyFilter(cairo_surface_t* s, const Filter& f, double scale);

}  // namespace rt::render
