/*
 * Acts on and inspects other clients' windows through one X connection: XTest makes the pointer
 * and key input, plain requests map, resize or close windows, and queries read places, properties,
 * pixels and the clipboard back. The input calls that take a point go through moveTo(), which
 * turns window coordinates into the screen's. An XErrorTrap covers most work on a window that may
 * go meanwhile, and its closing sync also sends what is queued. The connection is used unchecked,
 * so isOpen() has to hold first, and watchNewWindows() has to run before a window is made for
 * madeSize() to know it.
 */
#include "XConnection.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>

#include "tests/support/Patience.h"

namespace hv {

namespace {

// While it lives, an X error on the connection (a window that went between
// finding it and asking for its pixels) fails the call that caused it
// instead of ending the process, as Xlib's own handler does.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display) : display_(display) {
        // Errors of requests sent earlier still reach the handler that was in place for them.
        XSync(display_, False);
        // Xlib keeps one handler for the whole process, so nested traps, as in framePlace()
        // calling windowPlace(), must end in reverse order, which scopes see to.
        previous_ = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~XErrorTrap() {
        // X errors arrive later than the requests that caused them; the sync brings them in while
        // they are still being ignored. It also means a trapped method returns after the server
        // has handled its requests.
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

private:
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*) = nullptr;
};

}  // namespace

XConnection::XConnection(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}

XConnection::~XConnection() {
    if (display_) XCloseDisplay(display_);
}

void XConnection::moveTo(unsigned long window, int x, int y) {
    XErrorTrap trap(display_);
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    // XTest moves the pointer in root coordinates: for a window whose corner is at 100, 50 on the
    // screen, the point 10, 20 becomes 110, 70.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
}

void XConnection::clickAt(unsigned long window, int x, int y, unsigned button) {
    moveTo(window, x, y);
    // The trap in moveTo() has already synced, so the pointer is in place before the button goes
    // down.
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    XFlush(display_);
}

void XConnection::dragAt(unsigned long window, int x, int y, int dx, int dy) {
    constexpr int kSteps = 10;
    moveTo(window, x, y);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    // Each point is reckoned from the start, so rounding doesn't add up: with dx 25 the offsets
    // run 2, 5, 7 and so on, and the last step lands on exactly 25.
    for (int step = 1; step <= kSteps; ++step) moveTo(window, x + dx * step / kSteps, y + dy * step / kSteps);
    constexpr unsigned long kHoldMilliseconds = 200;
    // The last argument is a delay the X server keeps before the release; this call doesn't wait
    // for it.
    XTestFakeButtonEvent(display_, 1, False, kHoldMilliseconds);
    XFlush(display_);
}

void XConnection::wheelAt(unsigned long window, int x, int y, int steps) {
    moveTo(window, x, y);
    // Buttons 4 and 5 are the wheel's turns up and down.
    unsigned button = steps < 0 ? 4 : 5;
    // One turn is a press and a release: -3 gives three pairs of button 4, and 0 only moves the
    // pointer.
    for (int step = 0; step < std::abs(steps); ++step) {
        XTestFakeButtonEvent(display_, button, True, CurrentTime);
        XTestFakeButtonEvent(display_, button, False, CurrentTime);
    }
    XFlush(display_);
}

// A keysym the keyboard's map lacks (a dead key on a US map) is given the
// first key code that has none, as a person's own layout would have it.
unsigned XConnection::keyCodeOf(const std::string& name) {
    KeySym symbol = XStringToKeysym(name.c_str());
    if (KeyCode code = XKeysymToKeycode(display_, symbol)) return code;
    int low = 0, high = 0, perCode = 0;
    XDisplayKeycodes(display_, &low, &high);
    KeySym* map = XGetKeyboardMapping(display_, KeyCode(low), high - low + 1, &perCode);
    int spare = 0;
    // The map holds perCode symbols for each code, starting at the lowest: with low 8 and perCode
    // 7, code 10 has entries 14 to 20. The search runs down from the highest code and takes the
    // first whose entries are all empty.
    for (int code = high; code >= low && !spare; --code) {
        bool empty = true;
        for (int i = 0; i < perCode; ++i) empty = empty && map[(code - low) * perCode + i] == NoSymbol;
        if (empty) spare = code;
    }
    XFree(map);
    // 0 is no valid key code, so it can say that no code was free.
    if (!spare) return 0;
    KeySym symbols[] = {symbol, symbol};
    // The symbol is given twice, plain and shifted, so Shift doesn't change it. The map belongs to
    // the server, so other clients see the new key too.
    XChangeKeyboardMapping(display_, spare, 2, symbols, 1);
    XSync(display_, False);
    return unsigned(spare);
}

void XConnection::pointAt(unsigned long window, int x, int y) {
    moveTo(window, x, y);
    XFlush(display_);
}

