// The probe's pace search on the simulated board (virtual clock): the steps it tries, where it
// stops, the one reference it reads and the step it recommends.
#include "modes/probe/pace_search.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "receiver/port_session.h"
#include "sim/sim_board.h"
#include "watched_bus.h"

namespace {

struct Searched {
    modes::PaceSearch search;
    std::vector<std::string> frames;
};

Searched searchOn(sim::BusEdges edges) {
    sim::BoardConfig config;
    config.edges = edges;
    sim::SimBoard board(config);
    testing_support::WatchedBus bus(board);
    Searched s;
    bus.onFrame = [&s](const std::string& f) { s.frames.push_back(f); };
    receiver::PortSession session(bus, {2});
    s.search = modes::searchPace(session);
    EXPECT_EQ(session.receiver().pace(), line::BusPace{}) << "the session's receiver stays put";
    EXPECT_EQ(session.receiver().Get_Rev().status & 0x40, 0x40)
        << "the chip left powered down: GET_REV refused, read right at the standard step";
    return s;
}

std::vector<double> triedSteps(const modes::PaceSearch& s) {
    std::vector<double> steps;
    for (const modes::PaceTrial& t : s.trials) steps.push_back(t.stepMs);
    return steps;
}

TEST(PaceSearch, TriesEachStepDownToTheFirstThatFailsAndRecommendsTwiceTheLastThatHeld) {
    struct Case {
        const char* board;
        sim::BusEdges edges;
        std::vector<double> tried;
        double recommendedMs;
    };
    const Case cases[] = {
        {"short edges", {}, {0.2, 0.1, 0.05, 0.02, 0.01, 0.005}, 0.01},
        {"a long cable", sim::kSlowEdges, {0.2, 0.1, 0.05, 0.02}, 0.1},
        // Only the standard step holds: twice it would be more than standard.
        {"a very long cable", {150'000, 2'000}, {0.2, 0.1}, 0.2},
    };
    for (const Case& c : cases) {
        const Searched s = searchOn(c.edges);
        EXPECT_EQ(triedSteps(s.search), c.tried) << c.board;
        EXPECT_EQ(s.search.recommended.stepMs(), c.recommendedMs) << c.board;
        const bool allHeld = c.tried.size() == line::kTriedStepsMs.size();
        EXPECT_EQ(s.search.trials.back().fault.empty(), allHeld) << c.board;
    }
}

// One reference GET_REV, at the standard step, for all the trials: each trial reads its own
// three.
TEST(PaceSearch, ReadsItsReferenceOnce) {
    const Searched s = searchOn({});
    const auto revs = std::count(s.frames.begin(), s.frames.end(), std::string("W 22 10"));
    EXPECT_EQ(revs, 1 + 3 * static_cast<long>(s.search.trials.size()) + 1)
        << "the reference, three a trial, and the test's own read after";
}

}  // namespace
