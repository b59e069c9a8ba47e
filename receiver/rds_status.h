#pragma once

#include <vector>

#include "rds/group.h"

namespace receiver {

// One FM_RDS_STATUS reply.
struct RdsStatus {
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

// A reply as read (the status byte and twelve bytes after it) taken apart.
RdsStatus rdsStatusOf(const std::vector<int>& reply);

}  // namespace receiver
