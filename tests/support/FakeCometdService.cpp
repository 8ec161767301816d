/*
 * Plays the server side of a Bayeux (Cometd) conversation: it hands out client ids, answers
 * batches of messages and keeps each client's subscriptions. handleBatch() sends nothing itself;
 * it returns an outcome with replies, pushes and the ids of clients that connected, for the caller
 * to act on. Later messages go through deliver(), which writes to the client's open stream or
 * queues the text until attachStream() or takeWaiting() collects it. Commands are answered by the
 * command table, both for requests and when push() runs the matching subscriptions again.
 */
#include "tests/support/FakeCometdService.h"

#include "Classes/JSON/NSObject_ZBJSON.h"
#include "Classes/JSON/NSString_ZBJSON.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Crypto.h"
#include "tests/support/FakeHttpResponses.h"

namespace hv {

namespace {

Value timestamp() { return Value(FakeHttpResponses::httpDate(Clock::shared().date())); }

// Bayeux replies echo the message id when there is one.
void echoId(Value& reply, const Value& message) {
    Value id = message["id"];
    if (id) reply.setObject(id, "id");
}

// For a well-formed id that is not in the client table, such as one forgotten or disconnected. The
// advice tells the client to handshake again without delay. Unlike the other replies, this one
// does not echo the message id.
Value invalidClientId(const std::string& channel) {
    return Value::dictionary({{"successful", Value::boolean(false)},
                              {"channel", channel},
                              {"clientId", Value::null()},
                              {"advice", Value::dictionary({{"reconnect", "handshake"}, {"interval", 0}})},
                              {"timestamp", timestamp()},
                              {"error", "invalid clientId"}});
}

// For a message whose client id is absent, empty or not a string; it carries no advice to
// handshake again.
Value noClientId(const std::string& channel, const Value& message) {
    Value reply = Value::dictionary(
        {{"error", "No clientId found"}, {"successful", Value::boolean(false)}, {"channel", channel}});
    echoId(reply, message);
    return reply;
}

// For a message from a known client that is malformed or names an unknown channel; it carries the
// client id, which refusal() leaves out.
Value failure(const std::string& channel, const std::string& clientId, const Value& message, const char* error) {
    Value reply = Value::dictionary({{"channel", channel}, {"clientId", clientId}});
    echoId(reply, message);
    reply.setObject(Value::boolean(false), "successful");
    reply.setObject(error, "error");
    return reply;
}

// A request the server could not carry out, as captured: no client id.
Value refusal(const Value& message, const std::string& error) {
    Value reply = Value::dictionary({{"channel", "/slim/request"}});
    echoId(reply, message);
    reply.setObject(Value::boolean(false), "successful");
    reply.setObject(error, "error");
    return reply;
}

// The rfind from position 0 tests for a prefix only: "subscribe:30" counts, "unsubscribe:30" does
// not.
bool hasSubscribeWord(const Value& words) {
    for (const Value& word : words.items())
        if (word.isString() && word.string().rfind("subscribe:", 0) == 0) return true;
    return false;
}

// The "request" member of a /slim message: [player, [words...]].
bool readRequest(const Value& message, FakeCommand& command) {
    Value request = message["data"]["request"];
    // Checks the shape before anything is written, so the command keeps its words and player when
    // this returns false. Elements after the second are ignored.
    if (!request.isArray() || request.count() < 2 || !request.objectAtIndex(1).isArray()) return false;
    Value player = request.objectAtIndex(0);
    // A player that is neither text nor a number, such as null, becomes the empty id, so a request
    // for no player is still accepted.
    command.playerId = player.isString() || player.isNumber() ? player.stringValue() : std::string();
    command.words = request.objectAtIndex(1);
    return true;
}

}  // namespace

FakeCometdService::FakeCometdService(FakeCommandTable& commands, Writer writer)
    : commands_(commands), writer_(std::move(writer)) {}

Value FakeCometdService::dataMessage(const std::string& channel, const Value& id, const Value& data) {
    Value message = Value::dictionary({{"channel", channel}});
    // The id goes out as text here, while echoId() returns it in the type it was sent: a request
    // with id 7 is acknowledged with 7 and its data message carries "7".
    if (id) message.setObject(id.stringValue(), "id");
    message.setObject(Value::dictionary({{"priority", ""}}), "ext");
    message.setObject(data, "data");
    return message;
}

FakeCometdService::Outcome FakeCometdService::handleBatch(const Value& batch) {
    Outcome outcome;
    if (!batch.isArray()) {
        // The one case where a reply belongs to no message: the batch itself is of the wrong type,
        // so no channel or id can be given.
        outcome.replies.addObject(
            Value::dictionary({{"error", "bayeux message not an array"}, {"successful", Value::boolean(false)}}));
        return outcome;
    }
    for (const Value& message : batch.items()) {
        if (!message.isDictionary()) continue;
        Value reply = handleMessage(message, outcome);
        // An empty value means the message gets no reply. Replies follow the order of the
        // messages, but a handler may also add one of its own to the outcome first, as
        // slimRequest() does.
        if (reply) outcome.replies.addObject(reply);
    }
    return outcome;
}

Value FakeCometdService::handleMessage(const Value& message, Outcome& outcome) {
    std::string channel = message["channel"].stringValue();
    // Must come before the client id check, since a client that is shaking hands has no id yet.
    if (channel == "/meta/handshake") return handshake(message);
    Value clientIdValue = message["clientId"];
    if (!clientIdValue.isString() || clientIdValue.string().empty()) return noClientId(channel, message);
    auto found = clients_.find(clientIdValue.string());
    if (found == clients_.end()) return invalidClientId(channel);
    Client& client = found->second;

    if (channel == "/meta/connect" || channel == "/meta/reconnect") return connect(client, message, outcome);
    // Only acknowledged, with nothing stored: the subscriptions that push() serves are made
    // through /slim/subscribe.
    if (channel == "/meta/subscribe" || channel == "/meta/unsubscribe") {
        Value reply = Value::dictionary({{"clientId", client.id},
                                         {"successful", Value::boolean(true)},
                                         {"channel", channel},
                                         {"subscription", message["subscription"]}});
        echoId(reply, message);
        return reply;
    }
    if (channel == "/meta/disconnect") {
        // Built before the erase below, because "client" refers to the table entry that the erase
        // destroys.
        Value reply = Value::dictionary({{"clientId", client.id},
                                         {"timestamp", timestamp()},
                                         {"channel", channel},
                                         {"successful", Value::boolean(true)}});
        echoId(reply, message);
        outcome.closing = true;
        // The server forgets the client but leaves its stream open.
        clients_.erase(found);
        return reply;
    }
    if (channel == "/slim/request") return slimRequest(client, message, outcome);
    if (channel == "/slim/subscribe") return slimSubscribe(client, message, outcome);
    if (channel == "/slim/unsubscribe") return slimUnsubscribe(client, message);
    return failure(channel, client.id, message, "invalid channel");
}

Value FakeCometdService::handshake(const Value& message) {
    std::string id;
    // Ids are only four random bytes, so a clash with a live client is possible and is drawn
    // again; otherwise two clients would share one entry.
    do {
        id = makeClientId();
    } while (clients_.count(id));
    clients_[id].id = id;
    // From now on an empty client id passed to calls such as deliverText() means this client.
    lastClientId_ = id;
    Value reply = Value::dictionary(
        {{"advice",
          Value::dictionary({{"interval", adviceInterval_}, {"reconnect", adviceReconnect_}, {"timeout", 60000}})},
         {"clientId", id},
         {"version", "1.0"},
         {"channel", "/meta/handshake"},
         {"successful", Value::boolean(true)},
         {"supportedConnectionTypes", Value::array({"long-polling", "streaming"})}});
    echoId(reply, message);
    return reply;
}

Value FakeCometdService::connect(Client& client, const Value& message, Outcome& outcome) {
    Value reply = Value::dictionary({{"successful", Value::boolean(true)},
                                     {"channel", message["channel"]},
                                     {"timestamp", timestamp()},
                                     {"clientId", client.id},
                                     {"advice", Value::dictionary({{"interval", 5000}})}});
    echoId(reply, message);
    // Only notes which kind of connection was asked for; the client gets its stream when
    // attachStream() is called. A type other than "streaming", or none, counts as a long poll. If
    // a batch holds several connects of one kind, the last one stands.
    if (message["connectionType"].stringValue() == "streaming") {
        outcome.streamClientId = client.id;
    } else {
        outcome.longPollClientId = client.id;
    }
    return reply;
}

Value FakeCometdService::slimRequest(Client& client, const Value& message, Outcome& outcome) {
    FakeCommand command;
    command.clientId = client.id;
    if (!readRequest(message, command)) return failure("/slim/request", client.id, message, "invalid request");
    FakeReply answer = commands_.receive(command);
    // The empty value makes handleBatch() leave out the reply, so the client hears nothing about
    // this request.
    if (answer.kind() == FakeReply::Kind::NoAnswer) return Value();
    if (answer.kind() == FakeReply::Kind::NotDispatchable) return refusal(message, answer.cometdError());
    Value reply = Value::dictionary({{"clientId", client.id}});
    echoId(reply, message);
    reply.setObject("/slim/request", "channel");
    reply.setObject(Value::boolean(true), "successful");
    std::string response = message["data"]["response"].stringValue();
    if (response.empty()) {
        // Without a response channel the result can only travel in the reply.
        outcome.replies.addObject(reply);
        return dataMessage("/slim/request", message["id"], answer.value());
    }
    // With a response channel the two parts go separate ways: the acknowledgement returns with the
    // replies, and the result waits in the outcome as a push for the client.
    outcome.pushes.emplace_back(client.id, dataMessage(response, message["id"], answer.value()));
    return reply;
}

Value FakeCometdService::slimSubscribe(Client& client, const Value& message, Outcome& outcome) {
    FakeSubscription subscription;
    FakeCommand command;
    command.clientId = client.id;
    subscription.channel = message["data"]["response"].stringValue();
    // Both the command and a response channel are needed, and both are checked before the old
    // subscription is touched, so a bad message leaves the client's list as it was.
    if (!readRequest(message, command) || subscription.channel.empty())
        return failure("/slim/subscribe", client.id, message, "invalid request");
    subscription.clientId = client.id;
    subscription.playerId = command.playerId;
    subscription.words = command.words;
    subscription.id = message["id"];
    subscription.time = Clock::shared().now();
    // A new subscription on a channel replaces the one before it.
    auto& list = client.subscriptions;
    // Only this client's list is searched, so two clients may use the same channel name. The new
    // subscription goes to the end of the list, not into the old one's place.
    std::erase_if(list, [&](const FakeSubscription& old) { return old.channel == subscription.channel; });
    list.push_back(subscription);

    // Only a subscription with a "subscribe:" word is answered at once; a
    // plain one waits for the next change.
    if (hasSubscribeWord(command.words)) {
        FakeReply answer = commands_.answer(command);
        // With another kind of answer nothing is pushed, yet the subscription stays and the reply
        // below still reports success.
        if (answer.kind() == FakeReply::Kind::Result)
            outcome.pushes.emplace_back(client.id, dataMessage(subscription.channel, subscription.id, answer.value()));
    }
    Value reply = Value::dictionary({{"channel", "/slim/subscribe"}});
    echoId(reply, message);
    reply.setObject(Value::boolean(true), "successful");
    reply.setObject(client.id, "clientId");
    return reply;
}

Value FakeCometdService::slimUnsubscribe(Client& client, const Value& message) {
    Value data = message["data"];
    std::string channel = data["unsubscribe"].stringValue();
    // The channel must equal the response channel given when subscribing. One that matches nothing
    // removes nothing and is still answered as successful.
    std::erase_if(client.subscriptions, [&](const FakeSubscription& old) { return old.channel == channel; });
    Value reply = Value::dictionary({{"clientId", client.id}, {"data", data}, {"successful", Value::boolean(true)}});
    echoId(reply, message);
    reply.setObject("/slim/unsubscribe", "channel");
    return reply;
}

void FakeCometdService::attachStream(const std::string& clientId,
                                     const std::shared_ptr<FakeHttpConnection>& connection) {
    auto found = clients_.find(clientId);
    if (found == clients_.end()) return;
    Client& client = found->second;
    client.stream = connection;
    std::vector<std::string> waiting;
    // The queue is emptied before the first write, so a text queued while these are being written
    // is neither sent twice nor lost. The waiting texts go out in the order they were queued.
    waiting.swap(client.waiting);
    for (const std::string& text : waiting) writer_(*connection, FakeHttpResponses::chunk(text));
}

void FakeCometdService::connectionClosed(const FakeHttpConnection& connection) {
    // Clients are matched by the connection's address. Once the stream is dropped, later messages
    // for the client are queued again.
    for (auto& [id, client] : clients_)
        if (client.stream.get() == &connection) client.stream.reset();
}

std::shared_ptr<FakeHttpConnection> FakeCometdService::stream(const std::string& clientId) const {
    auto found = clients_.find(resolve(clientId));
    return found == clients_.end() ? nullptr : found->second.stream;
}

// Empties the queue into one flat list of messages. Queued texts "[a,b]" and "[c]" give a, b, c; a
// text holding a single message gives that message, and one that does not parse is dropped. An
// empty id is not taken as the latest client here, nor in attachStream().
std::vector<Value> FakeCometdService::takeWaiting(const std::string& clientId) {
    std::vector<Value> messages;
    auto found = clients_.find(clientId);
    if (found == clients_.end()) return messages;
    for (const std::string& text : found->second.waiting) {
        Value batch = JSONValue(text);
        if (batch.isArray()) {
            for (const Value& message : batch.items()) messages.push_back(message);
        } else if (batch) {
            messages.push_back(batch);
        }
    }
    found->second.waiting.clear();
    return messages;
}

bool FakeCometdService::deliverText(const std::string& clientId, const std::string& jsonText) {
    auto found = clients_.find(resolve(clientId));
    if (found == clients_.end()) return false;
    Client& client = found->second;
    // A stream can be closed before connectionClosed() has dropped it, so both are tested; either
    // way the text is queued instead of written to a dead connection. True means written or
    // queued, false an unknown client.
    if (client.stream && !client.stream->isClosed()) {
        writer_(*client.stream, FakeHttpResponses::chunk(jsonText));
    } else {
        client.waiting.push_back(jsonText);
    }
    return true;
}

bool FakeCometdService::deliver(const std::string& clientId, const Value& messages) {
    // The client is sent an array even for a single message, which is wrapped here. Use
    // deliverText() to send text that is not built from a value, as it is passed on unparsed.
    Value batch = messages.isArray() ? messages : Value::array({messages});
    auto text = JSONRepresentation(batch);
    return text && deliverText(clientId, *text);
}

int FakeCometdService::push(const std::function<bool(const FakeSubscription&)>& matches) {
    int pushed = 0;
    // Collected first: a scripted handler may change the subscriptions.
    std::vector<FakeSubscription> due;
    for (const auto& [id, client] : clients_)
        for (const FakeSubscription& subscription : client.subscriptions)
            if (matches(subscription)) due.push_back(subscription);
    for (const FakeSubscription& subscription : due) {
        FakeCommand command{subscription.playerId, subscription.words, subscription.clientId};
        // Works on copies, so a subscription that an earlier handler removed is still answered in
        // this round. If its client was forgotten meanwhile, deliver() returns false and it is not
        // counted.
        FakeReply answer = commands_.answer(command);
        if (answer.kind() != FakeReply::Kind::Result) continue;
        if (deliver(subscription.clientId, dataMessage(subscription.channel, subscription.id, answer.value())))
            ++pushed;
    }
    return pushed;
}

std::string FakeCometdService::resolve(const std::string& clientId) const {
    // The latest id is kept even after its client is forgotten. After handshakes of A and then B,
    // forgetting B leaves the empty id pointing at B, which is not found, and not at A.
    return clientId.empty() ? lastClientId_ : clientId;
}

bool FakeCometdService::knows(const std::string& clientId) const { return clients_.count(resolve(clientId)) > 0; }

std::vector<std::string> FakeCometdService::clientIds() const {
    std::vector<std::string> ids;
    for (const auto& entry : clients_) ids.push_back(entry.first);
    return ids;
}

std::vector<FakeSubscription> FakeCometdService::subscriptions() const {
    std::vector<FakeSubscription> all;
    for (const auto& entry : clients_)
        all.insert(all.end(), entry.second.subscriptions.begin(), entry.second.subscriptions.end());
    return all;
}

void FakeCometdService::forget(const std::string& clientId) { clients_.erase(resolve(clientId)); }

// Clients are not told: the next message with an old id is answered with "invalid clientId" and
// the advice to handshake again.
void FakeCometdService::forgetAll() { clients_.clear(); }

void FakeCometdService::setReconnectAdvice(std::string reconnect, int interval) {
    // Used in handshake replies only, so clients already connected do not see the change;
    // connect() and invalidClientId() give fixed advice.
    adviceReconnect_ = std::move(reconnect);
    adviceInterval_ = interval;
}

std::string FakeCometdService::makeClientId() const {
    auto bytes = Crypto::randomBytes(4);
    return Crypto::hexString(bytes.data(), bytes.size());
}

}  // namespace hv
