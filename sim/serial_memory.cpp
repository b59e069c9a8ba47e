#include "sim/serial_memory.h"

namespace sim {

std::optional<std::string> SerialMemory::written(const std::vector<std::uint8_t>& bytes,
                                                 bool atStop, std::int64_t nowNs) {
    if (bytes.empty()) return std::nullopt;
    pointer_ = bytes.front();
    // Data bytes ended by a repeated START instead of a STOP are dropped: only a STOP starts the
    // write cycle. The pointer stands (that is how a random read addresses the memory).
    if (bytes.size() == 1 || !atStop) return std::nullopt;
    const int page = pointer_ & ~(kPageSize - 1);
    int offset = pointer_ - page;
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        bytes_[static_cast<std::size_t>(page + offset)] = bytes[i];
        offset = (offset + 1) % kPageSize;
    }
    pointer_ = page + offset;
    busyUntilNs_ = nowNs + kWriteCycleNs;
    return std::nullopt;
}

std::uint8_t SerialMemory::readByte(int index, std::int64_t) {
    if (index == 0) readFrom_ = pointer_;
    const int address = (readFrom_ + index) % kSize;
    pointer_ = (address + 1) % kSize;
    return bytes_[static_cast<std::size_t>(address)];
}

}  // namespace sim
