#include "serial/serial_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "serial/open_failure.h"
#include "pseudo_terminal.h"

namespace {

using testing_support::PseudoTerminal;

// Exercises every line routine once; none may crash, hang or report anything.
void touchEveryLine(serial::SerialLine& s) {
    s.DTR(1);
    s.RTS(1);
    s.TXD(1);
    (void)s.CTS();
    s.DTR(0);
    s.RTS(0);
    s.TXD(0);
    s.DELAY(0.2);
    s.TIMEINIT();
    s.REALTIME();
    s.NORMALTIME();
}

QString missingPath() {
    return testing_support::missingDevicePath();
}

TEST(SerialLine, OpensAPseudoTerminalAndSurvivesLineCallsAndDoubleClose) {
    PseudoTerminal pty;
    ASSERT_FALSE(pty.slavePath.isEmpty());
    serial::SerialLine serial({missingPath(), missingPath(), pty.slavePath, missingPath()});
    EXPECT_NE(serial.OPENCOM("COM3:9600,N,8,1"), 0);
    EXPECT_TRUE(serial.isOpen());
    touchEveryLine(serial);
    serial.CLOSECOM();
    serial.CLOSECOM();
    EXPECT_FALSE(serial.isOpen());
    touchEveryLine(serial);
}

TEST(SerialLine, MissingDeviceOrUnknownPortFailsAndLeavesNothingOpen) {
    PseudoTerminal pty;
    serial::SerialLine serial({missingPath(), pty.slavePath, missingPath(), QString()});
    for (const char* text : {"COM1:9600,N,8,1", "COM4:9600,N,8,1", "COM5:9600,N,8,1", "", "xyz"}) {
        EXPECT_EQ(serial.OPENCOM(text), 0) << text;
        EXPECT_FALSE(serial.isOpen());
        touchEveryLine(serial);
    }
    EXPECT_EQ(serial.OPENCOM(nullptr), 0);
}

TEST(SerialLine, OpeningAnotherPortReleasesTheFirst) {
    PseudoTerminal a;
    PseudoTerminal b;
    serial::SerialLine serial({a.slavePath, b.slavePath, missingPath(), missingPath()});
    ASSERT_NE(serial.OPENCOM("COM1:9600,N,8,1"), 0);
    ASSERT_NE(serial.OPENCOM("COM2:9600,N,8,1"), 0);
    // COM1 is free again: a second backend can take it.
    serial::SerialLine other({a.slavePath, missingPath(), missingPath(), missingPath()});
    EXPECT_NE(other.OPENCOM("COM1:9600,N,8,1"), 0);
}

TEST(SerialLine, DeviceThatVanishesLeavesEveryCallHarmless) {
    PseudoTerminal pty;
    serial::SerialLine serial({pty.slavePath, missingPath(), missingPath(), missingPath()});
    ASSERT_NE(serial.OPENCOM("COM1:9600,N,8,1"), 0);
    pty.closeMaster();  // the far end is gone, as with a pulled USB adapter
    for (int i = 0; i < 3; ++i) touchEveryLine(serial);
    EXPECT_EQ(serial.CTS(), 0);
    serial.CLOSECOM();
}

}  // namespace

namespace {

TEST(SerialLine, PortsCanBeMovedToOtherDevices) {
    serial::SerialLine::PortMap map{"a", "b", "c", "d"};
    EXPECT_TRUE(serial::SerialLine::remapPorts(map, {"COM2=/dev/ttyUSB0", "com4=/tmp/x"}));
    EXPECT_EQ(map, (serial::SerialLine::PortMap{"a", "/dev/ttyUSB0", "c", "/tmp/x"}));
    for (const char* bad : {"COM5=/x", "COM2", "COM2=", "COM12=/x", "=/x", "ttyUSB0"}) {
        serial::SerialLine::PortMap untouched{"a", "b", "c", "d"};
        EXPECT_FALSE(serial::SerialLine::remapPorts(untouched, {"COM1=/ok", bad})) << bad;
        EXPECT_EQ(untouched, (serial::SerialLine::PortMap{"a", "b", "c", "d"})) << bad;
    }
}

}  // namespace

