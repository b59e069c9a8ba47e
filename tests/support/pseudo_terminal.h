#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QString>
#include <QTemporaryDir>

namespace testing_support {

// A pseudo-terminal pair; the serial backend opens the slave side as if it were a serial device.
// Closing the master hangs the slave up, as pulling a USB adapter does.
struct PseudoTerminal {
    int master = -1;
    QString slavePath;
    PseudoTerminal() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) {
            slavePath = QString::fromLocal8Bit(ptsname(master));
        }
    }
    ~PseudoTerminal() { closeMaster(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    void closeMaster() {
        if (master >= 0) ::close(master);
        master = -1;
    }
};

// A device path that does not exist, for ports that must fail to open.
inline QString missingDevicePath() {
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("no-such-serial-device"));
}

}  // namespace testing_support
