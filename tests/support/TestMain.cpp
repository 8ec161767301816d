#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/WorkerThreads.h"
#include "Platform/Storage/FileSystem.h"
#include "tests/support/QuietDefaultPorts.h"

// Under LeakSanitizer: fontconfig keeps its configuration and font sets
// until the process ends (freed only by FcFini, which nothing may call while
// Pango's font map lives); WebKit's script engine keeps its own for the
// run as well. They are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libjavascriptcoregtk-4.1.so\n";
}

// Under ThreadSanitizer: PulseAudio's client library (through ALSA's pulse
// plugin) hands its objects to its own threads by means the sanitizer does
// not see, its code not being built for it. Not races of ours.
extern "C" const char* __tsan_default_suppressions() { return "race:libpulse\n"; }

// WebKit's libraries come in with dlopen (the web engine's module), their
// thread-local blocks allocated at run time. clang 14's LeakSanitizer
// follows such blocks through its own hook on __tls_get_addr, which reads
// glibc's newer thread vectors wrongly and crashes the leak check at the
// process's end. Without the hook the blocks are heap blocks like any
// other, reached through each thread's vector, and checked as such.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

// How long the end of a test process waits for the workers its cases left.
constexpr hv::TimeInterval kWorkersEndWithin = 10.0;

// Every test binary sends nothing beyond loopback, reaches no server on the
// default ports of this machine, and keeps its data, and its temporary
// files, in a private, fresh home directory.
int main(int argc, char** argv) {
    setenv("HOVRA_LOOPBACK_ONLY", "1", 1);
    hv::QuietDefaultPorts quietPorts;
    std::string home = hv::FileSystem::temporaryDirectory() + "/hovra-test-XXXXXX";
    if (mkdtemp(home.data())) {
        setenv("HOVRA_HOME", home.c_str(), 1);
        // The disk caches under the temporary directory are private too.
        std::string temporary = home + "/tmp";
        if (mkdir(temporary.c_str(), 0700) == 0) setenv("TMPDIR", temporary.c_str(), 1);
        // And the desktop's user folders, which GLib reads once for the
        // process: no setting or program of the machine's user reaches a test.
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        // Nor the user's session bus, and with it their keyring: a test
        // that wants a bus starts its own.
        std::string runtime = home + "/run";
        if (mkdir(runtime.c_str(), 0700) == 0) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    hv::RunLoop::markCurrentThreadAsMain();
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    // The process ends as the program does: the workers the cases left (a
    // sort, a look-up, the artwork loader) end and are joined before the
    // statics go; one still caught after this long is named in the log.
    hv::RunLoop::main().close();
    hv::WorkerThreads::shared().end(kWorkersEndWithin);
    // In-process: a shell for it cost each of the many test processes two
    // program starts.
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
