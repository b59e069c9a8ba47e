#pragma once

#include <QByteArray>
#include <vector>

#include "modes/sweep/sweep_table.h"

namespace modes {

// Signal and, in AM, inductance of every table in one picture, each curve labelled with its
// table's name. Needs a QApplication (offscreen will do). Empty when it could not be drawn.
QByteArray comparisonPng(const std::vector<SweepTable>& tables);

}  // namespace modes
