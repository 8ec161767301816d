/*
 * Drives one non-blocking socket from run loop events. Arriving bytes go to the reader and each
 * complete request to the handler, whose replies come back through write() or streamFrom(). Output
 * leaves through flush(), which also applies cuts, pauses, the byte limit and the final close.
 * Positions are absolute byte counts, and while the connection is open, queuedTotal_ less
 * writtenTotal_ is the size of pending_. A shared_ptr must own the object before open(), and
 * resumeIfDue() has to be called from outside to end a pause.
 */
#include "tests/support/FakeHttpConnection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace hv {

FakeHttpConnection::FakeHttpConnection(int fd, int serial, RequestHandler onRequest, CloseHandler onClose)
    : fd_(fd), serial_(serial), onRequest_(std::move(onRequest)), onClose_(std::move(onClose)) {}

FakeHttpConnection::~FakeHttpConnection() {
    // The watch goes before the descriptor, so the run loop is not left watching a closed one.
    // Unlike close(), this does not call onClose_.
    watch_.reset();
    if (fd_ >= 0) ::close(fd_);
}

void FakeHttpConnection::open() {
    // The handler holds the connection while it runs: a request handler may
    // close it and the server drop its last reference meanwhile.
    std::weak_ptr<FakeHttpConnection> weak = weak_from_this();
    watch_ = std::make_unique<FdWatch>(fd_, POLLIN, [weak](short revents) {
        if (auto self = weak.lock()) self->handleEvents(revents);
    });
}

void FakeHttpConnection::handleEvents(short revents) {
    if (revents & POLLOUT) flush();
    // flush() may have closed the connection, and then there is no descriptor left to read.
    if (isClosed()) return;
    if (revents & (POLLIN | POLLHUP | POLLERR)) readAvailable();
}

void FakeHttpConnection::readAvailable() {
    char chunk[65536];
    ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    // Zero means the peer has ended its side; like a real error it closes at once, and queued
    // bytes are dropped.
    if (got <= 0) {
        close();
        return;
    }
    reader_.append(std::string_view(chunk, size_t(got)));
    // One read can bring several requests. A handler may close the connection, which stops the
    // loop before the next one is cut out.
    while (!isClosed()) {
        FakeHttpRequest request;
        auto status = reader_.next(request);
        if (status == FakeHttpRequestReader::Status::NeedMore) break;
        if (status == FakeHttpRequestReader::Status::Malformed) {
            close();
            break;
        }
        request.connection = serial_;
        onRequest_(*this, request);
    }
    // The reader notes the wish when it returns NeedMore, so it is fetched after the loop. After a
    // close, write() does nothing.
    if (reader_.takeContinueRequest()) write("HTTP/1.1 100 Continue\r\n\r\n");
}

void FakeHttpConnection::write(std::string_view bytes) {
    if (isClosed() || bytes.empty()) return;
    pending_.append(bytes);
    queuedTotal_ += bytes.size();
    flush();
}

void FakeHttpConnection::streamFrom(BodySource source) {
    source_ = std::move(source);
    flush();
}

void FakeHttpConnection::refill() {
    std::optional<std::string> piece = source_();
    if (!piece) return;
    if (piece->empty()) {
        source_ = nullptr;
        closeWhenFlushed_ = true;
        return;
    }
    pending_.append(*piece);
    queuedTotal_ += piece->size();
}

void FakeHttpConnection::closeWhenFlushed() {
    closeWhenFlushed_ = true;
    flush();
}

void FakeHttpConnection::close() {
    if (isClosed()) return;
    watch_.reset();
    ::close(fd_);
    // Marked closed before the handler runs, so a close() or write() from inside it returns at
    // once and onClose_ is not called twice.
    fd_ = -1;
    pending_.clear();
    source_ = nullptr;
    resumeAt_.reset();
    if (onClose_) onClose_(*this);
}

void FakeHttpConnection::splitAt(const std::vector<size_t>& offsets, std::chrono::milliseconds pause) {
    // Counted from what is queued so far, so this must come before the write() it is to cut: with
    // 100 bytes queued, offsets 10 and 30 become positions 110 and 130.
    for (size_t offset : offsets)
        if (offset > 0) cuts_.insert(queuedTotal_ + offset);
    pause_ = pause;
}

void FakeHttpConnection::closeAfter(size_t bytes) {
    // Bytes already queued still go out first: with 100 queued in total, a value of 40 closes at
    // position 140.
    closeAt_ = queuedTotal_ + bytes;
    flush();
}

void FakeHttpConnection::resumeIfDue(RealTime now) {
    if (resumeAt_ && *resumeAt_ <= now) {
        resumeAt_.reset();
        flush();
    }
}

std::optional<FakeHttpConnection::RealTime> FakeHttpConnection::nextResume() const {
    return isClosed() ? std::nullopt : resumeAt_;
}

void FakeHttpConnection::flush() {
    while (!isClosed()) {
        if (closeAt_ && writtenTotal_ >= *closeAt_) {
            close();
            return;
        }
        if (pending_.empty() && source_) refill();
        if (pending_.empty()) break;
        if (resumeAt_) return;
        while (!cuts_.empty() && *cuts_.begin() <= writtenTotal_) cuts_.erase(cuts_.begin());
        // One send goes no further than the nearest stop: with 200 bytes queued, 50 written, a cut
        // at 110 and the close at 140, it offers 60.
        size_t limit = queuedTotal_;
        if (!cuts_.empty()) limit = std::min(limit, *cuts_.begin());
        if (closeAt_) limit = std::min(limit, *closeAt_);
        // Without MSG_NOSIGNAL, writing to a peer that has gone would raise SIGPIPE and could end
        // the process.
        ssize_t sent = ::send(fd_, pending_.data(), limit - writtenTotal_, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) break;
            close();
            return;
        }
        pending_.erase(0, size_t(sent));
        writtenTotal_ += size_t(sent);
        // A send may take less than offered, so the pause starts only once the cut itself is
        // reached.
        if (!cuts_.empty() && writtenTotal_ == *cuts_.begin()) {
            cuts_.erase(cuts_.begin());
            resumeAt_ = std::chrono::steady_clock::now() + pause_;
        }
    }
    if (!isClosed() && pending_.empty() && closeWhenFlushed_) {
        close();
        return;
    }
    updateWatch();
}

void FakeHttpConnection::updateWatch() {
    // POLLOUT is asked for only while bytes wait; an idle socket is nearly always writable and
    // would keep waking the loop.
    if (watch_) watch_->setEvents(short(POLLIN | (pending_.empty() || resumeAt_ ? 0 : POLLOUT)));
}

}  // namespace hv
