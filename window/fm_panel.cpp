/*
 * Connects the three FM buttons to the receiver and keeps Text3 as both the input for tuning and
 * the display of the frequency found. A seek runs as command, wait and status query, and its
 * outcome goes either into Text3 or into the label this panel adds beside the button.
 */
#include "window/fm_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "window/band_start.h"
#include "window/number_text.h"
#include "window/reply_text.h"

namespace window {
namespace {
constexpr double kFmSeekWaitMs = 1000;

// Beside "Suchen max 1 s", in the free end of its row, twips.
constexpr int kReplyLeft = 5640;
// Centres the label on its row: 840 + (495 - 255) / 2 = 960.
constexpr int kReplyTop = 960;
constexpr int kReplyWidth = 2625;
constexpr int kReplyHeight = 255;
}  // namespace

FmPanel::FmPanel(Controls& controls, receiver::Receiver& rx, receiver::BandStartup& startup,
                 QObject* parent)
    : QObject(parent), c_(controls), rx_(rx), startup_(startup) {
    // Command4 has no frame, so its parent is the window and the label's twips count from the same
    // corner.
    QWidget* window = c_.command[4]->parentWidget();
    c_.seekReply = new QLabel(window);
    c_.seekReply->setObjectName(QStringLiteral("seekReply"));
    const int x = window->logicalDpiX();
    const int y = window->logicalDpiY();
    c_.seekReply->setGeometry(twipsToPixels(kReplyLeft, x), twipsToPixels(kReplyTop, y),
                              twipsToPixels(kReplyWidth, x), twipsToPixels(kReplyHeight, y));
    connect(c_.command[1], &QPushButton::clicked, this, &FmPanel::start);
    connect(c_.command[2], &QPushButton::clicked, this, &FmPanel::tune);
    connect(c_.command[4], &QPushButton::clicked, this, &FmPanel::seek);
}

void FmPanel::start() {
    const receiver::StartAnswer answer = runStart(c_, startup_, receiver::Band::Fm);
    // The box shows the default frequency whatever the start answered.
    setReadout(c_.text[3], Show_Plain(static_cast<long long>(receiver::kFmDefault10kHz)));
    sayStart(c_, QStringLiteral("FM"), answer, rx_.line().readBack());
}

void FmPanel::tune() {
    rx_.FM_Tune_Freq(Read_Number(c_.text[3]->text()));
}

void FmPanel::seek() {
    rx_.FM_Seek_Freq();
    rx_.wait(kFmSeekWaitMs);
    rx_.FM_Tune_Status();
    // A reply without readings leaves the box at the frequency it held: nothing was read.
    const QString failed = failedReply(rx_);
    // An empty text also wipes the failure of an earlier seek.
    c_.seekReply->setText(failed);
    if (failed.isEmpty()) {
        setReadout(c_.text[3], Show_Plain(rx_.readings().Freq));
    } else {
        keepFrequency(c_.text[3], failed);
    }
}

}  // namespace window
