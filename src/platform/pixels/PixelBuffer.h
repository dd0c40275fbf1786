#pragma once
// 32-bit ARGB pixel buffers over cairo image surfaces. Colours cross the API
// as unpremultiplied 0xAARRGGBB; inside, the surface holds cairo's native
// premultiplied ARGB32. An opaque buffer always keeps alpha at 0xFF.
//
// This library sits below the runtime core: it never logs. Failures come
// back as exceptions (sizes), return values or error texts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/pixels/CairoTypes.h"

namespace rt {

struct PixelError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct IRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    int64_t right() const { return int64_t(x) + width; }
    int64_t bottom() const { return int64_t(y) + height; }
    bool operator==(const IRect&) const = default;
    // The overlap of two rectangles (empty, at 0,0, when they do not meet).
    IRect intersect(const IRect& o) const;
};

// Channel bits for copyChannel.
namespace channel {
inline constexpr int RED = 1;
inline constexpr int GREEN = 2;
inline constexpr int BLUE = 4;
inline constexpr int ALPHA = 8;
}  // namespace channel

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const;
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct CairoDeleter {
    void operator()(cairo_t* c) const;
};
using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;

// Makes cr paint the colour 0xRRGGBB at alpha (held to 0..1).
void setSourceRgb(cairo_t* cr, uint32_t rgb, double alpha = 1.0);

class PixelBuffer {
public:
    static constexpr int kMaxSide = 8192;

    // Throws PixelError("PixelBuffer: invalid size WxH") for a side <= 0 or
    // > kMaxSide, and PixelError when cairo cannot allocate the surface.
    static std::shared_ptr<PixelBuffer> create(int width, int height, bool transparent = true,
                                               uint32_t fillArgb = 0xFFFFFFFF);
    // Takes ownership of an image surface (ARGB32 or RGB24; others are
    // converted to ARGB32). Throws PixelError for a null, failed, non-image
    // or oversized surface (the surface is released either way).
    static std::shared_ptr<PixelBuffer> fromSurface(cairo_surface_t* adopted);

    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;
    ~PixelBuffer() = default;

    int width() const { return width_; }
    int height() const { return height_; }
    bool transparent() const { return transparent_; }
    IRect rect() const { return {0, 0, width_, height_}; }

    // For drawing; call markDirty() after drawing into it by hand.
    cairo_surface_t* surface() const { return surface_.get(); }
    void markDirty();
    // Changes on every modification (renderer caches key on it).
    uint64_t version() const { return version_; }

    // Unpremultiplied ARGB; 0 outside the buffer.
    uint32_t getPixel32(int x, int y) const;
    // Outside the buffer: ignored. Opaque buffers force alpha to 0xFF.
    void setPixel32(int x, int y, uint32_t argb);
    // RGB only (alpha bits 0); 0 outside.
    uint32_t getPixel(int x, int y) const;
    // Keeps the pixel's alpha (0xFF on an opaque buffer, else the current one).
    void setPixel(int x, int y, uint32_t rgb);

    // Replaces every pixel of r (clipped to the buffer) with argb.
    void fillRect(IRect r, uint32_t argb);
    // Copies srcRect of src to (dx, dy). Without mergeAlpha the pixels are
    // replaced (alpha included; on an opaque target alpha stays 0xFF); with
    // it the source is composited over the target. src may be this buffer.
    void copyPixels(const PixelBuffer& src, IRect srcRect, int dx, int dy, bool mergeAlpha = false);
    // Copies one channel of src into one channel of this buffer (channel::
    // bits; one bit each). Writing alpha into an opaque buffer does nothing.
    void copyChannel(const PixelBuffer& src, IRect srcRect, int dx, int dy, int srcChannel,
                     int dstChannel);
    // Moves the contents by (dx, dy); the uncovered area keeps its old pixels.
    void scroll(int dx, int dy);
    // The smallest rectangle holding every pixel p with (p & mask) == color
    // (findColor) or != color (!findColor). Empty {0,0,0,0} if none.
    IRect getColorBoundsRect(uint32_t mask, uint32_t color, bool findColor = true) const;

    std::shared_ptr<PixelBuffer> clone() const;

    // PNG export (false on failure; encodePng gives an empty vector).
    bool savePng(const std::string& path) const;
    std::vector<uint8_t> encodePng() const;

private:
    PixelBuffer(SurfacePtr s, bool transparent);
    uint32_t* row(int y) const;
    void touched();  // mark the surface dirty for cairo and bump the version

    SurfacePtr surface_;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;  // in uint32_t
    bool transparent_ = true;
    uint64_t version_ = 1;
};

// Premultiply / unpremultiply one 0xAARRGGBB value.
uint32_t premultiply(uint32_t argb);
uint32_t unpremultiply(uint32_t premul);

// Pictures: PNG and JPEG bytes -> buffer. Never throws; null and *error
// text for broken or unsupported input.
std::shared_ptr<PixelBuffer> decodePicture(const uint8_t* data, size_t size,
                                           std::string* error = nullptr);
// The size a picture would decode to, from its header alone (cheap, so a
// caller can check a budget before decoding). False and *error as
// decodePicture gives them for a missing header or an unsupported size.
bool pictureSize(const uint8_t* data, size_t size, int& width, int& height, std::string* error = nullptr);
// Just the PNG and JPEG signatures; true when decodePicture would try.
bool looksLikePicture(const uint8_t* data, size_t size);

}  // namespace rt
