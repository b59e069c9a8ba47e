/*
 * Shows a watch as a live chart of the last kSpanS seconds. The constructor builds the series and
 * axes once; add() then appends the points of each answered reading, drops those older than the
 * span and fits the axes to what is left. The horizontal position is the reading's own time since
 * the start, so an uneven pace of readings does not distort the curve.
 */
#include "modes/watch/watch_chart.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "os/time_units.h"

namespace modes {
namespace {

// Relies on points being appended in time order: the old ones are all at the front, so they can be
// counted and then removed in one call.
void dropOlderThan(QLineSeries* series, double fromS) {
    int old = 0;
    while (old < series->count() && series->at(old).x() < fromS) ++old;
    if (old > 0) series->removePoints(0, old);
}

// `floor` is the least it gives, also for an empty series, which keeps an axis from shrinking to
// nothing. Nested calls give the highest of two series.
double highest(const QLineSeries* series, double floor) {
    for (const QPointF& p : series->points()) floor = std::max(floor, p.y());
    return floor;
}

}  // namespace

WatchChart::WatchChart(const WatchPlan& plan, QWidget* parent)
    : QWidget(parent),
      am_(plan.band == Band::Am),
      chart_(new QChart),
      signal_(new QLineSeries),
      snr_(new QLineSeries),
      coil_(new QLineSeries),
      time_(new QValueAxis),
      level_(new QValueAxis),
      inductance_(new QValueAxis) {
    const QString channel = am_ ? QStringLiteral("%1 kHz").arg(plan.channel)
                                : QStringLiteral("%1 MHz").arg(plan.channel / 100.0, 0, 'f', 2);
    setWindowTitle(QStringLiteral("SI4735 watch, ") + channel);
    signal_->setName(QStringLiteral("signal strength (dBµV)"));
    snr_->setName(QStringLiteral("SNR (dB)"));
    coil_->setName(QStringLiteral("coil inductance (µH)"));
    chart_->setTitle(QStringLiteral("Watching ") + channel + QStringLiteral(", the last minute"));
    time_->setTitleText(QStringLiteral("time (s)"));
    time_->setLabelFormat(QStringLiteral("%d"));
    level_->setTitleText(QStringLiteral("signal strength (dBµV), SNR (dB)"));
    level_->setLabelFormat(QStringLiteral("%d"));
    chart_->addSeries(signal_);
    chart_->addSeries(snr_);
    chart_->addAxis(time_, Qt::AlignBottom);
    chart_->addAxis(level_, Qt::AlignLeft);
    // Qt attaches an axis only to a series of the same chart, so both must have been added before
    // this.
    for (QLineSeries* s : {signal_, snr_}) {
        s->attachAxis(time_);
        s->attachAxis(level_);
    }
    // In FM the coil's series and axis exist but never join the chart, so the calls made on them
    // elsewhere change nothing on show.
    if (am_) {
        inductance_->setTitleText(QStringLiteral("coil inductance (µH)"));
        inductance_->setLabelFormat(QStringLiteral("%.0f"));
        chart_->addSeries(coil_);
        chart_->addAxis(inductance_, Qt::AlignRight);
        coil_->attachAxis(time_);
        coil_->attachAxis(inductance_);
    }
    chart_->legend()->setAlignment(Qt::AlignBottom);
    time_->setRange(0, kSpanS);
    level_->setRange(0, 60);
    inductance_->setRange(0, 1000);
    // Ticks sit at multiples of 10 s counted from 0, not from the left edge: with 12.3 to 72.3 on
    // show they are at 20, 30 and so on to 70.
    time_->setTickType(QValueAxis::TicksDynamic);
    time_->setTickAnchor(0);
    time_->setTickInterval(10);
    auto* view = new QChartView(chart_, this);  // takes the chart
    view->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    resize(760, 420);
}

void WatchChart::add(const WatchReading& r) {
    // Without an answer there is nothing to plot, and the time axis stays where it was too.
    if (!r.answered) return;
    const double t = os::secondsOfNs(r.sinceStartNs);
    signal_->append(t, r.readings.RSSI);
    snr_->append(t, r.readings.SNR);
    // An inductance worked out at an end stop is only a bound: a gap, not a point.
    if (am_ && r.antenna.stop == receiver::CapacitorStop::None) {
        coil_->append(t, r.antenna.inductanceUh);
    }
    // The axis stands at 0 to 60 for the first minute and then slides: at 75 s it runs from 15 to
    // 75.
    const double from = std::max(0.0, t - kSpanS);
    for (QLineSeries* s : {signal_, snr_, coil_}) dropOlderThan(s, from);
    time_->setRange(from, std::max(kSpanS, t));
    // Ticks on round numbers.
    level_->setRange(0, highest(snr_, highest(signal_, 10)) * 1.1);
    level_->applyNiceNumbers();
    // After a whole span of end stops the coil series is empty, and the axis keeps its last range.
    // Otherwise the top is a quarter above the highest point: 400 gives 500 before rounding.
    if (am_ && coil_->count() > 0) {
        inductance_->setRange(0, highest(coil_, 1) * 1.25);
        inductance_->applyNiceNumbers();
    }
}

}  // namespace modes
