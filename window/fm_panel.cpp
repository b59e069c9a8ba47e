#include "window/fm_panel.h"

#include <QLineEdit>
#include <QPushButton>

#include "window/number_text.h"
#include "window/reply_text.h"

namespace window {
namespace {
constexpr double kFmSeekWaitMs = 1000;
}

FmPanel::FmPanel(Controls& controls, receiver::Receiver& rx, receiver::BandStartup& startup,
                 QObject* parent)
    : QObject(parent), c_(controls), rx_(rx), startup_(startup) {
    connect(c_.command[1], &QPushButton::clicked, this, &FmPanel::start);
    connect(c_.command[2], &QPushButton::clicked, this, &FmPanel::tune);
    connect(c_.command[4], &QPushButton::clicked, this, &FmPanel::seek);
}

void FmPanel::start() {
    startup_.startFm();
    if (!startup_.paceHolds()) startup_.startFm();
    setReadout(c_.text[3], Show_Plain(static_cast<long long>(receiver::kFmDefault10kHz)));
}

void FmPanel::tune() {
    rx_.FM_Tune_Freq(Read_Number(c_.text[3]->text()));
}

void FmPanel::seek() {
    rx_.FM_Seek_Freq();
    rx_.wait(kFmSeekWaitMs);
    rx_.FM_Tune_Status();
    const QString failed = failedReply(rx_);
    setReadout(c_.text[3], failed.isEmpty() ? Show_Plain(rx_.readings().Freq) : failed);
}

}  // namespace window
