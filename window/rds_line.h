#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include "rds/decoder.h"
#include "receiver/rds_reader.h"
#include "receiver/receiver.h"

class QCheckBox;
class QLabel;
class QWidget;

namespace window {

// The station's name and RadioText on one line of the window, where the user asks for it with
// the "RDS" box beside the line: nothing is read unless it is ticked. Ticked and tuned in FM, the
// chip's RDS is read while the window is idle, one transaction a turn of the event loop (the same
// reader a mode runs straight), so a handler's frames go out on an idle bus. The line
// shows what the decoder vouches for: the PS, and the RadioText whole, scrolling through where it
// is wider than the line; "kein RDS" where a few seconds bring no group.
class RdsLine : public QObject {
    Q_OBJECT
  public:
    RdsLine(QWidget* window, receiver::Receiver& rx);
    ~RdsLine() override;

    // FM started, tuned or sought: the chip's verdict on the tune, then RDS anew, if ticked.
    void tunedFm();
    // AM, a power-down, another port: nothing to read; the line cleared.
    void stop();
    // Ticks or clears the box, as the user does.
    void setOn(bool on);
    bool isOn() const;

    // What has been read since the last tune.
    const receiver::RdsCounts& counts() const { return reader_.counts(); }

  signals:
    // The user ticked or cleared the box.
    void switched(bool on);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void switchedTo(bool on);
    void step();
    void scheduleNext();
    void show();
    void showWord(const QString& word);
    void scroll();

    receiver::Receiver& rx_;
    QCheckBox* box_;
    QLabel* label_;
    QTimer stepTimer_;    // the next bus step
    QTimer scrollTimer_;  // the next character of a RadioText wider than the line
    receiver::RdsReader reader_;
    rds::Decoder decoder_;
    bool tuned_ = false;  // tuned in FM since the last stop
    QString ps_;
    QString text_;
    int offset_ = 0;  // the first character of the RadioText shown
    int hold_ = 0;    // scroll steps to wait at an end
};

}  // namespace window
