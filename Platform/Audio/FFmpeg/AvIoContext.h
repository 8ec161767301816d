#pragma once

#include <cstdint>
#include <functional>
#include <span>

struct AVIOContext;

namespace hv {

// Owns one libavformat I/O context over bytes the caller keeps: libavformat
// pulls through readAt, which copies what is there at a position and never
// waits (0 at the end of what has arrived). Seeking only moves the position;
// the total size is unknown. One thread at a time.
class AvIoContext {
public:
    using ReadAt = std::function<size_t(int64_t position, std::span<uint8_t> into)>;

    explicit AvIoContext(ReadAt readAt);
    ~AvIoContext();
    AvIoContext(const AvIoContext&) = delete;
    AvIoContext& operator=(const AvIoContext&) = delete;

    bool isValid() const { return context_ != nullptr; }
    AVIOContext* get() const { return context_; }

private:
    static int read(void* opaque, uint8_t* buffer, int size);
    static int64_t seek(void* opaque, int64_t offset, int whence);

    ReadAt readAt_;
    int64_t position_ = 0;
    AVIOContext* context_ = nullptr;
};

}  // namespace hv
