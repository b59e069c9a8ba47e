// The system's serial ports as the kernel lists them, read from a folder that stands for sysfs.
#include "serial/port_list.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "device_folders.h"

namespace {

using testing_support::Folders;

// Creates or overwrites the file, but not its folder, which must exist already. The text reaches
// the disk when f is destroyed at the end. A failed ASSERT returns from this helper only, and the
// calling test runs on.
void write(const QString& path, const char* text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(text);
}

// A terminal of the kernel's list: its device (a folder under `devices`) with the driver that
// serves it; `type` where it is an 8250-style slot.
void terminal(const QString& ttys, const char* name, const QString& devicePath, const char* driver,
              const char* type = nullptr) {
    // Every path below is relative to this root. mkpath also succeeds on a folder that is already
    // there, so two terminals can share one driver folder, as ttyS0 and ttyS1 do with serial8250.
    const QDir root(ttys);
    ASSERT_TRUE(root.mkpath(QString::fromLatin1(name)));
    ASSERT_TRUE(root.mkpath(devicePath));
    ASSERT_TRUE(root.mkpath(QStringLiteral("drivers/") + QString::fromLatin1(driver)));
    // QFile::link takes the target first and the link's name second, and it fails if that name is
    // taken. A device folder can therefore be given a driver once.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("drivers/") + QString::fromLatin1(driver)),
                            root.filePath(devicePath + QStringLiteral("/driver"))));
    ASSERT_TRUE(QFile::link(root.filePath(devicePath),
                            root.filePath(QString::fromLatin1(name) + QStringLiteral("/device"))));
    // Without a type no file is written at all, which differs from a file holding 0: ttyUSB0 has
    // none and is still listed.
    if (type) write(root.filePath(QString::fromLatin1(name) + QStringLiteral("/type")), type);
}

TEST(SystemPorts, EachPortTheKernelListsWithItsDriverAndNoEmptySlot) {
    Folders f;
    const QString ttys = f.ttys.path();
    terminal(ttys, "ttyS0", QStringLiteral("devices/serial8250/ttyS0"), "serial8250", "4\n");
    terminal(ttys, "ttyS1", QStringLiteral("devices/serial8250/ttyS1"), "serial8250", "0\n");
    // The USB ids sit two levels above the tty's device folder, in 1-1 rather than in 1-1:1.0, so
    // they are found only by climbing from the device. terminal() has to run first, since it
    // creates the folders the three writes below need.
    const QString usb = QStringLiteral("devices/usb1/1-1/1-1:1.0/ttyUSB0");
    terminal(ttys, "ttyUSB0", usb, "ch341-uart");
    write(ttys + QStringLiteral("/devices/usb1/1-1/idVendor"), "1a86\n");
    write(ttys + QStringLiteral("/devices/usb1/1-1/idProduct"), "7523\n");
    write(ttys + QStringLiteral("/devices/usb1/1-1/product"), "USB Serial\n");
    ASSERT_TRUE(QDir(ttys).mkpath(QStringLiteral("tty1")));  // a virtual terminal: no device

    const std::vector<serial::SerialPortRecord> ports = serial::systemSerialPorts(f.places());
    // Fatal on a mismatch, because the checks below index both entries.
    ASSERT_EQ(ports.size(), 2u) << "the empty slot ttyS1 and the virtual terminal are no ports";
    EXPECT_EQ(ports[0].device, f.dev.filePath(QStringLiteral("ttyS0")));
    EXPECT_EQ(ports[0].driver, QStringLiteral("serial8250"));
    EXPECT_EQ(serial::adapterOf(ports[0]), &line::kBuiltInUart);
    EXPECT_EQ(ports[1].device, f.dev.filePath(QStringLiteral("ttyUSB0")));
    EXPECT_EQ(ports[1].driver, QStringLiteral("ch341-uart"));
    // The file's text 1a86 is read as hexadecimal and its newline is dropped.
    EXPECT_EQ(ports[1].vendorId, 0x1a86);
    EXPECT_EQ(ports[1].productId, 0x7523);
    EXPECT_EQ(ports[1].description, QStringLiteral("USB Serial"));
    // Compares addresses: the driver name ch341-uart must lead to the very profile that is
    // registered as ch340.
    EXPECT_EQ(serial::adapterOf(ports[1]), line::adapterNamed("ch340"));
}

// Since Linux 6.5 a built-in UART's tty hangs below the serial core's port and controller
// devices, on a bus of their own; its driver is the one above them.
TEST(SystemPorts, ABuiltInUartOnACurrentKernelIsNamedByItsOwnDriver) {
    Folders f;
    const QString ttys = f.ttys.path();
    const QDir root(ttys);
    const QString platform = QStringLiteral("devices/platform/serial8250");
    const QString ctrl = platform + QStringLiteral("/serial8250:0");
    const QString port = ctrl + QStringLiteral("/serial8250:0.0");
    ASSERT_TRUE(root.mkpath(port));
    ASSERT_TRUE(root.mkpath(QStringLiteral("ttyS0")));
    // Each of the three nested levels gets its own driver link. Climbing from the tty meets port
    // first, then ctrl, then serial8250, so taking the nearest driver would give port and fail the
    // check below.
    for (const auto& [device, driver] :
         {std::pair{platform, QStringLiteral("bus/platform/drivers/serial8250")},
          std::pair{ctrl, QStringLiteral("bus/serial-base/drivers/ctrl")},
          std::pair{port, QStringLiteral("bus/serial-base/drivers/port")}}) {
        ASSERT_TRUE(root.mkpath(driver));
        ASSERT_TRUE(QFile::link(root.filePath(driver), root.filePath(device + "/driver")));
    }
    ASSERT_TRUE(QFile::link(root.filePath(port), root.filePath(QStringLiteral("ttyS0/device"))));
    // A type other than 0 keeps the slot from counting as empty, as with ttyS0 in the test above.
    write(root.filePath(QStringLiteral("ttyS0/type")), "4\n");
    const std::vector<serial::SerialPortRecord> ports = serial::systemSerialPorts(f.places());
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].driver, QStringLiteral("serial8250"));
    EXPECT_EQ(serial::adapterOf(ports[0]), &line::kBuiltInUart);
}

}  // namespace
