// The sweep as the programs run it: arguments, results kept or not, Ctrl+C, a reader that goes
// away.
#include <clocale>

#include "program_run.h"

namespace {

using namespace testing_support;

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
    ASSERT_TRUE(sendSignal(p, SIGINT));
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

// A sweep piped into head: when head has what it wants and goes, the sweep ends quietly, as
// command-line tools do, with the status of the channels it measured; it does not die of SIGPIPE
// mid-frame, and lets the port go: TXD off, closed, no lock left.
TEST(Programs, ASweepWhoseReaderGoesAwayStopsAndLetsThePortGo) {
    // The simulated board: every channel answers.
    const QString script =
        QStringLiteral("\"$1\" --sweep AM:531-1602:9 | head -n 3; exit \"${PIPESTATUS[0]}\"");
    QProcess quiet;
    quiet.setProcessEnvironment(withOwnSettings(withoutDisplay()));
    quiet.start(QStringLiteral("bash"), {QStringLiteral("-c"), script, QStringLiteral("sweep"),
                                         QStringLiteral(BENCH_SIM_PROGRAM)});
    ASSERT_TRUE(quiet.waitForFinished(30000));
    EXPECT_EQ(quiet.exitCode(), 0) << "the status of the channels measured";
    EXPECT_EQ(quiet.readAllStandardOutput().count('\n'), 3);
    const QByteArray said = quiet.readAllStandardError();
    EXPECT_EQ(said.count('\n'), 1) << said.toStdString();
    EXPECT_TRUE(said.startsWith("i2c-bench-sim: priority: ")) << "nothing said of the pipe";

    // The real port's program on a board without a chip: its lines let go before the close.
    PseudoTerminal pty;
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("requests.log"));
    const QString status = dir.filePath(QStringLiteral("status"));
    QProcess shell;
    QProcessEnvironment env = withOwnSettings(withFakeUart(withoutDisplay(), pty.slavePath, log));
    env.insert(QStringLiteral("FAKE_UART_CTS_FOLLOWS_DTR"), QStringLiteral("1"));
    shell.setProcessEnvironment(env);
    QStringList command{QStringLiteral(BENCH_PROGRAM), QStringLiteral("--sweep"),
                        QStringLiteral("AM:531-1602:9")};
    command += portsElsewhere(pty.slavePath);
    shell.start(
        QStringLiteral("bash"),
        QStringList{QStringLiteral("-c"),
                    QStringLiteral("\"$@\" | head -n 3; echo \"${PIPESTATUS[0]}\" > ") + status,
                    QStringLiteral("sweep")} +
            command);
    ASSERT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(shell.readAllStandardOutput().count('\n'), 3);
    const QByteArray err = shell.readAllStandardError();
    EXPECT_EQ(contents(status), "1\n") << err.toStdString();  // no channel answered
    EXPECT_FALSE(err.contains("Broken pipe")) << err.toStdString();
    const QStringList lines = logLines(log);
    ASSERT_GE(lines.indexOf(QStringLiteral("close")), 1) << lines.join(u' ').toStdString();
    EXPECT_EQ(lastLineChangeBeforeTheClose(lines), QStringLiteral("TIOCCBRK"));
    const QString lock =
        QStringLiteral("/var/lock/LCK..") + pty.slavePath.mid(5).replace(u'/', u'_');
    EXPECT_FALSE(QFileInfo::exists(lock)) << lock.toStdString();
}

}  // namespace

namespace {

using namespace testing_support;

// Under a German locale (a comma for the decimal point) a table's cells keep their points: a
// comma there would split one cell in two.
TEST(Programs, ATableKeepsItsDecimalPointsUnderAGermanLocale) {
    const char* german = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"}) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            german = name;
            break;
        }
    }
    std::setlocale(LC_ALL, "C");
    if (german == nullptr) GTEST_SKIP() << "no German locale installed";
    QProcessEnvironment env = withoutDisplay();
    env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(german));
    const Finished r =
        run(BENCH_SIM_PROGRAM, {QStringLiteral("--sweep"), QStringLiteral("AM:531-540:9")}, env);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("\n531,4,2,1452,144.940,619.85,ok\n")))
        << r.out.toStdString();
}

}  // namespace
