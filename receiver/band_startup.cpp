/*
 * Runs the FM and AM start sequences as coroutines, so that a caller can run them through or take
 * them a step at a time. Each start clears the stored answer, sends its frames in a fixed order
 * and notes the first failure without stopping; at the end the port's own measurement can override
 * that answer. FM resets the chip through TXD, while AM powers it down over the bus and also
 * checks CTS.
 */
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

Steps<bool> BandStartup::resetSteps() {
    line_.TXD(1);
    if (line_.breakRefused()) co_return false;
    co_await pause(kResetHoldMs);
    rx_.bus().i2cStop();  // release both bus lines while the chip is held in reset
    co_await pause(kBusIdleMs);
    line_.TXD(0);
    co_await pause(kResetReleaseMs);
    co_return true;
}

BandStart startCheckingPace(BandStartup& startup, Band band, OnPaceFault onFault, int port) {
    Receiver& rx = startup.receiver();
    const auto start = [&] { return band == Band::Fm ? startup.startFm() : startup.startAm(); };
    BandStart s{start(), std::nullopt};
    // Read before the fallback below, which replaces the pace: the fault has to report the step
    // that failed.
    const line::BusPace pace = rx.pace();
    std::string fault = paceFault(rx, port);
    if (fault.empty()) return s;
    s.paceFault = PaceFallback{pace.stepMs(), std::move(fault)};
    if (onFault == OnPaceFault::FallBack) {
        rx.setPace(line::BusPace{});
        // The second run's answer replaces the first, which was heard at a step that did not hold;
        // the fault stays in the result.
        s.answer = start();
    }
    return s;
}

void BandStartup::heard(bool status) {
    // The first failure stays: a later good frame does not clear it, and a later failure does not
    // replace it.
    if (answer_ != StartAnswer::Answered) return;
    if (!rx_.answered()) {
        answer_ = StartAnswer::NotAcknowledged;
    } else if (status && (rx_.readings().Status & si4735::kStatusCts) == 0) {
        answer_ = StartAnswer::NotReady;
    }
}

Steps<StartAnswer> BandStartup::fmSteps() {
    // Every run must begin here, since heard only ever moves away from Answered.
    answer_ = StartAnswer::Answered;
    line_.TIMEINIT();
    const bool reset = co_await resetSteps();
    if (!reset) {
        if (!toldNoReset_) notice_(kNoResetNotice);
        // Kept across starts, so the rerun after a pace fault does not repeat the notice.
        toldNoReset_ = true;
        rx_.PowerDown();
        heard();
        co_await pause(kPowerDownMs);
    }
    rx_.PowerUp(si4735::kPowerUpFm);
    heard();
    co_await pause(si4735::kPowerUpMs);
    co_await pause(kSettleMs);
    moveVolume_(kStartVolume);
    co_await nextTurn();
    rx_.FM_Tune_Freq(kFmDefault10kHz);
    heard();
    co_return answered();
}

Steps<StartAnswer> BandStartup::amSteps() {
    answer_ = StartAnswer::Answered;
    rx_.PowerDown();
    heard();
    co_await pause(kPowerDownMs);
    rx_.Get_Int_Status();  // powered down: the status of a chip that took POWER_DOWN
    // Only the acknowledge counts here; CTS is asked for after Init_AM.
    heard();
    co_await nextTurn();
    co_await rx_.Init_AM();
    heard();
    rx_.Get_Int_Status();
    heard(true);
    co_await nextTurn();
    rx_.Get_Int_Status();
    heard(true);
    co_await pause(kSettleMs);
    moveVolume_(kStartVolume);
    co_await nextTurn();
    rx_.AM_Tune_Freq(kAmDefaultKhz);
    heard();
    co_return answered();
}

StartAnswer BandStartup::answered() const {
    const line::ReadBack port = line_.readBack();
    // Outranks answer_, because acknowledges read through such a port mean nothing. An unmeasured
    // port leaves answer_ as it is.
    if (port.measured && !port.follows) return StartAnswer::CtsDoesNotFollow;
    return answer_;
}

}  // namespace receiver
