#pragma once

#include <optional>
#include <string>

namespace hv {

class ClipboardAccess;

// The general pasteboard, as text: the desktop's clipboard while a window
// is shown there, else the file "pasteboard.txt" under the data directory,
// so that a headless run, a script and a test share it. A new text is
// announced on the default center as ChangedNotification (object: the
// pasteboard), its userInfo naming the text type under TypesAddedKey. Main
// thread only.
class Pasteboard {
public:
    static constexpr const char* ChangedNotification = "UIPasteboardChangedNotification";
    static constexpr const char* TypesAddedKey = "UIPasteboardChangedTypesAddedKey";
    static constexpr const char* TextType = "public.utf8-plain-text";

    static Pasteboard& general();
    // The text on the pasteboard; none when it holds nothing.
    std::optional<std::string> string() const;
    // Announced at once; on the desktop's clipboard, when it takes the text.
    void setString(const std::string& text);
    // Tells the observers that a text arrived (the desktop clipboard's new owner).
    void announceNewText();
    // Installed by the window's host for as long as it shows the window
    // (not owned); nullptr goes back to the file.
    void setDesktopClipboard(ClipboardAccess* clipboard) { desktop_ = clipboard; }

private:
    static std::string path();

    ClipboardAccess* desktop_ = nullptr;
};

}  // namespace hv
