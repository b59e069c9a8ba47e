#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace sim {

// Value change dump of the board's bus and reset line, as logic analyser software (PulseView,
// sigrok-cli) opens it: SCL and SDA at bus level, RST the chip's active-low reset pin.
// Timestamps are microseconds; the dump starts and ends with a stretch of idle bus.
class VcdWriter {
  public:
    static constexpr std::int64_t kIdleMarginNs = 1'000'000;

    // Opens `path` and writes the header and the levels at `nowNs`.
    VcdWriter(const std::string& path, std::int64_t nowNs, bool scl, bool sda, bool rst);
    ~VcdWriter();
    VcdWriter(const VcdWriter&) = delete;
    VcdWriter& operator=(const VcdWriter&) = delete;

    bool ok() const { return out_.good(); }
    void change(std::int64_t nowNs, bool scl, bool sda, bool rst);
    // Writes the closing idle stretch; later changes are ignored.
    void finish(std::int64_t nowNs);

  private:
    void stamp(std::int64_t nowNs);

    std::ofstream out_;
    std::int64_t originNs_;
    std::int64_t lastUs_ = -1;
    bool scl_;
    bool sda_;
    bool rst_;
    bool finished_ = false;
};

}  // namespace sim
