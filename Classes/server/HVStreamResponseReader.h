#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes/server/HVStreamMessageReader.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Net/HTTPMessage.h"

namespace hv {

// Reads the responses that arrive, one after the other, on the streaming
// connection: each head, then its body framed by chunked transfer coding, by
// Content-Length or by the end of the connection; the body bytes go through
// an HVStreamMessageReader, so every JSON text that arrives whole comes out
// whole, however the bytes were cut. The body of a 401 or 407 is skipped: it
// is the server's page, not messages.
//
// Whatever the server sends, the reader holds a bounded number of bytes and
// never waits for more than it was promised. Broken framing (an unreadable
// head or chunk size line, a chunk not closed by CR LF, a chunk or body
// larger than kMaxBodyLength, a message that does not end) is reported once
// as an error; after that the reader ignores its input until reset(). Any
// thread, one reader per thread.
class HVStreamResponseReader {
public:
    static constexpr size_t kMaxBodyLength = HVStreamMessageReader::kMaxTextLength;
    static constexpr size_t kMaxLineLength = 1024;

    struct Event {
        enum class Kind { Response, Message, Error };
        Kind kind;
        std::shared_ptr<const HTTPMessage> response;  // Response: the head
        Value message;                                // Message: one JSON text, object or array
        std::string error;                            // Error: what was wrong
    };

    // Feeds bytes read from the connection; returns what they completed.
    std::vector<Event> append(const uint8_t* bytes, size_t length);
    // The connection has ended: a close-delimited body is complete, anything
    // else cut short is an error.
    std::vector<Event> finish();
    // For a new connection.
    void reset();

    bool failed() const { return stage_ == Stage::Failed; }
    // Between responses, nothing of the next one read yet.
    bool expectingResponse() const { return stage_ == Stage::Head && !head_; }
    // The current response uses chunked transfer coding.
    bool isChunked() const { return chunked_; }
    // Bytes held: a response head being read, an unfinished message.
    size_t bufferedBytes() const;

private:
    enum class Stage { Head, ChunkSize, ChunkData, ChunkEnd, Trailer, Body, BodyToEnd, Failed };

    size_t step(const uint8_t* bytes, size_t length, std::vector<Event>& events);
    size_t readHead(const uint8_t* bytes, size_t length, std::vector<Event>& events);
    void startBody(std::vector<Event>& events);
    size_t readLine(const uint8_t* bytes, size_t length, std::vector<Event>& events);
    void lineComplete(std::vector<Event>& events);
    void chunkSizeLine(std::vector<Event>& events);
    size_t readChunkEnd(const uint8_t* bytes, size_t length, std::vector<Event>& events);
    size_t readBody(const uint8_t* bytes, size_t length, std::vector<Event>& events);
    void bodyComplete();
    void messages(const uint8_t* bytes, size_t length, std::vector<Event>& events);
    void fail(std::string error, std::vector<Event>& events);

    Stage stage_ = Stage::Head;
    std::unique_ptr<HTTPMessage> head_;
    bool chunked_ = false;
    bool skipBody_ = false;
    uint64_t remaining_ = 0;  // of the chunk or the body
    std::string line_;        // a chunk size or trailer line being read
    size_t trailerLength_ = 0;
    HVStreamMessageReader reader_;
};

}  // namespace hv
