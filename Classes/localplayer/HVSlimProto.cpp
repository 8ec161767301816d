/*
 * Keeps the control connection to a server: finds the address, connects, announces the player,
 * reads frames and answers them. connect and connectIp both end in _connectToAddr, which drops the
 * old connection and opens the stream after the address lookup. The opening sends the stored HELO.
 * From then on readData collects whole frames, processData decodes them, and dispatch runs the
 * opcode's subscribers or answers with a STAT. The state decides what is allowed: send works only
 * while open, and a network notice is ignored while idle.
 */
#include "Classes/localplayer/HVSlimProto.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>

#include "Classes/localplayer/ServerSwitchCommand.h"
#include "Classes/server/HVServer.h"
#include "Classes/values/NSDateSqueezePlay.h"
#include "Platform/Foundation/Log.h"

namespace hv {

namespace {

void require(const Value& packet, const char* key, const char* message) {
    if (!packet.objectForKey(key)) throw SlimProtoException(message);
}

void requireText(const Value& packet, const char* key, const char* message) {
    if (!packet.objectForKey(key).isString()) throw SlimProtoException(message);
}

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The opcode of a server frame; "" when its first four bytes are not text.
std::string opcodeOf(std::span<const uint8_t> frame) {
    if (frame.size() < 4) return {};
    for (size_t i = 0; i < 4; ++i) {
        // Space to tilde is accepted, so an opcode padded with spaces passes.
        if (frame[i] < 0x20 || frame[i] > 0x7E) return {};
    }
    return std::string(frame.begin(), frame.begin() + 4);
}

}  // namespace

HVSlimProto::HVSlimProto(Value heloPacket) : delayedConnect_([this] { connect(); }) {
    require(heloPacket, "version", "HVSlimProto:init - no version in heloPacket");
    requireText(heloPacket, "mac", "HVSlimProto:init - no mac string in heloPacket");
    require(heloPacket, "uuid", "HVSlimProto:init - no uuid in heloPacket");
    require(heloPacket, "model", "HVSlimProto:init - no model in heloPacket");
    requireText(heloPacket, "modelName", "HVSlimProto:init - no modelName in heloPacket");
    heloPacket_ = heloPacket;
    // The lower-case form replaces the given one, so getId and the HELO encoder both see it.
    heloPacket_.setObject(lowercase(heloPacket.objectForKey("mac").string()), "mac");
    std::string firmware = heloPacket.objectForKey("version").stringValue();
    // Spaces in the version become hyphens: "8.0 r12" is announced as "8.0-r12".
    std::replace(firmware.begin(), firmware.end(), ' ', '-');
    setCapability("Model", heloPacket.objectForKey("model"));
    setCapability("ModelName", heloPacket.objectForKey("modelName"));
    setCapability("Firmware", Value(firmware));
    statusCallback_ = defaultStatusCallback();
    // The client subscribes to its own opcodes with its own address as the target. Both actions
    // return true, so these frames are never answered with a STAT.
    subscribeToOpcode("dsco", HVSPOpcodeFunction(this, "disconnect", [this](const Value&) { return disconnect(); }));
    subscribeToOpcode("serv", HVSPOpcodeFunction::opcodeFunctionWithTarget(this, "switchServer:",
                                                                           &HVSlimProto::switchServer));
}

HVSlimProto::~HVSlimProto() = default;

// ---- connecting ----

bool HVSlimProto::connect(const std::shared_ptr<HVServer>& server) {
    clearCancel();
    HVServer* target = server ? server.get() : server_.get();
    if (!target) {
        HVLog("HVSlimProto:connect - no server address");
        return false;
    }
    // A server known by name is connected to once its address has been found.
    bool given = server != nullptr;
    serverAddressWait_ = target->whenAddressLookedUp([this, given](const std::string& address) {
        // Only a server passed in by the caller changes the remembered address; a retry of the
        // current one leaves it alone.
        if (given) lastServerIP_ = address;
        if (address.empty()) {
            HVLog("HVSlimProto:connect - no server address");
            return;
        }
        _connectToAddr(address);
    });
    return true;
}

bool HVSlimProto::connectIp(const Value& address, const Value& slimServerAddress) {
    // Only a number above 1 replaces the remembered address; 0 and 1 leave it as it was. This must
    // come before the next line, which hands that address to endpoint.
    if (slimServerAddress.unsignedIntValue() > 1) lastServerIP_ = addressText(slimServerAddress.unsignedIntValue());
    std::optional<std::string> endpoint = ServerSwitchCommand::endpoint(address.unsignedIntValue(), lastServerIP_);
    // With no endpoint the result is false and a present connection is left untouched, since
    // _connectToAddr is not reached.
    return endpoint && _connectToAddr(*endpoint);
}

bool HVSlimProto::_connectToAddr(const std::string& address) {
    // Asking for the address that is already open must not cut the connection, so this test comes
    // before disconnect.
    if (sState() == StateOpen && server_ && server_->IP() == address) {
        HVLog("HVSlimProto:_connectToAddr - already connected to %s", address.c_str());
        return true;
    }
    disconnect();
    // disconnect has just set the state to idle, and in that state notify_networkConnected would
    // do nothing; connecting has to be set after it.
    setState(StateConnecting);
    server_ = HVServer::findServerByIP(Value(address));
    if (!server_) {
        server_ = HVServer::initWithURLString("http://" + address);
        // A server that was not known before is created from its address and marked as configured
        // by hand.
        if (server_) server_->setManualServerConfig(true);
    }
    reconnect_ = false;
    HVLog("connect to %s, (%s)", address.c_str(), server_ ? server_->IP().c_str() : "");
    // A connection asked for by name may retry, whatever ended the last one.
    clearCancel();
    if (!server_) {
        connectStream();
        return true;
    }
    // The reachability check reads the server's address: a name is looked up first.
    endpointWait_ = server_->whenAddressLookedUp([this](const std::string&) { connectStream(); });
    return true;
}

bool HVSlimProto::disconnect() {
    HVLog("disconnect");
    // Both waits are dropped along with the stream, since their callbacks are what would open a
    // connection.
    serverAddressWait_.reset();
    endpointWait_.reset();
    setState(StateIdle);
    disconnectStream();
    return true;
}

void HVSlimProto::notify_networkConnected() {
    // Idle means that no connection is wanted, so the network's return does not start one. In the
    // other states, open included, the connection is made anew.
    if (sState() == StateIdle) return;
    disconnect();
    connect();
}

void HVSlimProto::_handleTimer() {
    if (sState() == StateOpen) {
        HVLog("bogus timer");
        return;
    }
    connect();
}

void HVSlimProto::_handleDisconnect(const std::string& reason) {
    HVLog("disconnecting due to %s", reason.c_str());
    disconnect();
    // The order matters: disconnect leaves the state idle, and connecting keeps the client
    // responsive to a network notice during the delay.
    setState(StateConnecting);
    // The delay lies between 1.000 and 4.999 seconds: a random number of 6500 leaves 2500 and
    // gives 3.5 seconds.
    delayedConnect_.schedule(1.0 + double(std::rand() % 4000) / 1000.0);
}

// ---- frames ----

bool HVSlimProto::send(Value frame) {
    // The state is tested before the frame, so a faulty frame throws only while the connection is
    // open; otherwise it just returns false.
    if (sState() != StateOpen) return false;
    Value opcodeValue = frame.objectForKey("opcode");
    if (!opcodeValue.isString()) throw SlimProtoException("SlimProto:send - no opcode in packet");
    std::string opcode = opcodeValue.string();
    if (opcode.size() != 4) throw SlimProtoException("SlimProto:send - opcode is not 4 characters");
    // The time is stamped here for every frame and replaces a "jiffies" the caller has set. The IR
    // encoder puts it on the wire.
    frame.setObject(Value(getTicks()), "jiffies");
    std::vector<uint8_t> payload;
    if (auto encoded = encode(opcode, frame)) {
        payload = std::move(*encoded);
    } else {
        payload = frame.objectForKey("data").bytes();
    }
    std::vector<uint8_t> bytes(opcode.begin(), opcode.end());
    uint32_t length = uint32_t(payload.size());
    // Outgoing frames carry the opcode, then the payload's length in four bytes, highest first,
    // then the payload. A STAT payload of 51 bytes gets 00 00 00 33 and makes a frame of 59 bytes.
    // Incoming frames differ: there a two-byte length comes first and counts the opcode too.
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(length >> shift));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    writeData(bytes);
    return true;
}

