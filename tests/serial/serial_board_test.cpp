// The real serial backend with a simulated receiver board behind its UART: the bench's line calls
// go through ioctl to a pseudo-terminal, and the fake UART plays the board's wires. The waits
// run on the board's virtual clock.
#include <gtest/gtest.h>

#include "fake_uart.h"
#include "line/adapters.h"
#include "line/forwarding_line.h"
#include "serial/serial_line.h"
#include "modes/scan/scan.h"
#include "modes/sweep/sweep.h"
#include "pseudo_terminal.h"
#include "sim/sim_board.h"

namespace {

using testing_support::FakeUart;
using testing_support::PseudoTerminal;

// The serial backend with the board's clock in place of real sleeps.
class BoardTimedLine final : public line::ForwardingLine {
  public:
    BoardTimedLine(line::LineInterface& inner, sim::SimBoard& board)
        : ForwardingLine(inner), board_(board) {}
    void DELAY(double ms) override { board_.DELAY(ms); }
    std::int64_t nowNs() const override { return board_.clock().nowNs(); }

  private:
    sim::SimBoard& board_;
};

// The real serial backend on a pseudo-terminal whose ioctl the fake UART answers: it plays
// `adapter` on the board's clock and wires the board to its lines. The port opens with DTR and
// RTS on (SDA and SCL pulled low), as a real one does.
struct UartRig {
    PseudoTerminal pty;
    FakeUart uart{pty.slavePath.toStdString()};
    sim::SimBoard board;
    serial::SerialLine serial;
    BoardTimedLine line{serial, board};

