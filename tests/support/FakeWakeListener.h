#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/UniqueFd.h"

namespace hv {

class FdWatch;

// Wake-on-LAN magic packets (six 0xFF bytes, then one MAC sixteen times)
// heard on a UDP port of a loopback address, on the run loop of the thread
// that made the listener; that thread alone uses it.
class FakeWakeListener {
public:
    // Binds the address's port (0: an ephemeral one); port() is 0 when it cannot.
    FakeWakeListener(const std::string& address, uint16_t port);
    ~FakeWakeListener();
    FakeWakeListener(const FakeWakeListener&) = delete;
    FakeWakeListener& operator=(const FakeWakeListener&) = delete;

    uint16_t port() const { return port_; }
    // The MAC each magic packet heard wakes ("02:FC:00:00:00:01"), in order;
    // datagrams that are no magic packet are left out.
    const std::vector<std::string>& wokenMACs() const { return woken_; }

    // The MAC a magic packet wakes; "" for other bytes.
    static std::string wokenMAC(const std::vector<uint8_t>& packet);

private:
    void receive();

    UniqueFd fd_;
    uint16_t port_ = 0;
    std::unique_ptr<FdWatch> watch_;
    std::vector<std::string> woken_;
};

}  // namespace hv
