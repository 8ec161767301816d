#include "GtkWindowHost.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "CairoSurface.h"
#include "Caret.h"
#include "DesktopDisplay.h"
#include "DesktopLifeCycle.h"
#include "FirstFrame.h"
#include "FrameSource.h"
#include "Platform/Foundation/Log.h"
#include "PressedKey.h"
#include "MediaKeys.h"
#include "Pasteboard.h"
#include "SharedApplication.h"
#include "TextInput.h"
#include "Window.h"

namespace hv {

namespace {

constexpr int kMouseTouch = 1;
// The pointer's buttons as GDK numbers them: the first is a finger, the
// secondary (right) one opens what a press held opens.
constexpr unsigned kFirstButton = 1;
constexpr unsigned kSecondaryButton = 3;
// The mouse's back button (X's button 8) goes back a level.
constexpr unsigned kBackButton = 8;
// Points of scrolling per step of the wheel.
constexpr double kWheelStep = 40;
// How long a window shown again waits for its frame before the application hears of it.
constexpr TimeInterval kLongestWaitForFrame = 0.1;
// The smallest the window may be made, in GTK's units.
constexpr int kSmallestWidth = 320, kSmallestHeight = 240;

bool holds(const GdkRectangle& area, const GdkRectangle& rect) {
    return rect.x >= area.x && rect.y >= area.y && rect.x + rect.width <= area.x + area.width &&
           rect.y + rect.height <= area.y + area.height;
}

// The primary monitor's work area (the monitor less its panels), before the
// window is anywhere; then the one of the monitor it is on.
GdkRectangle workArea(GdkWindow* on) {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor =
        on ? gdk_display_get_monitor_at_window(display, on) : gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle area{0, 0, 0, 0};
    if (monitor) gdk_monitor_get_workarea(monitor, &area);
    return area;
}

// The rectangles GTK clips the drawing to; none where the clip is no list of them.
std::vector<cairo_rectangle_t> clipRectangles(cairo_t* cr) {
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    std::vector<cairo_rectangle_t> rects;
    if (list->status == CAIRO_STATUS_SUCCESS) rects.assign(list->rectangles, list->rectangles + list->num_rectangles);
    cairo_rectangle_list_destroy(list);
    return rects;
}

// The window's points as GDK's window coordinates.
GdkRectangle gdkRectOf(const Rect& rect) {
    return {int(std::floor(rect.minX())), int(std::floor(rect.minY())), int(std::ceil(rect.width())),
            int(std::ceil(rect.height()))};
}

}  // namespace

// The native web views are drawn after (over) our drawing.
int GtkWindowHost::onDraw(GtkWidget*, cairo_t* cr, void* host) {
    static_cast<GtkWindowHost*>(host)->draw(cr);
    return FALSE;
}

// What a native web view did not take is not ours either.
int GtkWindowHost::onPointer(GtkWidget* widget, GdkEvent* event, void* host) {
    if (event->any.window != gtk_widget_get_window(widget)) return FALSE;
    static_cast<GtkWindowHost*>(host)->pointer(event);
    return TRUE;
}

int GtkWindowHost::onScroll(GtkWidget* widget, GdkEvent* event, void* host) {
    if (event->any.window != gtk_widget_get_window(widget)) return FALSE;
    static_cast<GtkWindowHost*>(host)->scroll(event);
    return TRUE;
}

// Keys go to a native web view while it has the focus (a click in a page
// gives it; a touch of ours takes it back).
int GtkWindowHost::onKey(GtkWidget* widget, GdkEvent* event, void* host) {
    if (gtk_window_get_focus(GTK_WINDOW(widget))) return FALSE;
    static_cast<GtkWindowHost*>(host)->key(event);
    return TRUE;
}

// A key let go goes to the input method too while a field edits: some
// methods act on releases.
int GtkWindowHost::onKeyRelease(GtkWidget* widget, GdkEvent* event, void* host) {
    auto* self = static_cast<GtkWindowHost*>(host);
    if (gtk_window_get_focus(GTK_WINDOW(widget)) || !self->followEditing(true)) return FALSE;
    return gtk_im_context_filter_keypress(self->inputMethod_, &event->key);
}

void GtkWindowHost::onCommit(GtkIMContext*, const char* text, void* host) {
    if (TextInput* input = static_cast<GtkWindowHost*>(host)->window_.editedText()) input->typeText(text);
}

// GTK counts the composition's cursor in characters.
void GtkWindowHost::onPreeditChanged(GtkIMContext* context, void* host) {
    gchar* text = nullptr;
    gint cursor = 0;
    gtk_im_context_get_preedit_string(context, &text, nullptr, &cursor);
    if (TextInput* input = static_cast<GtkWindowHost*>(host)->window_.editedText())
        input->setComposition(text, size_t(g_utf8_offset_to_pointer(text, cursor) - text));
    g_free(text);
}

int GtkWindowHost::onRetrieveSurrounding(GtkIMContext* context, void* host) {
    TextInput* input = static_cast<GtkWindowHost*>(host)->window_.editedText();
    std::string text;
    size_t caret = 0;
    if (!input || !input->surroundingText(text, caret)) return FALSE;
    gtk_im_context_set_surrounding(context, text.data(), int(text.size()), int(caret));
    return TRUE;
}

int GtkWindowHost::onDeleteSurrounding(GtkIMContext*, int offset, int count, void* host) {
    TextInput* input = static_cast<GtkWindowHost*>(host)->window_.editedText();
    if (!input) return FALSE;
    input->deleteSurrounding(offset, count);
    return TRUE;
}

void GtkWindowHost::onToplevelFocus(GObject*, void*, void* host) { static_cast<GtkWindowHost*>(host)->followEditing(); }

void GtkWindowHost::startInputMethod() {
    inputMethod_ = gtk_im_multicontext_new();
    gtk_im_context_set_client_window(inputMethod_, gtk_widget_get_window(gtkWindow_));
    g_signal_connect(inputMethod_, "commit", G_CALLBACK(onCommit), this);
    g_signal_connect(inputMethod_, "preedit-changed", G_CALLBACK(onPreeditChanged), this);
    g_signal_connect(inputMethod_, "retrieve-surrounding", G_CALLBACK(onRetrieveSurrounding), this);
    g_signal_connect(inputMethod_, "delete-surrounding", G_CALLBACK(onDeleteSurrounding), this);
    g_signal_connect(gtkWindow_, "notify::has-toplevel-focus", G_CALLBACK(onToplevelFocus), this);
}

void GtkWindowHost::stopInputMethod() {
    if (!inputMethod_) return;
    g_signal_handlers_disconnect_by_data(inputMethod_, this);
    if (inputMethodFocused_) gtk_im_context_focus_out(inputMethod_);
    gtk_im_context_set_client_window(inputMethod_, nullptr);
    g_object_unref(inputMethod_);
    inputMethod_ = nullptr;
    inputMethodFocused_ = false;
    inputMethodServes_ = nullptr;
}

// A secure field asks for a password's input method: most then type
// directly, as GTK's entry has them.
TextInput* GtkWindowHost::followEditing(bool keyPressed) {
    TextInput* input = inputMethod_ ? window_.editedText() : nullptr;
    if (input != inputMethodServes_) {
        if (inputMethodServes_) gtk_im_context_reset(inputMethod_);
        inputMethodServes_ = input;
        if (input) {
            GtkInputPurpose purpose = input->isSecureTextEntry() ? GTK_INPUT_PURPOSE_PASSWORD : GTK_INPUT_PURPOSE_FREE_FORM;
            g_object_set(inputMethod_, "input-purpose", purpose, nullptr);
        }
    }
    bool focused = input && (keyPressed || gtk_window_has_toplevel_focus(GTK_WINDOW(gtkWindow_)));
    if (focused != inputMethodFocused_) {
        inputMethodFocused_ = focused;
        focused ? gtk_im_context_focus_in(inputMethod_) : gtk_im_context_focus_out(inputMethod_);
    }
    if (input) {
        GdkRectangle caret = gdkRectOf(fit().windowRect(input->caretRectInWindow()));
        gtk_im_context_set_cursor_location(inputMethod_, &caret);
    }
    return input;
}

bool GtkWindowHost::inputMethodTakesAPassword() const {
    GtkInputPurpose purpose = GTK_INPUT_PURPOSE_FREE_FORM;
    if (inputMethod_) g_object_get(inputMethod_, "input-purpose", &purpose, nullptr);
    return purpose == GTK_INPUT_PURPOSE_PASSWORD;
}

// Iconified (minimised, or unmapped by another client where no window
// manager says otherwise) or withdrawn, the window is put away.
int GtkWindowHost::onWindowState(GtkWidget*, GdkEvent* event, void* host) {
    constexpr int kHidden = GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN;
    auto* self = static_cast<GtkWindowHost*>(host);
    self->fullScreen_ = event->window_state.new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
    self->windowStateChanged(event->window_state.new_window_state & kHidden);
    return FALSE;
}

void GtkWindowHost::onSizeAllocate(GtkWidget*, void*, void* host) { static_cast<GtkWindowHost*>(host)->followFit(); }

void GtkWindowHost::onScaleFactorChanged(GtkWidget*, void*, void* host) {
    static_cast<GtkWindowHost*>(host)->followFit();
}

// Mapped, moved or resized: where the window manager put the frame is known.
int GtkWindowHost::onPlaced(GtkWidget*, GdkEvent* event, void* host) {
    auto* self = static_cast<GtkWindowHost*>(host);
    if (event->type == GDK_MAP) self->mapped_ = true;
    self->keepFrameInWorkArea();
    return FALSE;
}

// The window stays: the owner decides what the close means, and the window
// goes with the host, as at any other end.
int GtkWindowHost::onDelete(GtkWidget*, GdkEvent*, void* host) {
    auto* self = static_cast<GtkWindowHost*>(host);
    if (self->closed_) self->closed_();
    return TRUE;
}

void GtkWindowHost::onDestroy(GtkWidget*, void* host) { static_cast<GtkWindowHost*>(host)->windowGone(); }

// A window taken down loses its frame clock before its own destroy signal;
// the clock's handlers go with it.
void GtkWindowHost::onFrameClockGone(void* host, GObject*) {
    auto* self = static_cast<GtkWindowHost*>(host);
    self->frameClock_ = nullptr;
    self->letGoOfFrameClock();
}

// The program's frames come from the FrameSource's own clock again.
void GtkWindowHost::letGoOfFrameClock() {
    displayClock_.reset();
    if (!frameClock_) return;
    g_signal_handlers_disconnect_by_data(frameClock_, this);
    g_object_weak_unref(G_OBJECT(frameClock_), onFrameClockGone, this);
    frameClock_ = nullptr;
}

// Nothing of the window, its frame clock or its web views' container is
// touched again: the application goes on as without a window.
void GtkWindowHost::windowGone() {
    if (copyGC_) XFreeGC(copyDisplay_, std::exchange(copyGC_, nullptr));
    stopInputMethod();
    Pasteboard::general().setDesktopClipboard(nullptr);
    letGoOfFrameClock();
    window_.setDisplayRequest(nullptr);
    reportShown_.cancel();
    // The pages leave the window before it goes; WebKit stays for the run.
    webViews_.reset();
    gtkWindow_ = nullptr;
}

// A window shown again shows its last frame first: the application hears
// of it once that frame is drawn (or a moment later, should none come), so
// its wake and reconnection go on behind the frame.
void GtkWindowHost::windowStateChanged(bool hidden) {
    if (hidden) {
        reportShown_.cancel();
        DesktopLifeCycle::shared().setWindowHidden(true);
    } else if (!reportShown_.isPending()) {
        reportShown_.schedule(kLongestWaitForFrame);
    }
}

// GTK counts the blink time in milliseconds and its timeout in seconds.
void GtkWindowHost::followCaretBlink() {
    gboolean blinks = TRUE;
    gint time = 0, timeout = 0;
    g_object_get(gtk_settings_get_default(), "gtk-cursor-blink", &blinks, "gtk-cursor-blink-time", &time,
                 "gtk-cursor-blink-timeout", &timeout, nullptr);
    Caret::setBlink({bool(blinks), time / 1000.0, double(timeout)});
}

void GtkWindowHost::onCaretBlinkChanged(void*, void*, void*) { followCaretBlink(); }

bool GtkWindowHost::displayAvailable() {
    if (!DesktopDisplay::named()) return false;
    // We draw into cairo image surfaces: GDK's probing for GL would load the
    // GL driver (and its compiler) for nothing, a good part of the start.
    setenv("GDK_GL", "disable", 0);
    return gtk_init_check(nullptr, nullptr);
}

std::unique_ptr<GtkWindowHost> GtkWindowHost::create(Window& window) {
    if (!displayAvailable()) return nullptr;
    return std::unique_ptr<GtkWindowHost>(new GtkWindowHost(window));
}

GtkWindowHost::GtkWindowHost(Window& window)
    : window_(window), webViewLayer_(NativeWebViews::newContainer()), webViews_(std::make_unique<NativeWebViews>(webViewLayer_)), sessionLock_([](bool locked) { DesktopLifeCycle::shared().setSessionLocked(locked); }),
      reportShown_([] { DesktopLifeCycle::shared().setWindowHidden(false); }) {
    gtkWindow_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(gtkWindow_), "Hovra");
    gtk_widget_set_size_request(gtkWindow_, kSmallestWidth, kSmallestHeight);
    Size opening = openingSize();
    gtk_window_set_default_size(GTK_WINDOW(gtkWindow_), int(opening.width), int(opening.height));
    gtk_widget_set_app_paintable(gtkWindow_, TRUE);
    gtk_widget_add_events(gtkWindow_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                          GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK |
                                          GDK_KEY_RELEASE_MASK);
    g_signal_connect(gtkWindow_, "draw", G_CALLBACK(onDraw), this);
    g_signal_connect(gtkWindow_, "button-press-event", G_CALLBACK(onPointer), this);
    g_signal_connect(gtkWindow_, "button-release-event", G_CALLBACK(onPointer), this);
    g_signal_connect(gtkWindow_, "motion-notify-event", G_CALLBACK(onPointer), this);
    g_signal_connect(gtkWindow_, "scroll-event", G_CALLBACK(onScroll), this);
    g_signal_connect(gtkWindow_, "key-press-event", G_CALLBACK(onKey), this);
    g_signal_connect(gtkWindow_, "key-release-event", G_CALLBACK(onKeyRelease), this);
    g_signal_connect(gtkWindow_, "window-state-event", G_CALLBACK(onWindowState), this);
    g_signal_connect(gtkWindow_, "size-allocate", G_CALLBACK(onSizeAllocate), this);
    g_signal_connect(gtkWindow_, "notify::scale-factor", G_CALLBACK(onScaleFactorChanged), this);
    g_signal_connect(gtkWindow_, "map-event", G_CALLBACK(onPlaced), this);
    g_signal_connect(gtkWindow_, "configure-event", G_CALLBACK(onPlaced), this);
    g_signal_connect(gtkWindow_, "delete-event", G_CALLBACK(onDelete), this);
    g_signal_connect(gtkWindow_, "destroy", G_CALLBACK(onDestroy), this);
    gtk_container_add(GTK_CONTAINER(gtkWindow_), webViewLayer_);
    gtk_widget_show(webViewLayer_);
    gtk_widget_show(gtkWindow_);
    startInputMethod();
    followCaretBlink();
    for (const char* signal :
         {"notify::gtk-cursor-blink", "notify::gtk-cursor-blink-time", "notify::gtk-cursor-blink-timeout"})
        g_signal_connect(gtk_settings_get_default(), signal, G_CALLBACK(onCaretBlinkChanged), this);
    frameClock_ = gtk_widget_get_frame_clock(gtkWindow_);
    if (frameClock_) {
        g_signal_connect(frameClock_, "update", G_CALLBACK(onFrameClockUpdate), this);
        g_object_weak_ref(G_OBJECT(frameClock_), onFrameClockGone, this);
        displayClock_ = FrameSource::shared().attachDisplayClock([this] { requestFrame(); });
    }
    window_.setDisplayRequest([this] { showChanges(); });
    bridge_.contextChanged();
    Pasteboard::general().setDesktopClipboard(&clipboard_);
    SharedApplication& application = SharedApplication::shared();
    idleTimerFollower_ = application.setIdleTimerFollower([this](bool disabled) { screenSaver_.setInhibited(disabled); });
    screenSaver_.setInhibited(application.isIdleTimerDisabled());
    urlOpener_ = application.setURLOpener(openOnDesktop);
    FirstFrame::awaited();
}

