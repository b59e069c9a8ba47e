#include "line/bus_cost.h"

#include <cmath>

#include "os/time_units.h"

namespace line {
namespace {

class CountingLine final : public LineInterface {
  public:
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
        if (!(ms > 0)) return;
        cost.waitsMs += ms;
        nowNs_ += os::nsOfMs(ms);
    }
    void TIMEINIT() override {}
    void REALTIME() override {}
    void NORMALTIME() override {}
    bool isOpen() const override { return true; }
    std::int64_t nowNs() const override { return nowNs_; }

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
