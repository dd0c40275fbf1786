#pragma once
// Scaling PNG pictures for the editions: a picture drawn once at 760 px
// wide is resampled for the larger editions, so that bitmap classes there
// have the pixels of their scale.
#include <string>

namespace reelc {

// Resamples PNG bytes by `scale` (smooth filter). False with *error when
// the bytes do not decode or the result would be larger than 8192 a side.
bool resamplePng(const std::string& png, double scale, std::string& out, std::string* error);

}  // namespace reelc