// Under HOVRA_LOOPBACK_ONLY (tests, CI) nothing is started that could
// reach out: a link to a web page would start a browser.
void GtkWindowHost::openOnDesktop(const std::string& url) {
    const char* loopbackOnly = std::getenv("HOVRA_LOOPBACK_ONLY");
    bool local = url.starts_with("mailto:") || url.starts_with("file:");
    if (loopbackOnly && std::strcmp(loopbackOnly, "1") == 0 && !local) {
        HVLog("loopback only: not opening %s", url.c_str());
        return;
    }
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
        HVLog("No program opened %s: %s", url.c_str(), error ? error->message : "unknown");
        if (error) g_error_free(error);
    }
}

GtkWindowHost::~GtkWindowHost() {
    if (!drawn_) FirstFrame::drawn();
    GtkWidget* gtkWindow = gtkWindow_;
    // The window going is no news for the application: it ends with it.
    if (gtkWindow) g_signal_handlers_disconnect_by_data(gtkWindow, this);
    g_signal_handlers_disconnect_by_data(gtk_settings_get_default(), this);
    windowGone();
    if (!gtkWindow) return;
    GdkDisplay* display = gtk_widget_get_display(gtkWindow);
    gtk_widget_destroy(gtkWindow);
    // The desktop takes it down now, not at a turn of the loop that may not come.
    gdk_display_flush(display);
}

