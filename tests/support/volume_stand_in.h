#pragma once

#include "receiver/band_startup.h"
#include "receiver/commands.h"
#include "receiver/receiver.h"

namespace testing_support {

// Stands in for the volume slider: like the real one it writes the volume only when it moves.
struct VolumeStandIn {
    receiver::Receiver& rx;
    int position;

    void moveTo(int p) {
        if (p == position) return;
        position = p;
        rx.Set_Property(receiver::si4735::PROP_RX_VOLUME, p);
    }
    receiver::MoveVolume mover() {
        return [this](int p) { moveTo(p); };
    }
};

}  // namespace testing_support
