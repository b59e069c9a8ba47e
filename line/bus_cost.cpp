#include "line/bus_cost.h"

namespace line {
namespace {

class CountingLine final : public LineInterface {
  public:
    BusCost cost;
    std::int16_t OPENCOM(const char*) override { return 1; }
    void CLOSECOM() override {}
    void DTR(int) override { ++cost.lineCalls; }
    void RTS(int) override { ++cost.lineCalls; }
    void TXD(int) override { ++cost.lineCalls; }
    std::int16_t CTS() override { return ++cost.lineCalls, 0; }
    void DELAY(double ms) override { cost.waitsMs += ms; }
    void TIMEINIT() override {}
    void REALTIME() override {}
    void NORMALTIME() override {}
    bool isOpen() const override { return true; }
};

}  // namespace

BusCost busCostOf(const std::function<void(LineInterface&)>& sequence) {
    CountingLine counting;
    sequence(counting);
    return counting.cost;
}

}  // namespace line