unsigned long GtkWindowHost::xWindowId() const {
    GdkWindow* gdkWindow = gtkWindow_ ? gtk_widget_get_window(gtkWindow_) : nullptr;
    if (!gdkWindow || !GDK_IS_X11_WINDOW(gdkWindow)) return 0;
    return GDK_WINDOW_XID(gdkWindow);
}

void GtkWindowHost::present() {
    if (!gtkWindow_) return;
    gtk_window_present(GTK_WINDOW(gtkWindow_));
    bridge_.contextChanged();
}

Size GtkWindowHost::openingSize() const {
    GdkRectangle area = workArea(nullptr);
    Size screen = window_.bounds().size;
    if (area.width <= 0 || area.height <= 0) return screen;
    return WindowFit::fittedSize(screen, {double(area.width), double(area.height)});
}

// The frame is known once the window is mapped; a window manager that
// decorates it has reparented it by then.
void GtkWindowHost::keepFrameInWorkArea() {
    GdkWindow* gdkWindow = gtk_widget_get_window(gtkWindow_);
    if (frameFittings_ == 0 || !gdkWindow) return;
    GdkRectangle frame, area = workArea(gdkWindow);
    bool chosen = gdk_window_get_state(gdkWindow) & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN);
    if (chosen || area.width <= 0 || area.height <= 0) {
        frameFittings_ = 0;
        return;
    }
    gdk_window_get_frame_extents(gdkWindow, &frame);
    int width = gdk_window_get_width(gdkWindow), height = gdk_window_get_height(gdkWindow);
    int decorationWidth = frame.width - width, decorationHeight = frame.height - height;
    // Within the room, and of the screen's proportions again (within a
    // unit) where the window manager cut one side to its room.
    Size room{double(std::min(width, area.width - decorationWidth)),
              double(std::min(height, area.height - decorationHeight))};
    Size fitted = WindowFit::fittedSize(window_.bounds().size, room);
    int fittedWidth = std::max(kSmallestWidth, int(fitted.width));
    int fittedHeight = std::max(kSmallestHeight, int(fitted.height));
    bool resize = width - fittedWidth > 1 || height - fittedHeight > 1;
    if (holds(area, frame) && !resize) {
        // What the window manager did before the window showed may still change.
        if (mapped_) frameFittings_ = 0;
        return;
    }
    --frameFittings_;
    if (resize) gtk_window_resize(GTK_WINDOW(gtkWindow_), fittedWidth, fittedHeight);
    // GTK moves the frame's corner (the north-west gravity) to the point.
    int x = std::clamp(frame.x, area.x, std::max(area.x, area.x + area.width - fittedWidth - decorationWidth));
    int y = std::clamp(frame.y, area.y, std::max(area.y, area.y + area.height - fittedHeight - decorationHeight));
    if (x != frame.x || y != frame.y) gtk_window_move(GTK_WINDOW(gtkWindow_), x, y);
}

