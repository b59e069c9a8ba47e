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
            receiver::MoveVolume moveVolume, QObject* parent);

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
    receiver::MoveVolume moveVolume_;
};

// Antenna tuning capacitance in pF for the receiver's capacitor value.
double antennaCapacitancePf(int antCap);
// Inductance in uH that resonates with `capPf` at `freqKhz`, floored to 0.01 uH; 0 when the
// frequency is 0.
double coilInductanceUh(int freqKhz, double capPf);

}  // namespace window
