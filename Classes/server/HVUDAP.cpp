/*
 * Runs a repeating discovery chain and feeds the answers into the player list. Each round
 * broadcasts a request and arms a one-shot timer for the next; replies arrive through the socket's
 * receive handler, are parsed, filtered and dispatched by method name. A discovery reply may lead
 * to a UUID request, whose answer comes back the same way. The sequence counter and port live in
 * process-wide state beside the shared endpoint, so suspending, which drops only timer and socket,
 * keeps both.
 */
#include "Classes/server/HVUDAP.h"

#include <algorithm>
#include <array>

#include "Classes/server/HVPlayer.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TextCase.h"
#include "Platform/Net/NetworkInterfaces.h"
#include "Platform/Net/UDPSocket.h"

namespace hv {

namespace {

constexpr const char* kWaitingForServer = "wait_slimserver";
constexpr const char* kNoUUID = "00000000000000000000000000000000";

// Receiver types that can wait for set-up.
constexpr std::array<std::string_view, 3> kSetupTypes = {"squeezebox", "fab4", "baby"};

struct UdapState {
    std::unique_ptr<HVUDAP> shared;
    uint16_t sequenceNumber = 0;
    int port = HVUDAP::kDefaultPort;
};

// Allocated once and never deleted, so no static destructor tears down the socket and timer at
// process exit.
UdapState& udapState() {
    static UdapState* state = new UdapState;
    return *state;
}

bool isSetupWaiting(const Value& ucp) {
    Value type = ucp["type"];
    // The string check must stay ahead of the search, which reads the type as text.
    return ucp["device_status"] == Value(kWaitingForServer) && type.isString() &&
           std::find(kSetupTypes.begin(), kSetupTypes.end(), type.str()) != kSetupTypes.end();
}

// Whether both addresses are of a known type. A reply with an unknown one is
// malformed and ignored.
bool hasKnownAddressTypes(const Value& parsed) {
    uint32_t sourceType = parsed["sourceType"].unsignedIntValue();
    return uint8_t(parsed["destType"].unsignedIntValue()) <= HVUDAP::AddressIPv4 &&
           (sourceType == HVUDAP::AddressMAC || sourceType == HVUDAP::AddressIPv4);
}

// The player id of the reply's sender: only a receiver that names itself by
// its MAC has one.
std::string senderID(const Value& parsed) {
    // An empty id makes both reply handlers drop the packet. Lowercasing gives a receiver one id
    // whatever the case of its reply.
    if (parsed["sourceType"].intValue() != HVUDAP::AddressMAC) return {};
    Value source = parsed["source"];
    return source.isString() ? lowercased(source.string()) : std::string();
}

}  // namespace

// ---- life cycle ----

HVUDAP::HVUDAP() { _createSocket(); }

// Defined here because the header only forward-declares Timer and UDPSocket, and unique_ptr needs
// the complete types to delete them.
HVUDAP::~HVUDAP() = default;

HVUDAP& HVUDAP::sharedUDAP() {
    auto& shared = udapState().shared;
    if (!shared) shared.reset(new HVUDAP());
    return *shared;
}

int HVUDAP::port() { return udapState().port; }

void HVUDAP::setPort(int port) { udapState().port = port; }

// Destroys the endpoint too, so references obtained earlier from sharedUDAP() dangle afterwards.
void HVUDAP::resetClassStateForTesting() { udapState() = UdapState(); }

void HVUDAP::_createSocket() {
    _closeSocket();
    sock_ = std::make_unique<UDPSocket>();
    if (!sock_->open() || !sock_->enableBroadcast()) {
        ErrorPtr error = sock_->lastError();
        HVLog("UDAP: cannot open the socket: %s", error ? error->description().c_str() : "unknown error");
        // A null socket marks the failure; the next sendPacket then tries to open one again.
        sock_.reset();
        return;
    }
    sock_->setReceiveHandler([this](const std::vector<uint8_t>& bytes, const std::string&, int) {
        _processUdapPacket(bytes);
    });
}

void HVUDAP::_closeSocket() { sock_.reset(); }

int HVUDAP::localPort() const { return sock_ ? sock_->localPort() : 0; }

// ---- discovery rounds ----

void HVUDAP::callDiscoveryIfSuspended() {
    if (isDiscoveryPending()) return;
    _createSocket();
    callDiscovery();
}

void HVUDAP::suspendUDAP() {
    // Both must go: a round still pending would reopen the socket through sendPacket.
    timer_.reset();
    _closeSocket();
}

void HVUDAP::callDiscovery() {
    // The counter is raised before use, so the first round sends 1; being 16 bits wide, it goes
    // from 65535 to 0.
    sendPacket(createAdvancedDiscover("", ++udapState().sequenceNumber));
    HVPlayer::cleanupPlayers();
    // Replacing the pending round cancels it, so a round called in between
    // does not start a second chain of rounds.
    timer_ = std::make_unique<Timer>(kDiscoveryInterval, false, [this](Timer&) { callDiscovery(); },
                                     RunLoop::main());
}

bool HVUDAP::isDiscoveryPending() const { return timer_ && timer_->isValid(); }

// ---- sending ----

void HVUDAP::sendPacket(const std::vector<uint8_t>& packet) {
    if (packet.empty()) return;
    if (!sock_) _createSocket();
    if (!sock_) return;
    auto interfaces = NetworkInterfaces::list();
    if (!interfaces) return;
    for (const NetworkInterface& entry : *interfaces) sock_->sendTo(entry.broadcast, port(), packet);
}

// ---- received packets ----

void HVUDAP::_processUdapPacket(std::span<const uint8_t> packet) {
    Value parsed = parseUdap(packet);
    // Requests, this endpoint's own broadcasts among them, are for receivers.
    if (parsed["udapFlag"].intValue() != 0 || !hasKnownAddressTypes(parsed)) return;
    Value method = parsed["uapMethod"];
    if (method == Value("adv_discover")) {
        handleAdvancedDiscoverReply(parsed);
    } else if (method == Value("get_uuid")) {
        handleGetUUIDReply(parsed);
    }
}

void HVUDAP::handleAdvancedDiscoverReply(const Value& parsed) {
    // Filtering comes before the player lookup, so a receiver that is not waiting for set-up adds
    // no player.
    if (!isSetupWaiting(parsed["ucp"])) return;
    std::string playerID = senderID(parsed);
    if (playerID.empty()) return;
    HVPlayer* player = HVPlayer::HVPlayerWithID(playerID, nullptr);
    if (!player) return;
    player->updateFromUdapPacket(parsed);
    // Repeated on each discovery reply while the UUID is empty, so a lost answer is made up for in
    // a later round.
    if (player->uuid().empty()) sendPacket(createGetUUID(playerID, 1));
}

void HVUDAP::handleGetUUIDReply(const Value& parsed) {
    std::string playerID = senderID(parsed);
    Value uuid = parsed["uuid"];
    // Only looks the player up: a UUID reply from an unknown receiver is dropped.
    HVPlayer* player = playerID.empty() ? nullptr : HVPlayer::findPlayer(playerID);
    if (!player || !uuid.isString()) return;
    player->setUuid(uuid.str() == kNoUUID ? std::string() : uuid.string());
}

}  // namespace hv
