/*
 * Turns sweep tables into one chart and that chart into PNG bytes. A single pass over the points
 * fills the curves and gathers the ranges that addSweepAxes then needs. The curves are styled
 * last, because the chart's theme gives a series its colour when it is added. Tables and curves
 * share one index throughout, which ties a coil to its signal and both to a dash pattern.
 */
#include "modes/compare/compare_chart.h"

#include <QChart>
#include <QLineSeries>
#include <QPen>
#include <QStringList>
#include <QValueAxis>
#include <algorithm>
#include <iterator>
#include <memory>

#include "modes/common/chart_png.h"
#include "modes/compare/compare.h"

namespace modes {

namespace {

// Each file's curves in a dash pattern of their own: where two files measured the same, both
// curves still show, one through the gaps of the other.
constexpr Qt::PenStyle kPatterns[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                      Qt::DashDotDotLine};

// Changes a copy of the curve's pen and sets it back, so the colour it already has stays. The
// patterns repeat after five: the sixth file, index 5, is solid again.
void drawIn(QLineSeries* curve, std::size_t file, double width) {
    QPen pen = curve->pen();
    pen.setStyle(kPatterns[file % std::size(kPatterns)]);
    pen.setWidthF(width);
    curve->setPen(pen);
}

}  // namespace

std::unique_ptr<QChart> comparisonChart(const std::vector<SweepTable>& tables) {
    auto chart = std::make_unique<QChart>();
    if (tables.empty()) return chart;
    const bool am = tables.front().band == Band::Am;
    // Both ends start from a real point, as a zero would stretch the axis down to it. This reads
    // the first table's first point, so that table must have one.
    double from = tables.front().points.front().frequency;
    double to = from;
    // Starting values are floors: a strongest signal of 6 dBµV still hands 10 to the axes.
    double top = 10;
    double coilTop = 1;
    std::vector<QLineSeries*> signalCurves;
    std::vector<QLineSeries*> coilCurves;
    for (const SweepTable& t : tables) {
        auto* signal = new QLineSeries;
        signal->setName(QString::fromStdString(t.name) + QStringLiteral(": signal (dBµV)"));
        // A coil's curve in AM only: an FM table has no inductance.
        QLineSeries* coil = am ? new QLineSeries : nullptr;
        if (coil) coil->setName(QString::fromStdString(t.name) + QStringLiteral(": coil (µH)"));
        for (const SweepTable::Point& p : t.points) {
            from = std::min(from, p.frequency);
            to = std::max(to, p.frequency);
            // A point without a reading adds nothing to the curve, which then joins its neighbours
            // directly; its frequency has still widened the range.
            if (p.rssiDbuv) {
                signal->append(p.frequency, *p.rssiDbuv);
                top = std::max(top, *p.rssiDbuv);
            }
            if (coil && p.inductanceUh) {
                coil->append(p.frequency, *p.inductanceUh);
                coilTop = std::max(coilTop, *p.inductanceUh);
            }
        }
        // The chart owns the series from here on; the vectors only point to them.
        chart->addSeries(signal);
        signalCurves.push_back(signal);
        if (coil) {
            chart->addSeries(coil);
            coilCurves.push_back(coil);
        }
    }
    addSweepAxes(*chart,
                 {!am, from, to, QStringLiteral("signal strength (dBµV)"), top, signalCurves,
                  am ? std::optional<double>(coilTop) : std::nullopt, coilCurves});
    // In AM each table gave one coil curve, so index i names the same file in both vectors; in FM
    // this loop does not run.
    for (std::size_t i = 0; i < coilCurves.size(); ++i) {
        // The coil in its signal's colour, thicker.
        QPen pen = coilCurves[i]->pen();
        pen.setColor(signalCurves[i]->pen().color());
        coilCurves[i]->setPen(pen);
        drawIn(coilCurves[i], i, 3.5);
    }
    for (std::size_t i = 0; i < signalCurves.size(); ++i) drawIn(signalCurves[i], i, 2);
    QStringList names;
    for (const SweepTable& t : tables) names << QString::fromStdString(t.name);
    chart->setTitle(QStringLiteral("%1 sweeps compared: ")
                        .arg(QString::fromLatin1(bandName(tables.front().band))) +
                    names.join(QStringLiteral(", ")));
    return chart;
}

QByteArray comparisonPng(const std::vector<SweepTable>& tables) {
    if (tables.empty()) return {};
    return chartPng(comparisonChart(tables).release());
}

}  // namespace modes
