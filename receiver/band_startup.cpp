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

bool BandStartup::paceHolds() {
    const std::string fault = paceFaultOf(rx_, 0);
    if (fault.empty()) return true;
    notice_(fault + "; back at the standard pace");
    line_.setBusStepMs(line::kStandardStepMs);
    return false;
}

void BandStartup::startFm() {
    line_.TIMEINIT();
    if (!resetChip()) {
        if (!toldNoReset_) notice_(kNoResetNotice);
        toldNoReset_ = true;
        rx_.PowerDown();
        line_.DELAY(kPowerDownMs);
    }
    rx_.PowerUp(si4735::kPowerUpFm);
    line_.DELAY(si4735::kPowerUpMs);
    line_.DELAY(kSettleMs);
    moveVolume_(kStartVolume);
    rx_.FM_Tune_Freq(kFmDefault10kHz);
}

void BandStartup::startAm() {
    rx_.PowerDown();
    line_.DELAY(kPowerDownMs);
    rx_.Get_Int_Status();
    rx_.Init_AM();
    rx_.Get_Int_Status();
    rx_.Get_Int_Status();
    line_.DELAY(kSettleMs);
    moveVolume_(kStartVolume);
    rx_.AM_Tune_Freq(kAmDefaultKhz);
}

}  // namespace receiver
