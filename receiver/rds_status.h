#pragma once

#include "rds/group.h"
#include "receiver/receiver.h"

namespace receiver {

// One FM_RDS_STATUS reply.
struct RdsStatus {
    bool answered = false;     // the chip acknowledged the command and its read
    bool clearToSend = false;  // the reply was read with CTS set
    bool refused = false;      // ERR: not in FM, or not powered up
    int interrupts = 0;        // RESP1: bit 0 RDSRECV, 1 RDSSYNCLOST, 2 RDSSYNCFOUND
    bool sync = false;         // RESP2 bit 0
    bool groupsLost = false;   // RESP2 bit 2 GRPLOST: the FIFO overflowed since the last INTACK
    // RESP3 RDSFIFOUSED: the groups in the FIFO, the one this reply carries included; 0: the
    // reply carries none.
    int fifoUsed = 0;
    rds::Group group;  // blocks A-D (RESP4..RESP11) with their error levels (RESP12)

    bool hasGroup() const { return clearToSend && !refused && fifoUsed > 0; }
};

// The FM_RDS_STATUS frame with its argument (kRdsIntAck, kRdsEmptyFifo, kRdsStatusOnly).
std::vector<int> rdsStatusFrame(int arg);

// A reply as read (the status byte and twelve bytes after it) taken apart. `answered` is left
// to the caller.
RdsStatus rdsStatusOf(const std::vector<int>& reply);

// Sends FM_RDS_STATUS with `arg` and reads the status with its twelve reply bytes at once: the
// chip answers within a fraction of a millisecond, less than one read takes, so the reply read
// doubles as the wait for CTS (read again, up to the clear-to-send bound, while CTS is not set).
RdsStatus readRdsStatus(Receiver& rx, int arg);

// RDS on in FM: every block let into the FIFO with its error level (the decoder skips what was
// not corrected, and the error rate counts it), RDSRECV from the first group on, and RDSEN.
// Each property waits for CTS. False where the chip refused or did not answer one.
bool enableRds(Receiver& rx);

}  // namespace receiver
