#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Observable.h"

namespace hv {

// What the reader, the writer and their facade share: the error trace of the
// last failed call and the nesting limit. Observers of "errorTrace" hear every
// change of the trace (old and new trace as arrays of errors, nil when empty).
// One instance serves one thread at a time, and its observers hear it there.
class ZbJsonBase : public Observable {
public:
    static constexpr const char* kErrorDomain = "org.hovra.json";
    static constexpr uint32_t kDefaultMaxDepth = 512;
    // Reading, writing and dropping a value recurse once per level, so even
    // "no limit" (maxDepth 0) stops here: reading this deep takes about
    // 0.3 MB of stack in an optimised build and up to 4.6 MB in an
    // unoptimised sanitizer build, inside the 8 MB of a thread's stack.
    static constexpr uint32_t kNestingLimit = 2048;

    enum ErrorCode : unsigned {
        Unsupported = 1,       // the writer met a value it cannot write
        BadNumber = 2,
        BadText = 3,
        NotContainer = 4,      // the top-level value is no object or array
        ControlCharacter = 5,  // raw control character inside a string
        BadUnicode = 6,        // broken \u escape
        TooDeep = 7,
        BadEscape = 8,
        TrailingComma = 9,
        Garbage = 10,          // text after the value
        EndOfInput = 11,
        NoInput = 12,
    };

    ZbJsonBase() = default;
    ~ZbJsonBase() override;

    // Innermost cause first; each later error carries the one before it as
    // its underlying error. Empty until the first error after a clear.
    const std::vector<ErrorPtr>& errorTrace() const { return errorTrace_; }
    // The trace in one log line: its innermost cause with its code, and how
    // many errors the levels around it added.
    std::string errorTraceDescription() const;
    void addErrorWithCode(unsigned code, const std::string& description);
    void clearErrorTrace();

    // The nesting level of the container being read or written.
    uint32_t depth() const { return depth_; }
    // 0 means no limit of the caller's (kNestingLimit still holds).
    virtual uint32_t maxDepth() const { return maxDepth_; }
    virtual void setMaxDepth(uint32_t maxDepth) { maxDepth_ = maxDepth; }

protected:
    // One level deeper; false, with error 7, past maxDepth or kNestingLimit.
    bool enterContainer();
    void leaveContainer() { --depth_; }
    // Adds the error and returns false, for the parse and write steps. Kept
    // out of line so that the recursive steps keep small stack frames.
    [[gnu::noinline, gnu::cold]] bool fail(unsigned code, const char* description);
    [[gnu::noinline, gnu::cold]] bool fail(unsigned code, const std::string& description);
    void replaceErrorTrace(std::vector<ErrorPtr> trace);

    uint32_t depth_ = 0;

private:
    static Value traceValue(const std::vector<ErrorPtr>& trace);
    static void dropTrace(std::vector<ErrorPtr>& trace);

    std::vector<ErrorPtr> errorTrace_;
    uint32_t maxDepth_ = kDefaultMaxDepth;
};

}  // namespace hv
