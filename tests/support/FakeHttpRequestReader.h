#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Foundation/Value.h"

namespace hv {

// One HTTP request as the fake music server received it.
struct FakeHttpRequest {
    int connection = 0;  // serial number of the TCP connection that carried it (1, 2, ...)
    std::string method;
    std::string target;  // as on the request line, query included
    std::string path;    // target without the query
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;  // in the order received
    std::string body;
    Value json;  // the body read as JSON; nil when empty or not JSON

    // The first header of that name (any case); empty when absent.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
};

// Cuts HTTP/1.1 requests out of the bytes of one connection, however they
// were split over reads. Bodies are delimited by Content-Length.
class FakeHttpRequestReader {
public:
    enum class Status { NeedMore, Complete, Malformed };

    void append(std::string_view bytes);
    // The next complete request, if the buffer holds one.
    Status next(FakeHttpRequest& request);
    // A complete header announcing "Expect: 100-continue" whose body has not
    // arrived yet; reported once per request.
    bool takeContinueRequest();

private:
    std::optional<FakeHttpRequest> parseHeader(std::string_view header) const;

    std::string buffer_;
    bool continueAnswered_ = false;
    bool continueWanted_ = false;
};

}  // namespace hv
