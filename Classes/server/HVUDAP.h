#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Platform/Foundation/Value.h"

namespace hv {

class Timer;
class UDPSocket;

// The one UDAP endpoint of the process. Network music receivers that are not
// attached to a server yet answer UDAP, a small binary protocol broadcast over
// UDP. While running, every 17 s it broadcasts an advanced discovery; a
// receiver that answers as waiting for a server ("wait_slimserver") becomes an
// unconfigured player (a player without server) and is asked once for its
// UUID. Set-up packets that attach a receiver to a server are made here too.
//
// Packets are big-endian. The packet builders and parsers work on bytes alone
// and are static, so they run without the shared endpoint and its socket.
// Everything else is main thread only: the socket and the discovery timer live
// on the main run loop.
class HVUDAP {
public:
    static constexpr int kDefaultPort = 17784;
    static constexpr double kDiscoveryInterval = 17.0;
    // Fixed fields of every packet.
    static constexpr size_t kHeaderLength = 27;  // up to and with the method code
    static constexpr uint16_t kUdapType = 0xC001;
    static constexpr uint32_t kUapClass = 0x00010001;

    enum Method : uint16_t {
        MethodDiscover = 1,
        MethodGetIP = 2,
        MethodSetIP = 3,
        MethodReset = 4,
        MethodGetData = 5,
        MethodSetData = 6,
        MethodError = 7,
        MethodCredentialsError = 8,
        MethodAdvancedDiscover = 9,
        MethodGetUUID = 11,
    };
    enum AddressType : uint8_t {
        AddressRaw = 0,
        AddressMAC = 1,
        AddressIPv4 = 2,
    };
    // Offset and length of one field of a receiver's configuration data.
    struct SetupField {
        const char* name;
        uint16_t offset;
        uint16_t length;
    };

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

    // ---- packets ----

    // The 25 header bytes before the method code, then the data (which starts
    // with the 2-byte method code). The destination is a receiver's MAC text,
    // or empty for every receiver. Empty (no packet) when the destination is
    // not a MAC text: a packet meant for one receiver must not reach them all.
    static std::vector<uint8_t> createUdap(const std::string& destination, uint16_t sequenceNumber,
                                           const std::vector<uint8_t>& data);
    static std::vector<uint8_t> createDiscover(const std::string& destination, uint16_t sequenceNumber);
    static std::vector<uint8_t> createAdvancedDiscover(const std::string& destination, uint16_t sequenceNumber);
    static std::vector<uint8_t> createGetUUID(const std::string& destination, uint16_t sequenceNumber);
    // A "set_data" packet: params maps set-up field names ("server_address",
    // "slimserver_address", ...) to their value as data, in the dictionary's
    // order. Each value fills its field exactly: left-aligned and padded with
    // zeros; a value longer than the field, or one that is not data, is
    // written as zeros. Names that are no set-up field are left out (logged).
    static std::vector<uint8_t> createSetData(const std::string& destination, uint16_t sequenceNumber,
                                              const Value& params);
    // The 4 bytes of a dotted IPv4 text of exactly four decimal parts of at
    // most 255; four zero bytes for any other text.
    static std::vector<uint8_t> parseIP(const std::string& text);

    // The fields of a received packet as a dictionary: "destType", "dest",
    // "sourceType", "source", "seqno", "udapType", "udapFlag", "uapClass",
    // "uapMethodId", "uapMethod", and for a reply (flag 0) the part of its
    // method's parser. Never reads outside the bytes: a short packet gives the
    // fields that fit, missing number bytes count as 0.
    static Value parseUdap(std::span<const uint8_t> packet);
    // Reply parsers, reading the method data from offset 27 into the parsed
    // dictionary: "ucp" (discovery fields by name), "uuid" (upper-case hex
    // text) and "data" (configuration fields by name, as data).
    static void parseDiscover(Value& parsed, std::span<const uint8_t> packet);
    static void parseGetUUID(Value& parsed, std::span<const uint8_t> packet);
    static void parseGetData(Value& parsed, std::span<const uint8_t> packet);

    // Handles one received packet: a receiver waiting for set-up becomes or
    // updates an unconfigured player, a UUID reply sets that player's UUID.
    void _processUdapPacket(std::span<const uint8_t> packet);

    // ---- tables ----

    // The method's name; empty for a code without one.
    static std::string methodName(uint16_t code);
    // The name of a discovery field code; empty for a code without one.
    static std::string discoveryFieldName(uint8_t code);
    // The set-up field of that name, or of that offset and length; nullptr
    // when there is none.
    static const SetupField* setupField(std::string_view name);
    static const SetupField* setupField(uint16_t offset, uint16_t length);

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
