#include "XvfbDisplay.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace hv {

namespace {

XvfbDisplay& namedInDISPLAY(XvfbDisplay& display) {
    if (display.isRunning()) setenv("DISPLAY", display.name().c_str(), 1);
    return display;
}

}  // namespace

XvfbDisplay& XvfbDisplay::forThisProcess() {
    static XvfbDisplay display;
    static XvfbDisplay& named = namedInDISPLAY(display);
    return named;
}

XvfbDisplay::XvfbDisplay(const std::string& screen) {
    int fds[2];
    if (pipe(fds) != 0) return;
    // Made before the fork: the child of a process with threads may only
    // make calls that take no lock, and allocating takes one.
    std::string fd = std::to_string(fds[1]);
    const char* size = screen.c_str();
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // A test process that dies (a crash, GDK's exit on a lost display)
        // runs no destructor: the X server goes with it all the same.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(127);
        close(fds[0]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size, "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    // DISPLAY is left as it was: an X server that goes before the process
    // must not stay named there. Its number is soon another test process's
    // X server, which the next child started would join.
    name_ = ":" + number;
}

XvfbDisplay::~XvfbDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

}  // namespace hv
