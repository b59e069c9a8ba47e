#include "window/rds_line.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <cmath>

#include "receiver/chip_command.h"
#include "receiver/commands.h"
#include "receiver/rds_status.h"
#include "window/controls.h"

namespace window {
namespace {
// Reads of a reply without CTS before the status read starts over with the command.
constexpr int kNotReadyReads = 100;

namespace si = receiver::si4735;

// Right of the port options, on the window's last row, twips.
constexpr int kLeft = 4920;
constexpr int kTop = 6240;
constexpr int kWidth = 3225;
constexpr int kHeight = 255;

constexpr int kPropertyMs = 10;  // a SET_PROPERTY until CTS

constexpr int kResumeMs = 500;  // after a user's input has run its handler

bool isUserInput(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
           type == QEvent::KeyPress || type == QEvent::Wheel;
}

}  // namespace

RdsLine::RdsLine(QWidget* window, receiver::Receiver& rx)
    : QObject(window), rx_(rx), label_(new QLabel(window)) {
    label_->setObjectName(QStringLiteral("rdsLine"));
    label_->setGeometry(twipsToPixels(kLeft, window->logicalDpiX()),
                        twipsToPixels(kTop, window->logicalDpiY()),
                        twipsToPixels(kWidth, window->logicalDpiX()),
                        twipsToPixels(kHeight, window->logicalDpiY()));
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &RdsLine::step);
    qApp->installEventFilter(this);
}

RdsLine::~RdsLine() {
    qApp->removeEventFilter(this);
}

void RdsLine::tunedFm() {
    stop();
    decoder_ = rds::Decoder{};
    queueProperty(si::PROP_FM_RDS_INT_FIFO_COUNT, 1);
    queueProperty(si::PROP_FM_RDS_CONFIG, si::kRdsLetEveryBlockIn | si::kRdsEnable);
    queueStatusRead();
    timer_.start(0);
}

void RdsLine::stop() {
    endTransaction();
    steps_.clear();
    timer_.stop();
    label_->clear();
    label_->setToolTip({});
}

bool RdsLine::eventFilter(QObject* watched, QEvent* event) {
    if (isUserInput(event->type()) && !steps_.empty()) {
        // The handler this input runs sends its own frames: the bus must be idle for them.
        endTransaction();
        steps_.clear();
        queueStatusRead();
        timer_.start(kResumeMs);
    }
    return QObject::eventFilter(watched, event);
}

void RdsLine::endTransaction() {
    if (!inTransaction_) return;
    line::I2cBus& bus = rx_.bus();
    if (reading_) {
        bus.i2cIn();  // the chip is ready with its next byte: take it and say no more
        bus.i2cNak();
    }
    bus.i2cStop();
    inTransaction_ = false;
    reading_ = false;
}

void RdsLine::step() {
    if (!rx_.line().isOpen()) {
        stop();
        return;
    }
    if (steps_.empty()) return;
    const std::function<void()> next = std::move(steps_.front());
    steps_.pop_front();
    next();
    if (!steps_.empty() && !timer_.isActive()) timer_.start(0);
}

// A command frame to the chip: START with the write address, then each byte a step; the step
// the caller queues after it sends the STOP.
void RdsLine::queueWrite(const std::vector<int>& frame) {
    steps_.emplace_back([this] {
        rx_.bus().i2cStart();
        inTransaction_ = true;
        rx_.bus().i2cOut(si::kWriteAddress);
    });
    for (const int b : frame) steps_.emplace_back([this, b] { rx_.bus().i2cOut(b); });
}

void RdsLine::queueProperty(int number, int value) {
    queueWrite(receiver::setPropertyFrame(number, value));
    steps_.emplace_back([this] {
        rx_.bus().i2cStop();
        inTransaction_ = false;
        timer_.start(kPropertyMs);
    });
}

// FM_RDS_STATUS with INTACK, then its status and twelve reply bytes, a byte a step.
void RdsLine::queueStatusRead() {
    queueWrite(receiver::rdsStatusFrame(si::kRdsIntAck));
    steps_.emplace_back([this] {
        rx_.bus().i2cStop();
        inTransaction_ = false;
    });
    queueReplyRead();
}

// The status and the twelve reply bytes of the command sent last, a byte a step.
void RdsLine::queueReplyRead() {
    steps_.emplace_back([this] {
        rx_.bus().i2cStart();
        inTransaction_ = true;
        rx_.bus().i2cOut(si::kReadAddress);
        reading_ = true;
        reply_.clear();
    });
    for (int i = 0; i <= si::kRdsStatusReplyBytes; ++i) {
        steps_.emplace_back([this, last = i == si::kRdsStatusReplyBytes] {
            line::I2cBus& bus = rx_.bus();
            reply_.push_back(bus.i2cIn());
            if (!last) {
                bus.i2cAck();
                return;
            }
            bus.i2cNak();
            bus.i2cStop();
            inTransaction_ = false;
            reading_ = false;
            groupRead();
        });
    }
}

void RdsLine::groupRead() {
    const receiver::RdsStatus s = receiver::rdsStatusOf(reply_);
    if (s.refused) return;  // not in FM: nothing more to read
    // On a bus faster than standard the reply can come before the chip is done with the
    // command (at the standard pace the read address alone outlasts it): read it again.
    if (!s.clearToSend && notReady_++ < kNotReadyReads) {
        queueReplyRead();
        timer_.start(0);
        return;
    }
    notReady_ = 0;
    if (s.hasGroup()) {
        decoder_.decode(s.group);
        show();
    }
    queueStatusRead();
    // More groups waiting: on at once; else the next one is a group's time away.
    timer_.start(s.hasGroup() && s.fifoUsed > 1 ? 0 : static_cast<int>(std::ceil(rds::kGroupMs)));
}

void RdsLine::show() {
    const rds::Station& st = decoder_.station();
    QString text = QString::fromStdString(st.ps).trimmed();
    if (!st.radiotext.empty()) {
        text += QStringLiteral("  ") + QString::fromStdString(st.radiotext);
    }
    label_->setToolTip(text);
    label_->setText(QFontMetrics(label_->font()).elidedText(text, Qt::ElideRight, label_->width()));
}

}  // namespace window
