/*
 * Answers requests on chosen paths with bodies far too long to read, or with single bytes sent on
 * demand. answer writes the head and, for a long body, gives the connection a source that cuts its
 * pieces from one shared filler. The connections are remembered weakly, so that release and
 * trickle can later reach those still alive.
 */
#include "tests/support/FakeLongReplies.h"

#include <algorithm>
#include <limits>

#include "tests/support/FakeHttpResponses.h"

namespace hv {

namespace {

constexpr const char* kChunkedHead =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";

// 64 KB of a JSON array's elements, the piece every long body is made of.
const std::string& filler() {
    // Built once: the 8-byte element goes in 8192 times, exactly 65536 bytes.
    static const std::string piece = [] {
        std::string text;
        while (text.size() < 65536) text += "\"hovra\",";
        return text;
    }();
    return piece;
}

uint64_t lengthOf(FakeLongBody body) {
    switch (body) {
    case FakeLongBody::EndlessChunked: break;
    case FakeLongBody::TenGigabyteLength: return 10ull * 1024 * 1024 * 1024;
    case FakeLongBody::HundredMegabytes: return 100ull * 1024 * 1024;
    }
    // The chunked body has no length of its own; the largest number stands in, so pieces stay
    // full-sized.
    return std::numeric_limits<uint64_t>::max();
}

}  // namespace

void FakeLongReplies::answerWithLongBody(const std::string& path, FakeLongBody body) { longBodies_[path] = body; }

void FakeLongReplies::answerTrickling(const std::string& path) { trickling_.insert(path); }

bool FakeLongReplies::answer(FakeHttpConnection& connection, const FakeHttpRequest& request) {
    if (trickling_.count(request.path)) {
        connection.write(kChunkedHead);
        trickles_.push_back(connection.weak_from_this());
        return true;
    }
    auto found = longBodies_.find(request.path);
    if (found == longBodies_.end()) return false;
    bool chunked = found->second == FakeLongBody::EndlessChunked;
    uint64_t length = lengthOf(found->second);
    connection.write(chunked ? std::string(kChunkedHead)
                             : "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                   std::to_string(length) + "\r\n\r\n");
    longBodyConnections_.push_back(connection.weak_from_this());
    // Counts this reply alone, behind a pointer so that the source can advance it and copies of
    // the source share it.
    auto handed = std::make_shared<uint64_t>(0);
    connection.streamFrom(
        [chunked, length, handed, hold = holdAfter_, sent = sent_]() -> std::optional<std::string> {
            // Tested only between pieces, so the stop falls on a piece's end: a hold of 100000
            // lets 131072 bytes out.
            if (*handed >= *hold) return std::nullopt;
            size_t size = size_t(std::min<uint64_t>(length - *handed, filler().size()));
            if (size == 0) return "";
            *handed += size;
            *sent += size;
            std::string piece = filler().substr(0, size);
            return chunked ? FakeHttpResponses::chunk(piece) : piece;
        });
    return true;
}

void FakeLongReplies::release() {
    *holdAfter_ = UINT64_MAX;
    // The hold is lifted before the connections resume, or their sources would hold back again at
    // once.
    std::erase_if(longBodyConnections_, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : longBodyConnections_)
        if (auto connection = weak.lock()) connection->resumeStream();
}

void FakeLongReplies::trickle() {
    std::erase_if(trickles_, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : trickles_) {
        if (auto connection = weak.lock(); connection && !connection->isClosed()) {
            // JSON allows a space before a value. It counts as one byte, without its chunk
            // framing.
            connection->write(FakeHttpResponses::chunk(" "));
            ++*sent_;
        }
    }
}

}  // namespace hv
