#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/FakeMusicServer.h"

namespace hv {

// How one probe route answers (any method; a GET gets no body either).
struct FakeProbeAnswer {
    int status = 200;
    std::string contentType;               // the "Content-Type" as written; "" sends none
    std::optional<int64_t> contentLength;  // the "Content-Length" announced; none sends none
    std::string location;                  // the "Location"; "" sends none
    bool silent = false;                   // reads the request and answers only when told (answerHeld)
};

// The shortener's scripted replies, in the service's version-3 form.
enum class FakeShortenerReply {
    Success,      // {"status_code":200,"data":{"url":short,"long_url":long},...}
    ErrorText,    // a JSON object whose "error" is not null
    Array,        // a JSON array
    NotJson,      // a text that is no JSON
    EmptyUrl,     // success with an empty "url"
    ServerError,  // status 500
    Dropped,      // the connection closes without a byte
};

// The web the program reaches, on 127.0.0.1 on the fake music server's
// HTTP plumbing: probe routes for the link checker (statuses, Location
// chains, MIME types, lengths, silence, loops), pages with the HTML a test
// gives, and the URL shortener's endpoint. Every request is recorded.
// Every method may be called from the test's thread.
class FakeWebServices {
public:
    static constexpr const char* ShortenerPath = "/v3/shorten/";

    FakeWebServices();
    // The server stops before the routes' state goes.
    ~FakeWebServices() { stop(); }
    FakeWebServices(const FakeWebServices&) = delete;
    FakeWebServices& operator=(const FakeWebServices&) = delete;

    bool start(uint16_t port = 0);
    void stop();
    uint16_t port() const { return server_.port(); }
    // "http://127.0.0.1:PORT" + path.
    std::string url(const std::string& path) const;
    // "http://127.0.0.1:PORT", the address to give ServiceAddresses.
    std::string baseAddress() const;
    // The wire underneath.
    FakeMusicServer& server() { return server_; }

    // --- Probe routes and pages: every request for the path (query aside).
    void answer(const std::string& path, const FakeProbeAnswer& answer);
    // A status with a Location to the given path of this host.
    void redirect(const std::string& path, const std::string& toPath, int status = 302);
    // Each path redirects to the next; the last answers `last`.
    void redirectChain(const std::vector<std::string>& paths, const FakeProbeAnswer& last);
    // Two paths redirecting to each other for ever.
    void loop(const std::string& pathA, const std::string& pathB);
    void silence(const std::string& path);
    // The requests a silent path holds, on connections still open, get this
    // answer now; returns how many did. Later requests stay silent.
    size_t answerHeld(const std::string& path, const FakeProbeAnswer& answer);
    // A page: "text/html; charset=utf-8" with the HTML on GET, its head on HEAD.
    void page(const std::string& path, const std::string& html);

    // --- The shortener: every request on ShortenerPath answers the reply
    // set last (Success unless set); a success names shortUrl.
    void scriptShortener(FakeShortenerReply reply, const std::string& shortUrl = "http://bit.ly/hovra1");

    // --- What arrived (a copy), in order; requests for one path only.
    std::vector<FakeHttpRequest> requests() const { return server_.requests(); }
    std::vector<FakeHttpRequest> requestsFor(const std::string& path) const { return server_.requestsFor(path); }
    size_t requestCount() const { return server_.requests().size(); }
    void clearRecords() { server_.clearRecords(); }
    // Runs the calling thread's loop until `count` requests arrived in all.
    bool waitForRequests(size_t count, TimeInterval timeout = patience());

private:
    bool route(FakeHttpConnection& connection, const FakeHttpRequest& request);
    std::string shortenerReply(const FakeHttpRequest& request) const;

    FakeMusicServer server_;
    mutable std::mutex mutex_;
    std::map<std::string, FakeProbeAnswer> answers_;
    std::map<std::string, std::string> pages_;
    std::multimap<std::string, std::weak_ptr<FakeHttpConnection>> held_;  // path: a connection left unanswered
    FakeShortenerReply shortenerReply_ = FakeShortenerReply::Success;
    std::string shortUrl_ = "http://bit.ly/hovra1";
};

}  // namespace hv