void GtkWindowHost::toggleFullScreen() {
    fullScreen_ ? gtk_window_unfullscreen(GTK_WINDOW(gtkWindow_)) : gtk_window_fullscreen(GTK_WINDOW(gtkWindow_));
}

// GTK's window is laid out at its size before it is first drawn; until then
// the Window shows at its own size.
WindowFit GtkWindowHost::fit() const {
    if (!gtkWindow_ || !gtk_widget_get_realized(gtkWindow_)) return {};
    Size size{double(gtk_widget_get_allocated_width(gtkWindow_)), double(gtk_widget_get_allocated_height(gtkWindow_))};
    return WindowFit(window_.bounds().size, size, gtk_widget_get_scale_factor(gtkWindow_));
}

Point GtkWindowHost::tabletPoint(double x, double y) const { return fit().pointAt({x, y}); }

// A new size or scale draws the whole Window again at its new pixels (in
// the next frame, which shows it all) and moves the pages with it.
void GtkWindowHost::followFit() {
    WindowFit now = fit();
    window_.setPixelScale(now.pixelScale());
    if (now != shownFit_) window_.setNeedsDisplay();
    webViews_->place(now);
}

// In the frame clock's update phase: GTK paints what is queued in the
// same frame.
void GtkWindowHost::showChanges() {
    WindowFit now = fit();
    window_.setPixelScale(now.pixelScale());
    Region damaged = window_.display();
    if (now != shownFit_) {
        // The bars moved too.
        shownFit_ = now;
        ++repaints_;
        gtk_widget_queue_draw(gtkWindow_);
    } else if (!damaged.isEmpty()) {
        ++repaints_;
        // Where the X server moves the scrolled pixels itself, only what
        // was drawn again goes to it.
        const BackingStore& store = window_.backingStore();
        bool moved = !store.lastMoves().empty() && moveShownPixels(store.lastMoves(), now);
        gtk_widget_queue_draw_region(gtkWindow_, now.windowRegion(moved ? store.lastRepainted() : damaged).handle());
    }
    webViews_->place(now);
    followEditing();
}

