// Timing of the line layer: how far DELAY overshoots, what a long DELAY costs in CPU, and how
// close a bus byte and a whole frame come to the sum of their waits, at what CPU.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "line/i2c_bus.h"
#include "line/line_interface.h"
#include "os/precise_wait.h"
#include "receiver/receiver.h"

namespace {

using Clock = std::chrono::steady_clock;

// Line routines that do nothing but the waits, which really wait; it adds up what was asked.
class NoopLine final : public line::LineInterface {
  public:
    // Sum of the milliseconds requested, which ratio() divides the elapsed time by. It starts at
    // zero with each new NoopLine, so a sequence timed there has to ask for at least one wait.
    double askedMs = 0;
    std::int16_t OPENCOM(const char*) override { return 1; }
    void CLOSECOM() override {}
    void DTR(int) override {}
    void RTS(int) override {}
    void TXD(int) override {}
    std::int16_t CTS() override { return 0; }
    void DELAY(double ms) override {
        askedMs += ms;
        os::preciseDelay(ms);
    }
    void TIMEINIT() override {}
    void REALTIME() override {}
    void NORMALTIME() override {}
    bool isOpen() const override { return true; }
    std::int64_t nowNs() const override { return os::monotonicNs(); }
};

// Takes the samples by value, so sorting leaves the caller's order alone. p runs from 0 to 1 and
// picks the nearest rank: 200 samples at 0.99 give 0.99 * 199 + 0.5 = 197.51, so index 197. The
// vector must not be empty, because size() - 1 would wrap around.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[i];
}

// Counts the calling thread alone, and time spent asleep adds nothing, so the difference of two
// calls shows how much of a wait was spun.
double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void overshoot(double ms, int samples) {
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        const auto start = Clock::now();
        os::preciseDelay(ms);
        const double took = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        // Both sides are in microseconds: a 0.2 ms wait that took 203.5 us is stored as 3.5. A
        // wait that returned early would give a negative value.
        us.push_back(took - ms * 1000.0);
    }
    std::printf(
        "DELAY %5.1f ms  overshoot us: min %6.2f  median %6.2f  p99 %6.2f  max %7.2f  (n=%d)\n", ms,
        percentile(us, 0), percentile(us, 0.5), percentile(us, 0.99), percentile(us, 1.0), samples);
}

template <typename F>
void ratio(const char* what, int repeats, F&& run) {
    std::vector<double> ratios;
    const double cpu0 = threadCpuSeconds();
    const auto wall0 = Clock::now();
    for (int i = 0; i < repeats; ++i) {
        NoopLine line;
        const auto start = Clock::now();
        run(line);
        const double tookMs =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        ratios.push_back(tookMs / line.askedMs);
        // Printed after tookMs is taken, so the output does not lengthen the first ratio, though
        // it does fall within the CPU and wall totals of the whole loop.
        if (i == 0) std::printf("%-28s waits sum %.1f ms\n", what, line.askedMs);
    }
    const double cpu = threadCpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    std::printf("%-28s time / waits: median %.5f  max %.5f  (n=%d); CPU %.0f %% of the time\n",
                what, percentile(ratios, 0.5), percentile(ratios, 1.0), repeats,
                100.0 * cpu / wall);
}

}  // namespace

int main() {
    // Comes before the first measurement so that every figure below is taken under the same timer
    // setting.
    os::tightenTimerSlack();
    overshoot(0.2, 5000);
    overshoot(2.2, 1000);
    overshoot(10, 200);

    const double cpu0 = threadCpuSeconds();
    const auto wall0 = Clock::now();
    os::preciseDelay(2000);
    const double cpu = threadCpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    std::printf("DELAY 2000 ms   CPU %.4f s of %.4f s = %.3f %%\n", cpu, wall, 100.0 * cpu / wall);
    std::printf("the stretch of a short wait spun now: %.1f us\n",
                static_cast<double>(os::sleepMarginNs()) / 1000.0);

    // The bus object is built inside the timed call, so any wait its constructor asks for counts
    // in both the time and the sum.
    ratio("i2cOut one byte", 200, [](NoopLine& l) { line::I2cBus(l).i2cOut(0x5A); });
    ratio("6-byte write frame", 50, [](NoopLine& l) { receiver::Receiver(l).AM_Tune_Freq(1000); });
    // The figures are only printed; no result changes the exit status.
    return 0;
}
