#include "shell/sound/VolumeCurve.h"

#include <cmath>

double attenuateVolume(double level) {
    if (!(level > 0)) return 0;  // 0, and a negative level or NaN as well
    return std::pow(10.0, (level - 1) * kAttenuationDb / 10);
}
