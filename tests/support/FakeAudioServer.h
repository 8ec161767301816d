#pragma once

#include <condition_variable>
#include <cstddef>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace hv::test {

// How the fake audio server answers the next request.
struct AudioReply {
    int status = 200;
    std::string reason = "OK";
    // Written in place of the status line and fields when not empty (the
    // whole header, up to and including its blank line).
    std::string headerForm;
    std::string body;
    // The body goes out in writes of this many bytes (0: in one write).
    size_t writeSize = 0;
    // After this many body bytes the connection closes.
    std::optional<size_t> closeAfter;
    // After this many body bytes the server sends nothing more until
    // resume() (or until it goes).
    std::optional<size_t> stallAfter;
};

// An HTTP audio server on 127.0.0.1 and an ephemeral port, on a thread of
// its own, answering one connection at a time as its reply says; it keeps
// the bytes of every request it read.
class FakeAudioServer {
public:
    explicit FakeAudioServer(AudioReply reply = {});
    ~FakeAudioServer();
    FakeAudioServer(const FakeAudioServer&) = delete;
    FakeAudioServer& operator=(const FakeAudioServer&) = delete;

    int port() const { return port_; }
    void setReply(AudioReply reply);
    std::vector<std::string> requests() const;
    bool isStalled() const;
    void resume();
    // What its serving thread has spent of the processor so far: the
    // benchmarks leave the server's side out of the player's cost.
    double cpuSeconds() const;

private:
    void serve();
    void answer(int fd);
    bool sendAll(int fd, std::string_view bytes);
    bool waitWhileStalled();

    int listenFd_ = -1;
    int wakeFd_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable resumed_;
    std::shared_ptr<const AudioReply> reply_;
    std::vector<std::string> requests_;
    bool stalled_ = false;
    bool stopping_ = false;
    std::thread thread_;
    std::optional<clockid_t> threadClock_;
};

}  // namespace hv::test
