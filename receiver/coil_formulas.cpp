#include "receiver/coil_formulas.h"

#include <cmath>

namespace receiver {
namespace {

constexpr double kCapPfPerCount = 0.095;
constexpr double kCapOffsetPf = 7;
// 4 pi^2 with pi taken as 3.1415, multiplied in this order; 1e12 turns kHz and pF into uH.
constexpr double kResonance = 4 * 3.1415 * 3.1415;
constexpr double kUhScale = 1e12;

}  // namespace

double antennaCapacitancePf(int antCap) {
    return antCap * kCapPfPerCount + kCapOffsetPf;
}

double coilInductanceUh(int freqKhz, double capPf) {
    double l = 0;
    if (freqKhz > 0) l = kUhScale / (((kResonance * capPf) * freqKhz) * freqKhz);
    return std::floor(l * 100) / 100;
}

}  // namespace receiver
