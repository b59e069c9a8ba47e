/*
 * Checks the board's VCD trace against its own bus log, with sigrok-cli as the independent reader.
 * One session with FM, AM and a foreign address is run on a rig that writes the trace; the log is
 * then put into the decoder's words and the two lists must match string for string. The test needs
 * sigrok-cli with its I2C decoder where QProcess can find it.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "sim_rig.h"

namespace {

using testing_support::SimRig;

// The board's own log in the words of sigrok's I2C decoder.
std::vector<std::string> boardLogAsDecoded(const std::vector<sim::BusEvent>& log) {
    std::vector<std::string> out;
    char buf[40];
    // The log does not tell address bytes from data: the first byte after a START is the address,
    // and those that follow are data until the next START.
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
                // The decoder has no such line, so a logged fault makes the lists differ.
                out.emplace_back("FAULT " + e.text);
                break;
            case sim::BusEvent::Byte:
                if (expectAddress) {
                    // The low bit is the direction and the rest the 7-bit address: 0x23 gives
                    // "Address read: 11", 0x22 "Address write: 11".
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

std::vector<std::string> sigrokDecode(const QString& vcdPath) {
    QProcess p;
    p.start(QStringLiteral("sigrok-cli"),
            {QStringLiteral("-I"), QStringLiteral("vcd"), QStringLiteral("-i"), vcdPath,
             QStringLiteral("-P"), QStringLiteral("i2c:scl=SCL:sda=SDA"), QStringLiteral("-A"),
             QStringLiteral("i2c=start:repeat-start:stop:ack:nack:address-read:address-write:"
                            "data-read:data-write")});
    EXPECT_TRUE(p.waitForFinished(120000)) << "sigrok-cli did not finish";
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::vector<std::string> out;
    std::istringstream lines(p.readAllStandardOutput().toStdString());
    for (std::string line; std::getline(lines, line);) {
        // Cuts off the decoder's name at the first ": " only, so that "i2c-1: Data read: 80" keeps
        // its own colon and becomes "Data read: 80".
        const auto colon = line.find(": ");
        if (colon == std::string::npos) continue;
        const std::string a = line.substr(colon + 2);
        if (a != "Write" && a != "Read") out.push_back(a);  // the R/W bit on its own
    }
    return out;
}

TEST(VcdTrace, SigrokDecodesExactlyTheBytesTheBoardLogged) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("session.vcd"));
    // Declared outside the block below, because the log must outlive the rig, which is destroyed
    // before the trace is decoded.
    std::vector<sim::BusEvent> log;
    {
        sim::BoardConfig config;
        config.vcdPath = path.toStdString();
        SimRig rig(config);
        rig.board.DELAY(100);
        rig.rx.bus().i2cStop();
        rig.volume.position = 20;
        rig.startFm();
        rig.rx.FM_Tune_Status();
        rig.startAm();
        rig.rx.AM_Tune_Freq(1000);
        rig.rx.wait(500);
        rig.rx.AM_Tune_Status();
        rig.rx.AM_RSQ_Status();
        rig.rx.bus().i2cStart();  // someone else's address too
        rig.rx.bus().i2cOut(0x40);
        rig.rx.bus().i2cStop();
        log = rig.board.slave().log();
        EXPECT_TRUE(rig.faults().empty());
    }
    const std::vector<std::string> expected = boardLogAsDecoded(log);
    // Two empty lists would be equal as well, so the session must have logged something
    // substantial first.
    ASSERT_GT(expected.size(), 100u);
    EXPECT_EQ(sigrokDecode(path), expected);
}

}  // namespace
