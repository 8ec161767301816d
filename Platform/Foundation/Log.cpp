#include "Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace hv {

namespace {

struct LogState {
    std::mutex mutex;
    int captures = 0;
    bool quiet = false;
    std::vector<std::string> captured;
};

LogState& state() {
    static LogState* shared = new LogState;
    return *shared;
}

}  // namespace

void HVLogLine(const std::string& line) {
    LogState& log = state();
    std::lock_guard<std::mutex> lock(log.mutex);
    if (log.captures > 0) log.captured.push_back(line);
    if (log.captures == 0 || !log.quiet) std::fprintf(stderr, "%s\n", line.c_str());
}

void HVLog(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list copy;
    va_copy(copy, arguments);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0) std::vsnprintf(line.data(), line.size() + 1, format, arguments);
    va_end(arguments);
    HVLogLine(line);
}

LogCapture::LogCapture(bool quiet) {
    LogState& log = state();
    std::lock_guard<std::mutex> lock(log.mutex);
    if (log.captures++ == 0) log.captured.clear();
    log.quiet = quiet;
}

LogCapture::~LogCapture() {
    LogState& log = state();
    std::lock_guard<std::mutex> lock(log.mutex);
    if (--log.captures == 0) {
        log.captured.clear();
        log.quiet = false;
    }
}

std::vector<std::string> LogCapture::lines() const {
    LogState& log = state();
    std::lock_guard<std::mutex> lock(log.mutex);
    return log.captured;
}

bool LogCapture::contains(const std::string& fragment) const { return count(fragment) > 0; }

size_t LogCapture::count(const std::string& fragment) const {
    size_t found = 0;
    for (const auto& line : lines())
        if (line.find(fragment) != std::string::npos) ++found;
    return found;
}

void LogCapture::clear() {
    LogState& log = state();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.captured.clear();
}

}  // namespace hv
