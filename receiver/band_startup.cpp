#include "receiver/band_startup.h"

#include "receiver/commands.h"

namespace receiver {
namespace {
constexpr double kResetHoldMs = 200;     // TXD held on: chip in reset
constexpr double kBusIdleMs = 10;        // after idling the bus, still in reset
constexpr double kResetReleaseMs = 200;  // after TXD off, before POWER_UP
constexpr double kSettleMs = 50;         // audio and tuner settle before the first tune
constexpr double kPowerDownMs = 200;
}  // namespace

void BandStartup::resetChip() {
    line_.TXD(1);
    rx_.wait(kResetHoldMs);
    rx_.bus().i2cStop();  // release both bus lines while the chip is held in reset
    rx_.wait(kBusIdleMs);
    line_.TXD(0);
    rx_.wait(kResetReleaseMs);
}

void BandStartup::startFm(const MoveVolume& moveVolume) {
    line_.TIMEINIT();
    resetChip();
    rx_.PowerUp(si4735::kPowerUpFm);
    rx_.wait(kPowerUpMs);
    rx_.wait(kSettleMs);
    moveVolume(kStartVolume);
    rx_.FM_Tune_Freq(kFmDefault10kHz);
}

void BandStartup::startAm(const MoveVolume& moveVolume) {
    rx_.PowerDown();
    rx_.wait(kPowerDownMs);
    rx_.Get_Int_Status();
    rx_.Init_AM();
    rx_.Get_Int_Status();
    rx_.Get_Int_Status();
    rx_.wait(kSettleMs);
    moveVolume(kStartVolume);
    rx_.AM_Tune_Freq(kAmDefaultKhz);
}

}  // namespace receiver
