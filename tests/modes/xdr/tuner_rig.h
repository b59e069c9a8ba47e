#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "os/time_units.h"
#include "modes/xdr/tuner_bus.h"
#include "modes/xdr/xdr_tuner.h"
#include "receiver/port_session.h"
#include "sim/sim_board.h"

namespace testing_support {

// Lines the tuner sends of its own accord: the signal, PI, groups, scans.
inline bool unsolicited(const std::string& l) {
    if (l.size() >= 2 && l[0] == 'S' && std::string("smSM").find(l[1]) != std::string::npos) {
        return true;
    }
    return !l.empty() && (l[0] == 'P' || l[0] == 'R' || l[0] == 'U');
}

// The tuner and its bus on the simulated board, on the board's clock (virtual unless the config
// says otherwise), started in FM as the server starts it. run() turns the bus as the server's
// loop does and moves the clock on to each next turn; every line the tuner says is kept with
// the time it was said.
struct TunerRig {
    explicit TunerRig(sim::BoardConfig config = {}, line::BusPace pace = {})
        : board(std::move(config)), session(board, {2}, receiver::paceAlways(pace)) {
        std::string why;
        EXPECT_TRUE(tuner.start(why)) << why;
        bus.onMessages = [this](const std::vector<std::string>& lines) {
            for (const std::string& l : lines) heard.push_back({board.nowNs(), l});
        };
    }

    // Turns the bus for `ms` of the board's time.
    void run(double ms) {
        const std::int64_t end = board.nowNs() + os::nsOfMs(ms);
        while (board.nowNs() < end) {
            const std::int64_t next = bus.nextTurnNs();
            if (next > board.nowNs()) {
                board.DELAY(os::msOfNs(std::min(next, end) - board.nowNs()));
            } else {
                bus.turn();
            }
        }
    }
    // Turns the bus until `done` or `ms` of the board's time have passed.
    template <class Done>
    bool runUntil(Done done, double ms) {
        const std::int64_t end = board.nowNs() + os::nsOfMs(ms);
        while (!done()) {
            if (board.nowNs() >= end) return false;
            run(1);
        }
        return true;
    }

    // A user's command and what came in reply (V, answered V0, marks its end).
    std::vector<std::string> ask(const std::string& command, double withinMs = 10'000) {
        const std::size_t from = heard.size();
        bus.submit(0, command);
        bus.submit(0, "V");
        std::vector<std::string> reply;
        const bool answered = runUntil(
            [&] {
                reply.clear();
                for (std::size_t i = from; i < heard.size(); ++i) {
                    if (!unsolicited(heard[i].second)) reply.push_back(heard[i].second);
                }
                return !reply.empty() && reply.back() == "V0";
            },
            withinMs);
        if (!answered) return {"(no V0)"};
        reply.pop_back();
        return reply;
    }

    // The command frames the chip took since the log was last cleared (the bytes after the write
    // address, hex), its own reads and the status and RDS traffic left out.
    std::vector<std::string> framesToChip() const {
        std::vector<std::string> out;
        std::string frame;
        bool addressed = false;  // the address byte came
        bool write = false;      // and it was the chip's write address
        for (const sim::BusEvent& e : board.slave().log()) {
            if (e.kind == sim::BusEvent::Start) {
                frame.clear();
                addressed = write = false;
            } else if (e.kind == sim::BusEvent::Byte && !addressed) {
                addressed = true;
                write = e.value == 0x22;
            } else if (e.kind == sim::BusEvent::Byte && write) {
                char byte[4];
                std::snprintf(byte, sizeof byte, " %02X", e.value);
                frame += byte;
            } else if (e.kind == sim::BusEvent::Stop && write && !frame.empty()) {
                if (!traffic(frame.substr(1))) out.push_back(frame.substr(1));
                write = false;
            }
        }
        return out;
    }
    // The signal, the status polls and the RDS reader's own frames.
    static bool traffic(const std::string& frame) {
        for (const char* t : {"23 ", "43 ", "24 ", "14", "12 00 15"}) {
            if (frame.rfind(t, 0) == 0) return true;
        }
        return false;
    }

    std::size_t count(char first, std::size_t from = 0) const {
        std::size_t n = 0;
        for (std::size_t i = from; i < heard.size(); ++i) {
            n += !heard[i].second.empty() && heard[i].second[0] == first;
        }
        return n;
    }

    sim::SimBoard board;
    receiver::PortSession session;
    modes::xdr::XdrTuner tuner{session};
    modes::xdr::TunerBus bus{tuner};
    std::vector<std::pair<std::int64_t, std::string>> heard;
};

}  // namespace testing_support
