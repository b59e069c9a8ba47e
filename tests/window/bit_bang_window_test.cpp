// The window's work through an FTDI chip in synchronous bit-bang reaches the chip byte for byte
// as it does through the serial path: each scenario on the simulated board both ways, the
// frames the chip saw compared. And the chip let go (its serial driver given back) when the
// window changes its port.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "sim/ftdi_chip.h"
#include "sim/sim_board.h"
#include "window/main_window.h"
#include "window/message_box.h"

namespace {

// What the chip saw: START, each byte with what followed it in its acknowledge clock, STOP.
std::vector<std::string> framesSeen(const sim::SimBoard& board) {
    // A frame is added to the result only at its STOP, so one still open at the end of the log, or
    // overtaken by another START, does not appear. A fault gets an entry of its own, ahead of the
    // frame it interrupted.
    std::vector<std::string> frames;
    std::string frame;
    for (const sim::BusEvent& e : board.slave().log()) {
        switch (e.kind) {
            case sim::BusEvent::Start:
                frame = "S";
                break;
            case sim::BusEvent::Byte:
                // The acknowledge is part of the text, so two runs with equal bytes but a
                // different ACK or NAK compare as different.
                frame += line::byteText(e.value, e.acked);
                break;
            case sim::BusEvent::Stop:
                frames.push_back(frame + " P");
                frame.clear();
                break;
            case sim::BusEvent::Fault:
                frames.push_back("fault: " + e.text);
                break;
        }
    }
    return frames;
}

// Owns a loaded window and works its controls by object name. The line is only borrowed and must
// outlive this object, and a name has to exist in the window because the lookups are used
// unchecked.
class OnWindow {
  public:
    explicit OnWindow(line::LineInterface& line) : w_(std::make_unique<window::MainWindow>(line)) {
        w_->load();
    }
    void click(const char* name) {
        QTest::mouseClick(w_->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    void type(const char* name, const char* text) {
        QLineEdit* field = w_->findChild<QLineEdit*>(QString::fromLatin1(name));
        // Key clicks insert at the cursor, so without the clear the new text would join the old.
        field->clear();
        QTest::keyClicks(field, QString::fromLatin1(text));
    }
    void slide(const char* name, int value) {
        // QScrollBar signals a change only when the value really differs, so sliding to the
        // present position triggers nothing.
        w_->findChild<QScrollBar*>(QString::fromLatin1(name))->setValue(value);
    }
    window::MainWindow& window() { return *w_; }

  private:
    std::unique_ptr<window::MainWindow> w_;
};

// One sequence of user actions, run once for each path on a new window. The functions capture
// nothing, so both runs do the same work.
struct Scenario {
    const char* name;
    std::function<void(OnWindow&)> run;
};

const Scenario kScenarios[] = {
    {"FM start and two seeks", [](OnWindow& w) {
         w.click("Command1");
         w.click("Command4");
         w.click("Command4");
     }},
    {"FM tune and the signal", [](OnWindow& w) {
         w.click("Command1");
         w.type("Text3", "9140");
         w.click("Command2");
         w.click("Command8");
     }},
    {"AM start, tune, steps, the short-wave coil", [](OnWindow& w) {
         w.click("Command3");
         w.type("Text4", "1000");
         w.click("Command5");
         w.click("Command9");
         w.click("Command12");
         w.click("Command20");
         w.type("Text4", "6000");
         w.click("Command5");
         w.click("Command21");
         // Reads the status without tuning again, after the switch back from the short-wave coil.
         w.click("Command7");
     }},
    {"AM seek", [](OnWindow& w) {
         w.click("Command3");
         w.type("Text4", "549");
         w.click("Command5");
         w.click("Command6");
     }},
    {"sliders and power down", [](OnWindow& w) {
         w.click("Command3");
         w.slide("HScroll2", 0);
         w.slide("HScroll5", 10);
         w.slide("HScroll1", 30);
         // Power down comes last, because the chip refuses commands such as a status read
         // afterwards.
         w.click("Command16");
     }},
};

TEST(BitBangWindow, EveryScenarioSendsTheSerialPathsFramesByteForByte) {
    // The handler is shared by the whole program. An empty one swallows the window's messages
    // here, and it is reset at the end so that later tests do not inherit it.
    window::setMessageHandler([](QWidget*, const QString&, const QString&) {});
    for (const Scenario& s : kScenarios) {
        SCOPED_TRACE(s.name);
        // Each path gets a new board in every scenario, so both logs start from the same chip
        // state.
        sim::SimBoard serialBoard;
        {
            OnWindow w(serialBoard);
            s.run(w);
        }
        sim::SimBoard board;
        {
            sim::BitBangBoard ftdi(board, *line::ftdiChipNamed("FT232R"), 2);
            // Declared after the FTDI board, so the window is destroyed first, while its line
            // still exists. The logs are read after both windows are gone and therefore include
            // anything sent on closing.
            OnWindow w(ftdi.line);
            s.run(w);
        }
        const std::vector<std::string> serial = framesSeen(serialBoard);
        // Two empty logs would be equal too; this makes sure the scenario really reached the chip.
        EXPECT_GT(serial.size(), 3u);
        EXPECT_EQ(framesSeen(board), serial);
    }
    window::setMessageHandler({});
}

TEST(BitBangWindow, APortChangeLetsTheChipGoWithItsSerialDriverBack) {
    window::setMessageHandler([](QWidget*, const QString&, const QString&) {});
    sim::SimBoard board;
    sim::BitBangBoard ftdi(board, *line::ftdiChipNamed("FT232R"), 2);
    {
        OnWindow w(ftdi.line);
        ASSERT_TRUE(ftdi.line.isOpen());
        // While bit-bang holds the chip, the kernel's serial driver is detached; the checks after
        // the port change expect the reverse.
        EXPECT_FALSE(ftdi.chip.kernelDriverAttached());
        // Checking the radio button from code stands for the user choosing another port, and the
        // window reacts before the call returns.
        w.window().findChild<QRadioButton*>(QStringLiteral("Option3"))->setChecked(true);
        EXPECT_FALSE(ftdi.line.isOpen());
        EXPECT_TRUE(ftdi.chip.kernelDriverAttached());
        EXPECT_FALSE(ftdi.chip.inBitBang());
        // The order counts: the chip must go back to UART mode while it is still open, so "uart"
        // is the last call but one and "close" the last.
        EXPECT_EQ(ftdi.chip.calls().end()[-2], "uart");
        EXPECT_EQ(ftdi.chip.calls().back(), "close");
    }
    window::setMessageHandler({});
}

}  // namespace
