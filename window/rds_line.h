#pragma once

#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <vector>

#include "rds/decoder.h"
#include "receiver/receiver.h"

class QLabel;
class QWidget;

namespace window {

// The station's name and RadioText on one line of the window while it is tuned in FM: the chip's
// RDS FIFO read while the window is idle, one bus step (a START, a byte, a STOP) a turn of the
// event loop, so that a click waits for one byte at most. A user's input ends the transaction
// in hand at once (a read NAKs its next byte), before its handler sends anything. Nothing is
// shown for a station without RDS.
class RdsLine : public QObject {
    Q_OBJECT
  public:
    RdsLine(QWidget* window, receiver::Receiver& rx);
    ~RdsLine() override;

    // FM started or tuned: RDS set up anew and read; the line cleared.
    void tunedFm();
    // AM, a power-down, another port: nothing to read; the line cleared.
    void stop();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void step();
    void endTransaction();
    void queueWrite(const std::vector<int>& frame);
    void queueProperty(int number, int value);
    void queueStatusRead();
    void queueReplyRead();
    void groupRead();
    void show();

    receiver::Receiver& rx_;
    QLabel* label_;
    QTimer timer_;
    std::deque<std::function<void()>> steps_;
    bool inTransaction_ = false;
    bool reading_ = false;  // the transaction in hand is a read: it ends with a NAKed byte
    int notReady_ = 0;      // replies read in a row without CTS
    std::vector<int> reply_;
    rds::Decoder decoder_;
};

}  // namespace window
