// Every handler of the window, as the bus and the waits see it: which frames, which waits, in
// which order. The panel tests look at what the handlers show.
#include <functional>

#include "window_fixture.h"

namespace {

using testing_support::Transactions;
using testing_support::WindowTest;

using HandlersTest = WindowTest;

const std::string kTuneStatus = "W 22 42 03";
// Eight bytes are read: the first seven are acknowledged (A), the last is not (N), which ends the
// read.
const std::string kTuneStatusReply = "R 23 AAAAAAAN";
// The last byte is the slider position: 0x3F is 63.
const std::string kVolume63 = "W 22 12 00 40 00 00 3F";

TEST_F(HandlersTest, EachHandlerSendsItsFramesAndWaitsInOrder) {
    struct Case {
        const char* name;
        std::function<void()> act;
        // Frames and waits share one list, so a wait that moves to the other side of a frame fails
        // as well as one that is missing.
        Transactions expected;
    };
    // Each action clears the record just before the handler runs.
    const auto clickWith = [this](const char* field, const char* text, const char* button) {
        // The returned lambda runs after this helper has returned, so the arguments are captured
        // by copy; references to them would dangle.
        return [=, this] {
            type(field, QString::fromLatin1(text));
            line.clear();
            click(button);
        };
    };
    // Leaves fields and sliders as loading set them, so the FM start case without a volume frame
    // relies on HScroll1 starting at 63.
    const auto clickOnly = [this](const char* button) {
        return [=, this] {
            line.clear();
            click(button);
        };
    };
    // A scroll bar signals only a change of value, so the position must differ from the one the
    // slider has after loading, or no frame is sent.
    const auto slide = [this](const char* slider, int position) {
        return [=, this] {
            line.clear();
            find<QScrollBar>(slider)->setValue(position);
        };
    };
    // The slider is moved before the record is cleared, so the frame from that move is not
    // counted. The volume frame expected later comes from the start handler putting the slider
    // back to 63.
    const auto withVolumeAt = [this](int position, const char* button) {
        return [=, this] {
            find<QScrollBar>("HScroll1")->setValue(position);
            line.clear();
            click(button);
        };
    };
    // The step buttons send the sum of the field and their step as two bytes, high byte first: 549
    // + 9 = 558 = 0x022E, and 549 - 9 = 540 = 0x021C. Slider frames end in the position: 17 gives
    // 0x11.
    const std::vector<Case> cases{
        // FM panel
        {"FM start, volume slider elsewhere",
         withVolumeAt(20, "Command1"),
         {"TIMEINIT", "TXD 1", "wait 200", "stop", "wait 10", "TXD 0", "wait 200", "W 22 01 10 05",
          "wait 250", "wait 50", kVolume63, "W 22 20 00 22 60 00"}},
        {"FM start, volume slider at 63",
         clickOnly("Command1"),
         {"TIMEINIT", "TXD 1", "wait 200", "stop", "wait 10", "TXD 0", "wait 200", "W 22 01 10 05",
          "wait 250", "wait 50", "W 22 20 00 22 60 00"}},
        {"/100 MHz", clickWith("Text3", "8800", "Command2"), {"W 22 20 00 22 60 00"}},
        {"Suchen max 1 s",
         clickOnly("Command4"),
         {"W 22 21 08", "wait 1000", "W 22 22 03", kTuneStatusReply}},
        // AM panel
        {"AM start, volume slider elsewhere",
         withVolumeAt(10, "Command3"),
         {"W 22 11", "wait 200", "W 22 14", "R 23 N", "REALTIME", "W 22 01 11 05", "NORMALTIME",
          "wait 250", "W 22 14", "R 23 N", "W 22 14", "R 23 N", "wait 50", kVolume63,
          "W 22 40 00 02 25 00"}},
        {" kHz",
         clickWith("Text4", "1000", "Command5"),
         {"W 22 40 00 03 E8 00", "wait 500", kTuneStatus, kTuneStatusReply}},
        {"AM Tune Status", clickOnly("Command7"), {kTuneStatus, kTuneStatusReply}},
        {"+9 kHz", clickWith("Text4", "549", "Command9"), {"W 22 40 00 02 2E 00"}},
        {"-9 kHz", clickWith("Text4", "549", "Command10"), {"W 22 40 00 02 1C 00"}},
        {"+5 kHz", clickWith("Text4", "549", "Command11"), {"W 22 40 00 02 2A 00"}},
        {"-5 kHz", clickWith("Text4", "549", "Command12"), {"W 22 40 00 02 20 00"}},
        {"+1 kHz", clickWith("Text4", "549", "Command13"), {"W 22 40 00 02 26 00"}},
        {"-1 kHz", clickWith("Text4", "549", "Command14"), {"W 22 40 00 02 24 00"}},
        {"Suchen",
         clickWith("Text4", "1000", "Command15"),
         {"W 22 12 00 34 02 00 09", "W 22 41 08"}},
        {"Suchen  max. 2 s",
         clickWith("Text4", "1000", "Command6"),
         {"W 22 12 00 34 02 00 09", "W 22 41 08", "wait 2000", kTuneStatus, kTuneStatusReply}},
        {"RSQ Status", clickOnly("Command8"), {"W 22 43 00", "R 23 AAAAAN"}},
        // Settings panel
        {"volume", slide("HScroll1", 0), {"W 22 12 00 40 00 00 00"}},
        {"bandwidth", slide("HScroll2", 0), {"W 22 12 00 31 02 00 00"}},
        {"Mute", slide("HScroll3", 17), {"W 22 12 00 33 03 00 11"}},
        {"SNR", slide("HScroll4", 63), {"W 22 12 00 34 03 00 3F"}},
        {"RSSI", slide("HScroll5", 0), {"W 22 12 00 34 04 00 00"}},
        {"Power Down", clickOnly("Command16"), {"W 22 11"}},
        {"KW", clickOnly("Command20"), {"W 22 80 02", "W 22 81 00"}},
        {"MW", clickOnly("Command21"), {"W 22 81 02"}},
    };
    for (const Case& c : cases) {
        // Loads the window before each case; the traffic of loading drops out because the action
        // clears the record itself.
        loadWindow();
        c.act();
        // The case name tells which row failed, as the loop goes on after a mismatch.
        EXPECT_EQ(transcript(), c.expected) << c.name;
    }
}

}  // namespace
