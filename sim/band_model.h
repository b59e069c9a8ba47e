#pragma once

#include <vector>

namespace sim {

// What the antenna picks up on one channel.
struct Signal {
    int rssiDbuv = 0;
    int snrDb = 0;
};

struct Station {
    int freq;  // FM: 10 kHz units; AM: kHz
    Signal signal;
};

// Stations on FM and AM (long, medium and short wave); every other channel carries only noise,
// well below the chip's default seek thresholds.
class BandModel {
  public:
    BandModel() = default;
    BandModel(std::vector<Station> fm, std::vector<Station> am);

    // A typical evening on the bench: a handful of stations per band.
    static BandModel typical();

    Signal fm(int f10kHz) const { return at(fm_, f10kHz); }
    Signal am(int freqKhz) const { return at(am_, freqKhz); }

  private:
    static Signal at(const std::vector<Station>& stations, int freq);

    std::vector<Station> fm_;
    std::vector<Station> am_;
};

}  // namespace sim
