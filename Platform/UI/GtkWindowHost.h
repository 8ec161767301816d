#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GlibLoopBridge.h"
#include "GtkDesktopClipboard.h"
#include "NativeWebViews.h"
#include "PixelMove.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/TimerEvent.h"
#include "ScreenSaverInhibitor.h"
#include "SessionLockWatch.h"
#include "WindowFit.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _cairo cairo_t;
typedef union _GdkEvent GdkEvent;
typedef struct _GdkEventButton GdkEventButton;
typedef struct _GdkFrameClock GdkFrameClock;
typedef struct _GObject GObject;
typedef struct _GtkIMContext GtkIMContext;
typedef struct _GdkEventKey GdkEventKey;
struct _XDisplay;
struct _XGC;

namespace hv {

class TextInput;
class Window;

// Shows a Window of ours in a GTK 3 window on a desktop. The GTK window opens
// at the Window's size, or smaller where the monitor's work area is smaller,
// its frame (the window manager's decorations) kept inside the work area; it
// can be resized, maximised and made full screen (F11, and back). The Window
// is drawn to fit it, its proportions kept and black bars beside it
// (WindowFit), at the GTK window's pixels: its size times GTK's scale
// factor, followed as either changes. At the frames of GTK's frame clock,
// which paces the FrameSource while the window shows, it repaints the
// window's backing store where the tree changed and has GTK show only those
// pixels again in the same frame (on X11 the X server moves a scroll's
// pixels that stay in view, so that only what comes into view is sent),
// turns pointer presses and drags into touches (so a drag scrolls and a
// flick glides, as a finger's would) and a right click into the window's
// secondary click (what a long press opens, at once), each at the Window's
// point under the pointer, the wheel into scrolling the scroll view under
// the pointer (a mouse wheel's clicks glide, a touchpad's moves follow) and keys
// into typing for the first responder (Home scrolls to the top, as a tap on the
// status bar does; Escape cancels the editing; the media keys act as
// MediaKeys tells). While a field edits, its keys go first to the window's
// input method (GTK's choice of module: dead keys, Compose, an input
// method's composing and its window beside the caret), then to the field's
// editing keys (Window::pressKey), and only the rest to the shortcuts. The
// caret blinks at the pace of GTK's settings; web views made
// while it shows draw their pages natively over the window (NativeWebViews);
// the pasteboard is the desktop's clipboard meanwhile. GLib runs on our main
// run loop (GlibLoopBridge). The window minimised or withdrawn, shown again
// (once its first frame is drawn), and the session locked and unlocked reach
// the application through DesktopLifeCycle. The desktop's close (a window
// manager's close button) goes to the owner, and the GTK window stays until
// the host goes; should it go before, the host lets go of it and of its
// frame clock. Main thread only; the window must outlive its host.
class GtkWindowHost {
public:
    // nullptr without a display, when GTK cannot start, or with HOVRA_HEADLESS=1.
    static std::unique_ptr<GtkWindowHost> create(Window& window);
    ~GtkWindowHost();
    GtkWindowHost(const GtkWindowHost&) = delete;
    GtkWindowHost& operator=(const GtkWindowHost&) = delete;

