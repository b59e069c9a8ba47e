// The simulated FTDI chip in synchronous bit-bang, as its library's calls meet it: no kinder
// than the chip, so that a backend that forgets what the chip asks of it fails here.
#include <gtest/gtest.h>

#include <vector>

#include "line/ftdi_driver.h"
#include "sim/ftdi_chip.h"
#include "sim/sim_board.h"

namespace {

namespace pin = line::ftdi_pin;

constexpr std::uint8_t kIdle = pin::kAllOff;
constexpr std::uint8_t kSdaLow = static_cast<std::uint8_t>(pin::kAllOff & ~pin::kDtr);

// A chip opened in bit-bang at `hz` bytes a second (baud after the bit mode), latency 1 ms.
struct OpenChip {
    sim::SimBoard board;
    sim::FtdiChipModel chip;
    explicit OpenChip(const char* type = "FT232R", int hz = 100'000)
        : chip(board, *line::ftdiChipNamed(type)) {
        board.OPENCOM("COM2");  // the board powered; the model drives its wires from here
        EXPECT_TRUE(chip.open({}));
        EXPECT_TRUE(chip.setBitBang(true, pin::kOutputs));
        EXPECT_TRUE(chip.setBaudRate(hz / chip.chip().clockPerBaud));
        EXPECT_TRUE(chip.setLatencyTimer(1));
        EXPECT_TRUE(chip.purgeReceive());
    }
    // Everything read back for `written` bytes, read as a backend must: until all came.
    std::vector<std::uint8_t> readAll(std::size_t written) {
        std::vector<std::uint8_t> got;
        std::uint8_t buffer[512];
        for (int tries = 0; got.size() < written && tries < 1000; ++tries) {
            const int n = chip.read(buffer, sizeof buffer);
            if (n < 0) break;
            got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }
    std::int64_t now() const { return board.nowNs(); }
};

bool ctsOn(std::uint8_t pins) {
    return (pins & pin::kCts) == 0;
}

TEST(FtdiChip, ReadsThePinsJustBeforeEachByteGoesOut) {
    OpenChip c;
    // SDA pulled low by the second byte, released by the fourth: CTS shows each a byte later.
    const std::vector<std::uint8_t> out{kIdle, kSdaLow, kSdaLow, kIdle, kIdle};
    ASSERT_EQ(c.chip.write(out.data(), static_cast<int>(out.size())), 5);
    const std::vector<std::uint8_t> in = c.readAll(out.size());
    ASSERT_EQ(in.size(), out.size());
    const std::vector<bool> seen{ctsOn(in[0]), ctsOn(in[1]), ctsOn(in[2]), ctsOn(in[3]),
                                 ctsOn(in[4])};
    EXPECT_EQ(seen, (std::vector<bool>{false, false, true, true, false}));
    // The outputs read back as driven, the inputs not driven read high.
    EXPECT_EQ(in[2] & pin::kDtr, 0);
    EXPECT_EQ(in[2] & (pin::kRxd | 0xE0), pin::kRxd | 0xE0);
}

TEST(FtdiChip, StallsAWriteLargerThanItCanHoldUntilTheLibraryGivesUp) {
    for (const line::FtdiChipType& type : line::kFtdiChips) {
        SCOPED_TRACE(type.name);
        OpenChip c(type.name);
        const std::vector<std::uint8_t> fits(static_cast<std::size_t>(type.chunkBytes), kIdle);
        ASSERT_EQ(c.chip.write(fits.data(), type.chunkBytes), type.chunkBytes);
        EXPECT_EQ(c.readAll(fits.size()).size(), fits.size());
        // A write beyond the read buffer, or a second chunk with the first one's read-back not
        // read: the chip clocks nothing more, and the write fails at its time-out.
        const std::vector<std::uint8_t> big(static_cast<std::size_t>(type.readBufferBytes) + 1,
                                            kIdle);
        std::int64_t from = c.now();
        EXPECT_EQ(c.chip.write(big.data(), static_cast<int>(big.size())), -1);
        EXPECT_GE(c.now() - from, sim::FtdiChipModel::kWriteTimeoutNs);
        EXPECT_NE(c.chip.error().find("timed out"), std::string::npos);

        OpenChip d(type.name);
        const int half = type.readBufferBytes / 2 + 1;
        ASSERT_EQ(d.chip.write(big.data(), half), half);
        from = d.now();
        EXPECT_EQ(d.chip.write(big.data(), half), -1) << "the first one's read-back never read";
        EXPECT_GE(d.now() - from, sim::FtdiChipModel::kWriteTimeoutNs);
    }
}

TEST(FtdiChip, SendsItsReadBackInPacketsOrAtTheLatencyTimer) {
    OpenChip c;
    const std::vector<std::uint8_t> out(200, kIdle);
    ASSERT_EQ(c.chip.write(out.data(), 200), 200);
    std::uint8_t buffer[512];
    c.chip.wait(5);  // 2 ms of clocking: all 200 read
    EXPECT_EQ(c.chip.read(buffer, sizeof buffer), 62);
    EXPECT_EQ(c.readAll(200 - 62).size(),
              200u - 62);

    // A few bytes wait for the latency timer: 16 ms as the chip starts, 1 ms once set.
    sim::SimBoard board;
    board.OPENCOM("COM2");
    sim::FtdiChipModel chip(board, *line::ftdiChipNamed("FT232R"));
    ASSERT_TRUE(chip.open({}) && chip.setBitBang(true, pin::kOutputs) && chip.setBaudRate(25'000));
    ASSERT_EQ(chip.write(out.data(), 3), 3);
    chip.wait(10);
    EXPECT_EQ(chip.read(buffer, sizeof buffer), 0) << "before the default latency timer";
    chip.wait(6);
    EXPECT_EQ(chip.read(buffer, sizeof buffer), 3);
}

TEST(FtdiChip, ClocksFasterForABaudRateOnlyAfterTheBitMode) {
    const auto timeOf200 = [](bool baudFirst) {
        sim::SimBoard board;
        board.OPENCOM("COM2");
        sim::FtdiChipModel chip(board, *line::ftdiChipNamed("FT232R"));
        EXPECT_TRUE(chip.open({}));
        if (baudFirst) {
            EXPECT_TRUE(chip.setBaudRate(10'000));
        }
        EXPECT_TRUE(chip.setBitBang(true, pin::kOutputs));
        if (!baudFirst) {
            EXPECT_TRUE(chip.setBaudRate(10'000));
        }
        EXPECT_TRUE(chip.setLatencyTimer(1));
        const std::vector<std::uint8_t> out(200, kIdle);
        const std::int64_t from = board.nowNs();
        EXPECT_EQ(chip.write(out.data(), 200), 200);
        std::uint8_t buffer[512];
        for (int got = 0; got < 200;) got += std::max(0, chip.read(buffer, sizeof buffer));
        return board.nowNs() - from;
    };
    // 200 bytes at 40,000 a second take 5 ms; at 10,000, 20 ms.
    EXPECT_LT(timeOf200(false), 9'000'000);
    EXPECT_GT(timeOf200(true), 20'000'000);
}

TEST(FtdiChip, GoneFromTheBusFailsEveryCallAndClosingGivesTheSerialDriverBack) {
    OpenChip c;
    EXPECT_FALSE(c.chip.kernelDriverAttached());
    c.board.unplug();
    const std::uint8_t b = kIdle;
    EXPECT_EQ(c.chip.write(&b, 1), -1);
    EXPECT_FALSE(c.chip.setBitBang(false, 0));
    c.chip.close();
    EXPECT_TRUE(c.chip.kernelDriverAttached());

    // Closed without the UART first: the tty comes back, but its chip is still in bit-bang.
    OpenChip d;
    d.chip.close();
    EXPECT_TRUE(d.chip.kernelDriverAttached());
    EXPECT_TRUE(d.chip.inBitBang());
}

}  // namespace