// The window shows the backing store's pixels as they were before its
// moves, except where GTK still has to draw (an uncovered part, say): a
// move that would bring those pixels along is left to GTK, as are all
// moves off X11.
bool GtkWindowHost::moveShownPixels(const std::vector<PixelMove>& moves, const WindowFit& fit) {
    GdkWindow* gdkWindow = gtk_widget_get_window(gtkWindow_);
    if (!gdkWindow || !GDK_IS_X11_WINDOW(gdkWindow)) return false;
    cairo_region_t* pending = gdk_window_get_update_area(gdkWindow);
    bool clear = true;
    if (pending) {
        for (const PixelMove& move : moves) {
            Rect shown = fit.windowRect(move.area());
            GdkRectangle area = gdkRectOf(shown);
            clear = clear && cairo_region_contains_rectangle(pending, &area) == CAIRO_REGION_OVERLAP_OUT;
        }
        gdk_window_invalidate_region(gdkWindow, pending, FALSE);
        cairo_region_destroy(pending);
    }
    if (!clear) return false;
    ::Window xWindow = GDK_WINDOW_XID(gdkWindow);
    if (!copyGC_) {
        copyDisplay_ = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(gdkWindow));
        copyGC_ = XCreateGC(copyDisplay_, xWindow, 0, nullptr);
    }
    for (const PixelMove& move : moves) {
        PixelMove::Pixels to = move.destinationPixels();
        int x = to.x + fit.pixelX(), y = to.y + fit.pixelY();
        XCopyArea(copyDisplay_, xWindow, xWindow, copyGC_, x - move.pixelsMovedX(), y - move.pixelsMovedY(),
                  unsigned(to.width), unsigned(to.height), x, y);
    }
    return true;
}

