// The shared cookie store: which responses' cookies it takes, which
// requests carry them, and deleting a host's (here and in the follower).
#include <gtest/gtest.h>

#include "Platform/Net/HTTPCookieStorage.h"

namespace hv {
namespace {

class HTTPCookieStorageTest : public testing::Test {
protected:
    void TearDown() override { store.clear(); }
    void receive(const std::string& url, const std::vector<std::string>& setCookies) {
        HTTPHeaderFields fields;
        for (const std::string& field : setCookies) fields.add("Set-Cookie", field);
        store.setCookiesFromResponse(URLResponse(*URL::create(url), 200, fields));
    }
    std::string sentTo(const std::string& url) const {
        return store.cookieFieldForURL(*URL::create(url)).value_or("none");
    }
    HTTPCookieStorage& store = HTTPCookieStorage::shared();
};

TEST_F(HTTPCookieStorageTest, CookiesGoBackToTheHostsAndPathsTheyMatch) {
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

    receive("http://login.example.com/", {"host=new; Path=/dialog"});
    EXPECT_EQ(sentTo("http://login.example.com/dialog/page"), "host=new; wide=2") << "a cookie of one name, domain and path is replaced";
}

TEST_F(HTTPCookieStorageTest, DeletingAHostsCookiesTellsTheFollower) {
    receive("http://login.example.com/", {"a=1", "wide=2; Domain=example.com"});
    receive("http://www.example.com/", {"b=3"});
    std::vector<std::string> followed;
    {
        Registration follower = HTTPCookieStorage::setDeletionFollower([&](const std::string& host) { followed.push_back(host); });
        store.deleteCookiesForHost("Login.Example.com");
    }
    EXPECT_EQ(followed, std::vector<std::string>{"login.example.com"});
    EXPECT_EQ(sentTo("http://login.example.com/"), "none");
    EXPECT_EQ(sentTo("http://www.example.com/"), "b=3") << "another host keeps its own";
    store.deleteCookiesForHost("www.example.com");
    EXPECT_EQ(followed.size(), 1u) << "a follower gone hears nothing";
}

}  // namespace
}  // namespace hv
