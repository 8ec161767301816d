#include "HVJSONRPCRequest.h"

#include <algorithm>
#include <iterator>

#include "Classes/JSON/NSObject_ZBJSON.h"
#include "Classes/JSON/NSString_ZBJSON.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/appstate/PasswordPrompt.h"
#include "Platform/Foundation/DeferredRelease.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Utf8.h"
#include "Platform/Net/CredentialVerdicts.h"
#include "Platform/Net/URLConnection.h"

namespace hv {

namespace {

// Never released: requests still in it at exit must not outlive their
// servers' destruction by running their destructors late.
std::vector<std::shared_ptr<HVJSONRPCRequest>>& requestHeap() {
    static auto* heap = new std::vector<std::shared_ptr<HVJSONRPCRequest>>();
    return *heap;
}

void removeFromHeap(const HVJSONRPCRequest* request) {
    std::erase_if(requestHeap(), [request](const auto& entry) { return entry.get() == request; });
}

// The command's JSON text: a text is taken as JSON already, anything else is
// written, so that quotes in its words cannot end the string they are in.
std::string commandText(const Value& command) {
    if (command.isString()) return command.string();
    return JSONFragment(command).value_or("null");
}

}  // namespace

std::shared_ptr<HVJSONRPCRequest> HVJSONRPCRequest::create(HVServer* server, HVPlayer* player, const Value& command,
                                                           bool persistent) {
    return enter(std::shared_ptr<HVJSONRPCRequest>(new HVJSONRPCRequest(server, player, command, persistent)));
}

HVJSONRPCRequest* HVJSONRPCRequest::RequestWithServer(HVServer* server, HVPlayer* player, const Value& command) {
    return create(server, player, command, false).get();
}

HVJSONRPCRequest::HVJSONRPCRequest(HVServer* server, HVPlayer* player, bool persistent)
    : server_(server), serverLife_(server ? server->weak_from_this() : std::weak_ptr<HVServer>()),
      player_(player), persist_(persistent) {}

HVJSONRPCRequest::HVJSONRPCRequest(HVServer* server, HVPlayer* player, const Value& command, bool persistent)
    : HVJSONRPCRequest(server, player, persistent) {
    setCommand(command);
}

void HVJSONRPCRequest::setCommand(const Value& command) {
    // The player id is written as JSON too, for the same reason as the command.
    std::string playerID = JSONFragment(Value(player_ ? player_->playerID() : std::string())).value_or("\"\"");
    JSONString_ = "{\"id\":1,\"method\":\"slim.request\",\"params\":[" + playerID + "," + commandText(command) + "]}";
}

HVJSONRPCRequest::~HVJSONRPCRequest() {
    cancelled_ = true;
    if (connection_) connection_->cancel();
}

void HVJSONRPCRequest::setTarget(const void* target, HVResultSelector action, HVErrorSelector error) {
    target_ = target;
    action_ = std::move(action);
    errorAction_ = std::move(error);
}

void HVJSONRPCRequest::setBusy(bool busy) { busy_ = busy; }

// ---- the exchange ----

void HVJSONRPCRequest::call() {
    auto keep = shared_from_this();
    // A call while an exchange runs replaces it: two connections feeding one
    // reply buffer would mix their bytes.
    if (connection_) connection_->cancel();
    cleanup();
    cancelled_ = false;
    setBusy(true);
    if (std::optional<URLRequest> request = preparedRequest()) {
        replyBody_.emplace();
        connection_ = URLConnection::create(*request, keep);
    }
    if (connection_) return;
    if (evaluatesUnstartedCall()) evaluateConnectionError();
    if (reportsErrors()) reportError("[CONN] Cannot connect to server.");
    collect();
}

std::optional<URLResponse> HVJSONRPCRequest::syncCall(std::vector<uint8_t>* body) {
    std::optional<URLRequest> request = preparedRequest();
    if (!request) return std::nullopt;
    URLConnection::SynchronousResult result = URLConnection::sendSynchronousRequest(*request, 0);
    replyBody_ = std::move(result.data);
    if (body) *body = *replyBody_;
    return result.response;
}

std::optional<URLRequest> HVJSONRPCRequest::preparedRequest() {
    std::optional<std::vector<uint8_t>> body = constructBody();
    std::optional<URLRequest> request = constructRequest();
    if (!request) return std::nullopt;
    request->setHTTPMethod(HTTPMethod());
    request->setMaximumBodyLength(largestReply());
    if (body) request->setHTTPBody(std::move(*body));
    return request;
}

std::optional<std::vector<uint8_t>> HVJSONRPCRequest::constructBody() {
    return std::vector<uint8_t>(JSONString_.begin(), JSONString_.end());
}

std::optional<URLRequest> HVJSONRPCRequest::constructRequest() {
    if (!server_) return std::nullopt;
    return URLRequest(server_->url());
}

void HVJSONRPCRequest::cancel() {
    // The running connection may be all that holds this request.
    auto keep = weak_from_this().lock();
    if (connection_) connection_->cancel();
    if (!persist_) target_ = nullptr;
    cancelled_ = true;
    setBusy(false);
    collect();
}

void HVJSONRPCRequest::evaluateConnectionError() { HVServer::evaluateConnectionError(); }

void HVJSONRPCRequest::collect() {
    if (persist_) {
        cleanup();
        return;
    }
    // Alive to the end of this turn, so that the callback running now and
    // its callers can finish; a later collect only cleans up.
    DeferredRelease::onMainLoop().keep(weak_from_this().lock());
    removeFromHeap(this);
    persist_ = true;
}

void HVJSONRPCRequest::cleanup() {
    setBusy(false);
    replyBody_.reset();
    connection_.reset();
}

void HVJSONRPCRequest::reportError(const std::string& text) { errorAction_(text, this); }

void HVJSONRPCRequest::refuseListPage(const std::string& fault) {
    HVLog("List page refused: %s", fault.c_str());
    if (reportsErrors()) errorAction_("[LIST] The page is refused: " + fault + ".", nullptr);
}

Value HVJSONRPCRequest::takeReplyText() {
    std::vector<uint8_t> bytes = replyBody_ ? std::move(*replyBody_) : std::vector<uint8_t>();
    replyBody_.reset();
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!isValidUtf8(text)) return Value();
    return Value(text);
}

