// The two programs started as a user starts them: help and argument errors, no display, and the
// signals that end them.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    ASSERT_EQ(lines.size(), 7) << r.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("ok    port      COM2 opened (") + pty.slavePath + u')');
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("ok    SDA")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("ok    read-back CTS follows SDA at once")));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("FAIL  address")));
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("ok    timing")));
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

namespace {

QProcessEnvironment offscreen() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

TEST(Programs, VersionAndValuesThatAreEmpty) {
    const Finished version = run(BENCH_PROGRAM, {QStringLiteral("--version")}, withoutDisplay());
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("i2c-bench 1.")))
        << version.out.toStdString();
    for (const char* option : {"--csv", "--vcd", "--log", "--png"}) {
        const Finished r = run(BENCH_SIM_PROGRAM,
                               {QStringLiteral("--sweep"), QStringLiteral("AM:531-540:9"),
                                QString::fromLatin1(option), QString()},
                               withoutDisplay());
        EXPECT_EQ(r.status, 2) << option;
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(option) + QStringLiteral(" needs a value")))
            << r.err.toStdString();
    }
}

// A run that measures nothing (no port) leaves earlier results as they were; a table that
// cannot be written (a full disk) is a failure with its reason, not a silent status 0.
TEST(Programs, ResultsAreNeitherLostNorClobbered) {
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("mw.csv"));
    const QString png = dir.filePath(QStringLiteral("mw.png"));
    for (const QString& path : {csv, png}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier results\n");
    }
    const Finished none =
        run(BENCH_PROGRAM,
            QStringList{QStringLiteral("--sweep"), QStringLiteral("AM:531-540:9"),
                        QStringLiteral("--csv"), csv, QStringLiteral("--png"), png} +
                portsElsewhere(),
            withoutDisplay());
    EXPECT_EQ(none.status, 2) << none.err.toStdString();
    EXPECT_EQ(contents(csv), "earlier results\n");
    EXPECT_EQ(contents(png), "earlier results\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file left";

    const Finished full = run(BENCH_SIM_PROGRAM,
                              {QStringLiteral("--sweep"), QStringLiteral("AM:531-540:9"),
                               QStringLiteral("--csv"), QStringLiteral("/dev/full")},
                              withoutDisplay());
    EXPECT_EQ(full.status, 1);
    EXPECT_TRUE(
        full.err.contains(QStringLiteral("cannot write the table to /dev/full: No space "
                                         "left on device")))
        << full.err.toStdString();

    const Finished measured = run(BENCH_SIM_PROGRAM,
                                  {QStringLiteral("--sweep"), QStringLiteral("AM:531-540:9"),
                                   QStringLiteral("--csv"), csv, QStringLiteral("--png"), png},
                                  withoutDisplay());
    EXPECT_EQ(measured.status, 0) << measured.err.toStdString();
    EXPECT_TRUE(contents(csv).startsWith("frequency_kHz,")) << contents(csv).toStdString();
    EXPECT_TRUE(contents(png).startsWith("\x89PNG"));
    // Put in place with the permissions any new file gets here, not a temporary file's.
    QFile reference(dir.filePath(QStringLiteral("reference")));
    ASSERT_TRUE(reference.open(QIODevice::WriteOnly));
    EXPECT_EQ(QFileInfo(csv).permissions(), QFileInfo(reference).permissions());
    EXPECT_EQ(QFileInfo(png).permissions(), QFileInfo(reference).permissions());
}

// Ctrl+C reaches the sweep: it stops between two channels with the rows so far in the file,
// which holds every row as soon as it is measured (read here while the sweep runs).
TEST(Programs, TheSweepWritesEachRowAtOnceAndStopsForCtrlC) {
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("mw.csv"));
    QProcess p;
    p.setProcessEnvironment(withOwnSettings(withoutDisplay()));
    p.start(
        QStringLiteral(BENCH_SIM_PROGRAM),
        {QStringLiteral("--sweep"), QStringLiteral("AM:531-1602:9"), QStringLiteral("--csv"), csv});
    ASSERT_TRUE(QTest::qWaitFor([&] { return contents(csv).count('\n') >= 3; }, 20000))
        << contents(csv).toStdString();
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 1);
    const QByteArray table = contents(csv);
    const auto rows = table.count('\n') - 1;
    EXPECT_GE(rows, 2);
    EXPECT_LT(rows, 120) << "stopped before the end";
    EXPECT_TRUE(table.endsWith('\n'));
    EXPECT_TRUE(p.readAllStandardError().contains(QByteArray("stopped after ") +
                                                  QByteArray::number(rows) + " of 120 channels"));
}

