// The two programs started as a user starts them: no display needed for a mode, a trace that
// cannot be written, remembered ports, the frame log.
#include "program_run.h"

namespace {

using namespace testing_support;

// Help and an argument error, from a program started without a display: the command line is read
// before any toolkit starts (every other argument error is in command_line_test.cpp).
TEST(Programs, HelpAndArgumentErrorsNeedNoDisplay) {
    const Finished help = run(BENCH_PROGRAM, {QStringLiteral("--help")}, withoutDisplay());
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("--port <COMn=device>")))
        << help.err.toStdString();
    const Finished bad =
        run(BENCH_SIM_PROGRAM, {QStringLiteral("--sweep"), QStringLiteral("XM:1-2:1")},
            withoutDisplay());
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("unknown band 'XM': FM or AM")))
        << bad.err.toStdString();
}

TEST(Programs, ATraceThatCannotBeWrittenStopsBothProgramsAtTheStart) {
    const QString nowhere = testing_support::missingDevicePath() + QStringLiteral("/session.vcd");
    for (const char* program : {BENCH_PROGRAM, BENCH_SIM_PROGRAM}) {
        QStringList arguments{QStringLiteral("--vcd"), nowhere};
        if (QString::fromLatin1(program) == QStringLiteral(BENCH_PROGRAM))
            arguments += portsElsewhere();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const Finished r = run(program, arguments, env);
        EXPECT_EQ(r.status, 1) << program;
        EXPECT_TRUE(r.err.contains(QStringLiteral("cannot write the trace to ") + nowhere))
            << r.err.toStdString();
    }
}

