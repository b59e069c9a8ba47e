// FTDI's driver library on Windows, stood in for by a DLL built from the simulated chip
// (ftd2xx_standin.cpp, beside this program): a chip named ftdi:SERIAL runs the bus in bit-bang
// through the library's calls and is let go; a chip the library does not have, and a COM port of
// another maker, keep to what they were.
#include <gtest/gtest.h>
#include <windows.h>

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "line/i2c_bus.h"
#include "line/transaction.h"
#include "receiver/commands.h"
#include "serial/port_line.h"

namespace {

namespace si = receiver::si4735;

std::string standInCalls() {
    const HMODULE m = GetModuleHandleW(L"ftd2xx.dll");
    if (!m) return "no stand-in loaded";
    const auto calls = reinterpret_cast<const char* (*)()>(
        reinterpret_cast<void (*)()>(GetProcAddress(m, "StandInCalls")));
    return calls ? calls() : "no StandInCalls";
}

// A device that is not there, for ports that must fail to open.
QString missingDevice() {
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("no-such-serial-device"));
}

serial::SerialLine::PortMap portsWith(const QString& com2) {
    const QString none = missingDevice();
    return {none, com2, none, none};
}

TEST(Ftd2xx, ANamedChipRunsTheBusInBitBangThroughTheLibraryAndIsLetGo) {
    std::vector<std::string> said;
    serial::PortLine line(portsWith(QStringLiteral("ftdi:BENCHSIM")),
                          [&said](const std::string& l) { said.push_back(l); });
    ASSERT_NE(line.OPENCOM("COM2"), 0) << line.openFailure();
    EXPECT_EQ(said, std::vector<std::string>{"COM2: FTDI FT232R, bit-bang"});
    EXPECT_EQ(line.bitBangPort(), 2);
    line.RTS(0);
    line.DTR(0);
    line.DELAY(1);
    const line::BusPace pace = *line::BusPace::ofStep(line::kStandardStepMs);
    line::I2cBus bus(line, pace);
    const auto up = bus.run(line::Transaction::write(
        pace, si::kWriteAddress, {si::POWER_UP, si::kPowerUpFm, si::kAnalogAudioOut}));
    EXPECT_EQ(up.acks, (std::vector<int>{1, 1, 1, 1}));
    line.DELAY(si::kPowerUpMs);
    bus.run(line::Transaction::write(pace, si::kWriteAddress, {si::GET_REV}));
    line.DELAY(1);
    const auto rev = bus.run(line::Transaction::read(pace, si::kReadAddress, 9));
    ASSERT_EQ(rev.bytes.size(), 9u);
    EXPECT_EQ(rev.bytes[1], 35) << "an Si4735, read back through the library";
    line.CLOSECOM();
    const std::string calls = standInCalls();
    // The UART again before the chip is let go, so that its COM port works once more.
    EXPECT_NE(calls.find("uart\nclose\n"), std::string::npos) << calls;
    EXPECT_EQ(calls.rfind("open\nbitbang", 0), 0u) << calls;
}

TEST(Ftd2xx, AChipTheLibraryDoesNotHaveAndAnotherMakersPortKeepToWhatTheyWere) {
    std::vector<std::string> said;
    serial::PortLine named(portsWith(QStringLiteral("ftdi:NOBODY")),
                           [&said](const std::string& l) { said.push_back(l); });
    EXPECT_EQ(named.OPENCOM("COM2"), 0);
    EXPECT_EQ(named.openFailure(), "FTDI chip \"NOBODY\": opening the chip: device not found");
    // As Windows' device instance gives a one-port chip's serial number: with an A after it.
    serial::PortLine instance(portsWith(QStringLiteral("ftdi:BENCHSIMA")),
                              [&said](const std::string& l) { said.push_back(l); });
    EXPECT_NE(instance.OPENCOM("COM2"), 0) << instance.openFailure();
    instance.CLOSECOM();
    said.clear();
    // A path that is no COM port of FTDI's driver: the serial path, which fails as ever.
    serial::PortLine other(portsWith(missingDevice()),
                           [&said](const std::string& l) { said.push_back(l); });
    EXPECT_EQ(other.OPENCOM("COM2"), 0);
    EXPECT_EQ(other.bitBangPort(), 0);
    EXPECT_TRUE(said.empty());
}

}  // namespace