// A sweep piped into head: when head has what it wants and goes, the sweep stops as for Ctrl+C
// instead of dying of SIGPIPE mid-frame, and lets the port go: TXD off, closed, no lock left.
TEST(Programs, ASweepWhoseReaderGoesAwayStopsAndLetsThePortGo) {
    PseudoTerminal pty;
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("requests.log"));
    const QString status = dir.filePath(QStringLiteral("status"));
    QProcess shell;
    // A board without a chip: CTS follows the SDA that DTR pulls, nothing answers.
    QProcessEnvironment env = withOwnSettings(withFakeUart(withoutDisplay(), pty.slavePath, log));
    env.insert(QStringLiteral("FAKE_UART_CTS_FOLLOWS_DTR"), QStringLiteral("1"));
    shell.setProcessEnvironment(env);
    QStringList command{QStringLiteral(BENCH_PROGRAM), QStringLiteral("--sweep"),
                        QStringLiteral("AM:531-1602:9")};
    command += portsElsewhere(pty.slavePath);
    const QStringList script{
        QStringLiteral("-c"),
        QStringLiteral("\"$@\" | head -n 3; echo \"${PIPESTATUS[0]}\" > ") + status,
        QStringLiteral("sweep")};
    shell.start(QStringLiteral("bash"), script + command);
    ASSERT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(shell.readAllStandardOutput().count('\n'), 3);
    const QByteArray err = shell.readAllStandardError();
    EXPECT_EQ(contents(status), "1\n") << err.toStdString();
    EXPECT_TRUE(err.contains("cannot write the table to standard output")) << err.toStdString();
    const QStringList lines = logLines(log);
    const auto closeAt = lines.indexOf(QStringLiteral("close"));
    ASSERT_GE(closeAt, 1) << lines.join(u' ').toStdString();
    QString lastLineChange;  // before the close; Qt's own requests may come in between
    for (qsizetype i = 0; i < closeAt; ++i) {
        if (lines[i].startsWith(QStringLiteral("TIOC"))) lastLineChange = lines[i];
    }
    EXPECT_EQ(lastLineChange, QStringLiteral("TIOCCBRK"));
    const QString lock =
        QStringLiteral("/var/lock/LCK..") + pty.slavePath.mid(5).replace(u'/', u'_');
    EXPECT_FALSE(QFileInfo::exists(lock)) << lock.toStdString();
}

// Ctrl+C while a start-up message box waits for its OK ("COM1 Error": no port opens): the box
// goes, and so does the program, instead of the signal being lost and the window shown.
TEST(Programs, ASignalWhileAStartUpMessageBoxIsOpenEndsTheProgram) {
    QProcess p;
    p.setProcessEnvironment(withOwnSettings(offscreen()));
    p.start(QStringLiteral(BENCH_PROGRAM), portsElsewhere());
    QByteArray err;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            p.waitForReadyRead(50);
            err += p.readAllStandardError();
            return err.contains("COM1 (");
        },
        20000))
        << err.toStdString();
    QTest::qWait(300);  // the box is up
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(10000)) << "still running: the signal was lost";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    // Each port that did not open said why.
    err += p.readAllStandardError();
    EXPECT_TRUE(err.contains("COM2 (" + testing_support::missingDevicePath().toLocal8Bit() +
                             ") did not open: "))
        << err.toStdString();
}

// A mapping given once is used by later starts until it is forgotten; each start names the
// mapping in use.
TEST(Programs, APortMappingIsRememberedUntilForgotten) {
    QTemporaryDir config;
    QProcessEnvironment env = withoutDisplay();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    const QString adapter = testing_support::missingDevicePath() + QStringLiteral("-usb");
    const QString missing = testing_support::missingDevicePath();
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
        EXPECT_EQ(p.exitCode(), 0);
        return QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput());
    };
    const QString given = start({QStringLiteral("--port"), QStringLiteral("COM3=") + adapter});
    EXPECT_TRUE(given.contains(QStringLiteral("remembered COM3 = ") + adapter))
        << given.toStdString();
    EXPECT_TRUE(given.contains(adapter + QStringLiteral(" COM3  not there")))
        << given.toStdString();
    const QString later = start({});
    EXPECT_TRUE(later.contains(QStringLiteral("COM3 ") + adapter + QStringLiteral(" (remembered)")))
        << later.toStdString();
    const QString forgotten = start({QStringLiteral("--port"), QStringLiteral("COM3=default")});
    EXPECT_TRUE(forgotten.contains(QStringLiteral("forgot COM3's mapping")))
        << forgotten.toStdString();
    EXPECT_FALSE(start({}).contains(adapter));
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

