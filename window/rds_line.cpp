#include "window/rds_line.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QTextDocument>
#include <cmath>

#include "window/controls.h"

namespace window {
namespace {

// Right of the port options, on the window's last row, twips: the box, then the line.
constexpr int kTop = 6240;
constexpr int kHeight = 255;
constexpr int kBoxLeft = 4920;
constexpr int kBoxWidth = 735;
constexpr int kLineLeft = 5700;
constexpr int kLineWidth = 2565;

constexpr int kResumeMs = 500;     // after a user's input, for its handler
constexpr double kNoRdsMs = 5000;  // FM this long without a group: "kein RDS"
constexpr int kScrollMs = 300;     // a character of a RadioText wider than the line
constexpr int kHoldSteps = 6;      // scroll steps at each end

// Input that can run a handler: the handler's frames need an idle bus. The release too: a button
// runs its handler when it is let go, maybe after a reading went on from the press.
bool isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
            return true;
        default:
            return false;
    }
}

QRect placed(const QWidget* window, int left, int width) {
    const int x = window->logicalDpiX();
    const int y = window->logicalDpiY();
    return {twipsToPixels(left, x), twipsToPixels(kTop, y), twipsToPixels(width, x),
            twipsToPixels(kHeight, y)};
}

}  // namespace

RdsLine::RdsLine(QWidget* window, receiver::Receiver& rx)
    : QObject(window),
      rx_(rx),
      box_(new QCheckBox(QStringLiteral("RDS"), window)),
      label_(new QLabel(window)),
      stepTimer_(this),
      scrollTimer_(this),
      reader_(rx) {
    box_->setObjectName(QStringLiteral("rdsOn"));
    box_->setGeometry(placed(window, kBoxLeft, kBoxWidth));
    label_->setObjectName(QStringLiteral("rdsLine"));
    label_->setGeometry(placed(window, kLineLeft, kLineWidth));
    label_->setTextFormat(Qt::PlainText);  // a station's "<b>" is text, not markup
    connect(box_, &QCheckBox::toggled, this, &RdsLine::switchedTo);
    connect(box_, &QCheckBox::clicked, this, &RdsLine::switched);
    scrollTimer_.setObjectName(QStringLiteral("rdsScroll"));
    scrollTimer_.setInterval(kScrollMs);
    stepTimer_.setSingleShot(true);
    connect(&stepTimer_, &QTimer::timeout, this, &RdsLine::step);
    connect(&scrollTimer_, &QTimer::timeout, this, &RdsLine::scroll);
    reader_.onGroup = [this](const receiver::RdsGroupRead& g) {
        receiver::decodeRead(decoder_, g);
        show();
    };
    qApp->installEventFilter(this);
}

RdsLine::~RdsLine() {
    qApp->removeEventFilter(this);
}

void RdsLine::tunedFm() {
    stop();
    tuned_ = true;
    if (isOn()) switchedTo(true);
}

void RdsLine::stop() {
    tuned_ = false;
    switchedTo(false);
}

void RdsLine::setOn(bool on) {
    box_->setChecked(on);
}

bool RdsLine::isOn() const {
    return box_->isChecked();
}

void RdsLine::switchedTo(bool on) {
    reader_.stop();
    stepTimer_.stop();
    decoder_.reset();
    showWord({});
    if (!on || !tuned_) return;
    reader_.start();
    stepTimer_.start(0);
}

bool RdsLine::eventFilter(QObject* watched, QEvent* event) {
    if (isUserInput(event->type()) && reader_.running()) {
        // The handler this input runs sends its own frames, and may wait on the chip between
        // them: the reading goes on once it is done. (A reader's step is a whole transaction, so
        // the bus is idle whenever an input comes.)
        stepTimer_.start(kResumeMs);
    }
    return QObject::eventFilter(watched, event);
}

void RdsLine::step() {
    if (!rx_.line().isOpen()) {
        stop();
        return;
    }
    reader_.step();
    scheduleNext();
}

void RdsLine::scheduleNext() {
    using State = receiver::RdsReader::State;
    switch (reader_.state()) {
        case State::NoAnswer:
            showWord(QStringLiteral("keine Antwort"));
            return;
        case State::NotReady:
            showWord(QStringLiteral("nicht bereit"));
            return;
        case State::Refused:  // the tune was refused, or the chip is not in FM: nothing to read
        case State::Idle:
            showWord({});
            return;
        case State::SettingUp:
        case State::Reading:
            break;
    }
    const std::int64_t since = reader_.readingSinceNs();
    if (reader_.counts().groups == 0 && since >= 0 &&
        os::msOfNs(rx_.line().nowNs() - since) > kNoRdsMs && label_->text().isEmpty()) {
        showWord(QStringLiteral("kein RDS"));
    }
    const std::int64_t waitNs = reader_.waitNs();
    stepTimer_.start(waitNs > 0 ? static_cast<int>(std::ceil(os::msOfNs(waitNs))) : 0);
}

void RdsLine::show() {
    const rds::Station& st = decoder_.station();
    ps_ = QString::fromStdString(st.ps).trimmed();
    const QString text = QString::fromStdString(st.radiotext);
    if (text != text_) {
        text_ = text;
        offset_ = 0;
        hold_ = kHoldSteps;
    }
    const QString whole = text_.isEmpty() ? ps_ : ps_ + QStringLiteral("  ") + text_;
    label_->setToolTip(Qt::mightBeRichText(whole) ? whole.toHtmlEscaped() : whole);
    const bool fits = QFontMetrics(label_->font()).horizontalAdvance(whole) <= label_->width();
    if (fits) {
        offset_ = 0;
        scrollTimer_.stop();
    } else if (!scrollTimer_.isActive()) {
        scrollTimer_.start();
    }
    label_->setText(text_.isEmpty() ? ps_ : ps_ + QStringLiteral("  ") + text_.mid(offset_));
}

void RdsLine::showWord(const QString& word) {
    ps_.clear();
    text_.clear();
    offset_ = 0;
    scrollTimer_.stop();
    label_->setText(word);
    label_->setToolTip({});
}

// A RadioText wider than the line scrolls through a character at a time, as car radios show it,
// holding still at its start and its end.
void RdsLine::scroll() {
    if (hold_ > 0) {
        --hold_;
        return;
    }
    const QFontMetrics metrics(label_->font());
    const auto endInView = [&](int offset) {
        return metrics.horizontalAdvance(ps_ + QStringLiteral("  ") + text_.mid(offset)) <=
               label_->width();
    };
    if (endInView(offset_)) {
        offset_ = 0;
    } else {
        ++offset_;
    }
    if (offset_ == 0 || endInView(offset_)) hold_ = kHoldSteps;
    label_->setText(ps_ + QStringLiteral("  ") + text_.mid(offset_));
}

}  // namespace window
