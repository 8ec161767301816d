#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/server/HVRequestSelectors.h"
#include "Classes/server/HVStreamResponseReader.h"
#include "Classes/server/NotifierRegistry.h"
#include "Classes/server/StreamCredentials.h"
#include "Classes/server/StreamFailureLog.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/InjectEvent.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Net/SocketStreamPair.h"
#include "Platform/Net/URLCredential.h"

namespace hv {

class HVServer;

// The one persistent Bayeux (CometD 1.0) streaming connection of a music
// server. Over one TCP connection to the server's HTTP port it writes its own
// HTTP requests: the handshake, then the streaming connect together with a
// subscription to every channel of its client id; from then on it reads the
// server's pushes and hands each message to the notifiers registered for its
// channel. It reconnects by itself after errors, as the server's advice says
// (a reply of any request that tells the client to shake hands again
// included), notices a connection that died without a word, and answers
// HTTP Basic authentication with stored or typed credentials.
//
// A dead connection: a server pushes nothing on a quiet stream for long
// periods, and a network that vanishes, or a server that hangs, closes
// nothing. So once the stream has been quiet for kQuietBeforeProbe, it asks
// the server something whose answer travels on the stream (the heartbeat's
// probe, a "version ?" command); a stream that has brought no byte
// kProbeAnswerLimit later is dead, and reopened. A stream is thus known dead
// within kQuietBeforeProbe + kProbeAnswerLimit of its last byte, and a busy
// one is never asked anything.
//
// Threads: the connection, its timers and the notifier registry belong to
// the main run loop. createStream(), disconnect(), sState() and isConnected()
// may be called from any thread while the stream exists: work asked for
// elsewhere is handed to the main thread, without waiting for it.
class HVNotificationStream : public SocketStreamPairDelegate {
public:
    enum State : int {
        StateNotOpened = 0,
        StateWaitingToReconnect = 1,
        StateSocketOpened = 2,
        StateHandshakeDone = 3,
        StateSubscribed = 5,
        StateDisconnected = 7,
        StateHandshakeSent = 8,
    };
    static constexpr int kFastRetries = 10;
    // How far past its deadline a time-out may come and still count: later,
    // the program was too busy to hear the server meanwhile.
    static constexpr TimeInterval kLateTimeOut = 1.0;
    static constexpr size_t kReadLength = 4096;
    // While reads come back full, bytes are parsed in bursts of this size...
    static constexpr size_t kBurstLength = 65536;
    // ...and a connection that keeps this much unparsed is started afresh.
    static constexpr size_t kMaxBufferedBytes = 409600;
    static constexpr TimeInterval kCredentialRetryDelay = 5.0;
    // A subscribed stream quiet for this long is probed...
    static constexpr TimeInterval kQuietBeforeProbe = 15.0;
    // ...and one that brings no byte this long after the probe went is dead.
    static constexpr TimeInterval kProbeAnswerLimit = 5.0;

    // Opens the connection at once. Main thread.
    explicit HVNotificationStream(HVServer* server);
    ~HVNotificationStream() override;
    HVNotificationStream(const HVNotificationStream&) = delete;
    HVNotificationStream& operator=(const HVNotificationStream&) = delete;

    // Closes any open connection and opens a new one. With onlyIfStale, only
    // when the heartbeat's probe is still unanswered and the application is
    // not going to sleep.
    void createStream(bool onlyIfStale);
    void createStream() { createStream(false); }
    // Closes the connection for good (state 7): no reconnection until the
    // next createStream. cancelPending also drops the pending reconnects and
    // credential look-ups.
    void disconnect(bool cancelPending);
    // The state; a subscription whose socket has closed is repaired first.
    State sState();
    // Subscribed, as last seen; repairs nothing.
    bool isSubscribed() const { return state_ == StateSubscribed; }
    bool isConnected();
    // The heartbeat's probe went, and nothing was read since.
    bool isAwaitingProbeAnswer() const { return heartbeatFlag_; }
    // The connection may have died unseen (the computer slept): a subscribed
    // stream is probed at once, one waiting to reconnect tries at once.
    // Main thread.
    void checkConnection();
    // A reply that asks the client to shake hands again (the server no
    // longer knows the client id it was sent with): the stream does so, as a
    // reconnection does, unless it has shaken hands since that id.
    void handshakeAgain(const std::string& sentWithClientId, const Value& advice);
    // The reply message says the server no longer knows the client:
    // "invalid clientId", or a failure whose advice is to shake hands.
    static bool asksForHandshake(const Value& message);

    // ---- notifiers
    // Nothing without target or action; an id-0 registration that is already
    // there is not added twice. The token removes the registration.
    [[nodiscard]] Registration addNotifierChannel(const std::string& channel, int cmdID, const void* target,
                                                  HVMessageSelector action);
    // The first notifier of that id.
    void removeNotifiersForID(int cmdID) { notifiers_.removeForID(cmdID); }
    // Every notifier of the target, on that channel only unless it is "".
    void removeNotifiersForTarget(const void* target, const std::string& channel) {
        notifiers_.removeForTarget(target, channel);
    }
    void removeNotifiersForTarget(const void* target) { notifiers_.removeForTarget(target, ""); }
    const std::vector<std::shared_ptr<HVNotifierRecord>>& notifiers() const { return notifiers_.records(); }

