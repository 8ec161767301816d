#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/InterfaceMac.h"
#include "Classes/server/StreamCredentials.h"
#include "Platform/Net/HTTPAuthentication.h"
#include "Platform/Net/HTTPMessage.h"

namespace hv {
namespace {

HTTPMessage responseFrom(const std::vector<std::string>& pieces) {
    HTTPMessage message = HTTPMessage::emptyResponse();
    for (const auto& piece : pieces) message.appendBytes(piece);
    return message;
}

TEST(NotificationStreamHttp, ParsesAResponseHeadArrivingInPieces) {
    HTTPMessage message = responseFrom({"\r\nHTTP/1.1 401 Unauth", "orized\r\nWWW-Authenticate: Basic\r\n realm=\"x\"\r",
                                        "\nContent-Length:  4 \r\n\r\nbody", "!"});
    ASSERT_TRUE(message.isHeaderComplete());
    EXPECT_EQ(message.statusCode(), 401);
    EXPECT_EQ(message.reasonPhrase(), "Unauthorized");
    EXPECT_EQ(message.version(), "HTTP/1.1");
    EXPECT_EQ(message.valueForHeaderField("www-authenticate"), "Basic realm=\"x\"");
    EXPECT_EQ(message.valueForHeaderField("Content-Length"), "4");
    EXPECT_EQ(std::string(message.body().begin(), message.body().end()), "body!");

    HTTPMessage waiting = responseFrom({"HTTP/1.1 200 OK\r\nServer: x\r\n"});
    EXPECT_FALSE(waiting.isHeaderComplete());
    EXPECT_FALSE(waiting.failed());
    EXPECT_EQ(waiting.statusCode(), 0);
}

TEST(NotificationStreamHttp, FailsHeadsThatAreNotHttp) {
    const std::vector<std::vector<std::string>> bad = {
        {"<html>"},                                   // known bad before the end of the line
        {"HTTP/1.1 20 OK\r\n\r\n"},                   // two digits
        {"HTTP/x.1 200 OK\r\n\r\n"},                  // no version
        {"HTTP/1.1 200 OK\r\nno colon here\r\n\r\n"}, // a field without a name
        {"HTTP/1.1 200 OK\r\n folded first\r\n\r\n"}, // a continuation of nothing
        {"HTTP/1.1 200 OK\r\n", std::string(HTTPMessage::kMaxHeadLength, 'a')},
    };
    for (const auto& pieces : bad) {
        HTTPMessage message = responseFrom(pieces);
        EXPECT_TRUE(message.failed()) << pieces.front();
        EXPECT_FALSE(message.isHeaderComplete()) << pieces.front();
        EXPECT_FALSE(message.appendBytes("\r\n\r\n"));
    }
}

TEST(NotificationStreamHttp, AnswersABasicDemandWithAnAuthorizationField) {
    HTTPMessage demand = responseFrom({"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic "
                                       "realm=\"Logitech Media Server\"\r\nContent-Length: 0\r\n\r\n"});
    auto authentication = HTTPAuthentication::createFromResponse(demand);
    ASSERT_TRUE(authentication);
    EXPECT_EQ(authentication->scheme(), "Basic");
    EXPECT_EQ(authentication->realm(), "Logitech Media Server");
    HTTPMessage request = HTTPMessage::request("POST", "/cometd");
    request.setBody({'[', ']'});
    ASSERT_TRUE(authentication->applyCredentials(request, "user", "secret"));
    std::vector<uint8_t> bytes = request.serializedMessage();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "POST /cometd HTTP/1.1\r\nAuthorization: Basic dXNlcjpzZWNyZXQ=\r\n\r\n[]");

    HTTPMessage digest = responseFrom({"HTTP/1.1 407 Proxy\r\nProxy-Authenticate: Digest realm=\"p\", nonce=\"1\"\r\n\r\n"});
    auto proxy = HTTPAuthentication::createFromResponse(digest);
    ASSERT_TRUE(proxy);
    EXPECT_TRUE(proxy->isProxy());
    EXPECT_EQ(proxy->scheme(), "Digest");
    EXPECT_FALSE(proxy->applyCredentials(request, "user", "secret"));
    EXPECT_FALSE(HTTPAuthentication::createFromResponse(responseFrom({"HTTP/1.1 200 OK\r\n\r\n"})));
}

TEST(NotificationStreamHttp, ReadsTheRealmOfADemand) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> table = {
        {"Basic realm=\"SqueezeCenter\"", "SqueezeCenter"},
        {"Basic realm=\"Logitech Media Server\"", "Logitech Media Server"},
        {"Basic realm=SqueezeCenter", "SqueezeCenter"},
        {"Basic realm=Squeeze Center", "Squeeze"},
        {"Basic realm=  Squeeze\r\n", "Squeeze"},
        {"Basic realm=a\"b", "a\"b"},       // a quote before index 2 does not end it
        {"Basic realm=abc\"d", "abc"},
        {"Basic realm=\"open", std::nullopt},  // no closing quote
        {"Basic realm=\"\"", std::nullopt},
        {"Basic realm=\"", std::nullopt},
        {"Basic realm=", std::nullopt},
        {"Basic", std::nullopt},  // no realm at all
        {"Digest realm=\"a\", Basic realm=\"b\"", "b"},  // the last one
    };
    for (const auto& [field, realm] : table)
        EXPECT_EQ(StreamCredentials::realmFromAuthenticateField(field), realm) << field;
}

// The device MAC comes from the interface the connection leaves by, else from
// any other that has one; loopback alone has none.
TEST(NotificationStreamHttp, ChoosesTheMacOfTheInterfaceInUse) {
    auto interface = [](std::string name, std::string address, std::vector<uint8_t> mac, bool loopback) {
        NetworkInterface entry;
        entry.name = std::move(name);
        entry.address = std::move(address);
        entry.hardwareAddress = std::move(mac);
        entry.isLoopback = loopback;
        return entry;
    };
    std::vector<NetworkInterface> list = {
        interface("lo", "127.0.0.1", {0, 0, 0, 0, 0, 0}, true),
        interface("wlan0", "192.168.1.5", {0x02, 0xab, 0xcd, 0x00, 0x00, 0x01}, false),
        interface("eth0", "10.0.0.7", {0x00, 0x04, 0x20, 0x0a, 0xbc, 0xde}, false),
    };
    EXPECT_EQ(macForInterfaces(list, "10.0.0.7"), "00:04:20:0A:BC:DE");
    EXPECT_EQ(macForInterfaces(list, "127.0.0.1"), "02:AB:CD:00:00:01");
    EXPECT_EQ(macForInterfaces(list, ""), "02:AB:CD:00:00:01");
    EXPECT_EQ(macForInterfaces({list[0]}, "127.0.0.1"), "");
}

}  // namespace
}  // namespace hv
