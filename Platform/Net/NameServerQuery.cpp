/*
 * Sends an IPv4 address query to a name server on the loopback, using the resolver library with a
 * state of its own. ask sets up that state, sends the query and closes the state; addressesIn then
 * picks the addresses out of the raw answer. An empty result is turned into a host-not-found
 * error.
 */
#include "Platform/Net/NameServerQuery.h"

#include <arpa/nameser.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>

#include <array>
#include <cstring>

#include "Platform/Foundation/EnvironmentPort.h"
#include "Platform/Net/SocketError.h"

namespace hv {

namespace {

// The system resolver's own defaults (resolv.conf's "timeout" and "attempts").
constexpr int kSecondsATry = RES_TIMEOUT;
constexpr int kTries = RES_DFLRETRY;

std::vector<SocketAddress> addressesIn(const unsigned char* answer, int length, int port) {
    std::vector<SocketAddress> addresses;
    ns_msg message;
    if (ns_initparse(answer, length, &message) != 0) return addresses;
    for (int index = 0; index < ns_msg_count(message, ns_s_an); ++index) {
        ns_rr record;
        // A record that can't be parsed ends the reading; addresses found before it are kept.
        if (ns_parserr(&message, ns_s_an, index, &record) != 0) break;
        // Other records are passed over: an answer with a CNAME and one A record gives one
        // address.
        if (ns_rr_type(record) != ns_t_a || ns_rr_rdlen(record) != sizeof(uint32_t)) continue;
        uint32_t address = 0;
        // Copied bytewise because record data need not be aligned; the address stays in network
        // byte order.
        std::memcpy(&address, ns_rr_rdata(record), sizeof address);
        addresses.push_back(SocketAddress::ipv4(address, port));
    }
    return addresses;
}

}  // namespace

uint16_t NameServerQuery::givenPort() {
    // Read once, at the first call; later changes to the environment have no effect.
    static const uint16_t port = EnvironmentPort::read("HOVRA_NAME_SERVER_PORT", 0);
    return port;
}

std::vector<SocketAddress> NameServerQuery::ask(uint16_t serverPort, const std::string& name, int port,
                                                ErrorPtr* error) {
    struct __res_state state = {};
    // Fills the state from the system's configuration, so the overrides below must come after it.
    res_ninit(&state);
    // This server alone, whatever resolv.conf lists or sets.
    state.nscount = 1;
    state.nsaddr_list[0] = {};
    state.nsaddr_list[0].sin_family = AF_INET;
    state.nsaddr_list[0].sin_port = htons(serverPort);
    state.nsaddr_list[0].sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    state.retrans = kSecondsATry;
    state.retry = kTries;
    std::array<unsigned char, 4096> answer;
    int length = res_nquery(&state, name.c_str(), ns_c_in, ns_t_a, answer.data(), int(answer.size()));
    // Fetched before the state is closed, for the error text below.
    int failure = state.res_h_errno;
    res_nclose(&state);
    std::vector<SocketAddress> addresses;
    if (length > 0) addresses = addressesIn(answer.data(), length, port);
    if (addresses.empty() && error) {
        // A positive length without addresses means that a reply came but held no usable A record.
        // A temporary failure (TRY_AGAIN) is reported as EAI_AGAIN, the rest as EAI_NONAME.
        const char* reason = length > 0 ? "no address" : hstrerror(failure);
        *error = SocketError::hostNotFound(name, reason, failure == TRY_AGAIN ? EAI_AGAIN : EAI_NONAME);
    }
    return addresses;
}

}  // namespace hv
