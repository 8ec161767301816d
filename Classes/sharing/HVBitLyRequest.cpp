/*
 * Asks the link shortening service for a short form of one URL and passes the result to a
 * callback. The request address is built from the account and the escaped long link; the finished
 * reply is parsed as JSON and leads to the short link, an error report, or nothing if the request
 * was cancelled or has no callback. The callback and error handler come through setTarget, so that
 * has to be called before the reply arrives.
 */
#include "HVBitLyRequest.h"

#include <cstdlib>

#include "Classes/JSON/NSString_ZBJSON.h"
#include "Classes/links/ServiceAddresses.h"
#include "Platform/Foundation/PercentEscaping.h"

namespace hv {

namespace {

constexpr const char* kBitLyLogin = "marshfeldtorb";
constexpr const char* kBitLyApiKey = "R_d198d05fc6f9564f69e023ebc603c008";

// A variable that is set but empty counts as not set.
std::string configured(const char* variable, const char* builtIn) {
    const char* value = std::getenv(variable);
    return value && *value ? value : builtIn;
}

// The service's API puts its parameters after a path ending in "/".
std::string withSlashBeforeQuery(const std::string& link) {
    // "host/page?id=7" becomes "host/page/?id=7". A link without a query, or with the slash
    // already there, stays as it is; the check for position 0 keeps the look at the character
    // before "?" within the text.
    size_t query = link.find('?');
    if (query == std::string::npos || query == 0 || link[query - 1] == '/') return link;
    return link.substr(0, query) + "/" + link.substr(query);
}

}  // namespace

std::shared_ptr<HVBitLyRequest> HVBitLyRequest::requestWithURLString(const std::string& longURL) {
    return enter(std::shared_ptr<HVBitLyRequest>(new HVBitLyRequest(longURL)));
}

HVBitLyRequest::HVBitLyRequest(std::string longURL)
    : HVJSONRPCRequest(nullptr, nullptr, false), urlString_(std::move(longURL)) {}

void HVBitLyRequest::setTarget(const void* target, ShortURLSelector action, HVErrorSelector error) {
    target_ = target;
    shortAction_ = std::move(action);
    errorAction_ = std::move(error);
}

HVBitLyRequest::Account HVBitLyRequest::account() {
    return {configured("HOVRA_SHORTENER_LOGIN", kBitLyLogin), configured("HOVRA_SHORTENER_API_KEY", kBitLyApiKey)};
}

// The link is one query value: escaped whole, so its own "?", "&" and "="
// cannot add pairs to the request (a link holding "&apiKey=" would replace
// the account's key).
std::string HVBitLyRequest::createShortyURL(const std::string& longURL) {
    Account shortener = account();
    return ServiceAddresses::address(ServiceRole::Shortener) +
           "/v3/shorten/?login=" + percentEscapedComponent(shortener.login) +
           "&apiKey=" + percentEscapedComponent(shortener.apiKey) +
           "&longUrl=" + percentEscapedComponent(withSlashBeforeQuery(longURL)) + "&format=json";
}

// No request is made if the address does not form a valid URL.
std::optional<URLRequest> HVBitLyRequest::constructRequest() {
    std::optional<URL> url = URL::create(createShortyURL(urlString_));
    if (!url) return std::nullopt;
    return URLRequest(*url);
}

void HVBitLyRequest::connectionDidFinishLoading(URLConnection&) {
    Value text = takeReplyText();
    // Kept as text before parsing, so that an unexpected reply can be quoted in the error.
    std::string replyText = text.description();
    // A missing reply leaves this empty, which is no dictionary, so it is reported as unexpected.
    Value reply = text ? JSONValue(text.str()) : Value();
    if (!reply.isDictionary()) {
        reportUnexpectedResponse(replyText);
    } else if (Value error = reply["error"]; error && !error.isNull()) {
        // An "error" that is JSON null does not lead here; the reply is then treated as a success.
        // With a real error the short link is not looked at.
        if (reportsErrors()) reportError("[ERR]");
    } else if (shortAction_ && !cancelled_) {
        deliverShortURL(reply, replyText);
    }
    // Runs on each path, after any callback has been given its values.
    collect();
}

void HVBitLyRequest::deliverShortURL(const Value& reply, const std::string& replyText) {
    // A missing, empty or non-text link counts as an unexpected response, so the callback never
    // gets an empty one.
    Value shortURL = reply["data"]["url"];
    if (shortURL.isString() && !shortURL.string().empty()) {
        // The long link goes along, so a receiver with several requests can tell which one was
        // answered.
        shortAction_(shortURL.string(), urlString_);
    } else {
        reportUnexpectedResponse(replyText);
    }
}

void HVBitLyRequest::reportUnexpectedResponse(const std::string& replyText) {
    if (reportsErrors()) reportError("[BITLY] Unexpected response '" + replyText + "'.");
}

}  // namespace hv
