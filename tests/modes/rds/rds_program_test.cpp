// RDS from the programs as a user runs them: hex files into JSON lines, and what is refused.
#include <signal.h>

#include <QElapsedTimer>
#include <functional>
#include <algorithm>
#include <map>

#include "program_run.h"

namespace {

using namespace testing_support;

// `--rds FM:91.4` and `extra` read until what it wrote satisfies `enough` (a minute at most:
// the board runs in real time, and a busy machine reads fewer groups a second), then Ctrl+C.
Finished readUntil(const QStringList& extra, const std::function<bool(const QString&)>& enough) {
    QProcess p;
    p.setProcessEnvironment(withOwnSettings(withoutDisplay()));
    p.start(QString::fromLocal8Bit(BENCH_SIM_PROGRAM),
            QStringList{QStringLiteral("--rds"), QStringLiteral("FM:91.4")} + extra);
    QString out;
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 60000 && !enough(out)) {
        p.waitForReadyRead(100);
        out += QString::fromLocal8Bit(p.readAllStandardOutput());
    }
    EXPECT_TRUE(enough(out)) << out.toStdString();
    if (p.state() == QProcess::Running) {
        EXPECT_TRUE(sendSignal(p, SIGINT));
    }
    EXPECT_TRUE(p.waitForFinished(10000));
    out += QString::fromLocal8Bit(p.readAllStandardOutput());
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, out,
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// Whether hex lines hold all four segments of the name twice (a decoder vouches for a name it
// has seen again), each with every block read.
bool wholeName(const QString& hex) {
    std::map<int, int> segments;
    for (const QString& l : hex.split('\n')) {
        const QStringList blocks = l.split(' ');
        if (blocks.size() < 4 || l.contains(QStringLiteral("----"))) continue;
        const int b = blocks[1].toInt(nullptr, 16);
        if ((b >> 12) == 0) ++segments[b & 3];  // group 0A or 0B: the name's segment
    }
    return std::count_if(segments.begin(), segments.end(),
                         [](const auto& s) { return s.second >= 2; }) == 4;
}

// The simulated 91.40 MHz as JSON lines until its name has come, its hex lines decoded the same.
TEST(Programs, RdsReadsTheSimulatedStationAndItsHexDecodesTheSame) {
    const Finished json = readUntil({QStringLiteral("--json")}, [](const QString& out) {
        return out.contains(QStringLiteral(R"("ps":"BENCH FM")"));
    });
    EXPECT_EQ(json.status, 0) << json.err.toStdString();
    EXPECT_TRUE(json.out.contains(QStringLiteral(R"({"pi":"0xD3C2","group":"0A")")))
        << json.out.toStdString();
    EXPECT_TRUE(json.err.contains(QStringLiteral(" groups in "))) << json.err.toStdString();

    QTemporaryDir dir;
    const Finished hex = readUntil({QStringLiteral("--hex")}, wholeName);
    EXPECT_EQ(hex.status, 0) << hex.err.toStdString();
    EXPECT_TRUE(hex.out.startsWith(QStringLiteral("D3C2 "))) << hex.out.toStdString();
    const QString file = dir.filePath(QStringLiteral("spy.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<recorder=\"RDS Spy\" date=\"2026-12-31\" time=\"23:59:30\">\n");
    f.write(hex.out.toLatin1());
    f.close();
    const Finished decoded =
        run(BENCH_SIM_PROGRAM, {QStringLiteral("--rds-decode"), file}, withoutDisplay());
    EXPECT_EQ(decoded.status, 0) << decoded.err.toStdString();
    EXPECT_TRUE(decoded.out.contains(QStringLiteral(R"("ps":"BENCH FM")")));
}

TEST(Programs, RdsSaysWhatItCannotRead) {
    QTemporaryDir dir;
    const QString file =
        fileIn(dir, QStringLiteral("bad.txt"),
               "D3C2 0548 E0CD 4245 @2019/05/04 20:15:21.52\nD3C2 0549 E0CD\nnot hex at all\n");
    struct Case {
        QStringList arguments;
        int status;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {{QStringLiteral("--rds"), QStringLiteral("AM:1000")},
         2,
         "",
         "--rds takes an FM channel (FM:91.4): RDS is broadcast in FM only"},
        {{QStringLiteral("--rds-decode"), file},
         1,
         R"({"pi":"0xD3C2","group":"0A")",
         "line 2: not four blocks"},
        {{QStringLiteral("--rds-decode"), dir.filePath(QStringLiteral("none.txt"))},
         2,
         "",
         "cannot read"},
        {{QStringLiteral("--rds-decode"), dir.path()}, 2, "", "Is a directory"},
        {{QStringLiteral("--rds"), QStringLiteral("FM:91.4"), QStringLiteral("--seconds"),
          QStringLiteral("0")},
         2,
         "",
         "--seconds takes a time"},
    };
    for (const Case& c : cases) {
        const Finished r = run(BENCH_SIM_PROGRAM, c.arguments, withoutDisplay());
        const std::string what = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(r.status, c.status) << what << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QString::fromLatin1(c.out))) << what << "\n"
                                                                << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.err))) << what << "\n"
                                                                << r.err.toStdString();
    }
}

// A log on standard input as other loggers write it: a byte-order mark, their header, and a
// line that would clear the terminal were it echoed.
TEST(Programs, RdsDecodesStandardInputAndEchoesNoControlCharacters) {
    QProcess p;
    p.setProcessEnvironment(withOwnSettings(withoutDisplay()));
    p.start(QString::fromLocal8Bit(BENCH_SIM_PROGRAM),
            {QStringLiteral("--rds-decode"), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForStarted());
    p.write("\xEF\xBB\xBF% RDS hexgroups\n");
    for (const char* line : {"D3C2 0548 E0CD 4245", "D3C2 0549 E0CD 4E43", "D3C2 054A E0CD 4820",
                             "D3C2 054B E0CD 464D", "\x1b[2J 0130 966B 594C"}) {
        p.write(line);
        p.write("\n");
    }
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    const QByteArray out = p.readAllStandardOutput();
    const QByteArray err = p.readAllStandardError();
    EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(out.contains(R"("ps":"BENCH FM")")) << out.toStdString();
    EXPECT_TRUE(err.contains("line 6: '\\x1B[2J' is not a block in hex")) << err.toStdString();
    EXPECT_FALSE(err.contains('\x1b'));
    EXPECT_EQ(err.count('\n'), 1) << "the header and the mark are no malformed lines";
}

}  // namespace
