/*
 * Decodes a PNG from memory, paints it scaled onto a new surface and encodes that as PNG again,
 * all through cairo. The two chunk callbacks connect cairo's streams to std::string: Reader keeps
 * the read position, and the output string itself is the write target. Surfaces and the drawing
 * context are held by unique_ptr, so each early return releases them.
 */
#include "Resample.h"

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace reelc {

namespace {

struct SurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoFree {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;
using Context = std::unique_ptr<cairo_t, CairoFree>;

// Borrows the PNG string and must not outlive it.
struct Reader {
    const std::string* data;
    size_t pos = 0;
};

cairo_status_t readChunk(void* closure, unsigned char* out, unsigned int length) {
    auto* r = static_cast<Reader*>(closure);
    // The callback has to fill the whole request, so a truncated picture ends as a read error and
    // the decode fails.
    if (r->pos + length > r->data->size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->data->data() + r->pos, length);
    r->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t writeChunk(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool resamplePng(const std::string& png, double scale, std::string& out, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    Reader r{&png};
    Surface src(cairo_image_surface_create_from_png_stream(readChunk, &r));
    // cairo hands back an error surface rather than a null pointer, so success shows only in the
    // status.
    if (cairo_surface_status(src.get()) != CAIRO_STATUS_SUCCESS) return fail("the PNG does not decode");
    const int w = cairo_image_surface_get_width(src.get());
    const int h = cairo_image_surface_get_height(src.get());
    // Rounds to the nearest pixel but keeps at least one: a side of 3 at 1.5 becomes 5, and a side
    // of 1 at 0.25 stays 1 instead of 0.
    const int nw = std::max(1, static_cast<int>(std::lround(w * scale)));
    const int nh = std::max(1, static_cast<int>(std::lround(h * scale)));
    if (nw > 8192 || nh > 8192) return fail("the resampled picture would be too large");
    Surface dst(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, nw, nh));
    if (cairo_surface_status(dst.get()) != CAIRO_STATUS_SUCCESS) return fail("out of memory");
    Context cr(cairo_create(dst.get()));
    // Uses the rounded size rather than scale, so the picture fills the surface exactly: 3 pixels
    // to 5 needs 1.667, where 1.5 would leave half a pixel uncovered.
    cairo_scale(cr.get(), static_cast<double>(nw) / w, static_cast<double>(nh) / h);
    cairo_set_source_surface(cr.get(), src.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_BEST);
    // The filter also samples beyond the border. Padding repeats the edge pixels there; without it
    // transparent ones would blend in and soften the edges.
    cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_PAD);
    cairo_paint(cr.get());
    cr.reset();
    cairo_surface_flush(dst.get());
    // Cleared only now, so the failures above leave out untouched; a failed encode can leave part
    // of a PNG in it.
    out.clear();
    if (cairo_surface_write_to_png_stream(dst.get(), writeChunk, &out) != CAIRO_STATUS_SUCCESS)
        return fail("cannot encode the resampled PNG");
    return true;
}

}  // namespace reelc
