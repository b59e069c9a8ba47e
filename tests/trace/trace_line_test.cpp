#include "trace/trace_line.h"

#include <gtest/gtest.h>

#include <deque>

#include <QFile>
#include <QTemporaryDir>

#include "receiver/band_startup.h"
#include "receiver/receiver.h"
#include "sigrok_decode.h"
#include "sim/ftdi_chip.h"
#include "sim/sim_board.h"
#include "volume_stand_in.h"

namespace {

// The board's own log in the words of sigrok's I2C decoder.
std::vector<std::string> boardLogAsDecoded(const std::deque<sim::BusEvent>& log) {
    std::vector<std::string> out;
    char buf[40];
    bool expectAddress = false;
    for (const sim::BusEvent& e : log) {
        switch (e.kind) {
            case sim::BusEvent::Start:
                out.emplace_back("Start");
                expectAddress = true;
                break;
            case sim::BusEvent::Stop:
                out.emplace_back("Stop");
                break;
            case sim::BusEvent::Fault:
                out.emplace_back("FAULT " + e.text);
                break;
            case sim::BusEvent::Byte:
                if (expectAddress) {
                    std::snprintf(buf, sizeof buf, "Address %s: %02X",
                                  e.value & 1 ? "read" : "write", e.value >> 1);
                    expectAddress = false;
                } else {
                    std::snprintf(buf, sizeof buf, "Data %s: %02X", e.read ? "read" : "write",
                                  e.value);
                }
                out.emplace_back(buf);
                out.emplace_back(e.acked ? "ACK" : "NACK");
                break;
        }
    }
    return out;
}

// The recorder sees only what the master does and what CTS reads back, yet the trace it writes
// decodes to exactly what the chip on the board saw: replies and ACK/NAK included. Also with a
// clock that moves between any two reads (a preempted program): 1.5 us a read puts the second
// of two reads past the microsecond after an SCL fall where the slave's SDA change is drawn.
// And through an FTDI chip in bit-bang, whose transactions run whole and are drawn afterwards.
TEST(TraceLine, SigrokDecodesExactlyTheBytesTheBoardLogged) {
    struct Way {
        std::int64_t nsPerRead;
        bool bitBang;
    };
    for (const Way way : {Way{0, false}, Way{1500, false}, Way{0, true}}) {
        const std::int64_t nsPerRead = way.nsPerRead;
        SCOPED_TRACE(std::to_string(nsPerRead) + (way.bitBang ? " bit-bang" : ""));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("session.vcd"));
        sim::SimBoard board;
        sim::BitBangBoard ftdi(board, *line::ftdiChipNamed("FT232R"), 2);
        line::LineInterface& port = way.bitBang ? static_cast<line::LineInterface&>(ftdi.line)
                                                : board;
        std::deque<sim::BusEvent> log;
        std::int64_t reads = 0;
        {
            trace::TraceLine trace(port, path.toStdString(),
                                  [&] { return board.clock().nowNs() + nsPerRead * ++reads; });
            ASSERT_TRUE(trace.ok());
            receiver::Receiver rx(trace);
            testing_support::VolumeStandIn volume{rx, 20};
            receiver::BandStartup startup(rx, volume.mover());
            trace.OPENCOM("COM2:9600,N,8,1");
            trace.DELAY(100);
            rx.bus().i2cStop();
            startup.startFm();
            rx.FM_Tune_Status();
            startup.startAm();
            rx.AM_Tune_Freq(1000);
            rx.wait(500);
            rx.AM_Tune_Status();
            rx.AM_RSQ_Status();
            rx.bus().i2cStart();  // someone else's address too: a NAK
            rx.bus().i2cOut(0x40);
            rx.bus().i2cStop();
            log = board.slave().log();
            EXPECT_TRUE(board.slave().faults().empty());
        }
        const std::vector<std::string> expected = boardLogAsDecoded(log);
        ASSERT_GT(expected.size(), 100u);
        EXPECT_EQ(testing_support::sigrokDecode(path), expected);
    }
}

// The levels a signal of a dump takes, in order, its starting level first.
std::string levelsOf(const QString& path, const std::string& name) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "(no dump)";
    std::string id;
    std::string levels;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const std::string line = raw.toStdString();
        const std::string var = "$var wire 1 ";
        if (line.rfind(var, 0) == 0 && line.find(" " + name + " $end") != std::string::npos) {
            id = line.substr(var.size(), line.find(' ', var.size()) - var.size());
        } else if (!id.empty() && line.size() == 1 + id.size() && line.substr(1) == id &&
                   (line[0] == '0' || line[0] == '1')) {
            levels += line[0];
        }
    }
    return levels;
}

// RST is the chip's reset input: TXD on (a break) holds it low; an open leaves TXD off.
TEST(TraceLine, ResetFollowsTxdInverted) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reset.vcd"));
    sim::SimBoard board;
    {
        trace::TraceLine trace(board, path.toStdString(),
                              [&board] { return board.clock().nowNs(); });
        trace.OPENCOM("COM2:9600,N,8,1");
        trace.TXD(1);
        trace.DELAY(200);
        trace.TXD(0);
        trace.DELAY(200);
        trace.TXD(1);
        trace.DELAY(1);
    }
    EXPECT_EQ(levelsOf(path, "RST"), "1010");
}

}  // namespace
