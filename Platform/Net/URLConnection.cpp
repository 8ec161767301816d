/*
 * Loads an HTTP or HTTPS request as a series of legs, each one curl transfer in the thread's
 * multi, and reports to a delegate. beginLeg starts a leg, curl's updates reach legUpdated, and
 * examine decides whether a response is delivered, followed as a redirect or held as a challenge;
 * legFinished acts on that choice once the transfer ends. Delegate calls may cancel the
 * connection, so the code checks state_ after them before going on. A started connection keeps
 * itself alive through self_ until end, which success, failure and cancel all pass through.
 */
#include "URLConnection.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <thread>

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/TextCase.h"
#include "Platform/Net/CredentialVerdicts.h"
#include "Platform/Net/CurlEasy.h"
#include "Platform/Net/CurlMulti.h"
#include "Platform/Net/CurlRequestOptions.h"
#include "Platform/Net/NetworkInterfaces.h"
#include "Platform/Net/URLCredentialStorage.h"
#include "Platform/Net/URLError.h"

namespace hv {

namespace {

// As many as the platform follows before it gives up.
constexpr int kMaxRedirects = 16;

// One count per thread: start adds to it and end takes away, so both must run on the same thread.
thread_local size_t unfinishedConnections = 0;

bool canLoad(const URL& url) { return (url.scheme() == "http" || url.scheme() == "https") && !url.host().empty(); }

bool sameServer(const URL& a, const URL& b) {
    return a.scheme() == b.scheme() && a.effectivePort() == b.effectivePort() && lowercased(a.host()) == lowercased(b.host());
}

// Only the URL's host is lowered here: the space's host has to be in lower case already, or
// nothing matches.
bool appliesTo(const URLProtectionSpace& space, const URL& url) {
    return space.protocol() == url.scheme() && space.port() == url.effectivePort() && space.host() == lowercased(url.host());
}

// For the log: a query may carry a token.
std::string withoutQuery(const URL& url) {
    std::string text = url.absoluteString();
    return logSafe(text.substr(0, text.find_first_of("?#")));
}

bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// The request a redirect asks for: the same one at the new place, except
// that 303 (and 301/302 after a POST) turn it into a GET without body, and
// credentials stay with the server they were meant for.
std::optional<URLRequest> redirectedRequest(const URLRequest& request, const URLResponse& response) {
    std::vector<std::string> locations = response.allHeaderFields().values("Location");
    if (locations.empty()) return std::nullopt;
    // Location may be relative, so it is resolved against the URL just requested.
    auto target = URL::create(locations.front(), request.url());
    if (!target) return std::nullopt;
    URLRequest next = request;
    next.setURL(*target);
    int status = response.statusCode();
    const std::string& method = request.HTTPMethod();
    // A 303 turns everything but HEAD into GET, while 301 and 302 change only POST. A PUT answered
    // with 302 is repeated as a PUT with its body, and 307 and 308 change nothing.
    bool becomesGet = status == 303 ? method != "HEAD" : (status == 301 || status == 302) && method == "POST";
    if (becomesGet) {
        next.setHTTPMethod("GET");
        next.setHTTPBody(std::vector<uint8_t>());
        next.removeHTTPHeaderField("Content-Type");
        next.removeHTTPHeaderField("Content-Length");
    }
    if (!sameServer(request.url(), *target)) next.removeHTTPHeaderField("Authorization");
    return next;
}

// Collects what an asynchronous load delivers, for the synchronous one.
class SynchronousCollector final : public URLConnectionDelegate {
public:
    void didReceiveResponse(URLConnection&, const URLResponse& response) override {
        result.response = response;
        // A new response starts the body afresh, so data of an earlier one is not mixed in.
        result.data.clear();
    }
    void didReceiveData(URLConnection&, const std::vector<uint8_t>& data) override {
        result.data.insert(result.data.end(), data.begin(), data.end());
    }
    void didFinishLoading(URLConnection&) override { done = true; }
    void didFailWithError(URLConnection&, const ErrorPtr& error) override { failWith(error); }
    void failWith(const ErrorPtr& error) {
        // Starts from an empty result, so a failed load hands back no partial response or body
        // beside its error.
        result = URLConnection::SynchronousResult();
        result.error = error;
        done = true;
    }

