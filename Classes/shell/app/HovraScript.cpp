/*
 * Plays a script of text commands against a window, one line at a time. run() takes the next line
 * once no animation is busy and hands it to execute(), which acts through the driver or the
 * application. When a line has to wait, run() returns and the resume_ timer calls it again, with
 * next_ holding the place. A failed command is reported on stderr and the script goes on.
 */
#include "HovraScript.h"

#include <fstream>
#include <iomanip>
#include <sstream>
#include <utility>

#include "Platform/Foundation/Application.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/CairoSurface.h"
#include "Platform/UI/SharedApplication.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewRenderer.h"
#include "Platform/UI/ViewTreeDump.h"
#include "Platform/UI/Window.h"

namespace hv {

namespace {

// The command's argument: a quoted text (with \" and \\ inside) or the rest of the line.
std::string argument(std::istringstream& in) {
    std::string rest;
    std::getline(in >> std::ws, rest);
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') return rest;
    std::string text;
    // Walks between the outer quotes, and a backslash gives way to the character after it: "a\"b"
    // yields a"b. The bound i + 2 keeps a backslash right before the closing quote as itself, so
    // the quote is not taken into the text.
    for (size_t i = 1; i + 1 < rest.size(); ++i) {
        if (rest[i] == '\\' && i + 2 < rest.size()) ++i;
        text += rest[i];
    }
    return text;
}

}  // namespace

HovraScript::HovraScript(Window& window, std::vector<std::string> lines, std::FILE* out)
    : window_(window), driver_(window, [](TimeInterval) {}), lines_(std::move(lines)), out_(out),
      resume_([this] { run(); }) {}

std::vector<std::string> HovraScript::readLines(const std::string& path, bool& ok) {
    std::ifstream in(path);
    ok = bool(in);
    std::vector<std::string> lines;
    // Blank lines are kept, so that the numbers fail() prints match the file.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool HovraScript::snapshot(Window& window, const std::string& path) {
    auto image = ViewRenderer::renderToImage(window);
    return image && image->writePNG(path);
}

// As a person would, each command waits until the screen is at rest.
void HovraScript::run() {
    constexpr TimeInterval kRestCheck = 0.05;
    while (next_ < lines_.size()) {
        // Returns instead of looping here, since the animations need control back to finish.
        if (Animator::shared().isBusy()) return resume_.schedule(kRestCheck);
        if (!execute(lines_[next_++])) return;
    }
    // Emptied before the call, so it runs once even if run() is entered again.
    if (finish_) std::exchange(finish_, nullptr)();
}

void HovraScript::fail(const std::string& problem) {
    std::fprintf(stderr, "script line %zu: %s\n", next_, problem.c_str());
}

View* HovraScript::find(const std::string& text) {
    View* view = driver_.findByLabel(text);
    if (!view) view = driver_.findByText(text);
    if (!view) fail("nothing shows \"" + text + "\"");
    return view;
}

// From a view: "label" DX DY; from a point of the window: X Y DX DY.
void HovraScript::drag(const std::string& arguments) {
    std::istringstream in(arguments);
    std::string label;
    Point from, by;
    // The quotes are still there: argument() strips them only when the last character is a quote
    // as well, and "Volume" 0 -40 ends in a digit.
    bool fromView = arguments.starts_with('"');
    bool read = fromView ? bool(in >> std::quoted(label) >> by.x >> by.y) : bool(in >> from.x >> from.y >> by.x >> by.y);
    // Anything after the last number is refused, as in 10 20 0 -50 x.
    if (!read || !(in >> std::ws).eof()) return fail("drag takes \"label\" DX DY, or X Y DX DY");
    if (!fromView) {
        if (!driver_.drag(from, by)) fail("cannot drag from " + arguments + ": " + driver_.problem());
        return;
    }
    View* view = find(label);
    if (view && !driver_.drag(*view, by)) fail("cannot drag \"" + label + "\": " + driver_.problem());
}

bool HovraScript::execute(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command.empty() || command[0] == '#') return true;
    std::string text = argument(in);
    if (command == "tree") {
        std::fputs(dumpTree(window_).c_str(), out_);
        std::fflush(out_);
    } else if (command == "tap") {
        View* view = find(text);
        if (view && !driver_.tap(*view)) fail("cannot tap \"" + text + "\": " + driver_.problem());
    } else if (command == "drag") {
        drag(text);
    } else if (command == "type" || command == "return") {
        if (!driver_.typeText(command == "return" ? "\n" : text)) fail(driver_.problem());
    } else if (command == "wait") {
        // False ends the loop in run() until the timer fires; a text that is no number counts as
        // 0.
        resume_.schedule(std::atof(text.c_str()));
        return false;
    } else if (command == "snapshot") {
        if (!snapshot(window_, text)) fail("cannot write " + text);
    } else if (command == "background") {
        SharedApplication::shared().enterBackground();
    } else if (command == "foreground") {
        SharedApplication::shared().enterForeground();
    } else if (command == "quit") {
        Application::stop();
        // No timer is set, so the remaining lines do not run and finish_ is not called from here.
        return false;
    } else {
        fail("unknown command '" + command + "'");
    }
    return true;
}

}  // namespace hv
