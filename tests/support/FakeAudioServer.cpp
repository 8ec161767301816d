/*
 * Serves scripted HTTP audio replies from one background thread, giving tests exact control over
 * pauses and cut-offs. The thread accepts a connection, reads up to the blank line that ends the
 * header, records the request, sends the current reply and closes. Calls from the test and the
 * thread share the reply, the request list and the stall flag under one mutex. The thread can be
 * blocked in a poll or in a stall, so shutdown signals both an eventfd and a condition variable.
 */
#include "FakeAudioServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

namespace hv::test {

FakeAudioServer::FakeAudioServer(AudioReply reply) : reply_(std::make_shared<const AudioReply>(std::move(reply))) {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Connections wait here while an earlier one is answered: a player that
    // replaces its stream many times in a row must find room, as a real
    // server that answers them all at once has (a full queue drops the
    // connect, which the player then takes for an unreachable server).
    listen(listenFd_, SOMAXCONN);
    // The port was left at 0 for bind, so the kernel picked one; it can be read back only after
    // bind.
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { serve(); });
    clockid_t clock;
    if (pthread_getcpuclockid(thread_.native_handle(), &clock) == 0) threadClock_ = clock;
}

FakeAudioServer::~FakeAudioServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        resumed_.notify_all();
    }
    // The eventfd is not read anywhere, so it stays readable: one write ends the poll in answer()
    // and then the one in serve() too. A stalled thread waits on the condition variable instead,
    // hence the notify above.
    uint64_t one = 1;
    if (write(wakeFd_, &one, sizeof one) < 0) return;
    thread_.join();
    close(listenFd_);
    close(wakeFd_);
}

void FakeAudioServer::setReply(AudioReply reply) {
    auto shared = std::make_shared<const AudioReply>(std::move(reply));
    std::lock_guard lock(mutex_);
    reply_ = std::move(shared);
}

std::vector<std::string> FakeAudioServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool FakeAudioServer::isStalled() const {
    std::lock_guard lock(mutex_);
    return stalled_;
}

void FakeAudioServer::resume() {
    std::lock_guard lock(mutex_);
    // Ends only a stall already under way; a call made before the stall point is reached has no
    // later effect.
    stalled_ = false;
    resumed_.notify_all();
}

double FakeAudioServer::cpuSeconds() const {
    timespec spent{};
    if (!threadClock_ || clock_gettime(*threadClock_, &spent) != 0) return 0;
    return double(spent.tv_sec) + double(spent.tv_nsec) / 1e9;
}

void FakeAudioServer::serve() {
    while (true) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN)) return;
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        answer(fd);
        close(fd);
    }
}

void FakeAudioServer::answer(int fd) {
    std::string request;
    char chunk[512];
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN)) return;
        long got = recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) return;
        request.append(chunk, size_t(got));
    }
    // Shared, not copied: the body goes out from the one buffer it is in.
    std::shared_ptr<const AudioReply> shared;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        // An answer under way keeps the reply it took here, so setReply() changes only what later
        // requests get.
        shared = reply_;
    }
    const AudioReply& reply = *shared;
    std::string header = reply.headerForm;
    if (header.empty()) {
        header = "HTTP/1.0 " + std::to_string(reply.status) + " " + reply.reason +
                 "\r\nContent-Type: audio/x-pcm\r\nServer: fake\r\n\r\n";
    }
    if (!sendAll(fd, header)) return;
    size_t end = std::min(reply.body.size(), reply.closeAfter.value_or(reply.body.size()));
    size_t step = reply.writeSize ? reply.writeSize : end;
    for (size_t sent = 0; sent < end;) {
        if (reply.stallAfter && sent == *reply.stallAfter) {
            {
                std::lock_guard lock(mutex_);
                stalled_ = true;
            }
            if (!waitWhileStalled()) return;
        }
        size_t length = std::min(step, end - sent);
        // Makes one write end exactly on the stall point, which the equality test above relies on.
        // With writeSize 1000 and stallAfter 1500 the writes are 1000 and 500, then the stall,
        // then 1000 again.
        if (reply.stallAfter && sent < *reply.stallAfter) length = std::min(length, *reply.stallAfter - sent);
        if (!sendAll(fd, std::string_view(reply.body).substr(sent, length))) return;
        sent += length;
    }
    // The loop is over before it can stall at or past the last byte sent. With a 100-byte body and
    // stallAfter 100, all 100 bytes go out and the connection is then held open until resume().
    if (reply.stallAfter && *reply.stallAfter >= end) {
        {
            std::lock_guard lock(mutex_);
            stalled_ = true;
        }
        waitWhileStalled();
    }
}

bool FakeAudioServer::waitWhileStalled() {
    std::unique_lock lock(mutex_);
    resumed_.wait(lock, [this] { return !stalled_ || stopping_; });
    return !stopping_;
}

bool FakeAudioServer::sendAll(int fd, std::string_view bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        long n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

}  // namespace hv::test
