#include "receiver/rds_reader.h"

#include <algorithm>
#include <utility>

#include "os/time_units.h"
#include "receiver/bands.h"
#include "receiver/chip_command.h"
#include "receiver/commands.h"
#include "receiver/rds_status.h"

namespace receiver {
namespace {

using namespace si4735;

// RDS on: RDSRECV the interrupt source, raised from one group in the FIFO, every block let into
// the FIFO with its error level (the decoder sorts them), RDSEN.
constexpr std::pair<int, int> kRdsProperties[] = {
    {PROP_FM_RDS_INT_SOURCE, 0x0001},
    {PROP_FM_RDS_INT_FIFO_COUNT, 1},
    {PROP_FM_RDS_CONFIG, kRdsLetEveryBlockIn | kRdsEnable},
};
constexpr std::size_t kPropertyCount = std::size(kRdsProperties);

constexpr int kReplyBytes = 1 + kRdsStatusReplyBytes;
const std::int64_t kGroupNs = os::nsOfMs(rds::kGroupMs);

}  // namespace

void RdsReader::start() {
    counts_ = {};
    readingSinceNs_ = -1;
    lastGroupNs_ = -1;
    taken_ = 0;
    gaps_.clear();
    unsureThrough_ = -1;
    state_ = State::SettingUp;
    phase_ = Phase::Verdict;
    dueNs_ = 0;
    startedNs_ = rx_.line().nowNs();
    ownTransactions_ = rx_.bus().transactions();
    bound_.emplace(clearToSendBound(rx_.line()));
    read(1);
}

void RdsReader::stop() {
    transfer_ = {};
    state_ = State::Idle;
}

std::int64_t RdsReader::waitNs() const {
    if (!running()) return 0;
    return std::max<std::int64_t>(0, dueNs_ - rx_.line().nowNs());
}

void RdsReader::step() {
    if (!running()) return;
    if (!rx_.line().isOpen()) {
        fail(State::NoAnswer);
        return;
    }
    // A command of another since the last of ours has replaced the reply the chip held for us.
    if (rx_.bus().transactions() != ownTransactions_) overtaken();
    if (phase_ == Phase::TuneWait) {
        phase_ = Phase::Property;
        property_ = 0;
        write(setPropertyFrame(kRdsProperties[0].first, kRdsProperties[0].second));
    }
    if (transfer_.pending) run();
}

void RdsReader::write(std::vector<int> frame) {
    transfer_ = Transfer{.pending = true, .read = false, .bytes = std::move(frame)};
}

void RdsReader::read(int count) {
    transfer_ = Transfer{.pending = true, .read = true, .bytes = {}, .count = count};
}

void RdsReader::run() {
    line::I2cBus& bus = rx_.bus();
    if (transfer_.read && bound_) bound_->pollBegins();
    if (phase_ == Phase::Status) {
        previousPolledNs_ = polledNs_;
        polledNs_ = rx_.line().nowNs();
    }
    Transfer t = std::exchange(transfer_, Transfer{});
    const line::Transaction::Result r =
        bus.run(t.read ? line::Transaction::read(rx_.pace(), kReadAddress, t.count)
                       : line::Transaction::write(rx_.pace(), kWriteAddress, t.bytes));
    ownTransactions_ = bus.transactions();
    if (r.acks.front() == 0) {
        fail(State::NoAnswer);
        return;
    }
    if (t.read) t.bytes = r.bytes;
    finished(t);
}

void RdsReader::finished(const Transfer& t) {
    const int status = t.read && !t.bytes.empty() ? t.bytes.front() : 0;
    switch (phase_) {
        case Phase::Verdict:
            if (!readyAfter(status)) return;
            // The tune takes its time: the FIFO holds the new channel's groups only after it.
            phase_ = Phase::TuneWait;
            dueNs_ = startedNs_ + os::nsOfMs(kFmRange.tuneMs);
            return;
        case Phase::Property:
            // The status once the property can be set, then until CTS.
            phase_ = Phase::PropertyCts;
            bound_.emplace(clearToSendBound(rx_.line()));
            dueNs_ = rx_.line().nowNs() + os::nsOfMs(kPropertyMs);
            read(1);
            return;
        case Phase::PropertyCts:
            if (!readyAfter(status)) return;
            if (++property_ < kPropertyCount) {
                phase_ = Phase::Property;
                write(setPropertyFrame(kRdsProperties[property_].first,
                                       kRdsProperties[property_].second));
                return;
            }
            phase_ = Phase::Empty;
            write(rdsStatusFrame(kRdsIntAck | kRdsEmptyFifo));
            return;
        case Phase::Empty:
        case Phase::Status:
            phase_ = phase_ == Phase::Empty ? Phase::EmptyReply : Phase::Reply;
            bound_.emplace(clearToSendBound(rx_.line()));
            read(kReplyBytes);
            return;
        case Phase::EmptyReply:
            if (!readyAfter(status)) return;
            state_ = State::Reading;
            readingSinceNs_ = rx_.line().nowNs();
            polledNs_ = readingSinceNs_;
            askStatus(readingSinceNs_);
            return;
        case Phase::Reply:
            replyRead(t.bytes);
            return;
        case Phase::TuneWait:
            return;
    }
}

// A status byte read after a command: true where it is done with it (CTS) and took it; else
// the same read again while the bound allows, or the reading ends.
bool RdsReader::readyAfter(int status) {
    if ((status & kStatusCts) == 0) {
        if (bound_ && bound_->passed()) {
            fail(State::NotReady);
        } else {
            const bool reply = phase_ == Phase::EmptyReply || phase_ == Phase::Reply;
            read(reply ? kReplyBytes : 1);
        }
        return false;
    }
    if ((status & kStatusErr) != 0) {
        fail(State::Refused);
        return false;
    }
    return true;
}

void RdsReader::replyRead(const std::vector<int>& bytes) {
    const RdsStatus s = rdsStatusOf(bytes);
    if (!readyAfter(bytes.front())) return;
    counts_.sync = s.sync;
    const std::int64_t now = rx_.line().nowNs();
    const std::int64_t number = taken_;  // of the group this reply carries, if any
    const std::int64_t tail = number + std::max(s.fifoUsed, 1);  // the next after the FIFO's last
    if (s.groupsLost) {
        // Dropped while the FIFO was full, so after the last group it holds; each was sent since
        // the last status (its INTACK cleared GRPLOST).
        ++counts_.overflows;
        const auto sent = static_cast<int>((polledNs_ - previousPolledNs_) / kGroupNs) + 1;
        gaps_[tail] = std::max(gaps_[tail], sent);
    }
    if ((s.interrupts & kRdsSyncLostInt) != 0) unsureThrough_ = tail;
    if (s.hasGroup()) {
        ++taken_;
        ++counts_.groups;
        lastGroupNs_ = now;
        for (const int ble : s.group.errors) {
            ++counts_.blocks;
            if (ble >= rds::kUncorrectable) ++counts_.badBlocks;
        }
        counts_.seconds = os::secondsOfNs(now - readingSinceNs_);
        onGroup(RdsGroupRead{s.group, lostBefore(number)});
        if (!running()) return;
    }
    // More groups waiting: on at once; else the next is a group's time after the last look.
    const bool more = s.hasGroup() && s.fifoUsed > 1;
    askStatus(more ? now : polledNs_ + os::nsOfMs(rds::kGroupMs));
}

int RdsReader::lostBefore(std::int64_t number) {
    int lost = number <= unsureThrough_ ? RdsGroupRead::kManyLost : 0;
    for (auto gap = gaps_.begin(); gap != gaps_.end() && gap->first <= number;) {
        lost = std::max(lost, gap->second);
        gap = gaps_.erase(gap);
    }
    return lost;
}

void RdsReader::askStatus(std::int64_t dueNs) {
    phase_ = Phase::Status;
    dueNs_ = dueNs;
    write(rdsStatusFrame(kRdsIntAck));
}

void RdsReader::fail(State why) {
    transfer_ = {};
    state_ = why;
}

// Another's transaction came between two of ours: the chip's reply (and a status after a
// command) is its now. What was asked is asked again; a group whose reply went unread is lost.
void RdsReader::overtaken() {
    switch (phase_) {
        case Phase::TuneWait:  // nothing asked yet
            break;
        case Phase::Verdict:  // the tune's verdict is gone: the properties' own tell FM
        case Phase::Property:
        case Phase::PropertyCts:
            if (phase_ == Phase::Verdict) property_ = 0;
            phase_ = Phase::Property;
            write(setPropertyFrame(kRdsProperties[property_].first,
                                   kRdsProperties[property_].second));
            break;
        case Phase::Empty:
        case Phase::EmptyReply:
            phase_ = Phase::Empty;
            write(rdsStatusFrame(kRdsIntAck | kRdsEmptyFifo));
            break;
        case Phase::Status:
            askStatus(dueNs_);
            break;
        case Phase::Reply: {  // the chip took a group from the FIFO for a reply no one read
            const std::int64_t next = ++taken_;
            gaps_[next] = std::max(gaps_[next], 1);
            askStatus(dueNs_);
            break;
        }
    }
    ownTransactions_ = rx_.bus().transactions();
}

}  // namespace receiver
