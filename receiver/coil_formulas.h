#pragma once

namespace receiver {

// The AM readout's arithmetic, plain numbers only.

// Antenna tuning capacitance in pF for the receiver's capacitor value: 0.095 pF a count on top of
// 7 pF.
double antennaCapacitancePf(int antCap);

// Inductance in uH that resonates with `capPf` at `freqKhz`:
//   L = 10^12 / (4 pi^2 x C x f x f), with 4 pi^2 taken as 4 x 3.1415 x 3.1415,
// floored to 0.01 uH; 0 when the frequency is not above 0.
double coilInductanceUh(int freqKhz, double capPf);

}  // namespace receiver
