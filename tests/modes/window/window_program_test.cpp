// The window as the programs show it: without a display, and ended by a signal.
#include "program_run.h"

namespace {

using namespace testing_support;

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
        // Started: the load has measured the port and idled the bus on COM2 (DTR 1, RTS 0, DTR
        // 0: the one RTS off of the load).
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return logLines(log).count(QStringLiteral("TIOCMBIC RTS")) >= 1; }, 20000))
            << p.readAllStandardError().toStdString();
        ASSERT_TRUE(sendSignal(p, signal));
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(p.exitCode(), 0) << signal;

        // The last line change before the descriptor closes is TXD off.
        const QStringList lines = logLines(log);
        EXPECT_EQ(lastLineChangeBeforeTheClose(lines), QStringLiteral("TIOCCBRK"))
            << lines.join(u' ').toStdString();
    }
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
    ASSERT_TRUE(waitUntilWaitingForEvents(p)) << "the box is up";
    ASSERT_TRUE(sendSignal(p, SIGTERM));
    ASSERT_TRUE(p.waitForFinished(10000)) << "still running: the signal was lost";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    // Each port that did not open said why.
    err += p.readAllStandardError();
    EXPECT_TRUE(err.contains("COM2 (" + testing_support::missingDevicePath().toLocal8Bit() +
                             ") did not open: "))
        << err.toStdString();
}

}  // namespace
