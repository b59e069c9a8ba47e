#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "serial/port_list.h"

namespace testing_support {

// Folders of a test's own that stand for a settings folder, /dev, /dev/serial/by-id and
// /sys/class/tty. A device is a link in `dev` to one of the system's harmless character devices
// (/dev/zero, /dev/full...); a serial port is one with a `device` entry under its real name in
// `ttys`, as the kernel lists UARTs and USB adapters.
struct Folders {
    QTemporaryDir config;
    QTemporaryDir byId;
    QTemporaryDir dev;
    QTemporaryDir ttys;

    serial::DevicePlaces places() const { return {dev.path(), byId.path(), ttys.path()}; }
    QString device(const char* name, const char* standsFor) {
        const QString path = dev.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QFile::link(QString::fromLatin1(standsFor), path));
        return path;
    }
    // `standsFor` listed as a serial port (its real name: "zero" for /dev/zero).
    void serialPort(const char* standsFor) {
        EXPECT_TRUE(QDir(ttys.path())
                        .mkpath(QFileInfo(QString::fromLatin1(standsFor)).fileName() +
                                QStringLiteral("/device")));
    }
    QString link(const QString& to, const char* name) {
        const QString path = byId.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QFile::link(to, path));
        return path;
    }
    QString file(const char* name) {
        const QString path = dev.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
};

}  // namespace testing_support