    // ---- properties
    const std::optional<URLCredential>& credentials() const { return credentials_.credential(); }
    void setCredentials(std::optional<URLCredential> credentials) {
        credentials_.setCredential(std::move(credentials));
    }
    // "" when there is none.
    const std::string& realm() const { return credentials_.realm(); }
    void setRealm(const std::string& realm) { credentials_.setRealm(realm); }
    // A look-up of credentials waits for its retry.
    bool isWaitingForCredentials() const { return credentialRetry_.isPending(); }
    const Value& advice() const { return advice_; }
    void setAdvice(const Value& advice) { advice_ = advice; }
    const std::vector<uint8_t>& dataWaiting() const { return dataWaiting_; }
    void setDataWaiting(std::vector<uint8_t> data) { dataWaiting_ = std::move(data); }
    const std::string& clientID() const { return clientID_; }
    void setClientID(const std::string& clientID) { clientID_ = clientID; }
    // The response channel of one-shot commands.
    const std::string& requestChannel() const { return requestChannel_; }
    int fastRetries() const { return fastRetries_; }
    uint64_t bytesRead() const { return bytesRead_; }

    // ---- the stream's own operations (its events and timers)
    void doReconnect();
    // Reopens a connection that never got past its opening.
    void retryReconnect();
    void reconnect();
    // The beat of a subscribed stream: probes a stream quiet for
    // kQuietBeforeProbe, and reopens one whose probe brought nothing within
    // kProbeAnswerLimit. The subscription starts it; a connection closed
    // stops it.
    void _heartbeat();
    void handleEvent(SocketStreamPair& pair, StreamSide side, StreamEvent event) override;
    // Queues the message (nil: none) and writes what waits, as one request.
    void writeToStream(const Value& message);
    std::vector<uint8_t> makeRequestFromJSONString(const std::string& json);
    void processData();
    void processJSONDictionary(const Value& message);
    void processHandshake(const Value& message);
    void processSubscription(const Value& message);
    void findCredentials();
    void findMyMac();

    // Seconds between reconnections: 7.0 on a multitasking device, else 12.0.
    static TimeInterval retryInterval();

private:
    // What other threads asked for, done on the main thread.
    struct RequestFromOtherThread {
        enum Kind { Reopen, Disconnect } kind;
        bool flag;  // onlyIfStale, or cancelPending
    };

    void openStream();
    void closeStream();
    bool isCancelled();
    void handOver(RequestFromOtherThread request);
    void runRequestsFromOtherThreads();
    // The reconnection at the earliest of what is pending and delay from now.
    void scheduleReconnect(TimeInterval delay);
    void readBytes(SocketStreamPair& pair);
    void writeWaitingData(SocketStreamPair& pair);
    void sendHandshake();
    void handleReaderEvents(std::vector<HVStreamResponseReader::Event> events, bool atEnd);
    void processResponseHead(const HTTPMessage& head);
    void processAuthenticationDemand(const HTTPMessage& head);
    void dispatchValue(const Value& value);
    void sendVersionQuery();
    void sendProbe();
    void beatAfter(TimeInterval delay);
    void openedInput();
    std::string hostAndPort() const;

    HVServer* server_;
    std::unique_ptr<SocketStreamPair> pair_;
    // Bumped for every new connection, so that work begun for the old one stops.
    uint64_t connection_ = 0;
    std::vector<uint8_t> data_;
    HVStreamResponseReader reader_;
    uint64_t bytesRead_ = 0;
    std::atomic<State> state_{StateNotOpened};
    std::string clientID_;
    Value advice_;
    Value requestsWaiting_ = Value::arrayWithCapacity(10);
    std::vector<uint8_t> dataWaiting_;
    std::string requestChannel_ = "/slim/request";

    NotifierRegistry notifiers_;
    Registration handshakeNotifier_;
    Registration subscribeNotifier_;
    StreamCredentials credentials_;
    StreamFailureLog failures_;
    // The server answered on the current connection.
    bool answered_ = false;
    // When this side last took the connection a step on (opened it, saw it
    // connected, sent the handshake): the server's time to answer counts
    // from then, so a program kept busy meanwhile blames no server.
    TimeInterval lastStepAt_ = 0;

    TimerEvent reconnectTimer_;
    TimerEvent credentialRetry_;
    TimerEvent heartbeatTimer_;
    // A probe went, and nothing was read since.
    bool heartbeatFlag_ = false;
    // When the beat is due: kQuietBeforeProbe after the last byte read, or
    // kProbeAnswerLimit after the probe.
    TimeInterval beatDue_ = 0;
    int fastRetries_ = kFastRetries;

    // What other threads may touch: the pair (not its use), cancel_ and the
    // requests handed over.
    std::mutex lock_;
    bool cancel_ = false;
    std::vector<RequestFromOtherThread> fromOtherThreads_;
    InjectEvent wakeForOtherThreads_;
};

}  // namespace hv
