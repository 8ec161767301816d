#pragma once

#include "ClipboardAccess.h"

typedef struct _GtkClipboard GtkClipboard;

namespace hv {

// The desktop's clipboard (the X server's CLIPBOARD selection) through GTK.
// A read waits for the owner's answer, as the platform's pasteboard does.
// Main thread only, while GTK runs on the main loop.
class GtkDesktopClipboard : public ClipboardAccess {
public:
    GtkDesktopClipboard();
    std::optional<std::string> string() const override;
    void setString(const std::string& text) override;

private:
    GtkClipboard* clipboard_;  // GTK's own, never freed
};

}  // namespace hv
