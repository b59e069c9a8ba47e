/*
 * Gives the chip's property numbers their names: a fixed table pairs each number with a name and
 * the band it applies to, a search picks out one entry, and the label puts the number in hex
 * before the name. A number the table lacks is no error; it gets a label without a name.
 */
#include "receiver/properties.h"

#include <algorithm>
#include <cstdio>

namespace receiver {

// The table is built on the first call and lives until the program ends, so the reference stays
// good and callers share one copy.
const std::vector<PropertyInfo>& knownProperties() {
    using S = PropertyScope;
    // The scope has to be set by hand for each entry, as the name does not always tell it: the RDS
    // entries carry no FM_ but are Fm. Numbers should stay unique, since the search stops at the
    // first match.
    static const std::vector<PropertyInfo> table{
        {0x0001, "GPO_IEN", S::Both},
        {0x0102, "DIGITAL_OUTPUT_FORMAT", S::Both},
        {0x0104, "DIGITAL_OUTPUT_SAMPLE_RATE", S::Both},
        {0x0201, "REFCLK_FREQ", S::Both},
        {0x0202, "REFCLK_PRESCALE", S::Both},
        {0x1100, "FM_DEEMPHASIS", S::Fm},
        {0x1105, "FM_BLEND_STEREO_THRESHOLD", S::Fm},
        {0x1106, "FM_BLEND_MONO_THRESHOLD", S::Fm},
        {0x1107, "FM_ANTENNA_INPUT", S::Fm},
        {0x1108, "FM_MAX_TUNE_ERROR", S::Fm},
        {0x1200, "FM_RSQ_INT_SOURCE", S::Fm},
        {0x1201, "FM_RSQ_SNR_HI_THRESHOLD", S::Fm},
        {0x1202, "FM_RSQ_SNR_LO_THRESHOLD", S::Fm},
        {0x1203, "FM_RSQ_RSSI_HI_THRESHOLD", S::Fm},
        {0x1204, "FM_RSQ_RSSI_LO_THRESHOLD", S::Fm},
        {0x1205, "FM_RSQ_MULTIPATH_HI_THRESHOLD", S::Fm},
        {0x1206, "FM_RSQ_MULTIPATH_LO_THRESHOLD", S::Fm},
        {0x1207, "FM_RSQ_BLEND_THRESHOLD", S::Fm},
        {0x1300, "FM_SOFT_MUTE_RATE", S::Fm},
        {0x1301, "FM_SOFT_MUTE_SLOPE", S::Fm},
        {0x1302, "FM_SOFT_MUTE_MAX_ATTENUATION", S::Fm},
        {0x1303, "FM_SOFT_MUTE_SNR_THRESHOLD", S::Fm},
        {0x1304, "FM_SOFT_MUTE_RELEASE_RATE", S::Fm},
        {0x1305, "FM_SOFT_MUTE_ATTACK_RATE", S::Fm},
        {0x1400, "FM_SEEK_BAND_BOTTOM", S::Fm},
        {0x1401, "FM_SEEK_BAND_TOP", S::Fm},
        {0x1402, "FM_SEEK_FREQ_SPACING", S::Fm},
        {0x1403, "FM_SEEK_TUNE_SNR_THRESHOLD", S::Fm},
        {0x1404, "FM_SEEK_TUNE_RSSI_THRESHOLD", S::Fm},
        {0x1500, "RDS_INT_SOURCE", S::Fm},
        {0x1501, "RDS_INT_FIFO_COUNT", S::Fm},
        {0x1502, "RDS_CONFIG", S::Fm},
        {0x1503, "RDS_CONFIDENCE", S::Fm},
        {0x3100, "AM_DEEMPHASIS", S::Am},
        {0x3102, "AM_CHANNEL_FILTER", S::Am},
        {0x3103, "AM_AUTOMATIC_VOLUME_CONTROL_MAX_GAIN", S::Am},
        {0x3200, "AM_RSQ_INTERRUPTS", S::Am},
        {0x3201, "AM_RSQ_SNR_HIGH_THRESHOLD", S::Am},
        {0x3202, "AM_RSQ_SNR_LOW_THRESHOLD", S::Am},
        {0x3203, "AM_RSQ_RSSI_HIGH_THRESHOLD", S::Am},
        {0x3204, "AM_RSQ_RSSI_LOW_THRESHOLD", S::Am},
        {0x3300, "AM_SOFT_MUTE_RATE", S::Am},
        {0x3301, "AM_SOFT_MUTE_SLOPE", S::Am},
        {0x3302, "AM_SOFT_MUTE_MAX_ATTENUATION", S::Am},
        {0x3303, "AM_SOFT_MUTE_SNR_THRESHOLD", S::Am},
        {0x3304, "AM_SOFT_MUTE_RELEASE_RATE", S::Am},
        {0x3305, "AM_SOFT_MUTE_ATTACK_RATE", S::Am},
        {0x3400, "AM_SEEK_BAND_BOTTOM", S::Am},
        {0x3401, "AM_SEEK_BAND_TOP", S::Am},
        {0x3402, "AM_SEEK_FREQ_SPACING", S::Am},
        {0x3403, "AM_SEEK_SNR_THRESHOLD", S::Am},
        {0x3404, "AM_SEEK_RSSI_THRESHOLD", S::Am},
        {0x4000, "RX_VOLUME", S::Both},
        {0x4001, "RX_HARD_MUTE", S::Both},
    };
    return table;
}

// Goes through the table from the front, so it does not depend on the entries being sorted. The
// caller gets a copy of the entry, or nullopt for an unknown number, which has to be checked
// before use.
std::optional<PropertyInfo> propertyInfo(int number) {
    const auto& table = knownProperties();
    const auto it = std::find_if(table.begin(), table.end(),
                                 [number](const PropertyInfo& p) { return p.number == number; });
    if (it == table.end()) return std::nullopt;
    return *it;
}

std::string propertyLabel(int number) {
    char text[16];
    // The mask keeps the number to four hex digits, so the text is 6 characters and always fits: 1
    // gives "0x0001", -1 gives "0xFFFF".
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(number) & 0xFFFFu);
    // The search takes the whole number, not the masked one: 0x4000 gives "0x4000 RX_VOLUME",
    // while 0x14000 finds no entry and gives plain "0x4000".
    const auto info = propertyInfo(number);
    return info ? std::string(text) + " " + info->name : std::string(text);
}

}  // namespace receiver
