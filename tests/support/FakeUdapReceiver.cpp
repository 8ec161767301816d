/*
 * Plays one or more UDAP devices on a loopback UDP socket. start() binds the socket and runs
 * serve() on a thread of its own, which records each datagram and passes it to answer(). That
 * builds the replies of the addressed devices under mutex_ and sends them once the lock is
 * released. A set-up that names a server turns a waiting device to "connected" and then calls the
 * connect handler on the same thread. Tests read the devices and records as copies taken under
 * mutex_, and stop() ends the thread through wakeFd_.
 */
#include "tests/support/FakeUdapReceiver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "Platform/Foundation/RunLoop.h"

namespace hv {

namespace {

// Header positions of a UDAP packet.
constexpr size_t kSourceAt = 10;
constexpr size_t kSeqnoAt = 16;
constexpr size_t kFlagAt = 20;
constexpr size_t kMethodAt = 25;
// The header ends right after the two-byte method, 25 + 2. A datagram of at least this length can
// be read at the positions above without further checks.
constexpr size_t kHeaderLength = 27;
// A set-up's items follow the credentials and their count.
constexpr size_t kSetupCountAt = kHeaderLength + 32;
// The "slimserver_address" item: the server's IPv4 address.
constexpr uint16_t kServerAddressOffset = 79;
constexpr uint16_t kServerAddressLength = 4;

// Discovery reply field codes.
constexpr uint8_t kFieldName = 2;
constexpr uint8_t kFieldType = 3;
constexpr uint8_t kFieldFirmware = 9;
constexpr uint8_t kFieldDeviceID = 11;
constexpr uint8_t kFieldDeviceStatus = 12;

// The high byte comes first: 0x00 0x4F reads as 79. There is no bounds check, so the caller must
// know that at + 1 lies inside the packet.
uint16_t number16(const std::vector<uint8_t>& bytes, size_t at) { return uint16_t(bytes[at] << 8 | bytes[at + 1]); }

void put16(std::vector<uint8_t>& bytes, uint16_t number) {
    bytes.push_back(uint8_t(number >> 8));
    bytes.push_back(uint8_t(number));
}

// A reply's header: from the device (a MAC address) to the requester's MAC,
// the request's sequence number and method, the reply flag 0.
std::vector<uint8_t> replyHeader(const FakeUdapDevice& device, const std::vector<uint8_t>& request) {
    // The parts must add up to kHeaderLength: 2 + 6 + 2 + 6 + 2 + 7 + 2 = 27. That puts the
    // device's MAC at 10, the sequence number at 16, the flag at 20 and the method at 25, the same
    // places as in a request.
    std::vector<uint8_t> reply = {0x00, 0x01};
    reply.insert(reply.end(), request.begin() + kSourceAt, request.begin() + kSourceAt + 6);
    reply.insert(reply.end(), {0x00, 0x01});
    reply.insert(reply.end(), device.mac.begin(), device.mac.end());
    put16(reply, number16(request, kSeqnoAt));
    reply.insert(reply.end(), {0xC0, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01});
    put16(reply, number16(request, kMethodAt));
    return reply;
}

// A field is its code, its length and its text, so a five-letter name takes seven bytes. The
// length is a single byte, which limits a text to 255 characters.
void putField(std::vector<uint8_t>& reply, uint8_t code, const std::string& text) {
    reply.push_back(code);
    reply.push_back(uint8_t(text.size()));
    reply.insert(reply.end(), text.begin(), text.end());
}

// A request for every receiver, or for this device.
bool isFor(const FakeUdapDevice& device, const std::vector<uint8_t>& request) {
    // A first byte of 1 addresses every receiver; otherwise the six bytes from position 2 must
    // equal the device's MAC. Callers pass packets that hold at least a full header.
    return request[0] == 1 || std::equal(device.mac.begin(), device.mac.end(), request.begin() + 2);
}

}  // namespace

std::string FakeUdapDevice::macText() const {
    // Six pairs of digits, five colons and the closing zero make 18. The digits are upper case,
    // and setDataPackets compares the text exactly.
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

// The result is an int so that -1, for a datagram too short for a header, differs from every
// 16-bit method number.
int FakeUdapDatagram::method() const { return bytes.size() < kHeaderLength ? -1 : number16(bytes, kMethodAt); }

FakeUdapReceiver::FakeUdapReceiver() : devices_(1) {}

FakeUdapReceiver::~FakeUdapReceiver() { stop(); }

bool FakeUdapReceiver::start(uint16_t port) {
    // A joinable thread means the receiver is already running; it keeps its socket and the new
    // port argument is ignored.
    if (thread_.joinable()) return true;
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    // With port 0 the system picks a free port, and getsockname writes it back into local for
    // port_ to take below.
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        ::close(fd);
        return false;
    }
    // serve() reads fd_ and wakeFd_ without a lock, so both must be set before the thread starts.
    fd_ = fd;
    wakeFd_ = eventfd(0, EFD_CLOEXEC);
    port_ = ntohs(local.sin_port);
    thread_ = std::thread([this] { serve(); });
    return true;
}

void FakeUdapReceiver::stop() {
    if (!thread_.joinable()) return;
    // An eventfd takes an eight-byte number. A value above zero makes wakeFd_ readable, which ends
    // the poll that otherwise waits without limit.
    uint64_t one = 1;
    if (write(wakeFd_, &one, sizeof one) != sizeof one) return;
    // The descriptors are closed only after the join, since the thread uses them until it returns.
    thread_.join();
    ::close(fd_);
    ::close(wakeFd_);
    fd_ = wakeFd_ = -1;
}

void FakeUdapReceiver::serve() {
    // Larger than the biggest UDP payload, so no datagram is cut short.
    std::vector<uint8_t> buffer(65536);
    for (;;) {
        pollfd watched[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) continue;
        // Looked at before the socket, so a stop wins over datagrams still waiting.
        if (watched[1].revents) return;
        sockaddr_in from = {};
        socklen_t fromLength = sizeof from;
        ssize_t got = recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0) continue;
        char address[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
        FakeUdapDatagram datagram{{buffer.begin(), buffer.begin() + got}, address, ntohs(from.sin_port)};
        {
            // Recorded before it is answered, so whoever has the reply will find the request in
            // received(). The lock must end here because answer() takes it again.
            std::lock_guard lock(mutex_);
            received_.push_back(datagram);
        }
        answer(datagram);
    }
}

void FakeUdapReceiver::answer(const FakeUdapDatagram& datagram) {
    const std::vector<uint8_t>& request = datagram.bytes;
    // Replies (flag 0) and fragments are not for a receiver to answer.
    if (datagram.method() < 0 || request[kFlagAt] != 1) return;
    // Both lists are filled under the lock and used after it, so a connect handler can call
    // devices() or updateDevice() without a deadlock.
    std::vector<std::vector<uint8_t>> replies;
    std::vector<std::function<void()>> connections;
    {
        std::lock_guard lock(mutex_);
        for (FakeUdapDevice& device : devices_) {
            if (!device.answers || !isFor(device, request)) continue;
            std::vector<uint8_t> reply = replyHeader(device, request);
            switch (datagram.method()) {
            case MethodDiscover:
            case MethodAdvancedDiscover:
                putField(reply, kFieldName, device.name);
                putField(reply, kFieldType, device.type);
                putField(reply, kFieldFirmware, device.firmware);
                putField(reply, kFieldDeviceID, device.deviceID);
                putField(reply, kFieldDeviceStatus, device.deviceStatus);
                break;
            case MethodGetUUID:
                // Inside this switch, continue skips to the next device and drops the reply; only
                // break leads on to the push_back.
                if (device.uuid.empty()) continue;
                // The second of these three bytes is the size: a 16-byte uuid is preceded by 00 10
                // 00.
                reply.insert(reply.end(), {0x00, uint8_t(device.uuid.size()), 0x00});
                reply.insert(reply.end(), device.uuid.begin(), device.uuid.end());
                break;
            case MethodSetData:
                if (request[0] == 1) continue;  // set-up goes to one receiver only
                // The header alone is the reply to a set-up, and it is sent whether or not the
                // packet names a server.
                if (auto connect = connectIfToldServer(device, request)) connections.push_back(std::move(connect));
                break;
            default: continue;
            }
            replies.push_back(std::move(reply));
        }
    }
    // Replies go out first, so the set-up is answered before the handler acts on it.
    for (const auto& reply : replies) send(reply, datagram);
    for (const auto& connect : connections) connect();
}

std::function<void()> FakeUdapReceiver::connectIfToldServer(FakeUdapDevice& device,
                                                             const std::vector<uint8_t>& request) {
    // Called with mutex_ held, as it changes the device and copies the handler. The item count
    // sits at 27 + 32 = 59, so a packet needs 61 bytes before it can be read.
    if (device.deviceStatus != "wait_slimserver" || request.size() < kSetupCountAt + 2) return nullptr;
    size_t at = kSetupCountAt + 2;
    // An item is a two-byte offset, a two-byte length and its data. If the first item at 61 has
    // one byte of data, the next starts at 66; should that be the server address, its four bytes
    // are at 70 to 73.
    for (int item = 0; item < number16(request, kSetupCountAt) && at + 4 <= request.size(); ++item) {
        uint16_t offset = number16(request, at), length = number16(request, at + 2);
        at += 4;
        // An item that claims more data than the packet holds ends the search without a
        // connection.
        if (at + length > request.size()) return nullptr;
        if (offset == kServerAddressOffset && length == kServerAddressLength) {
            char address[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, request.data() + at, address, sizeof address);
            // The handler gets the device as it was while waiting. The new status also keeps a
            // repeated set-up from connecting a second time.
            FakeUdapDevice before = device;
            device.deviceStatus = "connected";
            return [handler = connectHandler_, before, server = std::string(address)] {
                if (handler) handler(before, server);
            };
        }
        at += length;
    }
    return nullptr;
}

// The handler runs on the receiver's thread without mutex_. It must not call stop(), which would
// make that thread join itself.
void FakeUdapReceiver::setConnectHandler(ConnectHandler handler) {
    std::lock_guard lock(mutex_);
    connectHandler_ = std::move(handler);
}

void FakeUdapReceiver::send(const std::vector<uint8_t>& bytes, const FakeUdapDatagram& to) {
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_port = htons(uint16_t(to.fromPort));
    inet_pton(AF_INET, to.fromAddress.c_str(), &target.sin_addr);
    sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof target);
}

