#pragma once

#include <curl/curl.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/FdWatch.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UniqueFd.h"

namespace hv {

// libcurl's multi interface on one thread's run loop: one FdWatch per socket
// curl names, and curl's own timer on a timerfd. That timer runs on real
// time, not hv::Clock: it paces curl's internal state machine (connect
// attempts, its housekeeping), which must keep moving while a test's manual
// clock stands still. Timeouts the system asks for are hv::Timers of the
// connections instead.
//
// One multi per thread, shared by the transfers running there and released
// with the last of them; used only on that thread.
class CurlMulti : public std::enable_shared_from_this<CurlMulti> {
public:
    // Told after every round of curl's work: that its transfer (the handle)
    // may have moved on, and its result once curl has finished it (the
    // handle is then already out of the multi).
    class Client {
    public:
        virtual ~Client() = default;
        virtual void curlTransferUpdated(CURL* easy, std::optional<CURLcode> result) = 0;
    };

    static std::shared_ptr<CurlMulti> forCurrentThread();
    ~CurlMulti();
    CurlMulti(const CurlMulti&) = delete;
    CurlMulti& operator=(const CurlMulti&) = delete;

    // Why the transfer could not start (curl refused it, or this multi could
    // not be set up); empty when it has.
    std::string add(CURL* easy, std::weak_ptr<Client> client);
    // Nothing happens for a handle that is not (or no longer) in the multi.
    void remove(CURL* easy);

private:
    CurlMulti();
    // False, with the refusal as the setup failure, when curl refuses the option.
    template <class Value>
    bool setOption(CURLMoption option, const char* name, Value value);
    void watchTimer();
    static int onSocket(CURL* easy, curl_socket_t socket, int what, void* self, void* socketData);
    static int onTimer(CURLM* multi, long timeoutMs, void* self);
    void act(curl_socket_t socket, int flags);

    CURLM* multi_;
    RunLoop& loop_;
    UniqueFd timer_;
    std::string setupFailure_;
    std::unique_ptr<FdWatch> timerWatch_;
    std::map<curl_socket_t, std::unique_ptr<FdWatch>> sockets_;
    std::map<CURL*, std::weak_ptr<Client>> clients_;
};

}  // namespace hv
