#pragma once

#include <string>
#include <vector>

namespace hv {

// One printf-style line to the log (stderr), without levels. The system's
// log texts are part of its behaviour, so tests read them through LogCapture.
void HVLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void HVLogLine(const std::string& line);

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
