#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/server/HVRequestSelectors.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Net/URLConnectionDelegate.h"
#include "Platform/Net/URLRequest.h"
#include "Platform/Net/URLResponse.h"

namespace hv {

class HVServer;
class HVPlayer;
class URLConnection;

// One JSON-RPC call to a music server ("slim.request" POSTed to the server's
// "jsonrpc.js"), and the life cycle every other request and loader inherits:
// call, the connection's callbacks, collect and cancel, the class-level heap
// and the answer to authentication challenges.
//
// The server, the player and the target are not owned. A request that is not
// persistent keeps itself alive in the class-level heap until it has
// delivered; a persistent one belongs to its maker and may be called again.
// A cancelled request calls nothing until it is called again. Main thread
// only (the connection calls back on the loop of the thread that called).
class HVJSONRPCRequest : public URLConnectionDelegate, public std::enable_shared_from_this<HVJSONRPCRequest> {
public:
    // The longest reply read: a command's reply over a big library is
    // several MB; a server that answers without end fails the exchange
    // ("[CONN] Connect error.") once it passes this.
    static constexpr uint64_t kLargestReply = 32 * 1024 * 1024;

    // command: JSON text, inserted as it stands, or any other value, written
    // as JSON. A request that is not persistent enters the heap.
    static std::shared_ptr<HVJSONRPCRequest> create(HVServer* server, HVPlayer* player, const Value& command,
                                                    bool persistent);
    // Not persistent: the heap owns it.
    static HVJSONRPCRequest* RequestWithServer(HVServer* server, HVPlayer* player, const Value& command);
    ~HVJSONRPCRequest() override;

    // The target is not retained; either selector may be empty.
    void setTarget(const void* target, HVResultSelector action, HVErrorSelector error);

    virtual void call();
    // Stops the exchange for good: nothing is called back until call.
    virtual void cancel();
    // The same exchange, synchronously: the reply bytes are kept (and copied
    // to body when given), nothing is called back. nullopt when it failed.
    std::optional<URLResponse> syncCall(std::vector<uint8_t>* body = nullptr);

    bool busy() const { return busy_; }
    virtual void setBusy(bool busy);
    const void* target() const { return target_; }
    HVServer* server() const { return server_; }
    HVPlayer* player() const { return player_; }
    const std::string& JSONString() const { return JSONString_; }

    // Cancels every request of the heap whose target is the given one; an
    // owner of requests calls it before it goes away.
    static void cancelGarbage(const void* target);
    // Cancels every request in the heap addressed to that server: a server
    // that goes away leaves no request pointing at it.
    static void cancelRequestsForServer(const HVServer* server);
    // Releases the requests of the heap whose exchange is not running; a
    // running one stays until it has delivered.
    static void collect_garbage();
    void addToHeap();
    static void addToHeap(std::shared_ptr<HVJSONRPCRequest> request);

    // The connection's callbacks.
    void didReceiveAuthenticationChallenge(URLConnection& connection,
                                           const std::shared_ptr<URLAuthenticationChallenge>& challenge) override;
    void didReceiveResponse(URLConnection& connection, const URLResponse& response) override;
    void didReceiveData(URLConnection& connection, const std::vector<uint8_t>& data) override;
    void didFinishLoading(URLConnection& connection) override;
    void didFailWithError(URLConnection& connection, const ErrorPtr& error) override;

protected:
    // For subclasses that fill the fields themselves.
    HVJSONRPCRequest(HVServer* server, HVPlayer* player, bool persistent);
    HVJSONRPCRequest(HVServer* server, HVPlayer* player, const Value& command, bool persistent);

    // The body's command: JSON text, inserted as it stands, or any other
    // value, written as JSON; the player is the request's.
    void setCommand(const Value& command);

    // Puts a newly made request that is not persistent into the heap.
    template <class Request>
    static std::shared_ptr<Request> enter(std::shared_ptr<Request> request) {
        if (!request->persist_) request->addToHeap();
        return request;
    }

    // The overridable steps, in the order an exchange runs them.
    virtual std::optional<std::vector<uint8_t>> constructBody();
    // nullopt when no URL can be made.
    virtual std::optional<URLRequest> constructRequest();
    virtual const char* HTTPMethod() const { return "POST"; }
    // The longest reply body this request can use.
    virtual uint64_t largestReply() const { return kLargestReply; }
    // Whether call runs evaluateConnectionError when no connection can be made.
    virtual bool evaluatesUnstartedCall() const { return true; }
    // Run before a connection error is reported.
    virtual void evaluateConnectionError();
    // The end of every exchange.
    virtual void collect();
    virtual void cleanup();
    virtual void connectionDidFinishLoading(URLConnection& connection);

    // The error selector is set and the request is not cancelled.
    bool reportsErrors() const { return errorAction_ && !cancelled_; }
    // The error selector with the text and the request.
    void reportError(const std::string& text);
    // A page of a list the loaders cannot use (listPageFault): told in the
    // log and to the error selector as "[LIST] ...", which ends a list's load.
    void refuseListPage(const std::string& fault);
    // The reply received, as text (nil when it is not UTF-8); releases the buffer.
    Value takeReplyText();
    // constructBody and constructRequest with the method and the body set.
    std::optional<URLRequest> preparedRequest();
    // The server, while it is there (main thread): a request made later
    // than its server, as a load queued before it went, finds none.
    HVServer* liveServer() const { return serverLife_.expired() ? nullptr : server_; }

    HVServer* server_;
    // Tells whether the server is still there when the request goes away late
    // (a request outlives its exchange until the end of a run-loop turn).
    std::weak_ptr<HVServer> serverLife_;
    HVPlayer* player_;
    std::shared_ptr<URLConnection> connection_;
    std::optional<std::vector<uint8_t>> replyBody_;
    std::string JSONString_;
    bool persist_;
    bool busy_ = false;
    const void* target_ = nullptr;
    HVResultSelector action_;
    HVErrorSelector errorAction_;
    bool cancelled_ = false;
};

}  // namespace hv
