/*
 * Drives the streaming connection as a state machine fed by socket events and by timers on the
 * main run loop. An opened socket leads through handleEvent() to the handshake; its reply queues
 * connect and subscribe, and the confirmed subscription starts the heartbeat. Bytes pass from
 * readBytes() through the reader to processJSONDictionary(), which hands messages to the notifiers
 * by channel. Socket errors, bad statuses and the end of the stream go to reconnect(), which only
 * arms a timer; doReconnect() later calls createStream(), which closes the old connection before
 * opening a new one. connection_ changes at every close, and loops that run handlers compare it
 * before going on.
 */
#include "HVNotificationStream.h"

#include <algorithm>
#include <cstdio>

#include "Classes/JSON/NSObject_ZBJSON.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/InterfaceMac.h"
#include "Classes/values/NSDictionaryHovra.h"
#include "Classes/values/SharedNames.h"
#include "Classes/appstate/AppState.h"
#include "Classes/appstate/DeviceIdentity.h"
#include "Classes/appstate/RunningTasks.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"

namespace hv {

namespace {

constexpr const char* kServerStatusCommand =
    "[\"serverstatus\",0,255,\"prefs:ignoredarticles,browseagelimit,noGenreFilter,PLUGIN_TRACKSTAT,audiodir\","
    "\"playerprefs:playtrackalbum,digitalVolumeControl\",\"subscribe:60\"]";
// Sent in two ways: sendProbe() asks it through the stream to provoke a byte, sendVersionQuery()
// through an ordinary request to provoke an authentication demand.
constexpr const char* kVersionQuery = "[\"version\",\"?\"]";

bool isOpen(StreamStatus status) { return status == StreamStatus::Open; }

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

// The server must not be null: its identity is read here already. The socket is opened in the
// body, once all members are built, because createStream() uses the lock, the reader and the
// timers.
HVNotificationStream::HVNotificationStream(HVServer* server)
    : server_(server),
      failures_(server->urlIdentity()),
      reconnectTimer_([this] { doReconnect(); }, RunLoop::main()),
      credentialRetry_([this] { findCredentials(); }, RunLoop::main()),
      heartbeatTimer_([this] { _heartbeat(); }, RunLoop::main()),
      wakeForOtherThreads_([this] { runRequestsFromOtherThreads(); }, RunLoop::main()) {
    createStream(false);
}

HVNotificationStream::~HVNotificationStream() { closeStream(); }

// Settled at the first call and the same for every stream from then on. It serves both as the
// handshake time-out and as the longest wait between attempts.
TimeInterval HVNotificationStream::retryInterval() {
    static const TimeInterval interval = DeviceIdentity::doesMultitask() ? 7.0 : 12.0;
    return interval;
}

// ---- opening and closing

// The connection belongs to the main run loop. A caller on another thread
// does not wait for it: the main thread may itself be waiting for the caller.
void HVNotificationStream::handOver(RequestFromOtherThread request) {
    {
        std::lock_guard<std::mutex> lock(lock_);
        fromOtherThreads_.push_back(request);
    }
    wakeForOtherThreads_.schedule();
}

void HVNotificationStream::runRequestsFromOtherThreads() {
    std::vector<RequestFromOtherThread> requests;
    {
        std::lock_guard<std::mutex> lock(lock_);
        // The requests are swapped out under the lock and run without it: createStream() and
        // disconnect() take lock_ themselves, and a std::mutex locked twice by one thread would
        // deadlock. They run in the order they were asked for, so a disconnect followed by a
        // reopen ends open.
        requests.swap(fromOtherThreads_);
    }
    for (const auto& request : requests) {
        if (request.kind == RequestFromOtherThread::Reopen) {
            createStream(request.flag);
        } else {
            disconnect(request.flag);
        }
    }
}

bool HVNotificationStream::isCancelled() {
    std::lock_guard<std::mutex> lock(lock_);
    return cancel_;
}

void HVNotificationStream::createStream(bool onlyIfStale) {
    if (!RunLoop::isMainThread()) {
        handOver({RequestFromOtherThread::Reopen, onlyIfStale});
        return;
    }
    // heartbeatFlag_ has no lock of its own, so staleness is judged here, on the main thread, when
    // the request is carried out. A byte read since another thread asked clears the flag and
    // leaves the stream alone.
    if (onlyIfStale && (!heartbeatFlag_ || RunningTasks::shouldBeSleeping())) return;
    {
        std::lock_guard<std::mutex> lock(lock_);
        // Cleared before anything is opened: while cancel_ is set, reconnect() arms no timer and
        // isConnected() says no, so the new connection could neither retry nor count as connected.
        cancel_ = false;
    }
    server_->setHasSubscription(false);
    heartbeatFlag_ = false;
    closeStream();
    server_->clearIP();
    openStream();
}

void HVNotificationStream::openStream() {
    const URL& url = server_->url();
    // Without a host or a port there is nothing to open; the stream goes into the waiting state
    // and looks at the server's URL again at the next attempt.
    if (url.host().empty() || url.effectivePort() <= 0) {
        reconnect();
        return;
    }
    auto pair = std::make_unique<SocketStreamPair>(url.host(), url.effectivePort());
    pair->setDelegate(this);
    pair->open();
    {
        // The lock covers only the change of the pointer, which isConnected() may be reading on
        // another thread. The socket itself is used outside it.
        std::lock_guard<std::mutex> lock(lock_);
        pair_ = std::move(pair);
    }
    state_ = StateSocketOpened;
    lastStepAt_ = Clock::shared().now();
    HVLog("createStream: retry in %d ms", int(retryInterval() * 1000));
    // The handshake time-out: it acts only if the handshake is not through by then.
    scheduleReconnect(retryInterval());
}

// Everything of the current connection goes with it, the unwritten tail of a
// request above all: on a new connection it would be garbage.
void HVNotificationStream::closeStream() {
    std::unique_ptr<SocketStreamPair> old;
    {
        std::lock_guard<std::mutex> lock(lock_);
        // Moved out under the lock and closed after it, so other threads see no pair at all rather
        // than one being closed. The delegate goes first, so that closing sends no event back into
        // this object.
        old = std::move(pair_);
    }
    if (old) {
        old->setDelegate(nullptr);
        old->close();
    }
    // Tells the loops in handleReaderEvents() and dispatchValue(), which may be running further up
    // the call stack, that their remaining messages are void. reconnectTimer_ is left pending
    // here; if it fires early for the next connection, doReconnect() puts it off.
    ++connection_;
    data_.clear();
    reader_.reset();
    requestsWaiting_ = Value::arrayWithCapacity(10);
    dataWaiting_.clear();
    credentials_.connectionOpened();
    answered_ = false;
    heartbeatTimer_.cancel();
}

void HVNotificationStream::disconnect(bool cancelPending) {
    if (!RunLoop::isMainThread()) {
        handOver({RequestFromOtherThread::Disconnect, cancelPending});
        return;
    }
    closeStream();
    {
        std::lock_guard<std::mutex> lock(lock_);
        // Set after closeStream() and before the state changes. From here a reconnect timer that
        // still fires does nothing, even when cancelPending is false and the timers are left
        // running.
        cancel_ = true;
    }
    state_ = StateDisconnected;
    if (cancelPending) {
        reconnectTimer_.cancel();
        credentialRetry_.cancel();
    }
}

HVNotificationStream::State HVNotificationStream::sState() {
    // Only a subscribed stream is repaired; the other states have a time-out or a retry of their
    // own, or are meant to be closed. On another thread the reopening is merely handed over, so
    // the state returned may still be the subscribed one.
    if (state_ == StateSubscribed && !isConnected()) {
        HVLog("HVNotificationStream: Status broken, this is NOT connected %s", server_->urlIdentity().c_str());
        if (RunLoop::isMainThread()) disconnect(false);
        createStream(false);
    }
    return state_;
}

bool HVNotificationStream::isConnected() {
    std::lock_guard<std::mutex> lock(lock_);
    return pair_ && isOpen(pair_->status(StreamSide::Input)) && !cancel_;
}

// ---- reconnecting

void HVNotificationStream::scheduleReconnect(TimeInterval delay) {
    TimeInterval deadline = Clock::shared().now() + delay;
    // The earlier deadline wins: with a reconnection pending for 107, a request for 105 moves it
    // forward and one for 112 leaves it at 107. Repeated failures therefore cannot push the next
    // attempt further and further away.
    if (!reconnectTimer_.isPending() || deadline < reconnectTimer_.deadline()) reconnectTimer_.scheduleAt(deadline);
}

void HVNotificationStream::reconnect() {
    // Advice can shorten the wait but not lengthen it. With an interval of 7 s, an advised 3000
    // gives 3 s and an advised 60000 is cut to 7 s. An advised 0 gives 1 s for as long as
    // fastRetries_ lasts, ten times when full, and 7 s after that; a confirmed subscription fills
    // the counter again.
    int retryMs = int(retryInterval()) * 1000;
    int delay = retryMs;
    if (advice_.isDictionary()) {
        std::string how = advice_["reconnect"].isString() ? advice_["reconnect"].string() : std::string();
        Value interval = advice_["interval"];
        if ((how == "handshake" || how == "retry") && answersIntValue(interval)) {
            // A negative interval counts as none: it must not make a tight loop.
            int advised = std::max(interval.intValue(), 0);
            if (advised != 0) {
                delay = advised;
            } else if (fastRetries_ > 0) {
                delay = 1000;
                --fastRetries_;
            }
        }
    }
    state_ = StateWaitingToReconnect;
    if (isCancelled()) return;
    delay = std::min(delay, retryMs);
    HVLog("reconnect: retry in %d ms", delay);
    scheduleReconnect(delay / 1000.0);
}

void HVNotificationStream::doReconnect() {
    State state = state_;
    // The timer is not cancelled when the handshake succeeds. It fires later in StateHandshakeDone
    // or StateSubscribed and is ignored here.
    if (state != StateWaitingToReconnect && state != StateSocketOpened && state != StateHandshakeSent) return;
    if (isCancelled()) return;
    TimeInterval now = Clock::shared().now();
    // A time-out that came well past its deadline, the loop kept busy
    // meanwhile, measured this program's delay rather than the server's:
    // what this side did is taken as done now.
    if (now - reconnectTimer_.deadline() > kLateTimeOut) lastStepAt_ = now;
    reconnectTimer_.cancel();
    // A step taken late, the program busy meanwhile, leaves the server its whole time.
    TimeInterval answerDue = lastStepAt_ + retryInterval();
    // For example, with a 7 s interval, a socket opened at 100 arms the timer for 107. If the
    // handshake went out at 104, the answer is due at 111, so the timer is set again for 111
    // instead of dropping a connection that still has time. Once the server has answered anything,
    // a demand for credentials included, this grace no longer applies.
    if (state != StateWaitingToReconnect && !answered_ && now < answerDue) {
        reconnectTimer_.scheduleAt(answerDue);
        return;
    }
    // The handshake time-out of a connection the server never answered.
    if (state != StateWaitingToReconnect && !answered_) failures_.noAnswer(int(retryInterval()));
    HVLog("HVNotificationStream reconnecting <HVNotificationStream: %p> %s. State: %d. Thread: %s",
          static_cast<const void*>(this), server_->urlIdentity().c_str(), state,
          RunLoop::isMainThread() ? "main" : "secondary");
    createStream(false);
}

void HVNotificationStream::retryReconnect() {
    if (state_ == StateSocketOpened && !isCancelled()) createStream(false);
}

void HVNotificationStream::_heartbeat() {
    // A beat that outlasts the subscription, as when a reconnection is already waiting, ends here
    // and is not set again; the next confirmed subscription starts it anew.
    if (state_ != StateSubscribed) return;
    // A beat heard well past its time found the program held (the computer
    // slept, the process was stopped): the server is asked anew, and given
    // its whole time from now.
    bool heardLate = Clock::shared().now() - beatDue_ > kLateTimeOut;
    // With the probe's answer due at 100, a beat heard at 100.5 reopens the stream, while one
    // heard at 103 only sends a new probe.
    if (heartbeatFlag_ && !heardLate) {
        // The beat is not set again here. heartbeatFlag_ stays true, so a later createStream(true)
        // still finds the stream stale and reopens it.
        if (RunningTasks::shouldBeSleeping()) return;
        HVLog("HVNotificationStream: nothing from %s within %d s of asking; reconnecting",
              server_->urlIdentity().c_str(), int(kProbeAnswerLimit));
        createStream(false);
        return;
    }
    sendProbe();
}

void HVNotificationStream::beatAfter(TimeInterval delay) {
    // The due time is kept beside the timer so that _heartbeat() can tell how late it was called.
    // Setting it again moves the one beat; there is no second one.
    beatDue_ = Clock::shared().now() + delay;
    heartbeatTimer_.scheduleAt(beatDue_);
}

// Any command answers on the stream; every server answers this one.
void HVNotificationStream::sendProbe() {
    // Set before the command is sent, and cleared by the next bytes to arrive, whatever they are.
    // The reply needs no receiver, since its arrival alone shows that the stream lives.
    heartbeatFlag_ = true;
    beatAfter(kProbeAnswerLimit);
    server_->requestCometCMD(Value(kVersionQuery), nullptr, nullptr, HVMessageSelector(), HVResultSelector(),
                             HVErrorSelector());
}

void HVNotificationStream::checkConnection() {
    State state = state_;
    if (state == StateSubscribed && !heartbeatFlag_) sendProbe();
    // Even with no delay the attempt goes through the timer, so doReconnect() starts from the run
    // loop and not inside this call.
    if (state == StateWaitingToReconnect && !isCancelled()) scheduleReconnect(0);
}

bool HVNotificationStream::asksForHandshake(const Value& message) {
    Value error = message["error"];
    if (error.isString() && error.string() == "invalid clientId") return true;
    // Failure is either an error that is not null or a "successful" that is false. Advice to shake
    // hands that comes with a successful reply is not enough.
    bool failed = (error && !error.isNull()) || (message["successful"].isNumber() && !message["successful"].boolValue());
    return failed && message["advice"]["reconnect"].stringValue() == "handshake";
}

void HVNotificationStream::handshakeAgain(const std::string& sentWithClientId, const Value& advice) {
    State state = state_;
    // Several requests sent with the same dead id may each be refused. The first refusal starts a
    // reconnection and leaves these two states; once a new handshake has brought another id, the
    // late refusals no longer match and are dropped.
    if (sentWithClientId != server_->clientId() || (state != StateHandshakeDone && state != StateSubscribed)) return;
    HVLog("HVNotificationStream: %s no longer knows the client %s; shaking hands again",
          server_->urlIdentity().c_str(), sentWithClientId.c_str());
    if (advice.isDictionary()) advice_ = advice.copy();
    reconnect();
}

// ---- events

void HVNotificationStream::handleEvent(SocketStreamPair& pair, StreamSide side, StreamEvent event) {
    // An event of a pair already replaced must not touch the state or the buffers of the current
    // one.
    if (&pair != pair_.get()) {
        pair.close();
        return;
    }
    // Remembered because parsing, further down, can run handlers that close this connection or
    // open another.
    uint64_t connection = connection_;
    switch (event) {
    case StreamEvent::OpenCompleted:
        heartbeatFlag_ = false;
        // The server's time to answer starts again once the socket is connected, so a slow connect
        // does not eat into it.
        lastStepAt_ = Clock::shared().now();
        if (side == StreamSide::Input) openedInput();
        break;
    case StreamEvent::HasBytesAvailable:
        if (side == StreamSide::Input) readBytes(pair);
        break;
    case StreamEvent::HasSpaceAvailable:
        if (side != StreamSide::Output) break;
        // The order matters: the rest of a request under way goes first, since anything written in
        // between would land in the middle of its body. Then come the queued messages after a
        // handshake, and on a fresh socket the handshake itself, which is sent once because it
        // changes the state.
        if (!dataWaiting_.empty()) {
            writeWaitingData(pair);
        } else if (state_ == StateHandshakeDone) {
            writeToStream(Value());
        } else if (state_ == StateSocketOpened) {
            sendHandshake();
        }
        break;
    case StreamEvent::ErrorOccurred: {
        // One failure of the socket reaches both sides: it is told once.
        if (side == StreamSide::Output && pair.status(StreamSide::Input) == StreamStatus::Error) break;
        ErrorPtr error = pair.streamError();
        std::string reason = error ? error->description() : "(null)";
        HVLog("HVNotificationStreamError: %s", reason.c_str());
        if (side != StreamSide::Input) break;
        failures_.cannotConnect(reason);
        reconnect();
        break;
    }
    case StreamEvent::EndEncountered:
        // The last bytes are parsed before the reader is told that nothing follows. Either step
        // may run a message that replaces the connection, so the number is compared again before
        // each next step; otherwise the end of the old stream would send the new one into
        // reconnecting.
        processData();
        if (connection == connection_) handleReaderEvents(reader_.finish(), true);
        HVLog("NSStreamEventEndEncountered. Retrying...");
        if (side == StreamSide::Input && connection == connection_) reconnect();
        break;
    }
}

void HVNotificationStream::openedInput() {
    if (HVServer::currentServer() == server_) {
        AppState::add(server_->urlIdentity(), kServerURLKey);
        AppState::add(server_->name(), kServerNameKey);
    }
    // Done as soon as the socket is connected, because the local address of this socket goes into
    // the choice of the MAC address that the handshake reports.
    findMyMac();
    // Where the server is reached: no look-up of its own is needed then.
    std::optional<SocketAddress> peer = pair_ ? pair_->peerAddress() : std::nullopt;
    if (std::optional<uint32_t> address = peer ? peer->ipv4Address() : std::nullopt) server_->setIp(*address);
    HVLog("Connected to Server IP: %s", server_->IP().c_str());
    HVLog("Connected to Server MAC: %s", server_->MAC().c_str());
}

void HVNotificationStream::readBytes(SocketStreamPair& pair) {
    // Bytes waiting are proof enough of life, so the probe counts as answered before they are
    // read. Once subscribed, they also move the next probe to a full quiet period from now.
    heartbeatFlag_ = false;
    if (state_ == StateSubscribed) beatAfter(kQuietBeforeProbe);
    uint8_t buffer[kReadLength];
    long got = pair.read(buffer, sizeof buffer);
    // A read that brings nothing is dropped only when nothing is left over; bytes held back by an
    // earlier burst are still parsed below.
    if (got <= 0 && data_.empty()) {
        HVLog("NSStreamHasBytesAvailable: no buffer!");
        return;
    }
    if (got > 0) {
        data_.insert(data_.end(), buffer, buffer + got);
        bytesRead_ += uint64_t(got);
    }
    // A full read means more may be waiting: parse in bursts, unless the
    // bytes stopped exactly here (then they would wait for the next push).
    if (size_t(got) == kReadLength && pair.hasBytesAvailable()) {
        // Bytes held inside the reader count too, as an unfinished message grows there and not in
        // data_. What has arrived is still handed out before the connection is replaced, unless a
        // message has done that already.
        if (data_.size() + reader_.bufferedBytes() >= kMaxBufferedBytes) {
            HVLog("NotificationStream: %zu bytes waiting, starting afresh", data_.size() + reader_.bufferedBytes());
            uint64_t connection = connection_;
            processData();
            if (connection == connection_) createStream(false);
            return;
        }
        // Sixteen full reads of 4096 bytes make one burst of 65536. Until then the bytes stay in
        // data_, and the next event goes on from there.
        if (data_.size() < kBurstLength) return;
        HVLog("NotificationStream: forcedProcessing: %d", int(data_.size()));
    }
    processData();
}

// ---- writing

void HVNotificationStream::sendHandshake() {
    Value ext = Value::dictionary({{"rev", DeviceIdentity::bundleVersion()},
                                   {"mac", DeviceIdentity::MAC()},
                                   {"uuid", DeviceIdentity::UUID()}});
    Value handshake = Value::dictionary({{"ext", ext},
                                         {"supportedConnectionTypes", Value::array({"streaming"})},
                                         {"version", "1.0"},
                                         {"channel", "/meta/handshake"}});
    // The state changes before the write, so that the next event for free space does not send a
    // second handshake. The notifier, too, is in place before the request goes out.
    state_ = StateHandshakeSent;
    lastStepAt_ = Clock::shared().now();
    handshakeNotifier_ =
        addNotifierChannel("/meta/handshake", 0, this, HV_SELECTOR(this, HVNotificationStream, processHandshake));
    writeToStream(handshake);
}

void HVNotificationStream::writeToStream(const Value& message) {
    // Messages only gather here; all that wait go out as one JSON array in one HTTP request. An
    // empty Value adds nothing and just sends what is queued.
    if (message) requestsWaiting_.addObject(message);
    // One request at a time: the next waits until the last byte of this one is out.
    if (!pair_ || requestsWaiting_.count() == 0 || !dataWaiting_.empty() ||
        !isOpen(pair_->status(StreamSide::Output)))
        return;
    std::optional<std::string> json = JSONRepresentation(requestsWaiting_);
    // The queue is emptied before the result is checked, so a batch that cannot be turned into
    // JSON is dropped whole and does not hold up later messages.
    requestsWaiting_ = Value::arrayWithCapacity(10);
    if (!json) return;
    dataWaiting_ = makeRequestFromJSONString(*json);
    writeWaitingData(*pair_);
}

void HVNotificationStream::writeWaitingData(SocketStreamPair& pair) {
    // The socket may take only part: of 600 bytes with 400 accepted, the last 200 stay and go out
    // at the next event for free space. A result of zero or less keeps them all.
    long sent = pair.write(dataWaiting_.data(), dataWaiting_.size());
    if (sent > 0) dataWaiting_.erase(dataWaiting_.begin(), dataWaiting_.begin() + sent);
}

std::string HVNotificationStream::hostAndPort() const {
    const URL& url = server_->url();
    return url.host() + ":" + std::to_string(url.effectivePort());
}

std::vector<uint8_t> HVNotificationStream::makeRequestFromJSONString(const std::string& json) {
    HTTPMessage request = HTTPMessage::request("POST", "/cometd");
    request.setHeaderField("Content-Type", "text/json");
    request.setHeaderField("User-Agent", "Hovra4iPad/" + DeviceIdentity::bundleVersion());
    request.setHeaderField("Accept-Language", server_->language());
    // The length is in bytes of the encoded text, not in characters. On a connection that carries
    // several requests, it is how the server finds where this one ends.
    request.setHeaderField("Content-Length", std::to_string(json.size()));
    request.setHeaderField("Host", hostAndPort());
    credentials_.applyTo(request, *server_);
    request.setBody(std::vector<uint8_t>(json.begin(), json.end()));
    return request.serializedMessage();
}

// ---- reading

void HVNotificationStream::processData() {
    if (data_.empty()) return;
    if (data_.size() < 12 && reader_.expectingResponse()) HVLog("too little data: %d", int(data_.size()));
    std::vector<uint8_t> bytes;
    // The bytes are taken out of data_ first, because a message handled below may close the
    // stream, which clears data_ while they are being worked through.
    bytes.swap(data_);
    handleReaderEvents(reader_.append(bytes.data(), bytes.size()), false);
}

void HVNotificationStream::handleReaderEvents(std::vector<HVStreamResponseReader::Event> events, bool atEnd) {
    using Kind = HVStreamResponseReader::Event::Kind;
    // The events come by value for the same reason: a handler may reset reader_ in the middle of
    // this loop without harm to the list.
    uint64_t connection = connection_;
    for (const auto& event : events) {
        // A message may have reopened the connection: the rest belongs to the old one.
        if (connection != connection_) return;
        switch (event.kind) {
        case Kind::Response: processResponseHead(*event.response); break;
        case Kind::Message: dispatchValue(event.message); break;
        case Kind::Error:
            HVLog("NotificationStream: %s from %s", event.error.c_str(), server_->urlIdentity().c_str());
            // What follows cannot be trusted; the end of the connection reconnects by itself.
            if (!atEnd) {
                closeStream();
                reconnect();
            }
            return;
        }
    }
}

void HVNotificationStream::processResponseHead(const HTTPMessage& head) {
    std::optional<std::string> software = head.valueForHeaderField("Server");
    if (software && (startsWith(*software, "SqueezeNetwork") || startsWith(*software, "MySqueezebox")))
        server_->setCanContextMenu(true);
    // Any response head counts, a refusal or an error page included, so doReconnect() will not
    // record this connection as one the server never answered.
    answered_ = true;
    int status = head.statusCode();
    if (status == 401 || status == 407) {
        processAuthenticationDemand(head);
        return;
    }
    credentials_.answered(*server_);
    if (status < 200 || status >= 300) {
        // An error page instead of the stream: nothing will come on this connection.
        failures_.httpStatus(status);
        closeStream();
        reconnect();
    }
}

void HVNotificationStream::processAuthenticationDemand(const HTTPMessage& head) {
    // True stands for credentials that were sent and refused. Nothing is closed here: the stream
    // stays in StateHandshakeSent until the pending time-out opens a new connection.
    if (credentials_.demanded(head, *server_)) {
        // Refused credentials are not tried again, by this connection or any
        // other request: the next attempt waits for the reconnection, and
        // the request layer asks the user meanwhile.
        failures_.credentialsRefused();
        sendVersionQuery();
        return;
    }
    findCredentials();
}

void HVNotificationStream::findCredentials() {
    // Also the entry of the retry timer, which may fire after the stream has moved on. A look-up
    // makes sense only while a demand stands and the handshake is still without success.
    if (!credentials_.wasDemanded() || state_ != StateHandshakeSent) return;
    if (!credentials_.lookUp(*server_)) {
        failures_.credentialsWanted();
        // One look-up waits at a time, however many demands came.
        credentialRetry_.schedule(kCredentialRetryDelay);
        sendVersionQuery();
        return;
    }
    // The new connection sends a fresh handshake, and makeRequestFromJSONString() applies the
    // credentials to that request.
    if (!isCancelled()) createStream(false);
    sendVersionQuery();
}

// Its own authentication demand brings up the password prompt through the request layer.
void HVNotificationStream::sendVersionQuery() {
    server_->requestCMD(Value(kVersionQuery), nullptr, nullptr, HVResultSelector(), HVErrorSelector());
}

// ---- the Bayeux sequence

void HVNotificationStream::processHandshake(const Value& message) {
    Value successful = message["successful"];
    // A handshake that failed leaves the state at StateHandshakeSent, so the time-out armed at
    // opening brings the next attempt.
    if (!successful.isNumber() || !successful.boolValue()) return;
    // Copied before setClientId() replaces it, since the old id is needed below to find its
    // notifiers.
    std::string previous = server_->clientId();
    Value clientId = message["clientId"];
    if (clientId.isString()) {
        server_->setClientId(clientId.string());
        requestChannel_ = "/" + clientId.string() + kRequestChannel;
    } else {
        server_->setClientId("");
    }
    // The server has forgotten the old client: nothing comes on its channels any more.
    if (!previous.empty() && previous != server_->clientId()) notifiers_.removeForChannelPrefix("/" + previous + "/");
    if (message["advice"].isDictionary()) advice_ = message["advice"].copy();
    state_ = StateHandshakeDone;
    const std::string& id = server_->clientId();
    // Connect and subscribe are only queued, and the single write at the end sends both in one
    // request. If the socket is not ready, StateHandshakeDone makes the next event for free space
    // send them.
    requestsWaiting_.addObject(
        Value::dictionary({{"clientId", id}, {"connectionType", "streaming"}, {"channel", "/meta/connect"}}));
    subscribeNotifier_ =
        addNotifierChannel("/meta/subscribe", 0, this, HV_SELECTOR(this, HVNotificationStream, processSubscription));
    requestsWaiting_.addObject(
        Value::dictionary({{"clientId", id}, {"subscription", "/" + id + "/**"}, {"channel", "/meta/subscribe"}}));
    writeToStream(Value());
}

void HVNotificationStream::processSubscription(const Value& message) {
    Value successful = message["successful"];
    if (!successful.isNumber()) return;
    if (!successful.boolValue()) {
        reconnect();
        return;
    }
    // Only now can pushes for this client arrive, so the heartbeat and the server's status
    // subscription start here and not after the handshake. The fast retries are filled up here as
    // well, so a server that accepts connections but never a subscription uses them up.
    state_ = StateSubscribed;
    fastRetries_ = kFastRetries;
    failures_.clear();
    heartbeatFlag_ = false;
    beatAfter(kQuietBeforeProbe);
    server_->requestCometSubscription(Value(kServerStatusCommand), kServerStatusChannel, nullptr, server_,
                                      HV_SELECTOR(server_, HVServer, updateServerCometCallback), HVResultSelector(),
                                      HVErrorSelector());
}

// ---- dispatch

void HVNotificationStream::dispatchValue(const Value& value) {
    if (!value.isArray()) {
        processJSONDictionary(value);
        return;
    }
    uint64_t connection = connection_;
    for (const Value& message : value.items()) {
        // The messages of one array are handled in order, and an earlier one may have closed the
        // connection; the later ones then speak for a client that is being replaced.
        if (connection != connection_) return;
        processJSONDictionary(message);
    }
}

void HVNotificationStream::processJSONDictionary(const Value& message) {
    Value error = message["error"];
    // Tested before the channel, as such a message need not have one. The advice is stored first
    // because reconnect() reads the delay from it.
    if (error.isString() && error.string() == "forced reconnect") {
        if (message["advice"].isDictionary()) advice_ = message["advice"].copy();
        reconnect();
        return;
    }
    if (asksForHandshake(message)) {
        // The message came on the stream itself, so the current id is passed and the comparison
        // there holds; only the state decides whether anything happens.
        handshakeAgain(server_->clientId(), message["advice"]);
        return;
    }
    Value channelValue = message["channel"];
    if (!channelValue.isString()) return;
    const std::string& channel = channelValue.string();
    Value idValue = message["id"];
    // A missing or unusable id becomes 0, the id under which the handshake and subscribe notifiers
    // are registered.
    int id = answersIntValue(idValue) ? idValue.intValue() : 0;
    // A command's notifier is one-shot; a subscription's stays.
    notifiers_.dispatch(channel, id, channel == requestChannel_ && id != 0, message);
}

// ---- notifiers

Registration HVNotificationStream::addNotifierChannel(const std::string& channel, int cmdID, const void* target,
                                                      HVMessageSelector action) {
    return notifiers_.add(channel, cmdID, target, std::move(action));
}

// ---- device identity

void HVNotificationStream::findMyMac() {
    std::optional<std::vector<NetworkInterface>> interfaces = NetworkInterfaces::list();
    if (!interfaces) {
        HVLog("getifaddrs");
        return;
    }
    // Without a pair, -1 stands for no socket. An empty result leaves the MAC address known so far
    // in place.
    std::string mac = macForInterfaces(*interfaces, localAddressOfSocket(pair_ ? pair_->nativeSocket() : -1));
    if (!mac.empty()) DeviceIdentity::setMAC(mac);
}

}  // namespace hv
