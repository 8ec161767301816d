#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hv {

// A table the kernel shows as a text file (/proc/net/arp, /proc/net/route),
// read whole on demand; tests point it at a fixture file instead. Any thread:
// the path is kept under a lock.
class KernelTableFile {
public:
    explicit KernelTableFile(const char* defaultPath) : defaultPath_(defaultPath) {}

    // "" restores the default.
    void setPath(const std::string& path);
    std::string path() const;
    // The file's text; nullopt when it cannot be read.
    std::optional<std::string> read() const;
    // Each line of a table's text as its words (split at white space).
    static std::vector<std::vector<std::string>> rows(std::string_view text);

private:
    const char* defaultPath_;
    mutable std::mutex mutex_;
    std::string overriddenPath_;
};

}  // namespace hv
