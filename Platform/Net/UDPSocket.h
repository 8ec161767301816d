#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/FdWatch.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/UniqueFd.h"

namespace hv {

// An IPv4 UDP socket on a run loop (a CFSocket of datagrams): every datagram
// that arrives goes to the receive handler with its sender's address and
// port. Under HOVRA_LOOPBACK_ONLY it listens on 127.0.0.1 alone and sending
// to an address beyond loopback is refused.
// Used only on the thread that made it, whose run loop delivers the datagrams.
class UDPSocket {
public:
    using ReceiveHandler =
        std::function<void(const std::vector<uint8_t>& bytes, const std::string& fromAddress, int fromPort)>;

    // Datagrams are delivered on the calling thread's run loop.
    UDPSocket();
    ~UDPSocket();
    UDPSocket(const UDPSocket&) = delete;
    UDPSocket& operator=(const UDPSocket&) = delete;

    // Makes the socket (address reuse on) and starts listening for datagrams;
    // true when it is open.
    bool open();
    // Opens when needed and binds to the port (0: any free one) on the
    // dotted address ("": NetworkInterfaces::defaultLocalAddress()). A
    // socket that sends before it is bound is bound so on its first send.
    bool bind(int port = 0, const std::string& address = "");
    bool enableBroadcast(bool enabled = true);
    // True when the whole datagram went out.
    bool sendTo(const std::string& address, int port, const std::vector<uint8_t>& bytes);
    // Called on the loop; it may close or destroy the socket.
    void setReceiveHandler(ReceiveHandler handler) { handler_ = std::move(handler); }
    void close();

    bool isOpen() const { return socket_.isValid(); }
    // The bound port; 0 when not bound.
    int localPort() const;
    // What the last failed call met; nullptr when none failed.
    ErrorPtr lastError() const { return lastError_; }
    int nativeSocket() const { return socket_.get(); }

private:
    void receive();
    bool failed(int errnum);

    RunLoop& loop_;
    UniqueFd socket_;
    std::unique_ptr<FdWatch> watch_;
    ReceiveHandler handler_;
    ErrorPtr lastError_;
    bool bound_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace hv
