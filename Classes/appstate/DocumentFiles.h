#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hv {

// Whole files of the application in its documents directory, by plain file
// name: a name that would leave the directory is refused. Writes are
// atomic. Any thread.
class DocumentFiles {
public:
    static bool write(const std::vector<uint8_t>& data, const std::string& fileName);
    static std::optional<std::vector<uint8_t>> read(const std::string& fileName);
    static void remove(const std::string& fileName);
};

}  // namespace hv
