#pragma once

#include <array>
#include <cstdint>

#include "sim/slave_target.h"

namespace sim {

// A 24C02-like serial memory: 256 bytes behind an address pointer. A write transaction's first
// byte sets the pointer, the bytes after it are stored from there within their 8-byte page
// (wrapping inside it) once the STOP starts the write cycle, during which the memory
// acknowledges nothing. A read sends from the pointer on, wrapping at the end; the pointer
// follows every byte read or written. Its contents start as a blank one's: all 0xFF.
class SerialMemory final : public SlaveTarget {
  public:
    static constexpr int kAddress = 0x50;  // A0..A2 tied low
    static constexpr int kSize = 256;
    static constexpr int kPageSize = 8;
    static constexpr std::int64_t kWriteCycleNs = 5'000'000;  // the data sheet's longest

    SerialMemory() { bytes_.fill(0xFF); }

    bool takesAddress(std::int64_t nowNs) const override { return nowNs >= busyUntilNs_; }
    std::optional<std::string> written(const std::vector<std::uint8_t>& bytes, bool atStop,
                                       std::int64_t nowNs) override;
    std::uint8_t readByte(int index, std::int64_t nowNs) override;

    std::uint8_t at(int address) const { return bytes_[static_cast<std::size_t>(address & 0xFF)]; }
    int pointer() const { return pointer_; }

  private:
    std::array<std::uint8_t, kSize> bytes_{};
    int pointer_ = 0;
    int readFrom_ = 0;  // the pointer when the read in hand began
    std::int64_t busyUntilNs_ = 0;
};

}  // namespace sim
