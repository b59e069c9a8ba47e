#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// What sits behind an I2C slave's bus logic (I2cSlave): the receiver chip, a memory. The slave
// hands it each write transaction's bytes and asks it for each byte a read sends.
class SlaveTarget {
  public:
    virtual ~SlaveTarget() = default;

    // Held in reset: deaf to the bus.
    virtual bool inReset() const { return false; }
    // Whether it acknowledges its address now (a memory in its write cycle does not).
    virtual bool takesAddress(std::int64_t /*nowNs*/) const { return true; }
    // The bytes written after the address in one transaction, taken at its STOP (`atStop`) or at
    // a repeated START. Gives a fault text where it could not take them.
    virtual std::optional<std::string> written(const std::vector<std::uint8_t>& bytes, bool atStop,
                                               std::int64_t nowNs) = 0;
    // Byte `index` of a read transaction, asked for as the slave starts to send it.
    virtual std::uint8_t readByte(int index, std::int64_t nowNs) = 0;

  protected:
    SlaveTarget() = default;
    SlaveTarget(const SlaveTarget&) = default;
    SlaveTarget& operator=(const SlaveTarget&) = default;
};

}  // namespace sim
