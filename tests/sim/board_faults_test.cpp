// Each fault of the simulated board by its name builds that fault, and no other.
#include "sim/board_faults.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

TEST(BoardFaults, EachNameBuildsItsOwnFaultAlone) {
    using Config = sim::BoardConfig;
    // What each fault changes, told from the board's fields (not from the table under test).
    const std::map<std::string, std::function<bool(const Config&)>> faults{
        {"no-chip", [](const Config& c) { return !c.chipFitted; }},
        {"cts-not-wired", [](const Config& c) { return c.cts == sim::CtsWiring::NotWired; }},
        {"cts-stuck-on", [](const Config& c) { return c.cts == sim::CtsWiring::StuckOn; }},
        {"reset-held", [](const Config& c) { return c.resetHeld; }},
        {"sen-high", [](const Config& c) { return c.senHigh; }},
        {"left-powered-up",
         [](const Config& c) {
             return c.chipLeftIn != sim::ChipModel::State::PoweredDown && !c.interruptedRead;
         }},
        {"slow-edges", [](const Config& c) { return c.edges.riseNs > Config{}.edges.riseNs; }},
        {"interrupted-read",
         [](const Config& c) {
             return c.interruptedRead && c.chipLeftIn != sim::ChipModel::State::PoweredDown;
         }},
    };
    EXPECT_EQ(sim::boardFaultNames().size(), faults.size());
    for (const std::string& name : sim::boardFaultNames()) {
        Config config;
        ASSERT_TRUE(sim::applyBoardFault(name, config)) << name;
        for (const auto& [fault, present] : faults) {
            EXPECT_EQ(present(config), fault == name) << name << " builds " << fault;
        }
    }
    Config untouched;
    EXPECT_FALSE(sim::applyBoardFault("bogus", untouched));
}

}  // namespace
