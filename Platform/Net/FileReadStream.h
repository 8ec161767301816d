#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Foundation/DeferEvent.h"
#include "Platform/Foundation/UniqueFd.h"
#include "Platform/Net/ReadStream.h"
#include "Platform/Net/SocketStreamPairDelegate.h"

namespace hv {

// A file read as a stream on a run loop (CFReadStreamCreateWithFile): once
// opened, HasBytesAvailable comes on the loop's next turn, and again on the
// turn after each read while bytes remain; EndEncountered once they are all
// read. A file holds every byte it will ever give, so a read never waits.
// Used on the thread whose run loop opened it.
class FileReadStream final : public ReadStream {
public:
    using Listener = std::function<void(StreamEvent event)>;

    // Nullptr when the file cannot be read.
    static std::unique_ptr<FileReadStream> create(const std::string& path);
    ~FileReadStream() override;
    FileReadStream(const FileReadStream&) = delete;
    FileReadStream& operator=(const FileReadStream&) = delete;

    int64_t length() const { return length_; }
    // Where the next read starts; false beyond the end.
    bool setOffset(int64_t offset);
    // Starts the events on the calling thread's run loop.
    void open(Listener listener);

    long read(uint8_t* buffer, size_t maxLength) override;
    bool hasBytesAvailable() const override { return !closed_ && offset_ < length_; }
    bool isAtEnd() const override { return offset_ >= length_; }
    void waitForBytes(int) const override {}
    void close() override;

private:
    FileReadStream(UniqueFd fd, int64_t length);
    void announce();

    UniqueFd fd_;
    int64_t length_;
    int64_t offset_ = 0;
    bool closed_ = false;
    bool endAnnounced_ = false;
    Listener listener_;
    std::unique_ptr<DeferEvent> next_;
};

}  // namespace hv
