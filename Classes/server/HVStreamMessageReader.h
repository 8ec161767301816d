#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Foundation/Value.h"

namespace hv {

// Cuts whole JSON texts (objects or arrays) off the front of a byte stream:
// a piece of bytes may hold several texts, and a text may come in several
// pieces, split anywhere, inside a UTF-8 character too. Bytes stay bytes
// until a text is whole; only then is it read as JSON.
//
// Bytes between texts that cannot start one are logged "no JSON value!" and
// skipped up to the next "[" or "{"; a whole text that does not read as JSON
// is logged the same way and dropped alone. A text still unfinished after
// kMaxTextLength bytes makes the reader fail: the stream is then no longer
// trusted. Any thread, one reader per thread.
class HVStreamMessageReader {
public:
    static constexpr size_t kMaxTextLength = 409600;

    // Adds bytes; the texts completed by them are appended to `values`, in
    // order. False when the reader has failed (now or before).
    bool append(const uint8_t* bytes, size_t length, std::vector<Value>& values);
    // The bytes of a unit (a chunk of the stream, or a whole body) have
    // ended: an unfinished text is dropped (and logged once), and the next
    // bytes are read afresh. True when nothing was pending.
    bool finish();
    void reset();

    bool failed() const { return failed_; }
    // Bytes held for an unfinished text.
    size_t bufferedBytes() const { return buffer_.size() - head_; }

private:
    void skipToText();
    bool scanText(std::vector<Value>& values);
    void deliver(size_t length, std::vector<Value>& values);

    std::string buffer_;
    size_t head_ = 0;  // where the unread bytes begin
    // The structure of the text at head_, scanned up to head_ + scanned_.
    bool inText_ = false;
    size_t scanned_ = 0;
    size_t depth_ = 0;
    bool inString_ = false;
    bool escaped_ = false;
    bool inGarbage_ = false;
    bool failed_ = false;
};

}  // namespace hv
