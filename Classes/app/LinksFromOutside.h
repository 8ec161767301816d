#pragma once

#include <string>
#include <vector>

namespace hv {

// Links handed to the program from outside, on its command line or by a
// later start of it, open as the desktop's links do
// (SharedApplication::openURLFromOutside) once start-up has settled: a
// link that comes earlier waits for it. Main thread only.
class LinksFromOutside {
public:
    void open(const std::string& link);
    // Opens the links that wait, and every later one at once.
    void settle();

private:
    static void openNow(const std::string& link);

    bool settled_ = false;
    std::vector<std::string> waiting_;
};

}  // namespace hv
