// Remembered port mappings under their stable device names, with folders of their own.
#include "app/port_devices.h"

#include <gtest/gtest.h>

#include "device_folders.h"
#include "serial/port_list.h"

namespace {

using testing_support::Folders;

TEST(PortSettings, AGivenDeviceIsRememberedByItsStableNameUntilForgotten) {
    Folders f;
    const QString ttyUsb = f.device("ttyUSB0", "/dev/zero");
    f.serialPort("/dev/zero");
    const QString stable = f.link(ttyUsb, "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    const QString file = f.config.filePath(QStringLiteral("ports.ini"));
    {
        app::PortSettings settings(file);
        const app::PortMapping m = app::resolvePorts({{2, ttyUsb}}, settings, f.places());
        EXPECT_TRUE(m.errors.empty());
        EXPECT_EQ(m.map[1], stable);
        EXPECT_EQ(m.origin[1], app::PortOrigin::Given);
        ASSERT_EQ(m.notes.size(), 1u);
        EXPECT_EQ(m.notes[0], "remembered COM2 = " + stable.toStdString() +
                                  " (the stable name of " + ttyUsb.toStdString() + ") in " +
                                  file.toStdString() +
                                  " for later starts; COM2=default forgets it");
        QString error;
        EXPECT_TRUE(settings.sync(error)) << error.toStdString();
    }
    {
        app::PortSettings later(file);  // the next start
        const app::PortMapping m = app::resolvePorts({}, later, f.places());
        EXPECT_EQ(m.map[1], stable);
        EXPECT_EQ(app::describePorts(m), "ports: COM1 " + m.map[0].toStdString() + ", COM2 " +
                                             stable.toStdString() + " (remembered), COM3 " +
                                             m.map[2].toStdString() + ", COM4 " +
                                             m.map[3].toStdString());
        const app::PortMapping forgotten =
            app::resolvePorts({{2, QStringLiteral("default")}}, later, f.places());
        EXPECT_EQ(forgotten.map[1], serial::SerialLine::defaultPortMap()[1]);
        QString error;
        EXPECT_TRUE(later.sync(error));
    }
    app::PortSettings after(file);
    EXPECT_TRUE(after.device(2).isEmpty());
}

// Each of the four ports is remembered and read back on its own.
TEST(PortSettings, EveryPortIsRememberedAndLoaded) {
    Folders f;
    const char* stand[] = {"/dev/zero", "/dev/full", "/dev/null", "/dev/urandom"};
    std::vector<modes::PortAssignment> given;
    for (int port = 1; port <= 4; ++port) {
        const std::string name = "ttyUSB" + std::to_string(port);
        given.push_back({port, f.device(name.c_str(), stand[port - 1])});
        f.serialPort(stand[port - 1]);
    }
    const QString file = f.config.filePath(QStringLiteral("ports.ini"));
    {
        app::PortSettings settings(file);
        const app::PortMapping m = app::resolvePorts(given, settings, f.places());
        QString error;
        ASSERT_TRUE(settings.sync(error));
    }
    app::PortSettings later(file);
    const app::PortMapping m = app::resolvePorts({}, later, f.places());
    for (int port = 1; port <= 4; ++port) {
        const auto i = static_cast<std::size_t>(port - 1);
        EXPECT_EQ(m.map[i], given[i].device) << port;
        EXPECT_EQ(m.origin[i], app::PortOrigin::Remembered) << port;
    }
}

// What a --port device names is looked at first: slips, folders and files are refused with the
// word meant; a device that is not there, or no serial port, serves this run but is not kept.
TEST(PortSettings, OnlyASerialPortThatIsThereIsRemembered) {
    Folders f;
    const QString usb = f.device("ttyUSB0", "/dev/zero");
    f.serialPort("/dev/zero");
    const QString pty = f.device("pts7", "/dev/full");  // a terminal without a device behind it
    const QString regular = f.file("notes.txt");
    const QString gone = f.dev.filePath(QStringLiteral("ttyUSB9"));
    struct Case {
        QString given;
        QString device;  // as used; empty: refused
        bool remembered;
        const char* says;  // in the error or the note
    };
    const std::vector<Case> cases{
        {QStringLiteral("ttyUSB0"), usb, true, ""},
        {usb, usb, true, ""},
        {QStringLiteral("deafult"), {}, false, "no device 'deafult' in "},
        {QStringLiteral("deafult"), {}, false, "; did you mean 'default'?"},
        {QStringLiteral("ttyUBS0"), {}, false, "did you mean 'ttyUSB0'?"},
        {QStringLiteral("xyzzy-plugh"), {}, false, "--list-ports shows the serial ports"},
        {f.dev.path(), {}, false, "is a folder, not a serial device"},
        {regular, {}, false, "is no device: not a serial port"},
        {gone, gone, false, "is not there now: used for this run, not remembered"},
        {pty, pty, false, "is not a serial port the system lists (a pseudo-terminal?)"},
        // An FTDI chip named for bit-bang: remembered only while it is on the USB bus.
        {QStringLiteral("ftdi:"), {}, false, "ftdi: names no chip: ftdi:SERIAL"},
        {QStringLiteral("ftdi:NO-SUCH-CHIP-9Z"), QStringLiteral("ftdi:NO-SUCH-CHIP-9Z"), false,
         "is not on the USB bus now: used for this run"},
    };
    for (const Case& c : cases) {
        const app::ResolvedDevice d = app::resolveDevice(c.given, f.places());
        const std::string what = c.given.toStdString();
        EXPECT_EQ(d.device, c.device) << what;
        EXPECT_EQ(d.remember, c.remembered) << what;
        const std::string said = d.error + d.note;
        EXPECT_NE(said.find(c.says), std::string::npos) << what << ": " << said;
    }
    // Refused ones stop the program; the rest are used.
    app::PortSettings settings(f.config.filePath(QStringLiteral("ports.ini")));
    const app::PortMapping m =
        app::resolvePorts({{1, QStringLiteral("deafult")}, {3, gone}}, settings, f.places());
    ASSERT_EQ(m.errors.size(), 1u);
    EXPECT_EQ(m.errors[0].rfind("--port COM1=deafult: no device 'deafult'", 0), 0u) << m.errors[0];
    EXPECT_EQ(m.map[2], gone);
    EXPECT_EQ(m.origin[2], app::PortOrigin::ThisRun);
    EXPECT_TRUE(settings.device(3).isEmpty());
}

}  // namespace

namespace {

// The window's "RDS" box as the user left it, kept beside the ports for the next start.
TEST(PortSettings, TheWindowsRdsBoxIsRememberedBesideThePorts) {
    testing_support::Folders f;
    const QString file = f.config.filePath(QStringLiteral("ports.ini"));
    {
        app::PortSettings settings(file);
        EXPECT_FALSE(settings.rdsLine()) << "off until ticked";
        settings.rememberRdsLine(true);
        QString error;
        ASSERT_TRUE(settings.sync(error)) << error.toStdString();
    }
    EXPECT_TRUE(app::PortSettings(file).rdsLine());
}

}  // namespace
