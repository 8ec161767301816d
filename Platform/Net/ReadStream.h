#pragma once

#include <cstddef>
#include <cstdint>

namespace hv {

// The reading side of a stream of bytes: a connection's or a file's. What
// the audio stream readers take their bytes from.
class ReadStream {
public:
    virtual ~ReadStream() = default;
    // Up to maxLength bytes: the count read; 0 when nothing waits now or at
    // the end; -1 on error.
    virtual long read(uint8_t* buffer, size_t maxLength) = 0;
    virtual bool hasBytesAvailable() const = 0;
    // No byte will ever come again.
    virtual bool isAtEnd() const = 0;
    // Returns once bytes or the end may have come, after at most
    // `milliseconds`.
    virtual void waitForBytes(int milliseconds) const = 0;
    // No event follows.
    virtual void close() = 0;
};

}  // namespace hv
