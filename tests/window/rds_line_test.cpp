// The window's RDS line: off, the window sends exactly its handlers' frames; on, it reads the
// tuned station while idle, never cuts a frame and never shows what another station sent.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTimer>

#include "os/time_units.h"
#include "run_until.h"
#include "sim/sim_board.h"
#include "watched_bus.h"
#include "window_fixture.h"

namespace {

using testing_support::Transactions;
using testing_support::WindowTest;

// Off (as it starts): after each FM handler the event loop runs on, and the bus stays idle.
using RdsLineOff = WindowTest;

TEST_F(RdsLineOff, TheFmHandlersSendTheirFramesAndNothingWhileIdle) {
    loadWindow();
    EXPECT_FALSE(find<QCheckBox>("rdsOn")->isChecked());
    EXPECT_EQ(find<QCheckBox>("rdsOn")->text(), "RDS");
    line.queueReply({0x81, 0x00, 0x23, 0xB4, 0x30, 0x12, 0x00, 0x2A});
    struct Case {
        const char* button;
        Transactions expected;
    };
    const Case cases[] = {
        {"Command1",
         {"TIMEINIT", "TXD 1", "wait 200", "stop", "wait 10", "TXD 0", "wait 200", "W 22 01 10 05",
          "wait 250", "wait 50", "W 22 20 00 22 60 00"}},
        {"Command2", {"W 22 20 00 23 B4 00"}},
        {"Command4", {"W 22 21 08", "wait 1000", "W 22 22 03", "R 23 AAAAAAAN"}},
    };
    for (const Case& c : cases) {
        if (c.button == std::string("Command2")) type("Text3", QStringLiteral("9140"));
        line.clear();
        click(c.button);
        QTest::qWait(300);
        EXPECT_EQ(transcript(), c.expected) << c.button;
    }
}

using Frames = std::vector<std::string>;

using testing_support::runUntil;

// The real window on the simulated board, the frames on the bus decoded as they go.
class RdsLineOnBoard : public ::testing::Test {
  protected:
    sim::BoardConfig config;
    std::unique_ptr<sim::SimBoard> board;
    std::unique_ptr<testing_support::WatchedBus> bus;
    std::unique_ptr<window::MainWindow> w;
    Frames frames;

    QStringList messages;

    void SetUp() override {
        window::setMessageHandler(
            [this](QWidget*, const QString& text, const QString&) { messages.append(text); });
    }
    void TearDown() override {
        w.reset();
        window::setMessageHandler({});
    }
    // The window on the board, its ports at `pace`.
    void open(line::BusPace pace = {}) {
        board = std::make_unique<sim::SimBoard>(config);
        bus = std::make_unique<testing_support::WatchedBus>(*board);
        bus->onFrame = [this](const std::string& f) { frames.push_back(f); };
        w = std::make_unique<window::MainWindow>(*bus, receiver::paceAlways(pace));
        w->load();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    template <typename T>
    T* find(const char* name) {
        return w->findChild<T*>(QString::fromLatin1(name));
    }
    void click(const char* name) {
        QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton, {}, QPoint(4, 4));
    }
    void tune(const char* f10kHz) {
        find<QLineEdit>("Text3")->clear();
        QTest::keyClicks(find<QLineEdit>("Text3"), QString::fromLatin1(f10kHz));
        click("Command2");
    }
    QLabel* line() { return find<QLabel>("rdsLine"); }
    // The line shows `text` within `ms`, and never, until then, anything in `never`.
    bool shows(const std::function<bool(const QLabel*)>& done, int ms = 30000,
               const QString& never = {}) {
        return runUntil(
            [&] {
                if (!never.isEmpty() &&
                    (line()->text().contains(never) || line()->toolTip().contains(never))) {
                    seenNever = true;
                }
                return done(line());
            },
            ms);
    }
    // Every frame whole: no malformed transaction, each write of the reader its full length.
    void expectNoneCut() {
        for (const std::string& f : frames) {
            const bool cut = f.front() == '?' || (f.rfind("W 22 24", 0) == 0 && f.size() != 10) ||
                             (f.rfind("W 22 12", 0) == 0 && f.size() != 22);
            EXPECT_FALSE(cut) << f;
        }
        EXPECT_TRUE(board->slave().faults().empty()) << board->slave().faults().front();
    }
    bool seenNever = false;
};

const QString kBenchFm = QStringLiteral("BENCH FM  The Resistors - Ohm Sweet Ohm");

TEST_F(RdsLineOnBoard, ShowsTheTunedStationWholeAndNothingOfTheOneBefore) {
    open();
    click("rdsOn");
    click("Command1");
    tune("9140");
    ASSERT_TRUE(shows([](const QLabel* l) { return l->toolTip() == kBenchFm; }));
    EXPECT_TRUE(line()->text().startsWith(QStringLiteral("BENCH FM")));
    // Clicks in the middle of a reading: each handler's frames go out on an idle bus.
    for (int i = 0; i < 5; ++i) {
        QTest::qWait(37 * i);
        click("Command7");  // "AM Tune Status": refused in FM, harmless
        find<QScrollBar>("HScroll1")->setValue(40 + i);
    }
    tune("10230");
    EXPECT_TRUE(line()->text().isEmpty()) << "the old station's text went with the tune";
    EXPECT_TRUE(line()->toolTip().isEmpty());
    ASSERT_TRUE(shows([](const QLabel* l) { return l->toolTip().startsWith("KURZ FM"); }, 30000,
                      QStringLiteral("BENCH")));
    EXPECT_FALSE(seenNever) << "91.40's name or text shown after the tune";
    expectNoneCut();
}

// Nothing read where there is nothing to read: the bus stays idle while the window waits.
TEST_F(RdsLineOnBoard, PowerDownAmAndAnotherPortEndTheReading) {
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"Power Down", [this] { click("Command16"); }},
        {"AM", [this] { click("Command3"); }},
        {"COM1", [this] { find<QRadioButton>("Option1")->click(); }},
        {"RDS cleared", [this] { click("rdsOn"); }},
    };
    for (const Case& c : cases) {
        open();
        click("rdsOn");
        click("Command1");
        tune("9140");
        ASSERT_TRUE(shows([](const QLabel* l) { return l->text().startsWith("BENCH FM"); }))
            << c.what;
        c.act();
        frames.clear();
        QTest::qWait(600);
        EXPECT_EQ(frames, Frames{}) << c.what;
        EXPECT_TRUE(line()->text().isEmpty()) << c.what;
        EXPECT_TRUE(line()->toolTip().isEmpty()) << c.what;
        w.reset();
    }
}

