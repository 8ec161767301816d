#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/WorkerThreads.h"
#include "SanitizerDefaults.h"
#include "tests/support/QuietDefaultPorts.h"

namespace {

// How long the end of a test process waits for the workers its cases left.
constexpr hv::TimeInterval kWorkersEndWithin = 10.0;

struct ProcessStatus {
    std::string command;
    char state = 0;
    pid_t parent = 0;
};

// What /proc says of a process: "pid (command) state ppid ..."; nothing
// once it is gone.
std::optional<ProcessStatus> processStatus(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return std::nullopt;
    size_t opening = line.find('(');
    size_t closing = line.rfind(')');
    if (opening == std::string::npos || closing == std::string::npos) return std::nullopt;
    ProcessStatus status;
    status.command = line.substr(opening + 1, closing - opening - 1);
    std::istringstream(line.substr(closing + 1)) >> status.state >> status.parent;
    return status;
}

// WebKit's helper processes (a page's, the network's), children of the test
// process (or of a program it started, which left them), end only after it,
// and the network's writes its disk cache into the test's home as it goes:
// they are ended first, so that nothing is left of the home. A zombie
// writes nothing; GLib, which watches those it started, reaps them.
void endWebKitHelpers() {
    std::error_code ignored;
    std::vector<std::string> helpers;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        std::string pid = entry.path().filename();
        std::optional<ProcessStatus> status = processStatus(pid);
        if (status && status->parent == getpid() && status->command.rfind("WebKit", 0) == 0 &&
            kill(std::atoi(pid.c_str()), SIGKILL) == 0)
            helpers.push_back(pid);
    }
    for (const std::string& helper : helpers) {
        for (int tries = 0; tries < 1000; ++tries) {
            std::optional<ProcessStatus> status = processStatus(helper);
            if (!status || status->state == 'Z') break;
            usleep(1000);
        }
    }
}

}  // namespace

// Every test binary sends nothing beyond loopback, reaches no server on the
// default ports of this machine, and keeps its data, and its temporary
// files, in a private, fresh home directory.
int main(int argc, char** argv) {
    setenv("HOVRA_LOOPBACK_ONLY", "1", 1);
    // What a program the test started leaves running as it ends (WebKit's
    // helpers of a program that showed a page) comes to the test process,
    // whose end ends it too.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    hv::QuietDefaultPorts quietPorts;
    std::error_code noTemporary;
    std::string home = (std::filesystem::temp_directory_path(noTemporary) / "hovra-test-XXXXXX").string();
    if (mkdtemp(home.data())) {
        setenv("HOVRA_HOME", home.c_str(), 1);
        // What the tests and the programs they start write as scratch.
        std::string temporary = home + "/tmp";
        if (mkdir(temporary.c_str(), 0700) == 0) setenv("TMPDIR", temporary.c_str(), 1);
        // And the desktop's user folders, which GLib reads once for the
        // process: no setting or program of the machine's user reaches a test.
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        // Nor the user's session bus, and with it their keyring, nor their
        // sound server: a test that wants a bus or a sound server starts
        // its own. The program's own temporary directory (the covers' disk
        // caches) lies in this runtime directory, and its cache directory
        // is the test's too.
        setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
        std::string runtime = home + "/run";
        if (mkdir(runtime.c_str(), 0700) == 0) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // Nor the machine's system bus, whose login manager would lock the
        // tests with the user's session and put them to sleep with the
        // computer: no bus listens where this names one.
        setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + runtime + "/no-system-bus").c_str(), 1);
    }
    // Nor what the user's desktop names outside those folders: their
    // display (a test that shows a window starts its own X server), session
    // bus, input method, accessibility bus and sound server.
    for (const char* desktop : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "IBUS_ADDRESS",
                                "AT_SPI_BUS_ADDRESS", "PULSE_SERVER", "PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR"})
        unsetenv(desktop);
    hv::RunLoop::markCurrentThreadAsMain();
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    // The process ends as the program does: the workers the cases left (a
    // sort, a look-up, the artwork loader) end and are joined before the
    // statics go; one still caught after this long is named in the log.
    hv::RunLoop::main().close();
    hv::WorkerThreads::shared().end(kWorkersEndWithin);
    endWebKitHelpers();
    // In-process: a shell for it cost each of the many test processes two
    // program starts.
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
