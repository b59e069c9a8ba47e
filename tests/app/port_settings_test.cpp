// Remembered port mappings under their stable device names, with files of their own.
#include "app/port_settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "device_folders.h"
#include "line/port_list.h"

namespace {

using testing_support::Folders;

// Each block ends its settings object before the next one opens the same file, so a mapping
// reaches the later start only through that file.
TEST(PortSettings, AGivenDeviceIsRememberedByItsStableNameUntilForgotten) {
    Folders f;
    const QString ttyUsb = f.device("ttyUSB0");
    const QString stable = f.link(ttyUsb, "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    const QString file = f.config.filePath(QStringLiteral("ports.conf"));
    {
        app::PortSettings settings(file);
        // Assignments number ports from 1 while map and origin count from 0: the {2, ttyUsb} given
        // here comes back in map[1].
        const app::PortMapping m = app::resolvePorts({{2, ttyUsb}}, settings, f.byId.path());
        EXPECT_EQ(m.map[1], stable);
        EXPECT_EQ(m.origin[1], QStringLiteral("given"));
        // Stops the test here on any other count, since notes[0] below would read past the end of
        // an empty list.
        ASSERT_EQ(m.notes.size(), 1u);
        EXPECT_EQ(m.notes[0], "remembered COM2 = " + stable.toStdString() +
                                  " (the stable name of " + ttyUsb.toStdString() +
                                  ") for later starts; COM2=default forgets it");
        QString error;
        EXPECT_TRUE(settings.sync(error)) << error.toStdString();
    }
    {
        app::PortSettings later(file);  // the next start
        // With no assignments passed in, the stable name can come only from what the first block
        // synced.
        const app::PortMapping m = app::resolvePorts({}, later, f.byId.path());
        EXPECT_EQ(m.map[1], stable);
        EXPECT_EQ(app::describePorts(m), "ports: COM1 " + m.map[0].toStdString() + ", COM2 " +
                                             stable.toStdString() + " (remembered), COM3 " +
                                             m.map[2].toStdString() + ", COM4 " +
                                             m.map[3].toStdString());
        // The word "default" in place of a device drops the mapping this same object has just
        // used, and COM2 is back on its built-in device in the same call.
        const app::PortMapping forgotten =
            app::resolvePorts({{2, QStringLiteral("default")}}, later, f.byId.path());
        EXPECT_EQ(forgotten.map[1], line::SerialLine::defaultPortMap()[1]);
        QString error;
        EXPECT_TRUE(later.sync(error));
    }
    app::PortSettings after(file);
    // A third object reads the file afresh, so an empty answer shows that the forgetting was
    // written out and not just held in memory.
    EXPECT_TRUE(after.remembered(2).isEmpty());
    // A device without a by-id link, or one that is not there, is kept as given.
    EXPECT_EQ(line::stableDeviceName(f.device("ttyACM0"), f.byId.path()),
              f.dev.filePath("ttyACM0"));
    EXPECT_EQ(line::stableDeviceName(QStringLiteral("/nonexistent/ttyUSB9"), f.byId.path()),
              QStringLiteral("/nonexistent/ttyUSB9"));
}

}  // namespace
