// The whole bench on the simulated board: the real window, the receiver layer and the board's
// chip, on a virtual clock.
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include "line/adapters.h"
#include "sim/board_faults.h"
#include "sim/sim_board.h"
#include "watched_bus.h"
#include "window/number_text.h"
#include "window_fixture.h"

namespace {

class BenchOnBoard : public ::testing::Test {
  protected:
    sim::SimBoard board;
    std::unique_ptr<window::MainWindow> w;
    QStringList messages;

    void SetUp() override {
        window::setMessageHandler(
            [this](QWidget*, const QString& t, const QString&) { messages.append(t); });
        w = std::make_unique<window::MainWindow>(board);
        w->load();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void TearDown() override {
        w.reset();
        window::setMessageHandler({});
    }
    void click(const char* name) {
        QTest::mouseClick(w->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    QLineEdit* field(const char* name) {
        return w->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    void type(const char* name, const QString& text) {
        field(name)->clear();
        QTest::keyClicks(field(name), text);
    }
    double shownInductanceUh() { return window::Read_Number(field("Text6")->text()); }
};

TEST_F(BenchOnBoard, FmStartAndSeekShowTheNextStation) {
    EXPECT_TRUE(messages.isEmpty());
    click("Command1");
    EXPECT_EQ(field("Text3")->text(), "8800");
    click("Command4");
    EXPECT_EQ(field("Text3")->text(), "8850");
    click("Command4");
    EXPECT_EQ(field("Text3")->text(), "8920");
    EXPECT_TRUE(board.slave().faults().empty());
}

TEST_F(BenchOnBoard, AmTuneShowsTheStationAndTheBoardsCoil) {
    click("Command3");
    EXPECT_EQ(field("Text4")->text(), "549");
    type("Text4", "1000");
    click("Command5");
    EXPECT_EQ(field("Text4")->text(), "1000");
    EXPECT_EQ(field("Text1")->text(), " 44 dBuV");
    EXPECT_EQ(field("Text2")->text(), " 20 dB SNR");
    EXPECT_TRUE(field("Text5")->text().endsWith(" pF"));
    EXPECT_NEAR(shownInductanceUh() / sim::Coils{}.mwUh, 1.0, 0.01);

    // "KW" switches GPO1 low: the short-wave coil shows on the next readout.
    click("Command20");
    type("Text4", "6000");
    click("Command5");
    EXPECT_NEAR(shownInductanceUh() / sim::Coils{}.kwUh, 1.0, 0.01);
    // The medium-wave coil needs less than the varactor's 7 pF floor at 6 MHz: a clamped value
    // that no longer resolves the coil. Back on medium wave it does again.
    click("Command21");
    click("Command7");
    EXPECT_EQ(field("Text5")->text(), " 7.095 pF");
    type("Text4", "1000");
    click("Command5");
    EXPECT_NEAR(shownInductanceUh() / sim::Coils{}.mwUh, 1.0, 0.01);
    EXPECT_TRUE(board.slave().faults().empty());
}

TEST_F(BenchOnBoard, AmSeekUsesTheBandsSpacing) {
    click("Command3");
    struct Case {
        const char* from;
        int spacing;
        const char* found;
    };
    for (const Case& c :
         {Case{"1000", 9, "1045"}, Case{"6000", 5, "6005"}, Case{"549", 9, "612"}}) {
        type("Text4", QString::fromLatin1(c.from));
        click("Command5");
        click("Command6");
        EXPECT_EQ(field("Text4")->text(), c.found) << c.from;
        EXPECT_EQ(board.chip().property(0x3402), c.spacing) << c.from;
    }
    // "Suchen" alone: the seek runs on; "AM Tune Status" a little later shows where it stopped.
    type("Text4", "1000");
    click("Command5");
    click("Command15");
    board.DELAY(1000);
    click("Command7");
    EXPECT_EQ(field("Text4")->text(), "1045");
    EXPECT_TRUE(board.slave().faults().empty());
}

TEST_F(BenchOnBoard, SlidersReachTheChipsProperties) {
    click("Command3");
    w->findChild<QScrollBar*>(QStringLiteral("HScroll2"))->setValue(0);
    w->findChild<QScrollBar*>(QStringLiteral("HScroll5"))->setValue(10);
    w->findChild<QScrollBar*>(QStringLiteral("HScroll1"))->setValue(30);
    EXPECT_EQ(board.chip().property(0x3102), 0);
    EXPECT_EQ(board.chip().property(0x3404), 10);
    EXPECT_EQ(board.chip().property(0x4000), 30);
    click("Command16");
    EXPECT_EQ(board.chip().state(), sim::ChipModel::State::PoweredDown);
    EXPECT_TRUE(board.slave().faults().empty());
}

}  // namespace

namespace {

// Behind a PL2303 clone (a late CTS, no break) with the chip left powered up in FM by an earlier
// session: "FM" says once, in a box, that it cannot reset the chip, and starts it all the same.
TEST(BenchBehindAnAdapter, FmStartWithoutABreakSaysSoOnceAndStarts) {
    QStringList messages;
    window::setMessageHandler(
        [&messages](QWidget*, const QString& t, const QString&) { messages.append(t); });
    sim::BoardConfig config;
    config.adapter = *line::adapterNamed("pl2303-clone");
    config.chipLeftIn = sim::ChipModel::State::Fm;
    sim::SimBoard board(config);
    {
        window::MainWindow w(board);
        w.load();
        const auto click = [&w](const char* name) {
            QTest::mouseClick(w.findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
        };
        click("Command1");
        click("Command1");
        EXPECT_EQ(messages, QStringList{QStringLiteral("Dieser Adapter sendet kein Break, also "
                                                       "kann TXD den Empf\u00E4nger nicht "
                                                       "zur\u00FCcksetzen.")});
        EXPECT_EQ(board.chip().state(), sim::ChipModel::State::Fm);
        click("Command4");
        EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("Text3"))->text(), "8850");
    }
    EXPECT_TRUE(board.slave().faults().empty());
    window::setMessageHandler({});
}

}  // namespace

namespace {

// A chip the bench cannot hear, each way a bench meets one: each start says so in one box, in
// German; no readout shows a number that was not read, the frequency boxes keep the frequency
// they held, and a step goes on from it.
TEST(BenchReadouts, ASilentChipIsSaidAtTheStartAndNoNumberIsInvented) {
    struct Case {
        const char* fault;
        const char* shown;  // in the readouts, beside the FM seek and in the frequency boxes' tips
    };
    const Case cases[] = {
        {"no-chip", "keine Antwort"},
        {"reset-held", "keine Antwort"},
        {"cts-not-wired", "keine Antwort"},
        {"cts-stuck-on", "nicht bereit"},
    };
    for (const Case& c : cases) {
        QStringList messages;
        window::setMessageHandler(
            [&messages](QWidget*, const QString& t, const QString&) { messages.append(t); });
        sim::BoardConfig config;
        ASSERT_TRUE(sim::applyBoardFault(c.fault, config));
        sim::SimBoard board(config);
        testing_support::WatchedBus bus(board);
        std::vector<std::string> frames;
        bus.onFrame = [&frames](const std::string& f) { frames.push_back(f); };
        window::MainWindow w(bus);
        w.load();
        const auto click = [&w](const char* name) {
            QTest::mouseClick(w.findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
        };
        const auto field = [&w](const char* name) {
            return w.findChild<QLineEdit*>(QString::fromLatin1(name));
        };
        const QString shown = QString::fromLatin1(c.shown);
        click("Command3");  // "AM"
        ASSERT_EQ(messages.size(), 1) << c.fault;
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("AM gestartet, doch "))) << c.fault;
        click("Command7");  // "AM Tune Status"
        for (const char* readout : {"Text1", "Text2", "Text5", "Text6"}) {
            EXPECT_EQ(field(readout)->text(), shown) << c.fault << " " << readout;
        }
        EXPECT_EQ(field("Text4")->text(), "549") << c.fault;
        EXPECT_EQ(field("Text4")->toolTip(), shown) << c.fault;
        frames.clear();
        click("Command9");  // "+9 kHz": from 549, not from a word
        EXPECT_EQ(field("Text4")->text(), " 558") << c.fault;
        EXPECT_EQ(frames, std::vector<std::string>{"W 22 40 00 02 2E 00"}) << c.fault;
        click("Command8");  // "RSQ Status"
        EXPECT_EQ(field("Text1")->text(), shown) << c.fault;
        click("Command1");  // "FM"
        ASSERT_EQ(messages.size(), 2) << c.fault;
        EXPECT_TRUE(messages[1].startsWith(QStringLiteral("FM gestartet, doch "))) << c.fault;
        click("Command4");  // "Suchen max 1 s"
        EXPECT_EQ(field("Text3")->text(), "8800") << c.fault;
        EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("seekReply"))->text(), shown) << c.fault;
        for (const QLineEdit* f : w.findChildren<QLineEdit*>()) {
            if (f->objectName() == "Text3" || f->objectName() == "Text4") continue;
            EXPECT_FALSE(f->text().contains(QRegularExpression(QStringLiteral("[0-9]"))))
                << c.fault << " " << f->objectName().toStdString() << ": a number not read";
        }
        EXPECT_EQ(messages.size(), 2) << c.fault << ": one box a start";
    }
    window::setMessageHandler({});
}

// A chip that refuses (powered down) shows ERR; a start that works clears it, and is silent.
TEST(BenchReadouts, ARefusalShowsErrUntilAStartThatWorks) {
    QStringList messages;
    window::setMessageHandler(
        [&messages](QWidget*, const QString& t, const QString&) { messages.append(t); });
    sim::SimBoard board;
    window::MainWindow w(board);
    w.load();
    const auto click = [&w](const char* name) {
        QTest::mouseClick(w.findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    };
    const auto field = [&w](const char* name) {
        return w.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
    };
    click("Command3");
    click("Command16");  // "Power Down"
    click("Command7");
    for (const char* readout : {"Text1", "Text2", "Text5", "Text6"}) {
        EXPECT_EQ(field(readout), "ERR") << readout;
    }
    click("Command4");
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("seekReply"))->text(), "ERR");
    click("Command3");
    for (const char* readout : {"Text1", "Text2", "Text5", "Text6"}) {
        EXPECT_EQ(field(readout), "") << readout << " still says the refusal of before";
    }
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("seekReply"))->text(), "");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    click("Command7");
    EXPECT_EQ(field("Text4"), "549");
    EXPECT_EQ(field("Text1"), " 45 dBuV");
    window::setMessageHandler({});
}

