#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "sim/band_model.h"
#include "sim/rds_programme.h"

// The chip's RDS side: groups of the tuned station decoded block by block with the errors the
// signal brings, synchronisation found and lost, and the FIFO of 25 groups that FM_RDS_STATUS
// reads.
namespace sim {

class RdsReceiver {
  public:
    static constexpr std::size_t kFifoGroups = 25;

    // The tuner moved (a tune or a seek under way): the synchronisation lost without an
    // interrupt, groups count from `nowNs` on. What the FIFO holds stays until it is read or
    // emptied (MTFIFO): the old channel's groups come first after a tune.
    void retune(std::int64_t nowNs);
    // The groups the tuned station completed up to `nowNs`, received as `signal` allows, into
    // the FIFO as FM_RDS_CONFIG (`config`: RDSEN, BLETHA..D) lets them. `programme`: nullptr for
    // a channel without RDS.
    void advance(std::int64_t nowNs, const RdsProgramme* programme, int freq, Signal signal,
                 int config, int fifoCount);
    // FM_RDS_STATUS with its argument (INTACK, MTFIFO, STATUSONLY): the reply after the status
    // byte (RESP1..RESP12).
    std::vector<std::uint8_t> status(int arg);
    // RDSINT: an interrupt source of FM_RDS_INT_SOURCE (`source`) has fired.
    bool interrupt(int source) const;

  private:
    struct Received {
        RdsBlocks blocks;
        int ble[4] = {0, 0, 0, 0};
    };
    Received receive(const RdsProgramme& p, std::int64_t index, int freq, Signal signal) const;

    std::int64_t nextGroup_ = 0;  // the first group not yet received
    bool sync_ = false;
    int goodRun_ = 0;  // groups in a row with at most one block lost
    int badRun_ = 0;   // groups in a row with two or more
    std::deque<Received> fifo_;
    bool grpLost_ = false;
    bool recvInt_ = false;
    bool syncLostInt_ = false;
    bool syncFoundInt_ = false;
};

}  // namespace sim
