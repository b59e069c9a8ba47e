#pragma once

#include <QString>
#include <string>
#include <vector>

namespace testing_support {

// What sigrok-cli's I2C decoder makes of a value change dump with signals SCL and SDA, one
// annotation per entry: "Start", "Address write: 11", "Data read: 80", "ACK", "NACK", "Stop".
std::vector<std::string> sigrokDecode(const QString& vcdPath);

}  // namespace testing_support