// Ctrl+C ends a watch cleanly (status 0, the log complete); the log holds each reading as it is
// made, and there are at least four a second.
TEST(Programs, AWatchLogsEveryReadingAndStopsForCtrlC) {
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("watch.csv"));
    QProcess p;
    p.setProcessEnvironment(withOwnSettings(withoutDisplay()));
    p.start(QStringLiteral(BENCH_SIM_PROGRAM),
            {QStringLiteral("--watch"), QStringLiteral("AM:1100"), QStringLiteral("--csv"), csv});
    ASSERT_TRUE(QTest::qWaitFor([&] { return contents(csv).count('\n') >= 9; }, 20000))
        << contents(csv).toStdString();
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QList<QByteArray> lines = contents(csv).trimmed().split('\n');
    ASSERT_GE(lines.size(), 9);
    const double first = lines[1].split(',')[0].toDouble();
    const double last = lines.constLast().split(',')[0].toDouble();
    EXPECT_GE(static_cast<double>(lines.size() - 2) / (last - first), 4.0) << "readings a second";
    const QByteArray out = p.readAllStandardOutput();
    EXPECT_TRUE(out.contains(" 1100 kHz  [")) << out.toStdString();
    EXPECT_TRUE(out.contains("peak ")) << out.toStdString();
}

TEST(Programs, CompareDrawsSweepsOfOneBandAndRefusesTheRest) {
    QTemporaryDir dir;
    const auto write = [&dir](const char* name, const char* text) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    };
    const QString a = write("coil-a.csv",
                            "frequency_kHz,rssi_dBuV,snr_dB,antcap,capacitance_pF,inductance_uH,"
                            "result\n531,4,2,1452,144.940,619.85,ok\n540,8,1,1401,140.095,620.09,"
                            "ok\n549,,,,,,tune timeout\n");
    const QString b =
        write("coil-b.csv",
              "frequency_kHz,rssi_dBuV,snr_dB,antcap,capacitance_pF,inductance_uH,"
              "result\n531,5,2,1100,111.5,805.1,ok\n540,9,1,6143,590.585,,end stop\n");
    const QString fm =
        write("fm.csv", "frequency_MHz,rssi_dBuV,snr_dB,antcap,result\n87.50,7,1,30,ok\n");
    const QString other = write("notes.csv", "name,value\nx,1\n");
    const QString broken = write("broken.csv",
                                 "frequency_kHz,rssi_dBuV,snr_dB,antcap,capacitance_pF,"
                                 "inductance_uH,result\n531,4,2\n");
    const QString png = dir.filePath(QStringLiteral("compared.png"));
    const auto compare = [&](const QStringList& files) {
        return run(BENCH_SIM_PROGRAM,
                   QStringList{QStringLiteral("--compare")} + files +
                       QStringList{QStringLiteral("--png"), png},
                   withoutDisplay());
    };
    const Finished drawn = compare({a, b});
    EXPECT_EQ(drawn.status, 0) << drawn.err.toStdString();
    EXPECT_TRUE(contents(png).startsWith("\x89PNG"));
    struct Case {
        QStringList files;
        QString says;
    };
    for (const Case& c : {
             Case{{a, fm}, QStringLiteral("coil-a.csv is an AM sweep, fm.csv an FM sweep")},
             Case{{a, other}, QStringLiteral("notes.csv: not a sweep table")},
             Case{{broken}, QStringLiteral("broken.csv: line 2 is not a row of a sweep table")},
             Case{{a, dir.filePath(QStringLiteral("missing.csv"))},
                  QStringLiteral("missing.csv: ")},
         }) {
        const Finished r = compare(c.files);
        EXPECT_EQ(r.status, 2) << c.says.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    const Finished noPicture =
        run(BENCH_SIM_PROGRAM, {QStringLiteral("--compare"), a}, withoutDisplay());
    EXPECT_EQ(noPicture.status, 2);
    EXPECT_TRUE(noPicture.err.contains(QStringLiteral("--png FILE")))
        << noPicture.err.toStdString();
}

// The chart needs a display; the watch without it does not.
TEST(Programs, OnlyTheWatchWithItsChartNeedsADisplay) {
    const Finished r =
        run(BENCH_SIM_PROGRAM,
            {QStringLiteral("--watch"), QStringLiteral("AM:1100"), QStringLiteral("--chart")},
            withoutDisplay());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("no display"))) << r.err.toStdString();
    const Finished misplaced =
        run(BENCH_SIM_PROGRAM, {QStringLiteral("--chart")}, withoutDisplay());
    EXPECT_EQ(misplaced.status, 2);
    EXPECT_TRUE(misplaced.err.contains(QStringLiteral("--chart goes with --watch")))
        << misplaced.err.toStdString();
    const Finished csv = run(BENCH_SIM_PROGRAM, {QStringLiteral("--csv"), QStringLiteral("x.csv")},
                             withoutDisplay());
    EXPECT_TRUE(csv.err.contains(QStringLiteral("--csv goes with --sweep or --watch")))
        << csv.err.toStdString();
}

}  // namespace
