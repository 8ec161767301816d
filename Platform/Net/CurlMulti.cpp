/*
 * Drives curl's transfers from a run loop. curl says through onSocket which sockets to watch and
 * through onTimer when it wants to be woken; the watches and the timerfd all lead to act, which
 * lets curl work, gathers what has finished and then tells the clients. add and remove keep
 * clients_ in step with the handles curl holds, and a setup that failed is kept as text for add to
 * return.
 */
#include "CurlMulti.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "Platform/Foundation/Log.h"
#include "Platform/Net/CurlEasy.h"

namespace hv {

std::shared_ptr<CurlMulti> CurlMulti::forCurrentThread() {
    // The thread keeps only a weak reference, so the multi goes with its last owner and the next
    // call makes a new one.
    thread_local std::weak_ptr<CurlMulti> current;
    if (auto multi = current.lock()) return multi;
    std::shared_ptr<CurlMulti> multi(new CurlMulti());
    current = multi;
    return multi;
}

CurlMulti::CurlMulti() : loop_(RunLoop::current()) {
    CurlEasy::initialiseLibrary();
    multi_ = curl_multi_init();
    if (!multi_) {
        setupFailure_ = "curl could not make a multi handle";
        return;
    }
    timer_.reset(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC));
    if (!timer_) {
        setupFailure_ = std::string("no timer for curl: ") + std::strerror(errno);
        return;
    }
    // The chain stops at the first refusal, so setupFailure_ names that option and the timer stays
    // unwatched.
    bool ready = setOption(CURLMOPT_SOCKETFUNCTION, "CURLMOPT_SOCKETFUNCTION", &CurlMulti::onSocket) &&
                 setOption(CURLMOPT_SOCKETDATA, "CURLMOPT_SOCKETDATA", this) &&
                 setOption(CURLMOPT_TIMERFUNCTION, "CURLMOPT_TIMERFUNCTION", &CurlMulti::onTimer) &&
                 setOption(CURLMOPT_TIMERDATA, "CURLMOPT_TIMERDATA", this);
    if (ready) watchTimer();
}

CurlMulti::~CurlMulti() {
    if (!multi_) return;
    // Every client removed its handle before letting go of the multi; what
    // curl still holds are idle cached connections, and their sockets are
    // not watched any more once the watches are gone.
    timerWatch_.reset();
    sockets_.clear();
    // No callbacks while curl closes them. Should curl refuse, they would
    // still find the maps and the timer alive, so the refusal is only logged.
    if (!setOption(CURLMOPT_SOCKETFUNCTION, "CURLMOPT_SOCKETFUNCTION", nullptr) ||
        !setOption(CURLMOPT_TIMERFUNCTION, "CURLMOPT_TIMERFUNCTION", nullptr))
        HVLog("%s", setupFailure_.c_str());
    curl_multi_cleanup(multi_);
}

template <class Value>
bool CurlMulti::setOption(CURLMoption option, const char* name, Value value) {
    CURLMcode result = curl_multi_setopt(multi_, option, value);
    if (result == CURLM_OK) return true;
    setupFailure_ = std::string("curl refused ") + name + ": " + curl_multi_strerror(result);
    return false;
}

void CurlMulti::watchTimer() {
    timerWatch_ = std::make_unique<FdWatch>(
        timer_.get(), POLLIN,
        [this](short) {
            uint64_t expirations;
            // The read also clears the expiry, without which the descriptor would stay readable.
            // It brings nothing when onTimer has set the timer anew since the wake-up; the timer
            // is non-blocking, so the loop does not stall, and curl is left alone.
            if (read(timer_.get(), &expirations, sizeof expirations) != sizeof expirations) return;
            act(CURL_SOCKET_TIMEOUT, 0);
        },
        loop_);
}