    URLConnection::SynchronousResult result;
    bool done = false;
};

}  // namespace

// One HTTP exchange of the connection: a curl transfer in the thread's multi.
class URLConnection::Leg final : public CurlMulti::Client {
public:
    Leg(std::weak_ptr<URLConnection> owner, std::shared_ptr<CurlMulti> multi, CurlRequestOptions options)
        : owner_(std::move(owner)), multi_(std::move(multi)), easy(std::move(options)) {}
    // The handle has to leave the multi before it is freed. This body runs before the member easy
    // is destroyed, which gives that order.
    ~Leg() override {
        if (easy.handle()) multi_->remove(easy.handle());
    }

    // Why the transfer could not start; empty when it has.
    std::string start(const std::shared_ptr<Leg>& self) {
        if (!easy.setupFailure().empty()) return easy.setupFailure();
        return multi_->add(easy.handle(), self);
    }

    // Called with finished empty for progress and with a code at the end. The result is stored
    // before the owner is told, because legUpdated reads it. The owner is held weakly, so a leg
    // does not prolong its connection's life.
    void curlTransferUpdated(CURL* handle, std::optional<CURLcode> finished) override {
        if (handle != easy.handle()) return;
        if (finished) result = finished;
        if (auto owner = owner_.lock()) owner->legUpdated();
    }

private:
    std::weak_ptr<URLConnection> owner_;
    std::shared_ptr<CurlMulti> multi_;

public:
    CurlEasy easy;
    std::optional<CURLcode> result;
};

std::shared_ptr<URLConnection> URLConnection::create(const URLRequest& request,
                                                     std::shared_ptr<URLConnectionDelegate> delegate,
                                                     bool startImmediately) {
    if (!canLoad(request.url())) return nullptr;
    // A delegate that does nothing stands in for a missing one, so the calls below need no null
    // check.
    if (!delegate) delegate = std::make_shared<URLConnectionDelegate>();
    std::shared_ptr<URLConnection> connection(new URLConnection(request, std::move(delegate)));
    // Start uses shared_from_this, which works only once a shared_ptr owns the object; hence here
    // and not in the constructor.
    if (startImmediately) connection->start();
    return connection;
}

URLConnection::URLConnection(const URLRequest& request, std::shared_ptr<URLConnectionDelegate> delegate)
    : originalRequest_(request), currentRequest_(request), delegate_(std::move(delegate)) {}

URLConnection::~URLConnection() = default;

void URLConnection::start() {
    if (state_ != State::NotStarted) return;
    ++unfinishedConnections;
    // Keeps the connection alive while it loads, even if its creator lets go of it; end breaks
    // this cycle.
    self_ = shared_from_this();
    loop_ = &RunLoop::current();
    multi_ = CurlMulti::forCurrentThread();
    armDeadline();
    beginLeg(originalRequest_);
}

// Ends without a word to the delegate. Cancelling an unstarted connection also finishes it, so a
// later start does nothing.
void URLConnection::cancel() {
    if (state_ == State::Finished) return;
    // end drops self_, which may be the last reference, so the object is held until this returns.
    auto keep = shared_from_this();
    end();
}

// Runs for the first request, after each followed redirect and after a credential is given. The
// serial and byte count are reset because they belong to one leg; the redirect and failure counts
// go on.
void URLConnection::beginLeg(const URLRequest& request) {
    currentRequest_ = request;
    state_ = State::Loading;
    examinedSerial_ = 0;
    interception_ = Interception::None;
    lastBytesReceived_ = 0;

    adoptAcceptedCredential(request);
    // Remembered for the verdict: examine and challenge take a reply as a judgment on the
    // credential only when this leg carried it.
    legCarriesCredential_ = credential_ && appliesTo(credential_->space, request.url());
    leg_ = std::make_shared<Leg>(weak_from_this(), multi_, optionsFor(request));
    const URL& url = request.url();
    // Asked before the leg starts, so a host that may not be looked up causes no transfer at all.
    if (!NetworkInterfaces::mayLookUp(url.host())) {
        HVLog("loopback only: not looking up %s", url.host().c_str());
        failSoon(URLError::make(URLError::CannotFindHost, url.absoluteString(), "loopback only"));
    } else if (std::string refused = leg_->start(leg_); !refused.empty()) {
        failSoon(URLError::make(URLError::Unknown, url.absoluteString(), refused));
    }
    // Dropped first because restartIdleTimer returns early when the new request has no timeout,
    // which would leave the previous leg's timer running.
    idleTimer_.reset();
    restartIdleTimer();
}

// A credential already in use for this server comes first, then the caller's own Authorization
// field, and only then one the server accepted before. The adopted one is marked as stored, so
// examine does not save it again.
void URLConnection::adoptAcceptedCredential(const URLRequest& request) {
    if (credential_ && appliesTo(credential_->space, request.url())) return;
    if (request.valueForHTTPHeaderField("Authorization")) return;
    if (std::optional<CredentialVerdicts::Accepted> accepted = CredentialVerdicts::shared().acceptedFor(request.url()))
        credential_ = CredentialInUse{accepted->space, accepted->credential, true};
}

// The request as curl sends it, with the credential in use for its server:
// Basic goes as a header field, Digest is left to curl's second round.
CurlRequestOptions URLConnection::optionsFor(const URLRequest& request) const {
    // A credential for another server stays out of the request, for instance after a redirect to a
    // different host.
    if (!credential_ || !appliesTo(credential_->space, request.url())) return CurlRequestOptions(request);
    const URLCredential& credential = credential_->credential;
    bool forProxy = credential_->space.isProxy();
    if (credential_->space.authenticationMethod() == URLProtectionSpace::AuthenticationMethod::HTTPDigest) {
        CurlRequestOptions options(request);
        options.setDigestCredential({credential.user(), credential.password(), forProxy});
        return options;
    }
    // The field is set on a copy. currentRequest_ stays without it, so a redirect built from that
    // request cannot carry the credential on to another server.
    URLRequest sent = request;
    sent.setValue(credential.basicAuthorization(), forProxy ? "Proxy-Authorization" : "Authorization");
    return CurlRequestOptions(sent);
}

// A failure found while starting a leg is told on the next turn: nothing is
// called back from inside start or a challenge answer.
void URLConnection::failSoon(const ErrorPtr& error) {
    std::weak_ptr<URLConnection> weak = weak_from_this();
    // Identifies the leg that failed: if the connection has been cancelled or has begun another
    // leg by the next turn, the error is dropped.
    std::weak_ptr<Leg> failedLeg = leg_;
    loop_->post([weak, failedLeg, error] {
        auto connection = weak.lock();
        if (connection && connection->state_ == State::Loading && connection->leg_ == failedLeg.lock())
            connection->fail(error);
    });
}

void URLConnection::restartIdleTimer() {
    TimeInterval interval = currentRequest_.timeoutInterval();
    if (interval <= 0) return;
    // A running timer only has its date moved, since this is called each time more bytes have come
    // in.
    if (idleTimer_ && idleTimer_->isValid()) {
        idleTimer_->setFireDate(Clock::shared().now() + interval);
        return;
    }
    idleTimer_ = std::make_unique<Timer>(
        interval, false,
        [this](Timer&) {
            // fail drops self_, so this reference keeps the connection whole until the delegate
            // has returned.
            auto keep = shared_from_this();
            fail(URLError::make(URLError::TimedOut, currentRequest_.url().absoluteString()));
        },
        *loop_);
}

// A trickle that restarts the idle timer for ever still ends here.
void URLConnection::armDeadline() {
    // Armed by start and again by useCredential, but not by beginLeg, so a chain of redirects
    // shares one limit. The interval is the original request's, whatever a delegate put into a
    // later one.
    TimeInterval interval = originalRequest_.overallTimeoutInterval();
    deadline_.reset();
    if (interval <= 0) return;
    deadline_ = std::make_unique<Timer>(
        interval, false,
        [this, interval](Timer&) {
            auto keep = shared_from_this();
            HVLog("%s took longer than %.0f s: the request fails", withoutQuery(currentRequest_.url()).c_str(), interval);
            fail(URLError::make(URLError::TimedOut, currentRequest_.url().absoluteString(), "no end within the time allowed"));
        },
        *loop_);
}

void URLConnection::legUpdated() {
    if (state_ != State::Loading) return;
    // The delegate may cancel or let go of the connection during the calls below; this keeps it
    // alive until the end of the method.
    auto keep = shared_from_this();
    CurlEasy& easy = leg_->easy;
    // Only new bytes count as progress: an update without any leaves the idle timer running.
    if (easy.bytesReceived() != lastBytesReceived_) {
        lastBytesReceived_ = easy.bytesReceived();
        restartIdleTimer();
    }
    // A body past the limit ends the load as a failure, whatever the head said.
    if (easy.bodyTooLong()) {
        // Until the transfer has reported its end there is nothing to do, and no more of the body
        // is delivered; legFinished then makes the error.
        if (leg_->result) legFinished();
        return;
    }
    // One leg can bring several response heads, as with Digest's second round. The serial makes
    // sure that each is examined once, however many updates follow it.
    if (easy.headersComplete() && easy.responseSerial() != examinedSerial_) {
        examinedSerial_ = easy.responseSerial();
        URLResponse response = easy.response();
        // Comes before the delegate hears anything, so that a followed redirect or a challenge is
        // held back from it.
        examine(response);
        if (interception_ == Interception::None) {
            delegate_->didReceiveResponse(*this, response);
            // After a cancel the leg has been released, so easy must not be touched again.
            if (state_ != State::Loading) return;
        }
    }
    // The body of a held-back response stays in easy until legFinished takes it whole.
    bool delivering = interception_ == Interception::None && easy.headersComplete() &&
                      easy.responseSerial() == examinedSerial_;
    if (delivering && !easy.body().empty()) {
        std::vector<uint8_t> data = easy.takeBody();
        delegate_->didReceiveData(*this, data);
        if (state_ != State::Loading) return;
    }
    // Has to come last: it can replace or release the leg that easy refers to.
    if (leg_->result) legFinished();
}

void URLConnection::examine(const URLResponse& response) {
    interception_ = Interception::None;
    redirectRequest_.reset();
    // Challenges are settled first. A 401 or 407 with no supported scheme gives no space and goes
    // on below as an ordinary response.
    challengeSpace_ = URLAuthenticationChallenge::protectionSpaceForResponse(response);
    if (challengeSpace_) {
        interception_ = Interception::Challenge;
        return;
    }
    int status = response.statusCode();
    // Any other status counts as acceptance, even 404 or a redirect, because the server got past
    // the credential. An unsupported 401 or 407 is not acceptance.
    if (legCarriesCredential_ && status != 401 && status != 407) {
        CredentialVerdicts::shared().accepted(credential_->space, credential_->credential);
        // Stored once, and only after it has worked; a wrong password never becomes the space's
        // default.
        if (!credential_->stored) {
            credential_->stored = true;
            URLCredentialStorage::shared().setDefaultCredential(credential_->credential, credential_->space);
        }
    }
    if (isRedirect(status)) {
        redirectRequest_ = redirectedRequest(currentRequest_, response);
        // Without a usable Location the interception stays None, and the 3xx response is delivered
        // like any other.
        if (redirectRequest_) interception_ = Interception::Redirect;
    }
}

void URLConnection::legFinished() {
    CURLcode result = *leg_->result;
    if (result != CURLE_OK) {
        if (leg_->easy.bodyTooLong())
            HVLog("The reply of %s is longer than %llu bytes: the request fails",
                  withoutQuery(currentRequest_.url()).c_str(),
                  static_cast<unsigned long long>(currentRequest_.maximumBodyLength()));
        fail(leg_->easy.errorFor(result));
        return;
    }
    // curl can report success though no complete response head arrived; there is nothing to
    // deliver then.
    if (!leg_->easy.headersComplete()) {
        fail(URLError::make(URLError::BadServerResponse, currentRequest_.url().absoluteString()));
        return;
    }
    switch (interception_) {
    // The delegate already has the response and its body from legUpdated; only the end is left to
    // tell.
    case Interception::None: finishLoading(); return;
    case Interception::Redirect: redirect(leg_->easy.response(), leg_->easy.takeBody()); return;
    case Interception::Challenge: challenge(leg_->easy.response(), leg_->easy.takeBody()); return;
    }
}

void URLConnection::redirect(const URLResponse& response, std::vector<uint8_t> body) {
    // Counted first and compared after: a count of 16 still goes on, 17 fails. The count spans all
    // legs, including those after a challenge.
    if (++redirectCount_ > kMaxRedirects) {
        fail(URLError::make(URLError::HTTPTooManyRedirects, currentRequest_.url().absoluteString()));
        return;
    }
    URLRequest proposed = *redirectRequest_;
    // The delegate may return the proposal, a changed request, or none. With none, the redirect
    // response itself is delivered as the result.
    std::optional<URLRequest> next = delegate_->willSendRequest(*this, proposed, response);
    if (state_ != State::Loading) return;
    if (!next) {
        deliverWholeResponse(response, body);
    } else if (!canLoad(next->url())) {
        fail(URLError::make(URLError::UnsupportedURL, next->url().absoluteString()));
    } else {
        beginLeg(*next);
    }
}

void URLConnection::challenge(const URLResponse& response, std::vector<uint8_t> body) {
    const URLProtectionSpace& space = *challengeSpace_;
    // Kept per space, so failures in one realm do not count against another. The reference lets
    // the increment below reach the map.
    int& failures = failuresBySpace_[space.key()];
    // Told before the delegate hears of it: whatever it answers, no request
    // made from now on sends that credential to the server.
    if (legCarriesCredential_ && credential_->space.isProxy() == space.isProxy()) {
        CredentialVerdicts::shared().refused(space, credential_->credential);
        ++failures;
    }
    std::optional<URLCredential> proposed;
    if (credential_ && credential_->space == space) {
        proposed = credential_->credential;
    } else {
        proposed = URLCredentialStorage::shared().defaultCredentialForProtectionSpace(space);
    }
    if (!proposed && !currentRequest_.url().user().empty())
        proposed = URLCredential(currentRequest_.url().user(), currentRequest_.url().password(),
                                 URLCredential::Persistence::ForSession);
    challenge_ = std::make_shared<URLAuthenticationChallenge>(space, proposed, failures, response, weak_from_this());
    // Kept with the body for the case that the challenge is answered without a credential; this
    // reply is then the result.
    challengeResponse_ = response;
    challengeBody_ = std::move(body);
    // Set before the delegate is called, because it may answer from inside that call and isCurrent
    // accepts answers only in this state.
    state_ = State::AwaitingChallengeAnswer;
    // The answer may wait for a person typing a password.
    idleTimer_.reset();
    deadline_.reset();
    // An answer given inside the call resets challenge_; this reference keeps the object valid
    // until the delegate returns.
    auto pending = challenge_;
    delegate_->didReceiveAuthenticationChallenge(*this, pending);
}

// Compares addresses, not contents. An answer to an earlier challenge, or a second answer to the
// same one, matches nothing and is ignored.
bool URLConnection::isCurrent(const URLAuthenticationChallenge& challenge) const {
    return state_ == State::AwaitingChallengeAnswer && challenge_.get() == &challenge;
}

void URLConnection::useCredential(const URLCredential& credential, const URLAuthenticationChallenge& challenge) {
    if (!isCurrent(challenge)) return;
    auto keep = shared_from_this();
    // The space is copied out before challenge_ is reset, since that may destroy the object the
    // parameter refers to. The false means not yet stored: examine saves the credential once it is
    // accepted.
    credential_ = CredentialInUse{challenge.protectionSpace(), credential, false};
    challenge_.reset();
    challengeResponse_.reset();
    challengeBody_.clear();
    // The challenge stopped the deadline, so the repeated request gets the full time again, not
    // what was left.
    armDeadline();
    beginLeg(currentRequest_);
}

void URLConnection::continueWithoutCredentialForAuthenticationChallenge(const URLAuthenticationChallenge& challenge) {
    if (!isCurrent(challenge)) return;
    auto keep = shared_from_this();
    // Taken into locals first, because end clears the members while the response is still being
    // delivered.
    URLResponse response = *challengeResponse_;
    std::vector<uint8_t> body = std::move(challengeBody_);
    challenge_.reset();
    challengeResponse_.reset();
    // deliverWholeResponse goes on only while the state is Loading, so the waiting state has to be
    // left before it is called.
    state_ = State::Loading;
    deliverWholeResponse(response, body);
}

void URLConnection::cancelAuthenticationChallenge(const URLAuthenticationChallenge& challenge) {
    if (!isCurrent(challenge)) return;
    auto keep = shared_from_this();
    fail(URLError::make(URLError::UserCancelledAuthentication, currentRequest_.url().absoluteString()));
}

void URLConnection::performDefaultHandlingForAuthenticationChallenge(const URLAuthenticationChallenge& challenge) {
    if (!isCurrent(challenge)) return;
    // A stored credential that already failed is not tried again.
    if (challenge.previousFailureCount() == 0 &&
        CredentialVerdicts::shared().maySend(challenge.protectionSpace(), challenge.proposedCredential())) {
        // maySend must have refused an empty proposal, since it is dereferenced here. A refusal
        // leads to the other branch, where the 401 or 407 reply becomes the result.
        useCredential(*challenge.proposedCredential(), challenge);
    } else {
        continueWithoutCredentialForAuthenticationChallenge(challenge);
    }
}

// Hands over a response that was held back, in the order a streamed one has: head, body if there
// is any, end.
void URLConnection::deliverWholeResponse(const URLResponse& response, const std::vector<uint8_t>& body) {
    delegate_->didReceiveResponse(*this, response);
    if (state_ != State::Loading) return;
    if (!body.empty()) {
        delegate_->didReceiveData(*this, body);
        if (state_ != State::Loading) return;
    }
    finishLoading();
}

void URLConnection::finishLoading() {
    // end clears delegate_, so a copy makes the last call. Ending first means that the delegate
    // sees a finished connection, and a cancel from inside the call does nothing.
    auto delegate = delegate_;
    end();
    delegate->didFinishLoading(*this);
}

void URLConnection::fail(const ErrorPtr& error) {
    auto delegate = delegate_;
    end();
    delegate->didFailWithError(*this, error);
}

size_t URLConnection::unfinishedOnCurrentThread() { return unfinishedConnections; }

// Callers need their own reference to the connection, and a copy of the delegate if they still
// mean to call it.
void URLConnection::end() {
    // Only a started, unfinished connection was counted; one cancelled before its start must not
    // lower the number.
    if (state_ != State::NotStarted && state_ != State::Finished) --unfinishedConnections;
    state_ = State::Finished;
    idleTimer_.reset();
    deadline_.reset();
    // Unless something else still holds the leg, this takes its transfer out of the multi, so curl
    // stops working on it.
    leg_.reset();
    multi_.reset();
    challenge_.reset();
    challengeResponse_.reset();
    challengeBody_.clear();
    delegate_.reset();
    // Callers hold their own reference while this one goes.
    self_.reset();
}

// The load runs on a thread of its own with its own run loop, so the caller's loop is not run
// while it waits and none of its timers or callbacks fire in between.
URLConnection::SynchronousResult URLConnection::sendSynchronousRequest(const URLRequest& request,
                                                                       TimeInterval timeout) {
    SynchronousResult result;
    // Capturing by reference is sound because join below keeps the locals in place until the
    // worker has ended.
    std::thread worker([&] {
        auto collector = std::make_shared<SynchronousCollector>();
        auto connection = create(request, collector);
        if (!connection) {
            result.error = URLError::make(URLError::UnsupportedURL, request.url().absoluteString());
            return;
        }
        RunLoop& loop = RunLoop::current();
        // Declared after the connection and the collector, so it is destroyed before them; its
        // callback refers to both.
        std::unique_ptr<Timer> limit;
        if (timeout > 0) {
            limit = std::make_unique<Timer>(
                timeout, false,
                [&](Timer&) {
                    // cancel tells the delegate nothing, so the collector is failed by hand;
                    // otherwise the loop below would wait for ever.
                    connection->cancel();
                    collector->failWith(URLError::make(URLError::TimedOut, request.url().absoluteString()));
                },
                loop);
        }
        while (!collector->done) loop.runOnce(std::numeric_limits<TimeInterval>::infinity());
        result = std::move(collector->result);
    });
    // The join also makes the worker's writes to result visible here, so no lock is needed.
    worker.join();
    return result;
}

}  // namespace hv
