/*
 * Turns a URLRequest into the settings for one curl transfer, all of them in the constructor.
 */
#include "CurlRequestOptions.h"

namespace hv {

namespace {

CurlRequestOptions::Method methodFor(const std::string& name) {
    // The comparison is exact: "get" in lower case counts as Other and goes by its name.
    if (name == "GET") return CurlRequestOptions::Method::Get;
    if (name == "HEAD") return CurlRequestOptions::Method::Head;
    if (name == "POST") return CurlRequestOptions::Method::Post;
    return CurlRequestOptions::Method::Other;
}

std::vector<std::string> headerLinesFor(const HTTPHeaderFields& fields) {
    std::vector<std::string> lines;
    for (const auto& [name, value] : fields.fields()) {
        // "Name;" is curl's way of sending a field with an empty value.
        lines.push_back(value.empty() ? name + ";" : name + ": " + value);
    }
    // A name with a colon and no value makes curl leave out its own field of that name, whereas
    // "Expect;" would send it empty.
    lines.push_back("Expect:");
    return lines;
}

}  // namespace

// Members are initialised in the order the class declares them: sendsBody_ reads method_, and
// body_ reads sendsBody_, so they must stay declared in that order. A GET's body is dropped here.
CurlRequestOptions::CurlRequestOptions(const URLRequest& request)
    : url_(request.url()),
      method_(methodFor(request.HTTPMethod())),
      methodName_(request.HTTPMethod()),
      sendsBody_(method_ == Method::Post || (method_ == Method::Other && !request.HTTPBody().empty())),
      body_(sendsBody_ ? request.HTTPBody() : std::vector<uint8_t>()),
      headerLines_(headerLinesFor(request.allHTTPHeaderFields())),
      offersCurlEncodings_(!request.valueForHTTPHeaderField("Accept-Encoding")),
      sendsDefaultUserAgent_(!request.valueForHTTPHeaderField("User-Agent")),
      maximumBodyLength_(request.maximumBodyLength()) {}

}  // namespace hv
