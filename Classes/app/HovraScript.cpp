/*
 * Plays a list of text commands against a window, one after another, where a pause is a timer that
 * calls run() again and not a sleep. run() takes the line at next_, and execute() splits it into
 * command and arguments and hands it to a handler, which works through the view driver, the window
 * or the application object. A handler that has to pause schedules resume_ and returns false, and
 * whatever must outlive the pause is kept in members: next_, resumeWith_ and waitingUntil_. A
 * failure is printed with its line number and the script goes on. The tab opener and the finishing
 * call have to be set before run() reaches the point that needs them.
 */
#include "HovraScript.h"

#include <fstream>
#include <iomanip>
#include <sstream>
#include <utility>

#include "Platform/Audio/AudioSession.h"
#include "Platform/Foundation/Application.h"
#include "Platform/Foundation/BackgroundExecution.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/EnvironmentTime.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/CairoSurface.h"
#include "Platform/UI/MediaKeys.h"
#include "Platform/UI/PickerView.h"
#include "Platform/UI/PressedKey.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/SharedApplication.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/SwipeGestureRecognizer.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewRenderer.h"
#include "Platform/UI/ViewTreeDump.h"
#include "Platform/UI/Window.h"

namespace hv {

namespace {

// How often a waiting script looks again, and for how long at most
// (HOVRA_SCRIPT_WAIT seconds where set: the program's scenarios wait on a
// machine the sanitizers and other work may slow tenfold).
constexpr TimeInterval kRestCheck = 0.05;
constexpr TimeInterval kLongestWait = 30.0;
// The finger that taps a field's clear button, apart from the driver's.
constexpr int kClearTouch = 9001;

// The command's argument: a quoted text (with \" and \\ inside) or the rest of the line.
std::string argument(std::istringstream& in) {
    // Leading blanks are dropped but trailing ones stay, so the quotes count only when they are
    // the very first and last characters of what is left.
    std::string rest;
    std::getline(in >> std::ws, rest);
    // A path such as "a" > "b" also begins and ends with a quote and would come out as a" > "b,
    // which is why commands that take paths parse the raw arguments instead of this result.
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') return rest;
    std::string text;
    for (size_t i = 1; i + 1 < rest.size(); ++i) {
        // A backslash gives way to the character after it, unless that is the closing quote. So
        // "a\"b" yields a"b, while in "a\" the backslash stands last inside the quotes and is
        // kept.
        if (rest[i] == '\\' && i + 2 < rest.size()) ++i;
        text += rest[i];
    }
    return text;
}

// A path of names: "a", or "a" > "b" (b inside a); false when it is no such path.
bool readNamePath(std::istream& in, std::vector<std::string>& path) {
    // On failure the path may hold the names read so far, so a caller must not use it after false.
    path.clear();
    do {
        std::string name;
        // std::quoted also accepts a bare word, so the peek insists on an opening quote. A quote
        // that is never closed makes the extraction fail, and the path with it.
        if (!(in >> std::ws).good() || in.peek() != '"' || !(in >> std::quoted(name))) return false;
        path.push_back(name);
    } while ((in >> std::ws).peek() == '>' && in.get());
    // The stream now stands at the first character after the path, where callers read their
    // further arguments. When nothing follows, it is at its end, and callers test eof() because
    // that stays true even once a further read has failed.
    return true;
}

// Gives the path back in the form a script writes it: the names a and b become "a" > "b". The text
// is empty only before the first name, which is how that one goes without the separator.
std::string describePath(const std::vector<std::string>& path) {
    std::string text;
    for (const std::string& name : path) text += (text.empty() ? "\"" : " > \"") + name + "\"";
    return text;
}

// The first table shown, depth first, that the test accepts.
TableView* firstTable(View& view, bool (*accepts)(const TableView&)) {
    // A hidden or fully transparent view rules out everything inside it too, so a table in a
    // covered-up branch is not found.
    if (view.isHidden() || view.alpha() <= 0) return nullptr;
    auto* table = dynamic_cast<TableView*>(&view);
    // A table the test turns down is still searched inside, since the loop below runs for it as
    // well.
    if (table && accepts(*table)) return table;
    for (auto& sub : view.subviews()) {
        if (TableView* found = firstTable(*sub, accepts)) return found;
    }
    return nullptr;
}

// What `remote` sends, by its word.
constexpr std::pair<const char*, RemoteControlSubtype> kRemoteCommands[] = {
    {"play", RemoteControlPlay},           {"pause", RemoteControlPause},
    {"toggle", RemoteControlTogglePlayPause}, {"next", RemoteControlNextTrack},
    {"previous", RemoteControlPreviousTrack}, {"stop", RemoteControlStop},
};

// From the first tap of a double tap to the second.
constexpr TimeInterval kDoubleTapGap = 0.1;

}  // namespace

// The driver gets an empty function for its time intervals, as the pauses between steps are made
// here with resume_. That timer calls back through this pointer, so the script has to stay at its
// address while a call is pending, and the window has to outlive it.
HovraScript::HovraScript(Window& window, std::vector<std::string> lines, std::FILE* out)
    : window_(window), driver_(window, [](TimeInterval) {}), lines_(std::move(lines)), out_(out),
      resume_([this] { run(); }), longestWait_(EnvironmentTime::read("HOVRA_SCRIPT_WAIT", kLongestWait)) {}

std::vector<std::string> HovraScript::readLines(const std::string& path, bool& ok) {
    std::ifstream in(path);
    // Taken right after opening: an empty file is ok and gives no lines, while one that cannot be
    // opened gives no lines and false.
    ok = bool(in);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Empties the focused field as a person would: with its clear button where
// it shows one (one change, to the empty text), else by deleting backwards.
void HovraScript::clearFocusedField() {
    auto* field = dynamic_cast<TextField*>(window_.firstResponder());
    if (!field) return fail("no text field has the keyboard");
    if (field->isClearButtonShown()) {
        Rect clear = field->clearButtonRect();
        // The button's middle is turned from the field's coordinates into the window's, which the
        // touches below are given in.
        Point point = field->convertPointTo({clear.midX(), clear.midY()}, nullptr);
        window_.touchDown(kClearTouch, point);
        window_.touchUp(kClearTouch, point);
        return;
    }
    // Pressing this key with its modifier selects the whole text, so the single backspace after it
    // removes everything and not just the last character.
    window_.pressKey(PressedKey("a", false, true));
    window_.typeBackspace();
}

// The field being edited has its keys first, as in the window.
void HovraScript::pressKey(const std::string& name) {
    // The takers are asked in turn and the first one ends the search: Home moves the caret if a
    // field takes it, and only otherwise scrolls a list. Media keys are tried only without
    // modifiers. The window keys are compared by their raw name, so they are tried even when the
    // name does not parse.
    std::optional<PressedKey> key = PressedKey::parse(name);
    if (key && window_.pressKey(*key)) return;
    if (key && key->isPlain() && MediaKeys::press(name)) return;
    if (pressWindowKey(name)) return;
    fail("no key \"" + name + "\"");
}

// The first occurrence of the text in the text views shown.
void HovraScript::selectText(const std::string& text) {
    TextView* view = driver_.findTextViewHolding(text);
    // Else the text of the page a web view shows.
    if (!view && driver_.selectWebText(text)) return;
    if (!view) return fail("no text view or page shows \"" + text + "\"");
    if (!driver_.selectText(*view, text)) fail("cannot select \"" + text + "\": " + driver_.problem());
}

bool HovraScript::snapshot(Window& window, const std::string& path) {
    // False both when no image could be rendered and when the file could not be written.
    auto image = ViewRenderer::renderToImage(window);
    return image && image->writePNG(path);
}

// As a person would, each command waits until the screen is at rest.
void HovraScript::run() {
    // The second half of a paused touch comes before the check for running transitions: a held
    // finger must lift on time even if the press itself started an animation. The member is
    // emptied before the call, so no later resume repeats the step.
    if (auto finishStep = std::exchange(resumeWith_, nullptr)) finishStep();
    while (next_ < lines_.size()) {
        // The line is not taken yet, so the next run() looks at the same one again.
        if (Animator::shared().isBusy()) return resume_.schedule(kRestCheck);
        // next_ moves on before the command runs. During the first line it is 1, which is the
        // number fail() prints, and a wait that wants its line again steps it back. After false,
        // either a timer is set or the program is stopping.
        if (!execute(lines_[next_++])) return;
    }
    // Log lines are captured only while commands remain, since a wait is what reads them. The
    // finishing call follows the last command directly, without waiting for a transition that
    // command began, and is removed before it runs so that a further run() cannot repeat it.
    log_.reset();
    if (finish_) std::exchange(finish_, nullptr)();
}

void HovraScript::fail(const std::string& problem) {
    // next_ already stands past the current line, so it counts from 1. This also holds for the
    // second half of a paused touch, as no other line has been taken by then.
    std::fprintf(stderr, "script line %zu: %s\n", next_, problem.c_str());
}

View* HovraScript::find(const std::vector<std::string>& path) {
    View* view = driver_.findByNamePath(path);
    if (!view) fail("nothing shows " + describePath(path));
    return view;
}

// The view a command names: a path of quoted names, or the rest of the line.
View* HovraScript::findNamed(const std::string& arguments, const std::string& text) {
    std::istringstream in(arguments);
    std::vector<std::string> path;
    // Only arguments that are a path to their very end count as one. "a" > "b" becomes two names,
    // while Play all, or a path with something after it, is looked up as the one name in text,
    // replacing any names half read.
    if (!readNamePath(in, path) || !(in >> std::ws).eof()) path = {text};
    return find(path);
}

// "label" VALUE, the label a path too.
void HovraScript::slide(const std::string& arguments) {
    std::istringstream in(arguments);
    std::vector<std::string> path;
    double value = 0;
    if (!readNamePath(in, path) || !(in >> value) || !(in >> std::ws).eof()) return fail("slide takes \"label\" VALUE");
    View* view = find(path);
    if (!view) return;
    // The view found must itself be the slider; a row or container that merely holds one is
    // refused.
    auto* slider = dynamic_cast<Slider*>(view);
    if (!slider) return fail(describePath(path) + " is no slider");
    if (!driver_.slide(*slider, value)) fail("cannot slide " + describePath(path) + ": " + driver_.problem());
}

bool HovraScript::doubleTap(const std::string& arguments, const std::string& text) {
    // The second tap comes a moment later, as a finger's does.
    return touchInTwoSteps(findNamed(arguments, text), "\"" + text + "\"", &ViewDriver::tap, kDoubleTapGap,
                           [this, arguments, text] {
        // The view is looked up again, not kept, because the first tap may have changed the
        // screen. The texts are captured by value, as the strings execute() passed are gone when
        // this runs.
        View* again = findNamed(arguments, text);
        if (again && !driver_.tap(*again)) fail("cannot tap \"" + text + "\" again: " + driver_.problem());
    });
}

bool HovraScript::touchInTwoSteps(View* view, const std::string& named, bool (ViewDriver::*first)(View&),
                                  TimeInterval pause, std::function<void()> second) {
    // True here means there is nothing to wait for: the view was missing and find() has said so,
    // or the first touch failed. The second step is then dropped, so a press that never began is
    // not released.
    if (!view) return true;
    if (!(driver_.*first)(*view)) {
        fail("cannot touch " + named + ": " + driver_.problem());
        return true;
    }
    // One slot is enough, because the script takes no further line until run() has emptied it.
    resumeWith_ = std::move(second);
    resume_.schedule(pause);
    return false;
}

// From a view: "label" DX DY; from a point of the window: X Y DX DY.
void HovraScript::drag(const std::string& arguments) {
    std::istringstream in(arguments);
    std::vector<std::string> path;
    Point from, by;
    bool fromView = arguments.starts_with('"');
    // The opening quote decides the form. With drag 100 200 0 -50 the finger starts at (100, 200)
    // and ends at (100, 150); with a label, only the last two numbers are read and the start is
    // left to the driver.
    bool read = fromView ? readNamePath(in, path) && bool(in >> by.x >> by.y) : bool(in >> from.x >> from.y >> by.x >> by.y);
    if (!read || !(in >> std::ws).eof()) return fail("drag takes \"label\" DX DY, or X Y DX DY");
    if (!fromView) {
        if (!driver_.drag(from, by)) fail("cannot drag from " + arguments + ": " + driver_.problem());
        return;
    }
    View* view = find(path);
    if (view && !driver_.drag(*view, by)) fail("cannot drag " + describePath(path) + ": " + driver_.problem());
}

// "label" to "label", each a path too.
void HovraScript::moveRow(const std::string& arguments) {
    std::istringstream in(arguments);
    std::vector<std::string> from, onto;
    std::string to;
    if (!readNamePath(in, from) || !(in >> to) || to != "to" || !readNamePath(in, onto) || !(in >> std::ws).eof()) {
        return fail("move takes \"label\" to \"label\"");
    }
    View* row = find(from);
    // The target is looked up only once the row is found, so a line reports one missing name at
    // most.
    View* target = row ? find(onto) : nullptr;
    if (target && !driver_.moveRow(*row, *target)) {
        fail("cannot move " + describePath(from) + " to " + describePath(onto) + ": " + driver_.problem());
    }
}

// "label", held 1 s, or "label" SECONDS.
bool HovraScript::longPress(const std::string& arguments, const std::string& label) {
    std::istringstream in(arguments);
    std::vector<std::string> path;
    TimeInterval hold = ViewDriver::kLongPressHold;
    auto release = [this] { driver_.release(); };
    // Only a path with something after it is handled here. A path alone, or a label without
    // quotes, goes to the last line, where findNamed() reads it and the default hold applies.
    if (readNamePath(in, path) && !(in >> std::ws).eof()) {
        // Zero seconds is allowed and negative ones are not; written as a negated comparison, the
        // test would turn down a NaN too.
        if (!(in >> hold) || !(in >> std::ws).eof() || !(hold >= 0)) {
            fail("longpress takes \"label\", then SECONDS if held other than 1 s");
            return true;
        }
        return touchInTwoSteps(find(path), describePath(path), &ViewDriver::press, hold, release);
    }
    return touchInTwoSteps(findNamed(arguments, label), "\"" + label + "\"", &ViewDriver::press, hold, release);
}

// "label" SCALE
void HovraScript::pinch(const std::string& arguments) {
    std::istringstream in(arguments);
    std::vector<std::string> path;
    double scale = 0;
    if (!readNamePath(in, path) || !(in >> scale) || !(in >> std::ws).eof()) return fail("pinch takes \"label\" SCALE");
    View* view = find(path);
    if (view && !driver_.pinch(*view, scale)) fail("cannot pinch " + describePath(path) + ": " + driver_.problem());
}

// left|right "label"
void HovraScript::swipe(const std::string& arguments) {
    std::istringstream in(arguments);
    std::string direction;
    std::vector<std::string> path;
    // The direction comes first, so the text never starts with a quote and reaches this method
    // with the label's quotes intact.
    bool read = bool(in >> direction) && readNamePath(in, path) && (in >> std::ws).eof();
    if (!read || (direction != "left" && direction != "right")) return fail("swipe takes left or right, then \"label\"");
    View* view = find(path);
    if (view && !driver_.swipe(*view, direction == "left" ? SwipeLeft : SwipeRight)) {
        fail("cannot swipe " + describePath(path) + ": " + driver_.problem());
    }
}

void HovraScript::rotate(const std::string& orientation) {
    if (orientation != "portrait" && orientation != "landscape") return fail("rotate takes portrait or landscape");
    // Landscape stands for the one orientation LandscapeLeft; a script cannot ask for the other.
    Screen::mainScreen().rotate(orientation == "portrait" ? InterfaceOrientation::Portrait
                                                          : InterfaceOrientation::LandscapeLeft);
}

void HovraScript::scroll(const std::string& arguments) {
    std::istringstream in(arguments);
    double dy = 0;
    if (!(in >> dy) || !(in >> std::ws).eof()) return fail("scroll takes DY");
    Rect b = window_.bounds();
    ScrollView* target = nullptr;
    // Climbs from the view in the middle of the window to its ancestors and stops at the first
    // scroll view, so the innermost of nested ones is moved. If nothing is hit, the loop does not
    // run and the first table shown is taken.
    for (View* v = window_.hitTest({b.midX(), b.midY()}); v && !target; v = v->superview()) {
        target = dynamic_cast<ScrollView*>(v);
    }
    if (!target) target = firstTable(window_, [](const TableView&) { return true; });
    if (!target) return fail("nothing scrolls");
    if (!driver_.scrollBy(*target, dy)) fail("cannot scroll: " + driver_.problem());
}

void HovraScript::touchIndex(const std::string& title) {
    // Tables without an index are passed over, so the one touched need not be the first table
    // shown.
    TableView* table = firstTable(window_, [](const TableView& t) { return t.showsSectionIndex(); });
    if (!table) return fail("no table shows an index");
    if (!driver_.touchIndexTitle(*table, title)) fail("cannot touch \"" + title + "\": " + driver_.problem());
}

// "label" on|off, the label a path too.
void HovraScript::setSwitch(const std::string& arguments) {
    std::istringstream in(arguments);
    std::vector<std::string> path;
    std::string state;
    bool read = readNamePath(in, path) && bool(in >> state) && (in >> std::ws).eof();
    if (!read || (state != "on" && state != "off")) return fail("switch takes \"label\" on|off");
    View* view = find(path);
    if (!view) return;
    // Unlike a slider, a switch may be reached through the view that carries the label, such as
    // its row.
    Switch* control = ViewDriver::switchOf(*view);
    if (!control) return fail(describePath(path) + " has no switch");
    if (!driver_.setSwitch(*control, state == "on")) fail("cannot switch " + describePath(path) + ": " + driver_.problem());
}

void HovraScript::pick(const std::string& title) {
    PickerView* picker = driver_.shownPicker();
    if (!picker) return fail("no picker shows");
    if (!driver_.pick(*picker, title)) fail("cannot pick \"" + title + "\": " + driver_.problem());
}

void HovraScript::sendRemoteControl(const std::string& word) {
    for (const auto& [name, subtype] : kRemoteCommands) {
        if (word != name) continue;
        // A known word can still fail, when no one accepts the event; an unknown one falls through
        // to the list of words below.
        if (!SharedApplication::shared().sendRemoteControl(subtype)) fail("nothing took remote " + word);
        return;
    }
    fail("remote takes play, pause, toggle, next, previous or stop");
}

void HovraScript::interrupt(const std::string& arguments) {
    if (arguments == "begin") return AudioSession::beginInterruption();
    // The comparison is true just for "end resume", which is how the flag to go on playing is
    // passed. The words are matched exactly, so a second blank between them is refused.
    if (arguments == "end" || arguments == "end resume") return AudioSession::endInterruption(arguments != "end");
    fail("interrupt takes begin, end or end resume");
}

// The desktop's life cycle as the window host and the signals drive it, for
// a program without a window; false for a command of another kind.
bool HovraScript::driveApplication(const std::string& command, const std::string& arguments) {
    // The result tells only whether the command belongs here. A remote or interrupt with a wrong
    // word has reported its own failure and still returns true, which keeps execute() from calling
    // it unknown.
    SharedApplication& application = SharedApplication::shared();
    if (command == "background") {
        application.enterBackground();
    } else if (command == "foreground") {
        application.enterForeground();
    } else if (command == "inactive") {
        application.resignActive();
    } else if (command == "active") {
        application.becomeActive();
    } else if (command == "expire") {
        BackgroundExecution::expire();
    } else if (command == "memory-warning") {
        application.receiveMemoryWarning();
    } else if (command == "remote") {
        sendRemoteControl(arguments);
    } else if (command == "interrupt") {
        interrupt(arguments);
    } else {
        return false;
    }
    return true;
}

bool HovraScript::execute(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    // The first word is judged, so blank lines and indented comments are skipped as well.
    if (command.empty() || command[0] == '#') return true;
    std::string arguments;
    std::getline(in >> std::ws, arguments);
    std::istringstream rest(arguments);
    // Both forms are kept: arguments is the raw rest of the line, for handlers that parse quoted
    // names, and text is the same with enclosing quotes and escapes removed.
    std::string text = argument(rest);
    if (driveApplication(command, arguments)) return true;
    if (command == "tree") {
        // The tree as the next frame shows it.
        window_.layoutIfNeeded();
        std::fputs(dumpTree(window_).c_str(), out_);
        // Flushed at once, so that whoever reads the output has the tree even while the script
        // waits.
        std::fflush(out_);
    } else if (command == "tap") {
        View* view = findNamed(arguments, text);
        if (view && !driver_.tap(*view)) fail("cannot tap \"" + text + "\": " + driver_.problem());
    } else if (command == "rightclick") {
        View* view = findNamed(arguments, text);
        if (view && !driver_.rightClick(*view)) fail("cannot right-click \"" + text + "\": " + driver_.problem());
    } else if (command == "doubletap") {
        return doubleTap(arguments, text);
    } else if (command == "longpress") {
        return longPress(arguments, text);
    } else if (command == "slide") {
        slide(arguments);
    } else if (command == "pinch") {
        pinch(arguments);
    } else if (command == "key") {
        pressKey(text);
    } else if (command == "swipe") {
        swipe(text);
    } else if (command == "rotate") {
        rotate(text);
    } else if (command == "drag") {
        drag(text);
    } else if (command == "move") {
        // This needs the raw arguments: "a" to "b" begins and ends with a quote, and text would
        // have lost both.
        moveRow(arguments);
    } else if (command == "scroll") {
        scroll(text);
    } else if (command == "index") {
        touchIndex(text);
    } else if (command == "switch") {
        setSwitch(arguments);
    } else if (command == "pick") {
        pick(text);
    } else if (command == "tab") {
        // An empty string means success, so without an opener the fixed message serves as the
        // problem.
        std::string problem = openTab_ ? openTab_(text) : "no tabs to open";
        if (!problem.empty()) fail(problem);
    } else if (command == "type" || command == "return") {
        if (!driver_.typeText(command == "return" ? "\n" : text)) fail(driver_.problem());
    } else if (command == "clear") {
        clearFocusedField();
    } else if (command == "escape") {
        window_.typeEscape();
    } else if (command == "select") {
        selectText(text);
    } else if (command == "web") {
        if (!driver_.web(text)) fail("cannot click \"" + text + "\" in the page: " + driver_.problem());
    } else if (command == "open") {
        if (!SharedApplication::shared().openURLFromOutside(text)) fail("nobody opens \"" + text + "\"");
    } else if (command == "menu") {
        if (!driver_.chooseMenuItem(text)) fail("cannot choose \"" + text + "\": " + driver_.problem());
    } else if (command == "wait") {
        // Text that is no number counts as 0 seconds. The false leaves the loop in run(), and the
        // timer takes it up at the following line.
        resume_.schedule(std::atof(text.c_str()));
        return false;
    } else if (command == "waitfor" || command == "waitshown" || command == "waitgone") {
        return awaitText(text, command == "waitfor"     ? Awaited::ShownOrLogged
                               : command == "waitshown" ? Awaited::Shown
                                                        : Awaited::Gone);
    } else if (command == "snapshot") {
        if (!snapshot(window_, text)) fail("cannot write " + text);
    } else if (command == "quit") {
        Application::stop();
        // Nothing is scheduled, so the lines after quit do not run and neither does the finishing
        // call.
        return false;
    } else {
        fail("unknown command '" + command + "'");
    }
    return true;
}

// Home and the page keys act on the list under the pointer: where the last
// touch left it.
bool HovraScript::pressWindowKey(const std::string& name) {
    // True means the name is known, not that anything moved: Page_Down over a spot with no list is
    // still not an error.
    Point pointer = window_.pointerLocation();
    if (name == "Escape") {
        window_.typeEscape();
    } else if (name == "alt+Left") {
        window_.goBack();
    } else if (name == "Home") {
        window_.scrollToTop(pointer);
    } else if (name == "Page_Up" || name == "Page_Down") {
        window_.scrollPage(pointer, name == "Page_Down" ? 1 : -1);
    } else {
        return false;
    }
    return true;
}

bool HovraScript::awaitText(const std::string& text, Awaited awaited) {
    TimeInterval now = Clock::shared().now();
    // The deadline is set on the first look only and survives the repeats of the line. A wait
    // begun at 100 s with the 30 s limit ends at 130 s, after at most about 600 looks 0.05 s
    // apart.
    if (!waitingUntil_) waitingUntil_ = now + longestWait_;
    // What the next frame shows: a table makes its rows as it lays out.
    window_.layoutIfNeeded();
    bool gone = awaited == Awaited::Gone;
    // The log counts for waitfor alone. Its capture still exists here, because run() drops it only
    // after the last line.
    bool done = gone ? !shows(text) : shows(text) || (awaited == Awaited::ShownOrLogged && log_->contains(text));
    if (!done && now < *waitingUntil_) {
        // Undoes the step run() made, so the same line is executed again at the next look. The
        // text is checked before the time, so one that appears by the last look still counts, and
        // a limit of 0 allows exactly one look.
        --next_;
        resume_.schedule(kRestCheck);
        return false;
    }
    // Cleared on success and on timeout alike; otherwise the next wait would inherit this
    // deadline.
    waitingUntil_.reset();
    if (!done)
        fail("\"" + text + (gone ? "\" still shows" : "\" did not show") + " after " +
             std::to_string(int(longestWait_)) + " s");
    return true;
}

bool HovraScript::shows(const std::string& text) const {
    // Any one of the three is enough: a view's label, its text or its value, so a wait can also
    // watch a control whose value changes.
    return driver_.findByLabel(text) || driver_.findByText(text) || driver_.findByValue(text);
}

}  // namespace hv
