#pragma once

#include "ClipboardAccess.h"

typedef struct _GtkClipboard GtkClipboard;

namespace hv {

// The desktop's clipboard (the X server's CLIPBOARD selection) through GTK.
// A read waits for the owner's answer, as the platform's pasteboard does.
// Each new owner of the clipboard (a copy here or in any other program) is
// announced as the pasteboard's new text.
// Main thread only, while GTK runs on the main loop.
class GtkDesktopClipboard : public ClipboardAccess {
public:
    GtkDesktopClipboard();
    ~GtkDesktopClipboard() override;
    GtkDesktopClipboard(const GtkDesktopClipboard&) = delete;
    GtkDesktopClipboard& operator=(const GtkDesktopClipboard&) = delete;
    std::optional<std::string> string() const override;
    void setString(const std::string& text) override;

private:
    GtkClipboard* clipboard_;  // GTK's own, never freed
    unsigned long ownerChange_;
};

}  // namespace hv