    // The GTK window's X window id, for tests that drive it through the
    // X server; 0 until it is shown.
    unsigned long xWindowId() const;
    // Whether the GTK window has been drawn at least once.
    bool hasDrawn() const { return drawn_; }
    // Called once, right after the GTK window's first frame (or, when given
    // later, its next frame).
    void whenFirstDrawn(std::function<void()> call) { firstDrawn_ = std::move(call); }
    // Called each time the desktop asks to close the window.
    void whenClosed(std::function<void()> call) { closed_ = std::move(call); }
    // How many pixels the last drawing of the GTK window copied.
    long lastDrawnArea() const { return lastDrawnArea_; }
    // How many times the window has repainted what changed to show it, for
    // benchmarks that count its frames.
    long repaintCount() const { return repaints_; }
    // How many frames of the display's clock the program was given, whether
    // or not they changed anything in the window: what asking costs.
    long frameCount() const { return frames_; }
    // A key's name as the desktop names it ("XF86AudioNext", "a").
    static std::string desktopKeyName(unsigned keyval);
    // Brings the window forward (shown again when it was put away), as a
    // second start of the program asks.
    void present();
    // A screenshot of what the GTK window shows, at its pixels: RGB bytes,
    // row by row.
    std::vector<unsigned char> screenshot(int& width, int& height) const;
    // How the Window shows in the GTK window now.
    WindowFit fit() const;
    // Whether the window's input method is told that the text edited is a
    // password (GTK's input purpose), which it then neither learns nor
    // suggests, rather than free text.
    bool inputMethodTakesAPassword() const;

private:
    explicit GtkWindowHost(Window& window);
    static bool displayAvailable();
    // GTK's signal handlers (gboolean is an int), with the host as data.
    static int onDraw(GtkWidget*, cairo_t* cr, void* host);
    static int onPointer(GtkWidget*, GdkEvent* event, void* host);
    static int onScroll(GtkWidget*, GdkEvent* event, void* host);
    static int onKey(GtkWidget*, GdkEvent* event, void* host);
    static int onKeyRelease(GtkWidget*, GdkEvent* event, void* host);
    // The input method's signals.
    static void onCommit(GtkIMContext*, const char* text, void* host);
    static void onPreeditChanged(GtkIMContext*, void* host);
    static int onRetrieveSurrounding(GtkIMContext*, void* host);
    static int onDeleteSurrounding(GtkIMContext*, int offset, int count, void* host);
    static int onWindowState(GtkWidget*, GdkEvent* event, void* host);
    static void onSizeAllocate(GtkWidget*, void* allocation, void* host);
    static void onScaleFactorChanged(GtkWidget*, void* property, void* host);
    static int onPlaced(GtkWidget*, GdkEvent*, void* host);
    // GtkSettings' caret blink, read at the start and whenever it changes.
    static void followCaretBlink();
    static void onCaretBlinkChanged(void* settings, void* property, void* host);
    static int onDelete(GtkWidget*, GdkEvent*, void* host);
    static void onDestroy(GtkWidget*, void* host);
    static void onFrameClockGone(void* host, GObject*);
    static void onFrameClockUpdate(GdkFrameClock*, void* host);
    void requestFrame();
    void frame();
    // Repaints what changed and has GTK show that region.
    void showChanges();
    // Has the X server move the shown pixels as the backing store's moved
    // them; whether it does (else GTK is to show the moved pixels).
    bool moveShownPixels(const std::vector<PixelMove>& moves, const WindowFit& fit);
    void draw(cairo_t* cr);
    // The Window drawn at the pixels of the GTK window's size and scale, its
    // pages placed there.
    void followFit();
    // The size the window opens at: the Window's, or as much as the work
    // area holds.
    Size openingSize() const;
    // Until the window manager has shown the window with its frame inside
    // the monitor's work area, a frame beyond it is brought inside: smaller
    // (of the screen's proportions) and moved.
    void keepFrameInWorkArea();
    void toggleFullScreen();
    // The Window's point under a position in the GTK window (an event's x, y).
    Point tabletPoint(double x, double y) const;
    void pointer(const GdkEvent* event);
    void press(const GdkEventButton& button);
    void scroll(const GdkEvent* event);
    void key(const GdkEvent* event);
    // The field being edited takes the key through the input method, then
    // its editing keys; whether it took it.
    bool editKey(GdkEventKey& key);
    // The input method has the focus while a field edits and the window
    // has the keyboard (a key pressed tells it has), and knows where the
    // caret is; the field that edits, if any.
    TextInput* followEditing(bool keyPressed = false);
    static void onToplevelFocus(GObject*, void* property, void* host);
    void startInputMethod();
    void stopInputMethod();
    void windowStateChanged(bool hidden);
    void windowGone();
    void letGoOfFrameClock();
    static void openOnDesktop(const std::string& url);

    Window& window_;
    GlibLoopBridge bridge_;
    // Null once GTK's window has gone.
    GtkWidget* gtkWindow_ = nullptr;
    // The native web views over our drawing, in a GtkFixed that fills the window.
    GtkWidget* webViewLayer_;
    std::unique_ptr<NativeWebViews> webViews_;
    GtkDesktopClipboard clipboard_;
    // The window's input method, focused while a field edits.
    GtkIMContext* inputMethod_ = nullptr;
    bool inputMethodFocused_ = false;
    // Which field it serves (never read through): another one, or none, resets it.
    const void* inputMethodServes_ = nullptr;
    // While the window shows with the idle timer disabled the screen stays awake.
    ScreenSaverInhibitor screenSaver_;
    Registration idleTimerFollower_;
    SessionLockWatch sessionLock_;
    // The application hears of the window shown again after its first frame.
    TimerEvent reportShown_;
    // Addresses the application opens go to the desktop's programs for them.
    Registration urlOpener_;
    bool pressed_ = false;
    bool drawn_ = false;
    bool fullScreen_ = false;
    // How many more times the frame may be brought into the work area; 0
    // once it fits there after the window showed.
    int frameFittings_ = 3;
    bool mapped_ = false;
    // The fit last shown: another one shows the whole GTK window again.
    WindowFit shownFit_;
    long lastDrawnArea_ = 0;
    long repaints_ = 0;
    long frames_ = 0;
    std::function<void()> firstDrawn_;
    std::function<void()> closed_;
    GdkFrameClock* frameClock_ = nullptr;
    // What copies the window's pixels within it on the X server, made at the first scroll.
    _XDisplay* copyDisplay_ = nullptr;
    _XGC* copyGC_ = nullptr;
    // The frames of the whole program come from the window's frame clock.
    Registration displayClock_;
    bool inFrame_ = false;
};

}  // namespace hv