bool HVSlimProto::sendStatus(const Value& event, const Value& timestamp) {
    // The status source builds the whole frame, its opcode included. When it returns nil, nothing
    // is sent and the result is false.
    Value status = statusCallback_.executeStatusCallbackForEvent(event, timestamp);
    return status && send(status);
}

// Complete in every STAT field, so that the client answers frames before a
// controller is attached.
Value HVSlimProto::_defaultStatusCallback(const Value& event, const Value& timestamp) {
    return Value::dictionary({{"opcode", "STAT"},
                              {"event", event},
                              {"decodeSize", 10000},
                              {"decodeFull", 0},
                              {"bytesReceivedL", 0},
                              {"bytesReceivedH", 0},
                              {"elapsed_jiffies", getTicks()},
                              {"outputSize", 10000},
                              {"outputFull", 0},
                              {"elapsed", 0},
                              {"voltage", 0},
                              {"serverTimestamp", timestamp ? timestamp : Value(0)}});
}

HVSPOpcodeFunction HVSlimProto::defaultStatusCallback() {
    return HVSPOpcodeFunction::opcodeFunctionWithTarget(this, "_defaultStatusCallback:withTimestamp:",
                                                        &HVSlimProto::_defaultStatusCallback);
}

void HVSlimProto::resetStatusPacketCallback() { statusCallback_ = defaultStatusCallback(); }

