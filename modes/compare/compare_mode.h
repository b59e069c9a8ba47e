#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "modes/common/mode.h"
#include "modes/sweep/sweep.h"

namespace app {

// A sweep table as --sweep wrote it: the band (from its header) and per channel the frequency
// (kHz, or MHz in FM), the signal and, in AM where it was measured, the coil inductance.
struct SweepTable {
    QString name;  // the file's name, for the legend
    SweepBand band = SweepBand::Am;
    struct Point {
        double frequency = 0;
        std::optional<double> rssiDbuv;
        std::optional<double> inductanceUh;
    };
    std::vector<Point> points;
};

// Reads one table; on failure nothing, with `error` saying what is wrong in one line.
std::optional<SweepTable> readSweepTable(const QString& path, QString& error);

// Signal and, in AM, inductance of every table in one picture, each curve labelled with its
// table's name. Needs a QApplication (offscreen will do). Empty when it could not be drawn.
QByteArray comparisonPng(const std::vector<SweepTable>& tables);

// --compare FILE... --png FILE. Status 0, 1 when the picture cannot be written, 2 for files that
// are no sweep tables or of different bands.
int runCompareMode(ModeContext& context);

}  // namespace app
