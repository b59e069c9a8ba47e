// The bus modes hold the line's real-time priority from the moment the bus can be used until
// just before the port is let go, whichever way they end; the AM power-up's own raise nests
// inside.
#include <gtest/gtest.h>

#include "line/forwarding_line.h"
#include "modes/rds/rds_reading.h"
#include "modes/scan/scan.h"
#include "modes/sweep/sweep.h"
#include "sim/sim_board.h"

namespace {

// What a mode did with the priority and the port, in order: "hold", "let go", "REALTIME",
// "NORMALTIME", "close", and "bus" once for each run of line changes.
class PriorityWatch final : public line::ForwardingLine {
  public:
    using ForwardingLine::ForwardingLine;
    std::vector<std::string> seen;
    void holdBusPriority(bool on) override {
        seen.push_back(on ? "hold" : "let go");
        inner().holdBusPriority(on);
    }
    void REALTIME() override { seen.push_back("REALTIME"); }
    void NORMALTIME() override { seen.push_back("NORMALTIME"); }
    void CLOSECOM() override {
        seen.push_back("close");
        inner().CLOSECOM();
    }
    void DTR(int on) override {
        bus();
        inner().DTR(on);
    }
    void RTS(int on) override {
        bus();
        inner().RTS(on);
    }

  private:
    void bus() {
        if (seen.empty() || seen.back() != "bus") seen.push_back("bus");
    }
};

TEST(BusPriority, HeldWhileTheBusRunsAndLetGoBeforeThePort) {
    using Seen = std::vector<std::string>;
    const auto run = [](sim::BoardConfig config,
                        const std::function<void(line::LineInterface&)>& mode) {
        sim::SimBoard board(std::move(config));
        PriorityWatch watch(board);
        mode(watch);
        return watch.seen;
    };
    const auto sweep = [](const char* plan) {
        return [plan](line::LineInterface& l) {
            modes::runSweep(l, *modes::parseSweepPlan(plan).plan, {});
        };
    };
    // Opening measures the read-back at the bus's priority and idles the bus, before the bus is
    // known to be usable.
    EXPECT_EQ(run({}, sweep("AM:531-540:9")),
              (Seen{"hold", "bus", "let go", "bus", "hold", "bus", "REALTIME", "bus", "NORMALTIME",
                    "bus", "let go", "close"}));
    EXPECT_EQ(run({}, sweep("FM:91.4-91.5:0.1")),
              (Seen{"hold", "bus", "let go", "bus", "hold", "bus", "let go", "close"}));
    EXPECT_EQ(run({}, [](line::LineInterface& l) { modes::runScan(l, {}); }),
              (Seen{"hold", "bus", "let go", "bus", "hold", "bus", "let go", "close"}));
    modes::RdsSetup rds;
    rds.channel = {receiver::Band::Fm, 9140};
    rds.seconds = 2;
    EXPECT_EQ(run({}, [&rds](line::LineInterface& l) { modes::runRds(l, rds); }),
              (Seen{"hold", "bus", "let go", "bus", "hold", "bus", "let go", "close"}));
    // A port whose CTS does not follow SDA: nothing runs, nothing is held.
    sim::BoardConfig unwired;
    unwired.cts = sim::CtsWiring::NotWired;
    EXPECT_EQ(run(unwired, sweep("AM:531-540:9")), (Seen{"hold", "bus", "let go", "bus", "close"}));
}

}  // namespace
