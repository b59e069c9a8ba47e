#include "window/am_panel.h"

#include <QLineEdit>
#include <QPushButton>

#include "receiver/coil_formulas.h"
#include "receiver/commands.h"
#include "window/band_start.h"
#include "window/number_text.h"
#include "window/reply_text.h"

namespace window {
namespace {

constexpr double kTuneWaitMs = 500;
constexpr double kAmSeekWaitMs = 2000;

// Seek spacing by band, kHz: long/medium wave 9, short wave 5, and 1 below 500 kHz.
constexpr double kShortWaveFromKhz = 2300;
constexpr double kLongWaveBelowKhz = 500;
constexpr int kSpacingMwKhz = 9;
constexpr int kSpacingSwKhz = 5;
constexpr int kSpacingLwKhz = 1;

}  // namespace

AmPanel::AmPanel(Controls& controls, receiver::Receiver& rx, receiver::BandStartup& startup,
                 QObject* parent)
    : QObject(parent), c_(controls), rx_(rx), startup_(startup) {
    const auto onClick = [this](int n, auto handler) {
        connect(c_.command[n], &QPushButton::clicked, this, handler);
    };
    onClick(3, [this] { start(); });
    onClick(5, [this] { tune(); });
    onClick(7, [this] { showReadout(); });
    onClick(9, [this] { step(+9); });
    onClick(10, [this] { step(-9); });
    onClick(11, [this] { step(+5); });
    onClick(12, [this] { step(-5); });
    onClick(13, [this] { step(+1); });
    onClick(14, [this] { step(-1); });
    onClick(15, [this] { seek(); });
    onClick(6, [this] { seekAndShow(); });
    onClick(8, [this] { rsqStatus(); });
}

void AmPanel::start() {
    const receiver::StartAnswer answer = runStart(c_, startup_, receiver::Band::Am);
    setReadout(c_.text[4], Show_Plain(static_cast<long long>(receiver::kAmDefaultKhz)));
    sayStart(c_, QStringLiteral("AM"), answer, rx_.line().readBack());
}

void AmPanel::tune() {
    rx_.AM_Tune_Freq(Read_Number(c_.text[4]->text()));
    rx_.wait(kTuneWaitMs);
    showReadout();
}

void AmPanel::step(double deltaKhz) {
    const double f = Read_Number(c_.text[4]->text()) + deltaKhz;
    setReadout(c_.text[4], Show_Number(f));
    rx_.AM_Tune_Freq(f);
}

void AmPanel::setSeekSpacing() {
    using receiver::si4735::PROP_AM_SEEK_FREQ_SPACING;
    const double f = Read_Number(c_.text[4]->text());
    // Tested in this order: below 500 kHz the spacing is written twice, 9 then 1; at exactly
    // 2300 kHz nothing is written and the receiver keeps its spacing.
    if (f < kShortWaveFromKhz) rx_.Set_Property(PROP_AM_SEEK_FREQ_SPACING, kSpacingMwKhz);
    if (f > kShortWaveFromKhz) rx_.Set_Property(PROP_AM_SEEK_FREQ_SPACING, kSpacingSwKhz);
    if (f < kLongWaveBelowKhz) rx_.Set_Property(PROP_AM_SEEK_FREQ_SPACING, kSpacingLwKhz);
}

void AmPanel::seek() {
    setSeekSpacing();
    rx_.AM_Seek_Freq();
}

void AmPanel::seekAndShow() {
    seek();
    rx_.wait(kAmSeekWaitMs);
    showReadout();
}

void AmPanel::rsqStatus() {
    rx_.AM_RSQ_Status();
    if (const QString failed = failedReply(rx_); !failed.isEmpty()) {
        for (int field : {1, 2}) setReadout(c_.text[field], failed);
        return;
    }
    showSignal();
}

void AmPanel::showSignal() {
    const receiver::ReceiverReadings& r = rx_.readings();
    setReadout(c_.text[1], Show_Number(r.RSSI) + QStringLiteral(" dBuV"));
    setReadout(c_.text[2], Show_Number(r.SNR) + QStringLiteral(" dB SNR"));
}

void AmPanel::showReadout() {
    rx_.AM_Tune_Status();
    // A reply without readings shows as what it is in every readout, not as numbers; the
    // frequency box keeps the frequency it held, for the next step or tune.
    if (const QString failed = failedReply(rx_); !failed.isEmpty()) {
        for (int field : {1, 2, 5, 6}) setReadout(c_.text[field], failed);
        keepFrequency(c_.text[4], failed);
        return;
    }
    const receiver::ReceiverReadings& r = rx_.readings();
    setReadout(c_.text[4], Show_Plain(r.Freq));
    showSignal();
    // With the capacitor at an end of its range the inductance is no measurement, only a bound:
    // "<" at the top (the coil is smaller), ">" at the bottom (the coil is larger).
    const receiver::AntennaReading antenna = receiver::antennaReading(r.Freq, r.AntCap);
    setReadout(c_.text[5], Show_Number(antenna.capacitancePf) + QStringLiteral(" pF"));
    setReadout(c_.text[6], QString::fromLatin1(antenna.bound) + Show_Number(antenna.inductanceUh) +
                               QStringLiteral(" µH"));
}

}  // namespace window
