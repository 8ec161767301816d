/*
 * Pins down how URL parses text, resolves a reference against a base and gives back the absolute
 * string, and how URLResponse interprets its header fields. URL::create gives an empty result for
 * text it refuses, so the loops assert on it before dereferencing. Each table loop puts its input
 * in a SCOPED_TRACE, so a failure names the case that broke.
 */
#include <gtest/gtest.h>

#include "Platform/Net/URL.h"
#include "Platform/Net/URLResponse.h"

namespace hv {
namespace {

// A relative reference replaces what follows the last slash of the base path: "../c?x=1" against
// /a/b starts in /a/, climbs to / and gives /c?x=1. A leading slash restarts at the root of the
// same host and port, and a reference with its own scheme ignores the base.
TEST(URLTest, ReferencesResolveAgainstTheirBase) {
    struct Case {
        const char* base;
        const char* reference;
        const char* expected;
    };
    for (Case c : {
             Case{"http://192.168.1.20:9000/", "jsonrpc.js", "http://192.168.1.20:9000/jsonrpc.js"},
             Case{"http://192.168.1.20:9000/jsonrpc.js", "cometd", "http://192.168.1.20:9000/cometd"},
             Case{"http://host:9000/jsonrpc.js", "/music/12/cover_768x768_f.jpg", "http://host:9000/music/12/cover_768x768_f.jpg"},
             Case{"http://host:9000/a/b", "../c?x=1", "http://host:9000/c?x=1"},
             Case{"http://host:9000/", "http://other.example/img.png", "http://other.example/img.png"},
         }) {
        SCOPED_TRACE(c.reference);
        auto base = URL::create(c.base);
        ASSERT_TRUE(base);
        auto resolved = URL::create(c.reference, *base);
        ASSERT_TRUE(resolved);
        EXPECT_EQ(resolved->absoluteString(), c.expected);
    }
}

// The absolute string keeps the spelling it was given, while the accessors normalise: the scheme
// is lower-cased, the IPv6 host loses its brackets, and %40 and %3A in the credentials are
// decoded.
TEST(URLTest, PartsOfAURL) {
    auto url = URL::create("HTTP://Us%40er:p%3Ass@[::1]:9000/path/x.html?a=b");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(), "HTTP://Us%40er:p%3Ass@[::1]:9000/path/x.html?a=b");
    EXPECT_EQ(url->scheme(), "http");
    EXPECT_EQ(url->host(), "::1");
    EXPECT_EQ(url->port(), 9000);
    EXPECT_EQ(url->path(), "/path/x.html");
    EXPECT_EQ(url->query(), "a=b");
    EXPECT_EQ(url->user(), "Us@er");
    EXPECT_EQ(url->password(), "p:ss");

    auto plain = URL::create("http://server");
    ASSERT_TRUE(plain);
    // An unwritten port stays unset; effectivePort then falls back to the scheme's default.
    EXPECT_EQ(plain->port(), std::nullopt);
    EXPECT_EQ(plain->effectivePort(), 80);
    EXPECT_EQ(plain->path(), "/");
    EXPECT_EQ(URL::create("https://server")->effectivePort(), 443);

    // In order: empty text, a relative reference without a base, a space in the host, and a port
    // above 65535.
    for (const char* bad : {"", "jsonrpc.js", "http://bad host/", "http://host:99999/"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(URL::create(bad));
    }
}

TEST(URLTest, ASchemeWithoutSlashesMakesAnOpaqueURL) {
    auto base = URL::create("http://host/page");
    for (const char* text : {"about:blank", "mailto:a@b.example?subject=x", "HOVRA:http://127.0.0.1/a.mp3"}) {
        SCOPED_TRACE(text);
        auto url = URL::create(text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->absoluteString(), text);
        EXPECT_EQ(url->host(), "");
        EXPECT_EQ(url->path(), "");
        EXPECT_EQ(URL::create(text, *base)->absoluteString(), text) << "a scheme makes it absolute";
    }
    EXPECT_EQ(URL::create("HOVRA:http://127.0.0.1/a.mp3")->scheme(), "hovra");
    // "host:9000" is refused although "host" is spelled like a scheme. The others have a space in
    // the scheme, a leading digit, no scheme at all, and nothing after the colon.
    for (const char* bad : {"host:9000", "a b:c", "1x:y", ":x", "x:"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(URL::create(bad));
    }
}

TEST(URLTest, ResponseReadsLengthAndContentType) {
    auto url = *URL::create("http://host/");
    HTTPHeaderFields headers;
    // Field names match in any case. The MIME type is lower-cased and cut at the semicolon, but
    // the charset keeps its case and loses its quotes.
    headers.add("content-type", "Text/HTML; Charset=\"ISO-8859-1\"");
    headers.add("Content-Length", " 42 ");
    headers.add("Set-Cookie", "a=1");
    headers.add("Set-Cookie", "b=2");
    URLResponse response(url, 200, headers);
    EXPECT_EQ(response.MIMEType(), "text/html");
    EXPECT_EQ(response.textEncodingName(), "ISO-8859-1");
    EXPECT_EQ(response.expectedContentLength(), 42);
    EXPECT_EQ(response.valueForHTTPHeaderField("SET-COOKIE"), "a=1, b=2");

    HTTPHeaderFields odd;
    // A length with trailing junk counts as unknown, -1, rather than being read as 12.
    odd.add("Content-Length", "12abc");
    EXPECT_EQ(URLResponse(url, 200, odd).expectedContentLength(), -1);
    EXPECT_EQ(URLResponse(url, 200, HTTPHeaderFields()).MIMEType(), "");
}

}  // namespace
}  // namespace hv
