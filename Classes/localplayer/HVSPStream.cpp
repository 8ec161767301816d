/*
 * Feeds the decoder with the body of an HTTP response, or with bytes replayed from memory. What
 * the socket gives gathers in data_ until the blank line; then the header goes to the delegate,
 * and the rest passes through takeBody, which drops metadata, to deliver. Once ended_ is set,
 * readData takes from body_ instead of the socket. Each call moves a bounded amount, so playback
 * goes on only while readData is called again.
 */
#include "Classes/localplayer/HVSPStream.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "Classes/localplayer/HVSPDecode.h"
#include "Classes/localplayer/HVSPStreamDelegate.h"
#include "Classes/localplayer/HVSlimProto.h"

namespace hv {

namespace {

constexpr char kHeaderEnd[] = "\r\n\r\n";
constexpr size_t kLoopChunk = 65536;

}  // namespace

HVSPStream::HVSPStream(std::string host, int port, HVSPStreamDelegate* delegate, HVSPDecode& decoder)
    : host_(std::move(host)), port_(port), delegate_(delegate), decoder_(decoder) {}

HVSPStream::~HVSPStream() = default;

std::shared_ptr<HVSPStream> HVSPStream::connect(uint32_t address, int port, HVSPStreamDelegate* delegate,
                                                HVSPDecode& decoder) {
    auto stream = std::make_shared<HVSPStream>(HVSlimProto::addressText(address), port, delegate, decoder);
    stream->connectStream();
    return stream;
}

std::shared_ptr<HVSPStream> HVSPStream::loadLoop(const std::string& path, HVSPDecode& decoder) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return nullptr;
    auto stream = std::make_shared<HVSPStream>(std::string(), 0, nullptr, decoder);
    stream->body_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // With the header marked done and ended_ set, readData goes to feedLoop from its first call
    // and no connection is needed.
    stream->headerDone_ = true;
    stream->looping_ = true;
    stream->ended_ = true;
    return stream;
}

void HVSPStream::readData() {
    if (ended_) {
        feedLoop();
        return;
    }
    size_t room = headerDone_ ? std::min(decoder_.space(), kReadChunk) : kReadChunk;
    if (room == 0) return;
    uint8_t chunk[kReadChunk];
    long count = readBytes(chunk, room);
    if (count > 0) take(chunk, size_t(count));
}

void HVSPStream::take(const uint8_t* bytes, size_t count) {
    if (!headerDone_) {
        data_.insert(data_.end(), bytes, bytes + count);
        // The search starts over from the first byte, so a blank line split between two reads is
        // found; + 4 leaves out the literal's closing zero.
        auto end = std::search(data_.begin(), data_.end(), kHeaderEnd, kHeaderEnd + 4);
        if (end == data_.end()) return;
        headerDone_ = true;
        std::vector<uint8_t> body(end + 4, data_.end());
        data_.erase(end + 4, data_.end());
        // The header is reported before any body byte is delivered, so an interval set during this
        // call covers the body from its start.
        if (delegate_) delegate_->_streamHttpHeaders(Value::data(std::move(data_)));
        data_.clear();
        take(body.data(), body.size());
        return;
    }
    takeBody(bytes, count);
}

void HVSPStream::icyMetaInterval(uint32_t interval) {
    icyMetaInterval_ = interval;
    // The interval is a divisor and must not be 0. With 20000 audio bytes delivered and an
    // interval of 16000, 12000 remain before the next length byte.
    audioLeft_ = interval - audioBytes_ % interval;
}

void HVSPStream::takeBody(const uint8_t* bytes, size_t count) {
    while (count > 0) {
        size_t used;
        if (!icyMetaInterval_) {
            used = count;
            deliver(bytes, used);
        } else if (metadataLeft_) {
            // This case comes before the audio case because audioLeft_ is refilled as soon as the
            // length byte is read; tested later, the metadata would be delivered as audio.
            used = std::min(count, metadataLeft_);
            metadataLeft_ -= used;
        } else if (!audioLeft_) {
            used = 1;
            // The length byte counts units of 16: 3 means 48 bytes to skip, 0 means that audio
            // follows at once.
            metadataLeft_ = size_t(*bytes) * 16;
            audioLeft_ = icyMetaInterval_;
        } else {
            used = std::min(count, audioLeft_);
            audioLeft_ -= used;
            deliver(bytes, used);
        }
        bytes += used;
        count -= used;
    }
}

void HVSPStream::deliver(const uint8_t* bytes, size_t count) {
    audioBytes_ += count;
    decoder_.receive({bytes, count});
    if (looping_) body_.insert(body_.end(), bytes, bytes + count);
}

// A looping stream starts again from its beginning when its end is taken.
void HVSPStream::feedLoop() {
    // With an empty body wanted would never shrink, and the remainder below would divide by zero.
    if (body_.empty()) return;
    size_t wanted = std::min(decoder_.space(), kLoopChunk);
    while (wanted > 0) {
        // For a body of 10000 bytes and 25000 wanted, starting at 0, the passes take 10000, 10000
        // and 5000 and leave loopPosition_ at 5000.
        size_t count = std::min(wanted, body_.size() - loopPosition_);
        decoder_.receive({body_.data() + loopPosition_, count});
        loopPosition_ = (loopPosition_ + count) % body_.size();
        wanted -= count;
    }
}

void HVSPStream::endEncounteredForStream() {
    if (looping_) {
        ended_ = true;
        disconnectStream();
        return;
    }
    decoder_.streamEnded();
    if (delegate_) delegate_->streamReadClose(*this, nullptr, !headerDone_);
}

void HVSPStream::streamOpenCompleted(StreamSide, StreamStatus) {
    if (sState() == StateOpen) return;
    setState(StateOpen);
    if (delegate_) delegate_->streamWriteHeader(*this, nullptr);
}

void HVSPStream::streamErrorOccurred(StreamSide, const ErrorPtr& error) {
    decoder_.streamEnded();
    if (delegate_) delegate_->streamReadClose(*this, error, false);
}

}  // namespace hv