std::string CurlMulti::add(CURL* easy, std::weak_ptr<Client> client) {
    if (!setupFailure_.empty()) return setupFailure_;
    // curl may call onTimer from in here, but that only sets the timer. The client can therefore
    // be registered afterwards: it is not looked up before act runs.
    CURLMcode result = curl_multi_add_handle(multi_, easy);
    if (result != CURLM_OK) return std::string("curl refused the transfer: ") + curl_multi_strerror(result);
    clients_[easy] = std::move(client);
    return "";
}

void CurlMulti::remove(CURL* easy) {
    // act takes a finished handle out before its client hears of it, so a client that then removes
    // it as well ends here.
    if (clients_.erase(easy) == 0) return;
    curl_multi_remove_handle(multi_, easy);
}

int CurlMulti::onSocket(CURL*, curl_socket_t socket, int what, void* self, void*) {
    auto* multi = static_cast<CurlMulti*>(self);
    if (what == CURL_POLL_REMOVE) {
        multi->sockets_.erase(socket);
        return 0;
    }
    short events = 0;
    if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) events |= POLLIN;
    if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) events |= POLLOUT;
    // A socket seen for the first time gets an empty entry here, and the empty pointer is what
    // tells it from one whose watch only needs other events.
    auto& watch = multi->sockets_[socket];
    if (watch) {
        watch->setEvents(events);
        return 0;
    }
    watch = std::make_unique<FdWatch>(
        socket, events,
        [multi, socket](short revents) {
            int flags = 0;
            // A hang-up counts as readable, so that curl reads on and meets the end of the
            // connection itself: POLLIN with POLLHUP gives just CURL_CSELECT_IN.
            if (revents & (POLLIN | POLLHUP)) flags |= CURL_CSELECT_IN;
            if (revents & POLLOUT) flags |= CURL_CSELECT_OUT;
            if (revents & (POLLERR | POLLNVAL)) flags |= CURL_CSELECT_ERR;
            multi->act(socket, flags);
        },
        multi->loop_);
    return 0;
}

int CurlMulti::onTimer(CURLM*, long timeoutMs, void* self) {
    auto* multi = static_cast<CurlMulti*>(self);
    // The interval stays zero, so the timer fires once per request. A negative timeout, curl's way
    // of dropping its timer, passes both branches and leaves the whole spec zero, which disarms
    // it.
    itimerspec spec = {};
    if (timeoutMs == 0) {
        spec.it_value.tv_nsec = 1;  // as soon as possible; all zero would disarm
    } else if (timeoutMs > 0) {
        spec.it_value.tv_sec = timeoutMs / 1000;
        // 1500 ms becomes 1 s and 500,000,000 ns; the nanoseconds must stay below a full second or
        // the call fails.
        spec.it_value.tv_nsec = (timeoutMs % 1000) * 1000000L;
    }
    timerfd_settime(multi->timer_.get(), 0, &spec, nullptr);
    return 0;
}

void CurlMulti::act(curl_socket_t socket, int flags) {
    // A client may let go of the multi while it hears about its transfer.
    auto keep = shared_from_this();
    int running = 0;
    curl_multi_socket_action(multi_, socket, flags, &running);

    // Results are copied out first, because a message from curl does not outlive the removal of
    // its handle below.
    std::map<CURL*, CURLcode> finished;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued))
        if (message->msg == CURLMSG_DONE) finished[message->easy_handle] = message->data.result;

    // Collected before anyone is told, since telling may add or remove transfers.
    struct Update {
        CURL* easy;
        std::weak_ptr<Client> client;
        std::optional<CURLcode> result;
    };
    std::vector<Update> updates;
    for (const auto& [easy, client] : clients_) {
        auto done = finished.find(easy);
        // Transfers that have not finished get an update too, with no result, since curl does not
        // say which of them moved on.
        updates.push_back({easy, client, done == finished.end() ? std::nullopt : std::optional(done->second)});
    }
    for (const auto& [easy, result] : finished) remove(easy);
    // The client is locked only when its turn comes, so one destroyed by an earlier client's
    // reaction is passed over.
    for (const auto& update : updates)
        if (auto client = update.client.lock()) client->curlTransferUpdated(update.easy, update.result);
}

}  // namespace hv
