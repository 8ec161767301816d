#pragma once

#include <string>
#include <string_view>

#include "Platform/Foundation/Clock.h"

namespace hv {

// The exact response bytes of a server of the family, header sets and
// header order as the real server writes them.
namespace FakeHttpResponses {

inline constexpr std::string_view ServerName = "Logitech Media Server (7.9.1 - TRUNK)";
inline constexpr std::string_view DefaultRealm = "Logitech Media Server";

// "Sat, 12 Dec 2026 05:21:37 GMT"
std::string httpDate(TimeInterval date);
// One chunk of a chunked body: upper-case hex size line, data, CR LF.
std::string chunk(std::string_view data);

std::string jsonRpc(std::string_view body);
// closing: the reply announces "Connection: close" (the disconnect reply).
std::string cometd(std::string_view body, bool closing);
// The header of the streaming connection; the chunks follow.
std::string cometdStreamHeader();
// Its header set comes from the server's HTTP daemon, not from the server.
std::string unauthorized(std::string_view realm, TimeInterval date);
std::string notFound(TimeInterval date);
std::string file(std::string_view contentType, std::string_view bytes, TimeInterval date);
// Any status, for tests that need one the server would not send by itself.
std::string plain(int status, std::string_view contentType, std::string_view body);

}  // namespace FakeHttpResponses

}  // namespace hv
