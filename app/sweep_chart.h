#pragma once

#include <QString>
#include <vector>

#include "app/sweep.h"

namespace app {

// Draws a sweep as a picture: signal strength and SNR over frequency on the left axis and, for
// AM, the coil inductance on the right one. Needs a QApplication (any platform, offscreen too).
// Gives false when the file cannot be written.
bool saveSweepChart(const SweepPlan& plan, const std::vector<SweepRow>& rows, const QString& path);

}  // namespace app
