// Which step a port runs at as it opens: --bus-step, else what is remembered for the port,
// else the standard one; what is remembered and what is said.
#include "modes/common/pace_choice.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "receiver/port_session.h"
#include "sim/sim_board.h"

namespace {

struct Opened {
    double stepMs = 0;
    std::vector<std::string> said;
    QString busStepAfter;  // what ports.ini holds for COM2 afterwards
};

// COM2 opened (twice) with `given` on the command line and a ports.ini holding `busStep` and
// `probed` as written there (empty: nothing; "none": a probe found no step that holds).
Opened openWith(const QString& given, const QString& busStep, const QString& probed,
                const line::AdapterProfile& adapter = line::kBuiltInUart) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ports.ini"));
    {
        QSettings written(file, QSettings::IniFormat);
        if (!busStep.isEmpty()) written.setValue(QStringLiteral("busStep/COM2"), busStep);
        if (!probed.isEmpty()) written.setValue(QStringLiteral("probedStep/COM2"), probed);
    }
    modes::PortSettings settings(file);
    sim::BoardConfig config;
    config.adapter = adapter;
    sim::SimBoard board(config);
    Opened o;
    modes::PaceChooser paces(given.isEmpty() ? std::nullopt : modes::parseBusStep(given), &settings,
                           [&o](const std::string& text) { o.said.push_back(text); });
    const receiver::PaceOf paceOf = [&paces](int port, const line::ReadBack& r) {
        return paces(port, r);
    };
    for (int open = 0; open < 2; ++open) {  // said once, however often it opens
        receiver::PortSession session(board, {2}, paceOf);
        EXPECT_TRUE(session.opened());
        o.stepMs = session.receiver().pace().stepMs();
    }
    o.busStepAfter = settings.paceText(2);
    return o;
}

TEST(BusPace, APortRunsAtTheStepGivenRememberedOrStandard) {
    struct Case {
        const char* name;
        QString given;
        QString busStep;  // in ports.ini before
        QString probed;
        double stepMs;
        QString busStepAfter;
        std::string said;  // what the one line said holds; empty: nothing said
    };
    const std::vector<Case> cases{
        {"nothing anywhere", {}, {}, {}, 0.2, {}, ""},
        {"a probe alone changes nothing", {}, {}, "0.01", 0.2, {}, ""},
        {"auto given",
         "auto",
         {},
         "0.01",
         0.01,
         "auto",
         "COM2 runs the bus at 0.01 ms steps, as its last probe recommended (--bus-step standard "
         "goes back)"},
        {"auto remembered: the menu entry's window",
         {},
         "auto",
         "0.02",
         0.02,
         "auto",
         "COM2 runs the bus at 0.02 ms steps, as its last probe recommended (--bus-step standard "
         "goes back)"},
        {"auto before any probe",
         "auto",
         {},
         {},
         0.2,
         "auto",
         "COM2 has not been probed: the standard 0.2 ms steps (--probe COM2 finds the board's)"},
        {"standard forgets auto",
         "standard",
         "auto",
         "0.01",
         0.2,
         {},
         "COM2 back at the standard pace for later starts too"},
        {"a step for this run", "0.05", "auto", "0.01", 0.05, "auto",
         "COM2 runs the bus at 0.05 ms steps"},
        {"a step written by hand",
         {},
         "0.1",
         {},
         0.1,
         "0.1",
         "COM2 runs the bus at 0.1 ms steps, as "},
        {"auto written by hand",
         {},
         "Auto",
         "0.01",
         0.01,
         "Auto",
         "COM2 runs the bus at 0.01 ms steps, as its last probe recommended"},
        {"a probe's step edited out of range",
         {},
         "auto",
         "0.0000001",
         0.2,
         "auto",
         "COM2 has not been probed"},
        {"a slip written by hand", {}, "fast", "0.01", 0.2, "fast", "COM2's bus step 'fast' in "},
        {"standard written by hand, a probe beside it",
         {},
         "standard",
         "0.01",
         0.2,
         "standard",
         ""},
        {"a probe's step over the standard one",
         "auto",
         {},
         "0.5",
         0.2,
         "auto",
         "COM2 has not been probed"},
        {"a probe that found no step holding",
         "auto",
         {},
         "none",
         0.2,
         "auto",
         "COM2's last probe found no step that holds: the standard 0.2 ms steps (--probe COM2 says "
         "why)"},
    };
    for (const Case& c : cases) {
        const Opened o = openWith(c.given, c.busStep, c.probed);
        EXPECT_EQ(o.stepMs, c.stepMs) << c.name;
        EXPECT_EQ(o.busStepAfter, c.busStepAfter) << c.name;
        if (c.said.empty()) {
            EXPECT_TRUE(o.said.empty()) << c.name << ": " << o.said.front();
        } else {
            ASSERT_EQ(o.said.size(), 1u) << c.name;
            EXPECT_EQ(o.said[0].rfind(c.said, 0), 0u) << c.name << ": " << o.said[0];
        }
    }
}

// A USB adapter's line calls (0.5 ms) outlast a short step: the calls set the pace, said once;
// at the standard step they do not.
TEST(BusPace, LineCallsLongerThanTheStepAreSaidOnce) {
    const line::AdapterProfile& ftdi = *line::adapterNamed("ftdi");
    const Opened o = openWith(QStringLiteral("0.01"), {}, {}, ftdi);
    EXPECT_EQ(o.stepMs, 0.01);
    ASSERT_EQ(o.said.size(), 2u);
    EXPECT_EQ(o.said[1],
              "COM2's line calls take 0.500 ms, longer than the 0.01 ms step: the calls set the "
              "pace there, and a shorter step gains nothing on this port");
    EXPECT_EQ(openWith(QStringLiteral("0.01"), {}, {}).said.size(), 1u) << "a built-in port";
    EXPECT_EQ(openWith(QStringLiteral("standard"), {}, {}, ftdi).said.size(), 0u)
        << "the standard step";
}

// What --bus-step takes: a step the bus can take, 'auto' or 'standard', and nothing else.
TEST(BusPace, BusStepTakesAStepTheBusCanTakeAutoOrStandard) {
    for (const char* taken : {"0.2", "0.001", " 0.05", "AUTO", "standard"}) {
        EXPECT_TRUE(modes::parseBusStep(QString::fromLatin1(taken))) << taken;
    }
    for (const char* refused : {"nan", "inf", "-0.01", "0", "0.21", "0.0009", "fast", ""}) {
        EXPECT_FALSE(modes::parseBusStep(QString::fromLatin1(refused))) << refused;
    }
}

}  // namespace