// A mapping given once is used by later starts until it is forgotten; each start names the
// mapping in use.
// What the settings file remembers is used by later starts until it is forgotten, and each
// start names the mapping in use; a device that is not there is used for the one run only, and
// a slip is refused with the word meant.
TEST(Programs, APortMappingIsRememberedUntilForgotten) {
    QTemporaryDir config;
    QProcessEnvironment env = withoutDisplay();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    const QString adapter = testing_support::missingDevicePath() + QStringLiteral("-usb");
    const QString missing = testing_support::missingDevicePath();
    struct Started {
        int status;
        QString said;
    };
    const auto start = [&](QStringList arguments) {
        QProcess p;
        p.setProcessEnvironment(env);
        // The ports it is not about are away from this machine's own, as in every test here.
        for (const char* port : {"COM1=", "COM2=", "COM4="}) {
            arguments << QStringLiteral("--port") << QString::fromLatin1(port) + missing;
        }
        p.start(QStringLiteral(BENCH_PROGRAM),
                QStringList{QStringLiteral("--list-ports")} + arguments);
        EXPECT_TRUE(p.waitForFinished(20000));
        return Started{p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError() +
                                                            p.readAllStandardOutput())};
    };
    const Started onceOnly = start({QStringLiteral("--port"), QStringLiteral("COM3=") + adapter});
    EXPECT_EQ(onceOnly.status, 0);
    EXPECT_TRUE(onceOnly.said.contains(QStringLiteral("COM3 = ") + adapter +
                                       QStringLiteral(" is not there now: used for this run, not "
                                                      "remembered")))
        << onceOnly.said.toStdString();
    EXPECT_FALSE(start({}).said.contains(adapter));

    // As an earlier start leaves it, in the file it is kept in.
    const QString file = config.filePath(QStringLiteral("si4735-bench/ports.ini"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    QFile settings(file);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(("[ports]\nCOM3=" + adapter + "\n").toUtf8());
    settings.close();
    const Started later = start({});
    EXPECT_TRUE(
        later.said.contains(QStringLiteral("COM3 ") + adapter + QStringLiteral(" (remembered)")))
        << later.said.toStdString();
    const Started forgotten = start({QStringLiteral("--port"), QStringLiteral("COM3=default")});
    EXPECT_TRUE(forgotten.said.contains(QStringLiteral("forgot COM3's mapping")))
        << forgotten.said.toStdString();
    EXPECT_FALSE(start({}).said.contains(adapter));

    const Started slip = start({QStringLiteral("--port"), QStringLiteral("COM3=deafult")});
    EXPECT_EQ(slip.status, 2);
    EXPECT_TRUE(slip.said.contains(QStringLiteral("did you mean 'default'?")))
        << slip.said.toStdString();
}

TEST(Programs, TheFrameLogShowsEveryFrameOfAMode) {
    const Finished r =
        run(BENCH_SIM_PROGRAM,
            {QStringLiteral("--probe"), QStringLiteral("--log"), QStringLiteral("-")},
            withoutDisplay());
    EXPECT_EQ(r.status, 0) << r.out.toStdString();
    // The GET_REV frame and its reply from an Si4735, firmware 6.0.
    EXPECT_TRUE(r.err.contains(QStringLiteral(" W 22A 10A\n"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral(" R 23A 80A 23A 36A 30A"))) << r.err.toStdString();
}

}  // namespace

namespace {

using namespace testing_support;

// What the programs say, and what they must not: no failure shown as a result, none blamed on a
// part that is not at fault.
TEST(Programs, WhatEachCommandLineSaysAndDoesNotSay) {
    QTemporaryDir dir;
    // Results on standard output, diagnostics on standard error: each text is looked for on the
    // stream it belongs on.
    enum Stream { Out, Err };
    struct Case {
        const char* program;
        QStringList arguments;
        int status;
        Stream on;
        const char* says;     // on that stream
        const char* notSays;  // nowhere
    };
    const QStringList elsewhere = portsElsewhere();
    const std::vector<Case> cases{
        {BENCH_SIM_PROGRAM,
         {QStringLiteral("--board-fault"), QStringLiteral("no-chip"), QStringLiteral("--sweep"),
          QStringLiteral("AM:531-558:9")},
         1,
         Err,
         "the chip does not answer; --probe shows why",
         "resonates"},
        {BENCH_PROGRAM,
         QStringList{QStringLiteral("--list-ports"), QStringLiteral("--port"),
                     QStringLiteral("COM2=deafult")},
         2, Err, "did you mean 'default'?", "remembered"},
        {BENCH_PROGRAM,
         QStringList{QStringLiteral("--list-ports"), QStringLiteral("--port"),
                     QStringLiteral("COM2=") + dir.path()},
         2, Err, "is a folder, not a serial device", "remembered"},
        {BENCH_SIM_PROGRAM,
         {QStringLiteral("--sweep"), QStringLiteral("AM:531-540:9"), QStringLiteral("COM3")},
         2,
         Err,
         "COM3 did not open",
         "unexpected argument"},
        {BENCH_SIM_PROGRAM,
         {QStringLiteral("--sweep"), QStringLiteral("FM:87.5-87.7:0.1")},
         0,
         Out,
         "\n87.60,",
         "whole numbers"},
        {BENCH_SIM_PROGRAM,
         {QStringLiteral("--watch"), QStringLiteral("FM:91.4"), QStringLiteral("COM3")},
         2,
         Err,
         "COM3 did not open",
         "unexpected argument"},
        {BENCH_SIM_PROGRAM,
         {QStringLiteral("--board-fault"), QStringLiteral("reset-held"), QStringLiteral("--probe")},
         1,
         Out,
         "nor at its other address 0x63 (used when SEN is high): a reset held low first",
         "SEN high)"},
        {BENCH_SIM_PROGRAM,
         {QStringLiteral("--swep"), QStringLiteral("AM:531-540:9")},
         2,
         Err,
         "Did you mean --sweep?",
         ""},
        {BENCH_SIM_PROGRAM,
         {QStringLiteral("--probe"), QStringLiteral("COM2:115200")},
         2,
         Err,
         "--probe takes a port COM1 to COM4",
         "opened"},
        // The bus tools on the simulated board, the frame log beside them.
        {BENCH_SIM_PROGRAM,
         {QStringLiteral("--scan")},
         0,
         Out,
         "10: -- 11 --",
         "SEN high: answers"},
        {BENCH_SIM_PROGRAM, {QStringLiteral("--scan")}, 0, Out, "50: 50 --", "did not"},
        {BENCH_SIM_PROGRAM,
         {QStringLiteral("--transfer"), QStringLiteral("w2@0x50"), QStringLiteral("0x10"),
          QStringLiteral("0x42"), QStringLiteral("w1@0x50"), QStringLiteral("0x10"),
          QStringLiteral("r1@0x50"), QStringLiteral("--log"), QStringLiteral("-")},
         0,
         Err,
         "R A1A 42N",
         "not acknowledged"},
        {BENCH_SIM_PROGRAM,
         {QStringLiteral("--transfer"), QStringLiteral("w2@0x50"), QStringLiteral("0x10"),
          QStringLiteral("0x42"), QStringLiteral("w1@0x50"), QStringLiteral("0x10"),
          QStringLiteral("r1@0x50")},
         0,
         Out,
         "0x42\n",
         "not acknowledged"},
        {BENCH_SIM_PROGRAM,
         {QStringLiteral("--band"), QStringLiteral("AM"), QStringLiteral("--set-property"),
          QStringLiteral("0x4000=0x0030"), QStringLiteral("--get-property"),
          QStringLiteral("0x4000")},
         0,
         Out,
         "\n0x4000 RX_VOLUME = 0x0030 (48)\n",
         "ERR"},
        {BENCH_SIM_PROGRAM,
         {QStringLiteral("--command"), QStringLiteral("14")},
         1,
         Out,
         "0xc0  CTS ERR\n",
         "STCINT"},
        {BENCH_SIM_PROGRAM,
         {QStringLiteral("--board-fault"), QStringLiteral("no-chip"),
          QStringLiteral("--get-property"), QStringLiteral("0x4000")},
         1,
         Err,
         "the chip does not answer",
         "= 0x"},
        {BENCH_SIM_PROGRAM,
         {QStringLiteral("--transfer"), QStringLiteral("r0@0x50")},
         2,
         Err,
         "a read of zero bytes reads nothing",
         "did not open"},
        {BENCH_PROGRAM,
         {QStringLiteral("--scan"), QStringLiteral("COM3")},
         2,
         Err,
         "COM3 did not open",
         "10: "},
    };
    for (const Case& c : cases) {
        QStringList arguments = c.arguments;
        if (QString::fromLatin1(c.program) == QStringLiteral(BENCH_PROGRAM)) {
            // The ports it is not about away from this machine's own, as in every test here.
            for (qsizetype i = 0; i + 1 < elsewhere.size(); i += 2) {
                if (!arguments.join(u' ').contains(elsewhere[i + 1].left(5))) {
                    arguments << elsewhere[i] << elsewhere[i + 1];
                }
            }
        }
        const Finished r = run(c.program, arguments, withoutDisplay());
        const QString said = r.out + r.err;
        const std::string what = arguments.join(u' ').toStdString();
        EXPECT_EQ(r.status, c.status) << what << "\n" << said.toStdString();
        EXPECT_TRUE((c.on == Out ? r.out : r.err).contains(QString::fromLatin1(c.says)))
            << what << " on standard " << (c.on == Out ? "output" : "error") << "\nout:\n"
            << r.out.toStdString() << "err:\n"
            << r.err.toStdString();
        if (*c.notSays) {
            EXPECT_FALSE(said.contains(QString::fromLatin1(c.notSays))) << what << "\n"
                                                                        << said.toStdString();
        }
    }
}

}  // namespace
