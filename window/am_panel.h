#pragma once

#include <QObject>

#include "receiver/band_startup.h"
#include "receiver/receiver.h"
#include "window/controls.h"

namespace window {

// Middle of the window: "AM" start, tune and step from Text4 (kHz), seeks with a spacing that
// follows the band, and the readouts of signal, antenna capacitance and coil inductance.
class AmPanel : public QObject {
    Q_OBJECT
  public:
    AmPanel(Controls& controls, receiver::Receiver& rx, receiver::BandStartup& startup,
            QObject* parent);

  private:
    void start();
    void tune();
    void step(double deltaKhz);
    void seek();
    void seekAndShow();
    void rsqStatus();
    void setSeekSpacing();
    void showReadout();
    void showSignal();

    Controls& c_;
    receiver::Receiver& rx_;
    receiver::BandStartup& startup_;
};

}  // namespace window
