#pragma once

#include <optional>
#include <string>

namespace hv {

class ClipboardAccess;

// The general pasteboard, as text: the desktop's clipboard while a window
// is shown there, else the file "pasteboard.txt" under the data directory,
// so that a headless run, a script and a test share it. Main thread only.
class Pasteboard {
public:
    static Pasteboard& general();
    // The text on the pasteboard; none when it holds nothing.
    std::optional<std::string> string() const;
    void setString(const std::string& text);
    // Installed by the window's host for as long as it shows the window
    // (not owned); nullptr goes back to the file.
    void setDesktopClipboard(ClipboardAccess* clipboard) { desktop_ = clipboard; }

private:
    static std::string path();

    ClipboardAccess* desktop_ = nullptr;
};

}  // namespace hv