void XConnection::pressKeys(unsigned long window, const std::vector<std::string>& keys) {
    static const std::pair<const char*, const char*> kModifiers[] = {
        {"ctrl", "Control_L"}, {"shift", "Shift_L"}, {"alt", "Alt_L"}};
    XErrorTrap trap(display_);
    // The server refuses focus to a window that isn't viewable; the trap keeps that error from
    // ending the process.
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    for (const std::string& key : keys) {
        std::vector<unsigned> held;
        size_t start = 0;
        // Splits off the words before each plus: for "ctrl+shift+Home" start goes 0, 5, 11, and
        // "Home" is left as the key. A plus at the very end is not a separator, and a word not in
        // the table holds nothing.
        for (size_t plus; (plus = key.find('+', start)) != std::string::npos && plus + 1 < key.size(); start = plus + 1) {
            for (const auto& [word, name] : kModifiers)
                if (key.compare(start, plus - start, word) == 0) held.push_back(keyCodeOf(name));
        }
        for (unsigned code : held) XTestFakeKeyEvent(display_, code, True, CurrentTime);
        unsigned code = keyCodeOf(key.substr(start));
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        // Modifiers are let go in reverse order before the next key, so none carries over to it.
        for (auto it = held.rbegin(); it != held.rend(); ++it) XTestFakeKeyEvent(display_, *it, False, CurrentTime);
    }
}

void XConnection::unmapWindow(unsigned long window) {
    XErrorTrap trap(display_);
    XUnmapWindow(display_, window);
}

void XConnection::mapWindow(unsigned long window) {
    XErrorTrap trap(display_);
    XMapWindow(display_, window);
}

void XConnection::closeWindow(unsigned long window) {
    XErrorTrap trap(display_);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window,
    // whatever events that client selected.
    XSendEvent(display_, window, False, NoEventMask, &event);
}

void XConnection::exposeWindow(unsigned long window) {
    XErrorTrap trap(display_);
    // A width and height of 0 reach to the window's far edges, and True asks for Expose events.
    XClearArea(display_, window, 0, 0, 0, 0, True);
}

void XConnection::resizeWindow(unsigned long window, int width, int height) {
    XErrorTrap trap(display_);
    XResizeWindow(display_, window, unsigned(width), unsigned(height));
}

std::array<int, 4> XConnection::windowPlace(unsigned long window) {
    XErrorTrap trap(display_);
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    ::Window child = 0;
    // The attributes give a position relative to the parent, which may be a frame, so the place on
    // the screen comes from translating the window's own corner.
    if (!XGetWindowAttributes(display_, window, &attributes) ||
        !XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child))
        return {};
    return {x, y, attributes.width, attributes.height};
}

std::array<int, 4> XConnection::framePlace(unsigned long window) {
    XErrorTrap trap(display_);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    ::Window top = window;
    // Climbs until the parent is the root; the window reached is the frame. If the window has gone
    // the query fails at once and windowPlace() answers with zeros.
    while (XQueryTree(display_, top, &root, &parent, &children, &count) && parent != root) {
        // Each query allocates a new list of children, though only the parent is wanted here.
        if (children) XFree(children);
        children = nullptr;
        top = parent;
    }
    if (children) XFree(children);
    return windowPlace(top);
}

void XConnection::watchNewWindows() {
    // This mask on the root reports its direct children only, so windows made inside other windows
    // are not noted.
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
}

std::array<int, 2> XConnection::madeSize(unsigned long window) {
    // Brings in the events the server has already made, so the loop below can read them without
    // blocking.
    XSync(display_, False);
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        // Other events are dropped. The sizes are kept in the map, since a creation is reported
        // once but may be asked about later.
        if (event.type == CreateNotify)
            madeSizes_[event.xcreatewindow.window] = {event.xcreatewindow.width, event.xcreatewindow.height};
    }
    auto made = madeSizes_.find(window);
    return made == madeSizes_.end() ? std::array<int, 2>{} : made->second;
}

std::array<int, 2> XConnection::minimumSize(unsigned long window) {
    XErrorTrap trap(display_);
    XSizeHints hints{};
    long given = 0;
    // The hints may exist without a minimum; only the flag says that the two fields were set.
    if (!XGetWMNormalHints(display_, window, &hints, &given) || !(hints.flags & PMinSize)) return {};
    return {hints.min_width, hints.min_height};
}

std::array<int, 2> XConnection::screenSize() {
    return {DisplayWidth(display_, DefaultScreen(display_)), DisplayHeight(display_, DefaultScreen(display_))};
}

namespace {

// The CARDINAL values of the root window's property; empty where it has none.
std::vector<long> rootCardinals(Display* display, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    // Reads at most 64 values of 32 bits. Xlib hands format 32 data over as an array of long, even
    // where long has 64 bits, hence the cast below.
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False), 0, 64, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data && format == 32)
        values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    if (data) XFree(data);
    return values;
}

}  // namespace

bool XConnection::windowManagerRuns() {
    XErrorTrap trap(display_);
    return !rootCardinals(display_, "_NET_SUPPORTING_WM_CHECK").empty();
}

