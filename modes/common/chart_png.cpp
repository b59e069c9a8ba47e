/*
 * Builds the axes of a sweep's chart and renders the chart to PNG bytes in memory. The axes are
 * made without a parent and belong to the chart once added to it; chartPng in turn hands the chart
 * to a view that lives only for the call.
 */
#include "modes/common/chart_png.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPixmap>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace modes {
namespace {

constexpr int kWidthPx = 1200;
constexpr int kHeightPx = 700;

}  // namespace

QValueAxis* axis(const QString& title, double min, double max) {
    auto* a = new QValueAxis;
    a->setTitleText(title);
    a->setRange(min, max);
    // May widen the range past min and max to reach round ends, which is why the frequency axis
    // does without it.
    a->applyNiceNumbers();
    return a;
}

// The frequency axis spans exactly the sweep, with ticks at round numbers: 1, 2 or 5 times a
// power of ten, some eight of them.
QValueAxis* frequencyAxis(const QString& title, double from, double to) {
    auto* a = new QValueAxis;
    a->setTitleText(title);
    a->setRange(from, std::max(to, from + 1e-9));
    // The floor keeps log10 away from zero when `from` equals `to`.
    const double rough = std::max((to - from) / 8, 1e-9);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    // Stands where even 5 is too small: a span of 48 gives a rough step of 6, so the interval is
    // 10.
    double interval = 10 * power;
    for (double m : {1.0, 2.0, 5.0}) {
        if (m * power >= rough) {
            interval = m * power;
            break;
        }
    }
    a->setTickType(QValueAxis::TicksDynamic);
    a->setTickInterval(interval);
    // The first round number at or above `from`. For 87.5 to 108 the rough step is 2.56, the
    // interval 5 and the anchor 90, so ticks fall at 90, 95, 100 and 105.
    a->setTickAnchor(std::ceil(from / interval) * interval);
    return a;
}

void addSweepAxes(QChart& chart, const SweepAxes& a) {
    auto* frequency = frequencyAxis(
        a.fm ? QStringLiteral("frequency (MHz)") : QStringLiteral("frequency (kHz)"), a.from, a.to);
    frequency->setLabelFormat(a.fm ? QStringLiteral("%.1f") : QStringLiteral("%d"));
    auto* level = axis(a.levelTitle, 0, a.levelTop * 1.1);
    level->setLabelFormat(QStringLiteral("%d"));
    chart.addAxis(frequency, Qt::AlignBottom);
    chart.addAxis(level, Qt::AlignLeft);
    // attachAxis needs the axis and the curve in the same chart: the axes were added just above,
    // the curves must have been added by the caller.
    for (QLineSeries* curve : a.levelCurves) {
        curve->attachAxis(frequency);
        curve->attachAxis(level);
    }
    if (!a.coilTop) return;
    auto* inductance = axis(QStringLiteral("coil inductance (µH)"), 0, *a.coilTop * 1.25);
    inductance->setLabelFormat(QStringLiteral("%d"));
    chart.addAxis(inductance, Qt::AlignRight);
    for (QLineSeries* curve : a.coilCurves) {
        curve->attachAxis(frequency);
        curve->attachAxis(inductance);
    }
}

// The chart is deleted with the view on return, also when saving fails, so the caller must not
// touch it afterwards.
QByteArray chartPng(QChart* chart) {
    QFont titleFont = chart->titleFont();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->legend()->setAlignment(Qt::AlignBottom);

    QChartView view(chart);  // takes the chart
    view.setRenderHint(QPainter::Antialiasing);
    view.resize(kWidthPx, kHeightPx);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!view.grab().save(&buffer, "PNG")) return {};
    return png;
}

}  // namespace modes
