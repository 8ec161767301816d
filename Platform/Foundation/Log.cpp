/*
 * Writes log lines to stderr, lets captures collect them, and escapes text so that it stays on one
 * log line. HVLog() formats without the lock and passes the result to HVLogLine(), which takes it;
 * captures share one list and one count in the same locked state. logSafe() stands apart and
 * touches none of it.
 */
#include "Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "Utf8.h"

namespace hv {

namespace {

struct LogState {
    std::mutex mutex;
    int captures = 0;
    bool quiet = false;
    std::vector<std::string> captured;
};

LogState& state() {
    // Left alive on purpose: code that logs while the process ends still finds the mutex.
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
    // This first pass only measures. It uses up the list it is given, so it gets the copy and the
    // second pass gets the original.
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line(length > 0 ? size_t(length) : 0, '\0');
    // The extra 1 is for the terminating zero, which lands on the string's own: "ab" has size 2
    // and the call is given 3.
    if (length > 0) std::vsnprintf(line.data(), line.size() + 1, format, arguments);
    va_end(arguments);
    HVLogLine(line);
}

LogCapture::LogCapture(bool quiet) {
    LogState& log = state();
    std::lock_guard<std::mutex> lock(log.mutex);
    // Only the outermost capture empties the list; a nested one also sees the lines collected
    // before it.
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

// Counts lines, not occurrences: a line holding the fragment twice adds one. lines() returns a
// copy, so the search runs without the lock.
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

namespace {

void appendEscaped(std::string& out, const char* prefix, unsigned value, int digits) {
    char text[12];
    std::snprintf(text, sizeof text, "%s%0*x", prefix, digits, value);
    out += text;
}

}  // namespace

std::string logSafe(std::string_view text, size_t maxCharacters) {
    std::string safe;
    safe.reserve(text.size());
    const char* end = text.data() + text.size();
    size_t characters = 0;
    for (const char* p = text.data(); p < end; ++characters) {
        // The limit counts characters of the source, not bytes or the escapes they turn into, and
        // a malformed step counts as one. The loop ends before this check when the text is used
        // up, so a text of exactly maxCharacters gets no ellipsis.
        if (characters == maxCharacters) {
            safe += "\u2026";
            return safe;
        }
        Utf8Step step = utf8StepAt(p, end);
        auto byte = static_cast<unsigned char>(*p);
        if (!step.wellFormed) {
            for (size_t i = 0; i < step.length; ++i) appendEscaped(safe, "\\x", static_cast<unsigned char>(p[i]), 2);
        } else if (byte == '\\') {
            // Doubled so that a backslash followed by n in the text stays different from an
            // escaped line break.
            safe += "\\\\";
        } else if (byte == '\n') {
            safe += "\\n";
        } else if (byte == '\r') {
            safe += "\\r";
        } else if (byte == '\t') {
            safe += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            appendEscaped(safe, "\\x", byte, 2);
        } else if (byte == 0xC2 && static_cast<unsigned char>(p[1]) < 0xA0) {
            // The C1 controls, which some terminals obey as escape sequences.
            appendEscaped(safe, "\\u", static_cast<unsigned char>(p[1]), 4);
        } else {
            safe.append(p, step.length);
        }
        p += step.length;
    }
    return safe;
}

}  // namespace hv
