#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace trace {

// Value change dump of a few one-bit signals, as logic analyser software (PulseView, sigrok-cli)
// opens it. Timestamps are microseconds from the first level given; the dump starts and ends with
// a millisecond in which nothing changes, so that a decoder sees the bus idle on both sides.
class VcdWriter {
  public:
    struct Signal {
        std::string name;
        bool level;  // at the start
    };
    static constexpr std::int64_t kIdleMarginNs = 1'000'000;

    // Opens `path` and writes the header and the starting levels at `nowNs`.
    VcdWriter(const std::string& path, std::int64_t nowNs, const std::vector<Signal>& channels);
    ~VcdWriter();
    VcdWriter(const VcdWriter&) = delete;
    VcdWriter& operator=(const VcdWriter&) = delete;

    // False when the file could not be opened or written.
    bool ok() const { return out_.good(); }
    // Signal `index` (in the order given) is at `level` from `nowNs` on. Changes must come in
    // time order; ones that change nothing are left out.
    void change(std::int64_t nowNs, std::size_t index, bool level);
    // Writes the closing idle stretch; later changes are ignored.
    void finish(std::int64_t nowNs);

  private:
    void stamp(std::int64_t nowNs);

    std::ofstream out_;
    std::int64_t originNs_;
    std::int64_t lastUs_ = 0;
    std::vector<bool> levels_;
    bool finished_ = false;
};

}  // namespace trace
