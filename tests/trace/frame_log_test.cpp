#include "trace/frame_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>

#include "line/port_text.h"
#include "receiver/band_startup.h"
#include "receiver/receiver.h"
#include "sim/ftdi_chip.h"
#include "sim/sim_board.h"
#include "volume_stand_in.h"

namespace {

// The board's own log as frame lines without their times: "W 22A 40A ...", "R 23A 80A ... 64N".
std::vector<std::string> boardFrames(const std::deque<sim::BusEvent>& log) {
    std::vector<std::string> out;
    std::string frame;
    for (const sim::BusEvent& e : log) {
        if (e.kind == sim::BusEvent::Start && !frame.empty()) out.push_back(frame);
        if (e.kind == sim::BusEvent::Start) frame.clear();
        if (e.kind == sim::BusEvent::Byte) {
            if (frame.empty()) frame.assign(1, (e.value & 1) ? 'R' : 'W');
            char byte[8];
            std::snprintf(byte, sizeof byte, " %02X%c", e.value, e.acked ? 'A' : 'N');
            frame += byte;
        }
        if (e.kind == sim::BusEvent::Stop && !frame.empty()) {
            out.push_back(frame);
            frame.clear();
        }
    }
    return out;
}

// The frame log reads the bus from the program's side (its line changes and CTS reads) and
// writes what the chip on the board saw, ACK and NAK included, one line a frame: on the serial
// path, and through an FTDI chip in bit-bang that runs each transaction whole.
TEST(FrameLog, WritesEachFrameAsTheChipSawIt) {
    for (const bool bitBang : {false, true}) {
        SCOPED_TRACE(bitBang ? "bit-bang" : "serial");
        sim::SimBoard board;
        sim::BitBangBoard ftdi(board, *line::ftdiChipNamed("FT232R"), 2);
        std::vector<std::string> lines;
        trace::FrameLog log(
            bitBang ? static_cast<line::LineInterface&>(ftdi.line) : board,
            [&board] { return board.clock().nowNs(); },
            [&lines](const std::string& l) { lines.push_back(l); });
        receiver::Receiver rx(log);
        testing_support::VolumeStandIn volume{rx, 20};
        receiver::BandStartup startup(rx, volume.mover());
        ASSERT_EQ(line::openFirstPort(log, {2}), 2);
        startup.startAm();
        rx.AM_Tune_Freq(1000);
        rx.wait(500);
        rx.AM_Tune_Status();
        rx.bus().i2cStart();  // nobody at 0x20: a NAK
        rx.bus().i2cOut(0x40);
        rx.bus().i2cStop();
        rx.bus().i2cStart();  // a frame cut short after three bits
        for (int bit : {1, 0, 1}) {
            log.DTR(bit == 0);
            log.RTS(0);
            log.RTS(1);
        }
        rx.bus().i2cStop();

        std::vector<std::string> frames;
        for (const std::string& l : lines) {
            double seconds = -1;
            ASSERT_EQ(std::sscanf(l.c_str(), "%lf", &seconds), 1) << l;
            EXPECT_GE(seconds, 0) << l;
            frames.push_back(
                l.substr(l.find_first_not_of(' ', l.find(' ', l.find_first_not_of(' ')))));
        }
        std::vector<std::string> expected = boardFrames(board.slave().log());
        expected.emplace_back("? +3 bits");
        EXPECT_EQ(frames, expected);
        EXPECT_EQ(frames.at(0), "W 22A 11A");  // POWER_DOWN
        EXPECT_NE(std::find(frames.begin(), frames.end(), "W 22A 40A 00A 03A E8A 00A"),
                  frames.end());
        EXPECT_NE(std::find(frames.begin(), frames.end(), "W 40N"), frames.end());
        EXPECT_EQ(frames.at(frames.size() - 3).substr(0, 8), "R 23A 80");  // the tune status reply
        EXPECT_EQ(frames.at(frames.size() - 3).back(), 'N');  // the last byte read is NAKed
    }
}

}  // namespace
