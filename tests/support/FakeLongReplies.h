#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/FakeHttpConnection.h"
#include "tests/support/FakeHttpRequestReader.h"

namespace hv {

// The long bodies a server may send.
enum class FakeLongBody {
    EndlessChunked,     // chunks without end
    TenGigabyteLength,  // "Content-Length: 10737418240", then its bytes
    HundredMegabytes,   // a whole body of 100 MB, its length announced
};

// Replies no client should read to their end, for the bounds clients put on
// what they read and how long they wait: long bodies made as the client
// reads them (so the fake holds no more than a piece), which may hold back
// part-way until released, and replies that trickle one byte each time they
// are told. A fake server owns it and uses it on its thread; bodyBytesSent
// may be read from any thread.
class FakeLongReplies {
public:
    // Every request on the path, whatever its method.
    void answerWithLongBody(const std::string& path, FakeLongBody body);
    // Every request on the path gets a chunked reply's head, then nothing
    // until trickle.
    void answerTrickling(const std::string& path);

    // Each long body stops after this many bytes of its own until release.
    void holdLongBodiesAfter(uint64_t bytes) { *holdAfter_ = bytes; }
    void release();

    // True when the request was on one of the paths and is answered so.
    bool answer(FakeHttpConnection& connection, const FakeHttpRequest& request);
    // One more byte on each trickling reply still open.
    void trickle();
    // Body bytes handed to the connections so far.
    uint64_t bodyBytesSent() const { return sent_->load(); }

private:
    std::map<std::string, FakeLongBody> longBodies_;
    std::set<std::string> trickling_;
    std::vector<std::weak_ptr<FakeHttpConnection>> trickles_;
    std::vector<std::weak_ptr<FakeHttpConnection>> longBodyConnections_;
    // Read by the body sources each time they are asked.
    std::shared_ptr<uint64_t> holdAfter_ = std::make_shared<uint64_t>(UINT64_MAX);
    // Shared with the body sources, which may outlive this object's use.
    std::shared_ptr<std::atomic<uint64_t>> sent_ = std::make_shared<std::atomic<uint64_t>>(0);
};

}  // namespace hv
