#pragma once
// A width and height pair: sprite sizes, the shrink-to-fit box of text fields.
#include <string>

class mDimension {
public:
    int width = 0;
    int height = 0;

    mDimension() = default;
    mDimension(int w, int h) : width(w), height(h) {}

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // "(w:3, h:4)"
    std::string toString() const;

    bool operator==(const mDimension&) const = default;
};
