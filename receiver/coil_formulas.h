#pragma once

namespace receiver {

// The AM readout's arithmetic, plain numbers only.

// The chip's AM antenna capacitor runs from 1 to 6143 counts. Where the tune status reports it at
// either end, coil and capacitor do not resonate at that frequency: the capacitance is only a
// bound, and so is the inductance worked out from it.
inline constexpr int kAntCapMin = 1;
inline constexpr int kAntCapMax = 6143;

// Where a reported capacitor value stands in its range. At the top end the coil is too small to
// resonate there (its inductance is below the one worked out), at the bottom too large. Values
// outside the range are no capacitor reading at all (0 before any, 65535 from a silent bus).
enum class CapacitorStop { None, Low, High };
CapacitorStop capacitorStop(int antCap);

// Antenna tuning capacitance in pF for the receiver's capacitor value: 0.095 pF a count on top of
// 7 pF.
double antennaCapacitancePf(int antCap);

// Inductance in uH that resonates with `capPf` at `freqKhz`:
//   L = 10^12 / (4 pi^2 x C x f x f), with 4 pi^2 taken as 4 x 3.1415 x 3.1415,
// floored to 0.01 uH; 0 when the frequency is not above 0.
double coilInductanceUh(int freqKhz, double capPf);

// The same relation for the frequency: where `inductanceUh` resonates with `capPf`, kHz.
double resonanceKhz(double inductanceUh, double capPf);

// What an AM tune status tells of the antenna: the capacitance, the inductance that resonates
// with it at the frequency, and where the capacitor sits at an end of its range the bound that
// inductance is: "<" at the top (the coil is smaller), ">" at the bottom (larger); no bound
// where no inductance follows (a frequency of 0).
struct AntennaReading {
    double capacitancePf = 0;
    double inductanceUh = 0;
    CapacitorStop stop = CapacitorStop::None;
    const char* bound = "";
};
AntennaReading antennaReading(int freqKhz, int antCap);

}  // namespace receiver
