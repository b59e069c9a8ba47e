// Remembered port mappings, stable device names and the port listing, with files of their own.
#include "app/port_settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "modes/list_ports/list_ports.h"

namespace {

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

TEST(PortSettings, AGivenDeviceIsRememberedByItsStableNameUntilForgotten) {
    Folders f;
    const QString ttyUsb = f.device("ttyUSB0");
    const QString stable = f.link(ttyUsb, "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    const QString file = f.config.filePath(QStringLiteral("ports.conf"));
    {
        app::PortSettings settings(file);
        const app::PortMapping m =
            app::resolvePorts({QStringLiteral("COM2=") + ttyUsb}, settings, f.byId.path());
        EXPECT_EQ(m.map[1], stable);
        EXPECT_EQ(m.origin[1], QStringLiteral("given"));
        ASSERT_EQ(m.notes.size(), 1u);
        EXPECT_EQ(m.notes[0], "remembered COM2 = " + stable.toStdString() +
                                  " (the stable name of " + ttyUsb.toStdString() +
                                  ") for later starts; COM2=default forgets it");
        QString error;
        EXPECT_TRUE(settings.sync(error)) << error.toStdString();
    }
    {
        app::PortSettings later(file);  // the next start
        const app::PortMapping m = app::resolvePorts({}, later, f.byId.path());
        EXPECT_EQ(m.map[1], stable);
        EXPECT_EQ(app::describePorts(m), "ports: COM1 " + m.map[0].toStdString() + ", COM2 " +
                                             stable.toStdString() + " (remembered), COM3 " +
                                             m.map[2].toStdString() + ", COM4 " +
                                             m.map[3].toStdString());
        const app::PortMapping forgotten =
            app::resolvePorts({QStringLiteral("COM2=default")}, later, f.byId.path());
        EXPECT_EQ(forgotten.map[1], line::SerialLine::defaultPortMap()[1]);
        QString error;
        EXPECT_TRUE(later.sync(error));
    }
    app::PortSettings after(file);
    EXPECT_TRUE(after.remembered(2).isEmpty());
    // A device without a by-id link, or one that is not there, is kept as given.
    EXPECT_EQ(line::stableDeviceName(f.device("ttyACM0"), f.byId.path()), f.dev.filePath("ttyACM0"));
    EXPECT_EQ(line::stableDeviceName(QStringLiteral("/nonexistent/ttyUSB9"), f.byId.path()),
              QStringLiteral("/nonexistent/ttyUSB9"));
}

TEST(PortListing, EachPortWithWhatIsKnownAndTheComItIsMappedTo) {
    Folders f;
    const QString usb = f.device("ttyUSB0");
    const QString byId = f.link(usb, "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    const QString onboard = f.device("ttyS0");
    const QString windowsStyle = f.device("ttyUSB1");
    std::vector<line::SerialPortRecord> ports(3);
    ports[0].device = onboard;
    ports[1] = {usb,
                byId,
                QStringLiteral("FT232R USB UART"),
                QStringLiteral("FTDI"),
                QStringLiteral("A50285BI"),
                0x0403,
                0x6001,
                QStringLiteral("ftdi_sio")};
    // No driver name (as on Windows): the adapter is known by its USB vendor.
    ports[2].device = windowsStyle;
    ports[2].vendorId = 0x1a86;
    ports[2].productId = 0x7523;
    const line::SerialLine::PortMap map{onboard, byId, QStringLiteral("/gone/ttyUSB1"),
                                        QStringLiteral("/gone/ttyS3")};
    const std::vector<std::string> lines = app::portListing(ports, map);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].substr(lines[0].find("COM1")), "COM1  (nothing more known)");
    // Mapped through its by-id link: still the same port, and what its adapter means below it.
    EXPECT_EQ(lines[1].substr(lines[1].find("COM2")),
              "COM2  by-id " + byId.toStdString() +
                  "; FT232R USB UART; made by FTDI; serial A50285BI; USB 0403:6001; driver "
                  "ftdi_sio");
    EXPECT_EQ(lines[2].find_first_not_of(' '), 23u);
    EXPECT_NE(lines[2].find("FTDI FT232: every line call is a USB transfer"), std::string::npos);
    EXPECT_NE(lines[3].find("-     USB 1a86:7523"), std::string::npos);
    EXPECT_NE(
        lines[4].find("WCH CH340/CH341: CTS from a status the adapter reports, 1 to 2 ms late"),
        std::string::npos);
    EXPECT_EQ(lines[5].rfind("/gone/ttyUSB1", 0), 0u);
    EXPECT_NE(lines[5].find("COM3  not there"), std::string::npos);
    EXPECT_NE(lines.back().find("COM4  not there"), std::string::npos);
}

}  // namespace
