#pragma once

#include <cstdint>
#include <string>

namespace hv::test {

// A player knows one SlimProto port for every server: fakes at 127.0.0.1
// and 127.0.0.2 take its players on one port. A port both hosts have free,
// held on each (bound and not listening: a connect to it is refused, and no
// other socket, another test's server above all, takes it) until it is let
// go on a host for a fake to listen there at once.
class PlayerPortOnTwoHosts {
public:
    static constexpr const char* kFirstHost = "127.0.0.1";
    static constexpr const char* kSecondHost = "127.0.0.2";

    PlayerPortOnTwoHosts();
    ~PlayerPortOnTwoHosts();
    PlayerPortOnTwoHosts(const PlayerPortOnTwoHosts&) = delete;
    PlayerPortOnTwoHosts& operator=(const PlayerPortOnTwoHosts&) = delete;

    uint16_t port() const { return port_; }
    // Lets the port go on that host (one of the two); returns it.
    uint16_t release(const std::string& host);

private:
    uint16_t port_ = 0;
    int first_ = -1;
    int second_ = -1;
};

}  // namespace hv::test
