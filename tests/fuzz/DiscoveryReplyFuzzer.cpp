// The discovery reply parser on arbitrary datagrams: it must never read past
// the bytes (the sanitizers watch), must give only ports a URL can carry and
// names that are UTF-8, and what it reads must read the same once written
// back as a reply.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Classes/server/HVServer.h"
#include "Classes/server/HVServerDiscoverer.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Utf8.h"

namespace {

using hv::HVServerDiscoverer;

void require(bool condition) {
    if (!condition) __builtin_trap();
}

void appendField(std::vector<uint8_t>& bytes, const char* tag, const std::string& value) {
    bytes.insert(bytes.end(), tag, tag + 4);
    bytes.push_back(uint8_t(value.size()));
    bytes.insert(bytes.end(), value.begin(), value.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hv::LogCapture quiet(true);
    // A copy of exactly the input's size, so any read past it is caught.
    std::vector<uint8_t> datagram(data, data + size);
    auto reply = HVServerDiscoverer::parseReply(std::span<const uint8_t>(datagram.data(), datagram.size()));
    if (!reply) {
        require(!HVServerDiscoverer::serverForReply(datagram, "192.168.1.20"));
        return 0;
    }
    require(reply->port >= 0 && reply->port <= 65535);
    require(reply->name.isNil() || (reply->name.isString() && hv::isValidUtf8(reply->name.string())));

    auto server = HVServerDiscoverer::serverForReply(datagram, "192.168.1.20");
    require(server.has_value());
    require(hv::HVServer::normalizeURL(server->first) == server->first);
    require(server->second.isEqual(reply->name));

    if (reply->name.isNil()) return 0;
    std::vector<uint8_t> rewritten = {'E'};
    appendField(rewritten, "NAME", reply->name.string());
    appendField(rewritten, "JSON", reply->port ? std::to_string(reply->port) : "");
    auto again = HVServerDiscoverer::parseReply(rewritten);
    require(again && again->port == reply->port && again->name.isEqual(reply->name));
    return 0;
}