void GtkWindowHost::onFrameClockUpdate(GdkFrameClock*, void* host) { static_cast<GtkWindowHost*>(host)->frame(); }

void GtkWindowHost::frame() {
    ++frames_;
    inFrame_ = true;
    FrameSource::shared().frame();
    inFrame_ = false;
}

// Asked from inside a frame, GLib prepares its loop again after it anyway.
void GtkWindowHost::requestFrame() {
    gdk_frame_clock_request_phase(frameClock_, GDK_FRAME_CLOCK_PHASE_UPDATE);
    if (!inFrame_) bridge_.contextChanged();
}

// GTK clips the drawing to what was queued and what the desktop uncovered.
// The backing store's pixels are the window's, copied one for one.
void GtkWindowHost::draw(cairo_t* cr) {
    // Later changes come with their own request; only the first frame, and
    // one at a size or scale not yet drawn, is painted here.
    WindowFit now = fit();
    const BackingStore& store = window_.backingStore();
    if (!store.hasSurface() || store.scale() != now.pixelScale()) {
        window_.setPixelScale(now.pixelScale());
        window_.display();
    }
    cairo_save(cr);
    cairo_scale(cr, 1 / now.deviceScale(), 1 / now.deviceScale());
    std::vector<cairo_rectangle_t> clip = clipRectangles(cr);
    lastDrawnArea_ = 0;
    for (const cairo_rectangle_t& rect : clip) lastDrawnArea_ += std::lround(rect.width * rect.height);
    // Rectangle by rectangle: cairo sends the X server the pixels of what
    // it paints at once, which for rectangles far apart (a list's new
    // strip and its index) would be everything between them.
    if (clip.empty()) clip.push_back({0, 0, double(store.surface().width() + now.pixelX() * 2),
                                      double(store.surface().height() + now.pixelY() * 2)});
    for (const cairo_rectangle_t& rect : clip) {
        cairo_save(cr);
        cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
        cairo_clip(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_set_source_surface(cr, store.surface().handle(), now.pixelX(), now.pixelY());
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_restore(cr);
    bool first = !std::exchange(drawn_, true);
    if (reportShown_.isPending()) reportShown_.schedule(0);
    if (auto call = std::exchange(firstDrawn_, nullptr)) call();
    if (first) FirstFrame::drawn();
}

void GtkWindowHost::pointer(const GdkEvent* event) {
    Point at;
    switch (event->type) {
        case GDK_BUTTON_PRESS: press(event->button); break;
        case GDK_BUTTON_RELEASE:
            if (event->button.button != kFirstButton || !pressed_) return;
            pressed_ = false;
            window_.touchUp(kMouseTouch, tabletPoint(event->button.x, event->button.y));
            break;
        case GDK_MOTION_NOTIFY:
            at = tabletPoint(event->motion.x, event->motion.y);
            if (!pressed_) return window_.pointerMoved(at);
            window_.touchMove(kMouseTouch, at);
            break;
        default: return;
    }
}

// A press of ours takes the keys back from a native web view.
void GtkWindowHost::press(const GdkEventButton& button) {
    if (button.button == kBackButton) {
        window_.goBack();
        return;
    }
    if (button.button != kFirstButton && button.button != kSecondaryButton) return;
    gtk_window_set_focus(GTK_WINDOW(gtkWindow_), nullptr);
    // As GTK's entry does: a click ends what the input method composed.
    if (inputMethodServes_) gtk_im_context_reset(inputMethod_);
    Point at = tabletPoint(button.x, button.y);
    if (button.button == kSecondaryButton) return window_.secondaryClick(at);
    pressed_ = true;
    window_.touchDown(kMouseTouch, at);
}

// A mouse wheel's turns glide (X's input extension gives them as fine
// moves, a click a step); a touchpad's fine moves are followed as they come.
void GtkWindowHost::scroll(const GdkEvent* event) {
    double dx = 0, dy = 0;
    switch (event->scroll.direction) {
        case GDK_SCROLL_UP: dy = -kWheelStep; break;
        case GDK_SCROLL_DOWN: dy = kWheelStep; break;
        case GDK_SCROLL_LEFT: dx = -kWheelStep; break;
        case GDK_SCROLL_RIGHT: dx = kWheelStep; break;
        default:
            dx = event->scroll.delta_x * kWheelStep;
            dy = event->scroll.delta_y * kWheelStep;
    }
    GdkDevice* device = gdk_event_get_source_device(event);
    GdkInputSource source = device ? gdk_device_get_source(device) : GDK_SOURCE_MOUSE;
    bool fine = source == GDK_SOURCE_TOUCHPAD || source == GDK_SOURCE_TOUCHSCREEN;
    window_.scrollWheel(tabletPoint(event->scroll.x, event->scroll.y), dx, dy,
                        fine ? WheelInput::Smooth : WheelInput::Steps);
}

// GDK names the X vendor keys (the media keys among them) without the
// "XF86" that X and the desktop put before their names.
std::string GtkWindowHost::desktopKeyName(unsigned keyval) {
    constexpr unsigned kFirstVendorKey = 0x1008FF00, kLastVendorKey = 0x1008FFFF;
    const char* name = gdk_keyval_name(keyval);
    if (!name) return {};
    bool vendor = keyval >= kFirstVendorKey && keyval <= kLastVendorKey && std::strncmp(name, "XF86", 4) != 0;
    return vendor ? std::string("XF86") + name : std::string(name);
}

bool GtkWindowHost::editKey(GdkEventKey& key) {
    if (!followEditing(true)) return false;
    if (gtk_im_context_filter_keypress(inputMethod_, &key)) return true;
    auto held = [&](unsigned mask) { return (key.state & mask) != 0; };
    PressedKey press(desktopKeyName(gdk_keyval_to_lower(key.keyval)), held(GDK_SHIFT_MASK), held(GDK_CONTROL_MASK),
                   held(GDK_MOD1_MASK));
    return window_.pressKey(press);
}

// Text reaches a field only through the input method.
void GtkWindowHost::key(const GdkEvent* event) {
    GdkEventKey pressed = event->key;
    if (editKey(pressed)) return;
    guint keyval = event->key.keyval;
    if (std::string name = desktopKeyName(keyval); !name.empty() && MediaKeys::press(name)) return;
    if (keyval == GDK_KEY_F11) {
        toggleFullScreen();
    } else if (keyval == GDK_KEY_BackSpace) {
        window_.typeBackspace();
    } else if (keyval == GDK_KEY_Home) {
        window_.scrollToTop(window_.pointerLocation());
    } else if (keyval == GDK_KEY_Page_Up || keyval == GDK_KEY_Page_Down) {
        window_.scrollPage(window_.pointerLocation(), keyval == GDK_KEY_Page_Down ? 1 : -1);
    } else if (keyval == GDK_KEY_Left && (event->key.state & GDK_MOD1_MASK)) {
        window_.goBack();
    } else if (keyval == GDK_KEY_Escape) {
        window_.typeEscape();
    } else if (keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter) {
        window_.typeText("\n");
    }
}

std::vector<unsigned char> GtkWindowHost::screenshot(int& width, int& height) const {
    std::vector<unsigned char> rgb;
    GdkWindow* gdkWindow = gtkWindow_ ? gtk_widget_get_window(gtkWindow_) : nullptr;
    width = height = 0;
    if (!gdkWindow) return rgb;
    // At a scale above 1 GDK gives the window's pixels, more than its units.
    GdkPixbuf* pixbuf =
        gdk_pixbuf_get_from_window(gdkWindow, 0, 0, gdk_window_get_width(gdkWindow), gdk_window_get_height(gdkWindow));
    if (!pixbuf) return rgb;
    width = gdk_pixbuf_get_width(pixbuf);
    height = gdk_pixbuf_get_height(pixbuf);
    int stride = gdk_pixbuf_get_rowstride(pixbuf), channels = gdk_pixbuf_get_n_channels(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const guchar* p = pixels + y * stride + x * channels;
            rgb.insert(rgb.end(), {p[0], p[1], p[2]});
        }
    }
    g_object_unref(pixbuf);
    return rgb;
}

}  // namespace hv
