// The API requests: the URLs the Graph-path and REST operations make, the
// multipart body, how replies read, and "auth.expireSession" on the wire.
#include <gtest/gtest.h>

#include "Classes/FBRequest/FacebookErrorDomain.h"
#include "Classes/FBRequest/Facebook.h"
#include "Classes/links/ServiceAddresses.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Image/Image.h"
#include "Platform/Net/URLError.h"
#include "tests/support/FakeFacebookSite.h"
#include "tests/support/Patience.h"

namespace hv {
namespace {

// Runs API requests through Facebook against a fake site in the same process and checks them from
// URL to reply. The delegate here writes down the callbacks it hears, and the fixture points the
// service roles at the site and hands that delegate to the requests. Tests that need an outcome
// run the main run loop until the delegate holds a result or an error; the rest look at the
// request's URL, at its body, or at what the site received. Replies are also parsed directly,
// without a connection.
class RecordingRequestDelegate : public FBRequestDelegate {
public:
    void requestLoading(FBRequest&) override { events.push_back("loading"); }
    // The raw reply goes into its own field and not into the events, so an expected list names
    // only loading, load and fail.
    void requestDidLoadRawResponse(FBRequest&, const std::vector<uint8_t>& data) override {
        raw = std::string(data.begin(), data.end());
    }
    void requestDidLoad(FBRequest&, const Value& loaded) override {
        events.push_back("load");
        result = loaded;
    }
    void requestDidFailWithError(FBRequest&, const Error& failure) override {
        events.push_back("fail");
        error = std::make_shared<Error>(failure);
    }
    // Rests on a fresh Value testing as false. Once a result or error is stored this stays true,
    // so a delegate can serve only one wait.
    bool ended() const { return result || error; }

    std::vector<std::string> events;
    std::string raw;
    Value result;
    ErrorPtr error;
};

class FBRequestTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, so no test runs without its site.
        ASSERT_TRUE(site.start());
        roles = site.serveAllRoles();
    }
    // Reads the URL from the connection itself, so the tests compare what is really asked for.
    // Without a request or a connection it gives an empty string, which shows up as a failed
    // comparison and not as a crash.
    std::string sentURL(const std::shared_ptr<FBRequest>& request) const {
        return request && request->connection() ? request->connection()->originalRequest().url().absoluteString() : "";
    }
    bool waitForEnd() {
        // The lambda looks the delegate up through the fixture at every check, so a test may put a
        // new delegate in place before it waits. The result is false when kPatience runs out
        // first, hence the ASSERT_TRUE around the calls.
        return RunLoop::main().runUntil([&] { return delegate->ended(); }, kPatience);
    }

    FakeFacebookSite site;
    // Declared after the site, so it is destroyed before it: the roles are given up while the site
    // still exists.
    Registration roles;
    std::shared_ptr<Facebook> facebook = std::make_shared<Facebook>("482915730046621");
    std::shared_ptr<RecordingRequestDelegate> delegate = std::make_shared<RecordingRequestDelegate>();
};

TEST_F(FBRequestTest, OperationsMakeTheirURLs) {
    // In the expected URLs these three come after the caller's own parameters, and a session's
    // token comes after them.
    const std::string added = "format=json&sdk=ios&sdk_version=2";
    const std::string base = site.baseAddress();
    struct Case {
        const char* name;
        std::function<std::shared_ptr<FBRequest>(Facebook&)> make;
        std::string url;
    };
    const std::vector<Case> cases = {
        {"graph path", [&](Facebook& f) { return f.requestWithGraphPath("me", delegate); }, base + "/me?" + added},
        {"graph path with parameters",
         [&](Facebook& f) {
             // The comma in the value turns into %2C, and the number 5 is written as plain text.
             return f.requestWithGraphPath("me/friends", Value::dictionary({{"fields", "name,id"}, {"limit", 5}}), delegate);
         },
         base + "/me/friends?fields=name%2Cid&limit=5&" + added},
        {"graph path posted",
         [&](Facebook& f) {
             // A posted request keeps its text parameters in the URL too. The space becomes %20,
             // not a plus sign, and the ampersand becomes %26, since a bare one would start a new
             // parameter.
             return f.requestWithGraphPath("me/feed", Value::dictionary({{"message", "Hi & bye"}}), "POST", delegate);
         },
         base + "/me/feed?message=Hi%20%26%20bye&" + added},
        {"REST method from the parameters",
         [&](Facebook& f) { return f.requestWithParams(Value::dictionary({{"method", "users.getInfo"}, {"uids", "4"}}), delegate); },
         base + "/method/users.getInfo?uids=4&" + added},
        {"REST method by name",
         [&](Facebook& f) { return f.requestWithMethodName("auth.expireSession", Value::dictionary(), "GET", delegate); },
         base + "/method/auth.expireSession?" + added},
        {"files stay out of the URL",
         [&](Facebook& f) {
             // Only the caption reaches the query: the raw data and the image are left out. The ü
             // is encoded as its two UTF-8 bytes, C3 and BC.
             return f.requestWithGraphPath(
                 "me/photos",
                 Value::dictionary({{"source", Value::data(std::vector<uint8_t>{1, 2})},
                                    {"picture", Value::object(std::make_shared<Image>(1, 1, std::vector<uint8_t>(4, 255)))},
                                    {"caption", "ü"}}),
                 "POST", delegate);
         },
         base + "/me/photos?caption=%C3%BC&" + added},
    };
    // The URL is read as soon as the request is made, so no reply is waited for.
    for (const Case& each : cases) EXPECT_EQ(sentURL(each.make(*facebook)), each.url) << each.name;

    // A token with a far-off expiry makes the session valid, and from here on requests carry it.
    // The slash in it shows that the token is escaped as well, to%2Fken.
    facebook->fbDialogLogin("to/ken", kFacebookDistantFuture);
    EXPECT_EQ(sentURL(facebook->requestWithGraphPath("me", delegate)), base + "/me?" + added + "&access_token=to%2Fken")
        << "a valid session's token goes along";
    EXPECT_EQ(facebook->requestWithParams(Value::dictionary({{"uids", "4"}}), delegate), nullptr)
        << "no method, no request";
}