// ---- the heap ----

void HVJSONRPCRequest::addToHeap() { addToHeap(shared_from_this()); }

void HVJSONRPCRequest::addToHeap(std::shared_ptr<HVJSONRPCRequest> request) {
    if (!request) return;
    auto& heap = requestHeap();
    if (std::find(heap.begin(), heap.end(), request) == heap.end()) heap.push_back(std::move(request));
}

void HVJSONRPCRequest::cancelGarbage(const void* target) {
    std::vector<std::shared_ptr<HVJSONRPCRequest>> requests = requestHeap();
    for (const auto& request : requests)
        if (request->target() == target) request->cancel();
}

void HVJSONRPCRequest::cancelRequestsForServer(const HVServer* server) {
    std::vector<std::shared_ptr<HVJSONRPCRequest>> requests = requestHeap();
    for (const auto& request : requests)
        if (request->server() == server) request->cancel();
}

void HVJSONRPCRequest::collect_garbage() {
    // A running request stays: its connection keeps it alive anyway, and
    // only in the heap do cancelGarbage and cancelRequestsForServer stop it
    // before its target or server goes. The others are released outside the
    // heap, so that a request going away finds the heap whole.
    auto& heap = requestHeap();
    auto running = [](const std::shared_ptr<HVJSONRPCRequest>& request) { return request->connection_ != nullptr; };
    auto idle = std::stable_partition(heap.begin(), heap.end(), running);
    std::vector<std::shared_ptr<HVJSONRPCRequest>> released(std::make_move_iterator(idle),
                                                            std::make_move_iterator(heap.end()));
    heap.erase(idle, heap.end());
}

// ---- the connection's callbacks ----

void HVJSONRPCRequest::didReceiveResponse(URLConnection& connection, const URLResponse& response) {
    // Cancelling the connection lets go of its hold on this request.
    auto keep = shared_from_this();
    replyBody_.emplace();
    if (response.statusCode() == 200) return;
    connection.cancel();
    if (reportsErrors()) {
        evaluateConnectionError();
        reportError("[CONN] Connect error, code " + std::to_string(response.statusCode()) + ".");
    }
    collect();
}

void HVJSONRPCRequest::didReceiveData(URLConnection&, const std::vector<uint8_t>& data) {
    if (!replyBody_) replyBody_.emplace();
    replyBody_->insert(replyBody_->end(), data.begin(), data.end());
}

void HVJSONRPCRequest::didFinishLoading(URLConnection& connection) { connectionDidFinishLoading(connection); }

void HVJSONRPCRequest::didFailWithError(URLConnection&, const ErrorPtr&) {
    if (reportsErrors()) {
        evaluateConnectionError();
        reportError("[CONN] Connect error.");
    }
    collect();
}

void HVJSONRPCRequest::connectionDidFinishLoading(URLConnection&) {
    Value text = takeReplyText();
    Value reply = text ? JSONValue(text.str()) : Value();
    if (reply.isDictionary()) {
        Value error = reply["error"];
        // Without an error selector an error reply reaches the action.
        if (error && !error.isNull() && reportsErrors()) {
            reportError("[ERR]");
        } else if (action_ && !cancelled_) {
            action_(reply["result"], player_);
        }
    } else if (reportsErrors()) {
        reportError("[CONN] Unexpected response '" + text.description() + "'.");
    }
    collect();
}

// A stored server credential answers a first challenge, the proposed one a
// first or second; after that, or with nothing to try, the user is asked.
// A credential the server refused before is never tried again: only the
// user may give it anew. Without a prompt the challenge is cancelled and
// the exchange fails.
void HVJSONRPCRequest::didReceiveAuthenticationChallenge(
    URLConnection& connection, const std::shared_ptr<URLAuthenticationChallenge>& challenge) {
    int failures = challenge->previousFailureCount();
    const CredentialVerdicts& verdicts = CredentialVerdicts::shared();
    std::optional<URLCredential> credential = server_ ? server_->URLCredential() : std::nullopt;
    if (failures == 0 && verdicts.maySend(challenge->protectionSpace(), credential)) {
        connection.useCredential(*credential, *challenge);
        return;
    }
    if (server_) server_->setURLCredential(std::nullopt);
    credential = challenge->proposedCredential();
    if (failures <= 1 && verdicts.maySend(challenge->protectionSpace(), credential)) {
        if (server_) server_->setURLCredential(credential);
        connection.useCredential(*credential, *challenge);
        return;
    }
    if (server_) server_->setURLCredential(std::nullopt);
    if (PasswordPrompt* prompt = PasswordPrompt::show()) {
        prompt->setServer(server_ ? server_->weak_from_this() : std::weak_ptr<HVServer>(), challenge, credential);
        return;
    }
    connection.cancelAuthenticationChallenge(*challenge);
}

}  // namespace hv
