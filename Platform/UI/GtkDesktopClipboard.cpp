#include "GtkDesktopClipboard.h"

#include <gtk/gtk.h>

namespace hv {

GtkDesktopClipboard::GtkDesktopClipboard() : clipboard_(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD)) {}

std::optional<std::string> GtkDesktopClipboard::string() const {
    gchar* text = gtk_clipboard_wait_for_text(clipboard_);
    if (!text) return std::nullopt;
    std::string copy(text);
    g_free(text);
    if (copy.empty()) return std::nullopt;
    return copy;
}

void GtkDesktopClipboard::setString(const std::string& text) {
    gtk_clipboard_set_text(clipboard_, text.data(), int(text.size()));
}

}  // namespace hv
