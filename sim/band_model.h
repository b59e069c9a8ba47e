#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sim/rds_programme.h"

namespace sim {

// What the antenna picks up on one channel.
struct Signal {
    int rssiDbuv = 0;
    int snrDb = 0;
};

struct Station {
    int freq;  // FM: 10 kHz units; AM: kHz
    Signal signal;
    // A station that fades: signal and SNR sink by up to fadeDb and come back, once every
    // fadePeriodS seconds (a distant transmitter at dusk). 0: steady.
    int fadeDb = 0;
    double fadePeriodS = 0;
    std::shared_ptr<const RdsProgramme> rds{};  // FM: what it broadcasts in RDS; none: no RDS
};

// Stations on FM and AM (long, medium and short wave); every other channel carries only noise,
// well below the chip's default seek thresholds.
class BandModel {
  public:
    BandModel() = default;
    BandModel(std::vector<Station> fm, std::vector<Station> am);

    // A typical evening on the bench: a handful of stations per band.
    static BandModel typical();

    // What the antenna picks up on a channel at a moment (ns on the board's clock).
    Signal fm(int f10kHz, std::int64_t nowNs = 0) const { return at(fm_, f10kHz, nowNs); }
    Signal am(int freqKhz, std::int64_t nowNs = 0) const { return at(am_, freqKhz, nowNs); }
    // The RDS programme on an FM channel; nullptr where none is broadcast.
    const RdsProgramme* rds(int f10kHz) const;

  private:
    static Signal at(const std::vector<Station>& stations, int freq, std::int64_t nowNs);

    std::vector<Station> fm_;
    std::vector<Station> am_;
};

}  // namespace sim
