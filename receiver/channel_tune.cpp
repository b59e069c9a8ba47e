#include "receiver/channel_tune.h"

#include "line/bus_cost.h"
#include "line/i2c_bus.h"
#include "os/time_units.h"
#include "receiver/commands.h"
#include "receiver/poll_bound.h"

namespace receiver {
namespace {

// After a tune frame: the chip's verdict on the frame itself (ERR: it refused the frequency),
// where `verdict` asks for it, then GET_INT_STATUS until the tune is complete (STCINT), the chip
// refuses that (ERR), nothing answers, or the time-out has passed with three polls since the
// tune can have ended (PollBound). Stops asking once the port has gone. The first poll
// waits for `firstPollNs`, when the tune can first have ended; the status byte read right after
// the tune frame (its verdict) fills part of that wait.
Steps<TuneOutcome> outcomeOf(Receiver& rx, double timeoutMs, std::int64_t firstPollNs,
                             bool verdict) {
    line::LineInterface& line = rx.line();
    PollBound bound(line, line.nowNs() + os::nsOfMs(timeoutMs), firstPollNs);
    const auto untilFirstPoll = [&] {
        const std::int64_t now = line.nowNs();
        return pause(firstPollNs > now ? os::msOfNs(firstPollNs - now) : 0);
    };
    const auto poll = [&] {
        bound.pollBegins();
        rx.Get_Int_Status();
    };
    if (verdict) {
        rx.Read_Status();
    } else {
        co_await untilFirstPoll();
        poll();
    }
    for (bool first = verdict;; first = false) {
        const int status = rx.readings().Status;
        if (!line.isOpen() || !rx.answered()) co_return TuneOutcome::NoAnswer;
        if ((status & si4735::kStatusErr) != 0) co_return TuneOutcome::Refused;
        if ((status & si4735::kStatusStcInt) != 0) co_return TuneOutcome::Ok;
        if (bound.passed()) co_return TuneOutcome::Timeout;
        const Pause beforePoll = first ? untilFirstPoll() : nextTurn();
        co_await beforePoll;
        poll();
    }
}

// How long a GET_INT_STATUS poll takes until the chip puts its status byte on the bus: the
// command frame and the read address, ms, at the port's pace (its line calls and its late CTS).
double pollLeadMs(line::PortTiming pace) {
    const auto whole = line::busCostOf(
        [](line::LineInterface& l, line::BusPace p) { Receiver(l, p).Get_Int_Status(); }, pace);
    const auto statusByte = line::busCostOf(
        [](line::LineInterface& l, line::BusPace p) {
            line::I2cBus bus(l, p);
            bus.i2cIn();
            bus.i2cNak();
            bus.i2cStop();
        },
        pace);
    return whole.timeMs - statusByte.timeMs;
}

// The chip takes its status byte at the read address's acknowledge, before that byte's
// acknowledge pause (2.2 ms at the standard step), and the program's own time between two line
// calls adds to every step: the poll starts that much later, ms, so that the status it reads is
// taken after the tune can have ended.
double pollMarginMs(line::BusPace pace) {
    return pace.ackPauseMs() + 0.5;
}

void sendTune(Receiver& rx, Band band, int channel) {
    if (band == Band::Fm) {
        rx.FM_Tune_Freq(channel);
    } else {
        rx.AM_Tune_Freq(channel);
    }
}

}  // namespace

Steps<TuneOutcome> tuneSteps(Receiver& rx, Band band, int channel, double timeoutMs) {
    const BandRange& range = rangeOf(band);
    sendTune(rx, band, channel);
    // The first poll starts so that the chip's status byte goes out just as the tune can first
    // have ended: no fixed poll rhythm, no poll that can only say "not yet".
    const line::PortTiming pace = line::portTimingOf(rx.line().readBack(), rx.pace());
    const double leadMs = pollLeadMs(pace);
    const double verdictMs =
        line::busCostOf(
            [](line::LineInterface& l, line::BusPace p) { Receiver(l, p).Read_Status(); }, pace)
            .timeMs;
    const bool verdictFirst = verdictMs + leadMs <= range.tuneMs;
    const std::int64_t firstPollAfterNs =
        os::nsOfMs(range.tuneMs - leadMs + pollMarginMs(pace.pace));
    if (verdictFirst) co_await nextTurn();
    const TuneOutcome outcome =
        co_await outcomeOf(rx, timeoutMs, rx.line().nowNs() + firstPollAfterNs, verdictFirst);
    if (outcome != TuneOutcome::Timeout || verdictFirst || !rx.line().isOpen()) co_return outcome;
    // A tune that never completed may be one the chip refused: asked again, its verdict tells.
    co_await nextTurn();
    sendTune(rx, band, channel);
    co_await nextTurn();
    rx.Read_Status();
    if (!rx.answered()) co_return TuneOutcome::NoAnswer;
    co_return (rx.readings().Status & si4735::kStatusErr) != 0 ? TuneOutcome::Refused : outcome;
}

TuneOutcome tuneChannel(Receiver& rx, Band band, int channel, double timeoutMs) {
    return runThrough(tuneSteps(rx, band, channel, timeoutMs), rx.line());
}

}  // namespace receiver