namespace {

TEST(SerialLine, APortInUseCannotBeOpenedASecondTime) {
    PseudoTerminal pty;
    const serial::SerialLine::PortMap map{pty.slavePath, missingPath(), missingPath(), missingPath()};
    serial::SerialLine first(map);
    serial::SerialLine second(map);
    ASSERT_NE(first.OPENCOM("COM1:9600,N,8,1"), 0);
    EXPECT_EQ(second.OPENCOM("COM1:9600,N,8,1"), 0);  // two masters on one bus would garble it
    first.CLOSECOM();
    EXPECT_NE(second.OPENCOM("COM1:9600,N,8,1"), 0);
}

// Two names of one device (a by-id link and the device itself) are one port, also for root,
// whom the exclusive-open flag does not bind; and the one turned away is told who has it.
TEST(SerialLine, ADeviceHeldUnderAnotherNameIsBusyAndTheHolderIsNamed) {
    PseudoTerminal pty;
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("usb-Maker_Adapter_A1-if00-port0"));
    ASSERT_TRUE(QFile::link(pty.slavePath, link));
    serial::SerialLine first({pty.slavePath, missingPath(), missingPath(), missingPath()});
    serial::SerialLine second({link, missingPath(), missingPath(), missingPath()});
    ASSERT_NE(first.OPENCOM("COM1:9600,N,8,1"), 0);
    EXPECT_EQ(second.OPENCOM("COM1:9600,N,8,1"), 0);
    const std::string why = second.openFailure();
    EXPECT_EQ(why.rfind(link.toStdString() + ": busy; the port is in use by ", 0), 0u) << why;
    EXPECT_NE(why.find("(pid " + std::to_string(::getpid()) + ")"), std::string::npos) << why;
    first.CLOSECOM();
    EXPECT_NE(second.OPENCOM("COM1:9600,N,8,1"), 0);
    EXPECT_TRUE(second.openFailure().empty());
}

// Another program that holds the device's lock, even a shared one, keeps the bench off it: two
// masters on one bus would garble each other's frames.
TEST(SerialLine, ADeviceLockedByAnotherProgramIsBusy) {
    PseudoTerminal pty;
    const int other = ::open(pty.slavePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_SH | LOCK_NB), 0);
    serial::SerialLine serial({pty.slavePath, missingPath(), missingPath(), missingPath()});
    EXPECT_EQ(serial.OPENCOM("COM1:9600,N,8,1"), 0);
    EXPECT_NE(serial.openFailure().find("busy"), std::string::npos) << serial.openFailure();
    ::close(other);
    EXPECT_NE(serial.OPENCOM("COM1:9600,N,8,1"), 0);
}

TEST(SerialLine, APortThatDoesNotOpenSaysWhyAndWhatToDo) {
    QTemporaryDir dir;
    serial::SerialLine serial({missingPath(), dir.path(), QString(), missingPath()});
    struct Case {
        const char* port;
        std::string says;
    };
    for (const Case& c : {
             Case{"COM1:9600,N,8,1", missingPath().toStdString() + ": "},
             Case{"COM1:9600,N,8,1", "--list-ports shows the serial ports there are"},
             Case{"COM2:9600,N,8,1", dir.path().toStdString() + ": "},
             Case{"COM3:9600,N,8,1", "no device is mapped to COM3"},
         }) {
        EXPECT_EQ(serial.OPENCOM(c.port), 0);
        EXPECT_NE(serial.openFailure().find(c.says), std::string::npos)
            << c.port << ": " << serial.openFailure();
    }
    // What is said for a device this user may not open (root may open anything, so the text is
    // checked here rather than by an open).
    EXPECT_EQ(serial::openFailureText("/dev/ttyUSB0", serial::OpenError::PermissionDenied,
                                    "Permission denied", ""),
              "/dev/ttyUSB0: Permission denied; the user may not open it: add the user to the "
              "dialout group (sudo adduser $USER dialout), then log in again");
}

}  // namespace

namespace {

using testing_support::PseudoTerminal;

// Descriptors of this process that are open on `path`.
int descriptorsOn(const QString& path) {
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        if (fd.symLinkTarget() == path) ++count;
    }
    return count;
}

// Pulled while the bench sits idle: noticed by the event loop, without a line call.
TEST(SerialLine, AnIdleDeviceThatHangsUpIsDroppedWithoutALineCall) {
    PseudoTerminal pty;
    serial::SerialLine serial({missingPath(), pty.slavePath, missingPath(), missingPath()});
    ASSERT_NE(serial.OPENCOM("COM2:9600,N,8,1"), 0);
    const QString slave = pty.slavePath;
    EXPECT_EQ(descriptorsOn(slave), 1);
    // Qt's lock file for /dev/pts/N, where the lock directory lets it write one. It names the
    // process that holds it: once the number is free, a test running beside this one may take
    // it and lock it for itself.
    const QString lock = QStringLiteral("/var/lock/LCK..") + slave.mid(5).replace(u'/', u'_');
    const auto lockedByUs = [&lock] {
        QFile f(lock);
        return f.open(QIODevice::ReadOnly) &&
               f.readAll().trimmed().split('\n').value(0).trimmed().toLongLong() == ::getpid();
    };
    const bool locked = lockedByUs();
    pty.closeMaster();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !serial.isOpen(); }, 5000));
    EXPECT_EQ(descriptorsOn(slave), 0);
    if (locked) {
        EXPECT_FALSE(lockedByUs());
    }
    EXPECT_TRUE(serial.device().isEmpty());
}

}  // namespace
