#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hv {

// One printf-style line to the log (stderr), without levels. The system's
// log texts are part of its behaviour, so tests read them through LogCapture.
void HVLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void HVLogLine(const std::string& line);

// Text from the network (names, titles, fields of replies) made safe for a
// log line: control characters, backslashes and bytes that are not UTF-8 are
// escaped ("\n", "\x1b", "\u009b", "\\"), so the text can neither end the
// line, forge another, drive the terminal nor cut the line short; a text
// longer than maxCharacters is cut there and ends with "…". Any thread.
std::string logSafe(std::string_view text, size_t maxCharacters = 200);

// While alive, collects every logged line (from any thread) in order.
// Lines still go to stderr unless quiet is set.
class LogCapture {
public:
    explicit LogCapture(bool quiet = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(const std::string& fragment) const;
    size_t count(const std::string& fragment) const;
    void clear();
};

}  // namespace hv
