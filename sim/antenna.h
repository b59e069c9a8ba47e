#pragma once

namespace sim {

// The board's coils: GPO1 switches between two ferrite rods; FM has an input of its own.
struct Coils {
    double mwUh = 620.0;  // GPO1 high (or not driven: pulled up)
    double kwUh = 4.7;    // GPO1 driven low
    double fmUh = 0.15;   // FM antenna input
};

// The antenna side of the board: the coils, the chip's GPO pins that choose among them, and the
// chip's tuning capacitor, which settles on the value that resonates the coil in use.
class Antenna {
  public:
    // Antenna capacitor: 0.095 pF a step on top of 7 pF.
    static constexpr double kCapPfPerStep = 0.095;
    static constexpr double kCapBasePf = 7.0;
    static constexpr int kAmCapMax = 6143;
    static constexpr int kFmCapMax = 191;

    explicit Antenna(Coils coils) : coils_(coils) {}

    // GPIO_CTL: which of GPO1..3 the chip drives (bits 1..3); GPIO_SET: their levels.
    void setDriven(int bits) { driven_ = bits & 0x0E; }
    void setLevels(int bits) { levels_ = bits & 0x0E; }
    // After a reset no pin is driven.
    void reset() { driven_ = levels_ = 0; }

    // GPO1..3: the level on the pin (not driven reads high through the board's pull-ups).
    bool gpoHigh(int n) const;
    double coilUh(bool fm) const;
    // The capacitor value that resonates the coil in use at `freqKhz`, within its range
    // (AM 1..6143, FM 0..191); 0 for no frequency.
    int capacitor(double freqKhz, bool fm) const;

  private:
    Coils coils_;
    int driven_ = 0;
    int levels_ = 0;
};

}  // namespace sim
