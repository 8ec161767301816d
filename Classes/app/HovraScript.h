#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Platform/UI/ViewDriver.h"

namespace hv {

class View;
class Window;

// Drives the program's window from a file of commands, one a line, as a
// person would: `tree` (prints the view tree), `tap "label"` (by label,
// else by shown text; a path `"a" > "b"` names b inside a, wherever a
// label is taken), `doubletap "label"` (two taps 0.1 s apart), `longpress
// "label"` (held 1 s) or `longpress "label" SECONDS`, `rightclick "label"`
// (what a long press there opens, at once, and no tap), `pinch "label"
// SCALE` (two fingers spread, or closed, to that scale), `slide "label" VALUE` (the slider's thumb dragged
// to the value and let go there), `key NAME` (a key as the desktop names
// it, modifiers before it: an editing key for the field being edited, as
// Delete, Left, shift+Home, ctrl+a, ctrl+v, BackSpace; else Escape,
// alt+Left, and Home, Page_Up or Page_Down on the list where the last touch
// left the pointer; else a media key, XF86AudioPlay, XF86AudioRaiseVolume,
// ...), `swipe left|right
// "label"`, `drag "label" DX DY` or `drag X Y DX DY` (a finger from the
// view or the point, moved by the distance and held still before it
// lifts), `scroll DY` (drags the scroll view under the window's middle, else
// the first table, until its content has moved by DY), `move "label" to
// "label"` (the row holding the first dragged by its reorder control onto
// the row holding the second, taking its place), `index "M"` (touches
// the title in the first table's section index), `tab ID` (opens the tab of
// the menu entry ID), `type "text"`, `return`, `clear` (the focused field
// emptied: by its clear button where it shows one, else by deleting),
// `escape` (as the Escape key: the editing cancelled, else what is in
// front closed),
// `select "text"` (the first occurrence of the text in the text views shown,
// else in the page of the web view shown, selected as a person would: the
// edit menu shows above it), `menu "Item"` (a tap on the edit menu's item,
// or the page's selection menu's), `web "text"` (a click on the link, or
// the form's submit button, with that text in the page shown),
// `switch "label" on|off` (the switch, or the one in the row with the
// label, tapped unless it is so already), `pick "title"` (the wheel of
// the picker shown turned to the title), `wait SECONDS`, `waitfor "text"` (until a view shows it, or a line logged
// since the script was made holds it), `waitgone "text"` (until no view
// shows it), `snapshot FILE.png`, `quit`; and the application's life cycle
// as the desktop drives it: `background`, `foreground`, `inactive` (resigns
// active only), `active`, `expire` (the background time runs out), `remote
// play|pause|toggle|next|previous|stop` (a remote-control event), `interrupt
// begin|end [resume]` (another program takes the sound and gives it back,
// saying whether playback may go on), `memory-warning`.
// Empty lines and
// lines starting with "#" are skipped; a command that fails says why on
// standard error and the script goes on; a waitfor or waitgone fails after
// 30 s (HOVRA_SCRIPT_WAIT seconds where set). Each command waits until
// running transitions have ended. Main thread only.
class HovraScript {
public:
    HovraScript(Window& window, std::vector<std::string> lines, std::FILE* out);
    static std::vector<std::string> readLines(const std::string& path, bool& ok);
    // Runs the commands up to the end or the next wait; at the end, the
    // finishing call runs once.
    void run();
    void whenFinished(std::function<void()> finish) { finish_ = std::move(finish); }
    // What `tab ID` does: the problem when it cannot, else "".
    using TabOpener = std::function<std::string(const std::string& menuId)>;
    void setTabOpener(TabOpener opener) { openTab_ = std::move(opener); }
    // Writes the window as it is now to a PNG file.
    static bool snapshot(Window& window, const std::string& path);

private:
    // False when the script pauses (a wait).
    bool execute(const std::string& line);
    // The view with the label, else the text (each name of a path inside
    // the one before); says so when there is none.
    View* find(const std::vector<std::string>& path);
    // By the command's arguments when they are a path, else by its text.
    View* findNamed(const std::string& arguments, const std::string& text);
    void drag(const std::string& arguments);
    void slide(const std::string& arguments);
    void moveRow(const std::string& arguments);
    void pinch(const std::string& arguments);
    // False when the script pauses while the finger is held, or between taps.
    bool longPress(const std::string& arguments, const std::string& label);
    bool doubleTap(const std::string& arguments, const std::string& text);
    // The first step of a touch on the view (found, else already reported)
    // now, the second when the script resumes after the pause.
    bool touchInTwoSteps(View* view, const std::string& named, bool (ViewDriver::*first)(View&), TimeInterval pause,
                         std::function<void()> second);
    void swipe(const std::string& arguments);
    void rotate(const std::string& orientation);
    void scroll(const std::string& arguments);
    void touchIndex(const std::string& title);
    void setSwitch(const std::string& arguments);
    void pick(const std::string& title);
    bool driveApplication(const std::string& command, const std::string& arguments);
    void sendRemoteControl(const std::string& word);
    // Escape, alt+Left, Home and the page keys as the window takes them;
    // false for another name.
    bool pressWindowKey(const std::string& name);
    void interrupt(const std::string& arguments);
    void clearFocusedField();
    void pressKey(const std::string& name);
    void selectText(const std::string& text);
    void fail(const std::string& problem);
    // What a wait waits for: the text shown (or spoken) by a view, that or a
    // logged line holding it, or no view showing it any more.
    enum class Awaited { Shown, ShownOrLogged, Gone };
    // False while the text is not there (or not gone) yet: the line runs
    // again a moment later.
    bool awaitText(const std::string& text, Awaited awaited);
    bool shows(const std::string& text) const;

    Window& window_;
    ViewDriver driver_;
    std::vector<std::string> lines_;
    size_t next_ = 0;
    std::FILE* out_;
    TimerEvent resume_;
    // What the command that paused does when the script resumes: a long
    // press lifts its finger, a double tap taps again.
    std::function<void()> resumeWith_;
    std::function<void()> finish_;
    TabOpener openTab_;
    std::unique_ptr<LogCapture> log_ = std::make_unique<LogCapture>(false);
    std::optional<TimeInterval> waitingUntil_;
    const TimeInterval longestWait_;
};

}  // namespace hv
