#pragma once

#include <gtest/gtest.h>

#include "line/port_text.h"
#include "receiver/band_startup.h"
#include "receiver/receiver.h"
#include "sim/sim_board.h"
#include "volume_stand_in.h"

namespace testing_support {

// A simulated board on a virtual clock with the receiver layer on top, port already open and the
// bus idle, as a program leaves it after opening.
struct SimRig {
    sim::SimBoard board;
    receiver::Receiver rx{board};
    VolumeStandIn volume{rx, 63};
    receiver::BandStartup startup{rx, volume.mover()};

    explicit SimRig(sim::BoardConfig config = {}) : board(std::move(config)) {
        line::openFirstPort(board, {2});
    }

    void startFm() { startup.startFm(); }
    void startAm() { startup.startAm(); }
    std::vector<std::string> faults() const { return board.slave().faults(); }

    // The status byte as it stands, read without sending a command (which would replace it).
    int readStatus() {
        line::I2cBus& bus = rx.bus();
        bus.i2cStart();
        bus.i2cOut(0x23);
        const int status = bus.i2cIn();
        bus.i2cNak();
        bus.i2cStop();
        return status;
    }
};

// A board whose band holds only the stations given (noise elsewhere).
inline sim::BoardConfig boardWith(std::vector<sim::Station> fm, std::vector<sim::Station> am) {
    sim::BoardConfig c;
    c.band = sim::BandModel(std::move(fm), std::move(am));
    return c;
}

}  // namespace testing_support
