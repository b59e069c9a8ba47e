#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

class QChart;
class QLineSeries;
class QValueAxis;

namespace modes {

// A value axis with its title over min..max, ticks on round numbers.
QValueAxis* axis(const QString& title, double min, double max);
// The frequency axis of a sweep: exactly from..to, ticks at 1, 2 or 5 times a power of ten.
QValueAxis* frequencyAxis(const QString& title, double from, double to);

// The axes of a sweep's picture, added to `chart` with the curves on them: the frequency below
// (MHz with a decimal in FM, whole kHz in AM) from..to, the level on the left from 0 to a tenth
// over `levelTop`, and, where there are coil curves (AM), the inductance on the right from 0 to a
// quarter over `coilTop`.
struct SweepAxes {
    bool fm = false;
    double from = 0;
    double to = 0;
    QString levelTitle;
    double levelTop = 10;
    std::vector<QLineSeries*> levelCurves;
    std::optional<double> coilTop;  // none: no inductance axis
    std::vector<QLineSeries*> coilCurves;
};
void addSweepAxes(QChart& chart, const SweepAxes& axes);

// A chart (taken) drawn as the bench's pictures are, 1200 x 700 with a bold title and the
// legend below: the PNG file's bytes, empty when it could not be drawn. Needs a QApplication
// (offscreen will do).
QByteArray chartPng(QChart* chart);

}  // namespace modes
