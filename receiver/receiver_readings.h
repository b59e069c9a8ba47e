#pragma once

namespace receiver {

// The receiver's last reported values, as read from its status replies. All 0 until read.
struct ReceiverReadings {
    int Status = 0;      // first byte of every reply
    int Freq = 0;        // FM in 10 kHz units, AM in kHz, 16 bits
    int RSSI = 0;        // dBuV
    int SNR = 0;         // dB
    int AntCap = 0;      // antenna tuning capacitor value (FM one byte, AM 16 bits)
    bool Pilot = false;  // FM_RSQ_STATUS: the station's stereo pilot is there
};

}  // namespace receiver
