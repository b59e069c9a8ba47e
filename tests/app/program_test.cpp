// The two programs started as a user starts them: help and argument errors, no display, and the
// signals that end them.
#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "pseudo_terminal.h"
#include "sigrok_decode.h"

namespace {

using testing_support::PseudoTerminal;

// Every port of the real-port program moved away from this machine's own serial devices.
QStringList portsElsewhere(const QString& com2 = testing_support::missingDevicePath()) {
    const QString missing = testing_support::missingDevicePath();
    return {QStringLiteral("--port"), QStringLiteral("COM1=") + missing,
            QStringLiteral("--port"), QStringLiteral("COM2=") + com2,
            QStringLiteral("--port"), QStringLiteral("COM3=") + missing,
            QStringLiteral("--port"), QStringLiteral("COM4=") + missing};
}

struct Finished {
    int status = -1;
    QString out;
    QString err;
};

// Settings (the remembered port mappings) go to a folder of this test program's own, never to the
// user's.
QProcessEnvironment withOwnSettings(QProcessEnvironment env) {
    static QTemporaryDir config;
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    return env;
}

Finished run(const char* program, const QStringList& arguments, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(withOwnSettings(env));
    p.start(QString::fromLocal8Bit(program), arguments);
    EXPECT_TRUE(p.waitForFinished(30000)) << program;
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

QProcessEnvironment withoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(QString::fromLatin1(name));
    }
    return env;
}

// `env` with the fake UART preloaded for the pseudo-terminal at `device`, logging to `log`.
QProcessEnvironment withFakeUart(QProcessEnvironment env, const QString& device,
                                 const QString& log = {}) {
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAKE_UART_PRELOAD_LIBRARY));
    // In the sanitizer build the preloaded library comes before the sanitizer's runtime.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("verify_asan_link_order=0"));
    env.insert(QStringLiteral("FAKE_UART_DEVICE"), device);
    if (!log.isEmpty()) env.insert(QStringLiteral("FAKE_UART_LOG"), log);
    return env;
}

TEST(Programs, HelpAndArgumentErrorsNeedNoDisplay) {
    struct Case {
        const char* program;
        QStringList arguments;
        int status;
        const char* says;  // in the output of that status
    };
    const std::vector<Case> cases{
        {BENCH_PROGRAM, {QStringLiteral("--help")}, 0, "--port <COMn=device>"},
        {BENCH_SIM_PROGRAM, {QStringLiteral("--help")}, 0, "Usage: i2c-bench-sim"},
        {BENCH_PROGRAM,
         {QStringLiteral("--port"), QStringLiteral("COM7=/x")},
         2,
         "--port takes COMn=device"},
        {BENCH_PROGRAM,
         {QStringLiteral("--port"), QStringLiteral("ttyUSB0")},
         2,
         "--port takes COMn=device"},
        {BENCH_SIM_PROGRAM, {QStringLiteral("--bogus")}, 2, "Unknown option 'bogus'"},
        {BENCH_SIM_PROGRAM, {QStringLiteral("stray")}, 2, "unexpected argument 'stray'"},
        {BENCH_SIM_PROGRAM,
         {QStringLiteral("--sweep"), QStringLiteral("XM:1-2:1")},
         2,
         "unknown band 'XM': FM or AM"},
        {BENCH_SIM_PROGRAM,
         {QStringLiteral("--csv"), QStringLiteral("x.csv")},
         2,
         "--csv goes with --sweep"},
        {BENCH_SIM_PROGRAM,
         {QStringLiteral("--probe"), QStringLiteral("--sweep"), QStringLiteral("AM:531-540:9")},
         2,
         "one at a time"},
    };
    for (const Case& c : cases) {
        const Finished r = run(c.program, c.arguments, withoutDisplay());
        EXPECT_EQ(r.status, c.status) << c.program << " " << c.says;
        EXPECT_TRUE((c.status == 0 ? r.out : r.err).contains(QString::fromLatin1(c.says)))
            << r.out.toStdString() << r.err.toStdString();
    }
}

TEST(Programs, WithoutADisplayBothSayWhatIsMissingInOneLine) {
    QProcessEnvironment unreachable = withoutDisplay();
    unreachable.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    unreachable.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4735"));
    struct Case {
        const char* program;
        QStringList arguments;
        QProcessEnvironment env;
        const char* says;
    };
    const std::vector<Case> cases{
        {BENCH_PROGRAM, portsElsewhere(), withoutDisplay(), "no display"},
        {BENCH_SIM_PROGRAM, {}, withoutDisplay(), "no display"},
        {BENCH_PROGRAM, portsElsewhere(), unreachable, "display :4735 cannot be reached"},
        {BENCH_SIM_PROGRAM, {}, unreachable, "display :4735 cannot be reached"},
    };
    for (const Case& c : cases) {
        const Finished r = run(c.program, c.arguments, c.env);
        EXPECT_EQ(r.status, 1) << c.program;
        // One line about the display, the last; before it at most the port mapping in use, once
        // a display was named (it is found unreachable only when the toolkit starts).
        const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.filter(QStringLiteral("cannot show the window")).size(), 1)
            << r.err.toStdString();
        EXPECT_EQ(lines.size(), c.env.contains(QStringLiteral("DISPLAY")) ? lines.size() : 1)
            << r.err.toStdString();
        EXPECT_TRUE(lines.constLast().contains(QString::fromLatin1(c.says))) << r.err.toStdString();
        EXPECT_TRUE(lines.constLast().contains(QStringLiteral("desktop session")))
            << r.err.toStdString();
    }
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

