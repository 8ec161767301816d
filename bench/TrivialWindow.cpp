// A GTK window of the program's size that draws one colour and a line of
// text with cairo and Pango, then says so as the program does with
// --first-frame and ends: what a first frame costs a GTK program that
// loads nothing else, for BM_TrivialGtkWindowsFirstFrame to set beside the
// program's.

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

gboolean drawOnce(GtkWidget*, cairo_t* cr, gpointer) {
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_paint(cr);
    PangoLayout* text = pango_cairo_create_layout(cr);
    pango_layout_set_text(text, "Hovra", -1);
    cairo_set_source_rgb(cr, 1, 1, 1);
    pango_cairo_show_layout(cr, text);
    g_object_unref(text);
    timespec processor{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &processor);
    std::printf("First frame drawn (%.1f ms of processor time).\n",
                double(processor.tv_sec) * 1e3 + double(processor.tv_nsec) / 1e6);
    std::fflush(stdout);
    gtk_main_quit();
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || !gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "usage: trivial_window WIDTH HEIGHT (with a display)\n");
        return 2;
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_widget_set_size_request(window, std::atoi(argv[1]), std::atoi(argv[2]));
    gtk_widget_set_app_paintable(window, TRUE);
    g_signal_connect(window, "draw", G_CALLBACK(drawOnce), nullptr);
    gtk_widget_show(window);
    gtk_main();
    return 0;
}