std::array<int, 4> XConnection::workArea() {
    XErrorTrap trap(display_);
    std::vector<long> area = rootCardinals(display_, "_NET_WORKAREA");
    // The property may list an area for each desktop, four numbers apiece; the first one is used.
    if (area.size() < 4) return {};
    return {int(area[0]), int(area[1]), int(area[2]), int(area[3])};
}

void XConnection::addPanel(int height) {
    XErrorTrap trap(display_);
    std::array<int, 2> screen = screenSize();
    ::Window panel = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, screen[1] - height,
                                         unsigned(screen[0]), unsigned(height), 0, 0, 0x404040);
    Atom dock = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display_, panel, XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&dock), 1);
    // left, right, top, bottom, then each one's extent along its edge.
    long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, screen[0] - 1};
    // On a screen 1280 by 720 with height 40, the panel lies at y 680, reserves 40 at the bottom
    // and spans 0 to 1279 along that edge.
    XChangeProperty(display_, panel, XInternAtom(display_, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
    // The older property takes just the first four numbers of the same array.
    XChangeProperty(display_, panel, XInternAtom(display_, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(strut), 4);
    // Mapped last, so a window manager that meets the panel finds its type and struts already set.
    XMapWindow(display_, panel);
}

void XConnection::sync() { XSync(display_, False); }

namespace {

// A window that shows: mapped, with pixels (not an input-only leader).
bool isViewable(Display* display, ::Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
           attributes.c_class == InputOutput;
}

::Window findNamed(Display* display, ::Window window, const std::string& name) {
    char* windowName = nullptr;
    // The name is compared first, so only windows that match it cost another round trip for their
    // attributes.
    bool matches = XFetchName(display, window, &windowName) && windowName && name == windowName &&
                   isViewable(display, window);
    if (windowName) XFree(windowName);
    if (matches) return window;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // A window that went during the search counts as not found, and the search goes on with its
    // siblings.
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    ::Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = findNamed(display, children[i], name);
    if (children) XFree(children);
    return found;
}

}  // namespace

unsigned long XConnection::findWindowNamed(const std::string& name) {
    XErrorTrap trap(display_);
    return findNamed(display_, DefaultRootWindow(display_), name);
}

std::string XConnection::clipboardText(const std::function<void()>& turn) {
    ::Window requestor = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom property = XInternAtom(display_, "HOVRA_TEST_CLIPBOARD", False);
    // The owner is asked to write the text into this property of our window and then to send a
    // SelectionNotify.
    XConvertSelection(display_, XInternAtom(display_, "CLIPBOARD", False), utf8, property, requestor, CurrentTime);
    XFlush(display_);
    std::string text;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience());
    XEvent event;
    while (std::chrono::steady_clock::now() < deadline) {
        // Runs before each check, since an owner in this process can answer only while its own
        // loop turns.
        turn();
        // Takes only the reply to this window and leaves other events queued, such as the
        // creations madeSize() reads.
        if (!XCheckTypedWindowEvent(display_, requestor, SelectionNotify, &event)) continue;
        // The owner refused or there is none, so the empty text is returned without waiting out
        // the deadline.
        if (event.xselection.property == None) break;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length counts units of four bytes, so up to 4 MiB is read; True deletes the property
        // once it has been read to its end.
        XGetWindowProperty(display_, requestor, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                           &after, &data);
        if (data) {
            text.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
        break;
    }
    XDestroyWindow(display_, requestor);
    return text;
}

long XConnection::pixelAt(unsigned long window, int x, int y) {
    std::vector<long> pixels = pixelsIn(window, x, y, 1, 1);
    // Packed pixels run from 0 to 0xFFFFFF, so -1 can't be mistaken for a colour.
    return pixels.empty() ? -1 : pixels.front();
}

// Xvfb's screens are TrueColor: a pixel's value holds its channels under
// the visual's masks.
std::vector<long> XConnection::pixelsIn(unsigned long window, int x, int y, int width, int height) {
    XErrorTrap trap(display_);
    // The server refuses a rectangle that reaches outside the window; under the trap that gives a
    // null image and so an empty result.
    XImage* image = XGetImage(display_, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return {};
    auto channel = [](unsigned long pixel, unsigned long mask) {
        // Counting the trailing zeros of 0 is undefined, so an absent channel is answered first.
        if (!mask) return 0L;
        int shift = __builtin_ctzl(mask);
        // Scales a channel of any width to 0 to 255: under the mask 0xF800 the shift is 11 and the
        // largest value 31, so 16 becomes 16 * 255 / 31 = 131. Channels of 8 bits keep their
        // value.
        return long(((pixel & mask) >> shift) * 255 / (mask >> shift));
    };
    std::vector<long> pixels;
    pixels.reserve(size_t(width) * size_t(height));
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            unsigned long pixel = XGetPixel(image, column, row);
            pixels.push_back(channel(pixel, image->red_mask) << 16 | channel(pixel, image->green_mask) << 8 |
                             channel(pixel, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return pixels;
}

}  // namespace hv