// A chip that does not answer: every readout says so whole, whatever its width, in the system's
// font sized in points as here, or in pixels as on Windows.
TEST(Readouts, KeineAntwortFitsEveryReadout) {
    const QFont system = QApplication::font();
    QFont inPixels = system;
    inPixels.setPixelSize(16);
    for (const QFont& font : {system, inPixels}) {
        QApplication::setFont(font);
        window::setMessageHandler([](QWidget*, const QString&, const QString&) {});
        sim::BoardConfig config;
        config.chipFitted = false;
        sim::SimBoard board(config);
        window::MainWindow w(board);
        w.load();
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        for (const char* button : {"Command3", "Command7", "Command8", "Command4"}) {
            QTest::mouseClick(w.findChild<QPushButton*>(QString::fromLatin1(button)),
                              Qt::LeftButton);
        }
        const QLabel* seek = w.findChild<QLabel*>(QStringLiteral("seekReply"));
        EXPECT_EQ(seek->text(), QStringLiteral("keine Antwort"));
        EXPECT_LE(QFontMetrics(seek->font()).horizontalAdvance(seek->text()), seek->width());
        for (const char* name : {"Text1", "Text2", "Text5", "Text6"}) {
            const QLineEdit* f = w.findChild<QLineEdit*>(QString::fromLatin1(name));
            EXPECT_EQ(f->text(), QStringLiteral("keine Antwort")) << name;
            const QFontMetrics metrics(f->font());
            if (metrics.horizontalAdvance(QStringLiteral("iiii")) ==
                metrics.horizontalAdvance(QStringLiteral("WWWW"))) {
                GTEST_SKIP() << "no real font here: every character is a box of one width "
                                "(Wine's offscreen platform)";
            }
            EXPECT_LT(QFontMetrics(f->font()).horizontalAdvance(f->text()),
                      f->contentsRect().width() - 4)
                << name << " is " << f->contentsRect().width() << " px wide, its font "
                << f->font().toString().toStdString();
        }
    }
    QApplication::setFont(system);
    window::setMessageHandler({});
}

}  // namespace

