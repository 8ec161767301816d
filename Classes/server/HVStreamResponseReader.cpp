/*
 * Turns the bytes of a streaming connection into events with a state machine: append() calls
 * step() until the piece is used up, and stage_ picks the handler. Each handler returns how many
 * bytes it took, so one piece can end a chunk, hold the next size line and start another chunk.
 * Stage, partial line and partial text are kept between calls, so a piece may end anywhere. Body
 * bytes pass through messages() into reader_, and the texts they complete follow the Response
 * event of their head. bodyComplete() leads back to the next head, while fail() stops reading
 * until reset(), which finish() also runs.
 */
#include "HVStreamResponseReader.h"

#include <algorithm>
#include <utility>

#include "Platform/Foundation/TextScan.h"
#include "Platform/Net/HTTPHeaderFields.h"

namespace hv {

namespace {

// Bounds the trailer as a whole, 8 * 1024 = 8192 bytes, since the line limit alone would let
// endless short lines through.
constexpr size_t kMaxTrailerLength = 8 * HVStreamResponseReader::kMaxLineLength;

// Server bytes in a log line: short, and printable.
std::string quoted(std::string_view bytes) {
    std::string text = "'";
    for (char c : bytes.substr(0, 32)) text += (c >= 0x20 && c < 0x7F) ? c : '?';
    return text + (bytes.size() > 32 ? "...'" : "'");
}

// "chunked" as the last transfer coding.
bool isChunkedCoding(std::string_view value) {
    // In "gzip, chunked" the part after the last comma counts; "chunked, gzip" is not chunked
    // framing.
    size_t comma = value.rfind(',');
    std::string_view last = trimmedBlanks(comma == std::string_view::npos ? value : value.substr(comma + 1));
    return HTTPHeaderFields::namesEqual(last, "chunked");
}

// Every Content-Length field must name the same decimal number.
bool contentLength(const HTTPHeaderFields& fields, std::optional<uint64_t>& length) {
    for (const std::string& field : fields.values("Content-Length")) {
        std::string_view text = trimmedBlanks(field);
        // Eighteen digits stay below 10^18, which fits in 64 bits, so the sum below cannot
        // overflow.
        if (text.empty() || text.size() > 18) return false;
        uint64_t value = 0;
        for (char c : text) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + uint64_t(c - '0');
        }
        // Numbers are compared, not texts: "10" and "010" agree. Without such a field, length
        // stays empty and the answer is still true.
        if (length && *length != value) return false;
        length = value;
    }
    return true;
}

}  // namespace

std::vector<HVStreamResponseReader::Event> HVStreamResponseReader::append(const uint8_t* bytes, size_t length) {
    std::vector<Event> events;
    size_t offset = 0;
    while (offset < length && stage_ != Stage::Failed) offset += step(bytes + offset, length - offset, events);
    return events;
}

size_t HVStreamResponseReader::step(const uint8_t* bytes, size_t length, std::vector<Event>& events) {
    switch (stage_) {
    case Stage::Head: return readHead(bytes, length, events);
    case Stage::ChunkSize:
    case Stage::Trailer: return readLine(bytes, length, events);
    case Stage::ChunkData:
    case Stage::Body:
    case Stage::BodyToEnd: return readBody(bytes, length, events);
    case Stage::ChunkEnd: return readChunkEnd(bytes, length, events);
    case Stage::Failed: break;
    }
    return length;
}

// The bytes that follow the head in this piece are handed back (not
// consumed), so that the body is read by the same loop.
size_t HVStreamResponseReader::readHead(const uint8_t* bytes, size_t length, std::vector<Event>& events) {
    if (!head_) head_ = std::make_unique<HTTPMessage>(HTTPMessage::emptyResponse());
    if (!head_->appendBytes(bytes, length)) {
        fail("unreadable response head: " + head_->failureReason(), events);
        return length;
    }
    if (!head_->isHeaderComplete()) return length;
    // The head was incomplete before this piece, so what the message holds as body came from this
    // piece. With 100 bytes of which 30 follow the head, 70 are reported as taken.
    size_t rest = head_->body().size();
    head_->setBody({});
    startBody(events);
    return length - rest;
}

