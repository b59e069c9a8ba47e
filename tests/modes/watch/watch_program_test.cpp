// The watch as the programs run it.
#include "program_run.h"

namespace {

using namespace testing_support;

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
    ASSERT_TRUE(sendSignal(p, SIGINT));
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

// The chart needs a display; the watch without it does not (where --chart belongs: the command
// line test).
TEST(Programs, OnlyTheWatchWithItsChartNeedsADisplay) {
    const Finished r =
        run(BENCH_SIM_PROGRAM,
            {QStringLiteral("--watch"), QStringLiteral("AM:1100"), QStringLiteral("--chart")},
            withoutDisplay());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("no display"))) << r.err.toStdString();
}

}  // namespace
