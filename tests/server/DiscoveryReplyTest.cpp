/*
 * Checks the discovery datagrams byte by byte: the request that is sent, and which replies name a
 * server. Small helpers build replies, including malformed ones, which go straight to
 * HVServerDiscoverer's parsing functions without a socket. A reply supplies the name and port
 * while the sender's address supplies the host, and the two together make the server's URL.
 * Recorded exchanges also hold the fake responder to the real server's answers, so that tests
 * relying on the fake rest on real behaviour.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Classes/server/HVServerDiscoverer.h"
#include "tests/support/FakeDiscoveryResponder.h"
#include "tests/support/TestData.h"

namespace hv {
namespace {

using Bytes = std::vector<uint8_t>;

// Takes a view so that zero bytes survive; a caller whose literal contains them must give the
// length, as a plain conversion would stop at the first zero.
Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// "E" (or another first byte) and (tag, length, value) fields; a length of
// its own overrides the value's.
struct Field {
    // Without a length the value's own size is written. Giving one that disagrees with the value
    // makes a malformed field.
    Field(std::string tag, std::string value, std::optional<int> length = std::nullopt)
        : tag(std::move(tag)), value(std::move(value)), length(length) {}
    std::string tag;
    std::string value;
    std::optional<int> length;
};
// The field {"NAME", "vm"} becomes the four tag bytes, the byte 2 and then "vm". With an explicit
// length of 200 the same two value bytes follow a length byte of 200.
Bytes datagram(std::vector<Field> fields, char first = 'E') {
    Bytes bytes = {uint8_t(first)};
    for (const auto& field : fields) {
        bytes.insert(bytes.end(), field.tag.begin(), field.tag.end());
        // The length has a single byte, so only 0 to 255 can be expressed.
        bytes.push_back(uint8_t(field.length.value_or(int(field.value.size()))));
        bytes.insert(bytes.end(), field.value.begin(), field.value.end());
    }
    return bytes;
}

// Two digits make one byte, and an odd last digit is dropped. Text that does not start with a
// hexadecimal digit makes stoul throw, which fails the test.
Bytes fromHex(const std::string& hex) {
    Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

TEST(DiscoveryRequest, IsTheEighteenByteTaggedRequest) {
    // One byte for "e", three times a four-letter tag with a zero byte (15), and two closing zeros
    // make 18. The explicit length keeps the zeros inside the text and leaves out the literal's
    // own terminator.
    EXPECT_EQ(HVServerDiscoverer::requestDatagram(), bytesOf(std::string_view("elPAD\0NAME\0JSON\0\0\0", 18)));
}

// The fake answers each recorded request with the recorded reply, and our own
// request (whose "lPAD" the server does not know) with the name first.
TEST(DiscoveryRequest, TheFakeAnswersAsTheRecordedServer) {
    // The default announcement has to match the recordings, which come from a server named vm on
    // port 9000.
    FakeDiscoveryResponder::Announcement vm;
    for (const char* name : {"udp-discovery-tlv.json", "udp-discovery-tlv-with-jvid.json",
                             "udp-discovery-tlv-unknown-tag.json", "udp-discovery-old-style.json"}) {
        Value file = readTestJSON(name);
        // Stops here if the recording could not be read, before its fields are used.
        ASSERT_TRUE(file.isDictionary()) << name;
        EXPECT_EQ(FakeDiscoveryResponder::replyTo(fromHex(file["request"].string()), vm), fromHex(file["raw"].string()))
            << name;
    }
    EXPECT_EQ(FakeDiscoveryResponder::replyTo(HVServerDiscoverer::requestDatagram(), vm),
              datagram({{"NAME", "vm"}, {"JSON", "9000"}}));
}

struct ReplyCase {
    // url: the URL registered, or "" for a datagram that is ignored.
    ReplyCase(const char* what, Bytes bytes, std::string from, std::string url, Value name = Value())
        : what(what), bytes(std::move(bytes)), from(std::move(from)), url(std::move(url)), name(std::move(name)) {}
    const char* what;
    Bytes bytes;
    // The sender's address, which becomes the host of the expected URL.
    std::string from;
    std::string url;
    // Nil when the server is found but its name cannot be used.
    Value name;
};

// A damaged name costs only the name, but a damaged port or length costs the whole reply. The port
// must be digits alone, at most five, from 1 to 65535, so "009000" is refused although its value
// would fit; an empty port text means 9000.
TEST(DiscoveryReply, OnlyWellFormedRepliesFromAnAddressNameAServer) {
    const std::string recorded =
        "4549504144093132372e302e302e314e414d4502766d4a534f4e04393030305645525305372e392e315555494424393238303065"
        "30332d366663622d346633302d393662322d323463656436626561616464";
    const ReplyCase cases[] = {
        {"answer to our request", datagram({{"NAME", "vm"}, {"JSON", "9000"}}), "127.0.0.1", "http://127.0.0.1:9000",
         Value("vm")},
        {"recorded full answer, address first", fromHex(recorded), "127.0.0.1", "http://127.0.0.1:9000", Value("vm")},
        {"unknown field between", datagram({{"NAME", "Den"}, {"VERS", "7.9.1"}, {"JSON", "9002"}}), "192.168.1.20",
         "http://192.168.1.20:9002", Value("Den")},
        {"untagged fields read by position", datagram({{"ABCD", "Attic"}, {"WXYZ", "9000"}}), "192.168.1.20",
         "http://192.168.1.20:9000", Value("Attic")},
        {"empty port text: the default port", datagram({{"NAME", "vm"}, {"JSON", ""}}), "192.168.1.20",
         "http://192.168.1.20:9000", Value("vm")},
        {"name that is no UTF-8: no name", datagram({{"NAME", "\xff\xfe"}, {"JSON", "9000"}}), "10.0.0.2",
         "http://10.0.0.2:9000", Value()},
        {"bytes after the fields", [] {
             Bytes b = datagram({{"NAME", "vm"}, {"JSON", "9000"}});
             // Three bytes are too few for another tag, and such a remainder must not spoil the
             // fields already read.
             b.insert(b.end(), {'U', 'U', 'I'});
             return b;
         }(),
         "192.168.1.20", "http://192.168.1.20:9000", Value("vm")},
        {"old-style answer", fromHex("44766d000000000000000000000000000000"), "127.0.0.1", ""},
        {"bare E (only unknown tags asked)", bytesOf("E"), "127.0.0.1", ""},
        {"empty datagram", Bytes(), "127.0.0.1", ""},
        {"request, not a reply", HVServerDiscoverer::requestDatagram(), "127.0.0.1", ""},
        {"short: name field alone", datagram({{"NAME", "vm"}}), "127.0.0.1", ""},
        {"short: tag cut", bytesOf(std::string_view("ENAME\x02vmJS", 10)), "127.0.0.1", ""},
        {"truncated port value", datagram({{"NAME", "vm"}, {"JSON", "90", 4}}), "127.0.0.1", ""},
        {"name length past the end", datagram({{"NAME", "vm", 200}, {"JSON", "9000"}}), "127.0.0.1", ""},
        {"name length 255 in a short datagram", datagram({{"NAME", "", 255}}), "127.0.0.1", ""},
        {"name tagged, port missing", datagram({{"NAME", "vm"}, {"VERS", "7.9.1"}}), "127.0.0.1", ""},
        {"port text with a letter", datagram({{"NAME", "vm"}, {"JSON", "90a0"}}), "127.0.0.1", ""},
        {"port text with a path", datagram({{"NAME", "vm"}, {"JSON", "1/x"}}), "127.0.0.1", ""},
        {"port 0", datagram({{"NAME", "vm"}, {"JSON", "0"}}), "127.0.0.1", ""},
        {"port above 65535", datagram({{"NAME", "vm"}, {"JSON", "65536"}}), "127.0.0.1", ""},
        {"port of six digits", datagram({{"NAME", "vm"}, {"JSON", "009000"}}), "127.0.0.1", ""},
        {"sender 0.0.0.0", datagram({{"NAME", "vm"}, {"JSON", "9000"}}), "0.0.0.0", ""},
        {"sender not IPv4", datagram({{"NAME", "vm"}, {"JSON", "9000"}}), "::1", ""},
    };
    for (const auto& c : cases) {
        auto server = HVServerDiscoverer::serverForReply(c.bytes, c.from);
        if (c.url.empty()) {
            EXPECT_FALSE(server) << c.what;
            // An ignored reply has no URL or name to compare.
            continue;
        }
        ASSERT_TRUE(server) << c.what;
        EXPECT_EQ(server->first, c.url) << c.what;
        EXPECT_TRUE(server->second.isEqual(c.name)) << c.what << ": " << server->second.description();
    }
}

// Every prefix of a good reply but the whole one is ignored, so no read can
// have gone past the bytes it was given (the sanitizers watch the reads).
TEST(DiscoveryReply, EveryCutOfAGoodReplyIsIgnored) {
    // 1 byte, then 4 + 1 + 7 for the name and 4 + 1 + 4 for the port: 22 bytes, so the cuts run
    // from 0 to 21.
    Bytes whole = datagram({{"NAME", "Kitchen"}, {"JSON", "9000"}});
    for (size_t length = 0; length < whole.size(); ++length) {
        // A copy of its own, not a view into the whole reply, so that reading past the cut leaves
        // the vector's bytes.
        Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(length));
        EXPECT_FALSE(HVServerDiscoverer::parseReply(cut)) << length;
    }
    // Shows that the cuts failed for their length and not because the reply was bad to begin with.
    EXPECT_TRUE(HVServerDiscoverer::parseReply(whole));
}

}  // namespace
}  // namespace hv
