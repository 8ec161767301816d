#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "Classes/localplayer/HVSPOpcodeFunction.h"
#include "Classes/localplayer/HVTCPStream.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Platform/Foundation/Value.h"

namespace hv {

class HVServer;

// Misuse by the code that builds the client's dictionaries: a HELO without
// its keys, a frame without an opcode, a STAT or DSCO without its fields, a
// RESP without header data.
class SlimProtoException : public std::logic_error {
public:
    using std::logic_error::logic_error;
    static const char* name() { return "SlimProtoException"; }
};

// A SlimProto player client in which every frame is a dictionary: one
// encoder or decoder per opcode, found by the opcode in a table; received
// frames go to the subscribers of their opcode, and a frame nobody handles is
// answered with a STAT naming it. It announces itself with one HELO per
// connection, made from the kept HELO dictionary, and follows the server's
// "serv" to another server. Main thread only.
class HVSlimProto : public HVTCPStream {
public:
    static constexpr int kSlimProtoPort = 3483;
    static constexpr size_t kMaxRead = 1024;
    static constexpr size_t kStatPayloadSize = 51;

    // The HELO dictionary: "mac", "uuid", "model", "modelName", "version",
    // optionally "deviceID". Raises SlimProtoException when one is missing.
    explicit HVSlimProto(Value heloPacket);
    ~HVSlimProto() override;

    // ---- connecting ----

    // To the given server, or to the client's own one again, at its address
    // (once its name has been looked up, if it must be); false without a
    // server.
    bool connect(const std::shared_ptr<HVServer>& server = nullptr);
    // Address numbers in wire order (the first byte on the wire is the
    // first of the dotted text): 0 or nil the last server address, 1 the
    // account service's host, 2 its test host, else that address. A second
    // address above 1 becomes the remembered server address.
    bool connectIp(const Value& address, const Value& slimServerAddress = Value());
    bool _connectToAddr(const std::string& address);
    bool disconnect();
    void notify_networkConnected();
    void _handleTimer();
    // Disconnects and connects again after 1.0 to 5.0 s.
    void _handleDisconnect(const std::string& reason);

    // ---- frames ----

    // Only while open; "jiffies" is set on the frame.
    bool send(Value frame);
    // The status source's STAT for the event (and server timestamp, or nil).
    bool sendStatus(const Value& event, const Value& timestamp = Value());

    void subscribeToOpcode(const std::string& opcode, HVSPOpcodeFunction function);
    // Removes the target's first record of the opcode, whatever its action.
    bool unSubscribeToOpcode(const std::string& opcode, const void* target, const std::string& action);
    void setStatusPacketCallback(HVSPOpcodeFunction callback) { statusCallback_ = std::move(callback); }
    // Back to the client's own status source (its controller is going).
    void resetStatusPacketCallback();
    const HVSPOpcodeFunction& statusPacketCallback() const { return statusCallback_; }
    // A nil value is sent as the name alone.
    void setCapability(const std::string& name, const Value& value);
    const Value& capabilities() const { return capabilities_; }

    // A decoded "serv": remember its sync group and follow it.
    bool switchServer(const Value& frame);

    // ---- identity and endpoint ----

    // The dotted text of a wire-order address number.
    static std::string addressText(uint32_t wireOrder);
    // The server's IPv4 address as a wire-order number; 0 without a server.
    uint32_t getServerIp();
    std::string getId() const;
    bool isConnected() const { return sState() == StateOpen; }
    const Value& heloPacket() const { return heloPacket_; }
    const std::shared_ptr<HVServer>& server() const { return server_; }
    const std::string& lastServerIP() const { return lastServerIP_; }
    static void hex_dump(std::span<const uint8_t> data, const std::string& message);
    bool isReachable() override;
    int getPort() override { return port_; }
    std::string getHost() override;
    // The server's player port, 3483 unless told otherwise.
    void setPort(int port) { port_ = port; }

    // ---- the frame table (HVSlimProto+Frames.cpp) ----

    // The payload of a client frame by its opcode's encoder; nullopt when the
    // opcode has none (its "data" is sent).
    std::optional<std::vector<uint8_t>> encode(const std::string& opcode, const Value& frame);
    // The dictionary of a server frame (from its opcode on) by its opcode's
    // decoder; nil when there is none or it gives nothing.
    static Value decode(const std::string& opcode, std::span<const uint8_t> frame);

    std::vector<uint8_t> _encode_HELO(const Value& frame);
    static std::vector<uint8_t> _encode_STAT(const Value& frame);
    static std::vector<uint8_t> _encode_IR(const Value& frame);
    static std::vector<uint8_t> _encode_RESP(const Value& frame);
    static std::vector<uint8_t> _encode_BODY(const Value& frame);
    static std::vector<uint8_t> _encode_DSCO(const Value& frame);
    static Value _decode_strm(std::span<const uint8_t> frame);
    static Value _decode_cont(std::span<const uint8_t> frame);
    static Value _decode_audg(std::span<const uint8_t> frame);
    static Value _decode_aude(std::span<const uint8_t> frame);
    static Value _decode_dsco(std::span<const uint8_t> frame);
    static Value _decode_serv(std::span<const uint8_t> frame);
    static Value _decode_http(std::span<const uint8_t> frame);
    static Value _decode_body(std::span<const uint8_t> frame);

    // ---- reading ----

    // Server frames: a 2-byte length (which may arrive a byte at a time),
    // then the frame in reads of at most 1024 bytes, never past its end.
    void readData() override;
    // Handles the buffered frame once it is whole.
    bool processData() override;

protected:
    void streamOpenCompleted(StreamSide side, StreamStatus status) override;

private:
    Value _defaultStatusCallback(const Value& event, const Value& timestamp);
    HVSPOpcodeFunction defaultStatusCallback();
    bool readStep();
    void dispatch(const std::string& opcode, const Value& frame);
    bool announceReconnection();

    Value capabilities_ = Value::dictionaryWithCapacity(10);
    Value heloPacket_;
    std::map<std::string, std::vector<HVSPOpcodeFunction>> subscriptions_;
    HVSPOpcodeFunction statusCallback_;
    std::shared_ptr<HVServer> server_;
    std::string lastServerIP_;
    bool reconnect_ = false;
    unsigned packetSize_ = 0;
    std::array<uint8_t, 2> lengthPrefix_{};
    size_t lengthRead_ = 0;
    int port_ = kSlimProtoPort;
    TimerEvent delayedConnect_;
    // A connection waiting for its server's address; a disconnect drops it.
    Registration serverAddressWait_;
    Registration endpointWait_;
};

}  // namespace hv
