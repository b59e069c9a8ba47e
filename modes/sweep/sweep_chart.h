#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "modes/sweep/sweep_plan.h"
#include "modes/sweep/sweep_table.h"

class QChart;

namespace modes {

// Draws a sweep as a picture: signal strength and SNR over frequency on the left axis and, for
// AM, the coil inductance on the right one. Needs a QApplication (any platform, offscreen too).
// Channels whose capacitor sits at an end stop show their signal but no inductance. `note` goes
// under the title (the coil advice of an AM sweep). Gives the PNG file's bytes, empty when it
// could not be drawn.
QByteArray sweepChartPng(const SweepPlan& plan, const std::vector<SweepRow>& rows,
                         const QString& note = {});
// The same picture as a chart, before it is drawn.
std::unique_ptr<QChart> sweepChart(const SweepPlan& plan, const std::vector<SweepRow>& rows,
                                   const QString& note = {});

}  // namespace modes
