// The bus at steps shorter than standard, on the simulated board whose lines rise through
// their pull-ups: which steps hold on a board, how a step too short shows, and what a start
// does about it.
#include "receiver/pace_check.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "line/bus_pace.h"
#include "line/port_text.h"
#include "receiver/band_startup.h"
#include "receiver/port_session.h"
#include "sim/sim_board.h"

namespace {

line::BusPace paceOf(double stepMs) {
    return *line::BusPace::ofStep(stepMs);
}

// The board behind COM2, its receiver at `stepMs`.
struct PacedBoard {
    sim::SimBoard board;
    receiver::PortSession session;
    PacedBoard(sim::BoardConfig config, double stepMs)
        : board(std::move(config)),
          session(board, std::vector<int>{2}, receiver::paceAlways(paceOf(stepMs))) {}
    // The FM start, then the check: empty where the step held.
    std::string start() { return session.startBand(receiver::Band::Fm); }
};

// Every step the probe tries, on a board with short edges (a few microseconds) and on one with
// a long cable and weak pull-ups (tens of microseconds): a clock pulse shorter than the rise
// never reaches the chip, so the shortest step that holds follows the edges.
TEST(PaceCheck, TheShortestStepThatHoldsFollowsTheBoardsEdges) {
    struct Case {
        const char* board;
        sim::BusEdges edges;
        double shortestHeldMs;
    };
    for (const Case& c :
         {Case{"short edges", sim::BusEdges{}, 0.005}, Case{"long cable", sim::kSlowEdges, 0.05}}) {
        for (const double step : line::kTriedStepsMs) {
            sim::BoardConfig config;
            config.edges = c.edges;
            PacedBoard b(config, step);
            const std::string fault = b.start();
            const std::string what = std::string(c.board) + " at " + std::to_string(step);
            if (step >= c.shortestHeldMs) {
                EXPECT_EQ(fault, "") << what;
                EXPECT_TRUE(b.board.slave().faults().empty()) << what;
            } else {
                // Lost clock pulses leave a frame unanswered; at the shortest steps SDA has not
                // even risen for the acknowledge, which then reads as one, and the reply is
                // garbage: either way the check says so.
                char head[64];
                std::snprintf(head, sizeof head,
                              "the bus does not hold at %g ms steps on COM2: ", step);
                EXPECT_EQ(fault.rfind(head, 0), 0u) << what << ": " << fault;
            }
            EXPECT_EQ(b.session.receiver().pace(), paceOf(step)) << "the check leaves the pace";
        }
    }
}

// Where CTS follows SDA through a slow level shifter (30 us here), a read two steps after SCL
// fell still shows the bit before: the first bit that differs from the one before it is the
// one misread. The status byte 0x80 (CTS) reads 0xC0, so bit 6 looks like ERR.
TEST(PaceCheck, AStepShorterThanTheLevelShifterMisreadsTheBitAfterAChange) {
    struct Case {
        double stepMs;
        int status;
    };
    for (const Case& c : {Case{0.02, 0x80}, Case{0.01, 0xC0}}) {
        sim::BoardConfig config;
        config.edges = {3'000, 30'000};
        PacedBoard b(config, line::kStandardStepMs);
        ASSERT_EQ(b.start(), "");
        receiver::Receiver& rx = b.session.receiver();
        rx.setPace(paceOf(c.stepMs));
        rx.Get_Int_Status();  // the tune's STCINT cleared: the status is CTS alone
        rx.Read_Status();
        rx.Read_Status();
        EXPECT_EQ(rx.readings().Status & 0xC1, c.status) << c.stepMs;
        const std::string fault = receiver::paceTrial(rx, std::nullopt, receiver::kStartVolume);
        EXPECT_EQ(fault.empty(), c.status == 0x80) << c.stepMs << ": " << fault;
    }
}

// The window's start on a step the board does not hold: it goes back to the standard step, says
// which step did not hold and why, and, started again, reads the chip right. A mode's start stops
// there instead.
TEST(PaceCheck, AStartOnAStepTheBoardDoesNotHoldFallsBackOrStops) {
    for (const receiver::OnPaceFault onFault :
         {receiver::OnPaceFault::FallBack, receiver::OnPaceFault::Stop}) {
        sim::BoardConfig config;
        config.edges = sim::kSlowEdges;
        sim::SimBoard board(config);
        ASSERT_EQ(line::openFirstPort(board, {2}), 2);
        receiver::Receiver rx(board, paceOf(0.01));
        receiver::BandStartup startup(rx, [](int) {});
        const receiver::BandStart s = receiver::startBand(startup, receiver::Band::Fm, onFault);
        ASSERT_TRUE(s.paceFault);
        EXPECT_EQ(s.paceFault->stepMs, 0.01);
        EXPECT_EQ(
            s.paceFault->why.rfind("the bus does not hold at 0.01 ms steps on this port: ", 0), 0u)
            << s.paceFault->why;
        if (onFault == receiver::OnPaceFault::Stop) {
            EXPECT_EQ(rx.pace(), paceOf(0.01)) << "a mode stops at the step it was given";
            continue;
        }
        EXPECT_EQ(rx.pace(), line::BusPace{});
        EXPECT_EQ(s.answer, receiver::StartAnswer::Answered) << "started again";
        EXPECT_FALSE(receiver::startBand(startup, receiver::Band::Fm, onFault).paceFault);
        EXPECT_EQ(rx.Get_Rev().partNumber, 35);
    }
}

}  // namespace
