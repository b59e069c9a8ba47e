// The real serial backend with a simulated receiver board behind its UART: the bench's line calls
// go through ioctl to a pseudo-terminal, and the fake UART plays the board's wires. The waits
// run on the board's virtual clock.
#include <gtest/gtest.h>

#include "app/sweep.h"
#include "fake_uart.h"
#include "line/forwarding_line.h"
#include "line/serial_line.h"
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

  private:
    sim::SimBoard& board_;
};

// A chip left powered up by an earlier run, on a port that opens with DTR and RTS on (SDA and SCL
// pulled low): every channel of an AM sweep is measured, in the one band and then the other.
TEST(SerialBoard, ARealPortSweepMeasuresEveryChannelOfAChipLeftPoweredUp) {
    using Mode = sim::ChipModel::Mode;
    for (const Mode left : {Mode::Am, Mode::Fm}) {
        PseudoTerminal pty;
        FakeUart uart(pty.slavePath.toStdString());
        sim::BoardConfig config;
        config.chipLeftIn = left;
        sim::SimBoard board(config);
        board.OPENCOM("COM2:9600,N,8,1");  // wired to the UART from the start
        uart.attach({[&board](bool dtr, bool rts, bool breakOn) {
                         board.DTR(dtr);
                         board.RTS(rts);
                         board.TXD(breakOn);
                     },
                     [&board] { return board.CTS() != 0; }});
        const QString missing = testing_support::missingDevicePath();
        line::SerialLine serial({missing, pty.slavePath, missing, missing});
        BoardTimedLine line(serial, board);
        app::SweepSetup setup;
        setup.nowNs = [&board] { return board.clock().nowNs(); };
        const app::SweepResult r =
            app::runSweep(line, *app::parseSweepPlan("AM:531-603:9").plan, setup);
        EXPECT_EQ(r.status, 0) << r.message;
        ASSERT_EQ(r.rows.size(), 9u);
        for (const app::SweepRow& row : r.rows) {
            EXPECT_EQ(row.result, app::SweepRow::Result::Ok) << row.channel;
            EXPECT_EQ(row.readings.Freq, row.channel);
        }
        EXPECT_TRUE(board.slave().faults().empty());
        EXPECT_FALSE(serial.isOpen());
        EXPECT_FALSE(uart.breakOn());  // let go as a window close does: TXD off
    }
}

}  // namespace