namespace {

// A refused reading leaves its reason on the frequency box; a start that works takes it from
// both bands' boxes (the chip the reading came from has started anew).
TEST_F(BenchOnBoard, AStartThatWorksClearsBothBandsRefusals) {
    click("Command1");  // "FM"
    click("Command7");  // "AM Tune Status" while in FM: refused
    ASSERT_EQ(field("Text4")->toolTip(), "ERR");
    click("Command1");
    EXPECT_TRUE(field("Text4")->toolTip().isEmpty());
    click("Command3");  // "AM"
    click("Command4");  // "Suchen max 1 s": an FM seek and its status while in AM: refused
    ASSERT_EQ(field("Text3")->toolTip(), "ERR");
    click("Command3");
    EXPECT_TRUE(field("Text3")->toolTip().isEmpty());
}

}  // namespace

namespace {

// A faster step the board's edges do not hold: the start falls back to the standard pace, says
// so in a box, and starts the band again.
TEST(BenchOnSlowEdges, AStartAtAStepTheBusDoesNotHoldSaysSoAndGoesOnAtTheStandardPace) {
    QStringList messages;
    window::setMessageHandler(
        [&messages](QWidget*, const QString& t, const QString&) { messages.append(t); });
    sim::BoardConfig config;
    config.edges = sim::kSlowEdges;
    sim::SimBoard board(config);
    window::MainWindow w(board, receiver::paceAlways(*line::BusPace::ofStep(0.01)));
    w.load();
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Der Bus h\u00E4lt den schnelleren Schritt")))
        << messages[0].toStdString();
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("Text3"))->text(), "8800");
    window::setMessageHandler({});
}

}  // namespace