void HVSlimProto::subscribeToOpcode(const std::string& opcode, HVSPOpcodeFunction function) {
    auto& records = subscriptions_[opcode];
    if (records.empty()) records.reserve(10);
    // Records run in the order of their subscription. Duplicates are not filtered: a target
    // subscribed twice to an opcode is called twice for each frame.
    records.push_back(std::move(function));
}

bool HVSlimProto::unSubscribeToOpcode(const std::string& opcode, const void* target, const std::string& action) {
    auto found = subscriptions_.find(opcode);
    if (found == subscriptions_.end()) return false;
    auto& records = found->second;
    // isAction compares the target alone, so the first record of that target is removed, whichever
    // action was named. A target with two records under the opcode needs two calls.
    auto record = std::find_if(records.begin(), records.end(),
                               [&](const HVSPOpcodeFunction& f) { return f.isAction(action, target); });
    if (record == records.end()) return false;
    records.erase(record);
    return true;
}

void HVSlimProto::setCapability(const std::string& name, const Value& value) {
    // A nil value is stored as null, so the name is still set.
    capabilities_.setObject(value ? value : Value::null(), Value(name));
}

bool HVSlimProto::switchServer(const Value& frame) {
    Value syncgroup = frame.objectForKey("syncgroupid");
    HVLog("slimproto serv command - syncgroupid=%s", logSafe(syncgroup.description()).c_str());
    // The group has to be set before connecting, because the HELO sent at the opening takes it
    // from the capabilities and then removes it.
    setCapability("SyncgroupID", syncgroup);
    connectIp(frame.objectForKey("serverip"));
    // The frame counts as handled even if connectIp finds no endpoint, so dispatch sends no STAT
    // for it.
    return true;
}

// ---- identity and endpoint ----

std::string HVSlimProto::addressText(uint32_t wireOrder) { return ServerSwitchCommand::addressText(wireOrder); }

uint32_t HVSlimProto::getServerIp() { return server_ ? ntohl(server_->ip()) : 0; }

std::string HVSlimProto::getId() const { return heloPacket_.objectForKey("mac").string(); }

void HVSlimProto::hex_dump(std::span<const uint8_t> data, const std::string& message) {
    HVLog("%s", message.c_str());
    HVLog("%s", Value::data(data.data(), data.size()).description().c_str());
}

bool HVSlimProto::isReachable() { return server_ && server_->isReachable(); }

