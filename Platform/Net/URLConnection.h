#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Net/URLAuthenticationChallenge.h"
#include "Platform/Net/URLConnectionDelegate.h"
#include "Platform/Net/URLCredential.h"
#include "Platform/Net/URLProtectionSpace.h"
#include "Platform/Net/URLRequest.h"
#include "Platform/Net/URLResponse.h"

namespace hv {

class CurlMulti;
class CurlRequestOptions;

// One asynchronous HTTP load (NSURLConnection) on libcurl, driven by the run
// loop of the thread that starts it; every delegate callback comes on that
// loop, and cancel and the challenge answers are called there too.
//
// Redirects are followed (asking willSendRequest), 401 and 407 challenges go
// to the delegate, the request's timeout interval (idle) and overall time-out
// are kept on hv::Clock, and a reply body longer than the request allows
// fails the load as soon as it is known, told in one log line, as an
// overall time-out is. A started connection keeps itself and its delegate
// alive until it has finished, failed or been cancelled, as the platform's
// run loop does.
// A credential that answered a challenge is stored in the shared credential
// storage, as the space's default and with its own persistence, once the
// server has accepted it. What servers accept and refuse goes to
// CredentialVerdicts: a request to a server that accepted a Basic credential
// carries it from the start, and a 401 to a request that carried one counts
// as a failure, told in the challenge's previousFailureCount.
class URLConnection : public std::enable_shared_from_this<URLConnection> {
public:
    // nullptr (no connection can be made) unless the URL is http or https
    // with a host. A null delegate hears nothing.
    static std::shared_ptr<URLConnection> create(const URLRequest& request,
                                                 std::shared_ptr<URLConnectionDelegate> delegate,
                                                 bool startImmediately = true);
    ~URLConnection();
    URLConnection(const URLConnection&) = delete;
    URLConnection& operator=(const URLConnection&) = delete;

    // Starts on the calling thread's run loop; only the first call counts.
    // Nothing is called back before start returns.
    void start();
    // Stops the load for good; the delegate hears nothing more, not even a
    // callback that was already due.
    void cancel();
    // How many connections started on the calling thread have not ended:
    // with none, everything they sent has been answered. Tests wait for it
    // before they say that nothing more was sent.
    static size_t unfinishedOnCurrentThread();

    const URLRequest& originalRequest() const { return originalRequest_; }
    // The request being sent now: the last redirect's.
    const URLRequest& currentRequest() const { return currentRequest_; }

    // Answers to the pending challenge (the challenge's sender). Answers to
    // any other challenge, or after the end, are ignored.
    // Retries the request with the credential (Basic: an "Authorization" or
    // "Proxy-Authorization" field; Digest: curl's own second round).
    void useCredential(const URLCredential& credential, const URLAuthenticationChallenge& challenge);
    // Delivers the 401/407 response and its body as the load's result.
    void continueWithoutCredentialForAuthenticationChallenge(const URLAuthenticationChallenge& challenge);
    // Fails the load with URLError::UserCancelledAuthentication.
    void cancelAuthenticationChallenge(const URLAuthenticationChallenge& challenge);
    // The proposed credential on a first challenge, else continue without.
    void performDefaultHandlingForAuthenticationChallenge(const URLAuthenticationChallenge& challenge);

    struct SynchronousResult {
        std::optional<URLResponse> response;  // none when the load failed
        std::vector<uint8_t> data;
        ErrorPtr error;  // nullptr on success
    };
    // Loads the request on a private thread and run loop while the caller's
    // thread waits (its own loop does not turn, so nothing of it runs in
    // between). Fails with URLError::TimedOut when the whole load takes
    // longer than timeout seconds of hv::Clock (0 or less: no limit beyond
    // the request's own interval). Challenges get the default handling.
    static SynchronousResult sendSynchronousRequest(const URLRequest& request, TimeInterval timeout);

private:
    class Leg;
    enum class State { NotStarted, Loading, AwaitingChallengeAnswer, Finished };
    enum class Interception { None, Redirect, Challenge };
    struct CredentialInUse {
        URLProtectionSpace space;
        URLCredential credential;
        bool stored;
    };

    URLConnection(const URLRequest& request, std::shared_ptr<URLConnectionDelegate> delegate);
    void beginLeg(const URLRequest& request);
    // The credential the request's server accepted before, unless the
    // request brings its own authorization.
    void adoptAcceptedCredential(const URLRequest& request);
    CurlRequestOptions optionsFor(const URLRequest& request) const;
    void failSoon(const ErrorPtr& error);
    void restartIdleTimer();
    void armDeadline();
    void legUpdated();
    void examine(const URLResponse& response);
    void legFinished();
    void redirect(const URLResponse& response, std::vector<uint8_t> body);
    void challenge(const URLResponse& response, std::vector<uint8_t> body);
    void deliverWholeResponse(const URLResponse& response, const std::vector<uint8_t>& body);
    void finishLoading();
    void fail(const ErrorPtr& error);
    void end();
    bool isCurrent(const URLAuthenticationChallenge& challenge) const;

    URLRequest originalRequest_;
    URLRequest currentRequest_;
    std::shared_ptr<URLConnectionDelegate> delegate_;
    State state_ = State::NotStarted;
    std::shared_ptr<URLConnection> self_;
    RunLoop* loop_ = nullptr;
    std::shared_ptr<CurlMulti> multi_;
    std::shared_ptr<Leg> leg_;
    std::unique_ptr<Timer> idleTimer_;
    std::unique_ptr<Timer> deadline_;
    uint64_t lastBytesReceived_ = 0;

    // The response of the current leg as examined.
    int examinedSerial_ = 0;
    Interception interception_ = Interception::None;
    std::optional<URLRequest> redirectRequest_;
    std::optional<URLProtectionSpace> challengeSpace_;
    int redirectCount_ = 0;

    // The 401s and 407s to legs that carried a credential, by space.
    std::map<std::string, int> failuresBySpace_;
    std::optional<CredentialInUse> credential_;
    // The current leg sends credential_.
    bool legCarriesCredential_ = false;
    std::shared_ptr<URLAuthenticationChallenge> challenge_;
    std::optional<URLResponse> challengeResponse_;
    std::vector<uint8_t> challengeBody_;
};

}  // namespace hv
