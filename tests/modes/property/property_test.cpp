// Properties set and read on the simulated chip after one band start (virtual clock).
#include <gtest/gtest.h>

#include "modes/property/property_steps.h"
#include "receiver/properties.h"
#include "sim/sim_board.h"

namespace {

// Runs lists of property steps on the simulated chip and compares what is shown, what is refused
// and how the run ends. run() hands the parsed steps to runPropertySteps() for one band and
// gathers shown lines and refusals apart, so a test can tell an answer from an ERR. The board
// stays with the caller, who can look into the chip afterwards. One test covers the parsers alone,
// and the last asks for each property in the receiver's table in both bands.
struct Ran {
    modes::PropertyOutcome outcome;
    std::vector<std::string> lines;
    std::vector<std::string> refusals;
};

Ran run(sim::SimBoard& board, const std::vector<modes::PropertyStep>& steps,
        modes::Band band = modes::Band::Am) {
    Ran r;
    modes::PropertySetup setup;
    setup.band = band;
    setup.onLine = [&r](const std::string& text) { r.lines.push_back(text); };
    setup.onRefusal = [&r](const std::string& text) { r.refusals.push_back(text); };
    r.outcome = modes::runPropertySteps(board, steps, setup);
    return r;
}

TEST(PropertySteps, TextsGiveTheStepsOrSayWhatIsWrong) {
    const modes::PropertyStep set = modes::parseSetProperty("0x4000=48");
    EXPECT_EQ(set.error, "");
    EXPECT_EQ(set.kind, modes::PropertyStep::Kind::Set);
    EXPECT_EQ(set.number, 0x4000);
    EXPECT_EQ(set.value, 48);
    // The largest number allowed, here in decimal; one more, 0x10000, is refused below.
    EXPECT_EQ(modes::parseGetProperty("65535").number, 0xFFFF);
    struct Bad {
        const char* text;
        bool set;
        const char* says;
    };
    // The text is split at the first '=': "0x4000=1=2" is property 0x4000 with the value '1=2',
    // and "0x4000=" leaves an empty value. The sign makes "-1" no number rather than one out of
    // range.
    const std::vector<Bad> bad{
        {"0x10000", false, "the property 0x10000 is out of range (0x0000 to 0xFFFF)"},
        {"-1", false, "the property '-1' is not a number"},
        {"0x4000", true, "--set-property takes P=V"},
        {"0x4000=", true, "the value '' is not a number"},
        {"=5", true, "the property '' is not a number"},
        {"0x4000=65536", true, "the value 65536 is out of range"},
        {"0x4000=1=2", true, "the value '1=2' is not a number"},
    };
    for (const Bad& b : bad) {
        const modes::PropertyStep s =
            b.set ? modes::parseSetProperty(b.text) : modes::parseGetProperty(b.text);
        EXPECT_NE(s.error.find(b.says), std::string::npos) << b.text << ": " << s.error;
    }
}

// Set, read back, in the order given after one start; the chip's defaults before the set.
TEST(PropertySteps, ASetPropertyReadsBack) {
    sim::SimBoard board;
    const Ran r =
        run(board, {modes::parseGetProperty("0x4000"), modes::parseSetProperty("0x4000=0x0030"),
                    modes::parseGetProperty("0x4000"), modes::parseGetProperty("0x3103")});
    EXPECT_EQ(r.outcome.status, 0) << r.outcome.message;
    const std::vector<std::string> lines{
        "0x4000 RX_VOLUME = 0x003F (63)",
        "set 0x4000 RX_VOLUME = 0x0030 (48)",
        "0x4000 RX_VOLUME = 0x0030 (48)",
        "0x3103 AM_AUTOMATIC_VOLUME_CONTROL_MAX_GAIN = 0x1543 (5443)",
    };
    EXPECT_EQ(r.lines, lines);
    EXPECT_TRUE(r.refusals.empty());
    // Asks the chip model directly, so the test does not rest on the printed lines alone.
    EXPECT_EQ(board.chip().property(0x4000), 0x30);
    // The message after << is built only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(board.slave().faults().empty()) << board.slave().faults().front();
}

// A property of the other band, or none at all: ERR, said with why; the steps after it run.
TEST(PropertySteps, ARefusedPropertySaysWhyAndTheRestStillRun) {
    sim::SimBoard board;
    const Ran r = run(board,
                      {modes::parseGetProperty("0x3102"), modes::parseSetProperty("0x7777=1"),
                       modes::parseGetProperty("0x1100")},
                      modes::Band::Fm);
    EXPECT_EQ(r.outcome.status, 1);
    // ASSERT ends the test here if the count differs, since the checks below index both entries.
    ASSERT_EQ(r.refusals.size(), 2u);
    EXPECT_NE(r.refusals[0].find("get 0x3102 AM_CHANNEL_FILTER: the chip answered ERR: it is an "
                                 "AM property: give --band AM"),
              std::string::npos)
        << r.refusals[0];
    EXPECT_NE(r.refusals[1].find("set 0x7777: the chip answered ERR: the bench does not know"),
              std::string::npos)
        << r.refusals[1];
    // The third step gives its line after two refusals, while the status still ends as 1.
    EXPECT_EQ(r.lines, std::vector<std::string>{"0x1100 FM_DEEMPHASIS = 0x0002 (2)"});
}

// No chip: no value is shown, the run ends at the first step.
TEST(PropertySteps, ASilentChipShowsNoValue) {
    sim::BoardConfig config;
    config.chipFitted = false;
    sim::SimBoard board(config);
    const Ran r =
        run(board, {modes::parseGetProperty("0x4000"), modes::parseGetProperty("0x4001")});
    EXPECT_EQ(r.outcome.status, 1);
    EXPECT_TRUE(r.lines.empty());
    // Silence ends the run and is told in the outcome's message, where an ERR goes to onRefusal
    // and lets the next step run.
    EXPECT_NE(r.outcome.message.find("the chip does not answer"), std::string::npos);
}

}  // namespace

namespace {

// Every property the bench names is one the simulated chip has, in its own band, and refuses in
// the other: the receiver's table and the board's copy agree.
TEST(PropertySteps, EveryNamedPropertyIsReadInItsBand) {
    for (const modes::Band band : {modes::Band::Fm, modes::Band::Am}) {
        std::vector<modes::PropertyStep> steps;
        std::size_t inBand = 0;
        for (const receiver::PropertyInfo& p : receiver::knownProperties()) {
            steps.push_back(modes::parseGetProperty(std::to_string(p.number)));
            // A property whose scope is neither Fm nor Am counts as present in both bands.
            const bool other =
                (p.scope == receiver::PropertyScope::Fm && band != modes::Band::Fm) ||
                (p.scope == receiver::PropertyScope::Am && band != modes::Band::Am);
            if (!other) ++inBand;
        }
        sim::SimBoard board;
        const Ran r = run(board, steps, band);
        EXPECT_EQ(r.lines.size(), inBand);
        // Each step must end as a line or as a refusal; with the count above, the refusals number
        // exactly the properties of the other band.
        EXPECT_EQ(r.lines.size() + r.refusals.size(), steps.size());
        for (const std::string& refusal : r.refusals) {
            // The band hint is required, not the "does not know" text that an unknown number gets.
            EXPECT_NE(refusal.find("property: give --band"), std::string::npos) << refusal;
        }
    }
}

}  // namespace
