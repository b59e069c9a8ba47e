/*
 * Turns the capacitor count of an AM tune status into picofarads and the coil inductance that
 * resonates with them, and marks that inductance as a bound where the count sits at an end of its
 * range.
 */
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

CapacitorStop capacitorStop(int antCap) {
    if (antCap == kAntCapMin) return CapacitorStop::Low;
    if (antCap == kAntCapMax) return CapacitorStop::High;
    return CapacitorStop::None;
}

double antennaCapacitancePf(int antCap) {
    return antCap * kCapPfPerCount + kCapOffsetPf;
}

double coilInductanceUh(int freqKhz, double capPf) {
    double l = 0;
    // At 1000 kHz with 100 pF this gives 253.317..., which the floor below cuts to 253.31 uH.
    if (freqKhz > 0) l = kUhScale / (((kResonance * capPf) * freqKhz) * freqKhz);
    return std::floor(l * 100) / 100;
}

AntennaReading antennaReading(int freqKhz, int antCap) {
    AntennaReading r;
    r.capacitancePf = antennaCapacitancePf(antCap);
    r.inductanceUh = coilInductanceUh(freqKhz, r.capacitancePf);
    r.stop = capacitorStop(antCap);
    if (freqKhz > 0 && r.stop == CapacitorStop::High) r.bound = "<";
    if (freqKhz > 0 && r.stop == CapacitorStop::Low) r.bound = ">";
    return r;
}

double resonanceKhz(double inductanceUh, double capPf) {
    // Either value at 0 would divide by zero, and a single negative one would put a negative
    // number under the root.
    if (inductanceUh <= 0 || capPf <= 0) return 0;
    return std::sqrt(kUhScale / ((kResonance * capPf) * inductanceUh));
}

}  // namespace receiver