std::vector<FakeUdapDevice> FakeUdapReceiver::devices() const {
    std::lock_guard lock(mutex_);
    return devices_;
}

void FakeUdapReceiver::setDevices(std::vector<FakeUdapDevice> devices) {
    std::lock_guard lock(mutex_);
    devices_ = std::move(devices);
}

// The change runs with mutex_ held, so it must not call this receiver's locking methods. An index
// out of range throws from at().
void FakeUdapReceiver::updateDevice(size_t index, const std::function<void(FakeUdapDevice&)>& change) {
    std::lock_guard lock(mutex_);
    change(devices_.at(index));
}

std::vector<FakeUdapDatagram> FakeUdapReceiver::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<FakeUdapDatagram> FakeUdapReceiver::received(uint16_t method) const {
    std::vector<FakeUdapDatagram> matching;
    // received() returns a copy made under its own lock, so the matches can be moved out without
    // touching the records.
    for (auto& datagram : received())
        if (datagram.method() == method) matching.push_back(std::move(datagram));
    return matching;
}

std::vector<std::vector<uint8_t>> FakeUdapReceiver::setDataPackets(const std::string& macText) const {
    std::vector<std::vector<uint8_t>> packets;
    for (const FakeUdapDevice& device : devices()) {
        if (device.macText() != macText) continue;
        // Set-ups addressed to every receiver are left out, just as answer() ignores them. A
        // packet to a device that does not answer is still listed.
        for (const auto& datagram : received(MethodSetData))
            if (datagram.bytes[0] == 0 && isFor(device, datagram.bytes)) packets.push_back(datagram.bytes);
    }
    return packets;
}

void FakeUdapReceiver::clearRecords() {
    std::lock_guard lock(mutex_);
    received_.clear();
}

bool FakeUdapReceiver::waitFor(const std::function<bool()>& condition, TimeInterval timeout) const {
    return RunLoop::current().runUntil(condition, timeout);
}

bool FakeUdapReceiver::waitForDatagrams(size_t count, uint16_t method, TimeInterval timeout) const {
    // Counts what has arrived since the last clearRecords(), not since this call. To wait for one
    // more datagram, clear first or raise the count.
    return waitFor([&] { return received(method).size() >= count; }, timeout);
}

bool FakeUdapReceiver::sendToLastSender(const std::vector<uint8_t>& bytes) {
    FakeUdapDatagram last;
    {
        std::lock_guard lock(mutex_);
        if (received_.empty()) return false;
        // The last datagram counts whatever its method, even one too short for a header.
        last = received_.back();
    }
    send(bytes, last);
    return true;
}

}  // namespace hv