// What the line says where it reads nothing: a station without RDS, a refused tune, a chip whose
// status never has CTS (given up, not read for ever).
TEST_F(RdsLineOnBoard, SaysWhyNothingComes) {
    struct Case {
        const char* what;
        sim::CtsWiring cts;
        const char* channel;
        const char* shown;
    };
    const Case cases[] = {
        {"no RDS on 88.50", sim::CtsWiring::Sda, "8850", "kein RDS"},
        {"CTS stuck on", sim::CtsWiring::StuckOn, "9140", "nicht bereit"},
    };
    for (const Case& c : cases) {
        config.cts = c.cts;
        open();
        click("rdsOn");
        click("Command1");
        tune(c.channel);
        ASSERT_TRUE(shows([&](const QLabel* l) { return l->text() == c.shown; })) << c.what;
        if (c.cts == sim::CtsWiring::StuckOn) {
            frames.clear();
            QTest::qWait(300);
            EXPECT_EQ(frames, Frames{}) << "given up";
        }
        w.reset();
    }
    // A tune the chip refuses: nothing is set up, nothing shown.
    config = {};
    open();
    click("rdsOn");
    click("Command1");
    tune("20000");
    QTest::qWait(300);
    EXPECT_TRUE(line()->text().isEmpty());
    for (const std::string& f : frames) EXPECT_EQ(f.rfind("W 22 12", 0), std::string::npos) << f;
}

// 99.80's text is padded to 64 characters: wider than the line, it scrolls through to its end.
TEST_F(RdsLineOnBoard, ATextWiderThanTheLineScrollsThrough) {
    open();
    find<QTimer>("rdsScroll")->setInterval(5);
    click("rdsOn");
    click("Command1");
    tune("9980");
    const QString text =
        QStringLiteral("Padded to sixty-four characters with spaces, as many stations do");
    ASSERT_TRUE(shows([&](const QLabel* l) { return l->toolTip().endsWith(text); }));
    const auto inView = [](const QLabel* l) {
        return QFontMetrics(l->font()).horizontalAdvance(l->text()) <= l->width();
    };
    EXPECT_FALSE(inView(line())) << "wider than the line, from its start";
    ASSERT_TRUE(shows([&](const QLabel* l) { return inView(l) && l->text().endsWith(" do"); }))
        << "scrolled to its end";
}

// On a faster bus (the step the probe recommends for the board) the reply read right after the
// command may come before the chip is done, and is read again.
TEST_F(RdsLineOnBoard, ReadsAtTheProbesStepToo) {
    open(*line::BusPace::ofStep(0.005));
    // At this pace the bus hardly moves the board's clock, and the line waits a group's time on
    // the toolkit's: the board's time goes on while the window waits, as it would.
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [this] { board->DELAY(40); });
    clock.start(5);
    click("rdsOn");
    click("Command1");
    tune("9140");
    ASSERT_TRUE(shows([](const QLabel* l) { return l->text().startsWith("BENCH FM"); }));
    EXPECT_TRUE(messages.isEmpty()) << "the pace held: " << messages.join(u'|').toStdString();
    expectNoneCut();
}

}  // namespace
