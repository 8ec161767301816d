#pragma once

#include <memory>

#include "Platform/Net/ReadStream.h"
#include "Platform/Net/SocketStreamPair.h"

namespace hv {

// The reading side of a connection as a ReadStream; owns the pair, whose
// events still go to the pair's delegate. On the pair's thread.
class SocketReadStream final : public ReadStream {
public:
    explicit SocketReadStream(std::unique_ptr<SocketStreamPair> pair) : pair_(std::move(pair)) {}

    SocketStreamPair& pair() const { return *pair_; }

    long read(uint8_t* buffer, size_t maxLength) override;
    bool hasBytesAvailable() const override { return pair_->hasBytesAvailable(); }
    bool isAtEnd() const override { return pair_->status(StreamSide::Input) == StreamStatus::AtEnd; }
    void waitForBytes(int milliseconds) const override;
    void close() override { pair_->close(); }
    // What its reads have returned so far.
    uint64_t bytesRead() const { return bytesRead_; }

private:
    std::unique_ptr<SocketStreamPair> pair_;
    uint64_t bytesRead_ = 0;
};

}  // namespace hv
