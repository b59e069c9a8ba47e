#include "line/line_interface.h"

#include "os/process_priority.h"
#include "line/read_back.h"

namespace line {

std::vector<bool> LineInterface::runSteps(const std::vector<LineStep>& steps,
                                          std::int64_t& sdaMovedNs) {
    const bool late = readBack().delayNs > 0;
    // SDA may move from now on: the master changed it, or SCL fell and the slave may.
    const auto mayMove = [&] {
        if (late) sdaMovedNs = nowNs();
    };
    std::vector<bool> samples;
    for (const LineStep& s : steps) {
        switch (s.kind) {
            case LineStep::Kind::Sda:
                DTR(s.on ? 1 : 0);
                mayMove();
                break;
            case LineStep::Kind::Scl:
                RTS(s.on ? 1 : 0);
                if (s.on) mayMove();
                break;
            case LineStep::Kind::Wait:
                DELAY(s.ms);
                break;
            case LineStep::Kind::Sample:
                // No earlier than the read-back delay after SDA may have moved.
                samples.push_back((late ? ctsAfter(*this, sdaMovedNs) : CTS()) != 0);
                break;
            case LineStep::Kind::Breath:
                os::yieldAtRealtime();
                break;
        }
    }
    return samples;
}

}  // namespace line
