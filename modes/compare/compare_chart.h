#pragma once

#include <QByteArray>
#include <memory>
#include <vector>

#include "modes/sweep/sweep_table.h"

class QChart;

namespace modes {

// Signal and, in AM, inductance of every table in one picture, each curve labelled with its
// table's name. Needs a QApplication (offscreen will do). Empty when it could not be drawn.
QByteArray comparisonPng(const std::vector<SweepTable>& tables);
// The same picture as a chart, before it is drawn: each file's curves in a dash pattern of their
// own.
std::unique_ptr<QChart> comparisonChart(const std::vector<SweepTable>& tables);

}  // namespace modes
