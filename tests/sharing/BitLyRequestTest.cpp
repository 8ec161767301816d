/*
 * Drives HVBitLyRequest against fake web services on loopback and checks what goes out and what
 * comes back. A test calls shorten(), which aims the request's two callbacks at the fixture's
 * record, then settled() runs the main loop until the exchange has ended, and only then are the
 * record and the server's request list read. The tests keep just a weak pointer to a request, so
 * they also see when it is released. Further tests cover cancelling and an address that cannot be
 * used.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Classes/sharing/HVBitLyRequest.h"
#include "Classes/links/ServiceAddresses.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Net/URLConnection.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/FakeWebServices.h"
#include "tests/support/UrlQueryFields.h"

namespace hv {

namespace {

// The shortener's caller: every callback in arrival order.
struct ShortenerRecord {
    std::vector<std::pair<std::string, std::string>> shortened;
    std::vector<std::string> errors;
    // Only ever compared with null: the request may already be destroyed when a test looks here.
    std::vector<HVJSONRPCRequest*> failedRequests;

    void shortURL(const std::string& shortURL, const std::string& longURL) { shortened.emplace_back(shortURL, longURL); }
    void failure(const std::string& text, HVJSONRPCRequest* request) {
        errors.push_back(text);
        failedRequests.push_back(request);
    }
    // Successes and failures together, so that 1 means exactly one outcome and 0 means silence.
    size_t calls() const { return shortened.size() + errors.size(); }
};

// The shortener on the fake web services, on loopback.
class BitLyRequestTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // The server must be running before its base address is handed to the shortener role.
        ASSERT_TRUE(web.start());
        address = ServiceAddresses::setAddress(ServiceRole::Shortener, web.baseAddress());
    }
    void TearDown() override {
        ServerTest::TearDown();
        web.stop();
    }
    // The local shared pointer ends with this function, so from then on the caller's weak pointer
    // shows whether something else keeps the request alive. The target is set before call() so
    // that no outcome can find it missing.
    std::weak_ptr<HVBitLyRequest> shorten(const std::string& longURL) {
        auto request = HVBitLyRequest::requestWithURLString(longURL);
        request->setTarget(&record, HV_SELECTOR(&record, ShortenerRecord, shortURL),
                           HV_SELECTOR(&record, ShortenerRecord, failure));
        request->call();
        return request;
    }
    // Every exchange ended and what it delivered has arrived.
    bool settled() {
        // The drain runs only if the wait succeeded. The comma expression discards its result and
        // yields true, so settled() is false only when an exchange did not end in time.
        return runUntil([] { return URLConnection::unfinishedOnCurrentThread() == 0; }) &&
               (RunLoop::main().drain(), true);
    }
    std::string lastTarget() const {
        std::vector<FakeHttpRequest> requests = web.requestsFor(FakeWebServices::ShortenerPath);
        return requests.empty() ? "" : requests.back().target;
    }

    // Members are destroyed in reverse order, so the address registration goes before the server
    // it points to.
    FakeWebServices web;
    Registration address;
    ShortenerRecord record;
};

TEST_F(BitLyRequestTest, TheRequestNamesTheAccountTheLinkAsOneValueAndJson) {
    struct Case {
        const char* longURL;
        const char* sentLink;
    };
    // The second link shows the one change made to a link: "/play?id=7" is sent as "/play/?id=7",
    // with a slash before the query. The others arrive as given once decoded, including the space,
    // the plus and the fragment.
    const std::vector<Case> cases = {
        {"http://example.org/a.mp3", "http://example.org/a.mp3"},
        {"http://example.org/play?id=7&apiKey=stolen", "http://example.org/play/?id=7&apiKey=stolen"},
        {"http://example.org/dir/?q=a b", "http://example.org/dir/?q=a b"},
        {"http://example.org/?q=x+y#top", "http://example.org/?q=x+y#top"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longURL);
        // Emptied in place, so the size checks count this case alone. The server's request list
        // keeps growing, which is why lastTarget() takes its last entry.
        record = {};
        shorten(c.longURL);
        ASSERT_TRUE(settled());
        std::string target = lastTarget();
        EXPECT_TRUE(target.starts_with("/v3/shorten/?login=marshfeldtorb&apiKey=R_d198d05fc6f9564f69e023ebc603c008&longUrl="))
            << target;
        EXPECT_TRUE(target.ends_with("&format=json")) << target;
        EXPECT_EQ(percentDecoded(queryField(target, "longUrl")), c.sentLink);
        EXPECT_EQ(queryField(target, "apiKey"), "R_d198d05fc6f9564f69e023ebc603c008") << "the link's pair stays inside its value";
        // A raw space would break the request line and a raw "#" would cut off the rest, so both
        // must have been sent encoded.
        EXPECT_EQ(target.find_first_of(" #"), std::string::npos);
        ASSERT_EQ(record.shortened.size(), 1u);
        EXPECT_EQ(record.shortened[0].second, c.longURL) << "the link as the caller gave it";
    }
    EXPECT_EQ(web.requestsFor(FakeWebServices::ShortenerPath)[0].method, "GET");
}

TEST_F(BitLyRequestTest, TheAccountComesFromTheConfigurationAndIsNeverLogged) {
    setenv("HOVRA_SHORTENER_LOGIN", "someone", 1);
    // The "&" forces encoding: unencoded, it would end the value after "R_secret".
    setenv("HOVRA_SHORTENER_API_KEY", "R_secret&key", 1);
    LogCapture log;
    shorten("http://example.org/a.mp3");
    // A scripted server error lets the log check cover a failing exchange too.
    web.scriptShortener(FakeShortenerReply::ServerError);
    shorten("http://example.org/b.mp3");
    ASSERT_TRUE(settled());
    unsetenv("HOVRA_SHORTENER_LOGIN");
    unsetenv("HOVRA_SHORTENER_API_KEY");
    std::vector<FakeHttpRequest> requests = web.requestsFor(FakeWebServices::ShortenerPath);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(queryField(requests[0].target, "login"), "someone");
    EXPECT_EQ(queryField(requests[0].target, "apiKey"), "R_secret%26key");
    EXPECT_EQ(log.count("someone"), 0u);
    // The part before the "&" is searched for, so both the raw and the encoded key would be found.
    EXPECT_EQ(log.count("R_secret"), 0u);
}

TEST_F(BitLyRequestTest, EachReplyEndsInOneCallback) {
    struct Case {
        FakeShortenerReply reply;
        const char* error;  // nullptr: success
    };
    const std::vector<Case> cases = {
        {FakeShortenerReply::Success, nullptr},
        {FakeShortenerReply::ErrorText, "[ERR]"},
        {FakeShortenerReply::Array, "[BITLY] Unexpected response '["},
        {FakeShortenerReply::NotJson, "[BITLY] Unexpected response '"},
        {FakeShortenerReply::EmptyUrl, "[BITLY] Unexpected response '{"},
        {FakeShortenerReply::ServerError, "[CONN] Connect error, code 500."},
        {FakeShortenerReply::Dropped, "[CONN] Connect error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error ? c.error : "success");
        record = {};
        web.scriptShortener(c.reply, "http://bit.ly/short7");
        std::weak_ptr<HVBitLyRequest> request = shorten("http://example.org/a.mp3");
        EXPECT_FALSE(request.expired()) << "the heap holds the request nobody else holds";
        ASSERT_TRUE(settled());
        EXPECT_EQ(record.calls(), 1u);
        if (!c.error) {
            ASSERT_EQ(record.shortened.size(), 1u);
            EXPECT_EQ(record.shortened[0], std::make_pair(std::string("http://bit.ly/short7"), std::string("http://example.org/a.mp3")));
        } else {
            ASSERT_EQ(record.errors.size(), 1u);
            EXPECT_TRUE(record.errors[0].starts_with(c.error)) << record.errors[0];
            // A message is either exactly the listed text or goes on to quote the reply and closes
            // with "'.". A connection error with anything appended would thus fail, although its
            // beginning matches.
            EXPECT_TRUE(record.errors[0] == c.error || record.errors[0].ends_with("'.")) << record.errors[0];
            EXPECT_NE(record.failedRequests[0], nullptr);
        }
        // One more drain lets go of whatever still held the request while it delivered.
        RunLoop::main().drain();
        EXPECT_TRUE(request.expired()) << "the heap lets go once it delivered";
    }
}

TEST_F(BitLyRequestTest, ACancelledRequestTellsNothing) {
    std::weak_ptr<HVBitLyRequest> request = shorten("http://example.org/a.mp3");
    // No loop has run since call(), so the request is still alive here and lock() gives a usable
    // pointer.
    request.lock()->cancel();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(request.expired());
    EXPECT_EQ(record.calls(), 0u);
}

TEST_F(BitLyRequestTest, NoServiceAddressCannotConnect) {
    // Replaces the address from SetUp while this test runs. The text is no URL, so the error has
    // to arrive without waiting for an exchange to end.
    Registration broken = ServiceAddresses::setAddress(ServiceRole::Shortener, "no address");
    shorten("http://example.org/a.mp3");
    RunLoop::main().drain();
    EXPECT_EQ(record.errors, std::vector<std::string>{"[CONN] Cannot connect to server."});
}

}  // namespace

}  // namespace hv
