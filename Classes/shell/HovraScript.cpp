/*
 * Plays a text script against a window. run takes the lines in order and execute carries out one,
 * returning whether run may go on at once; a command that has to wait schedules resume_, which
 * calls run again, so next_ keeps the position between calls. A failed command is reported on
 * stderr and the script goes on.
 */
#include "HovraScript.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "Platform/Foundation/Application.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/UI/Animator.h"
#include "Platform/UI/CairoSurface.h"
#include "Platform/UI/SharedApplication.h"
#include "Platform/UI/View.h"
#include "Platform/UI/ViewRenderer.h"
#include "Platform/UI/ViewTreeDump.h"
#include "Platform/UI/Window.h"

namespace hv {

namespace {

// How often a waiting script looks again, and for how long at most.
constexpr TimeInterval kRestCheck = 0.05;
constexpr TimeInterval kLongestWait = 30.0;

// The command's argument: a quoted text (with \" and \\ inside) or the rest of the line.
std::string argument(std::istringstream& in) {
    std::string rest;
    std::getline(in >> std::ws, rest);
    // Quotes are removed only when they enclose the whole rest; "a" b stays as typed.
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') return rest;
    std::string text;
    for (size_t i = 1; i + 1 < rest.size(); ++i) {
        // A backslash is dropped and the next character taken as it is, so "a\"b" gives a"b. The
        // bound keeps the closing quote from being taken as the escaped character.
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
    // An empty file is ok with no lines; ok is false only when the file cannot be opened.
    ok = bool(in);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool HovraScript::snapshot(Window& window, const std::string& path) {
    auto image = ViewRenderer::renderToImage(window);
    return image && image->writePNG(path);
}

// As a person would, each command waits until the screen is at rest.
void HovraScript::run() {
    while (next_ < lines_.size()) {
        // Returns before next_ moves, so the same line is tried again after the delay.
        if (Animator::shared().isBusy()) return resume_.schedule(kRestCheck);
        // next_ moves on before the line runs: fail can then print it as a number counted from 1,
        // and awaitText can step back to it.
        if (!execute(lines_[next_++])) return;
    }
    log_.reset();
    // Emptied before the call, so a further run cannot call it twice.
    if (finish_) std::exchange(finish_, nullptr)();
}

void HovraScript::fail(const std::string& problem) {
    std::fprintf(stderr, "script line %zu: %s\n", next_, problem.c_str());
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
        // A label match wins over a text match.
        View* view = driver_.findByLabel(text);
        if (!view) view = driver_.findByText(text);
        if (!view) fail("nothing shows \"" + text + "\"");
        else if (!driver_.tap(*view)) fail("cannot tap \"" + text + "\": " + driver_.problem());
    } else if (command == "type" || command == "return") {
        if (!driver_.typeText(command == "return" ? "\n" : text)) fail(driver_.problem());
    } else if (command == "wait") {
        resume_.schedule(std::atof(text.c_str()));
        return false;
    } else if (command == "waitfor" || command == "waitgone") {
        return awaitText(text, command == "waitfor");
    } else if (command == "snapshot") {
        if (!snapshot(window_, text)) fail("cannot write " + text);
    } else if (command == "background") {
        SharedApplication::shared().enterBackground();
    } else if (command == "foreground") {
        SharedApplication::shared().enterForeground();
    } else if (command == "quit") {
        // Nothing is scheduled here, so this run ends without the remaining lines and without
        // calling finish_.
        Application::stop();
        return false;
    } else {
        fail("unknown command '" + command + "'");
    }
    return true;
}

bool HovraScript::awaitText(const std::string& text, bool there) {
    TimeInterval now = Clock::shared().now();
    // Set on the first look only and kept over the repeats: a wait begun at 100 s gives up at 130
    // s.
    if (!waitingUntil_) waitingUntil_ = now + kLongestWait;
    // waitfor is also met by text in the log; waitgone looks at the screen alone.
    bool done = there ? shows(text) || log_->contains(text) : !shows(text);
    if (!done && now < *waitingUntil_) {
        // Steps back so that the next run executes this same line again.
        --next_;
        resume_.schedule(kRestCheck);
        return false;
    }
    // Cleared on success and on timeout alike, so the next wait gets its own full time.
    waitingUntil_.reset();
    if (!done)
        fail("\"" + text + (there ? "\" did not show" : "\" still shows") + " after " +
             std::to_string(int(kLongestWait)) + " s");
    return true;
}

bool HovraScript::shows(const std::string& text) const {
    return driver_.findByLabel(text) || driver_.findByText(text);
}

}  // namespace hv
