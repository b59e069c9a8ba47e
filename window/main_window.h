#pragma once

#include <QWidget>

#include "receiver/band_startup.h"
#include "receiver/port_session.h"
#include "receiver/receiver.h"
#include "window/controls.h"

namespace window {

class RdsLine;
class SerialPorts;

// The bench's one window, "I2C". It owns the receiver state and every control; the panels turn
// clicks and slider moves into receiver commands. Call load() once after construction to open
// the port, as the program does at start.
class MainWindow : public QWidget {
    Q_OBJECT
  public:
    // `paceOf`: the pace each port runs at as it opens; none: the standard one.
    explicit MainWindow(line::LineInterface& line, receiver::PaceOf paceOf = {},
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    // Opens COM2, else COM1, or `port` where one is asked for (1..4).
    void load(int port = 0);
    const receiver::ReceiverReadings& readings() const { return session_.receiver().readings(); }
    // The RDS line and its "RDS" box: off unless ticked.
    RdsLine* rdsLine() const { return rds_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void release();

    receiver::PortSession session_;  // the window's one way to its port
    receiver::Receiver& rx_;
    receiver::BandStartup startup_;
    Controls controls_;
    SerialPorts* ports_ = nullptr;
    RdsLine* rds_ = nullptr;
    bool released_ = true;  // no port handling to undo until load()
};

}  // namespace window
