// The scan on the simulated board (virtual clock): which addresses answer on boards built
// differently, and the grid as i2cdetect draws it.
#include "modes/scan/scan.h"

#include <gtest/gtest.h>

#include "line/adapters.h"
#include "sim/sim_board.h"

namespace {

TEST(Scan, FindsWhatAnswersOnEachBoard) {
    struct Case {
        const char* board;
        sim::BoardConfig config;
        std::vector<int> answered;
        int status;
        const char* says;  // in the receiver's lines (or the message where nothing answered)
    };
    const auto config = [](auto change) {
        sim::BoardConfig c;
        change(c);
        return c;
    };
    const std::vector<Case> cases{
        {"the bench's board",
         config([](auto&) {}),
         {0x11, 0x50},
         0,
         "0x11 the receiver with SEN low (the bench's): answers"},
        {"SEN high",
         config([](auto& c) { c.senHigh = true; }),
         {0x50, 0x63},
         0,
         "tie SEN to ground for 0x11"},
        // Left in an FM session, still powered up: the reset first, as the probe does it.
        {"left in FM",
         config([](auto& c) { c.chipLeftIn = sim::ChipModel::State::Fm; }),
         {0x11, 0x50},
         0,
         "0x63 the receiver with SEN high: silent"},
        // Left mid-read by a killed program: the open's bus clear frees SDA before the scan.
        {"interrupted read",
         config([](auto& c) { c.interruptedRead = true; }),
         {0x11, 0x50},
         0,
         "answers"},
        {"reset held low",
         config([](auto& c) { c.resetHeld = true; }),
         {0x50},
         0,
         "0x11 the receiver with SEN low (the bench's): silent"},
        {"a CH340 (late CTS, faked break)",
         config([](auto& c) { c.adapter = *line::adapterNamed("ch340"); }),
         {0x11, 0x50},
         0,
         "answers"},
        {"a PL2303 clone (no break)",
         config([](auto& c) { c.adapter = *line::adapterNamed("pl2303-clone"); }),
         {0x11, 0x50},
         0,
         "answers"},
        {"nothing fitted",
         config([](auto& c) {
             c.chipFitted = false;
             c.memoryFitted = false;
         }),
         {},
         1,
         "nothing answered on the bus"},
    };
    for (const Case& c : cases) {
        sim::SimBoard board(c.config);
        std::vector<std::string> notices;
        modes::BusSetup setup;
        setup.notice = [&notices](const std::string& text) { notices.push_back(text); };
        const modes::ScanResult r = modes::runScan(board, setup);
        EXPECT_EQ(r.answered, c.answered) << c.board;
        EXPECT_EQ(r.status, c.status) << c.board << ": " << r.message;
        EXPECT_TRUE(r.complete) << c.board;
        const std::string said =
            r.status == 0 ? modes::receiverAddressLines(r.answered) : r.message;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.board << ": " << said;
        // (The read a killed program left is cut short by the open's bus clear: its fault only.)
        const std::size_t fromBefore = c.config.interruptedRead ? 1 : 0;
        EXPECT_EQ(board.slave().faults().size(), fromBefore) << c.board;
        const bool noBreak = c.config.adapter.breakKind == line::BreakKind::Refused;
        EXPECT_EQ(notices.size(), noBreak ? 1u : 0u) << c.board;
        EXPECT_FALSE(board.isOpen()) << c.board << ": the port is let go";
    }
}

// Each address once, from 0x08 to 0x77, as an address-only write between START and STOP.
TEST(Scan, TriesEachAddressOnceWithAnAddressOnlyWrite) {
    sim::SimBoard board;
    ASSERT_EQ(modes::runScan(board, {}).status, 0);
    std::vector<int> addressed;
    const auto& log = board.slave().log();
    for (std::size_t i = 0; i + 2 < log.size(); ++i) {
        if (log[i].kind != sim::BusEvent::Start) continue;
        ASSERT_EQ(log[i + 1].kind, sim::BusEvent::Byte);
        EXPECT_EQ(log[i + 2].kind, sim::BusEvent::Stop) << "nothing after the address";
        EXPECT_EQ(log[i + 1].value & 1, 0) << "the write bit";
        EXPECT_EQ(log[i + 1].acked, log[i + 1].value == 0x22);
        addressed.push_back(log[i + 1].value >> 1);
    }
    ASSERT_EQ(addressed.size(), 0x78u - 0x08u);
    for (std::size_t i = 0; i < addressed.size(); ++i)
        EXPECT_EQ(addressed[i], 0x08 + static_cast<int>(i));
}

TEST(Scan, TheGridIsDrawnAsI2cdetectDrawsIt) {
    EXPECT_EQ(modes::scanGrid({0x11, 0x50}),
              "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f\n"
              "00:                         -- -- -- -- -- -- -- --\n"
              "10: -- 11 -- -- -- -- -- -- -- -- -- -- -- -- -- --\n"
              "20: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --\n"
              "30: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --\n"
              "40: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --\n"
              "50: 50 -- -- -- -- -- -- -- -- -- -- -- -- -- -- --\n"
              "60: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --\n"
              "70: -- -- -- -- -- -- -- --\n");
    // Cut short after 0x12: what was not tried is blank, not silent.
    const std::string shortGrid = modes::scanGrid({0x11}, 0x12);
    EXPECT_NE(shortGrid.find("10: -- 11 --\n"), std::string::npos) << shortGrid;
    EXPECT_NE(shortGrid.find("\n20:\n"), std::string::npos) << shortGrid;
}

// The receiver's two addresses under the grid, in the grid's numbering, word for word.
TEST(Scan, TheReceiversAddressesAreNamedUnderTheGridExactly) {
    EXPECT_EQ(modes::receiverAddressLines({0x11, 0x50}),
              "0x11 the receiver with SEN low (the bench's): answers\n"
              "0x63 the receiver with SEN high: silent\n");
    EXPECT_EQ(modes::receiverAddressLines({0x50, 0x63}),
              "0x11 the receiver with SEN low (the bench's): silent\n"
              "0x63 the receiver with SEN high: answers\n"
              "The receiver is strapped at its other address: tie SEN to ground for 0x11.\n");
    EXPECT_EQ(modes::receiverAddressLines({}),
              "0x11 the receiver with SEN low (the bench's): silent\n"
              "0x63 the receiver with SEN high: silent\n");
}

// The adapter pulled half way: the scan stops there and does not call the rest silent.
TEST(Scan, ADeviceGoneEndsTheScanWhereItWent) {
    sim::SimBoard board;
    modes::BusSetup setup;
    int asked = 0;
    setup.stopRequested = [&] {
        if (++asked == 0x30 - 0x08 + 1) board.unplug();
        return false;
    };
    const modes::ScanResult r = modes::runScan(board, setup);
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.answered, std::vector<int>{0x11});
    EXPECT_LT(r.lastTried, 0x30);
    EXPECT_NE(r.message.find("went away during the scan"), std::string::npos) << r.message;
}

}  // namespace
