#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "modes/sweep/sweep.h"

class QChart;
class QValueAxis;

namespace app {

// Draws a sweep as a picture: signal strength and SNR over frequency on the left axis and, for
// AM, the coil inductance on the right one. Needs a QApplication (any platform, offscreen too).
// Channels whose capacitor sits at an end stop show their signal but no inductance. `note` goes
// under the title (the coil advice of an AM sweep). Gives the PNG file's bytes, empty when it
// could not be drawn.
QByteArray sweepChartPng(const SweepPlan& plan, const std::vector<SweepRow>& rows,
                         const QString& note = {});

// A value axis with its title over min..max, ticks on round numbers.
QValueAxis* axis(const QString& title, double min, double max);
// The frequency axis of a sweep: exactly from..to, ticks at 1, 2 or 5 times a power of ten.
QValueAxis* frequencyAxis(const QString& title, double from, double to);

// A chart (taken) drawn as the bench's pictures are, 1200 x 700 with a bold title and the
// legend below: the PNG file's bytes, empty when it could not be drawn.
QByteArray chartPng(QChart* chart);

}  // namespace app
