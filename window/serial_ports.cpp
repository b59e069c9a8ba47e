#include "window/serial_ports.h"

#include <QButtonGroup>
#include <QRadioButton>

#include "window/message_box.h"

namespace window {
namespace {
constexpr int kFirstChoice = 2;
constexpr int kFallback = 1;
constexpr double kSettleMs = 100;  // after TIMEINIT, before idling the bus
}  // namespace

SerialPorts::SerialPorts(QWidget* window, receiver::PortSession& session, Controls& controls,
                         receiver::PaceOf paceOf)
    : QObject(window),
      window_(window),
      session_(session),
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
        if (id == selectedAtPress_ && !session_.portThere()) optionSelected(id);
    });
}

QString SerialPorts::whyNot(int port) const {
    const std::string why = session_.openFailure();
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
    } else if (!session_.open(kFirstChoice, false, true, paceOf_)) {
        const QString firstWhy = whyNot(kFirstChoice);
        const bool fallbackOpened = session_.open(kFallback, false, false, paceOf_);
        const QString fallbackWhy = whyNot(kFallback);
        controls_.option[kFallback]->setChecked(true);  // reopens COM1 through optionSelected
        if (!fallbackOpened) {
            showMessage(window_, QStringLiteral("COM Error"), firstWhy + u'\n' + fallbackWhy);
        }
    }
    loading_ = false;
    session_.settle(kSettleMs);
}

void SerialPorts::optionSelected(int port) {
    if (!session_.open(port, true, true, paceOf_)) {
        showMessage(window_, QStringLiteral("COM%1 Error").arg(port), whyNot(port));
        return;
    }
    if (!loading_) {
        // The port opened with DTR and RTS on (SDA and SCL pulled low); the next frame's START
        // needs the idle bus. At load the load's own STOP does this.
        session_.receiver().bus().i2cStop();
    }
}

void SerialPorts::close() {
    session_.release();
}

}  // namespace window
