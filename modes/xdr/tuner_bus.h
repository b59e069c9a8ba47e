#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "modes/xdr/xdr_tuner.h"
#include "receiver/steps.h"

namespace modes::xdr {

// The spectrum scan as asked for: from, to and step in kHz (XDR-GTK's Sa, Sb, Sc), checked
// against the band when it starts.
struct ScanAsked {
    long long fromKhz = 87500;
    long long toKhz = 108000;
    long long stepKhz = 100;
};

// A scan's channels in a band: from and to rounded to the band's grid, the step a whole number
// of grid steps (at least one); nothing where either end lies outside the band, they are the
// wrong way round, or the sweep would be longer than kMostScanChannels.
struct ScanPlan {
    int fromKhz;
    int toKhz;
    int stepKhz;
};
inline constexpr long long kMostScanChannels = 5000;
std::optional<ScanPlan> scanPlan(const ScanAsked& asked, const BandKhz& band);

// The tuner's one bus shared by everything the server asks of it, a turn at a time: users'
// commands, the signal, the RDS reader, the spectrum scan. Each turn runs at most one step: one
// exchange with the chip, or one RDS transaction. No Qt and no sockets: the server calls turn()
// when nextTurnNs() comes, on the line's clock; a test does the same on a virtual one.
//
// The budget, checked per adapter in bench/xdr_bench:
//  - What the chip holds a reply for is finished first: an RDS exchange begun, the operation in
//    hand (a command, a scan's channel, a signal read), whose pauses are the chip's own; nothing
//    else reaches the chip meanwhile.
//  - A user's command then goes first: at most the one transaction in hand (or the reply that
//    completes it) before it. Only where commands have had more than kCommandShare of the
//    recent bus time (one user flooding) do the signal and RDS take their turns before it.
//  - The signal when due: on a beat of the interval the client asked for (I), but never taking
//    more than kSignalShare of the bus, a little under half, so that RDS keeps at least half of
//    what it reads alone: on a slow adapter fewer signal lines, never none, and RDS never
//    starved. (Two lines a second behind a CH340 take 48 %.)
//  - RDS with the rest: every group where the bus can read more than the station sends.
//  - A scan goes channel by channel; commands between two channels, no signal and no RDS (the
//    chip is not on the frequency in force).
//  - During a band start the chip cannot be read: the signal line goes on at its beat with
//    level 0 (noSignalLine), so that no client thinks the tuner gone.
class TunerBus {
  public:
    // Commands may have this much of the bus where others wait for it.
    static constexpr double kCommandShare = 0.25;
    // The signal's most.
    static constexpr double kSignalShare = 0.49;
    // The span over which shares are counted, ns.
    static constexpr std::int64_t kShareSpanNs = 1'000'000'000;

    struct Counts {
        std::int64_t signalLines = 0;
        std::int64_t groups = 0;
        std::int64_t commands = 0;
        // The bus time each kind took, ns on the line's clock.
        std::int64_t signalBusNs = 0;
        std::int64_t rdsBusNs = 0;
        std::int64_t commandBusNs = 0;
    };

    explicit TunerBus(XdrTuner& tuner);
    ~TunerBus();
    TunerBus(const TunerBus&) = delete;
    TunerBus& operator=(const TunerBus&) = delete;

    // Every line the tuner sends, in reply or of its own accord, for every client.
    std::function<void(const std::vector<std::string>&)> onMessages = [](const auto&) {};
    bool fullRds = false;    // the 18-character group lines
    std::size_t mostWaiting = 32;  // lines of one user waiting for the bus; more are dropped

    // A user's line for the tuner, in its turn (round robin over the users).
    void submit(int client, std::string line);
    // A user gone: its waiting lines with it.
    void forget(int client);
    // Scan words ("Sa87500 Sb108000 Sc100 Sw108000 S", one or several on a line); S or Sm
    // starts one sweep or sweeps until cancelled.
    void scanWords(const std::string& line);
    // The empty line: a running scan ends, said with an empty line, the frequency in force
    // tuned again.
    void cancelScan();
    bool scanning() const { return scan_.running; }

    // One turn: at most one step.
    void turn();
    // When the next turn is due, on the line's clock; now or earlier: at once.
    std::int64_t nextTurnNs() const;
    const Counts& counts() const { return counts_; }

  private:
    enum class Kind { Command, Signal, Rds, Scan };
    struct Operation {
        Kind kind;
        receiver::Steps<void> steps;
        std::int64_t dueNs = 0;
        std::int64_t busNs = 0;  // its steps so far
    };
    struct Scan {
        ScanAsked asked;
        std::optional<ScanPlan> plan;
        bool running = false;
        bool continuous = false;
        bool retune = false;  // ended: the frequency in force to be tuned again
        long long atKhz = 0;
        std::string line;  // the U line so far
        void sweepAgain() {
            atKhz = plan->fromKhz;
            line.assign(1, 'U');
        }
    };

    std::int64_t nowNs() const;
    void say(std::vector<std::string> lines) { onMessages(lines); }
    void pick(std::int64_t now);
    void start(Kind kind, receiver::Steps<void> steps);
    void stepOperation();
    void rdsTransaction();
    void spend(Kind kind, std::int64_t ns);
    double share(Kind kind) const;
    bool commandWaiting() const;
    std::optional<std::string> nextCommand();

    receiver::Steps<void> serveCommand(std::string line);
    receiver::Steps<void> readSignal();
    receiver::Steps<void> scanChannel();
    receiver::Steps<void> retune();
    void endScan(bool cancelled);

    XdrTuner& tuner_;
    std::map<int, std::deque<std::string>> waiting_;  // by client
    int lastServed_ = -1;
    std::optional<Operation> op_;
    std::int64_t signalDueNs_ = 0;
    std::int64_t signalPeriodNs_ = 0;
    std::int64_t signalCostNs_ = 0;  // a read's bus time, averaged
    Scan scan_;
    Counts counts_;
    // Each kind's bus time, decayed over kShareSpanNs, and when it was last brought up to date.
    mutable std::map<Kind, std::pair<double, std::int64_t>> recent_;
};

}  // namespace modes::xdr
