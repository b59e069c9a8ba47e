#pragma once

#include <QByteArray>
#include <QString>

class QChart;
class QValueAxis;

namespace modes {

// A value axis with its title over min..max, ticks on round numbers.
QValueAxis* axis(const QString& title, double min, double max);
// The frequency axis of a sweep: exactly from..to, ticks at 1, 2 or 5 times a power of ten.
QValueAxis* frequencyAxis(const QString& title, double from, double to);

// A chart (taken) drawn as the bench's pictures are, 1200 x 700 with a bold title and the
// legend below: the PNG file's bytes, empty when it could not be drawn. Needs a QApplication
// (offscreen will do).
QByteArray chartPng(QChart* chart);

}  // namespace modes
