// PNG (through cairo) and JPEG (through libjpeg) bytes into pixel buffers.
#include <cairo.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "platform/pixels/PixelBuffer.h"

namespace rt {

namespace {

const uint8_t kPngSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool isPng(const uint8_t* d, size_t n) { return n >= 8 && std::memcmp(d, kPngSig, 8) == 0; }
bool isJpeg(const uint8_t* d, size_t n) { return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF; }

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

struct MemReader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length) {
    auto* r = static_cast<MemReader*>(closure);
    if (r->size - r->pos < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// The size from the PNG header, checked against the buffer limits.
bool pngSize(const uint8_t* data, size_t size, int& width, int& height, std::string* error) {
    if (size < 33 || std::memcmp(data + 12, "IHDR", 4) != 0) {
        setError(error, "PNG: missing header");
        return false;
    }
    const uint32_t w = be32(data + 16), h = be32(data + 20);
    if (w == 0 || h == 0 || w > PixelBuffer::kMaxSide || h > PixelBuffer::kMaxSide) {
        setError(error, "PNG: unsupported size " + std::to_string(w) + "x" + std::to_string(h));
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

std::shared_ptr<PixelBuffer> decodePng(const uint8_t* data, size_t size, std::string* error) {
    // Look at the header first so a forged size never reaches the allocator.
    int w = 0, h = 0;
    if (!pngSize(data, size, w, h, error)) return nullptr;
    MemReader reader{data, size};
    SurfacePtr s(cairo_image_surface_create_from_png_stream(readPng, &reader));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) {
        setError(error, std::string("PNG: ") + cairo_status_to_string(cairo_surface_status(s.get())));
        return nullptr;
    }
    try {
        return PixelBuffer::fromSurface(s.release());
    } catch (const std::exception& e) {
        setError(error, std::string("PNG: ") + e.what());
        return nullptr;
    }
}

// libjpeg reports fatal errors through error_exit, which must not return:
// we jump back to decodeJpegRaw. That function keeps only trivially
// destructible locals, so the jump skips no destructor.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void jpegSilent(j_common_ptr, int) {}

// A source over memory that fails the moment the data runs out before the
// end marker: libjpeg itself would only warn and decode the rest of the
// picture as grey, which for a forged size is a long way to an error.
struct JpegSource {
    jpeg_source_mgr mgr;
    const uint8_t* data;
    size_t size;
};

void srcInit(j_decompress_ptr) {}
boolean srcFill(j_decompress_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "data ends before the end of the picture");
    std::longjmp(err->jump, 1);
}
void srcSkip(j_decompress_ptr cinfo, long n) {
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    if (n <= 0) return;
    if (static_cast<size_t>(n) > src->mgr.bytes_in_buffer) srcFill(cinfo);
    src->mgr.next_input_byte += n;
    src->mgr.bytes_in_buffer -= static_cast<size_t>(n);
}
void srcTerm(j_decompress_ptr) {}

void useMemorySource(jpeg_decompress_struct& cinfo, JpegSource& src, const uint8_t* data, size_t size) {
    src.mgr.init_source = srcInit;
    src.mgr.fill_input_buffer = srcFill;
    src.mgr.skip_input_data = srcSkip;
    src.mgr.resync_to_restart = jpeg_resync_to_restart;
    src.mgr.term_source = srcTerm;
    src.mgr.next_input_byte = data;
    src.mgr.bytes_in_buffer = size;
    src.data = data;
    src.size = size;
    cinfo.src = &src.mgr;
}

bool jpegSideOk(unsigned w, unsigned h) {
    return w > 0 && h > 0 && w <= static_cast<unsigned>(PixelBuffer::kMaxSide) &&
           h <= static_cast<unsigned>(PixelBuffer::kMaxSide);
}

// Clears a decoder, its error manager and its source for one read. The
// setjmp that catches the decoder's errors stays with each caller: it must
// sit in the frame that runs the decoder.
void prepareJpeg(jpeg_decompress_struct& cinfo, JpegError& err, JpegSource& src) {
    std::memset(&cinfo, 0, sizeof cinfo);
    std::memset(&src, 0, sizeof src);
    err.message[0] = 0;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegSilent;
}

// Reads only the JPEG header: its size, or a message. Plain C style, as below.
bool jpegSizeRaw(const uint8_t* data, size_t size, unsigned* width, unsigned* height, char* message,
                 size_t messageSize) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    JpegSource src;
    prepareJpeg(cinfo, err, src);
    if (setjmp(err.jump)) {
        std::snprintf(message, messageSize, "JPEG: %s", err.message);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    useMemorySource(cinfo, src, data, size);
    jpeg_read_header(&cinfo, TRUE);
    *width = cinfo.image_width;
    *height = cinfo.image_height;
    jpeg_destroy_decompress(&cinfo);
    if (!jpegSideOk(*width, *height)) {
        std::snprintf(message, messageSize, "JPEG: unsupported size %ux%u", *width, *height);
        return false;
    }
    return true;
}

// Decodes into a new RGB24 surface (*out) or writes a message. Plain C
// style on purpose: see JpegError.
bool decodeJpegRaw(const uint8_t* data, size_t size, cairo_surface_t** out, char* message,
                   size_t messageSize) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    JpegSource src;
    cairo_surface_t* volatile surface = nullptr;
    prepareJpeg(cinfo, err, src);
    if (setjmp(err.jump)) {
        std::snprintf(message, messageSize, "JPEG: %s", err.message);
        if (surface) cairo_surface_destroy(surface);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    useMemorySource(cinfo, src, data, size);

    jpeg_read_header(&cinfo, TRUE);
    if (!jpegSideOk(cinfo.image_width, cinfo.image_height)) {
        std::snprintf(message, messageSize, "JPEG: unsupported size %ux%u", cinfo.image_width,
                      cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (cmyk) {
        cinfo.out_color_space = JCS_CMYK;
    } else {
        // Cairo's ARGB32 is a native-endian 32-bit word.
        const uint16_t probe = 1;
        const bool little = *reinterpret_cast<const uint8_t*>(&probe) == 1;
        cinfo.out_color_space = little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    }
    jpeg_start_decompress(&cinfo);
    const int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
    // RGB24 shares ARGB32's layout; the decoder fills the top byte with 0xFF.
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        std::snprintf(message, messageSize, "JPEG: cannot allocate %dx%d", w, h);
        cairo_surface_destroy(surface);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    unsigned char* base = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    JSAMPARRAY cmykRow = nullptr;
    if (cmyk)
        cmykRow = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                             static_cast<JDIMENSION>(w) * 4, 1);
    // Adobe writes CMYK inverted; others store it straight.
    const bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        unsigned char* rowp = base + static_cast<size_t>(cinfo.output_scanline) * stride;
        if (!cmyk) {
            JSAMPROW rows[1] = {rowp};
            jpeg_read_scanlines(&cinfo, rows, 1);
        } else {
            jpeg_read_scanlines(&cinfo, cmykRow, 1);
            auto* px = reinterpret_cast<uint32_t*>(rowp);
            const unsigned char* c = cmykRow[0];
            for (int x = 0; x < w; ++x, c += 4) {
                unsigned cc = c[0], m = c[1], y = c[2], k = c[3];
                if (!inverted) { cc = 255 - cc; m = 255 - m; y = 255 - y; k = 255 - k; }
                const uint32_t r = cc * k / 255, g = m * k / 255, b = y * k / 255;
                px[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    cairo_surface_mark_dirty(surface);
    *out = surface;
    return true;
}

std::shared_ptr<PixelBuffer> decodeJpeg(const uint8_t* data, size_t size, std::string* error) {
    cairo_surface_t* surface = nullptr;
    char message[JMSG_LENGTH_MAX + 64];
    if (!decodeJpegRaw(data, size, &surface, message, sizeof message)) {
        setError(error, message);
        return nullptr;
    }
    try {
        return PixelBuffer::fromSurface(surface);
    } catch (const std::exception& e) {
        setError(error, std::string("JPEG: ") + e.what());
        return nullptr;
    }
}

}  // namespace

bool looksLikePicture(const uint8_t* data, size_t size) {
    return data && (isPng(data, size) || isJpeg(data, size));
}

bool pictureSize(const uint8_t* data, size_t size, int& width, int& height, std::string* error) {
    if (data && isPng(data, size)) return pngSize(data, size, width, height, error);
    if (data && isJpeg(data, size)) {
        unsigned w = 0, h = 0;
        char message[JMSG_LENGTH_MAX + 64];
        if (!jpegSizeRaw(data, size, &w, &h, message, sizeof message)) {
            setError(error, message);
            return false;
        }
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        return true;
    }
    setError(error, data && size ? "picture: not a PNG or JPEG (" + std::to_string(size) + " bytes)"
                                 : std::string("picture: no data"));
    return false;
}

std::shared_ptr<PixelBuffer> decodePicture(const uint8_t* data, size_t size, std::string* error) {
    if (!data || size == 0) {
        setError(error, "picture: no data");
        return nullptr;
    }
    if (isPng(data, size)) return decodePng(data, size, error);
    if (isJpeg(data, size)) return decodeJpeg(data, size, error);
    setError(error, "picture: not a PNG or JPEG (" + std::to_string(size) + " bytes)");
    return nullptr;
}

}  // namespace rt
