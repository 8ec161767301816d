#include "MappedLibraries.h"

#include <gtest/gtest.h>

#include <fstream>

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

}  // namespace

bool mapsLibrary(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(name) != std::string::npos) return true;
    return false;
}

bool loadedByAnEarlierCase(const std::string& name) { return begunCases().count > 1 && mapsLibrary(name); }

}  // namespace hv
