/*
 * Checks that operations written as coroutines can be run one step at a time. Each step runs to
 * the next pause and returns its length in milliseconds, and it is for the caller to let that time
 * pass before stepping again. Two small nested coroutines show the order of events, then real band
 * starts and a tune run against the simulated board.
 */
#include "receiver/steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "receiver/band_startup.h"
#include "receiver/channel_tune.h"
#include "recording_line.h"
#include "sim/sim_board.h"

namespace {

using receiver::Steps;

// The coroutine keeps only a reference to the log, so the log must outlive the Steps object.
Steps<int> inner(std::vector<std::string>& log) {
    log.push_back("inner begins");
    co_await receiver::pause(5);
    log.push_back("inner after 5");
    co_return 7;
}

Steps<std::string> outer(std::vector<std::string>& log) {
    log.push_back("outer begins");
    const int seven = co_await inner(log);
    log.push_back("outer got " + std::to_string(seven));
    co_await receiver::nextTurn();
    co_return "done";
}

TEST(Steps, AnInnerOperationsPausesAreTheWholeOperationsAndItsValueComesBack) {
    std::vector<std::string> log;
    Steps<std::string> s = outer(log);
    EXPECT_TRUE(log.empty()) << "nothing runs before the first step";
    // One step goes through outer into inner and stops at inner's pause, whose 5 ms comes out of
    // the outer operation.
    EXPECT_EQ(s.step(), 5);
    EXPECT_EQ(log, (std::vector<std::string>{"outer begins", "inner begins"}));
    // Inner's end, its value 7 and outer's next lines all fall within this one step, up to
    // nextTurn, which asks for no wait.
    EXPECT_EQ(s.step(), 0) << "the next turn";
    EXPECT_EQ(log.back(), "outer got 7");
    EXPECT_FALSE(s.done());
    s.step();
    ASSERT_TRUE(s.done());
    EXPECT_EQ(s.result(), "done");
}

TEST(Steps, AnOperationLeftUnfinishedIsDestroyedWithItsInnerOne) {
    std::vector<std::string> log;
    {
        Steps<std::string> s = outer(log);
        // Leaves both coroutines suspended at inner's pause when the scope ends; the two entries
        // logged so far must remain the only ones.
        s.step();
    }
    EXPECT_EQ(log.size(), 2u);
}

// Stepped, a band start and a tune hold the bus for one exchange with the chip at a time (a
// frame, and its reply where it has one), and their pauses add up to the waits of the run
// straight through.
TEST(Steps, StartsAndTunesGoAnExchangeAStep) {
    sim::SimBoard board;
    board.OPENCOM("COM2:9600,N,8,1");
    receiver::Receiver rx(board);
    receiver::BandStartup startup(rx, [](int) {});
    struct Case {
        const char* name;
        std::function<Steps<receiver::StartAnswer>()> steps;
        // The pauses sum to 710 ms for FM and 500 ms for AM.
        double pausesMs;
    } const cases[] = {
        {"FM", [&] { return startup.fmSteps(); }, 200 + 10 + 200 + 250 + 50},
        {"AM", [&] { return startup.amSteps(); }, 200 + 250 + 50},
    };
    for (const Case& c : cases) {
        Steps<receiver::StartAnswer> s = c.steps();
        double paused = 0;
        std::int64_t mostTransactions = 0;
        while (!s.done()) {
            const std::int64_t before = rx.bus().transactions();
            const double ms = s.step();
            // Lets the requested time pass on the board, since step() only reports the pause and
            // does not wait.
            board.DELAY(ms);
            paused += ms;
            mostTransactions = std::max(mostTransactions, rx.bus().transactions() - before);
        }
        EXPECT_EQ(s.result(), receiver::StartAnswer::Answered) << c.name;
        EXPECT_EQ(paused, c.pausesMs) << c.name;
        // Two transactions are a command frame and its reply, the most one step may hold the bus
        // for.
        EXPECT_LE(mostTransactions, 2) << c.name;
    }
    board.DELAY(receiver::kAmRange.tuneMs);  // the start's own tune
    // Relies on AM being the last row above, which leaves the chip started in that band.
    Steps<receiver::TuneOutcome> tune = receiver::tuneSteps(rx, receiver::Band::Am, 1000, 640);
    int steps = 0;
    while (!tune.done()) {
        const std::int64_t before = rx.bus().transactions();
        const double ms = tune.step();
        board.DELAY(ms);
        EXPECT_LE(rx.bus().transactions() - before, 2);
        ++steps;
    }
    EXPECT_EQ(tune.result(), receiver::TuneOutcome::Ok);
    EXPECT_GE(steps, 3) << "the frame, the chip's tune, the poll";
}

}  // namespace
