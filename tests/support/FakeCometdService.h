#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Value.h"
#include "tests/support/FakeCommandTable.h"
#include "tests/support/FakeHttpConnection.h"

namespace hv {

// A /slim/subscribe the fake server keeps for a client.
struct FakeSubscription {
    std::string clientId;
    std::string channel;  // the response channel the pushes go to
    std::string playerId;
    Value words;  // the subscribed command
    Value id;     // the subscribe message's id; pushes carry it as text
    TimeInterval time = 0;  // Clock::shared().now() when it came
};

// The Bayeux side of the fake server: clients made by handshakes, their
// streaming connections, the messages waiting for a stream, and their
// /slim subscriptions. Replies are shaped and ordered as the real server's.
class FakeCometdService {
public:
    // How the server writes to a connection (so that scripted write faults
    // apply to pushes too).
    using Writer = std::function<void(FakeHttpConnection&, std::string_view bytes)>;

    // What the HTTP side has to do with one POSTed batch.
    struct Outcome {
        Value replies = Value::array();  // the reply messages, in order
        std::string streamClientId;      // the POST becomes this client's streaming connection
        std::string longPollClientId;    // the client's waiting messages join the reply
        bool closing = false;            // /meta/disconnect: "Connection: close"
        // Messages for clients' streams, sent after the reply.
        std::vector<std::pair<std::string, Value>> pushes;
    };

    FakeCometdService(FakeCommandTable& commands, Writer writer);

    Outcome handleBatch(const Value& batch);

    // The streaming connection of a client; what waited for it is sent now.
    void attachStream(const std::string& clientId, const std::shared_ptr<FakeHttpConnection>& connection);
    void connectionClosed(const FakeHttpConnection& connection);
    std::shared_ptr<FakeHttpConnection> stream(const std::string& clientId) const;
    // The messages that waited for a stream, taken (for a long-poll reply).
    std::vector<Value> takeWaiting(const std::string& clientId);

    // Sends a JSON text (one array of messages) as one chunk on the client's
    // stream, or keeps it until the client has one. False for unknown clients.
    bool deliverText(const std::string& clientId, const std::string& jsonText);
    bool deliver(const std::string& clientId, const Value& messages);

    // Pushes the scripted result of every subscription that matches;
    // returns how many were pushed.
    int push(const std::function<bool(const FakeSubscription&)>& matches);

    // "" means the client of the latest handshake.
    std::string resolve(const std::string& clientId) const;
    bool knows(const std::string& clientId) const;
    std::vector<std::string> clientIds() const;
    std::vector<FakeSubscription> subscriptions() const;
    void forget(const std::string& clientId);
    void forgetAll();

    void setReconnectAdvice(std::string reconnect, int interval);

    // A data message of a response channel, as the server pushes it.
    static Value dataMessage(const std::string& channel, const Value& id, const Value& data);

private:
    struct Client {
        std::string id;
        std::shared_ptr<FakeHttpConnection> stream;
        std::vector<std::string> waiting;  // JSON texts, one chunk each
        std::vector<FakeSubscription> subscriptions;
    };

    Value handshake(const Value& message);
    Value connect(Client& client, const Value& message, Outcome& outcome);
    Value slimRequest(Client& client, const Value& message, Outcome& outcome);
    Value slimSubscribe(Client& client, const Value& message, Outcome& outcome);
    Value slimUnsubscribe(Client& client, const Value& message);
    Value handleMessage(const Value& message, Outcome& outcome);
    std::string makeClientId() const;

    FakeCommandTable& commands_;
    Writer writer_;
    std::map<std::string, Client> clients_;
    std::string lastClientId_;
    std::string adviceReconnect_ = "retry";
    int adviceInterval_ = 0;
};

}  // namespace hv
