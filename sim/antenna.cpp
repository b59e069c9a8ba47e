#include "sim/antenna.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {
namespace {
constexpr double kFourPiSquared = 4.0 * std::numbers::pi * std::numbers::pi;
}

bool Antenna::gpoHigh(int n) const {
    const int bit = 1 << n;
    if ((driven_ & bit) == 0) return true;  // pulled up
    return (levels_ & bit) != 0;
}

double Antenna::coilUh(bool fm) const {
    if (fm) return coils_.fmUh;
    return gpoHigh(1) ? coils_.mwUh : coils_.kwUh;
}

int Antenna::capacitor(double freqKhz, bool fm) const {
    if (freqKhz <= 0) return 0;
    // f = 1 / (2 pi sqrt(L C)) with kHz and uH gives C in pF through the factor 1e12.
    const double needPf = 1e12 / (kFourPiSquared * coilUh(fm) * freqKhz * freqKhz);
    const int steps = static_cast<int>(std::lround((needPf - kCapBasePf) / kCapPfPerStep));
    return std::clamp(steps, fm ? 0 : 1, fm ? kFmCapMax : kAmCapMax);
}

}  // namespace sim
