#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace hv {

// Bytes a connection took from its socket ahead of its reader: one receive
// per readable turn fills it, and reads empty it before they receive again.
// The block is allocated at the first fill.
class ReadAheadBuffer {
public:
    explicit ReadAheadBuffer(size_t capacity) : capacity_(capacity) {}

    size_t size() const { return end_ - start_; }
    bool empty() const { return start_ == end_; }
    // The room to receive into; the buffer must be empty.
    std::span<uint8_t> room();
    void filled(size_t count) { end_ = count; }
    // Moves up to maxLength of the bytes out; the count moved.
    size_t take(uint8_t* buffer, size_t maxLength);

private:
    size_t capacity_;
    std::unique_ptr<uint8_t[]> bytes_;
    size_t start_ = 0;
    size_t end_ = 0;
};

}  // namespace hv