std::string HVSlimProto::getHost() { return server_ ? server_->host() : std::string(); }

// ---- reading ----

void HVSlimProto::readData() {
    while (readStep()) {
    }
}

// One read: of the length, or of the frame's missing bytes. false when
// nothing more waits now.
bool HVSlimProto::readStep() {
    if (packetSize_ == 0) {
        // The length itself may arrive in pieces; lengthRead_ remembers how much of it is there
        // between calls.
        long count = readBytes(lengthPrefix_.data() + lengthRead_, lengthPrefix_.size() - lengthRead_);
        if (count <= 0) return false;
        lengthRead_ += size_t(count);
        if (lengthRead_ < lengthPrefix_.size()) return true;
        lengthRead_ = 0;
        // A frame of length 0 has nothing to handle; the next length follows.
        packetSize_ = unsigned(lengthPrefix_[0]) << 8 | lengthPrefix_[1];
        return true;
    }
    uint8_t chunk[kMaxRead];
    // No more is asked for than the frame still lacks, so the next frame's bytes stay in the
    // socket and data_ can reach packetSize_ exactly, as processData requires.
    long count = readBytes(chunk, std::min<size_t>(packetSize_ - data_.size(), kMaxRead));
    if (count <= 0) return false;
    data_.insert(data_.end(), chunk, chunk + count);
    processData();
    return true;
}

bool HVSlimProto::processData() {
    if (packetSize_ == 0 || data_.size() != packetSize_) return false;
    // The frame is moved out and the reading state reset before the subscribers run, so one that
    // opens another connection finds the reader at the start of a frame.
    std::vector<uint8_t> frame = std::move(data_);
    data_.clear();
    packetSize_ = 0;
    std::string opcode = opcodeOf(frame);
    // Such frames are dropped without a STAT and do not set the reconnection mark.
    if (opcode.empty() || opcode == "test") return true;
    Value decoded = decode(opcode, frame);
    // Without a decoded form the subscribers get the whole frame, its opcode bytes included.
    if (!decoded) decoded = Value::dictionary({{"data", Value::data(frame)}});
    decoded.setObject(Value(opcode), "opcode");
    decoded.setObject(Value(getTicks()), "jiffies");
    // Before the subscribers run: one of them may open another connection,
    // which starts without the mark.
    reconnect_ = true;
    dispatch(opcode, decoded);
    return true;
}

void HVSlimProto::dispatch(const std::string& opcode, const Value& frame) {
    bool handled = false;
    auto found = subscriptions_.find(opcode);
    if (found != subscriptions_.end()) {
        // A subscriber may subscribe or unsubscribe while the frame runs.
        std::vector<HVSPOpcodeFunction> records = found->second;
        // execute stands before the || on purpose: the other way round, the first subscriber to
        // handle the frame would keep the later ones from running.
        for (const auto& record : records) handled = record.execute(frame) || handled;
    }
    // The opcode serves as the STAT's event; opcodeOf has ensured its four characters, which the
    // encoder demands.
    if (!handled) sendStatus(Value(opcode));
}

// ---- opening ----

// Both sides report their opening; the connection announces itself once.
void HVSlimProto::streamOpenCompleted(StreamSide, StreamStatus) {
    if (sState() == StateOpen) return;
    // The state must be open before the HELO goes out, or send would refuse it.
    setState(StateOpen);
    packetSize_ = 0;
    // A length half read on the last connection must not be completed with bytes of this one.
    lengthRead_ = 0;
    heloPacket_.setObject(Value::boolean(announceReconnection()), "reconnect");
    // The mark is cleared only after announceReconnection has read it in the line above.
    reconnect_ = false;
    send(heloPacket_);
}

// A connection made again after frames arrived on the last one, while the
// player was streaming or looping, is announced as a reconnection.
bool HVSlimProto::announceReconnection() {
    // Without the mark the status source is not asked at all.
    if (!reconnect_) return false;
    Value status = statusCallback_.executeStatusCallbackForEvent(Value(), Value());
    return status.objectForKey("isStreaming").boolValue() || status.objectForKey("isLooping").boolValue();
}

}  // namespace hv