TEST_F(FBRequestTest, SerializedURLContinuesAQueryAndLeavesNoDanglingMark) {
    // The address already has a question mark, so the new parameter is joined with an ampersand.
    // With an empty dictionary, as below, nothing is appended, not even the mark.
    EXPECT_EQ(FBRequest::serializeURL("http://h/p?a=1", Value::dictionary({{"b", "2 3"}})), "http://h/p?a=1&b=2%203");
    EXPECT_EQ(FBRequest::serializeURL("http://h/p", Value::dictionary()), "http://h/p");
}

TEST_F(FBRequestTest, PostSendsTheMultipartBodyAndItsBoundary) {
    // One text and one data parameter, so that both kinds of part occur in the body.
    auto request = facebook->requestWithGraphPath(
        "me/feed", Value::dictionary({{"message", "Hi"}, {"file", Value::data(std::vector<uint8_t>{'x', 'y'})}}), "POST",
        delegate);
    // Stands after every part, the last one included. The body opens with the boundary but no line
    // break before it, which is why the expected text spells that first one out.
    const std::string separator = std::string("\r\n--") + FBRequest::kStringBoundary + "\r\n";
    // Text parts come first, the caller's before the three added ones, and the file part closes
    // the body. Its header gives the key as the filename and has a content type of its own.
    const std::string expected = std::string("--") + FBRequest::kStringBoundary + "\r\n" +
                                 "Content-Disposition: form-data; name=\"message\"\r\n\r\nHi" + separator +
                                 "Content-Disposition: form-data; name=\"format\"\r\n\r\njson" + separator +
                                 "Content-Disposition: form-data; name=\"sdk\"\r\n\r\nios" + separator +
                                 "Content-Disposition: form-data; name=\"sdk_version\"\r\n\r\n2" + separator +
                                 "Content-Disposition: form-data; filename=\"file\"\r\n"
                                 "Content-Type: content/unknown\r\n\r\nxy" + separator;
    // The body is generated once more here and compared with the same text as the body that
    // arrived, so building it a second time must give the same bytes.
    std::vector<uint8_t> body = request->generatePostBody();
    EXPECT_EQ(std::string(body.begin(), body.end()), expected);

    ASSERT_TRUE(site.waitForRequestTo("/me/feed"));
    // The wait above has to succeed first, because front() on an empty list is undefined. The
    // request is copied, so it can be used after the list is gone.
    FakeHttpRequest arrived = site.requestsFor("/me/feed").front();
    EXPECT_EQ(arrived.method, "POST");
    EXPECT_EQ(arrived.header("Content-Type"), std::string("multipart/form-data; boundary=") + FBRequest::kStringBoundary);
    EXPECT_EQ(arrived.header("User-Agent"), "FacebookConnect");
    EXPECT_EQ(arrived.body, expected);
}

