#include "MappedLibraries.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <string_view>
#include <vector>

namespace hv {

namespace {

// Counts the cases begun in the process, over repeats too.
class BegunCases : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override { ++count; }
    int count = 0;
};

// Listening from the start of the process; the listeners own it.
BegunCases& begunCases() {
    static BegunCases* listener = [] {
        auto* made = new BegunCases;
        testing::UnitTest::GetInstance()->listeners().Append(made);
        return made;
    }();
    return *listener;
}

[[maybe_unused]] const BegunCases& listening = begunCases();

bool isShardVariable(std::string_view variable) {
    return variable.starts_with("GTEST_TOTAL_SHARDS=") || variable.starts_with("GTEST_SHARD_INDEX=") ||
           variable.starts_with("GTEST_SHARD_STATUS_FILE=");
}

}  // namespace

bool mapsLibrary(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(name) != std::string::npos) return true;
    return false;
}

bool ranAloneWhereLoadedBefore(const std::string& library) {
    if (begunCases().count <= 1 || !mapsLibrary(library)) return false;
    const testing::TestInfo& current = *testing::UnitTest::GetInstance()->current_test_info();
    std::string program = "/proc/self/exe";
    std::string filter = std::string("--gtest_filter=") + current.test_suite_name() + "." + current.name();
    char* arguments[] = {program.data(), filter.data(), nullptr};
    // Not a shard: GoogleTest deals a shard's cases out after the filter, so
    // the case alone would fall to the first shard only and run nowhere else.
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable)
        if (!isShardVariable(*variable)) environment.push_back(*variable);
    environment.push_back(nullptr);
    pid_t child = -1;
    int status = -1;
    EXPECT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environment.data()), 0);
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "alone in a process of its own";
    return true;
}

}  // namespace hv
