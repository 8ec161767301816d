/*
 * Checks how OAuth 1.0 requests are signed, down to single bytes, without sending any. Two
 * builders make published example requests with a fixed nonce and timestamp, so that their
 * signatures can be compared with known texts. prepare computes the signature and writes the
 * Authorization header, so it comes before reading either; the base string can be asked for
 * without it. A separate service-side check recomputes the same signatures from the parts a server
 * would receive. The remaining tests cover the pieces underneath: percent-encoding, parameters,
 * token replies, Base64, nonces and timestamps.
 */
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "Classes/Twitter/Libraries/NSData_Base64.h"
#include "Classes/Twitter/Libraries/NSString_UUID.h"
#include "Classes/Twitter/Libraries/OAHMAC_SHA1SignatureProvider.h"
#include "Classes/Twitter/Libraries/OAMutableURLRequest.h"
#include "Classes/Twitter/Libraries/OAPlaintextSignatureProvider.h"
#include "Classes/Twitter/Libraries/OAToken.h"
#include "Platform/Foundation/Clock.h"
#include "tests/support/OAuthSignatureCheck.h"

namespace hv {
namespace {

// OAuth Core 1.0, Appendix A.5: the photo request of the protocol's own example.
OAMutableURLRequest photoRequest(OAToken token = OAToken("nnpp935s01sl7vtp", "pfsferu6ol9j7j98"), std::string realm = "",
                                 std::shared_ptr<const OASignatureProviding> provider = nullptr) {
    // The last two arguments are the nonce and the timestamp; left out, they would be new for each
    // request and no signature could be foretold. A null provider gives HMAC-SHA1.
    return OAMutableURLRequest(*URL::create("http://photos.example.net/photos?file=vacation.jpg&size=original"),
                               OAConsumer("dpf43f3p2l4k3l03", "kd24iq12o263ja94"), std::move(token), std::move(realm),
                               std::move(provider), "kllo9940pd9333jh", "1191242096");
}

// Twitter's documented example of creating a signature: a POST whose query
// and form body are both signed.
OAMutableURLRequest tweetRequest() {
    OAMutableURLRequest request(*URL::create("https://api.twitter.com/1.1/statuses/update.json?include_entities=true"),
                                OAConsumer("xvz1evFS4wEEPTGEFPHBog", "kAzPIfP79Ty20p7aeg5IA8N2EOpkZ0VliBBeS8T7aCc"),
                                OAToken("370773112-GmHxMAgYyLbNEtIKZeRNFsMKPR9EyMZeS9weJAEb",
                                        "LswwdoUaIvS8ltyTt5jkRh4J50vUPVVHtR2YPi5kE"),
                                "", nullptr, "kYjzVBB8Y0ZFabxSWbWovY3uYSQ2pTgmZeNu2VS4cg", "1318622958");
    request.setHTTPMethod("POST");
    // The lower-case escape is deliberate input: %2b has to be normalised to %2B before the base
    // string encodes it once more as %252B.
    request.setHTTPBody("status=Hello%20Ladies%20%2b%20Gentlemen%2c%20a%20signed%20OAuth%20request%21");
    request.setValue("application/x-www-form-urlencoded", "Content-Type");
    return request;
}

// What a service receives of the request, for its own check.
OAuthReceivedRequest asReceived(const OAMutableURLRequest& request) {
    const URL& url = request.url();
    // Puts the query back behind the path, since the service parses it out of the request target.
    // The question mark is added only when there is a query.
    std::string target = url.path() + (url.query().empty() ? "" : "?" + url.query());
    return {request.HTTPMethod(), url.scheme(), url.host(), target,
            request.valueForHTTPHeaderField("Content-Type").value_or(""),
            std::string(request.HTTPBody().begin(), request.HTTPBody().end()),
            request.valueForHTTPHeaderField("Authorization").value_or("")};
}

TEST(OAuthSigning, ReproducesThePublishedExamplesByteForByte) {
    OAMutableURLRequest photos = photoRequest();
    photos.prepare();
    // Three parts joined by a bare ampersand: the method, the URL without its query, and the
    // sorted pairs. The query's own pairs are sorted in with the rest, so file stands before the
    // oauth_ pairs and size after them.
    EXPECT_EQ(photos.signatureBaseString(),
              "GET&http%3A%2F%2Fphotos.example.net%2Fphotos&file%3Dvacation.jpg%26oauth_consumer_key%3Ddpf43f3p2l4k3l03%"
              "26oauth_nonce%3Dkllo9940pd9333jh%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1191242096%26"
              "oauth_token%3Dnnpp935s01sl7vtp%26oauth_version%3D1.0%26size%3Doriginal");
    // A SHA-1 digest has 20 bytes, which Base64 writes as 28 characters with one padding sign.
    EXPECT_EQ(photos.signature(), "tR3+Ty81lMeYAr/Fid0kMTYa/WM=");

    OAMutableURLRequest tweet = tweetRequest();
    tweet.prepare();
    // Query and body pairs share one sorted list: include_entities comes first and status last. A
    // space is encoded twice, first to %20 and then to %2520.
    EXPECT_EQ(tweet.signatureBaseString(),
              "POST&https%3A%2F%2Fapi.twitter.com%2F1.1%2Fstatuses%2Fupdate.json&include_entities%3Dtrue%26oauth_"
              "consumer_key%3Dxvz1evFS4wEEPTGEFPHBog%26oauth_nonce%3DkYjzVBB8Y0ZFabxSWbWovY3uYSQ2pTgmZeNu2VS4cg%26oauth_"
              "signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1318622958%26oauth_token%3D370773112-"
              "GmHxMAgYyLbNEtIKZeRNFsMKPR9EyMZeS9weJAEb%26oauth_version%3D1.0%26status%3DHello%2520Ladies%2520%252B%"
              "2520Gentlemen%252C%2520a%2520signed%2520OAuth%2520request%2521");
    EXPECT_EQ(tweet.signature(), "hCtSmYh+iHYCEqBWrE7C7hYmtUk=");

    // RFC 5849 §1.2 signs no oauth_version, so it holds at the provider.
    EXPECT_EQ(OAHMAC_SHA1SignatureProvider().signClearText(
                  "GET&http%3A%2F%2Fphotos.example.net%2Fphotos&file%3Dvacation.jpg%26oauth_consumer_key%"
                  "3Ddpf43f3p2l4k3l03%26oauth_nonce%3DchapoH%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%"
                  "3D137131202%26oauth_token%3Dnnpp935s01sl7vtp%26size%3Doriginal",
                  "kd24iq12o263ja94&pfsferu6ol9j7j98"),
              "MdpQcU8iPSUjWoN/UDMsK2sui9I=");
}

// The service's own computation, from what it receives, agrees.
TEST(OAuthSigning, AServiceChecksThePublishedRequestsAsSigned) {
    OAuthSignatureCheck service;
    service.addConsumer("dpf43f3p2l4k3l03", "kd24iq12o263ja94");
    service.addToken("nnpp935s01sl7vtp", "pfsferu6ol9j7j98");
    service.addConsumer("xvz1evFS4wEEPTGEFPHBog", "kAzPIfP79Ty20p7aeg5IA8N2EOpkZ0VliBBeS8T7aCc");
    service.addToken("370773112-GmHxMAgYyLbNEtIKZeRNFsMKPR9EyMZeS9weJAEb", "LswwdoUaIvS8ltyTt5jkRh4J50vUPVVHtR2YPi5kE");
    // Taken by value, because the elements of the list are const and prepare changes the request.
    for (OAMutableURLRequest request : {photoRequest(), tweetRequest()}) {
        request.prepare();
        OAuthVerdict verdict = service.check(asReceived(request));
        EXPECT_TRUE(verdict.valid) << verdict.reason;
        // Comparing the base strings too shows whether a mismatch lies in the text that is signed
        // or in the signing.
        EXPECT_EQ(verdict.baseString, request.signatureBaseString());
    }
}

TEST(OAuthSigning, TheHeaderListsItsFieldsInOrderWithTheVerifierLastAndUnencoded) {
    OAMutableURLRequest photos = photoRequest();
    photos.prepare();
    // The signature is percent-encoded inside the header: its + becomes %2B, its / becomes %2F and
    // its = becomes %3D. An empty realm is still written out.
    EXPECT_EQ(photos.valueForHTTPHeaderField("Authorization"),
              "OAuth realm=\"\", oauth_consumer_key=\"dpf43f3p2l4k3l03\", oauth_token=\"nnpp935s01sl7vtp\", "
              "oauth_signature_method=\"HMAC-SHA1\", oauth_signature=\"tR3%2BTy81lMeYAr%2FFid0kMTYa%2FWM%3D\", "
              "oauth_timestamp=\"1191242096\", oauth_nonce=\"kllo9940pd9333jh\", oauth_version=\"1.0\"");

    OAToken token("nnpp935s01sl7vtp", "pfsferu6ol9j7j98");
    // The plus sign tells the two cases apart, since percent-encoding would turn it into %2B in
    // the header.
    token.setPin("0123+456");
    OAMutableURLRequest verified = photoRequest(token, "Photos & Co");
    verified.prepare();
    std::string header = *verified.valueForHTTPHeaderField("Authorization");
    EXPECT_TRUE(header.starts_with("OAuth realm=\"Photos%20%26%20Co\", ")) << header;
    EXPECT_TRUE(header.ends_with(", oauth_version=\"1.0\", oauth_verifier=\"0123+456\"")) << header;
    EXPECT_NE(verified.signatureBaseString().find("oauth_token%3Dnnpp935s01sl7vtp%26oauth_verifier%3D0123%2B456%26"),
              std::string::npos);
}

TEST(OAuthSigning, ARequestTokenRequestCarriesNoTokenAndItsKeyEndsInAnAmpersand) {
    // PLAINTEXT uses the signing key itself as the signature, which makes the key visible to the
    // test. It is the consumer secret, an ampersand and the token secret; with an empty token
    // nothing follows the ampersand.
    OAMutableURLRequest request = photoRequest(OAToken(), "", std::make_shared<OAPlaintextSignatureProvider>());
    request.setHTTPMethod("POST");
    request.prepare();
    EXPECT_EQ(request.signature(), "kd24iq12o263ja94&");
    EXPECT_EQ(request.signatureBaseString().find("oauth_token"), std::string::npos);
    std::string header = *request.valueForHTTPHeaderField("Authorization");
    EXPECT_EQ(header.find("oauth_token"), std::string::npos);
    // The key's closing ampersand is written as %26 in the header.
    EXPECT_NE(header.find("oauth_signature_method=\"PLAINTEXT\", oauth_signature=\"kd24iq12o263ja94%26\""),
              std::string::npos);

    // Preparing again replaces the field with the same signature.
    request.prepare();
    // values lists each field of that name, so a second Authorization added beside the first would
    // show up here.
    EXPECT_EQ(request.allHTTPHeaderFields().values("Authorization"), std::vector<std::string>{header});
}

TEST(OAuthSigning, ParametersAreEncodedTwiceAndSortedAsWholePairs) {
    OAMutableURLRequest post = photoRequest();
    post.setURL(*URL::create("http://photos.example.net/photos"));
    post.setHTTPMethod("POST");
    post.setHTTPBody("status=Hello%20World");
    // No prepare is needed, as the base string is worked out when asked for. The %20 of the body
    // becomes %2520.
    EXPECT_NE(post.signatureBaseString().find("%26status%3DHello%2520World"), std::string::npos);

    OAMutableURLRequest get = photoRequest();
    // Given in the wrong order on purpose. In the whole pairs the characters after the first a
    // decide: = (0x3D) sorts before _ (0x5F), so a=1 precedes a_b=2.
    get.setURL(*URL::create("http://photos.example.net/photos?a_b=2&a=1"));
    EXPECT_TRUE(get.signatureBaseString().starts_with("GET&http%3A%2F%2Fphotos.example.net%2Fphotos&a%3D1%26a_b%3D2%26"));

    // A POST without a body signs the oauth_ pairs alone.
    OAMutableURLRequest empty = photoRequest();
    // The new URL has no query, so no size pair sorts behind oauth_version and it ends the string.
    empty.setURL(*URL::create("http://photos.example.net/photos"));
    empty.setHTTPMethod("POST");
    EXPECT_TRUE(empty.signatureBaseString().ends_with("oauth_version%3D1.0"));
}

TEST(OAuthSigning, EncodesTextOnceHoweverOftenItIsEncoded) {
    // A percent sign with two hex digits counts as an escape already made and is kept, in upper
    // case; any other percent sign is encoded, so "%zz" gives "%25zz". Encoding a second time
    // therefore changes nothing, but a text that means a literal "%20" cannot be told from an
    // encoded space.
    const std::pair<const char*, const char*> oauthCases[] = {
        {"Hello World", "Hello%20World"},
        {"Hello%20World", "Hello%20World"},
        {"%2b%2c", "%2B%2C"},
        {"az-AZ_09.~", "az-AZ_09.~"},
        {"!*'();:@&=+$,/?#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%23%5B%5D"},
        {"100%", "100%25"},
        {"%zz", "%25zz"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"caf%C3%A9", "caf%C3%A9"},
        {"%FF", "%FF"},
    };
    for (const auto& [text, encoded] : oauthCases) EXPECT_EQ(OAMutableURLRequest::URLEncodedString(text), encoded) << text;

    // escaped is the milder encoding: it leaves characters such as & + / and ? as they are, where
    // URLEncodedString encodes them. Spaces, brackets, quotes, # and bytes beyond ASCII are
    // escaped.
    const std::pair<const char*, const char*> parameterCases[] = {
        {"a b", "a%20b"},
        {"100%", "100%25"},
        {"!$&'()*+,-./:;=?@_~", "!$&'()*+,-./:;=?@_~"},
        {"#[]\"<>", "%23%5B%5D%22%3C%3E"},
        {"\xE2\x99\xAA", "%E2%99%AA"},
    };
    for (const auto& [text, escaped] : parameterCases) EXPECT_EQ(OARequestParameter::escaped(text), escaped) << text;
    EXPECT_EQ(OARequestParameter("a b", "c&d").URLEncodedNameValuePair(), "a%20b=c&d");
}

TEST(OAuthSigning, ParametersAreWrittenIntoTheQueryOrTheFormBody) {
    OAMutableURLRequest get = photoRequest();
    // On a GET the new parameters replace the whole query, so file and size are gone. parameters()
    // gives values back in their escaped form.
    get.setParameters({{"q", "a b"}, {"page", "2"}});
    EXPECT_EQ(get.url().absoluteString(), "http://photos.example.net/photos?q=a%20b&page=2");
    EXPECT_EQ(get.parameters(), (std::vector<OARequestParameter>{{"q", "a%20b"}, {"page", "2"}}));
    // An empty list removes the pairs but leaves the question mark in the URL.
    get.setParameters({});
    EXPECT_EQ(get.url().absoluteString(), "http://photos.example.net/photos?");
    EXPECT_TRUE(get.parameters().empty());

    OAMutableURLRequest post = photoRequest();
    post.setHTTPMethod("POST");
    // On a POST the parameters become the body and the URL keeps its query. The length counts
    // escaped bytes: 7 for "status=", 3 for "caf", 6 for the two bytes of é, 3 for the space, 3
    // for "100" and 3 for the percent sign make 25.
    post.setParameters({{"status", "caf\xC3\xA9 100%"}});
    EXPECT_EQ(std::string(post.HTTPBody().begin(), post.HTTPBody().end()), "status=caf%C3%A9%20100%25");
    EXPECT_EQ(post.valueForHTTPHeaderField("Content-Length"), "25");
    EXPECT_EQ(post.valueForHTTPHeaderField("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(post.parameters(), (std::vector<OARequestParameter>{{"status", "caf%C3%A9%20100%25"}}));
    EXPECT_EQ(post.url().absoluteString(), "http://photos.example.net/photos?file=vacation.jpg&size=original");
}

TEST(OAuthSigning, TokenRepliesGiveKeySecretAndVerifierOnly) {
    struct Case {
        const char* body;
        const char* key;
        const char* secret;
        const char* pin;
    };
    // Values are kept as they stand in the body, so a%20b is not decoded. A name without an equals
    // sign gives an empty value, and pairs that are unknown, nameless or empty are passed over.
    const Case cases[] = {
        {"oauth_token=hh8y41x9cueuliin&oauth_token_secret=hdro6908p8h5va26&user_id=6253282&screen_name=hovra",
         "hh8y41x9cueuliin", "hdro6908p8h5va26", ""},
        {"oauth_token=a%20b&oauth_token_secret=s&oauth_verifier=7654321", "a%20b", "s", "7654321"},
        {"oauth_token&oauth_token_secret=s&=x&", "", "s", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        OAToken token = OAToken::fromHTTPResponseBody(c.body);
        EXPECT_EQ(token.key(), c.key) << c.body;
        EXPECT_EQ(token.secret(), c.secret) << c.body;
        EXPECT_EQ(token.pin(), c.pin) << c.body;
    }
}

std::vector<uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST(OAuthSigning, Base64FollowsTheStandardAndBreaksLinesAfterWholeGroups) {
    // One byte left over gives two padding signs, two give one. For "f" (0x66) the bits 011001 and
    // 10, filled up with zeros, are 25 and 32, that is Z and g, hence "Zg==".
    const std::pair<const char*, const char*> vectors[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},  {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"}};
    for (const auto& [text, encoded] : vectors) EXPECT_EQ(base64EncodingWithLineLength(bytesOf(text), 80), encoded);

    std::string line(80, 'A');
    // 60 bytes make 20 groups of four characters, exactly one line of 80. The break is written as
    // soon as a line is full, even with nothing after it; the 61st byte starts the next line.
    EXPECT_EQ(base64EncodingWithLineLength(std::vector<uint8_t>(60, 0), 80), line + "\n");
    EXPECT_EQ(base64EncodingWithLineLength(std::vector<uint8_t>(61, 0), 80), line + "\nAA==");
    EXPECT_EQ(base64EncodingWithLineLength(std::vector<uint8_t>(120, 0), 80), line + "\n" + line + "\n");
    // A line length of 0 means no breaks.
    EXPECT_EQ(base64EncodingWithLineLength(std::vector<uint8_t>(120, 0), 0), line + line);
    // A length that is no multiple of four breaks after the group that passes it.
    EXPECT_EQ(base64EncodingWithLineLength(bytesOf("foobarfoobar"), 6), "Zm9vYmFy\nZm9vYmFy\n");
}

TEST(OAuthSigning, NoncesAreNewUUIDsAndTimestampsTheClocksWholeSeconds) {
    // The fraction of .75 shows that seconds are cut off and not rounded, which would give
    // 1318622959.
    auto clock = std::make_shared<ManualClock>(1318622958.75);
    Clock::install(clock);
    OAMutableURLRequest first(*URL::create("http://photos.example.net/photos"), OAConsumer("k", "s"));
    OAMutableURLRequest second(*URL::create("http://photos.example.net/photos"), OAConsumer("k", "s"));
    // The manual clock is taken out before the checks, so the expected timestamp holds only if it
    // was fixed when the request was constructed.
    Clock::install(nullptr);

    EXPECT_EQ(first.timestamp(), "1318622958");
    // Both requests were made at the same clock reading, so the nonce is what tells them apart.
    EXPECT_NE(first.nonce(), second.nonce());
    std::regex uuid("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    // regex_match needs the whole text to fit, so lower-case digits or surrounding braces would
    // fail.
    EXPECT_TRUE(std::regex_match(first.nonce(), uuid)) << first.nonce();
    EXPECT_TRUE(std::regex_match(stringWithNewUUID(), uuid));
    EXPECT_EQ(first.timeoutInterval(), 10.0);
    EXPECT_EQ(first.signatureProvider().name(), "HMAC-SHA1");
}

}  // namespace
}  // namespace hv
