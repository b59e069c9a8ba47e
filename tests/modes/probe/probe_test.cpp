// The probe on the simulated board, virtual clock: a good board and the faults a bench meets.
#include "modes/probe/probe.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "line/adapters.h"
#include "line/forwarding_line.h"
#include "sim/sim_board.h"

namespace {

// Runs the probe against a simulated board and holds its printed report against expected lines.
// probe() builds the board from a config, hands it to runProbe() through an Unplugging wrapper and
// files the text written under each check's name, which the tests look up through line(). The
// number of finished lines triggers both the stop request and the pulled adapter. Two tests walk
// tables, one of board faults and one of adapters; the others cover the choice of port and early
// endings. Each run must leave the port closed, which probe() itself checks.
struct Probed {
    int status;
    std::map<std::string, std::string> lines;  // check name -> its whole line
    std::string text;
    std::optional<double> rememberedStepMs;  // what the probe handed on for --bus-step auto
    // A check that printed nothing gives an empty string, so a missing line fails the comparison
    // with a message, and a test can ask for absence by comparing with "".
    std::string line(const std::string& check) const {
        const auto it = lines.find(check);
        return it == lines.end() ? std::string() : it->second;
    }
};

// Pulls the board's adapter at the first wait once `when` says so.
class Unplugging final : public line::ForwardingLine {
  public:
    Unplugging(sim::SimBoard& board, std::function<bool()> when)
        : ForwardingLine(board), board_(board), when_(std::move(when)) {}
    void DELAY(double ms) override {
        // Asked before the wait is passed on, so that wait already runs on an unplugged board. The
        // line count only grows, so unplug() is called again at later waits.
        if (when_()) board_.unplug();
        board_.DELAY(ms);
    }

