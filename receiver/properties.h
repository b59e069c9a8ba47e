#pragma once

#include <optional>
#include <string>
#include <vector>

namespace receiver {

// Where a property exists: in both receive functions, or only while the chip runs one of them.
enum class PropertyScope { Both, Fm, Am };

struct PropertyInfo {
    int number;        // 0x0000..0xFFFF
    const char* name;  // the programming guide's name
    PropertyScope scope;
};

// The chip's properties the bench knows by name: those its controls write and the common ones of
// the programming guide, in number order.
const std::vector<PropertyInfo>& knownProperties();
// The entry for `number`, if the bench knows it.
std::optional<PropertyInfo> propertyInfo(int number);
// "0x4000 RX_VOLUME", or "0x7777" for one the bench does not know.
std::string propertyLabel(int number);

}  // namespace receiver
