#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace hv {

// A table the kernel shows as a text file (/proc/net/arp, /proc/net/route),
// read whole on demand; tests point it at a fixture file instead.
class KernelTableFile {
public:
    explicit KernelTableFile(const char* defaultPath) : defaultPath_(defaultPath) {}

    // "" restores the default.
    void setPath(const std::string& path);
    std::string path() const;
    // The file's text; nullopt when it cannot be read.
    std::optional<std::string> read() const;

private:
    const char* defaultPath_;
    mutable std::mutex mutex_;
    std::string overriddenPath_;
};

}  // namespace hv
