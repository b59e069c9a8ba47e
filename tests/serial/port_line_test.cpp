// The port the bench opens: an FTDI chip's tty in bit-bang where that works, the serial path
// with one line saying why where it does not, a chip named directly, and the chip let go.
#include "serial/port_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_sysfs.h"
#include "line/adapters.h"
#include "line/i2c_bus.h"
#include "line/transaction.h"
#include "pseudo_terminal.h"
#include "receiver/commands.h"
#include "sim/ftdi_chip.h"
#include "sim/sim_board.h"

namespace {

namespace si = receiver::si4735;

// The library's calls reaching a chip model the test keeps, so that what the port did to the
// chip can be seen after the port has let it go.
class ModelDriver final : public line::FtdiDriver {
  public:
    explicit ModelDriver(sim::FtdiChipModel& m) : m_(m) {}
    bool open(const line::FtdiAddress& which) override { return m_.open(which); }
    const line::FtdiChipType& chip() const override { return m_.chip(); }
    bool setBitBang(bool on, std::uint8_t outputs) override { return m_.setBitBang(on, outputs); }
    bool setBaudRate(int baud) override { return m_.setBaudRate(baud); }
    bool setLatencyTimer(int ms) override { return m_.setLatencyTimer(ms); }
    bool purgeReceive() override { return m_.purgeReceive(); }
    int write(const std::uint8_t* data, int size) override { return m_.write(data, size); }
    int read(std::uint8_t* data, int size) override { return m_.read(data, size); }
    void close() override { m_.close(); }
    std::string error() const override { return m_.error(); }
    std::int64_t nowNs() const override { return m_.nowNs(); }
    void wait(double ms) override { m_.wait(ms); }

  private:
    sim::FtdiChipModel& m_;
};

// A bench with the adapters of the fake sysfs, the FT232R's chip model on the simulated board,
// COM2 on `device`.
struct Bench {
    explicit Bench(const QString& device, bool libraryBuilt = true) {
        testing_support::plugBenchAdapters(sys);
        const QString none = testing_support::missingDevicePath();
        line = std::make_unique<serial::PortLine>(
            serial::SerialLine::PortMap{none, device, none, none},
            [this](const std::string& l) { said.push_back(l); }, sys.root(),
            [this, libraryBuilt](const line::FtdiChipType& type,
                                 std::string& why) -> std::unique_ptr<line::FtdiDriver> {
                if (!libraryBuilt) {
                    why = "this build has no bit-bang backend (libftdi1)";
                    return nullptr;
                }
                chips.push_back(type.name);
                return std::make_unique<ModelDriver>(model);
            });
    }
    testing_support::FakeSysfs sys;
    sim::SimBoard board;
    sim::FtdiChipModel model{board, line::kFtdiChips[0]};
    std::vector<std::string> said;
    std::vector<std::string> chips;  // the chip types drivers were made for
    std::unique_ptr<serial::PortLine> line;
};

// Where the tty would be: the path is never opened as a serial port while bit-bang works, and
// fails to open where it is tried.
QString tty(const char* name) {
    return testing_support::missingDevicePath() + "-dir/" + name;
}

TEST(PortLine, AnFtdiTtyRunsInBitBangSaysSoOnceAndLetsTheChipGo) {
    Bench b(tty("ttyUSB0"));
    for (int round = 0; round < 2; ++round) {
        ASSERT_NE(b.line->OPENCOM("COM2"), 0) << b.line->openFailure();
        EXPECT_EQ(b.line->bitBangPort(), 2);
        EXPECT_EQ(b.line->adapterOf(2), &line::kFtdiBitBang);
        EXPECT_TRUE(b.model.inBitBang());
        b.line->RTS(0);
        b.line->DTR(0);
        b.line->DELAY(1);
        const line::BusPace pace = *line::BusPace::ofStep(line::kStandardStepMs);
        line::I2cBus bus(*b.line, pace);
        const line::Transaction::Result r = bus.run(line::Transaction::write(
            pace, si::kWriteAddress, {si::POWER_UP, si::kPowerUpFm, si::kAnalogAudioOut}));
        EXPECT_EQ(r.acks, (std::vector<int>{1, 1, 1, 1})) << "the chip answers through the model";
        b.line->CLOSECOM();
        EXPECT_EQ(b.line->bitBangPort(), 0);
        EXPECT_FALSE(b.model.inBitBang()) << "the UART back";
        EXPECT_TRUE(b.model.kernelDriverAttached());
    }
    EXPECT_EQ(b.said, std::vector<std::string>{"COM2: FTDI FT232R, bit-bang"});
    EXPECT_EQ(b.chips, (std::vector<std::string>{"FT232R", "FT232R"}));
}

TEST(PortLine, WhereBitBangCannotTheSerialPathWithOneLineSayingWhy) {
    const struct {
        const char* what;
        QString device;
        bool plugged;
        bool libraryBuilt;
        std::string said;  // empty: nothing said
    } rows[] = {
        {"the chip will not open", tty("ttyUSB0"), false, true,
         "COM2: FTDI FT232R, serial path: no such device"},
        {"a chip without the mode", tty("ttyUSB3"), true, true,
         "COM2: FTDI chip, serial path: a chip without synchronous bit-bang"},
        {"a build without libftdi1", tty("ttyUSB0"), true, false,
         "COM2: FTDI FT232R, serial path: this build has no bit-bang backend (libftdi1)"},
        {"another adapter", tty("ttyUSB4"), true, true, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Bench b(r.device, r.libraryBuilt);
        if (!r.plugged) b.board.unplug();
        for (int round = 0; round < 2; ++round) {
            // The serial path opens the tty's path: missing here, so it fails as such.
            EXPECT_EQ(b.line->OPENCOM("COM2"), 0);
            EXPECT_EQ(b.line->bitBangPort(), 0);
            EXPECT_NE(b.line->openFailure().find("no-such-serial-device"), std::string::npos)
                << b.line->openFailure();
        }
        EXPECT_EQ(b.said,
                  r.said.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.said});
    }
    // Not an FTDI chip's tty at all: the serial port as ever.
    testing_support::PseudoTerminal pty;
    Bench b(pty.slavePath);
    ASSERT_NE(b.line->OPENCOM("COM2"), 0) << b.line->openFailure();
    EXPECT_EQ(b.line->bitBangPort(), 0);
    EXPECT_TRUE(b.chips.empty());
    b.line->CLOSECOM();
    EXPECT_TRUE(b.said.empty());
}

TEST(PortLine, AChipNamedDirectlyIsBitBangOrAFailureThatSaysWhich) {
    {
        Bench b(QStringLiteral("ftdi:UNBOUND"));
        ASSERT_NE(b.line->OPENCOM("COM2"), 0) << b.line->openFailure();
        EXPECT_EQ(b.said, std::vector<std::string>{"COM2: FTDI FT232H, bit-bang"});
    }
    const struct {
        const char* device;
        bool plugged;
        const char* failure;
    } rows[] = {
        {"ftdi:nobody", true, "no FTDI chip \"nobody\" on the USB bus"},
        {"ftdi:OLDBM", true, "FTDI chip \"OLDBM\": a chip without synchronous bit-bang"},
        {"ftdi:A50285BI", false, "FTDI FT232R \"A50285BI\": no such device"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.device);
        Bench b(QString::fromLatin1(r.device));
        if (!r.plugged) b.board.unplug();
        EXPECT_EQ(b.line->OPENCOM("COM2"), 0);
        EXPECT_EQ(b.line->openFailure(), r.failure);
        EXPECT_TRUE(b.said.empty()) << "the failure says it, once";
    }
}

}  // namespace
