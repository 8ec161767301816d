/*
 * Moves text to and from the desktop's clipboard through GTK, and tells the general pasteboard of
 * owner changes while the object lives.
 */
#include "GtkDesktopClipboard.h"

#include <gtk/gtk.h>

#include "Pasteboard.h"

namespace hv {

namespace {

void announceNewOwner(GtkClipboard*, GdkEvent*, gpointer) { Pasteboard::general().announceNewText(); }

}  // namespace

GtkDesktopClipboard::GtkDesktopClipboard()
    : clipboard_(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD)),
      ownerChange_(g_signal_connect(clipboard_, "owner-change", G_CALLBACK(announceNewOwner), nullptr)) {}

// GTK's clipboard outlives this object, and so would a handler left connected.
GtkDesktopClipboard::~GtkDesktopClipboard() { g_signal_handler_disconnect(clipboard_, ownerChange_); }

std::optional<std::string> GtkDesktopClipboard::string() const {
    // GTK runs the main loop while it waits, so other handlers may run before this returns.
    gchar* text = gtk_clipboard_wait_for_text(clipboard_);
    if (!text) return std::nullopt;
    std::string copy(text);
    g_free(text);
    // Empty text counts as none.
    if (copy.empty()) return std::nullopt;
    return copy;
}

void GtkDesktopClipboard::setString(const std::string& text) {
    gtk_clipboard_set_text(clipboard_, text.data(), int(text.size()));
}

}  // namespace hv
