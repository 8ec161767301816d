#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace hv {

// Links handed to the program from outside, on its command line or by a
// later start of it, open as the desktop's links do
// (SharedApplication::openURLFromOutside) once start-up has settled: a
// link that comes earlier waits for it. Main thread only.
class LinksFromOutside {
public:
    // The longest link taken, in bytes: an address, never a document.
    static constexpr size_t kLongestLink = 4096;
    // How many characters of an argument that holds no link its fault shows.
    static constexpr size_t kShownCharacters = 80;
    // What keeps an argument from being a link the program opens (not
    // UTF-8, empty, too long, or holding no link it knows), in a few words
    // fit for a terminal: the argument shown has its control characters
    // escaped and is cut short; none when it is one.
    static std::optional<std::string> faultOf(const std::string& argument);

    void open(const std::string& link);
    // Opens the links that wait, and every later one at once.
    void settle();

private:
    static void openNow(const std::string& link);

    bool settled_ = false;
    std::vector<std::string> waiting_;
};

}  // namespace hv
