// The benchmarks' main: like the tests, nothing leaves loopback and the
// stored state lives in a private, fresh home directory; the program's log
// is silenced, so that only the results are printed.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Platform/Foundation/RunLoop.h"
#include "bench/BenchChecks.h"
#include "tests/support/QuietDefaultPorts.h"

namespace {

// The program logs to stderr; the results go to stdout, and a benchmark's
// failure is told among them.
void silenceTheProgramsLog() {
    int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere < 0) return;
    dup2(nowhere, STDERR_FILENO);
    close(nowhere);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("HOVRA_LOOPBACK_ONLY", "1", 1);
    // A program a benchmark starts reaches no server of this machine.
    hv::QuietDefaultPorts quietPorts;
    std::error_code noTemporary;
    std::string home = (std::filesystem::temp_directory_path(noTemporary) / "hovra-bench-XXXXXX").string();
    if (!mkdtemp(home.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    setenv("HOVRA_HOME", home.c_str(), 1);
    // The program's temporary directory (the covers' disk caches) too.
    std::string runtime = home + "/run";
    if (mkdir(runtime.c_str(), 0700) == 0) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    hv::RunLoop::markCurrentThreadAsMain();
    if (!jsonBenchRepliesAreValid()) {
        std::fprintf(stderr, "benchmark replies do not read alike\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    silenceTheProgramsLog();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::string cleanup = "rm -rf '" + home + "'";
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
