#include "window/serial_ports.h"

#include <QButtonGroup>
#include <QRadioButton>

#include "line/port_text.h"
#include "line/read_back.h"
#include "window/message_box.h"

namespace window {
namespace {
constexpr int kFirstChoice = 2;
constexpr int kFallback = 1;
constexpr double kSettleMs = 100;  // after TIMEINIT, before idling the bus
}  // namespace

SerialPorts::SerialPorts(QWidget* window, line::LineInterface& line, receiver::Receiver& rx,
                         Controls& controls, receiver::PaceOf paceOf)
    : QObject(window),
      window_(window),
      line_(line),
      rx_(rx),
      controls_(controls),
      paceOf_(std::move(paceOf)) {
    // Runs for a selection by the user and for one made by the program alike.
    connect(controls_.ports, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) optionSelected(id);
    });
    // A click on the option that is already selected changes nothing, so it toggles nothing. With
    // no port open (it failed to open, or its device went away) it tries that port again.
    connect(controls_.ports, &QButtonGroup::idPressed, this,
            [this](int) { selectedAtPress_ = controls_.ports->checkedId(); });
    connect(controls_.ports, &QButtonGroup::idClicked, this, [this](int id) {
        if (id == selectedAtPress_ && !line_.isOpen()) optionSelected(id);
    });
}

QByteArray SerialPorts::portText(int port) {
    return QByteArray::fromStdString(line::portOpenText(port));
}

QString SerialPorts::whyNot(int port) const {
    const std::string why = line_.openFailure();
    return QStringLiteral("COM%1: ").arg(port) +
           (why.empty() ? QStringLiteral("did not open") : QString::fromStdString(why));
}

void SerialPorts::load(int port) {
    loading_ = true;
    if (port != 0) {
        // The port asked for, through its option as a user's choice would go.
        if (controls_.ports->checkedId() == port) {
            optionSelected(port);
        } else {
            controls_.option[port]->setChecked(true);
        }
    } else if (line_.OPENCOM(portText(kFirstChoice).constData()) != 0) {
        opened(kFirstChoice);
    } else {
        const QString firstWhy = whyNot(kFirstChoice);
        const bool fallbackOpened = line_.OPENCOM(portText(kFallback).constData()) != 0;
        const QString fallbackWhy = whyNot(kFallback);
        controls_.option[kFallback]->setChecked(true);  // reopens COM1 through optionSelected
        if (!fallbackOpened) {
            showMessage(window_, QStringLiteral("COM Error"), firstWhy + u'\n' + fallbackWhy);
        }
    }
    loading_ = false;
    line_.TIMEINIT();
    line_.DELAY(kSettleMs);
    rx_.bus().i2cStop();
}

void SerialPorts::opened(int port) {
    // How late this port's CTS shows SDA, before anything is read from the bus.
    line::measureReadBack(line_);
    rx_.setPace(paceOf_ ? paceOf_(port, line_.readBack()) : line::BusPace{});
}

void SerialPorts::optionSelected(int port) {
    line_.CLOSECOM();
    if (line_.OPENCOM(portText(port).constData()) == 0) {
        showMessage(window_, QStringLiteral("COM%1 Error").arg(port), whyNot(port));
        return;
    }
    opened(port);
    if (!loading_) {
        // The port opened with DTR and RTS on (SDA and SCL pulled low); the next frame's START
        // needs the idle bus. At load the load's own STOP does this.
        rx_.bus().i2cStop();
    }
}

void SerialPorts::close() {
    line_.TXD(0);
    line_.CLOSECOM();
}

}  // namespace window
