#pragma once

#include <QWidget>

#include "modes/watch/watch.h"

class QChart;
class QLineSeries;
class QValueAxis;

namespace modes {

// A small live window for a watch: signal strength and SNR and, in AM, the coil inductance over
// the last minute, for people who would rather look than read.
class WatchChart : public QWidget {
  public:
    explicit WatchChart(const WatchPlan& plan, QWidget* parent = nullptr);
    void add(const WatchReading& reading);

    static constexpr double kSpanS = 60;

  private:
    bool am_;
    QChart* chart_;
    QLineSeries* signal_;
    QLineSeries* snr_;
    QLineSeries* coil_;
    QValueAxis* time_;
    QValueAxis* level_;
    QValueAxis* inductance_;
};

}  // namespace modes
