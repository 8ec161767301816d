#pragma once

// What the stream reader fuzz targets share: arbitrary bytes go to a reader
// in slices of a size the first byte chooses (in units of sliceUnit bytes),
// as a connection would give them, and then the end of the stream comes.
// The reader's output goes into the stream parser of the type hint (for the
// formats the platform parses) and the packet path of a streamer that was
// never started, whose queue plays to the null sink. A reader must never
// crash, read outside its bytes, or stop taking bytes before the stream's
// end.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "Classes/localplayer/AudioStreamer.h"
#include "Classes/localplayer/StreamReader.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Net/ReadStream.h"

namespace fuzzing {

inline void require(bool condition) {
    if (!condition) __builtin_trap();
}

// The bytes, given at most `slice` at a time.
class SlicedReadStream final : public hv::ReadStream {
public:
    SlicedReadStream(std::span<const uint8_t> bytes, size_t slice) : bytes_(bytes), slice_(slice) {}

    long read(uint8_t* buffer, size_t maxLength) override {
        size_t count = std::min({maxLength, slice_, bytes_.size() - offset_});
        std::memcpy(buffer, bytes_.data() + offset_, count);
        offset_ += count;
        return long(count);
    }
    bool hasBytesAvailable() const override { return offset_ < bytes_.size(); }
    bool isAtEnd() const override { return offset_ == bytes_.size(); }
    void waitForBytes(int) const override {}
    void close() override {}
    size_t offset() const { return offset_; }

private:
    std::span<const uint8_t> bytes_;
    size_t slice_;
    size_t offset_ = 0;
};

inline void feed(hv::StreamReader& reader, std::span<const uint8_t> input, uint32_t fileTypeHint = 0,
                 size_t sliceUnit = 1) {
    if (input.empty()) return;
    hv::LogCapture quiet(true);
    setenv("HOVRA_AUDIO_OUT", "null", 1);
    hv::AudioStreamer streamer;
    streamer.setFileTypeHint(fileTypeHint);
    SlicedReadStream stream(input.subspan(1), (size_t(input[0]) + 1) * sliceUnit);
    while (stream.hasBytesAvailable()) {
        size_t before = stream.offset();
        reader.readFromStream(stream, hv::AudioStreamer::kAQDefaultBufSize, streamer);
        // Every call with bytes waiting takes some of them.
        require(stream.offset() > before);
    }
    reader.drainAtEnd(stream, streamer);
}

}  // namespace fuzzing
