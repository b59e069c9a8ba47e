/*
 * Turns the rows of a sweep into a chart of curves over frequency, and that chart into PNG bytes.
 * One pass over the rows fills the curves and finds their highest values, which then set the tops
 * of the axes. The PNG is made from the very chart sweepChart gives, so the two cannot differ in
 * content.
 */
#include "modes/sweep/sweep_chart.h"

#include <QChart>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <memory>

#include "modes/common/chart_png.h"

namespace modes {

std::unique_ptr<QChart> sweepChart(const SweepPlan& plan, const std::vector<SweepRow>& rows,
                                   const QString& note) {
    const bool fm = plan.band == Band::Fm;
    // FM channels are 10 kHz units: shown in MHz.
    const auto x = [fm](int channel) {
        return fm ? channel / 100.0 : static_cast<double>(channel);
    };

    auto chart = std::make_unique<QChart>();
    auto* signal = new QLineSeries;
    signal->setName(QStringLiteral("signal strength (dBµV)"));
    auto* snr = new QLineSeries;
    snr->setName(QStringLiteral("SNR (dB)"));
    // The coil's curve in AM only: in FM the capacitor tunes no coil of the bench's.
    QLineSeries* coil = fm ? nullptr : new QLineSeries;
    if (coil) coil->setName(QStringLiteral("coil inductance (µH)"));
    // The left axis's top does not fall below 10: readings of 4 and 7 leave it there, one of 43
    // raises it to 43.
    double top = 10;
    double coilMax = 0;
    for (const SweepRow& row : rows) {
        const bool endStop = row.result == SweepRow::Result::EndStop;
        if (row.result != SweepRow::Result::Ok && !endStop) continue;  // the tune failed
        signal->append(x(row.channel), row.readings.RSSI);
        snr->append(x(row.channel), row.readings.SNR);
        top = std::max(top, static_cast<double>(std::max(row.readings.RSSI, row.readings.SNR)));
        if (endStop || !coil) continue;  // at an end stop the inductance is only a bound
        coil->append(x(row.channel), row.inductanceUh);
        coilMax = std::max(coilMax, row.inductanceUh);
    }
    SweepAxes axes{
        fm,  x(plan.from),  x(plan.to),   QStringLiteral("signal strength (dBµV), SNR (dB)"),
        top, {signal, snr}, std::nullopt, {}};
    // addSeries hands each curve to the chart, which deletes it from then on. Qt attaches an axis
    // to a series already in the chart, so the curves go in before addSweepAxes.
    chart->addSeries(signal);
    chart->addSeries(snr);
    if (coil) {
        chart->addSeries(coil);
        axes.coilTop = std::max(0.8, coilMax);  // an axis of 1 uH at least
        axes.coilCurves = {coil};
    }
    addSweepAxes(*chart, axes);

    // An FM step counts 10 kHz units, so a step of 10 is titled 100 kHz.
    chart->setTitle(fm ? QStringLiteral("FM sweep %1 to %2 MHz, step %3 kHz")
                             .arg(x(plan.from), 0, 'f', 2)
                             .arg(x(plan.to), 0, 'f', 2)
                             .arg(plan.step * 10)
                       : QStringLiteral("AM sweep %1 to %2 kHz, step %3 kHz")
                             .arg(plan.from)
                             .arg(plan.to)
                             .arg(plan.step));
    if (!note.isEmpty()) {
        // Escaped before the breaks are put in; the other way round the break tags would show as
        // text.
        chart->setTitle(chart->title() + QStringLiteral("<br><small>") +
                        note.toHtmlEscaped().replace(QStringLiteral("; "), QStringLiteral("<br>")) +
                        QStringLiteral("</small>"));
    }
    return chart;
}

QByteArray sweepChartPng(const SweepPlan& plan, const std::vector<SweepRow>& rows,
                         const QString& note) {
    return chartPng(sweepChart(plan, rows, note).release());
}

}  // namespace modes
