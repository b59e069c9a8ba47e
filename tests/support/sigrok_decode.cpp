/*
 * Runs sigrok-cli's I2C decoder over a VCD file with channels named SCL and SDA and returns its
 * annotations as text, one per entry. A failed run is reported as a test failure without stopping,
 * so the caller still gets whatever was printed.
 */
#include "sigrok_decode.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <sstream>

namespace testing_support {

std::vector<std::string> sigrokDecode(const QString& vcdPath) {
    QProcess p;
    p.start(QStringLiteral("sigrok-cli"),
            {QStringLiteral("-I"), QStringLiteral("vcd"), QStringLiteral("-i"), vcdPath,
             QStringLiteral("-P"), QStringLiteral("i2c:scl=SCL:sda=SDA"), QStringLiteral("-A"),
             QStringLiteral("i2c=start:repeat-start:stop:ack:nack:address-read:address-write:"
                            "data-read:data-write")});
    EXPECT_TRUE(p.waitForFinished(120000)) << "sigrok-cli did not finish";
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::vector<std::string> out;
    std::istringstream lines(p.readAllStandardOutput().toStdString());
    for (std::string line; std::getline(lines, line);) {
        // Cuts at the first ": " only, so "i2c-1: Data write: 40" becomes "Data write: 40".
        const auto colon = line.find(": ");
        if (colon == std::string::npos) continue;
        const std::string a = line.substr(colon + 2);
        if (a != "Write" && a != "Read") out.push_back(a);  // the R/W bit on its own
    }
    return out;
}

}  // namespace testing_support
