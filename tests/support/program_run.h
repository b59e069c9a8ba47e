#pragma once

// Starting the two programs as a user starts them, for the tests that do: their environment
// (no display, settings of the test's own, the fake UART preloaded), what they said, the files
// they left. The including test target defines FAKE_UART_PRELOAD_LIBRARY.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "pseudo_terminal.h"

namespace testing_support {

// Every port of the real-port program moved away from this machine's own serial devices.
inline QStringList portsElsewhere(const QString& com2 = missingDevicePath()) {
    const QString missing = missingDevicePath();
    return {QStringLiteral("--port"), QStringLiteral("COM1=") + missing,
            QStringLiteral("--port"), QStringLiteral("COM2=") + com2,
            QStringLiteral("--port"), QStringLiteral("COM3=") + missing,
            QStringLiteral("--port"), QStringLiteral("COM4=") + missing};
}

// A file named `name` in `dir` holding `bytes`: its path.
inline QString fileIn(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    return path;
}

struct Finished {
    int status = -1;
    QString out;
    QString err;
};

// Settings (the remembered port mappings) go to a folder of this test program's own, never to the
// user's.
inline QProcessEnvironment withOwnSettings(QProcessEnvironment env) {
    static QTemporaryDir config;
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    return env;
}

inline Finished run(const char* program, const QStringList& arguments,
                    const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(withOwnSettings(env));
    p.start(QString::fromLocal8Bit(program), arguments);
    EXPECT_TRUE(p.waitForFinished(30000)) << program;
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

inline QProcessEnvironment withoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(QString::fromLatin1(name));
    }
    return env;
}

inline QProcessEnvironment offscreen() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// `env` with the fake UART preloaded for the pseudo-terminal at `device`, logging to `log`.
inline QProcessEnvironment withFakeUart(QProcessEnvironment env, const QString& device,
                                        const QString& log = {}) {
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAKE_UART_PRELOAD_LIBRARY));
    // In the sanitizer build the preloaded library comes before the sanitizer's runtime.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("verify_asan_link_order=0"));
    env.insert(QStringLiteral("FAKE_UART_DEVICE"), device);
    if (!log.isEmpty()) env.insert(QStringLiteral("FAKE_UART_LOG"), log);
    return env;
}

// The log of the real-port program's requests on its port, kept by the preloaded fake UART.
inline QStringList logLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

inline QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Sends `signal` to a program that still runs. One that has ended has no process id (0), and
// kill(0, ...) would signal the whole process group: the test runner too.
inline ::testing::AssertionResult sendSignal(QProcess& p, int signal) {
    const qint64 pid = p.processId();
    if (p.state() != QProcess::Running || pid <= 0) {
        return ::testing::AssertionFailure()
               << "the program has ended already (status " << p.exitCode() << ")";
    }
    if (::kill(static_cast<pid_t>(pid), signal) != 0) {
        return ::testing::AssertionFailure() << "kill failed";
    }
    return ::testing::AssertionSuccess();
}

// Waits until the program's main thread sleeps in its event loop (in poll, as the kernel tells):
// a box it has put up is waiting for its OK. False after `ms`.
inline bool waitUntilWaitingForEvents(QProcess& p, int ms = 20000) {
    const QString wchan = QStringLiteral("/proc/%1/wchan").arg(p.processId());
    return QTest::qWaitFor(
        [&] {
            QFile f(wchan);
            return f.open(QIODevice::ReadOnly) && f.readAll().contains("poll");
        },
        ms);
}

// The last line change the program made on its port before it closed it.
inline QString lastLineChangeBeforeTheClose(const QStringList& lines) {
    const auto closeAt = lines.indexOf(QStringLiteral("close"));
    QString last;  // Qt's own requests may come in between
    for (qsizetype i = 0; i < closeAt; ++i) {
        if (lines[i].startsWith(QStringLiteral("TIOC"))) last = lines[i];
    }
    return closeAt < 0 ? QStringLiteral("(never closed)") : last;
}

}  // namespace testing_support