    UartRig(const line::AdapterProfile& adapter, sim::BoardConfig config)
        : board(std::move(config)),
          serial({testing_support::missingDevicePath(), pty.slavePath,
                  testing_support::missingDevicePath(), testing_support::missingDevicePath()}) {
        board.OPENCOM("COM2:9600,N,8,1");  // wired to the UART from the start
        uart.setAdapter(adapter);
        uart.attach({[this](bool dtr, bool rts, bool breakOn) {
                         board.DTR(dtr);
                         board.RTS(rts);
                         board.TXD(breakOn);
                     },
                     [this] { return board.CTS() != 0; }, [this] { return board.clock().nowNs(); },
                     [this](std::int64_t ns) { board.clock().spend(ns); },
                     [this](std::int64_t atNs) { return board.ctsPinAt(atNs); }});
    }
};

struct RealPortSweep {
    modes::SweepResult result;
    std::vector<std::string> notices;
    std::vector<std::string> faults;
    bool breakLeftOn = true;
};

// A sweep through the real serial backend; the chip was left powered up by an earlier run.
RealPortSweep sweepThroughTheUart(const line::AdapterProfile& adapter, sim::ChipModel::State left,
                                  const char* plan) {
    sim::BoardConfig config;
    config.chipLeftIn = left;
    UartRig rig(adapter, config);
    RealPortSweep r;
    modes::SweepSetup setup;
    setup.notice = [&r](const std::string& text) {
        if (text.rfind("priority: ", 0) != 0) r.notices.push_back(text);  // what the start did
    };
    r.result = modes::runSweep(rig.line, *modes::parseSweepPlan(plan).plan, setup);
    EXPECT_FALSE(rig.serial.isOpen()) << adapter.name;
    r.faults = rig.board.slave().faults();
    r.breakLeftOn = rig.uart.breakOn();
    return r;
}

// Behind a built-in UART, a CH340 (late CTS, a faked break) and a PL2303 clone (late CTS, no
// break): every channel is measured and reads what the same board answers on a built-in port;
// where the break is refused, the FM start on a chip left in FM says so and still starts.
TEST(SerialBoard, ARealPortSweepReadsWhatTheBoardAnswersBehindEachAdapter) {
    using Mode = sim::ChipModel::State;
    struct Case {
        const char* adapter;
        Mode left;
        const char* plan;
    };
    const std::vector<Case> cases{
        {"16550", Mode::Am, "AM:531-603:9"},        {"16550", Mode::Fm, "AM:531-603:9"},
        {"ch340", Mode::Am, "AM:531-567:9"},        {"pl2303-clone", Mode::Fm, "FM:9130-9150:10"},
        {"pl2303-clone", Mode::Am, "AM:540-558:9"},
    };
    for (const Case& c : cases) {
        const line::AdapterProfile& adapter = *line::adapterNamed(c.adapter);
        // What the board answers, read on it directly behind a built-in UART.
        sim::BoardConfig reference;
        reference.chipLeftIn = c.left;
        sim::SimBoard direct(reference);
        modes::SweepSetup plain;
        const modes::SweepResult want =
            modes::runSweep(direct, *modes::parseSweepPlan(c.plan).plan, plain);
        ASSERT_EQ(want.status, 0) << c.adapter;

        const RealPortSweep got = sweepThroughTheUart(adapter, c.left, c.plan);
        const std::string what = std::string(c.adapter) + " " + c.plan;
        EXPECT_EQ(got.result.status, 0) << what << ": " << got.result.message;
        ASSERT_EQ(got.result.rows.size(), want.rows.size()) << what;
        for (std::size_t i = 0; i < want.rows.size(); ++i) {
            const modes::SweepRow& row = got.result.rows[i];
            EXPECT_EQ(row.result, modes::SweepRow::Result::Ok) << what << " " << row.channel;
            EXPECT_EQ(row.readings.Freq, want.rows[i].readings.Freq) << what;
            EXPECT_EQ(row.readings.RSSI, want.rows[i].readings.RSSI) << what;
            EXPECT_EQ(row.readings.SNR, want.rows[i].readings.SNR) << what;
            EXPECT_EQ(row.readings.AntCap, want.rows[i].readings.AntCap) << what;
        }
        EXPECT_TRUE(got.faults.empty()) << what << ": " << got.faults.front();
        const bool fmWithoutReset = adapter.breakKind == line::BreakKind::Refused &&
                                    std::string(c.plan).rfind("FM", 0) == 0;
        EXPECT_EQ(got.notices.size(), fmWithoutReset ? 1u : 0u) << what;
        EXPECT_FALSE(got.breakLeftOn) << what << ": let go as a window close does, TXD off";
    }
}

// A scan through the real serial backend behind a built-in UART and a CH340 (late CTS): the chip
// and the memory answer, and the frames are the address-only writes from 0x08 to 0x77, the
// chip's acknowledged.
// Through the real backend and the UART's edges too: at the step the probe recommends for the
// board the sweep reads its rows; behind long cables that step does not hold, and the sweep
// stops before its first channel and says so.
TEST(SerialBoard, AFasterBusThroughTheUartReadsTheBoardOrStopsLoudly) {
    const auto sweepAt = [](double stepMs, sim::BusEdges edges) {
        sim::BoardConfig config;
        config.edges = edges;
        UartRig rig(line::kBuiltInUart, config);
        modes::SweepSetup setup;
        setup.paceOf = receiver::paceAlways(*line::BusPace::ofStep(stepMs));
        return modes::runSweep(rig.line, *modes::parseSweepPlan("AM:540-558:9").plan, setup);
    };
    const modes::SweepResult standard = sweepAt(line::kStandardStepMs, {});
    const modes::SweepResult fast = sweepAt(0.01, {});
    ASSERT_EQ(fast.status, 0) << fast.message;
    ASSERT_EQ(fast.rows.size(), standard.rows.size());
    for (std::size_t i = 0; i < standard.rows.size(); ++i) {
        EXPECT_EQ(fast.rows[i].readings.RSSI, standard.rows[i].readings.RSSI);
        EXPECT_EQ(fast.rows[i].readings.AntCap, standard.rows[i].readings.AntCap);
    }
    const modes::SweepResult longCable = sweepAt(0.01, sim::kSlowEdges);
    EXPECT_EQ(longCable.status, 1);
    EXPECT_TRUE(longCable.rows.empty());
    EXPECT_NE(longCable.message.find("does not hold at 0.01 ms steps"), std::string::npos)
        << longCable.message;
}

TEST(SerialBoard, ARealPortScanFindsTheChipAndTheMemory) {
    for (const char* name : {"16550", "ch340"}) {
        UartRig rig(*line::adapterNamed(name), {});
        const modes::ScanResult r = modes::runScan(rig.line, {});
        EXPECT_EQ(r.status, 0) << name << ": " << r.message;
        EXPECT_EQ(r.answered, (std::vector<int>{0x11, 0x50})) << name;
        std::vector<std::string> frames;
        for (const sim::BusEvent& e : rig.board.slave().log()) {
            if (e.kind != sim::BusEvent::Byte) continue;
            char text[8];
            std::snprintf(text, sizeof text, "%02X%c", e.value, e.acked ? 'A' : 'N');
            frames.push_back(text);
        }
        ASSERT_EQ(frames.size(), 0x70u) << name;
        EXPECT_EQ(frames.front(), "10N") << name;
        EXPECT_EQ(frames[0x11 - 0x08], "22A") << name;
        EXPECT_EQ(frames[0x50 - 0x08], "A0N") << name << ": the memory answers, not the chip";
        EXPECT_EQ(frames.back(), "EEN") << name;
        EXPECT_TRUE(rig.board.slave().faults().empty()) << name;
        EXPECT_FALSE(rig.serial.isOpen()) << name;
        EXPECT_FALSE(rig.uart.breakOn()) << name;
    }
}

}  // namespace
