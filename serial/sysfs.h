#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace serial {

// One line of a sysfs attribute (`dir`/`name`), without its newline; empty where there is none.
inline std::string sysfsAttribute(const std::filesystem::path& dir, const char* name) {
    std::ifstream in(dir / name);
    std::string value;
    std::getline(in, value);
    return value;
}

}  // namespace serial
