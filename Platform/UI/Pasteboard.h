#pragma once

#include <optional>
#include <string>

namespace hv {

// The general pasteboard, as text: kept in the file "pasteboard.txt" under
// the data directory, so that a headless run, a script and a test share it.
// Main thread only.
class Pasteboard {
public:
    static Pasteboard& general();
    // The text on the pasteboard; none when it holds nothing.
    std::optional<std::string> string() const;
    void setString(const std::string& text);

private:
    static std::string path();
};

}  // namespace hv
