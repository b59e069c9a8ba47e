#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "sim/sim_board.h"
#include "window_fixture.h"

namespace {

using testing_support::LineCall;
using testing_support::WindowTest;

using SerialPortsTest = WindowTest;

LineCall open(const char* port, int result) {
    return {LineCall::Open, result, 0, std::string(port) + ":9600,N,8,1"};
}

// A STOP: from the state a port opens in (DTR and RTS on) it leaves the bus idle.
const std::vector<LineCall> kStop{
    {LineCall::Dtr, 1},        {LineCall::Delay, 0, 0.2}, {LineCall::Rts, 0},
    {LineCall::Delay, 0, 0.2}, {LineCall::Dtr, 0},        {LineCall::Delay, 0, 0.2},
};

std::vector<LineCall> operator+(std::vector<LineCall> a, const std::vector<LineCall>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every port that opens has its read-back measured before anything else, SCL held low: on a port
// whose CTS follows at once, SDA held low as the open left it, released, pulled low and released
// again, CTS read after each.
const std::vector<LineCall> kReadBack{
    {LineCall::Rts, 1}, {LineCall::Dtr, 1}, {LineCall::Cts, 1},
    {LineCall::Dtr, 0}, {LineCall::Cts, 0}, {LineCall::Dtr, 1},
    {LineCall::Cts, 1}, {LineCall::Dtr, 0}, {LineCall::Cts, 0},
};

// The start always ends: time base, 100 ms, and a STOP that leaves the bus idle.
const std::vector<LineCall> kIdleTail =
    std::vector<LineCall>{{LineCall::TimeInit}, {LineCall::Delay, 0, 100}} + kStop;

TEST_F(SerialPortsTest, LoadOpensComTwoFallsBackToComOneAndReportsWhatFails) {
    struct Case {
        const char* name;
        std::set<std::string> available;
        std::vector<LineCall> opens;
        QStringList messages;
        const char* selected;
    };
    const std::vector<Case> cases{
        {"COM2 there", {"COM2", "COM1"}, std::vector{open("COM2", 1)} + kReadBack, {}, "Option2"},
        {"only COM1",
         {"COM1"},
         std::vector{open("COM2", 0), open("COM1", 1), {LineCall::Close}, open("COM1", 1)} +
             kReadBack,
         {},
         "Option1"},
        {"neither",
         {},
         {open("COM2", 0), open("COM1", 0), {LineCall::Close}, open("COM1", 0)},
         {"COM1 Error", "COM Error"},
         "Option1"},
    };
    for (const Case& c : cases) {
        w.reset();
        line.clear();
        messages.clear();
        line.openable = c.available;
        w = std::make_unique<window::MainWindow>(line);
        w->load();
        std::vector<LineCall> expected = c.opens;
        expected.insert(expected.end(), kIdleTail.begin(), kIdleTail.end());
        EXPECT_EQ(line.calls, expected) << c.name;
        EXPECT_EQ(messages, c.messages) << c.name;
        EXPECT_EQ(details.size(), messages.size()) << c.name;
        EXPECT_TRUE(find<QRadioButton>(c.selected)->isChecked()) << c.name;
        w->show();
        EXPECT_TRUE(w->isVisible()) << c.name;
    }
}

// Under each box's text, what the system said of each port that did not open, so that a
// program started from the menu says why too.
TEST(SerialPortBoxes, SayWhyEachPortDidNotOpen) {
    QStringList texts;
    QStringList details;
    window::setMessageHandler([&](QWidget*, const QString& text, const QString& detail) {
        texts.append(text);
        details.append(detail);
    });
    sim::BoardConfig elsewhere;
    elsewhere.ports = {3};
    sim::SimBoard board(elsewhere);
    {
        window::MainWindow w(board);
        w.load();
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("COM1 Error"), QStringLiteral("COM Error")}));
    ASSERT_EQ(details.size(), 2);
    EXPECT_EQ(details[0], QStringLiteral("COM1: no simulated board on COM1 (it is on COM3)"));
    EXPECT_EQ(details[1], QStringLiteral("COM2: no simulated board on COM2 (it is on COM3)\n"
                                         "COM1: no simulated board on COM1 (it is on COM3)"));
    window::setMessageHandler({});
}

