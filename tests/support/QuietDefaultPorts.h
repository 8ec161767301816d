#pragma once

#include <cstdint>

namespace hv {

// The default ports of the music servers (discovery on UDP 3483, the
// player's SlimProto on TCP 3483) may belong to a developer's own server on
// this machine. While this lives, HOVRA_DISCOVERY_PORT and
// HOVRA_SLIMPROTO_PORT name ports of this process where nothing answers (a
// UDP port held silent; a TCP port bound but never listening, which
// refuses), unless the environment names others; the code under test and
// every program it starts inherit them. A test that wants a fake there
// names the fake's ports instead.
class QuietDefaultPorts {
public:
    QuietDefaultPorts();
    ~QuietDefaultPorts();
    QuietDefaultPorts(const QuietDefaultPorts&) = delete;
    QuietDefaultPorts& operator=(const QuietDefaultPorts&) = delete;

private:
    int discovery_ = -1;
    int slimProto_ = -1;
};

}  // namespace hv
