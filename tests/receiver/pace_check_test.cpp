// The bus at steps shorter than standard, on the simulated board whose lines rise through
// their pull-ups: which steps hold on a board, how a step too short shows, and what a start
// does about it.
#include "receiver/pace_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "line/bus_pace.h"
#include "line/port_text.h"
#include "receiver/band_startup.h"
#include "receiver/port_session.h"
#include "recording_line.h"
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
        const receiver::BandStart s = receiver::startCheckingPace(startup, receiver::Band::Fm, onFault);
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
        EXPECT_FALSE(receiver::startCheckingPace(startup, receiver::Band::Fm, onFault).paceFault);
        EXPECT_EQ(rx.Get_Rev().partNumber, 35);
    }
}

// One pace trial against a chip that answers as the test says: GET_REV read three times (each
// compared with the first and with the reference), the volume written as 0x2A and read back,
// then written as the volume asked for and read back, every frame acknowledged.
TEST(PaceCheck, ATrialReadsEverythingItChecks) {
    const std::vector<int> rev{0x80, 35, '6', '0', 0, 0, '2', '0', 'D'};
    const std::vector<int> otherRev{0x80, 34, '6', '0', 0, 0, '2', '0', 'D'};
    const receiver::ChipRevision reference{0x80, 35, '6', '0', 0, '2', '0', 'D'};
    const receiver::ChipRevision elsewhere{0x80, 37, '6', '0', 0, '2', '0', 'D'};
    struct Case {
        const char* what;
        std::vector<std::vector<int>> replies;
        receiver::ChipRevision reference;
        const char* fault;  // what the fault says first; "": none
    };
    const std::vector<std::vector<int>> good{
        rev, rev, rev, {0x80}, {0x80}, {0x80, 0, 0, 0x2A}, {0x80}, {0x80}, {0x80, 0, 0, 20}};
    std::vector<std::vector<int>> thirdDiffers = good;
    thirdDiffers[2] = otherRev;
    std::vector<std::vector<int>> volumeMisread = good;
    volumeMisread[5] = {0x80, 0, 0, 0x2B};
    std::vector<std::vector<int>> afterMisread = good;
    afterMisread[8] = {0x80, 0, 0, 21};
    const std::vector<Case> cases{
        {"all as it should be", good, reference, ""},
        {"the third GET_REV differs", thirdDiffers, reference,
         "GET_REV read status 0x80, part 35, firmware 60, revision D, then status 0x80, part 34"},
        {"the standard step read another", good, elsewhere,
         "GET_REV read status 0x80, part 35, firmware 60, revision D where the standard step "
         "read status 0x80, part 37"},
        {"the pattern read back wrong", volumeMisread, reference,
         "RX_VOLUME written as 42 read back as 43"},
        {"the volume after read back wrong", afterMisread, reference,
         "RX_VOLUME written as 20 read back as 21"},
    };
    for (const Case& c : cases) {
        testing_support::RecordingLine line;
        line.ackLevel = 1;
        for (const auto& reply : c.replies) line.queueReply(reply);
        receiver::Receiver rx(line);
        const std::string fault = receiver::paceTrial(rx, c.reference, 20);
        if (*c.fault != 0) {
            EXPECT_EQ(fault.rfind(c.fault, 0), 0u) << c.what << ": " << fault;
            continue;
        }
        EXPECT_EQ(fault, "") << c.what;
        // Left at the volume asked for, not at the test pattern.
        const std::vector<std::string> frames = testing_support::decodeTransactions(line.calls);
        std::vector<std::string> volumes;
        for (const std::string& f : frames) {
            if (f.rfind("W 22 12 00 40 00", 0) == 0) volumes.push_back(f);
        }
        EXPECT_EQ(volumes,
                  (std::vector<std::string>{"W 22 12 00 40 00 00 2A", "W 22 12 00 40 00 00 14"}));
        EXPECT_EQ(std::count(frames.begin(), frames.end(), "W 22 10"), 3) << "GET_REV thrice";
    }
}

// A frame the chip did not take whole: named as the frame log writes it.
TEST(PaceCheck, AFrameNotTakenWholeIsNamedAsTheFrameLogWritesIt) {
    testing_support::RecordingLine refusing;
    refusing.ackLevel = 1;
    refusing.nakFromByte = 1;
    receiver::Receiver rx(refusing);
    EXPECT_EQ(
        receiver::paceTrial(rx, std::nullopt, 20).rfind("a frame not acknowledged: W 22A 10N", 0),
        0u);
}

// The reference GET_REV goes at the standard step, with a receiver of its own; the rest at the
// receiver's faster step.
TEST(PaceCheck, TheReferenceIsReadAtTheStandardStep) {
    testing_support::RecordingLine line;
    line.ackLevel = 1;
    ASSERT_NE(line.OPENCOM("COM2:9600,N,8,1"), 0);
    receiver::Receiver rx(line, paceOf(0.01));
    line.clear();
    receiver::paceFault(rx, 2);
    std::vector<double> steps;
    for (const testing_support::LineCall& c : line.calls) {
        if (c.kind == testing_support::LineCall::Delay) steps.push_back(c.ms);
    }
    ASSERT_GT(steps.size(), 20u);
    EXPECT_EQ(steps.front(), 0.2) << "the reference's START";
    EXPECT_EQ(steps.back(), 0.01) << "the trial's last STOP";
    EXPECT_EQ(rx.pace(), paceOf(0.01));
}

}  // namespace