TEST_F(SerialPortsTest, SwitchingPortsClosesFirstAndReportsAPortThatWillNotOpen) {
    line.openable = {"COM2", "COM4"};
    loadWindow();
    find<QRadioButton>("Option3")->setChecked(true);
    EXPECT_EQ(line.calls, (std::vector<LineCall>{{LineCall::Close}, open("COM3", 0)}));
    EXPECT_EQ(messages, QStringList{"COM3 Error"});
    EXPECT_TRUE(find<QRadioButton>("Option3")->isChecked());
    EXPECT_FALSE(find<QRadioButton>("Option2")->isChecked());

    // Clicked with the mouse, a port that fails is tried once: the selection and the click are
    // one attempt, not two.
    find<QRadioButton>("Option2")->setChecked(true);
    line.clear();
    messages.clear();
    QTest::mouseClick(find<QRadioButton>("Option3"), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(line.calls, (std::vector<LineCall>{{LineCall::Close}, open("COM3", 0)}));
    EXPECT_EQ(messages, QStringList{"COM3 Error"});

    line.clear();
    messages.clear();
    QTest::mouseClick(find<QRadioButton>("Option4"), Qt::LeftButton, {}, QPoint(6, 6));
    // The port that opened is brought to the idle bus (it opens with both lines pulled low); the
    // time base is not restarted.
    EXPECT_EQ(line.calls,
              (std::vector<LineCall>{{LineCall::Close}, open("COM4", 1)} + kReadBack + kStop));
    EXPECT_TRUE(messages.isEmpty());
}

// Clicking the option that is already selected: a retry while no port is open, nothing while one
// is.
TEST_F(SerialPortsTest, ClickingTheSelectedOptionRetriesOnlyWhenNoPortIsOpen) {
    const auto clickOption = [this](const char* name) {
        QTest::mouseClick(find<QRadioButton>(name), Qt::LeftButton, {}, QPoint(6, 6));
    };
    const std::vector<LineCall> retryCom1 =
        std::vector<LineCall>{{LineCall::Close}, open("COM1", 1)} + kReadBack + kStop;
    line.openable = {};
    loadWindow();  // neither COM2 nor COM1: Option1 selected, no port open
    messages.clear();

    clickOption("Option1");  // still not there: the message again
    EXPECT_EQ(line.calls, (std::vector<LineCall>{{LineCall::Close}, open("COM1", 0)}));
    EXPECT_EQ(messages, QStringList{"COM1 Error"});

    line.openable = {"COM1"};  // plugged in now
    line.clear();
    messages.clear();
    clickOption("Option1");
    EXPECT_EQ(line.calls, retryCom1);
    EXPECT_TRUE(messages.isEmpty());

    line.clear();
    clickOption("Option1");  // open: nothing to do
    EXPECT_TRUE(line.calls.empty());

    line.vanish();  // the adapter is pulled while the bench is idle
    clickOption("Option1");
    EXPECT_EQ(line.calls, retryCom1);
    EXPECT_TRUE(find<QRadioButton>("Option1")->isChecked());
}

TEST_F(SerialPortsTest, ClosingReleasesTxdBeforeClosingThePortAndPowersNothingDown) {
    loadWindow();
    w->close();
    EXPECT_EQ(line.calls, (std::vector<LineCall>{{LineCall::Txd, 0}, {LineCall::Close}}));
    line.clear();
    w.reset();  // destroying a closed window does it no second time
    EXPECT_TRUE(line.calls.empty());
}

TEST_F(SerialPortsTest, OpeningTheWindowSendsNothingToTheReceiver) {
    line.openable = {"COM2"};
    w = std::make_unique<window::MainWindow>(line);
    w->load();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_TRUE(decodeTransactions(line.calls).empty());
}

}  // namespace

namespace {

// The real message box, not the test seam: modal, titled with the program's name, one OK button.
TEST(MessageBox, IsModalTitledWithTheProgramNameAndWaitsForOk) {
    window::setMessageHandler({});
    QString title;
    QString text;
    QString detail;
    bool modal = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        detail = box->informativeText();
        modal = box->isModal();
        EXPECT_EQ(box->buttons().size(), 1);
        box->button(QMessageBox::Ok)->click();
    });
    window::showMessage(nullptr, QStringLiteral("COM3 Error"),
                        QStringLiteral("COM3: /dev/ttyUSB7: No such file or directory"));
    EXPECT_EQ(title, "I2C");
    EXPECT_EQ(text, "COM3 Error");
    EXPECT_EQ(detail, "COM3: /dev/ttyUSB7: No such file or directory")
        << "shown, not behind a button";
    EXPECT_TRUE(modal);
}

}  // namespace
