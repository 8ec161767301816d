#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/server/HVJSONRPCRequest.h"
#include "Platform/Foundation/Selector.h"

namespace hv {

// One request to the URL shortener's version-3 API: a long link in, its
// short form out. It keeps itself alive in the request heap from its
// creation until it has delivered, so a caller need not hold it; one that
// does may cancel it, and then hears nothing. Failures reach the error
// selector as "[CONN] ..." (no connection, a status other than 200, a
// dropped connection), "[ERR]" (the service's own error) or the
// unexpected-response text. The account's login and key are the
// configuration's (see account) and appear in no log line. Main thread
// only.
class HVBitLyRequest : public HVJSONRPCRequest {
public:
    // The longest reply read, as for the other services' JSON: the
    // shortener's answer is a few hundred bytes.
    static constexpr uint64_t kLargestReply = 8 * 1024 * 1024;

    // The short link, and the long one as the request was given it: callers
    // compare the second with the link they asked for.
    using ShortURLSelector = Selector<void(const std::string& shortURL, const std::string& longURL)>;

    struct Account {
        std::string login;
        std::string apiKey;
    };

    static std::shared_ptr<HVBitLyRequest> requestWithURLString(const std::string& longURL);

    void setTarget(const void* target, ShortURLSelector action, HVErrorSelector error);

    const std::string& urlString() const { return urlString_; }
    void setUrlString(std::string longURL) { urlString_ = std::move(longURL); }

    // The shortening address for a long link: the service's address, the
    // account, the link as one query value and format=json. A link with a
    // query gets a "/" before its "?" when its path lacks one.
    static std::string createShortyURL(const std::string& longURL);
    // HOVRA_SHORTENER_LOGIN and HOVRA_SHORTENER_API_KEY where set, else the
    // program's own account.
    static Account account();

protected:
    explicit HVBitLyRequest(std::string longURL);

    std::optional<std::vector<uint8_t>> constructBody() override { return std::nullopt; }
    std::optional<URLRequest> constructRequest() override;
    const char* HTTPMethod() const override { return "GET"; }
    uint64_t largestReply() const override { return kLargestReply; }
    // A shortener that fails says nothing about the music server's network.
    void evaluateConnectionError() override {}
    void connectionDidFinishLoading(URLConnection& connection) override;

private:
    void deliverShortURL(const Value& reply, const std::string& replyText);
    void reportUnexpectedResponse(const std::string& replyText);

    std::string urlString_;
    ShortURLSelector shortAction_;
};

}  // namespace hv
