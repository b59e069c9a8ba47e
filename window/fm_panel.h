#pragma once

#include <QObject>

#include "receiver/band_startup.h"
#include "receiver/receiver.h"
#include "window/controls.h"

namespace window {

// Top of the window: "FM" start, tune from Text3 (10 kHz units) and a one-second seek.
class FmPanel : public QObject {
    Q_OBJECT
  public:
    FmPanel(Controls& controls, receiver::Receiver& rx, receiver::BandStartup& startup,
            QObject* parent);

  private:
    void start();
    void tune();
    void seek();

    Controls& c_;
    receiver::Receiver& rx_;
    receiver::BandStartup& startup_;
};

}  // namespace window
