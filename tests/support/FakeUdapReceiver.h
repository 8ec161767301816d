#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "tests/support/Patience.h"

namespace hv {

// One network music receiver as it answers UDAP.
struct FakeUdapDevice {
    std::array<uint8_t, 6> mac = {0x02, 0x00, 0x00, 0x0A, 0x0B, 0x0C};
    std::string name = "Receiver";
    std::string type = "squeezebox";
    std::string deviceID = "7";
    // "wait_slimserver" while it waits to be attached to a server.
    std::string deviceStatus = "wait_slimserver";
    std::string firmware = "77";
    // Its answer to "get_uuid"; empty: it never answers one.
    std::vector<uint8_t> uuid = {0xB1, 0x6B, 0x7A, 0xC3, 0x55, 0x40, 0x4B, 0x0E,
                                 0x9C, 0x37, 0x21, 0x0F, 0x6D, 0x5E, 0x48, 0x92};
    // False: it stays silent (switched off, or gone).
    bool answers = true;

    // "02:00:00:0A:0B:0C"
    std::string macText() const;
};

// One datagram the receiver got.
struct FakeUdapDatagram {
    std::vector<uint8_t> bytes;
    std::string fromAddress;
    int fromPort = 0;

    // The request's method code (bytes 25-26); -1 for a datagram too short.
    int method() const;
};

// Network music receivers waiting for set-up, behind one UDP socket on
// 127.0.0.1, on their own thread: each device answers the discoveries
// ("discover", "adv_discover") sent to every receiver or to its MAC with its
// name, type, device id and status, answers "get_uuid" with its UUID, and
// acknowledges "set_data" (which it records). Told a server's address by
// "set_data" ("slimserver_address") while it waits, a device connects: its
// status becomes "connected" and the connect handler hears of it, once. The replies go back to the
// sender's address and port, built here byte by byte as receivers send them.
// Every method may be called from the test's thread.
class FakeUdapReceiver {
public:
    static constexpr uint16_t MethodDiscover = 1;
    static constexpr uint16_t MethodSetData = 6;
    static constexpr uint16_t MethodAdvancedDiscover = 9;
    static constexpr uint16_t MethodGetUUID = 11;

    // One device with the defaults of FakeUdapDevice.
    FakeUdapReceiver();
    ~FakeUdapReceiver();
    FakeUdapReceiver(const FakeUdapReceiver&) = delete;
    FakeUdapReceiver& operator=(const FakeUdapReceiver&) = delete;

    // Listens on 127.0.0.1:port (0: an ephemeral port); false when it cannot.
    bool start(uint16_t port = 0);
    void stop();
    uint16_t port() const { return port_; }

    // --- Devices behind the socket
    std::vector<FakeUdapDevice> devices() const;
    void setDevices(std::vector<FakeUdapDevice> devices);
    void updateDevice(size_t index, const std::function<void(FakeUdapDevice&)>& change);

    // A device connecting to the server at the address ("127.0.0.2"), as it
    // was before; on the receiver's thread.
    using ConnectHandler = std::function<void(const FakeUdapDevice&, const std::string& serverAddress)>;
    void setConnectHandler(ConnectHandler handler);

    // --- What it received, in order
    std::vector<FakeUdapDatagram> received() const;
    std::vector<FakeUdapDatagram> received(uint16_t method) const;
    // The "set_data" packets meant for a device of that MAC text.
    std::vector<std::vector<uint8_t>> setDataPackets(const std::string& macText) const;
    void clearRecords();

    // Runs the calling thread's run loop until the condition holds or the
    // real timeout passed; whether it holds.
    bool waitFor(const std::function<bool()>& condition, TimeInterval timeout = kPatience) const;
    bool waitForDatagrams(size_t count, uint16_t method, TimeInterval timeout = kPatience) const;

    // Sends bytes as they stand from the receiver's socket to the sender of
    // the last datagram (odd replies a real receiver might send).
    bool sendToLastSender(const std::vector<uint8_t>& bytes);

private:
    void serve();
    void answer(const FakeUdapDatagram& datagram);
    // The device waits no more once a set-up names its server; the
    // handler's call to make, else nothing.
    std::function<void()> connectIfToldServer(FakeUdapDevice& device, const std::vector<uint8_t>& request);
    void send(const std::vector<uint8_t>& bytes, const FakeUdapDatagram& to);

    mutable std::mutex mutex_;
    std::vector<FakeUdapDevice> devices_;
    std::vector<FakeUdapDatagram> received_;
    ConnectHandler connectHandler_;
    int fd_ = -1;
    int wakeFd_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
};

}  // namespace hv