  private:
    sim::SimBoard& board_;
    std::function<bool()> when_;
};

// `stopAfter`: a stop is requested once that many lines are out; `unplugAfter`: the board's
// adapter is pulled once that many lines are out.
Probed probe(sim::BoardConfig config, std::optional<int> port = std::nullopt,
             std::size_t stopAfter = 99, std::size_t unplugAfter = 99) {
    // Copied before the config is moved into the board: the setup's last callback returns this
    // copy's address, so it has to stay valid until runProbe() is done.
    const line::AdapterProfile adapter = config.adapter;
    sim::SimBoard board(std::move(config));
    std::ostringstream out;
    const auto linesOut = [&out] {
        const std::string text = out.str();
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    };
    // Any port number gets the same profile. Both thresholds default to 99, far above the nine
    // checks a good board reports, so by default neither the stop nor the unplugging happens.
    modes::ProbeSetup setup{port, [](int n) { return "board COM" + std::to_string(n); },
                            [&] { return linesOut() >= stopAfter; },
                            [&adapter](int) { return &adapter; }};
    std::optional<double> remembered;
    // A call without a step is kept as 0, which a test can tell from no call at all, where the
    // optional stays empty.
    setup.rememberStep = [&remembered](int, std::optional<line::BusPace> step) {
        remembered = step ? step->stepMs() : 0;
    };
    Unplugging unplugging(board, [&] { return linesOut() >= unplugAfter; });
    // Braces evaluate their items left to right, so runProbe() has finished writing before
    // out.str() is read; arguments of a plain function call would have no such order.
    Probed p{modes::runProbe(unplugging, setup, out), {}, out.str(), {}};
    p.rememberedStepMs = remembered;
    std::istringstream lines(p.text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string verdict;
        std::string check;
        words >> verdict >> check;
        // "FAIL  port      COM2 ..." is filed under "port" with its whole text. A name printed
        // twice keeps the later line, so the map's size counts distinct names, not lines.
        p.lines[check] = line;
    }
    EXPECT_FALSE(board.isOpen()) << "the probe lets the port go";
    return p;
}

// What a check's line must start with and hold.
struct Expect {
    const char* verdict;
    // An empty text is found in any string, so {"ok", ""} checks the verdict alone.
    const char* says;
};

TEST(Probe, EachFaultFailsItsCheckWithItsHint) {
    const auto with = [](auto change) {
        sim::BoardConfig c;
        change(c);
        return c;
    };
    const char* ctsHint = "CTS does not follow SDA: board power, CTS wire, SDA pull-up";
    // Expected both with no chip fitted and with reset held: on the bus the two look alike, an
    // address nobody acknowledges, so the hint names several causes.
    const char* nakHint =
        "no acknowledge at 0x11, nor at its other address 0x63 (used when SEN is high): a reset "
        "held low first (the RST pin, its level shifter), then the chip's supply, the SCL wire, "
        "the SEN pin";
    struct Case {
        const char* name;
        sim::BoardConfig board;
        int status;
        std::map<std::string, Expect> checks;
    };
    // The numbers tie together. Good board: the shortest step held is 0.005 ms, and twice that is
    // the 0.01 ms recommended. Slow adapter: a lineCallNs of 1'000'000 is 1 ms a call, and a byte
    // grows from 7.60 to 34.60 ms, the cost of 27 such calls; a tune status grows from 77.0 to
    // 354.0 ms, the 4.6 times printed.
    const std::vector<Case> cases{
        {"good board",
         {},
         0,
         {{"port", {"ok", "COM2 opened (board COM2, built-in 16550-type UART)"}},
          {"SDA", {"ok", "CTS read off, on, off"}},
          {"reset", {"ok", "no answer while TXD is on"}},
          {"address", {"ok", "acknowledges its address 0x11 (write byte 0x22)"}},
          {"identity", {"ok", "Si4735-D60, firmware 6.0, component 2.0"}},
          {"read-back", {"ok", "CTS follows SDA at once (2 edges)"}},
          {"timing",
           {"ok",
            "one line call 0.0000 ms, one CTS read 0.0000 ms: one byte 7.60 ms, one tune frame "
            "46.6 ms, one tune status 77.0 ms"}},
          {"pace",
           {"ok",
            "0.2 ms held, 0.1 ms held, 0.05 ms held, 0.02 ms held, 0.01 ms held, 0.005 ms held"}},
          {"step",
           {"ok",
            "the shortest that held 0.005 ms, recommended 0.01 ms (twice it, for margin): an AM "
            "sweep channel 88 ms instead of 204 ms; RDS: every group; remembered for --bus-step "
            "auto"}}}},
        // The board's lines rise in tens of microseconds: shorter clock pulses never reach the
        // chip, and its address goes unanswered.
        {"long cable, weak pull-ups",
         with([](auto& c) { c.edges = sim::kSlowEdges; }),
         0,
         {{"identity", {"ok", "Si4735-D60"}},
          {"pace", {"ok", "0.05 ms held, 0.02 ms failed (a frame not acknowledged: "}},
          {"step", {"ok", "the shortest that held 0.05 ms, recommended 0.1 ms (twice it"}}}},
        {"no chip",
         with([](auto& c) { c.chipFitted = false; }),
         1,
         {{"SDA", {"ok", ""}},
          {"reset", {"ok", ""}},
          {"address", {"FAIL", nakHint}},
          {"identity", {"skip", "needs a chip that acknowledges its address"}},
          {"timing", {"ok", ""}},
          {"pace", {"skip", "needs a chip that names itself"}}}},
        {"CTS not wired",
         with([](auto& c) { c.cts = sim::CtsWiring::NotWired; }),
         1,
         {{"SDA", {"FAIL", "CTS read off, off, off (expected off, on, off)"}},
          {"reset", {"skip", "needs CTS"}},
          {"address", {"skip", "needs CTS"}},
          {"identity", {"skip", ""}},
          {"timing", {"ok", ""}}}},
        {"CTS stuck on",
         with([](auto& c) { c.cts = sim::CtsWiring::StuckOn; }),
         1,
         {{"SDA", {"FAIL", "CTS read on, on, on"}}, {"address", {"skip", "needs CTS"}}}},
        {"reset held",
         with([](auto& c) { c.resetHeld = true; }),
         1,
         {{"reset", {"ok", ""}}, {"address", {"FAIL", nakHint}}, {"identity", {"skip", ""}}}},
        {"SEN high",
         with([](auto& c) { c.senHigh = true; }),
         1,
         {{"address",
           {"FAIL",
            "no acknowledge at 0x11, but a chip answers at 0x63: it is strapped at its other "
            "address by SEN high; tie SEN to ground for 0x11"}},
          {"identity", {"skip", ""}}}},
        {"chip left powered up by an earlier run",
         with([](auto& c) { c.chipLeftIn = sim::ChipModel::State::Am; }),
         0,
         {{"identity", {"ok", "Si4735-D60"}}}},
        {"another part",
         with([](auto& c) { c.identity.partNumber = 84; }),
         1,
         {{"address", {"ok", ""}},
          {"identity", {"FAIL", "Si4784-D60, firmware 6.0, component 2.0: not an Si4735"}}}},
        {"slow adapter",
         with([](auto& c) { c.adapter.lineCallNs = 1'000'000; }),
         0,
         {{"identity", {"ok", "Si4735-D60"}},
          {"timing",
           {"ok",
            "one line call 1.0000 ms, one CTS read 0.0000 ms: one byte 34.60 ms, one tune frame "
            "213.6 ms, one tune status 354.0 ms (4.6 times a built-in port's 77.0 ms: the bench "
            "works, only slower); a line call outlasts any shorter bus step, so a shorter one "
            "gains nothing here"}},
          {"pace", {"ok", "0.2 ms held"}},
          {"step",
           {"ok",
            "steps under 0.2 ms not tried: this port's line calls take 1.000 ms and set the pace, "
            "so a shorter step gains nothing; the standard 0.2 ms it is"}}}},
    };
    // What the probe recommends is what --bus-step auto gets.
    EXPECT_EQ(probe({}).rememberedStepMs, 0.01);
    EXPECT_EQ(probe(with([](auto& c) { c.edges = sim::kSlowEdges; })).rememberedStepMs, 0.1);
    for (const Case& c : cases) {
        const Probed p = probe(c.board);
        EXPECT_EQ(p.status, c.status) << c.name << "\n" << p.text;
        for (const auto& [check, expect] : c.checks) {
            const std::string line = p.line(check);
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a prefix test.
            EXPECT_EQ(line.rfind(expect.verdict, 0), 0u) << c.name << ": " << line;
            EXPECT_NE(line.find(expect.says), std::string::npos) << c.name << ": " << line;
        }
        if (c.status == 1) {
            // Skipped checks print a line too, so one that dropped out silently after a failure
            // would show up here. The good board has nine names, one more.
            EXPECT_EQ(p.lines.size(), 8u) << c.name << ": every check has its line\n" << p.text;
        }
    }
    // The SDA line of the faults carries the hint too.
    EXPECT_NE(
        probe(with([](auto& c) { c.cts = sim::CtsWiring::NotWired; })).line("SDA").find(ctsHint),
        std::string::npos);
}

// A good board behind every adapter the bench meets, its chip left powered up by an earlier
// session: the probe passes and says what the adapter costs, or names the adapter for what it
// cannot do. No line blames the board.
TEST(Probe, OnEveryAdapterAGoodBoardPassesOrTheAdapterIsNamed) {
    struct Case {
        const char* adapter;
        int status;
        std::map<std::string, Expect> checks;
    };
    const Expect atOnce{"ok", "CTS follows SDA at once (2 edges)"};
    // Starts mid-sentence so that the delay printed before it is not pinned; the next one leaves
    // its factor open in the same way.
    const Expect late{"ok", "ms late (8 edges): the adapter answers from a modem status it caches"};
    const Expect slower{"ok", "times a built-in port's 77.0 ms: the bench works, only slower"};
    const Expect resets{"ok", "no answer while TXD is on; TXD off, then 200 ms for the chip"};
    const Expect named{"ok", "Si4735-D60"};
    // A skipped check alone does not fail the probe: pl2303-clone loses the reset check and still
    // ends with 0. The cdc-acm entry ends with 1 because CTS cannot be read through it, which
    // takes the address check away as well.
    const std::vector<Case> cases{
        {"16550", 0, {{"read-back", atOnce}, {"reset", resets}, {"identity", named}}},
        {"ftdi", 0, {{"read-back", atOnce}, {"identity", named}, {"timing", slower}}},
        {"cp210x", 0, {{"read-back", atOnce}, {"identity", named}, {"timing", slower}}},
        {"ftdi-latency16",
         0,
         {{"read-back", {"ok", "this late is an FTDI adapter's latency timer"}},
          {"identity", named}}},
        {"ch340",
         0,
         {{"read-back", late},
          {"reset", {"ok", "this adapter fakes its break with a slow NUL byte"}},
          {"identity", named},
          {"timing", slower}}},
        {"pl2303", 0, {{"read-back", late}, {"reset", resets}, {"identity", named}}},
        {"pl2303-clone",
         0,
         {{"read-back", late},
          {"reset", {"skip", "this adapter refuses a break, so TXD cannot hold the chip"}},
          {"identity", named}}},
        {"cdc-acm",
         1,
         {{"SDA",
           {"FAIL",
            "CTS read on, on, on: this adapter (USB CDC ACM device) reports CTS on always, so it "
            "cannot read the bus"}},
          {"address", {"skip", "needs CTS"}}}},
    };
    for (const Case& c : cases) {
        sim::BoardConfig board;
        board.adapter = *line::adapterNamed(c.adapter);
        board.chipLeftIn = sim::ChipModel::State::Fm;
        const Probed p = probe(board);
        EXPECT_EQ(p.status, c.status) << c.adapter << "\n" << p.text;
        for (const auto& [check, expect] : c.checks) {
            const std::string line = p.line(check);
            EXPECT_EQ(line.rfind(expect.verdict, 0), 0u) << c.adapter << ": " << line;
            EXPECT_NE(line.find(expect.says), std::string::npos) << c.adapter << ": " << line;
        }
        // Holds in both directions: a status of 0 must come without a FAIL anywhere, and the
        // failing adapter must print one.
        EXPECT_EQ(p.text.find("FAIL") == std::string::npos, c.status == 0) << p.text;
        // "board power" and "supply" are words from the CTS and no-acknowledge hints of the test
        // above; their absence shows that neither hint was given, even where the SDA check failed.
        EXPECT_EQ(p.text.find("board power"), std::string::npos) << c.adapter;
        EXPECT_EQ(p.text.find("supply"), std::string::npos) << c.adapter;
    }
}

TEST(Probe, NoPortGivesStatusTwoAndANamedPortIsTheOneProbed) {
    sim::BoardConfig elsewhere;
    // The board sits on COM3 alone, so a probe told no port tries COM2, then COM1, and finds
    // nothing.
    elsewhere.ports = {3};
    const Probed none = probe(elsewhere);
    EXPECT_EQ(none.status, 2);
    // Without an open port no check follows, not even as skipped, unlike the board faults that end
    // with 1.
    EXPECT_EQ(none.lines.size(), 1u);
    // What each port said, not a list of what it might have been.
    EXPECT_EQ(none.line("port"),
              "FAIL  port      COM2 (board COM2) did not open: no simulated board on COM2 (it is "
              "on COM3); COM1 (board COM1) did not open: no simulated board on COM1 (it is on "
              "COM3)");

    const Probed named = probe(elsewhere, 3);
    EXPECT_EQ(named.status, 0) << named.text;
    EXPECT_NE(named.line("port").find("COM3 opened"), std::string::npos);
    // The reverse: the default board is on COM2, so asking for COM3 ends with 2 and no other port
    // is taken instead.
    EXPECT_EQ(probe({}, 3).status, 2);
}

// A stop request ends the probe between two checks; a device that goes away ends it at the next
// check with a line that says so, not with the board blamed for the silence. Either way the port
// is let go (checked in probe()).
TEST(Probe, StopsForAStopRequestAndForADeviceThatGoesAway) {
    const Probed stopped = probe({}, std::nullopt, 2);
    EXPECT_EQ(stopped.status, 1);
    // Two finished lines trigger the request, and the closing "stopped" line makes three.
    EXPECT_EQ(stopped.lines.size(), 3u) << stopped.text;
    EXPECT_EQ(stopped.line("stopped"), "FAIL  stopped   interrupted; the port is let go");

    const Probed gone = probe({}, std::nullopt, 99, 3);
    EXPECT_EQ(gone.status, 1);
    // An empty result means no such line was printed: the run ended rather than reporting later
    // checks as failed or skipped.
    EXPECT_EQ(gone.line("address"), "") << gone.text;
    EXPECT_EQ(gone.line("identity"), "") << gone.text;
    // Searched in the whole text because the map keeps just one line per name, and "port" also
    // names the check that opened the port.
    EXPECT_NE(gone.text.find("FAIL  port      COM2 (board COM2) went away during the checks"),
              std::string::npos)
        << gone.text;
}

}  // namespace
