// The RDS reader a bus step at a time on the simulated board (virtual clock), the frames as the
// bus carries them: set up only after a tune the chip took, never a frame cut, the channel tuned
// and nothing older.
#include "receiver/rds_reader.h"

#include <gtest/gtest.h>

#include "line/port_text.h"
#include "os/time_units.h"
#include "receiver/band_startup.h"
#include "sim/sim_board.h"
#include "watched_bus.h"

namespace {

using receiver::RdsReader;
using Frames = std::vector<std::string>;

struct OnBoard {
    sim::SimBoard board;
    testing_support::WatchedBus bus{board};
    receiver::Receiver rx{bus};
    RdsReader reader{rx};
    Frames frames;
    std::vector<receiver::RdsGroupRead> groups;

    explicit OnBoard(sim::BoardConfig config = {}) : board(std::move(config)) {
        bus.onFrame = [this](const std::string& f) { frames.push_back(f); };
        reader.onGroup = [this](const receiver::RdsGroupRead& g) { groups.push_back(g); };
        EXPECT_EQ(line::openFirstPort(bus, {2}), 2);
        receiver::BandStartup(rx, [](int) {}).startFm();
    }
    // A tune as the window's "/100 MHz" sends it, and the reader started after it: the user's
    // click comes with the reader between two steps.
    void tune(int channel) {
        rx.FM_Tune_Freq(channel);
        frames.clear();
        groups.clear();
        reader.start();
    }
    // The steps run straight for `ms` on the board's clock, as a mode runs them.
    void run(double ms) {
        const std::int64_t endNs = board.clock().nowNs() + os::nsOfMs(ms);
        while (reader.running() && board.clock().nowNs() < endNs) {
            if (const std::int64_t waitNs = reader.waitNs(); waitNs > 0) {
                rx.wait(os::msOfNs(waitNs));
            } else {
                reader.step();
            }
        }
    }
    void stepUntilReading() {
        while (reader.running() && reader.state() != RdsReader::State::Reading) reader.step();
    }
};

// Each frame the reader wrote whole: its command with all its arguments.
void expectWhole(const Frames& frames) {
    const std::size_t property = std::string("W 22 12 00 15 00 00 01").size();
    const std::size_t status = std::string("W 22 24 01").size();
    for (const std::string& f : frames) {
        EXPECT_NE(f.front(), '?') << f;
        const bool cut = (f.rfind("W 22 12", 0) == 0 && f.size() != property) ||
                         (f.rfind("W 22 24", 0) == 0 && f.size() != status);
        EXPECT_FALSE(cut) << f;
    }
}

TEST(RdsReader, SetsUpAfterTheTunesVerdictEmptiesTheFifoAndReadsOnlyTheNewChannel) {
    OnBoard b;
    b.tune(9140);
    b.run(3000);
    const Frames setUp{"R 23 N",
                       "W 22 12 00 15 00 00 01",  // RDSRECV as the interrupt source
                       "R 23 N",
                       "W 22 12 00 15 01 00 01",  // from one group in the FIFO
                       "R 23 N",
                       "W 22 12 00 15 02 FF 01",  // every block in with its level, RDSEN
                       "R 23 N",
                       "W 22 24 03",  // MTFIFO and INTACK
                       "R 23 AAAAAAAAAAAAN",
                       "W 22 24 01",
                       "R 23 AAAAAAAAAAAAN"};
    ASSERT_GE(b.frames.size(), setUp.size());
    EXPECT_EQ(Frames(b.frames.begin(), b.frames.begin() + 11), setUp);
    EXPECT_GT(b.groups.size(), 15u);
    // At the standard pace a read is slower than the station: the FIFO is full when 102.30 is
    // tuned, with 91.40's groups.
    b.tune(10230);
    b.run(3000);
    ASSERT_GT(b.groups.size(), 15u);
    for (const receiver::RdsGroupRead& g : b.groups) EXPECT_EQ(g.group.blocks[0], 0x6204);
    expectWhole(b.frames);
}

TEST(RdsReader, EndsWhereTheChipRefusesDoesNotAnswerOrIsNeverReady) {
    struct Case {
        const char* what;
        sim::BoardConfig config;
        std::function<void(OnBoard&)> before;
        int channel;
        RdsReader::State ended;
        std::size_t frames;  // on the bus from the start
    };
    sim::BoardConfig noChip;
    noChip.chipFitted = false;
    sim::BoardConfig stuck;
    stuck.cts = sim::CtsWiring::StuckOn;
    const std::vector<Case> cases{
        {"a tune out of the band", {}, [](OnBoard&) {}, 20000, RdsReader::State::Refused, 1},
        {"powered down",
         {},
         [](OnBoard& b) { b.rx.PowerDown(); },
         9140,
         RdsReader::State::Refused,
         1},
        {"in AM",
         {},
         [](OnBoard& b) { receiver::BandStartup(b.rx, [](int) {}).startAm(); },
         9140,
         RdsReader::State::Refused,
         1},
        {"no chip", noChip, [](OnBoard&) {}, 9140, RdsReader::State::NoAnswer, 1},
    };
    for (const Case& c : cases) {
        OnBoard b(c.config);
        c.before(b);
        b.tune(c.channel);
        b.run(5000);
        EXPECT_EQ(b.reader.state(), c.ended) << c.what;
        EXPECT_EQ(b.frames.size(), c.frames) << c.what;
    }
    // CTS stuck on: every bit reads 0, so no status ever has CTS. Given up at the bound.
    OnBoard b(stuck);
    b.tune(9140);
    const std::int64_t fromNs = b.board.clock().nowNs();
    b.run(60000);
    EXPECT_EQ(b.reader.state(), RdsReader::State::NotReady);
    EXPECT_LT(b.board.clock().nowNs() - fromNs, os::nsOfMs(2000));
}

// A step is a whole transaction: a user's command comes between two. One between the reader's
// FM_RDS_STATUS and its reply replaces the reply: the status is asked anew, and the group of the
// reply no one read is counted lost.
TEST(RdsReader, AUsersCommandComesBetweenWholeTransactionsAndTheReplyIsAskedAnew) {
    OnBoard b;
    b.tune(9140);
    b.run(1500);
    b.stepUntilReading();
    while (b.frames.empty() || b.frames.back() != "W 22 24 01") b.reader.step();
    expectWhole(b.frames);
    b.frames.clear();
    b.rx.Set_Property(0x4000, 30);
    const std::size_t cut = b.groups.size();
    while (b.groups.size() == cut) b.reader.step();
    EXPECT_EQ(b.frames, (Frames{"W 22 12 00 40 00 00 1E", "W 22 24 01", "R 23 AAAAAAAAAAAAN"}))
        << "asked anew";
    EXPECT_GE(b.groups.back().lostBefore, 1) << "the group of the reply no one read";
}

// At a step faster than the standard one the reply can be read before the chip is done with the
// command: it is read again until CTS.
TEST(RdsReader, AtTheProbesStepAReplyBeforeCtsIsReadAgain) {
    OnBoard b;
    b.rx.setPace(*line::BusPace::ofStep(0.005));
    b.tune(9140);
    b.run(3000);
    EXPECT_EQ(b.reader.state(), RdsReader::State::Reading);
    EXPECT_GT(b.groups.size(), 25u);
    int again = 0;
    for (std::size_t i = 1; i < b.frames.size(); ++i) {
        again += b.frames[i].rfind("R 23 A", 0) == 0 && b.frames[i - 1].rfind("R 23 A", 0) == 0;
    }
    EXPECT_GT(again, 0) << "some replies came before CTS";
    rds::Decoder decoder;
    for (const receiver::RdsGroupRead& g : b.groups) receiver::decodeRead(decoder, g);
    EXPECT_EQ(decoder.station().ps, "BENCH FM");
}

}  // namespace
