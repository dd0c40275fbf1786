#pragma once
#include <memory>

#include "platform/core/DisplayObject.h"
#include "platform/pixels/PixelBuffer.h"

namespace rt {

enum class PixelSnapping { Never, Always, Auto };

// Shows a pixel buffer at (0, 0) .. (width, height).
class Bitmap : public DisplayObject {
public:
    explicit Bitmap(std::shared_ptr<PixelBuffer> data = nullptr, PixelSnapping snap = PixelSnapping::Auto,
                    bool smoothing = false);
    const std::shared_ptr<PixelBuffer>& bitmapData() const { return data_; }
    void setBitmapData(std::shared_ptr<PixelBuffer> d);
    bool smoothing() const { return smoothing_; }
    void setSmoothing(bool s);
    PixelSnapping pixelSnapping() const { return snapping_; }
    void setPixelSnapping(PixelSnapping s);

    Rect contentBounds() const override;
    void renderContent(RenderContext& ctx) const override;
    // Exact when placed unscaled on whole pixels; an opaque buffer covers its rectangle.
    ContentPaint contentPaint(const RenderContext& ctx, const Matrix& toDevice) const override;
    // Bitmaps are hit by their rectangle, whatever the pixels hold.
    bool hitContent(double x, double y) const override;

private:
    std::shared_ptr<PixelBuffer> data_;
    PixelSnapping snapping_;
    bool smoothing_;
};

}  // namespace rt
