#include "receiver/band_startup.h"

#include "receiver/commands.h"
#include "receiver/pace_check.h"

namespace receiver {
namespace {
constexpr double kResetHoldMs = 200;     // TXD held on: chip in reset
constexpr double kBusIdleMs = 10;        // after idling the bus, still in reset
constexpr double kResetReleaseMs = 200;  // after TXD off, before POWER_UP
constexpr double kSettleMs = 50;         // audio and tuner settle before the first tune
constexpr double kPowerDownMs = 200;
}  // namespace

bool BandStartup::resetChip() {
    line_.TXD(1);
    if (line_.breakRefused()) return false;
    line_.DELAY(kResetHoldMs);
    rx_.bus().i2cStop();  // release both bus lines while the chip is held in reset
    line_.DELAY(kBusIdleMs);
    line_.TXD(0);
    line_.DELAY(kResetReleaseMs);
    return true;
}

BandStart startBand(BandStartup& startup, Band band, OnPaceFault onFault, int port) {
    Receiver& rx = startup.receiver();
    const auto start = [&] { return band == Band::Fm ? startup.startFm() : startup.startAm(); };
    BandStart s{start(), std::nullopt};
    const line::BusPace pace = rx.pace();
    std::string fault = paceFault(rx, port);
    if (fault.empty()) return s;
    s.paceFault = PaceFallback{pace.stepMs(), std::move(fault)};
    if (onFault == OnPaceFault::FallBack) {
        rx.setPace(line::BusPace{});
        s.answer = start();
    }
    return s;
}

void BandStartup::heard(bool status) {
    if (answer_ != StartAnswer::Answered) return;
    if (!rx_.answered()) {
        answer_ = StartAnswer::NotAcknowledged;
    } else if (status && (rx_.readings().Status & si4735::kStatusCts) == 0) {
        answer_ = StartAnswer::NotReady;
    }
}

StartAnswer BandStartup::startFm() {
    answer_ = StartAnswer::Answered;
    line_.TIMEINIT();
    if (!resetChip()) {
        if (!toldNoReset_) notice_(kNoResetNotice);
        toldNoReset_ = true;
        rx_.PowerDown();
        heard();
        line_.DELAY(kPowerDownMs);
    }
    rx_.PowerUp(si4735::kPowerUpFm);
    heard();
    line_.DELAY(si4735::kPowerUpMs);
    line_.DELAY(kSettleMs);
    moveVolume_(kStartVolume);
    rx_.FM_Tune_Freq(kFmDefault10kHz);
    heard();
    return answered();
}

StartAnswer BandStartup::startAm() {
    answer_ = StartAnswer::Answered;
    rx_.PowerDown();
    heard();
    line_.DELAY(kPowerDownMs);
    rx_.Get_Int_Status();  // powered down: the status of a chip that took POWER_DOWN
    heard();
    rx_.Init_AM();
    heard();
    rx_.Get_Int_Status();
    heard(true);
    rx_.Get_Int_Status();
    heard(true);
    line_.DELAY(kSettleMs);
    moveVolume_(kStartVolume);
    rx_.AM_Tune_Freq(kAmDefaultKhz);
    heard();
    return answered();
}

StartAnswer BandStartup::answered() const {
    const line::ReadBack port = line_.readBack();
    if (port.measured && !port.follows) return StartAnswer::CtsDoesNotFollow;
    return answer_;
}

}  // namespace receiver
