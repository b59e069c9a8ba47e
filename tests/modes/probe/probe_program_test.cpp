// The probe of the real-port program end to end.
#include "program_run.h"
#include "sigrok_decode.h"

namespace {

using namespace testing_support;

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
    ASSERT_EQ(lines.size(), 8) << r.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("ok    port      COM2 opened (") + pty.slavePath + u')');
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("ok    SDA")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("ok    read-back CTS follows SDA at once")));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("FAIL  address")));
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("ok    timing")));
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("skip  pace")));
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
