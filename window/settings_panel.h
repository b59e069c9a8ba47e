#pragma once

#include <QObject>

#include "receiver/receiver.h"
#include "window/controls.h"

namespace window {

// Sliders that write receiver properties from their positions, "Power Down", and "KW"/"MW",
// which drive the receiver's GPO1 to switch the antenna coil.
class SettingsPanel : public QObject {
    Q_OBJECT
  public:
    SettingsPanel(Controls& controls, receiver::Receiver& rx, QObject* parent);

  private:
    Controls& c_;
    receiver::Receiver& rx_;
};

}  // namespace window
