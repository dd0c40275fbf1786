#pragma once
// The base of art loaders as the application sees them: symbol classes by
// name, the loaded root content, readiness, dispose. The base's own lookups
// answer nothing; the art movie loader overrides them.
#include <functional>
#include <memory>
#include <string>

#include "mKit/DisposeIFace.h"

namespace rt {
class DisplayObject;
class PixelBuffer;
}  // namespace rt

// A class found by name: it makes display objects, or bitmap pixel data.
struct SymbolClass {
    std::string name;
    std::function<std::shared_ptr<rt::DisplayObject>()> newObject;
    std::function<std::shared_ptr<rt::PixelBuffer>(int width, int height)> newBitmapData;
    explicit operator bool() const { return static_cast<bool>(newObject) || static_cast<bool>(newBitmapData); }
};

class ArtLoader : public DisposeIFace {
public:
    // May throw; the application passes that on.
    virtual SymbolClass getClass(const std::string& /*name*/) { return {}; }
    // The loaded root content, or null while loading or after a failure.
    virtual std::shared_ptr<rt::DisplayObject> content() const { return nullptr; }
    virtual bool isReady() const { return false; }
    void dispose() override {}
};
