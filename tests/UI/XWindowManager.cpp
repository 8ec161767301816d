#include "XWindowManager.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "tests/support/Patience.h"

namespace hv {

namespace {

// How long the manager may take to start and to take the panel in: the
// fakes' patience, which the program's scenarios set for a busy machine.
std::chrono::duration<double> startPatience() { return std::chrono::duration<double>(patience()); }

}  // namespace

XWindowManager::XWindowManager(const std::string& display, XConnection& x, int panelHeight,
                               const std::string& configFile) {
    // The panel is there before the manager: a manager takes the windows it
    // finds as it starts, while one mapped during its start may go
    // unnoticed (a busy machine showed it).
    x.addPanel(panelHeight);
    // Made before the fork: the child of a process with threads may only
    // make calls that take no lock, and allocating takes one.
    std::string named = "DISPLAY=" + display;
    std::string config = configFile;
    std::vector<char*> arguments{const_cast<char*>("openbox"), const_cast<char*>("--sm-disable")};
    if (!config.empty()) arguments.insert(arguments.end(), {const_cast<char*>("--config-file"), config.data()});
    arguments.push_back(nullptr);
    int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    char* environment[] = {named.data(), nullptr};
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // Gone with the test, whatever ends it.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(127);
        // Its notes on a desktop without menus are nothing to the test.
        if (quiet >= 0 && (dup2(quiet, STDOUT_FILENO) < 0 || dup2(quiet, STDERR_FILENO) < 0)) _exit(127);
        execve("/usr/bin/openbox", arguments.data(), environment);
        _exit(127);
    }
    if (quiet >= 0) close(quiet);
    if (pid_ < 0) return;
    auto deadline = std::chrono::steady_clock::now() + startPatience();
    auto waitFor = [&](auto condition) {
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    };
    // The manager says its work area, the panel left out, once it has
    // taken the screen.
    running_ = waitFor([&] {
        std::array<int, 4> area = x.workArea();
        return x.windowManagerRuns() && area[3] > 0 && area[1] + area[3] <= x.screenSize()[1] - panelHeight;
    });
}

XWindowManager::~XWindowManager() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

}  // namespace hv
