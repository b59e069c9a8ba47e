#include "sim/rds_receiver.h"

namespace sim {
namespace {

// Groups in a row that find and that lose the synchronisation.
constexpr int kSyncFoundAfter = 2;
constexpr int kSyncLostAfter = 3;

// A hash of a block's place, the same each time: the errors a channel brings are repeatable.
std::uint32_t mix(std::uint32_t a, std::uint32_t b) {
    std::uint32_t h = a * 2654435761u ^ (b + 0x9E3779B9u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    return h;
}

double unit(std::uint32_t h) {
    return static_cast<double>(h % 10000) / 10000.0;
}

// The chances of a block decoded with one or two bits corrected, three to five (BLE 2), and not
// at all (BLE 3), as the SNR falls. Errors come in bursts near the noise floor: a group whose
// neighbour was hit is hit harder.
struct Chances {
    double corrected;
    double heavily;
    double lost;
};
Chances chancesAt(int snrDb) {
    if (snrDb >= 20) return {0, 0, 0};
    if (snrDb >= 14) return {0.06, 0.03, 0.01};
    if (snrDb >= 8) return {0.15, 0.10, 0.08};
    return {0.15, 0.15, 0.55};
}

}  // namespace

void RdsReceiver::retune(std::int64_t nowNs) {
    nextGroup_ = nowNs / kGroupNs + 1;  // the group on the air now started before the tune
    sync_ = false;
    goodRun_ = 0;
    badRun_ = 0;
}

RdsReceiver::Received RdsReceiver::receive(const RdsProgramme& p, std::int64_t index, int freq,
                                           Signal signal) const {
    Received r;
    r.blocks = rdsGroup(p, index);
    const Chances c = chancesAt(signal.snrDb);
    const auto burst = static_cast<std::uint32_t>(index / 8);  // eight groups share a burst
    const double burstBoost = unit(mix(static_cast<std::uint32_t>(freq), burst)) < 0.3 ? 2.0 : 0.5;
    for (int b = 0; b < 4; ++b) {
        const std::uint32_t h =
            mix(mix(static_cast<std::uint32_t>(freq), static_cast<std::uint32_t>(index)),
                static_cast<std::uint32_t>(b));
        const double x = unit(h);
        const double lost = c.lost * burstBoost;
        int ble = 0;
        if (x < lost) {
            ble = 3;
        } else if (x < lost + c.heavily) {
            ble = 2;
        } else if (x < lost + c.heavily + c.corrected) {
            ble = 1;
        }
        r.ble[b] = ble;
        // Uncorrectable: whatever the bits were. Heavily corrected: now and then corrected to the
        // wrong word.
        if (ble == 3 || (ble == 2 && (h >> 20) % 3 == 0)) {
            r.blocks.block[static_cast<std::size_t>(b)] ^=
                static_cast<std::uint16_t>(1 + (h >> 8) % 0xFFFF);
        }
    }
    return r;
}

void RdsReceiver::advance(std::int64_t nowNs, const RdsProgramme* programme, int freq,
                          Signal signal, int config, int fifoCount) {
    const std::int64_t complete = nowNs / kGroupNs;  // groups that have ended by now
    const bool enabled = (config & 0x1) != 0;
    if (!enabled || programme == nullptr) {
        nextGroup_ = std::max(nextGroup_, complete);
        if (sync_) {
            sync_ = false;
            syncLostInt_ = true;
        }
        return;
    }
    // Far more than the FIFO holds has passed: only the last of it can still be in it.
    if (complete - nextGroup_ > 1000) nextGroup_ = complete - 1000;
    for (; nextGroup_ < complete; ++nextGroup_) {
        const Received r = receive(*programme, nextGroup_, freq, signal);
        int lost = 0;
        for (const int ble : r.ble) lost += ble == 3 ? 1 : 0;
        if (lost >= 2) {
            goodRun_ = 0;
            if (++badRun_ >= kSyncLostAfter && sync_) {
                sync_ = false;
                syncLostInt_ = true;
            }
        } else {
            badRun_ = 0;
            if (++goodRun_ >= kSyncFoundAfter && !sync_) {
                sync_ = true;
                syncFoundInt_ = true;
            }
        }
        if (!sync_) continue;
        // BLETHA..D in bits 15:8: the worst error level of each block let into the FIFO.
        bool passes = true;
        for (int b = 0; b < 4; ++b) passes = passes && r.ble[b] <= ((config >> (14 - 2 * b)) & 0x3);
        if (!passes) continue;
        if (fifo_.size() >= kFifoGroups) {
            grpLost_ = true;
            continue;
        }
        fifo_.push_back(r);
        if (static_cast<int>(fifo_.size()) >= std::max(1, fifoCount)) recvInt_ = true;
    }
}

std::vector<std::uint8_t> RdsReceiver::status(int arg) {
    const bool intAck = (arg & 0x01) != 0;
    const bool emptyFifo = (arg & 0x02) != 0;
    const bool statusOnly = (arg & 0x04) != 0;
    if (emptyFifo) fifo_.clear();
    std::vector<std::uint8_t> reply(12, 0);
    reply[0] = static_cast<std::uint8_t>((recvInt_ ? 0x01 : 0) | (syncLostInt_ ? 0x02 : 0) |
                                         (syncFoundInt_ ? 0x04 : 0));
    reply[1] = static_cast<std::uint8_t>((sync_ ? 0x01 : 0) | (grpLost_ ? 0x04 : 0));
    // The groups in the FIFO, the one this reply carries included.
    reply[2] = static_cast<std::uint8_t>(fifo_.size());
    if (!fifo_.empty()) {
        const Received& r = fifo_.front();
        for (int b = 0; b < 4; ++b) {
            reply[static_cast<std::size_t>(3 + 2 * b)] =
                static_cast<std::uint8_t>(r.blocks.block[static_cast<std::size_t>(b)] >> 8);
            reply[static_cast<std::size_t>(4 + 2 * b)] =
                static_cast<std::uint8_t>(r.blocks.block[static_cast<std::size_t>(b)] & 0xFF);
        }
        reply[11] =
            static_cast<std::uint8_t>(r.ble[0] << 6 | r.ble[1] << 4 | r.ble[2] << 2 | r.ble[3]);
        if (!statusOnly) fifo_.pop_front();
    }
    if (intAck) {
        recvInt_ = false;
        syncLostInt_ = false;
        syncFoundInt_ = false;
        grpLost_ = false;
    }
    return reply;
}

bool RdsReceiver::interrupt(int source) const {
    return ((source & 0x01) && recvInt_) || ((source & 0x02) && syncLostInt_) ||
           ((source & 0x04) && syncFoundInt_);
}

}  // namespace sim
