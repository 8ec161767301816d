#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/server/HVNotifierRecord.h"
#include "Classes/server/HVRequestSelectors.h"
#include "Classes/server/HVStreamResponseReader.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Net/HTTPAuthentication.h"
#include "Platform/Net/NetworkInterfaces.h"
#include "Platform/Net/SocketStreamPair.h"
#include "Platform/Net/URLCredential.h"
#include "Platform/Net/URLProtectionSpace.h"

namespace hv {

class HVServer;

// The one persistent Bayeux (CometD 1.0) streaming connection of a music
// server. Over one TCP connection to the server's HTTP port it writes its own
// HTTP requests: the handshake, then the streaming connect together with a
// subscription to every channel of its client id; from then on it reads the
// server's pushes and hands each message to the notifiers registered for its
// channel. It reconnects by itself after errors, as the server's advice says,
// and answers HTTP Basic authentication with stored or typed credentials.
//
// The connection, its delayed calls and the notifier registry live on the
// main run loop. createStream(), disconnect(), sState() and isConnected() may
// be called from any thread: a reopening asked for elsewhere is handed to the
// main thread, without waiting for it.
class HVNotificationStream : public SocketStreamPairDelegate {
public:
    enum State {
        StateNotOpened = 0,
        StateWaitingToReconnect = 1,
        StateSocketOpened = 2,
        StateHandshakeDone = 3,
        StateSubscribed = 5,
        StateDisconnected = 7,
        StateHandshakeSent = 8,
    };
    static constexpr int kFastRetries = 10;
    static constexpr size_t kReadLength = 4096;
    // While reads come back full, bytes are parsed in bursts of this size...
    static constexpr size_t kBurstLength = 65536;
    // ...and a connection that keeps this much unparsed is started afresh.
    static constexpr size_t kMaxBufferedBytes = 409600;
    static constexpr TimeInterval kCredentialRetryDelay = 5.0;
    static constexpr TimeInterval kHeartbeatInterval = 120.0;

    // Opens the connection at once.
    explicit HVNotificationStream(HVServer* server);
    ~HVNotificationStream() override;
    HVNotificationStream(const HVNotificationStream&) = delete;
    HVNotificationStream& operator=(const HVNotificationStream&) = delete;

    // Closes any open connection and opens a new one. With onlyIfStale, only
    // when the heartbeat found the connection silent and the application is
    // not going to sleep.
    void createStream(bool onlyIfStale);
    void createStream() { createStream(false); }
    // Closes the connection for good (state 7): no reconnection until the
    // next createStream. cancelPending also drops the pending reconnects and
    // credential look-ups.
    void disconnect(bool cancelPending);
    // The state; a subscription whose socket has closed is repaired first.
    int sState();
    bool isConnected();

    // ---- notifiers
    // Nothing without target or action; an id-0 registration that is already
    // there is not added twice.
    void addNotifierChannel(const std::string& channel, int cmdID, const void* target, HVMessageSelector action);
    // The first notifier of that id.
    void removeNotifiersForID(int cmdID);
    // Every notifier of the target, on that channel only unless it is "".
    void removeNotifiersForTarget(const void* target, const std::string& channel);
    void removeNotifiersForTarget(const void* target);
    const std::vector<std::shared_ptr<HVNotifierRecord>>& notifiers() const { return notifiers_; }

    // ---- properties
    const std::optional<URLCredential>& credentials() const { return credentials_; }
    void setCredentials(std::optional<URLCredential> credentials) { credentials_ = std::move(credentials); }
    // "" when there is none.
    const std::string& realm() const { return realm_; }
    void setRealm(const std::string& realm) { realm_ = realm; }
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

    // ---- the stream's own operations (its events, timers and delayed calls)
    void doReconnect();
    // Reopens a connection that never got past its opening.
    void retryReconnect();
    void reconnect();
    // Reopens a connection that stayed silent since the last beat; beats
    // again after kHeartbeatInterval. Nothing here starts it.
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

    // ---- rules, for those who need them alone
    // Seconds between reconnections: 7.0 on a multitasking device, else 12.0.
    static TimeInterval retryInterval();
    // The realm a "WWW-Authenticate" value names; nullopt for none.
    static std::optional<std::string> realmFromAuthenticateField(std::string_view value);
    // The MAC text (upper-case pairs joined by ":") of the interface that
    // holds the local address, else of the first other interface with a
    // link-layer address; "" when none has one.
    static std::string macForInterfaces(const std::vector<NetworkInterface>& interfaces,
                                        const std::string& localAddress);

private:
    void openStream();
    void closeStream();
    void readBytes(SocketStreamPair& pair);
    void writeWaitingData(SocketStreamPair& pair);
    void sendHandshake();
    void handleReaderEvents(std::vector<HVStreamResponseReader::Event> events, bool atEnd);
    void processResponseHead(const HTTPMessage& head);
    void processAuthenticationDemand(const HTTPMessage& head);
    void dispatchValue(const Value& value);
    void removeRecord(const std::shared_ptr<HVNotifierRecord>& record);
    void sendVersionQuery();
    URLProtectionSpace protectionSpace() const;
    void openedInput();
    void performAfterDelay(const char* name, TimeInterval delay, void (HVNotificationStream::*method)());
    std::string hostAndPort() const;

    HVServer* server_;
    std::unique_ptr<SocketStreamPair> pair_;
    // Bumped for every new connection, so that work begun for the old one stops.
    uint64_t connection_ = 0;
    std::vector<uint8_t> data_;
    HVStreamResponseReader reader_;
    uint64_t bytesRead_ = 0;
    std::atomic<int> state_{StateNotOpened};
    std::string clientID_;
    Value advice_;
    Value requestsWaiting_ = Value::arrayWithCapacity(10);
    std::vector<uint8_t> dataWaiting_;
    std::string requestChannel_ = "/slim/request";

    std::vector<std::shared_ptr<HVNotifierRecord>> notifiers_;
    int dispatchDepth_ = 0;
    bool removedDuringDispatch_ = false;

    std::shared_ptr<HTTPAuthentication> authentication_;
    std::optional<URLCredential> credentials_;
    std::string realm_;
    // The request on the current connection carried credentials.
    bool sentCredentials_ = false;

    std::unique_ptr<Timer> heartbeatTimer_;
    bool heartbeatFlag_ = false;
    int fastRetries_ = kFastRetries;

    // What other threads may read: the pair (not its use) and cancel_.
    std::mutex lock_;
    bool cancel_ = false;

    // False once destroyed, for calls handed to the main thread.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace hv
