#pragma once

#include <string>
#include <vector>

#include "modes/sweep/sweep_plan.h"
#include "modes/sweep/sweep_table.h"

namespace modes {

// What an AM sweep tells of its coil: the median inductance over the channels where it resonates
// with the chip's capacitor, the part of the swept range that coil and capacitor tune, and the
// coils that would tune all of it (from > to: no one coil can, the range is wider than the
// capacitor's).
struct CoilAdvice {
    int measured = 0;  // channels with an inductance (no end stops); none: no advice
    double medianUh = 0;
    double tunesFromKhz = 0;  // within the swept range
    double tunesToKhz = 0;
    double coversFromUh = 0;
    double coversToUh = 0;
};
CoilAdvice adviseCoil(const SweepPlan& plan, const std::vector<SweepRow>& rows);
// One line for people, its two parts apart by "; ": "coil 620.06 uH (median of 120 channels):
// tunes 531 to 1602 kHz of the swept 531 to 1602 kHz with the chip's capacitor; all of it takes a
// coil of 55.80 to 1506.84 uH".
std::string adviceLine(const SweepPlan& plan, const CoilAdvice& advice);

}  // namespace modes