void HVStreamResponseReader::startBody(std::vector<Event>& events) {
    // Moving head_ out leaves it null, which expectingResponse() relies on once the body is done.
    std::shared_ptr<const HTTPMessage> head(std::move(head_));
    events.push_back({Event::Kind::Response, head, Value(), ""});
    int status = head->statusCode();
    // An error page (an authentication demand among them) carries no messages.
    skipBody_ = status < 200 || status >= 300;
    // These statuses have no body whatever their fields say; waiting for one would swallow the
    // next head.
    if ((status >= 100 && status < 200) || status == 204 || status == 304) return bodyComplete();
    // Transfer-Encoding is looked at first, so a Content-Length beside it is ignored.
    if (auto coding = head->valueForHeaderField("Transfer-Encoding")) {
        chunked_ = isChunkedCoding(*coding);
        stage_ = chunked_ ? Stage::ChunkSize : Stage::BodyToEnd;
        line_.clear();
        return;
    }
    std::optional<uint64_t> length;
    if (!contentLength(head->headerFields(), length)) return fail("unreadable Content-Length", events);
    if (!length) {
        stage_ = Stage::BodyToEnd;
        return;
    }
    // A skipped body may be longer, because its bytes are counted off and not kept.
    if (*length > kMaxBodyLength && !skipBody_)
        return fail("response body of " + std::to_string(*length) + " bytes is too large", events);
    remaining_ = *length;
    stage_ = Stage::Body;
    // An empty body ends here, since step() runs only when more bytes come; finish() would
    // otherwise report it as cut short.
    if (remaining_ == 0) bodyComplete();
}

size_t HVStreamResponseReader::readLine(const uint8_t* bytes, size_t length, std::vector<Event>& events) {
    const uint8_t* end = std::find(bytes, bytes + length, uint8_t('\n'));
    line_.append(reinterpret_cast<const char*>(bytes), size_t(end - bytes));
    // Checked before looking for the line's end, so a line that never ends fails too. The count
    // includes a CR.
    if (line_.size() > kMaxLineLength) {
        fail(stage_ == Stage::Trailer ? "trailer line too long" : "chunk size line too long", events);
        return length;
    }
    if (end == bytes + length) return length;
    lineComplete(events);
    return size_t(end - bytes) + 1;
}

void HVStreamResponseReader::lineComplete(std::vector<Event>& events) {
    // A line ended by LF alone is accepted as well.
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    if (stage_ == Stage::ChunkSize) return chunkSizeLine(events);
    trailerLength_ += line_.size() + 2;
    bool last = line_.empty();
    line_.clear();
    if (last) return bodyComplete();
    if (trailerLength_ > kMaxTrailerLength) fail("trailer too long", events);
}

// A size in hex between blanks, then maybe ";" and extensions, which are ignored.
void HVStreamResponseReader::chunkSizeLine(std::vector<Event>& events) {
    std::string_view line = line_;
    std::string_view digits = trimmedBlanks(line.substr(0, line.find(';')));
    size_t i = 0;
    uint64_t size = 0;
    for (; i < digits.size() && hexDigitValue(digits[i]) >= 0; ++i) {
        size = size * 16 + uint64_t(hexDigitValue(digits[i]));
        // Checking after each digit keeps size small before the next multiplication, so a long row
        // of digits cannot overflow. "1a" gives 1 * 16 + 10 = 26; "64000" is exactly 409600 and
        // passes, "64001" fails.
        if (size > kMaxBodyLength) return fail("chunk larger than " + std::to_string(kMaxBodyLength) + " bytes", events);
    }
    if (digits.empty() || i < digits.size()) return fail("unreadable chunk size line " + quoted(line), events);
    // digits and line are views into line_, so it is cleared only after their last use.
    line_.clear();
    if (size == 0) {
        trailerLength_ = 0;
        stage_ = Stage::Trailer;
        return;
    }
    remaining_ = size;
    stage_ = Stage::ChunkData;
}