TEST_F(FBRequestTest, RepliesReadAsResultsOrErrors) {
    // NoResult stands for a reply that gives neither a result nor an error.
    enum class Read { Result, Error, NoResult };
    struct Case {
        const char* reply;
        Read read;
        int64_t code;  // the error's, when it fails
    };
    // A bare false and an object with "error" or "error_reason" are errors with the general code,
    // even when an id stands beside the reason. With "error_code" the error takes that number, 190
    // here. A bare JSON string counts as neither, just like HTML or an empty reply.
    const std::vector<Case> cases = {
        {"true", Read::Result, 0},
        {"[1,2]", Read::Result, 0},
        {"{\"id\":\"4\",\"name\":\"Zuck\"}", Read::Result, 0},
        {"false", Read::Error, kFacebookGeneralErrorCode},
        {"{\"error\":{\"type\":\"OAuthException\"}}", Read::Error, kFacebookGeneralErrorCode},
        {"{\"error_code\":190,\"error_msg\":\"Invalid token\"}", Read::Error, 190},
        {"{\"id\":\"4\",\"error_reason\":\"user_denied\"}", Read::Error, kFacebookGeneralErrorCode},
        {"<html>Bad Gateway</html>", Read::NoResult, 0},
        {"", Read::NoResult, 0},
        {"\"just text\"", Read::NoResult, 0},
    };
    for (const Case& each : cases) {
        std::string text = each.reply;
        FBRequest::ParsedReply parsed = FBRequest::parseJsonResponse({text.begin(), text.end()});
        EXPECT_EQ(bool(parsed.result), each.read == Read::Result) << each.reply;
        // Together with the check above this covers the three readings: for NoResult both the
        // result and the error must be missing.
        ASSERT_EQ(parsed.error != nullptr, each.read == Read::Error) << each.reply;
        if (parsed.error) {
            EXPECT_EQ(parsed.error->domain(), kFacebookErrorDomain);
            EXPECT_EQ(parsed.error->code(), each.code) << each.reply;
        }
    }
    std::string text = "true";
    // A bare true has no key of its own, so it comes wrapped under "result", and as the text
    // "true".
    EXPECT_EQ(FBRequest::parseJsonResponse({text.begin(), text.end()}).result["result"].string(), "true");
}

TEST_F(FBRequestTest, ExpireSessionAgainstTheSite) {
    struct Case {
        FakeExpireSessionReply reply;
        std::vector<std::string> events;
        int64_t code;
    };
    // The last row differs from the parser's view: a reply that is no JSON parses to no result,
    // yet the request still ends in a load, with the data itself.
    const std::vector<Case> cases = {
        {FakeExpireSessionReply::True, {"loading", "load"}, 0},
        {FakeExpireSessionReply::ErrorObject, {"loading", "fail"}, 102},
        {FakeExpireSessionReply::NotJson, {"loading", "load"}, 0},
    };
    for (const Case& each : cases) {
        site.scriptExpireSession(each.reply);
        // A delegate that has ended stays ended, so reusing it would let the next wait return at
        // once with the old outcome.
        delegate = std::make_shared<RecordingRequestDelegate>();
        facebook->requestWithMethodName("auth.expireSession", Value::dictionary(), "GET", delegate);
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(delegate->events, each.events);
        // Zero marks the rows that load. Their error is null, so it may only be read inside this
        // branch.
        if (each.code) {
            EXPECT_EQ(delegate->error->code(), each.code);
            EXPECT_FALSE(delegate->raw.empty()) << "the raw reply is handed over first";
        } else if (each.reply == FakeExpireSessionReply::NotJson) {
            EXPECT_TRUE(delegate->result.isData()) << "a reply that is no JSON is handed over as it came";
        } else {
            EXPECT_EQ(delegate->result["result"].string(), "true");
        }
    }
}

TEST_F(FBRequestTest, RefusedHostFailsTheRequest) {
    // Kept in a variable until the test ends, so that it outlasts the request and the wait.
    Registration refused = ServiceAddresses::setAddress(ServiceRole::FacebookGraph, FakeFacebookSite::kRefusedAddress);
    facebook->requestWithGraphPath("me", delegate);
    ASSERT_TRUE(waitForEnd());
    // Loading is reported even though the connection then fails. The error comes from the URL
    // layer and keeps that domain instead of the Facebook one.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"loading", "fail"}));
    EXPECT_EQ(delegate->error->domain(), URLError::Domain);
}

TEST_F(FBRequestTest, ARequestReplacedHearsNothingMore) {
    // With no answer the first request is still open when the second is made on the same Facebook
    // object. By the time the second has ended, the first delegate must have heard neither a load
    // nor a failure.
    site.neverAnswer("/slow");
    auto first = std::make_shared<RecordingRequestDelegate>();
    facebook->requestWithGraphPath("slow", first);
    ASSERT_TRUE(site.waitForRequestTo("/slow"));
    facebook->requestWithMethodName("auth.expireSession", Value::dictionary(), "GET", delegate);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(first->events, std::vector<std::string>{"loading"});
}

}  // namespace
}  // namespace hv
