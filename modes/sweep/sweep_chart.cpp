#include "modes/sweep/sweep_chart.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPixmap>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace app {
namespace {

constexpr int kWidthPx = 1200;
constexpr int kHeightPx = 700;

}  // namespace

QValueAxis* axis(const QString& title, double min, double max) {
    auto* a = new QValueAxis;
    a->setTitleText(title);
    a->setRange(min, max);
    a->applyNiceNumbers();
    return a;
}

// The frequency axis spans exactly the sweep, with ticks at round numbers: 1, 2 or 5 times a
// power of ten, some eight of them.
QValueAxis* frequencyAxis(const QString& title, double from, double to) {
    auto* a = new QValueAxis;
    a->setTitleText(title);
    a->setRange(from, std::max(to, from + 1e-9));
    const double rough = std::max((to - from) / 8, 1e-9);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double interval = 10 * power;
    for (double m : {1.0, 2.0, 5.0}) {
        if (m * power >= rough) {
            interval = m * power;
            break;
        }
    }
    a->setTickType(QValueAxis::TicksDynamic);
    a->setTickInterval(interval);
    a->setTickAnchor(std::ceil(from / interval) * interval);
    return a;
}

QByteArray sweepChartPng(const SweepPlan& plan, const std::vector<SweepRow>& rows,
                         const QString& note) {
    const bool fm = plan.band == SweepBand::Fm;
    // FM channels are 10 kHz units: shown in MHz.
    const auto x = [fm](int channel) {
        return fm ? channel / 100.0 : static_cast<double>(channel);
    };

    auto* chart = new QChart;
    auto* signal = new QLineSeries;
    signal->setName(QStringLiteral("signal strength (dBµV)"));
    auto* snr = new QLineSeries;
    snr->setName(QStringLiteral("SNR (dB)"));
    auto* coil = new QLineSeries;
    coil->setName(QStringLiteral("coil inductance (µH)"));
    double top = 10;
    double coilMax = 0;
    for (const SweepRow& row : rows) {
        const bool endStop = row.result == SweepRow::Result::EndStop;
        if (row.result != SweepRow::Result::Ok && !endStop) continue;  // the tune failed
        signal->append(x(row.channel), row.readings.RSSI);
        snr->append(x(row.channel), row.readings.SNR);
        top = std::max(top, static_cast<double>(std::max(row.readings.RSSI, row.readings.SNR)));
        if (endStop) continue;  // the inductance is only a bound there
        coil->append(x(row.channel), row.inductanceUh);
        coilMax = std::max(coilMax, row.inductanceUh);
    }
    chart->addSeries(signal);
    chart->addSeries(snr);

    auto* frequency =
        frequencyAxis(fm ? QStringLiteral("frequency (MHz)") : QStringLiteral("frequency (kHz)"),
                      x(plan.from), x(plan.to));
    frequency->setLabelFormat(fm ? QStringLiteral("%.1f") : QStringLiteral("%d"));
    auto* level = axis(QStringLiteral("signal strength (dBµV), SNR (dB)"), 0, top * 1.1);
    level->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(frequency, Qt::AlignBottom);
    chart->addAxis(level, Qt::AlignLeft);
    for (QLineSeries* s : {signal, snr}) {
        s->attachAxis(frequency);
        s->attachAxis(level);
    }
    if (!fm) {
        chart->addSeries(coil);
        auto* inductance =
            axis(QStringLiteral("coil inductance (µH)"), 0, std::max(1.0, coilMax * 1.25));
        inductance->setLabelFormat(QStringLiteral("%d"));
        chart->addAxis(inductance, Qt::AlignRight);
        coil->attachAxis(frequency);
        coil->attachAxis(inductance);
    } else {
        delete coil;
    }

    chart->setTitle(fm ? QStringLiteral("FM sweep %1 to %2 MHz, step %3 kHz")
                             .arg(x(plan.from), 0, 'f', 2)
                             .arg(x(plan.to), 0, 'f', 2)
                             .arg(plan.step * 10)
                       : QStringLiteral("AM sweep %1 to %2 kHz, step %3 kHz")
                             .arg(plan.from)
                             .arg(plan.to)
                             .arg(plan.step));
    if (!note.isEmpty()) {
        chart->setTitle(chart->title() + QStringLiteral("<br><small>") +
                        note.toHtmlEscaped().replace(QStringLiteral("; "), QStringLiteral("<br>")) +
                        QStringLiteral("</small>"));
    }
    return chartPng(chart);
}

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

}  // namespace app
