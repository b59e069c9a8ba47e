#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "rds/decoder.h"
#include "rds/group.h"
#include "receiver/poll_bound.h"
#include "receiver/receiver.h"

namespace receiver {

// What a reading has counted since RDS came on.
struct RdsCounts {
    std::int64_t groups = 0;     // read from the FIFO
    std::int64_t overflows = 0;  // status reads that found GRPLOST: groups lost before them
    std::int64_t blocks = 0;     // blocks read
    std::int64_t badBlocks = 0;  // blocks the chip could not correct
    double seconds = 0;          // from RDS on to the last group (to the end, once it ended)
    bool sync = false;           // the chip's RDS was synchronised at the last status read
};

// One group as it came from the FIFO.
struct RdsGroupRead {
    // Where the chip lost sync and found it again, no one knows how many groups went by.
    static constexpr int kManyLost = 1000;

    rds::Group group;
    // The most groups that may have been lost just before this one (0: none): the FIFO overflowed
    // (the station's groups dropped after the last it held), the chip lost sync, or a reply went
    // unread for a user's command.
    int lostBefore = 0;
};

// A group as read, into a decoder: the gap before it first.
inline rds::JsonObject decodeRead(rds::Decoder& decoder, const RdsGroupRead& read) {
    if (read.lostBefore > 0) decoder.gap(read.lostBefore);
    return decoder.decode(read.group);
}

// The chip's RDS read a transaction at a time, so that a window can read it while idle and hand
// the bus to a user's command between two of them, and a mode can run the same steps straight.
// After a tune in FM: the tune's verdict (the status byte: ERR, a refused tune, stops
// it), the tune's time, RDS set up (every block into the FIFO with its error level, RDSRECV from
// one group, RDSEN; each property's CTS and ERR read), the FIFO emptied of the channel before,
// then FM_RDS_STATUS with its reply: every group the FIFO holds at once, and where it is empty
// the next status a group's time after the last.
class RdsReader {
  public:
    enum class State {
        Idle,       // not started, or stopped
        SettingUp,  // the verdict, the properties, the FIFO emptied
        Reading,
        NoAnswer,  // nothing acknowledged the chip's address
        Refused,   // ERR: the tune, a property or FM_RDS_STATUS refused (AM, powered down)
        NotReady,  // no CTS within the bound
    };

    explicit RdsReader(Receiver& rx) : rx_(rx) {}

    // The chip was tuned in FM just now: check, set up, read.
    void start();
    // Reads no more.
    void stop();
    // The next bus step: one whole transaction, a frame or the status or reply the step before
    // asked for. Waits nothing: the caller waits waitNs() first. Where another's transaction
    // came between two of ours, the chip's reply is the other's now: what was asked is asked
    // again, and the group of a reply no one read is counted lost.
    void step();

    // How long before the next step, ns on the line's clock; 0: at once.
    std::int64_t waitNs() const;
    // Whether a command of ours waits for its reply (a property's CTS, FM_RDS_STATUS's groups):
    // the next transaction must be ours, or the command goes out again. A caller that shares the
    // bus lets the reader go on until this is over.
    bool awaitingReply() const {
        return running() && (phase_ == Phase::PropertyCts || phase_ == Phase::EmptyReply ||
                             phase_ == Phase::Reply);
    }
    State state() const { return state_; }
    bool running() const { return state_ == State::SettingUp || state_ == State::Reading; }
    const RdsCounts& counts() const { return counts_; }
    // When the reading began (the FIFO emptied) and when the last group came, on the line's
    // clock; -1 before.
    std::int64_t readingSinceNs() const { return readingSinceNs_; }
    std::int64_t lastGroupNs() const { return lastGroupNs_; }

    // Each group, as it is read.
    std::function<void(const RdsGroupRead&)> onGroup = [](const RdsGroupRead&) {};

  private:
    enum class Phase {
        Verdict,      // the status after the tune
        TuneWait,     // the tune's time, before the FIFO holds the new channel's groups
        Property,     // SET_PROPERTY number `property_`
        PropertyCts,  // its status until CTS
        Empty,        // FM_RDS_STATUS with MTFIFO
        EmptyReply,   // its reply until CTS
        Status,       // FM_RDS_STATUS with INTACK
        Reply,        // its reply until CTS
    };
    // The next transaction.
    struct Transfer {
        bool pending = false;  // there is one
        bool read = false;
        std::vector<int> bytes;  // a write: the frame after the address; a read: the bytes read
        int count = 0;           // a read: the bytes to read
    };

    void write(std::vector<int> frame);
    void read(int count);
    // Runs the next transaction whole; a chip that does not acknowledge its address ends the
    // reading.
    void run();
    // The transaction `t` ended (the STOP sent): what comes next.
    void finished(const Transfer& t);
    bool readyAfter(int status);
    void replyRead(const std::vector<int>& bytes);
    // The most groups lost before the group taken as `number`; the gaps up to it forgotten.
    int lostBefore(std::int64_t number);
    void askStatus(std::int64_t dueNs);
    void fail(State why);
    // Where a transaction of another came between two of ours.
    void overtaken();

    Receiver& rx_;
    State state_ = State::Idle;
    Phase phase_ = Phase::Verdict;
    Transfer transfer_;
    std::int64_t startedNs_ = 0;
    std::int64_t dueNs_ = 0;
    std::size_t property_ = 0;
    std::optional<PollBound> bound_;  // the wait for CTS after the last command
    std::int64_t polledNs_ = 0;       // when the last FM_RDS_STATUS went out
    std::int64_t previousPolledNs_ = 0;
    std::int64_t ownTransactions_ = 0;  // the bus's count after our last transaction
    // Groups taken from the FIFO so far (read or lost), and the gaps known to lie ahead: before
    // the group taken as number N, at most so many lost.
    std::int64_t taken_ = 0;
    std::map<std::int64_t, int> gaps_;
    std::int64_t unsureThrough_ = -1;  // groups up to this number may follow a loss of sync
    RdsCounts counts_;
    std::int64_t readingSinceNs_ = -1;
    std::int64_t lastGroupNs_ = -1;
};

}  // namespace receiver
