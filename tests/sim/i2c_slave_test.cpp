/*
 * Puts transactions on the simulated bus and checks how the slave answers, what it logs and which
 * faults it reports. Well-formed traffic goes through the I2cBus master or the receiver; malformed
 * traffic moves the lines by hand, where DTR(1) pulls SDA low, DTR(0) releases it, and RTS does
 * the same for SCL. The log grows until clearLog(), so a test that wants a single transaction
 * clears it first.
 */
#include "sim/i2c_slave.h"

#include "sim_rig.h"

namespace {

using sim::BusEvent;
using testing_support::SimRig;

// Compact log text: "S 22+ 14+ P" (+ ACK, - NAK, r: byte sent by the slave).
std::string logText(const std::deque<BusEvent>& log) {
    std::string out;
    char buf[16];
    for (const BusEvent& e : log) {
        if (!out.empty()) out += ' ';
        switch (e.kind) {
            case BusEvent::Start:
                out += 'S';
                break;
            case BusEvent::Stop:
                out += 'P';
                break;
            case BusEvent::Fault:
                out += "!";
                break;
            case BusEvent::Byte:
                std::snprintf(buf, sizeof buf, "%s%02X%c", e.read ? "r" : "", e.value,
                              e.acked ? '+' : '-');
                out += buf;
                break;
        }
    }
    return out;
}

TEST(I2cSlave, AcknowledgesItsOwnAddressOnlyAndLogsTransactions) {
    SimRig rig;
    line::I2cBus& bus = rig.rx.bus();
    bus.i2cStart();
    EXPECT_EQ(bus.i2cOut(0x22), 1);
    EXPECT_EQ(bus.i2cOut(0x14), 1);
    bus.i2cStop();
    bus.i2cStart();
    EXPECT_EQ(bus.i2cOut(0x20), 0);  // someone else's address: left unanswered
    // After an address that is not its own the slave leaves the data unanswered too, yet the log
    // still shows these bytes, marked as not acknowledged.
    EXPECT_EQ(bus.i2cOut(0x55), 0);
    bus.i2cStop();
    EXPECT_EQ(logText(rig.board.slave().log()), "S 22+ 14+ P S 20- 55- P");
    EXPECT_TRUE(rig.faults().empty());
}

TEST(I2cSlave, PutsReplyBitsOnSdaAndReleasesAfterTheNak) {
    SimRig rig;
    rig.startFm();
    // The wait lets the tune begun by startFm() finish, which sets STCINT: 0x80 for CTS plus 0x01
    // gives the 0x81 expected below.
    rig.board.DELAY(100);
    rig.board.slave().clearLog();
    rig.rx.Get_Int_Status();
    EXPECT_EQ(rig.rx.readings().Status, 0x81);  // CTS, STCINT from the tune
    EXPECT_EQ(logText(rig.board.slave().log()), "S 22+ 14+ P S 23+ r81- P");
    EXPECT_TRUE(rig.board.sdaHigh());
    EXPECT_TRUE(rig.board.sclHigh());
}

// The board after a bus step: a line changed by hand has risen before the next change.
sim::SimBoard& settled(SimRig& r) {
    r.board.DELAY(line::I2cBus::kStepMs);
    return r.board;
}

TEST(I2cSlave, LogsGlitchesCutShortTransactionsAndBusyCommands) {
    struct Case {
        const char* name;
        std::function<void(SimRig&)> provoke;
        const char* fault;
    };
    const std::vector<Case> cases{
        {"SDA moves while SCL is high inside a byte",
         [](SimRig& r) {
             line::I2cBus& bus = r.rx.bus();
             bus.i2cStart();
             bus.i2cOut(0x22);
             settled(r).DTR(1);  // first data bit 0 ...
             settled(r).RTS(0);  // ... clocked
             settled(r).RTS(1);
             // SDA has to rise while SCL is still low, so that this bit starts as a 1 and the line
             // can then fall during the high clock.
             settled(r).DTR(0);
             settled(r).RTS(0);  // second bit, SCL high
             settled(r).DTR(1);  // SDA falls with SCL high: a START where none belongs
             bus.i2cStop();
         },
         "START in the middle of a byte: SDA changed while SCL was high"},
        {"STOP after half a byte",
         [](SimRig& r) {
             line::I2cBus& bus = r.rx.bus();
             bus.i2cStart();
             bus.i2cOut(0x22);
             // Four zero bits leave the byte half received, with SCL low, when the STOP comes.
             for (int i = 0; i < 4; ++i) {
                 settled(r).DTR(1);
                 settled(r).RTS(0);
                 settled(r).RTS(1);
             }
             bus.i2cStop();
         },
         "transaction cut short: STOP in the middle of a byte"},
        {"read ended without NAK",
         [](SimRig& r) {
             line::I2cBus& bus = r.rx.bus();
             bus.i2cStart();
             bus.i2cOut(0x23);
             bus.i2cIn();
             // The ACK asks for another byte, so the slave goes on driving SDA. While it holds the
             // line low, the master's release makes no rising edge and the bus sees no STOP.
             bus.i2cAck();
             bus.i2cStop();
         },
         "STOP lost: the chip still holds SDA low (read not ended with a NAK)"},
        {"command right after POWER_UP",
         [](SimRig& r) {
             r.rx.PowerUp(0x10);
             r.rx.Get_Int_Status();  // POWER_UP needs 110 ms; this comes after ~40 ms
         },
         "command 0x14 sent while the chip is busy"},
    };
    for (const Case& c : cases) {
        SimRig rig;
        c.provoke(rig);
        // The whole list is compared, so a case also fails if its mistake is reported twice or
        // sets off a second fault.
        EXPECT_EQ(rig.faults(), std::vector<std::string>{c.fault}) << c.name;
    }
}

TEST(I2cSlave, ChipInResetOrMissingAnswersNothing) {
    {
        SimRig rig;
        rig.board.TXD(1);
        EXPECT_EQ(rig.rx.bus().i2cOut(0x22), 0);
        rig.rx.Get_Int_Status();
        // Nobody drives SDA, so all eight bits read 1: 255 here, and 65535 for the two frequency
        // bytes below.
        EXPECT_EQ(rig.rx.readings().Status, 255);
    }
    {
        sim::BoardConfig empty;
        empty.chipFitted = false;
        SimRig rig(empty);
        rig.startFm();
        rig.rx.FM_Tune_Status();
        EXPECT_EQ(rig.rx.readings().Freq, 65535);
    }
}

}  // namespace

namespace {

TEST(I2cSlave, AStopFromTheIdleBusLeavesNoTraceEvenAfterTheLogWasCleared) {
    SimRig rig;
    rig.board.DTR(1);  // START ...
    // The START's entry is gone before the STOP arrives, so the slave cannot count on finding it
    // in the log.
    rig.board.slave().clearLog();
    rig.board.DTR(0);  // ... and STOP with no clock between
    EXPECT_TRUE(rig.board.slave().log().empty());
    rig.rx.bus().i2cStop();
    EXPECT_TRUE(rig.board.slave().log().empty());
}

}  // namespace