size_t HVStreamResponseReader::readChunkEnd(const uint8_t* bytes, size_t length, std::vector<Event>& events) {
    (void)length;
    char c = char(bytes[0]);
    // CR and LF may come in different pieces; line_ holding "\r" records that the CR was seen, and
    // a second CR is an error.
    if (c == '\r' && line_.empty()) {
        line_ = "\r";
        return 1;
    }
    if (c != '\n') {
        fail("chunk data not followed by CR LF", events);
        return 1;
    }
    line_.clear();
    stage_ = Stage::ChunkSize;
    return 1;
}

size_t HVStreamResponseReader::readBody(const uint8_t* bytes, size_t length, std::vector<Event>& events) {
    // With 26 bytes remaining and 100 at hand, 26 are taken and the loop passes the other 74 to
    // the next stage.
    size_t count = stage_ == Stage::BodyToEnd ? length : size_t(std::min<uint64_t>(remaining_, length));
    messages(bytes, count, events);
    // Going on after a failure would reach bodyComplete(), which sets the stage to Head and so
    // undoes the failure.
    if (stage_ == Stage::BodyToEnd || stage_ == Stage::Failed) return count;
    remaining_ -= count;
    if (remaining_ > 0) return count;
    if (stage_ == Stage::ChunkData) {
        // A chunk of the stream carries whole texts: one still open at its
        // end is broken, and the next chunk starts afresh.
        if (!skipBody_) reader_.finish();
        // readChunkEnd() needs line_ empty to recognise the CR.
        line_.clear();
        stage_ = Stage::ChunkEnd;
    } else {
        bodyComplete();
    }
    return count;
}

void HVStreamResponseReader::bodyComplete() {
    // A text left open at the end of the body is dropped and logged by the reader, without an
    // Error event.
    if (!skipBody_) reader_.finish();
    stage_ = Stage::Head;
    chunked_ = skipBody_ = false;
    remaining_ = 0;
    line_.clear();
}

void HVStreamResponseReader::messages(const uint8_t* bytes, size_t length, std::vector<Event>& events) {
    if (skipBody_ || length == 0) return;
    std::vector<Value> values;
    bool readable = reader_.append(bytes, length, values);
    // Texts completed before the reader failed are still delivered, ahead of the error.
    for (Value& value : values) events.push_back({Event::Kind::Message, nullptr, std::move(value), ""});
    if (!readable) fail("message too long", events);
}

std::vector<HVStreamResponseReader::Event> HVStreamResponseReader::finish() {
    std::vector<Event> events;
    switch (stage_) {
    case Stage::Head:
        if (head_) fail("connection ended inside a response head", events);
        break;
    case Stage::BodyToEnd: bodyComplete(); break;
    case Stage::Body:
        // A skipped body cut short loses no messages, so it is no error.
        if (!skipBody_)
            fail("connection ended " + std::to_string(remaining_) + " bytes before the end of the body", events);
        break;
    case Stage::ChunkSize:
        // A stream may end between two chunks, but not inside a size line.
        if (!line_.empty()) fail("connection ended inside a chunk", events);
        break;
    case Stage::ChunkData:
    case Stage::ChunkEnd:
    case Stage::Trailer: fail("connection ended inside a chunk", events); break;
    case Stage::Failed: break;
    }
    // This clears a failure too, so afterwards failed() is false and the returned events are the
    // sole sign of an error found here.
    reset();
    return events;
}

// Partial data is dropped at once, but chunked_ and remaining_ keep their values until reset().
void HVStreamResponseReader::fail(std::string error, std::vector<Event>& events) {
    events.push_back({Event::Kind::Error, nullptr, Value(), std::move(error)});
    stage_ = Stage::Failed;
    head_.reset();
    line_.clear();
    reader_.reset();
}

void HVStreamResponseReader::reset() {
    stage_ = Stage::Head;
    head_.reset();
    chunked_ = skipBody_ = false;
    remaining_ = 0;
    line_.clear();
    trailerLength_ = 0;
    reader_.reset();
}

size_t HVStreamResponseReader::bufferedBytes() const { return line_.size() + reader_.bufferedBytes(); }

}  // namespace hv
