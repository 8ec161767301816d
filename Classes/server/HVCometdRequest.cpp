/*
 * Collects Bayeux messages into a batch, POSTs it as one JSON array and handles the direct replies
 * to that POST. The results of commands and subscriptions arrive separately on the server's
 * notification stream, so adding a message also registers a notifier there under the message's
 * response channel. The batch and its ids are kept in two parallel arrays, and a snapshot of the
 * posted ids is taken when the body is built, since the batch may be replaced while its POST runs.
 * Failures, cancels and refused messages use these ids to take the waiting notifiers off the
 * stream again. A target has to be set before messages are added, or no notifier is registered for
 * them.
 */
#include "HVCometdRequest.h"

#include "Classes/JSON/NSObject_ZBJSON.h"
#include "Classes/JSON/NSString_ZBJSON.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/values/SharedNames.h"
#include "Classes/appstate/DeviceIdentity.h"
#include "Platform/Foundation/Log.h"

namespace hv {

namespace {

// The command words of a message; nullopt for a query description without
// a "cmd" array. Each param becomes one "name:value" word, so a name or value
// holding quotes stays inside its word when the batch is written.
std::optional<Value> commandWords(const Value& command) {
    // A text is parsed as JSON, and any other value that is no dictionary passes as the words
    // themselves. For a dictionary, {"cmd": ["albums", 0, 100], "params": {"tags": "al"}} gives
    // ["albums", 0, 100, "tags:al"].
    if (command.isString()) return JSONFragmentValue(command.str());
    if (!command.isDictionary()) return command;
    Value cmd = arrayForKey(command, "cmd");
    if (!cmd) return std::nullopt;
    // The params are appended to a copy, so the caller's query can be used again without gathering
    // them twice.
    Value words = cmd.mutableCopy();
    HVCometdRequest::addParamWords(words, dictionaryForKey(command, "params"));
    return words;
}

const char* channelForKind(HVCometdRequest::Kind kind) {
    switch (kind) {
    case HVCometdRequest::KindCommand: return kRequestChannel;
    case HVCometdRequest::KindSubscription: return kSubscribeChannel;
    case HVCometdRequest::KindUnsubscription: return kUnsubscribeChannel;
    default: return "";
    }
}

}  // namespace

std::shared_ptr<HVCometdRequest> HVCometdRequest::create(HVServer* server, HVPlayer* player, bool persistent,
                                                         bool createInvalid) {
    // Without createInvalid the result is null unless the stream is subscribed, as replies to
    // commands could not be received; RequestWithServer() passes this null on to its caller.
    if (!canRequest(server) && !createInvalid) return nullptr;
    return enter(std::shared_ptr<HVCometdRequest>(new HVCometdRequest(server, player, persistent)));
}

bool HVCometdRequest::canRequest(HVServer* server) {
    HVNotificationStream* stream = server ? server->notificationStream() : nullptr;
    return stream && stream->sState() == HVNotificationStream::StateSubscribed;
}

HVCometdRequest* HVCometdRequest::RequestWithServer(HVServer* server, HVPlayer* player) {
    return create(server, player, false, false).get();
}

HVCometdRequest::HVCometdRequest(HVServer* server, HVPlayer* player, bool persistent)
    : HVJSONRPCRequest(server, player, persistent),
      cmds_(Value::arrayWithCapacity(5)),
      IDs_(Value::arrayWithCapacity(5)) {}

// Removes the notifiers that name this object as their target, as HVCometdLoader registers them;
// those addCommand() made for target_ stay.
HVCometdRequest::~HVCometdRequest() {
    if (HVNotificationStream* notifications = stream()) notifications->removeNotifiersForTarget(this);
}

HVNotificationStream* HVCometdRequest::stream() const {
    // The weak reference guards the plain server_ pointer: once the server is gone the pointer is
    // not followed. Callers must expect null.
    return server_ && !serverLife_.expired() ? server_->notificationStream() : nullptr;
}

const std::string& HVCometdRequest::userAgent() {
    static const std::string text = "Hovra/" + DeviceIdentity::bundleVersion();
    return text;
}

void HVCometdRequest::setTarget(const void* target, HVMessageSelector action, HVResultSelector feedback,
                                HVErrorSelector error) {
    target_ = target;
    messageAction_ = std::move(action);
    replyAction_ = std::move(feedback);
    errorAction_ = std::move(error);
}

// ---- the batch ----

std::string HVCometdRequest::responseChannel(Kind kind, const std::string& channel) const {
    // With client id "c1" and player "p1", the channel "/x" gives "/c1/x/p1", or "/c1/x" without a
    // player; an empty channel gives the request channel under "/c1". The channel must bring its
    // own leading slash, as none is added.
    if (*channelForKind(kind) == '\0') return "";
    std::string prefix = "/" + (server_ ? server_->clientId() : std::string());
    if (channel.empty()) return prefix + kRequestChannel;
    if (player_) return prefix + channel + "/" + player_->playerID();
    return prefix + channel;
}

int HVCometdRequest::addCommand(Kind kind, const Value& command, const std::string& channel) {
    std::optional<Value> words = commandWords(command);
    // Returns -1 with the batch untouched when the query has no "cmd" array.
    if (!words) return -1;
    Value request = Value::array({player_ ? player_->playerID() : std::string()});
    if (*words) request.addObject(*words);
    std::string response = responseChannel(kind, channel);
    int cmdID = appendMessage(kind, request, response);

    // A command's notifier is tied to its message id, since its result answers that one message.
    // Other kinds register under 0, so removals by message id do not name them.
    HVNotificationStream* notifications = stream();
    // The notifier belongs to the target and outlives this request: it goes
    // by id or by target, or when the target is gone.
    if (target_ && messageAction_ && notifications)
        notifications->addNotifierChannel(response, kind == KindCommand ? cmdID : 0, target_, messageAction_)
            .detach();
    return cmdID;
}

void HVCometdRequest::addParamWords(Value& words, const Value& params) {
    for (const Value& name : params.allKeys()) {
        // Null params are left out, not sent as the word "name:" with nothing useful behind it.
        Value value = nonNullObjextForKey(params, name);
        if (value) words.addObject(name.description() + ":" + value.description());
    }
}

// Needs server_, which hands out the id. Message and id are appended together: cmds_ and IDs_ must
// keep the same order and length, because removeCommandWithID() and recycleSingleRequest() use one
// index for both.
int HVCometdRequest::appendMessage(Kind kind, const Value& request, const std::string& response) {
    int cmdID = server_->newRequestID();
    Value data = Value::dictionary({{"request", request}, {"response", response}});
    // The server ends a subscription by the channel named under "unsubscribe".
    if (kind == KindUnsubscription) data.setObject(response, "unsubscribe");
    Value message = Value::dictionary({{"id", cmdID}, {"data", data}, {"channel", channelForKind(kind)}});
    // Bayeux wants the client on every message after the handshake.
    if (!server_->clientId().empty()) message.setObject(server_->clientId(), "clientId");
    cmds_.addObject(message);
    IDs_.addObject(cmdID);
    return cmdID;
}

int HVCometdRequest::addRequestWithJSONFragment(const Value& command) { return addCommand(KindCommand, command, ""); }

void HVCometdRequest::removeCommandWithID(int cmdID) {
    // An id that is not in the batch changes nothing, not even on the stream.
    size_t index = IDs_.indexOfObject(Value(cmdID));
    if (index == Value::npos) return;
    IDs_.removeObjectAtIndex(index);
    cmds_.removeObjectAtIndex(index);
    if (HVNotificationStream* notifications = stream()) notifications->removeNotifiersForID(cmdID);
}

// Gives the first message a fresh id for sending it again and returns that id, or -1 for an empty
// batch. Further messages keep theirs.
int HVCometdRequest::recycleSingleRequest() {
    if (cmds_.count() == 0) return -1;
    Value message = cmds_.objectAtIndex(0);
    int oldID = IDs_.objectAtIndex(0).intValue();
    int cmdID = server_->newRequestID();
    message.setObject(cmdID, "id");
    IDs_.replaceObjectAtIndex(0, cmdID);
    // A command's result is matched by its id: its notifier moves to the new one.
    HVNotificationStream* notifications = stream();
    if (notifications && message["channel"].stringValue() == channelForKind(KindCommand)) {
        notifications->removeNotifiersForID(oldID);
        if (target_ && messageAction_)
            notifications
                ->addNotifierChannel(message["data"]["response"].stringValue(), cmdID, target_, messageAction_)
                .detach();
    }
    return cmdID;
}

void HVCometdRequest::removeNotifiersOfIDs(const Value& ids) {
    HVNotificationStream* notifications = stream();
    if (!notifications) return;
    // 0 is skipped because subscriptions are registered under it.
    for (const Value& cmdID : ids.items())
        if (cmdID.intValue() != 0) notifications->removeNotifiersForID(cmdID.intValue());
}

// ---- the exchange ----

std::optional<std::vector<uint8_t>> HVCometdRequest::constructBody() {
    // The batch may change while its POST runs (a list loader makes its next
    // page): a failure of this POST concerns these ids.
    postedIDs_ = IDs_.copy();
    // Remembered because the server's client id may have changed by the time the reply asks for a
    // new handshake; the stream is then told which id was refused.
    postedClientId_ = cmds_.count() > 0 ? cmds_.objectAtIndex(0)["clientId"].stringValue() : std::string();
    std::optional<std::string> text = JSONRepresentation(cmds_);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

std::optional<URLRequest> HVCometdRequest::constructRequest() {
    if (!server_) return std::nullopt;
    URLRequest request(server_->cometURL());
    request.setValue("text/json", "Content-Type");
    request.setValue(userAgent(), "User-Agent");
    request.setValue(server_->language(), "Accept-Language");
    return request;
}

void HVCometdRequest::cancel() {
    // Both sets are needed: if message 7 was posted and the batch has since been replaced by
    // message 8, each may have a notifier waiting.
    removeNotifiersOfIDs(postedIDs_);
    removeNotifiersOfIDs(IDs_);
    if (HVNotificationStream* notifications = stream()) notifications->removeNotifiersForTarget(this);
    HVJSONRPCRequest::cancel();
}

// A batch whose POST failed leaves nothing waiting on the stream.
void HVCometdRequest::evaluateConnectionError() {
    HVJSONRPCRequest::evaluateConnectionError();
    // Only the posted ids: a page queued meanwhile keeps its notifier.
    removeNotifiersOfIDs(postedIDs_);
}

void HVCometdRequest::connectionDidFinishLoading(URLConnection&) {
    Value text = takeReplyText();
    // A reply may be one message or an array of them; array entries that are no dictionaries are
    // skipped, and an empty array counts as no error.
    Value reply = text ? JSONValue(text.str()) : Value();
    if (reply.isDictionary()) {
        processJSONDictionary(reply);
    } else if (reply.isArray()) {
        for (const Value& message : reply.items())
            if (message.isDictionary()) processJSONDictionary(message);
    } else {
        if (reportsErrors()) reportError("[CONN] Unexpected response '" + text.description() + "'.");
        removeNotifiersOfIDs(postedIDs_);
        HVLog("no JSON value!");
    }
    // Comes last because a loader's collect() may start the next page, whose body overwrites the
    // posted ids and client id used above.
    collect();
}

void HVCometdRequest::processJSONDictionary(const Value& message) {
    Value successful = message["successful"];
    // Only acknowledgements carry "successful"; other messages are ignored here.
    if (!successful.isNumber()) return;
    // Whoever sent it, the stream must shake hands again: every request
    // after this one would be refused the same way.
    if (HVNotificationStream* notifications = stream(); notifications && HVNotificationStream::asksForHandshake(message))
        notifications->handshakeAgain(postedClientId_, message["advice"]);
    Value error = message["error"];
    // Either sign is enough: {"successful": true, "error": "x"} counts as failed too.
    bool failed = (error && !error.isNull()) || !successful.boolValue();
    // Without an error selector a failed message falls through to the reply action, which then has
    // to look at "successful" itself.
    if (failed && errorAction_) {
        if (cancelled_) return;
        reportError("[SERVER] Server returned Error: " + nonNullObjextForKey(message, "error").description());
        // The server echoes the id as it was sent; a text of digits counts too.
        int cmdID = intForKey(message, "id");
        // A refused command gets no result, so its notifier would wait in vain; an id of 0 means
        // the message named none.
        HVNotificationStream* notifications = stream();
        if (cmdID != 0 && notifications) notifications->removeNotifiersForID(cmdID);
        return;
    }
    if (replyAction_ && !cancelled_) replyAction_(message, player_);
}

}  // namespace hv
