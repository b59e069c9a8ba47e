/*
 * Prices a bus sequence without a port: the sequence runs against a line interface that counts
 * calls and waits and moves its own clock on by the port's figures. Code that reads nowNs()
 * meanwhile sees that clock, and busCostOf takes the total time from it at the end.
 */
#include "line/bus_cost.h"

#include <cmath>

#include "line/ftdi_line.h"
#include "os/time_units.h"

namespace line {
namespace {

class CountingLine final : public LineInterface {
  public:
    // The read-back must be in place before the sequence runs, since the waits for a late CTS
    // depend on it.
    explicit CountingLine(PortTiming pace) : pace_(pace) {
        ReadBack r;
        r.measured = true;
        r.delayNs = pace.readBackNs;
        setReadBack(r);
    }
    BusCost cost;
    std::int16_t OPENCOM(const char*) override { return 1; }
    void CLOSECOM() override {}
    void DTR(int) override { call(); }
    void RTS(int) override { call(); }
    void TXD(int) override { call(); }
    std::int16_t CTS() override {
        ++cost.lineCalls;
        nowNs_ += pace_.ctsReadNs;
        return 0;
    }
    void DELAY(double ms) override {
        // Negated so that NaN is dropped along with zero and negative waits; one NaN would spoil
        // the sum.
        if (!(ms > 0)) return;
        cost.waitsMs += ms;
        nowNs_ += os::nsOfMs(ms);
    }
    void TIMEINIT() override {}
    void REALTIME() override {}
    void NORMALTIME() override {}
    bool isOpen() const override { return true; }
    std::int64_t nowNs() const override { return nowNs_; }
    std::vector<bool> runSteps(const std::vector<LineStep>& steps,
                               std::int64_t& sdaMovedNs) override {
        if (!pace_.wholeTransactions) return LineInterface::runSteps(steps, sdaMovedNs);
        // The pin states at the bus's pace, a line call's time for each chunk of them.
        const FtdiLine::PinStates p =
            FtdiLine::pinStates(steps, pace_.pace.stepMs(), ftdi_pin::kAllOff);
        const auto bytes = static_cast<std::int64_t>(p.bytes.size());
        // Rounded up: 600 bytes give (600 + 255) / 256 = 3 chunks, no bytes give none.
        const std::int64_t chunks = (bytes + kSmallestFtdiChunk - 1) / kSmallestFtdiChunk;
        cost.lineCalls += static_cast<long>(chunks);
        cost.waitsMs += static_cast<double>(bytes) * pace_.pace.stepMs();
        nowNs_ += chunks * pace_.lineCallNs + os::nsOfMs(static_cast<double>(bytes) * pace_.pace.stepMs());
        // One entry for each sample, all off as CTS() reads here.
        return std::vector<bool>(p.samples.size(), false);
    }

  private:
    void call() {
        ++cost.lineCalls;
        nowNs_ += pace_.lineCallNs;
    }
    PortTiming pace_;
    std::int64_t nowNs_ = 0;
};

}  // namespace

BusCost busCostOf(const BusSequence& sequence, PortTiming port) {
    CountingLine counting(port);
    sequence(counting, port.pace);
    counting.cost.timeMs = os::msOfNs(counting.nowNs());
    return counting.cost;
}

}  // namespace line
