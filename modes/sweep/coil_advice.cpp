/*
 * Judges an antenna coil from the inductances an AM sweep measured. adviseCoil takes their median,
 * works out which part of the swept range that coil tunes with the chip's capacitor, and which
 * coils would tune all of it. adviceLine puts the figures into one sentence and must be given the
 * same plan.
 */
#include "modes/sweep/coil_advice.h"

#include <algorithm>
#include <cstdio>

#include "receiver/coil_formulas.h"

namespace modes {

CoilAdvice adviseCoil(const SweepPlan& plan, const std::vector<SweepRow>& rows) {
    CoilAdvice a;
    if (plan.band != Band::Am) return a;
    std::vector<double> coils;
    for (const SweepRow& row : rows) {
        // Rows that failed, or that gave no positive inductance, would distort the median and are
        // left out.
        if (row.result == SweepRow::Result::Ok && row.inductanceUh > 0) {
            coils.push_back(row.inductanceUh);
        }
    }
    a.measured = static_cast<int>(coils.size());
    if (coils.empty()) return a;
    std::sort(coils.begin(), coils.end());
    const std::size_t n = coils.size();
    // The median keeps one stray reading from moving the result: 180, 184 and 350 give 184. An
    // even count averages the middle two, so 180 and 184 give 182.
    a.medianUh = n % 2 == 1 ? coils[n / 2] : (coils[n / 2 - 1] + coils[n / 2]) / 2;
    const double minPf = receiver::antennaCapacitancePf(receiver::kAntCapMin);
    const double maxPf = receiver::antennaCapacitancePf(receiver::kAntCapMax);
    // The full capacitor gives the lowest frequency and the least capacitor the highest, each
    // clipped to the plan. A coil that misses the range altogether leaves from above to, which
    // adviceLine words as none.
    a.tunesFromKhz = std::max<double>(plan.from, receiver::resonanceKhz(a.medianUh, maxPf));
    a.tunesToKhz = std::min<double>(plan.to, receiver::resonanceKhz(a.medianUh, minPf));
    // The bottom of the range needs the whole capacitor, the top the least of it.
    a.coversFromUh = receiver::coilInductanceUh(plan.from, maxPf);
    // For an LC circuit the capacitance needed goes with the square of the frequency: 520 to 1710
    // kHz is a ratio of 3.29, so the capacitor must span about 10.8 to 1. With less, coversFromUh
    // comes out above coversToUh and no one coil will do.
    a.coversToUh = receiver::coilInductanceUh(plan.to, minPf);
    return a;
}

std::string adviceLine(const SweepPlan& plan, const CoilAdvice& a) {
    char text[320];
    if (a.measured == 0) {
        std::snprintf(text, sizeof text,
                      "no channel from %d to %d kHz resonates with the chip's capacitor: no "
                      "inductance measured",
                      plan.from, plan.to);
        return text;
    }
    std::string tunes;
    if (a.tunesFromKhz > a.tunesToKhz) {
        tunes = "tunes none of";
    } else {
        std::snprintf(text, sizeof text, "tunes %.0f to %.0f kHz of", a.tunesFromKhz, a.tunesToKhz);
        tunes = text;
    }
    std::string covers;
    if (a.coversFromUh <= a.coversToUh) {
        std::snprintf(text, sizeof text, "all of it takes a coil of %.2f to %.2f uH",
                      a.coversFromUh, a.coversToUh);
    } else {
        std::snprintf(text, sizeof text,
                      "no one coil tunes all of it: the range is wider than the capacitor's");
    }
    // Copied out because the next snprintf writes into text, which must not also be one of its
    // arguments.
    covers = text;
    std::snprintf(text, sizeof text,
                  "coil %.2f uH (median of %d channel%s): %s the swept %d to %d kHz with the "
                  "chip's capacitor; %s",
                  a.medianUh, a.measured, a.measured == 1 ? "" : "s", tunes.c_str(), plan.from,
                  plan.to, covers.c_str());
    return text;
}

}  // namespace modes
