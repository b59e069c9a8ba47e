#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace testing_support {

// Folders of a test's own that stand for a settings folder, /dev and /dev/serial/by-id.
struct Folders {
    QTemporaryDir config;
    QTemporaryDir byId;
    QTemporaryDir dev;
    QString device(const char* name) {
        const QString path = dev.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
    QString link(const QString& to, const char* name) {
        const QString path = byId.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QFile::link(to, path));
        return path;
    }
};

}  // namespace testing_support
