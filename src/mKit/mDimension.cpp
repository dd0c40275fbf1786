/*
 * Builds the readable text form of a width and height pair.
 */
#include "mKit/mDimension.h"

std::string mDimension::toString() const {
    return "(w:" + std::to_string(width) + ", h:" + std::to_string(height) + ")";
}
