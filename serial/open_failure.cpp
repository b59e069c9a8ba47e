/*
 * Turns a failed open into one line a person can act on, and searches /proc for the process that
 * holds a device. The two functions don't call each other: the caller looks up the holder first
 * and passes it in, so building the text touches nothing in the system.
 */
#include "serial/open_failure.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace serial {

std::string openFailureText(const std::string& device, OpenError error,
                            const std::string& systemText, const std::string& holder) {
    std::string text = device + ": " + (systemText.empty() ? "did not open" : systemText);
    switch (error) {
        case OpenError::NotFound:
            return text +
                   "; is the adapter plugged in and the name right? --list-ports shows the "
                   "serial ports there are, --port COMn=DEVICE maps one";
        case OpenError::PermissionDenied:
            return text +
                   "; the user may not open it: add the user to the dialout group (sudo "
                   "adduser $USER dialout), then log in again";
        case OpenError::Busy:
            return text + "; the port is in use" +
                   (holder.empty() ? std::string(" by another program") : " by " + holder) +
                   ": close that first";
        case OpenError::Other:
            break;
    }
    return text;
}

std::string deviceHolder(const std::string& realPath) {
    namespace fs = std::filesystem;
    // With an error code given, a /proc that cannot be opened yields an empty range, so the result
    // is empty.
    std::error_code ec;
    for (const fs::directory_entry& process : fs::directory_iterator("/proc", ec)) {
        const std::string pid = process.path().filename().string();
        // "4242" passes; "self" or "meminfo" is no process number and is skipped.
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code fdError;
        for (const fs::directory_entry& fd :
             fs::directory_iterator(process.path() / "fd", fdError)) {
            std::error_code linkError;
            // Compares whole strings, so `realPath` must already be resolved: a by-id link would
            // match nothing.
            if (fs::read_symlink(fd.path(), linkError).string() != realPath) continue;
            std::ifstream comm(process.path() / "comm");
            std::string name;
            std::getline(comm, name);
            return (name.empty() ? std::string("a process") : name) + " (pid " + pid + ")";
        }
    }
    return {};
}

}  // namespace serial
