#include "receiver/rds_status.h"

#include "receiver/chip_command.h"
#include "receiver/commands.h"

namespace receiver {

using namespace si4735;

std::vector<int> rdsStatusFrame(int arg) {
    return {FM_RDS_STATUS, arg & 0xFF};
}

RdsStatus rdsStatusOf(const std::vector<int>& r) {
    RdsStatus s;
    if (r.size() < 1 + kRdsStatusReplyBytes) return s;
    s.clearToSend = (r[0] & kStatusCts) != 0;
    if (!s.clearToSend) return s;
    s.refused = (r[0] & kStatusErr) != 0;
    if (s.refused) return s;
    // 0 status, 1 interrupts, 2 sync and GRPLOST, 3 FIFO used, 4-11 blocks A-D high byte first,
    // 12 the error levels: A in bits 7:6, B 5:4, C 3:2, D 1:0.
    s.interrupts = r[1];
    s.sync = (r[2] & 0x01) != 0;
    s.groupsLost = (r[2] & 0x04) != 0;
    s.fifoUsed = r[3];
    for (int b = 0; b < 4; ++b) {
        const auto i = static_cast<std::size_t>(b);
        s.group.blocks[i] = static_cast<std::uint16_t>(r[4 + 2 * i] << 8 | r[5 + 2 * i]);
        s.group.errors[i] = (r[12] >> (6 - 2 * b)) & 0x3;
    }
    return s;
}

}  // namespace receiver
