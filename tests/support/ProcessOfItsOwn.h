#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace hv {

// A case that ends the program's workers (WorkerThreads::shared()), which
// is for good, runs in a process of its own, started afresh: a death test
// in GoogleTest's "threadsafe" style,
//     GTEST_FLAG_SET(death_test_style, "threadsafe");
//     EXPECT_EXIT(scenario(), testing::ExitedWithCode(0), "");
// whose scenario ends the process here, telling its verdict by its status
// and its last line. Whatever still runs (a fake server's threads) ends
// with it, untouched by a teardown.
[[noreturn]] inline void endTheProcess(bool passed, const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    std::_Exit(passed ? 0 : 1);
}

}  // namespace hv
