// The port listing: what is known of each port and the COMn it is mapped to.
#include "modes/list_ports/list_ports.h"

#include <gtest/gtest.h>

#include "device_folders.h"

namespace {

using testing_support::Folders;

TEST(PortListing, EachPortWithWhatIsKnownAndTheComItIsMappedTo) {
    Folders f;
    const QString usb = f.device("ttyUSB0", "/dev/zero");
    const QString byId = f.link(usb, "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    const QString onboard = f.device("ttyS0", "/dev/full");
    const QString windowsStyle = f.device("ttyUSB1", "/dev/null");
    std::vector<serial::SerialPortRecord> ports(3);
    ports[0].device = onboard;
    ports[1] = {usb,
                byId,
                QStringLiteral("FT232R USB UART"),
                QStringLiteral("FTDI"),
                QStringLiteral("A50285BI"),
                0x0403,
                0x6001,
                QStringLiteral("ftdi_sio"),
                0x0600};
    // No driver name (as on Windows): the adapter is known by its USB vendor.
    ports[2].device = windowsStyle;
    ports[2].vendorId = 0x1a86;
    ports[2].productId = 0x7523;
    const serial::SerialLine::PortMap map{onboard, byId, QStringLiteral("/gone/ttyUSB1"),
                                        QStringLiteral("/gone/ttyS3")};
    const std::vector<std::string> lines = modes::portListing(ports, map);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0].substr(lines[0].find("COM1")), "COM1  (nothing more known)");
    // Mapped through its by-id link: still the same port, and what its adapter means below it.
    EXPECT_EQ(lines[1].substr(lines[1].find("COM2")),
              "COM2  by-id " + byId.toStdString() +
                  "; FT232R USB UART; made by FTDI; serial A50285BI; USB 0403:6001; driver "
                  "ftdi_sio");
    EXPECT_EQ(lines[2].find_first_not_of(' '), 23u);
    EXPECT_NE(lines[2].find("FTDI FT232: every line call is a USB transfer"), std::string::npos);
    // An FT232R can clock the bus itself, and says how to name it.
    EXPECT_EQ(lines[3].find_first_not_of(' '), 23u);
    EXPECT_EQ(lines[3].substr(23, 23), "bit-bang: FTDI FT232R, ");
    EXPECT_NE(lines[3].find("--port COMn=ftdi:A50285BI"), std::string::npos);
    EXPECT_NE(lines[4].find("-     USB 1a86:7523"), std::string::npos);
    EXPECT_NE(
        lines[5].find("WCH CH340/CH341: CTS from a status the adapter reports, 1 to 2 ms late"),
        std::string::npos);
    EXPECT_EQ(lines[6].rfind("/gone/ttyUSB1", 0), 0u);
    EXPECT_NE(lines[6].find("COM3  not there"), std::string::npos);
    EXPECT_NE(lines.back().find("COM4  not there"), std::string::npos);
}

}  // namespace
