#pragma once

#include <string>
#include <string_view>

namespace hv {

// The machine the program runs on, as it describes itself to people who
// help with it or register it: the system's name and version (os-release),
// the kernel and the machine type (uname). Any thread.
struct HostSystem {
    std::string name;     // os-release's NAME, e.g. "Debian GNU/Linux"; the kernel's name without one
    std::string version;  // os-release's VERSION, else its VERSION_ID; "" when it tells neither
    std::string kernel;   // the kernel's name and release, e.g. "Linux 6.1.0-18-amd64"
    std::string machine;  // the machine type, e.g. "x86_64"

    // This machine, read once.
    static const HostSystem& current();
    // A machine whose os-release file holds `osRelease` ("" without one).
    static HostSystem fromOsRelease(std::string_view osRelease, const std::string& kernelName,
                                    const std::string& kernelRelease, std::string machine);

    // What it is, e.g. "Debian GNU/Linux (x86_64)".
    std::string model() const;
    // What it runs, e.g. "12 (bookworm), Linux 6.1.0-18-amd64".
    std::string systemVersion() const;
};

}  // namespace hv
