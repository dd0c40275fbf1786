#pragma once
// The volume curve: the slider moves linearly from 0 to 1, and the gain
// applied is 10^((level - 1) * 13 / 10), a 13 dB range (level 1 gives 1,
// the default 0.7 gives 0.4074, the smallest levels about 0.0501); level 0
// is silence.
inline constexpr double kAttenuationDb = 13;

double attenuateVolume(double level);
