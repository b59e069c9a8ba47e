#pragma once

#include <QObject>

#include "receiver/port_session.h"
#include "window/controls.h"

namespace window {

// The window's serial port handling: which port opens at load, switching with the four port
// options (or retrying the selected one while no port is open), and letting go of TXD and the
// port when the window closes.
class SerialPorts : public QObject {
    Q_OBJECT
  public:
    // `paceOf` chooses the pace of each port as it opens (none: the standard one).
    SerialPorts(QWidget* window, receiver::PortSession& session, Controls& controls,
                receiver::PaceOf paceOf);

    // COM2, else COM1 (through Option1, which reopens it), or the port asked for (1..4, through
    // its option), then a fresh time base and an idle bus. A port that does not open is said in a
    // box, what the system said of it under the text.
    void load(int port = 0);
    // TXD off, then the port closed. The receiver is not powered down.
    void close();

  private:
    void optionSelected(int port);
    // "COM2: " and why the last open failed, for a box.
    QString whyNot(int port) const;

    QWidget* window_;
    receiver::PortSession& session_;
    Controls& controls_;
    receiver::PaceOf paceOf_;
    bool loading_ = false;
    int selectedAtPress_ = 0;  // the option selected when the current click began
};

}  // namespace window
