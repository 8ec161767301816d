#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace hv {

// Our own client connection to an X server, for sending input through it
// (the XTest extension) as a person's pointer would.
class XConnection {
public:
    explicit XConnection(const std::string& display);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    bool isOpen() const { return display_ != nullptr; }
    // Moves the pointer to the point of the window and clicks the button:
    // the first, or another by its X number (3, the right one).
    void clickAt(unsigned long window, int x, int y, unsigned button = 1);
    // Presses the first button at the point, moves the pointer by the
    // distance in steps, holds it still a fifth of a second and lets go.
    void dragAt(unsigned long window, int x, int y, int dx, int dy);
    // Turns the wheel down (a negative count: up) at the point.
    void wheelAt(unsigned long window, int x, int y, int steps);
    // Moves the pointer to the point of the window, no button held.
    void pointAt(unsigned long window, int x, int y);
    // Gives the window the keyboard's focus and presses and lets go each
    // key in turn, by its X keysym name ("q", "Escape", "dead_circumflex"),
    // modifiers before it held meanwhile ("ctrl+a", "shift+Home", "alt+Left").
    void pressKeys(unsigned long window, const std::vector<std::string>& keys);
    // Hides the window as another client may (its owner sees it unmapped:
    // iconified, where no window manager says otherwise), and shows it again.
    void unmapWindow(unsigned long window);
    void mapWindow(unsigned long window);
    // Asks the window's owner to close it, as a window manager's close
    // button does: WM_PROTOCOLS' WM_DELETE_WINDOW sent to the window.
    void closeWindow(unsigned long window);
    // Asks the window's owner to draw it all again, as uncovering it does.
    void exposeWindow(unsigned long window);
    // Gives the window another size, as a window manager does when a
    // person drags its edge.
    void resizeWindow(unsigned long window, int width, int height);
    // Where the window is on the screen and its size: x, y, width and
    // height; all 0 once it has gone.
    std::array<int, 4> windowPlace(unsigned long window);
    // The same of the window's frame: the window manager's window that
    // holds it, or the window itself where none does.
    std::array<int, 4> framePlace(unsigned long window);
    // From now on, notes the size each window made on the screen is made
    // at (the root's new children), before a window manager places it.
    void watchNewWindows();
    // That size of the window: width and height; 0, 0 where it was not
    // seen made.
    std::array<int, 2> madeSize(unsigned long window);
    // The smallest size the window's owner lets a window manager give it
    // (WM_NORMAL_HINTS); 0, 0 where it says none.
    std::array<int, 2> minimumSize(unsigned long window);
    // The screen's width and height.
    std::array<int, 2> screenSize();
    // Whether a window manager runs (EWMH's _NET_SUPPORTING_WM_CHECK).
    bool windowManagerRuns();
    // The work area the window manager says (_NET_WORKAREA): x, y, width
    // and height; all 0 where none does.
    std::array<int, 4> workArea();
    // Shows a panel along the screen's foot that reserves the strip, as a
    // desktop's panel (a dock with a strut) does.
    void addPanel(int height);
    // Returns once the X server has handled everything sent on this
    // connection: the events it made of our input have gone to their clients.
    void sync();
    // The first window under the root, depth first, with that name that
    // shows; 0 when none.
    unsigned long findWindowNamed(const std::string& name);
    // A screenshot's pixel: what the X server shows at the point of the
    // window, as 0xRRGGBB; -1 outside the window or once it has gone.
    long pixelAt(unsigned long window, int x, int y);
    // The pixels of the window's rectangle, row by row, each as 0xRRGGBB;
    // empty once the window has gone.
    std::vector<long> pixelsIn(unsigned long window, int x, int y, int width, int height);
    // The CLIPBOARD selection's text as another client reads it; turn()
    // runs while waiting, so an owner in this process can answer.
    // Empty when nobody answers within the patience (tests/support/Patience.h).
    std::string clipboardText(const std::function<void()>& turn);

private:
    void moveTo(unsigned long window, int x, int y);
    unsigned keyCodeOf(const std::string& name);

    Display* display_;
    std::map<unsigned long, std::array<int, 2>> madeSizes_;
};

}  // namespace hv
