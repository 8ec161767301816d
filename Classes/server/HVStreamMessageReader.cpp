#include "HVStreamMessageReader.h"

#include <algorithm>

#include "Classes/JSON/NSString_ZBJSON.h"
#include "Platform/Foundation/Log.h"

namespace hv {

namespace {

bool isJSONSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool startsText(char c) { return c == '[' || c == '{'; }

}  // namespace

bool HVStreamMessageReader::append(const uint8_t* bytes, size_t length, std::vector<Value>& values) {
    if (failed_) return false;
    buffer_.append(reinterpret_cast<const char*>(bytes), length);
    while (head_ < buffer_.size() && !failed_) {
        if (!inText_) {
            skipToText();
        } else if (!scanText(values)) {
            break;
        }
    }
    // Read bytes go in one move, not one text at a time.
    buffer_.erase(0, head_);
    head_ = 0;
    return !failed_;
}

// Leaves head_ at the start of a text, or past everything when none begins.
void HVStreamMessageReader::skipToText() {
    while (head_ < buffer_.size() && isJSONSpace(buffer_[head_])) ++head_;
    if (head_ == buffer_.size()) return;
    if (startsText(buffer_[head_])) {
        inText_ = true;
        inGarbage_ = false;
        scanned_ = depth_ = 0;
        inString_ = escaped_ = false;
        return;
    }
    if (!inGarbage_) HVLog("no JSON value!");
    inGarbage_ = true;
    size_t next = buffer_.find_first_of("[{", head_);
    head_ = next == std::string::npos ? buffer_.size() : next;
}

// Follows brackets outside strings until the text's outermost one closes.
// False when the bytes end first, or the text is too long to be one (the
// same however the bytes were cut).
bool HVStreamMessageReader::scanText(std::vector<Value>& values) {
    const char* text = buffer_.data() + head_;
    size_t available = std::min(buffer_.size() - head_, kMaxTextLength);
    for (size_t i = scanned_; i < available; ++i) {
        char c = text[i];
        if (inString_) {
            if (escaped_) {
                escaped_ = false;
            } else if (c == '\\') {
                escaped_ = true;
            } else if (c == '"') {
                inString_ = false;
            }
        } else if (c == '"') {
            inString_ = true;
        } else if (c == '[' || c == '{') {
            ++depth_;
        } else if ((c == ']' || c == '}') && --depth_ == 0) {
            deliver(i + 1, values);
            return true;
        }
    }
    scanned_ = available;
    if (buffer_.size() - head_ > kMaxTextLength) {
        HVLog("NotificationStream: message longer than %zu bytes, giving up on the stream", kMaxTextLength);
        failed_ = true;
        buffer_.clear();
        head_ = 0;
    }
    return false;
}

void HVStreamMessageReader::deliver(size_t length, std::vector<Value>& values) {
    Value value = JSONValue(std::string_view(buffer_).substr(head_, length));
    if (value) {
        values.push_back(std::move(value));
    } else {
        HVLog("no JSON value!");
    }
    head_ += length;
    inText_ = false;
}

bool HVStreamMessageReader::finish() {
    bool clean = !inText_ || failed_;
    if (!clean) HVLog("NotificationStream: unfinished message of %zu bytes dropped", bufferedBytes());
    reset();
    return clean;
}

void HVStreamMessageReader::reset() {
    buffer_.clear();
    head_ = scanned_ = depth_ = 0;
    inText_ = inString_ = escaped_ = inGarbage_ = failed_ = false;
}

}  // namespace hv
