// The shared cookie store: which responses' cookies it takes, which
// requests carry them, and deleting a host's (here and in the follower).
#include <gtest/gtest.h>

#include "Platform/Foundation/Clock.h"
#include "Platform/Net/HTTPCookieStorage.h"

namespace hv {
namespace {

// The store under test is the one the whole process shares, so cookies left by one test would show
// up in the next: TearDown empties it each time. Time comes from a manual clock installed before
// the test body runs, so expiry is reached by advancing a number and not by waiting.
class HTTPCookieStorageTest : public testing::Test {
protected:
    void SetUp() override { Clock::install(clock); }
    void TearDown() override {
        store.clear();
        Clock::install(nullptr);
    }
    // Each string becomes a Set-Cookie field of its own, so one call stands for one response that
    // sets several cookies. The url must be one that URL::create accepts, since its result is
    // dereferenced at once.
    void receive(const std::string& url, const std::vector<std::string>& setCookies) {
        HTTPHeaderFields fields;
        for (const std::string& field : setCookies) fields.add("Set-Cookie", field);
        store.setCookiesFromResponse(URLResponse(*URL::create(url), 200, fields));
    }
    // A request that would carry no Cookie field reads as "none", which lets the tables hold that
    // case as an ordinary string.
    std::string sentTo(const std::string& url) const {
        return store.cookieFieldForURL(*URL::create(url)).value_or("none");
    }
    HTTPCookieStorage& store = HTTPCookieStorage::shared();
    // Tue, 14 Nov 2023 22:13:20 GMT.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1700000000.0);
};

TEST_F(HTTPCookieStorageTest, CookiesGoBackToTheHostsAndPathsTheyMatch) {
    // The response's path is /dialog/oauth, so the cookie host, which names neither path nor
    // domain, falls to /dialog and to login.example.com alone. The cookie foreign names a domain
    // the responding host is not part of, and it is never sent, not even to other.org.
    receive("http://login.example.com/dialog/oauth",
            {"host=1", "wide=2; Domain=.example.com; Path=/", "deep=3; path=/dialog/x", "foreign=4; Domain=other.org",
             "=nameless", "plain"});
    struct Case {
        const char* url;
        const char* sent;
    };
    const std::vector<Case> cases = {
        {"http://login.example.com/dialog/page", "host=1; wide=2"},
        {"http://login.example.com/dialog/x/y", "host=1; wide=2; deep=3"},
        {"http://login.example.com/dialog/xy", "host=1; wide=2"},
        {"http://www.example.com/", "wide=2"},
        {"http://LOGIN.example.com/dialog/", "host=1; wide=2"},
        {"http://badexample.com/", "none"},
        {"http://other.org/", "none"},
    };
    for (const Case& each : cases) EXPECT_EQ(sentTo(each.url), each.sent) << each.url;

    // This time the path is spelled out, where the first host cookie got /dialog by default. The
    // two count as the same cookie, so one value is sent; had the default been another path, both
    // could stand in the field.
    receive("http://login.example.com/", {"host=new; Path=/dialog"});
    EXPECT_EQ(sentTo("http://login.example.com/dialog/page"), "host=new; wide=2") << "a cookie of one name, domain and path is replaced";
}

// Each line (or lines, in order) received from one address into an empty
// store, and what a request to another address then carries.
TEST_F(HTTPCookieStorageTest, ExpiryDomainsAndSecureDecideWhatIsKeptAndSent) {
    const char* past = "Wed, 21 Oct 2015 07:28:00 GMT";
    struct Case {
        std::vector<std::string> lines;
        const char* from;
        const char* to;
        const char* sent;
    };
    // Where lines disagree or cannot be read: Max-Age wins over Expires, so a past date with
    // Max-Age=60 is kept; an unreadable date counts as no date; zero and negative ages both
    // remove. A Domain that is a public suffix, such as com or co.uk, is refused, unless it is the
    // responding host itself: blogspot.com then gets its cookie back, but me.blogspot.com does
    // not. Secure cookies are neither taken from http nor sent to it.
    const std::vector<Case> cases = {
        {{"gone=1; Expires=" + std::string(past)}, "http://www.example.com/", "http://www.example.com/", "none"},
        {{"kept=1; Expires=Fri, 01 Jan 2100 00:00:00 GMT"}, "http://www.example.com/", "http://www.example.com/", "kept=1"},
        {{"run=1; Expires=someday"}, "http://www.example.com/", "http://www.example.com/", "run=1"},
        {{"zero=1; Max-Age=0"}, "http://www.example.com/", "http://www.example.com/", "none"},
        {{"minus=1; Max-Age=-5"}, "http://www.example.com/", "http://www.example.com/", "none"},
        {{"age=1; Expires=" + std::string(past) + "; Max-Age=60"}, "http://www.example.com/", "http://www.example.com/", "age=1"},
        {{"a=1", "a=2; Max-Age=0"}, "http://www.example.com/", "http://www.example.com/", "none"},
        {{"com=1; Domain=com"}, "http://www.example.com/", "http://other.com/", "none"},
        {{"com=1; Domain=.com"}, "http://www.example.com/", "http://www.example.com/", "none"},
        {{"uk=1; Domain=co.uk"}, "http://www.example.co.uk/", "http://other.co.uk/", "none"},
        {{"uk=1; Domain=co.uk"}, "http://www.example.co.uk/", "http://www.example.co.uk/", "none"},
        {{"wide=1; Domain=example.co.uk"}, "http://www.example.co.uk/", "http://shop.example.co.uk/", "wide=1"},
        {{"own=1; Domain=blogspot.com"}, "http://blogspot.com/", "http://blogspot.com/", "own=1"},
        {{"own=1; Domain=blogspot.com"}, "http://blogspot.com/", "http://me.blogspot.com/", "none"},
        {{"host=1"}, "http://www.example.com/", "http://www.example.com/", "host=1"},
        {{"host=1"}, "http://www.example.com/", "http://shop.www.example.com/", "none"},
        {{"host=1"}, "http://www.example.com/", "http://example.com/", "none"},
        {{"ip=1; Domain=0.0.1"}, "http://127.0.0.1/", "http://10.0.0.1/", "none"},
        {{"sec=1; Secure"}, "http://www.example.com/", "https://www.example.com/", "none"},
        {{"sec=1; Secure"}, "https://www.example.com/", "https://www.example.com/", "sec=1"},
        {{"sec=1; Secure"}, "https://www.example.com/", "http://www.example.com/", "none"},
    };
    for (const Case& each : cases) {
        // Every row needs an empty store: kept=1 lasts until 2100 and would otherwise turn up in
        // the rows after it.
        store.clear();
        // Each line arrives in a response of its own, so a=1 is already stored when a=2 with
        // Max-Age=0 comes to delete it.
        for (const std::string& line : each.lines) receive(each.from, {line});
        EXPECT_EQ(sentTo(each.to), each.sent) << each.lines.back() << " from " << each.from << " to " << each.to;
    }
}

TEST_F(HTTPCookieStorageTest, CookiesExpireOnTheProgramsClock) {
    // The clock starts at 22:13:20, so short ends 60 seconds later at 22:14:20 and dated after 120
    // seconds at 22:15:20. The cookie run has no end date.
    receive("http://www.example.com/",
            {"short=1; Max-Age=60", "dated=1; Expires=Tue, 14 Nov 2023 22:15:20 GMT", "run=1"});
    EXPECT_EQ(sentTo("http://www.example.com/"), "short=1; dated=1; run=1");
    // Now it is exactly 22:14:20: a cookie is gone at the second it expires, not one later.
    clock->advance(60);
    EXPECT_EQ(sentTo("http://www.example.com/"), "dated=1; run=1");
    clock->advance(60);
    EXPECT_EQ(sentTo("http://www.example.com/"), "run=1");
    EXPECT_EQ(store.cookies().size(), 1u);
}

TEST_F(HTTPCookieStorageTest, DeletingAHostsCookiesTellsTheFollower) {
    receive("http://login.example.com/", {"a=1", "wide=2; Domain=example.com"});
    receive("http://www.example.com/", {"b=3"});
    std::vector<std::string> followed;
    {
        // The follower is in place as long as the Registration lives. The inner braces end it
        // before the second deletion, which must go unheard.
        Registration follower = HTTPCookieStorage::setDeletionFollower([&](const std::string& host) { followed.push_back(host); });
        store.deleteCookiesForHost("Login.Example.com");
    }
    // One deletion gives one call, though two cookies went, and the host is told in lower case
    // however it was spelled.
    EXPECT_EQ(followed, std::vector<std::string>{"login.example.com"});
    // The cookie wide went too, although its domain is example.com: deleting for a host reaches
    // the wider cookies it would be sent.
    EXPECT_EQ(sentTo("http://login.example.com/"), "none");
    EXPECT_EQ(sentTo("http://www.example.com/"), "b=3") << "another host keeps its own";
    store.deleteCookiesForHost("www.example.com");
    EXPECT_EQ(followed.size(), 1u) << "a follower gone hears nothing";
}

}  // namespace
}  // namespace hv
