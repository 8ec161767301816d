#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Classes/server/UdapPacket.h"
#include "Platform/Foundation/Value.h"

namespace hv {

class Timer;
class UDPSocket;

// The one UDAP endpoint of the process. Network music receivers that are not
// attached to a server yet answer UDAP, a small binary protocol broadcast over
// UDP. While running, every 17 s it broadcasts an advanced discovery; a
// receiver that answers as waiting for a server ("wait_slimserver") becomes an
// unconfigured player (a player without server) and is asked once for its
// UUID.
//
// UdapPacket builds and reads the packets, the set-up packets that attach a
// receiver to a server among them. The endpoint extends it, so its builders,
// parsers and tables are reachable as HVUDAP's too, without the shared
// endpoint and its socket. Main thread only: the socket and the discovery
// timer live on the main run loop.
class HVUDAP : public UdapPacket {
public:
    static constexpr int kDefaultPort = 17784;
    static constexpr double kDiscoveryInterval = 17.0;

    ~HVUDAP();
    HVUDAP(const HVUDAP&) = delete;
    HVUDAP& operator=(const HVUDAP&) = delete;

    // The shared endpoint, made on first use with its socket open (no
    // discovery yet).
    static HVUDAP& sharedUDAP();

    // The receivers' UDP port, where every packet is broadcast; tests use an
    // ephemeral one.
    static int port();
    static void setPort(int port);

    // ---- discovery rounds ----

    // Starts the rounds with one at once, unless a round is already pending
    // (application launch and wake).
    void callDiscoveryIfSuspended();
    // Cancels the pending round and closes the socket (application suspension).
    void suspendUDAP();
    // One round: an advanced discovery with the next sequence number, the
    // clean-up of players not seen for a while, and the next round in 17 s.
    void callDiscovery();
    bool isDiscoveryPending() const;

    // ---- sending ----

    // Broadcasts the packet to the UDAP port: once to the directed broadcast
    // address of every IPv4 interface (loopback included), opening the socket
    // when it is closed. Nothing goes out for an empty packet or when the
    // interface list cannot be read; send errors are not reported.
    void sendPacket(const std::vector<uint8_t>& packet);
    // The endpoint's bound port (0 while the socket is closed or unused).
    int localPort() const;

    // Handles one received packet: a receiver waiting for set-up becomes or
    // updates an unconfigured player, a UUID reply sets that player's UUID.
    void _processUdapPacket(std::span<const uint8_t> packet);

    // Forgets the shared endpoint (its socket and timer), the sequence
    // counter and the port, as a new run starts.
    static void resetClassStateForTesting();

private:
    HVUDAP();
    void _createSocket();
    void _closeSocket();
    void handleAdvancedDiscoverReply(const Value& parsed);
    void handleGetUUIDReply(const Value& parsed);

    std::unique_ptr<UDPSocket> sock_;
    std::unique_ptr<Timer> timer_;
};

}  // namespace hv
