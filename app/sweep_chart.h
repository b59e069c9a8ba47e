#pragma once

#include <QByteArray>
#include <vector>

#include "app/sweep.h"

namespace app {

// Draws a sweep as a picture: signal strength and SNR over frequency on the left axis and, for
// AM, the coil inductance on the right one. Needs a QApplication (any platform, offscreen too).
// Gives the PNG file's bytes, empty when it could not be drawn.
QByteArray sweepChartPng(const SweepPlan& plan, const std::vector<SweepRow>& rows);

}  // namespace app