// The log of the real-port program's requests on its port, kept by the preloaded fake UART.
QStringList logLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

TEST(Programs, ASignalClosesTheRealPortProgramLikeTheWindowWithTxdOffBeforeTheClose) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        PseudoTerminal pty;
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("requests.log"));
        QProcessEnvironment env =
            withFakeUart(QProcessEnvironment::systemEnvironment(), pty.slavePath, log);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        QProcess p;
        p.setProcessEnvironment(withOwnSettings(env));
        p.start(QStringLiteral(BENCH_PROGRAM), portsElsewhere(pty.slavePath));
        ASSERT_TRUE(p.waitForStarted());
        // Started: the load has idled the bus (DTR 1, RTS 0, DTR 0) on COM2.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return logLines(log).count(QStringLiteral("TIOCMBIC DTR")) >= 1; }, 20000))
            << p.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(p.processId()), signal);
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(p.exitCode(), 0) << signal;

        const QStringList lines = logLines(log);
        const auto closeAt = lines.indexOf(QStringLiteral("close"));
        ASSERT_GE(closeAt, 0) << lines.join(u' ').toStdString();
        // The last line change before the descriptor closes is TXD off.
        QString lastLineChange;
        for (qsizetype i = 0; i < closeAt; ++i) {
            if (lines[i].startsWith(QStringLiteral("TIOC"))) lastLineChange = lines[i];
        }
        EXPECT_EQ(lastLineChange, QStringLiteral("TIOCCBRK")) << lines.join(u' ').toStdString();
    }
}

}  // namespace

namespace {

// The real-port program's probe end to end, on a port whose board has no chip: CTS follows the
// SDA that DTR pulls, and nothing acknowledges. The trace of the session is written on the way.
TEST(Programs, TheRealPortProgramProbesItsPortAndRecordsTheSession) {
    PseudoTerminal pty;
    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("probe.vcd"));
    QProcessEnvironment env = withFakeUart(withoutDisplay(), pty.slavePath);
    env.insert(QStringLiteral("FAKE_UART_CTS_FOLLOWS_DTR"), QStringLiteral("1"));
    const Finished r = run(BENCH_PROGRAM,
                           QStringList{QStringLiteral("--probe"), QStringLiteral("--vcd"), trace} +
                               portsElsewhere(pty.slavePath),
                           env);
    EXPECT_EQ(r.status, 1) << r.out.toStdString() << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6) << r.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("ok    port      COM2 opened (") + pty.slavePath + u')');
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("ok    SDA")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("FAIL  address")));
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("ok    timing")));
    // The address tried while TXD holds the reset, once more after it, then the chip's other
    // address (SEN high): no answer any time.
    const std::vector<std::string> tried{"Start", "Address write: 11", "NACK", "Stop",
                                         "Start", "Address write: 11", "NACK", "Stop",
                                         "Start", "Address write: 63", "NACK", "Stop"};
    EXPECT_EQ(testing_support::sigrokDecode(trace), tried);
    QFile vcd(trace);
    ASSERT_TRUE(vcd.open(QIODevice::ReadOnly));
    EXPECT_TRUE(vcd.readAll().contains(" CTS $end"));
}

}  // namespace

namespace {

// Arguments that make no sweep stop the real-port program before anything reaches the port.
TEST(Programs, ABadSweepSendsNothing) {
    for (const char* plan : {"AM:1602-531:9", "AM:531-1602:0", "FM:100-200:10", "LW:153-279:1"}) {
        PseudoTerminal pty;
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("requests.log"));
        const QProcessEnvironment env = withFakeUart(withoutDisplay(), pty.slavePath, log);
        const Finished r = run(BENCH_PROGRAM,
                               QStringList{QStringLiteral("--sweep"), QString::fromLatin1(plan)} +
                                   portsElsewhere(pty.slavePath),
                               env);
        EXPECT_EQ(r.status, 2) << plan;
        // What is wrong, and where to find help.
        EXPECT_EQ(r.err.count(u'\n'), 2) << r.err.toStdString();
        EXPECT_TRUE(
            r.err.endsWith(QStringLiteral("Try 'i2c-bench --help' for more information.\n")))
            << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << "no table for " << plan;
        EXPECT_TRUE(logLines(log).isEmpty())
            << plan << ": " << logLines(log).join(u' ').toStdString();
    }
}

TEST(Programs, ASweepTableThatCannotBeWrittenStopsBeforeAnythingIsSent) {
    const QString nowhere = testing_support::missingDevicePath() + QStringLiteral("/mw.csv");
    const Finished r = run(BENCH_SIM_PROGRAM,
                           {QStringLiteral("--sweep"), QStringLiteral("AM:531-1602:9"),
                            QStringLiteral("--csv"), nowhere},
                           withoutDisplay());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("cannot write the table to ") + nowhere))
        << r.err.toStdString();
}

}  // namespace
