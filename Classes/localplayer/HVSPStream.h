#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes/localplayer/HVTCPStream.h"

namespace hv {

class HVSPDecode;
class HVSPStreamDelegate;

// The audio stream of the dictionary-driven client: an HTTP response read
// over its own connection (or a file played in a loop), whose header goes to
// the delegate and whose body goes to the decoder, as far as the decoder
// takes it; the rest waits in the socket until readData is asked again.
// Main thread only.
class HVSPStream : public HVTCPStream {
public:
    // Not owned: the delegate and the decoder outlive the stream.
    HVSPStream(std::string host, int port, HVSPStreamDelegate* delegate, HVSPDecode& decoder);
    ~HVSPStream() override;

    // A stream connecting to the wire-order address and port.
    static std::shared_ptr<HVSPStream> connect(uint32_t address, int port, HVSPStreamDelegate* delegate,
                                               HVSPDecode& decoder);
    // A stream of the file's bytes, over and over; nullptr when it cannot be read.
    static std::shared_ptr<HVSPStream> loadLoop(const std::string& path, HVSPDecode& decoder);

    std::string getHost() override { return host_; }
    int getPort() override { return port_; }

    // Hands the decoder what it takes now.
    void readData() override;
    void endEncounteredForStream() override;
    // At its end the stream plays its body again, for as long as it lives.
    void markLoop() { looping_ = true; }
    // The body carries a metadata block after every interval bytes of audio
    // (counted from its start), which the decoder never sees.
    void icyMetaInterval(uint32_t interval);
    bool isLooping() const { return looping_; }

protected:
    void streamOpenCompleted(StreamSide side, StreamStatus status) override;
    void streamErrorOccurred(StreamSide side, const ErrorPtr& error) override;

private:
    void take(const uint8_t* bytes, size_t count);
    void takeBody(const uint8_t* bytes, size_t count);
    void deliver(const uint8_t* bytes, size_t count);
    void feedLoop();

    std::string host_;
    int port_;
    HVSPStreamDelegate* delegate_;
    HVSPDecode& decoder_;
    bool headerDone_ = false;
    bool looping_ = false;
    // The body is all there: a loop plays it from memory.
    bool ended_ = false;
    uint32_t icyMetaInterval_ = 0;
    uint64_t audioBytes_ = 0;
    // Audio bytes before the next metadata length, and metadata bytes to skip.
    size_t audioLeft_ = 0;
    size_t metadataLeft_ = 0;
    // A looping stream keeps its body to play it again.
    std::vector<uint8_t> body_;
    size_t loopPosition_ = 0;
};

}  // namespace hv
