// Channels per second of a medium-wave sweep on the simulated board in real time, against the
// limit the bus sets: per channel the tune frame, the chip's tune time and the status frame, each
// at the pace of the port. First on a built-in UART over the whole band, then behind each USB
// adapter the board can sit behind, over a part of it: on a quiet machine, and again with a busy
// process on every core (started and stopped here), the ratio beside. The sweep asks for the
// real-time priority the system grants, as on a real port; run it as a user without that right
// to see what the load does without it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "bench_board.h"
#include "line/adapters.h"
#include "line/bus_cost.h"
#include "line/i2c_bus.h"
#include "os/time_units.h"
#include "modes/sweep/sweep.h"
#include "receiver/bus_budget.h"
#include "receiver/receiver.h"
#include "sim/sim_board.h"

namespace {

using bench::paceOf;

struct Measured {
    std::size_t channels = 0;
    double seconds = 0;
    int status = 0;
    double rate() const { return static_cast<double>(channels) / seconds; }
};

Measured sweep(const line::AdapterProfile& adapter, const char* plan) {
    const bench::Swept s = bench::sweepBehind(adapter.name, plan);
    return {s.result.rows.size(), s.seconds, s.result.status};
}

double ms(line::PortTiming pace, void (*sequence)(line::LineInterface&, line::BusPace)) {
    return line::busCostOf(sequence, pace).timeMs;
}
void tuneFrame(line::LineInterface& l, line::BusPace p) {
    receiver::Receiver(l, p).AM_Tune_Freq(1000);
}
void statusFrame(line::LineInterface& l, line::BusPace p) {
    receiver::Receiver(l, p).AM_Tune_Status();
}
void pollFrames(line::LineInterface& l, line::BusPace p) {
    receiver::Receiver(l, p).Get_Int_Status();
}
// What of one GET_INT_STATUS poll must come after the tune has ended: the chip takes its
// status byte at the read address's acknowledge, so the pause after it, the byte, the NAK and
// the STOP.
void pollTail(line::LineInterface& l, line::BusPace p) {
    l.DELAY(p.ackPauseMs());
    line::I2cBus bus(l, p);
    bus.i2cIn();
    bus.i2cNak();
    bus.i2cStop();
}

const double kChipMs = os::msOfNs(sim::ChipTiming{}.amChannelNs);

double limitOf(line::PortTiming pace) {
    return 1000.0 / receiver::sweepChannelMs(receiver::Band::Am, pace);
}

// A busy process on every core for as long as it lives: a parallel build's load.
class CompetingLoad {
  public:
    CompetingLoad() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                volatile unsigned long spin = 0;
                for (;;) spin = spin + 1;
            }
            if (pid > 0) children_.push_back(pid);
        }
    }
    ~CompetingLoad() {
        for (const pid_t pid : children_) kill(pid, SIGKILL);
        for (const pid_t pid : children_) waitpid(pid, nullptr, 0);
    }
    CompetingLoad(const CompetingLoad&) = delete;
    CompetingLoad& operator=(const CompetingLoad&) = delete;
    std::size_t processes() const { return children_.size(); }

  private:
    std::vector<pid_t> children_;
};

}  // namespace

int main(int argc, char** argv) {
    const bool adaptersOnly = argc > 1 && std::strcmp(argv[1], "--adapters") == 0;
    int status = 0;
    if (!adaptersOnly) {
        const Measured m = sweep(line::kBuiltInUart, "AM:531-1602:9");
        const line::PortTiming pace{};
        const double limit = limitOf(pace);
        const double confirmedLimit =
            1000.0 / (ms(pace, tuneFrame) + kChipMs + ms(pace, pollTail) + ms(pace, statusFrame));
        std::printf("sweep %s: %zu channels in %.2f s after the start-up, status %d\n",
                    "AM:531-1602:9", m.channels, m.seconds, m.status);
        std::printf(
            "bus per channel: tune frame %.1f ms + chip's tune %.1f ms + status frame %.1f ms "
            "= %.1f ms (one GET_INT_STATUS poll: %.1f ms)\n",
            ms(pace, tuneFrame), kChipMs, ms(pace, statusFrame),
            ms(pace, tuneFrame) + kChipMs + ms(pace, statusFrame), ms(pace, pollFrames));
        std::printf("channels per second: measured %.2f, limit %.2f, %.1f %% of the limit\n",
                    m.rate(), limit, 100.0 * m.rate() / limit);
        std::printf(
            "with the tune confirmed complete (the %.1f ms of one poll after the chip's tune): "
            "limit %.2f, %.1f %% of it\n\n",
            ms(pace, pollTail), confirmedLimit, 100.0 * m.rate() / confirmedLimit);
        status |= m.status;
    }
    // Behind each adapter: the limit at its own pace (line calls, CTS reads, its read-back at
    // worst), and what the sweep reaches of it.
    std::printf("%-15s %9s %8s %9s %12s %11s %8s %11s %8s %9s\n", "adapter", "call ms", "late ms",
                "status ms", "limit ch/s", "quiet", "of it", "loaded", "of it", "ratio");
    std::vector<Measured> quiet;
    for (const line::AdapterProfile& a : line::kAdapterProfiles) {
        quiet.push_back(a.cts == line::CtsReport::AlwaysOn ? Measured{} : sweep(a, "AM:531-621:9"));
    }
    std::size_t busy = 0;
    std::vector<Measured> loaded;
    {
        const CompetingLoad load;
        busy = load.processes();
        for (const line::AdapterProfile& a : line::kAdapterProfiles) {
            loaded.push_back(a.cts == line::CtsReport::AlwaysOn ? Measured{}
                                                                : sweep(a, "AM:531-621:9"));
        }
    }
    for (std::size_t i = 0; i < line::kAdapterProfiles.size(); ++i) {
        const line::AdapterProfile& a = line::kAdapterProfiles[i];
        if (a.cts == line::CtsReport::AlwaysOn) continue;  // reads nothing
        const line::PortTiming pace = paceOf(a);
        const double limit = limitOf(pace);
        const Measured& q = quiet[i];
        const Measured& l = loaded[i];
        std::printf("%-15s %9.2f %8.1f %9.1f %12.2f %11.2f %7.1f%% %11.2f %7.1f%% %9.2f\n", a.name,
                    os::msOfNs(a.lineCallNs), os::msOfNs(pace.readBackNs),
                    ms(pace, statusFrame), limit, q.rate(), 100.0 * q.rate() / limit, l.rate(),
                    100.0 * l.rate() / limit, l.rate() / q.rate());
        status |= q.status | l.status;
    }
    std::printf("loaded: a busy process on each of the %zu cores\n", busy);
    return status;
}
