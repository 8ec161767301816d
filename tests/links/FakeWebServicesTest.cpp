/*
 * Checks the fake web server that stands in for a link shortener and for ordinary web pages. Each
 * test starts its own server, scripts an answer, then fetches it over a real connection with a
 * blocking request. The checks cover what comes back and, for the shortener, what the server
 * recorded.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Classes/JSON/NSString_ZBJSON.h"
#include "Platform/Net/URLConnection.h"
#include "tests/support/FakeWebServices.h"

namespace hv {
namespace {

class FakeWebServicesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(web.start()); }

    URLConnection::SynchronousResult get(const std::string& target) {
        // The URL is dereferenced unchecked, so the target must form a valid URL with the server's
        // base.
        return URLConnection::sendSynchronousRequest(URLRequest(*URL::create(web.url(target))), 10);
    }
    static std::string body(const URLConnection::SynchronousResult& result) {
        return std::string(result.data.begin(), result.data.end());
    }

    FakeWebServices web;
};

TEST_F(FakeWebServicesTest, TheShortenerAnswersAsScriptedAndRecordsTheRequest) {
    std::string target = std::string(FakeWebServices::ShortenerPath) +
                         "?login=hovra&apiKey=KEY&longUrl=http%3A%2F%2F127.0.0.1%2Fa&format=json";
    auto success = get(target);
    ASSERT_TRUE(success.response);
    Value reply = JSONValue(body(success));
    EXPECT_EQ(reply["data"]["url"].stringValue(), "http://bit.ly/hovra1");
    // The long URL comes back still percent-encoded, just as it stood in the query.
    EXPECT_EQ(reply["data"]["long_url"].stringValue(), "http%3A%2F%2F127.0.0.1%2Fa");
    ASSERT_EQ(web.requestsFor(FakeWebServices::ShortenerPath).size(), 1u);
    // Requests are looked up by path alone, but the record keeps the whole target with its query.
    EXPECT_EQ(web.requestsFor(FakeWebServices::ShortenerPath)[0].target, target);

    struct Case {
        FakeShortenerReply reply;
        int status;
        std::function<bool(const Value&)> holds;
    };
    // Four of the replies are unusable yet have status 200, so only the body tells them from a
    // success. For the server error the status is what counts, and its check accepts whatever body
    // comes.
    const Case cases[] = {
        {FakeShortenerReply::ErrorText, 200, [](const Value& json) { return json["error"].isString(); }},
        {FakeShortenerReply::Array, 200, [](const Value& json) { return json.isArray(); }},
        {FakeShortenerReply::NotJson, 200, [](const Value& json) { return json.isNil(); }},
        {FakeShortenerReply::EmptyUrl, 200, [](const Value& json) { return json["data"]["url"].stringValue().empty(); }},
        {FakeShortenerReply::ServerError, 500, [](const Value&) { return true; }},
    };
    for (const Case& c : cases) {
        web.scriptShortener(c.reply);
        auto result = get(target);
        ASSERT_TRUE(result.response) << static_cast<int>(c.reply);
        EXPECT_EQ(result.response->statusCode(), c.status);
        EXPECT_TRUE(c.holds(JSONValue(body(result)))) << static_cast<int>(c.reply);
    }
    // A dropped connection gives no response object at all, unlike the server error above, which
    // has one with status 500.
    web.scriptShortener(FakeShortenerReply::Dropped);
    EXPECT_FALSE(get(target).response);
}

TEST_F(FakeWebServicesTest, PagesAndProbeRoutesAnswerEveryMethod) {
    web.page("/index.html", "<html><a href=\"/a.mp3\">song</a></html>");
    // The page was registered without a query, so this also shows that "?x=1" plays no part in
    // finding it.
    auto page = get("/index.html?x=1");
    ASSERT_TRUE(page.response);
    EXPECT_EQ(page.response->MIMEType(), "text/html");
    EXPECT_EQ(body(page), "<html><a href=\"/a.mp3\">song</a></html>");

    FakeProbeAnswer typed;
    typed.status = 404;
    // The mixed case shows that the header value arrives exactly as scripted, and the 404 that an
    // error status still delivers its headers.
    typed.contentType = "audio/MPEG";
    typed.contentLength = 0;
    web.answer("/typed", typed);
    auto probe = get("/typed");
    ASSERT_TRUE(probe.response);
    EXPECT_EQ(probe.response->statusCode(), 404);
    EXPECT_EQ(probe.response->valueForHTTPHeaderField("Content-Type"), "audio/MPEG");
}

}  // namespace
}  // namespace hv
