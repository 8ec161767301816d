#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/JSON/NSObject_ZBJSON.h"
#include "Classes/server/HVStreamResponseReader.h"
#include "Platform/Foundation/Log.h"
#include "tests/support/FakeMusicServer.h"
#include "tests/support/TestData.h"

namespace hv {
namespace {

using Kind = HVStreamResponseReader::Event::Kind;

// What a reader made of some bytes: the responses' status codes, every
// message (arrays taken apart, as the stream dispatches them) and the errors.
struct Outcome {
    std::vector<int> statuses;
    std::vector<Value> messages;
    std::vector<std::string> errors;

    void add(const std::vector<HVStreamResponseReader::Event>& events) {
        for (const auto& event : events) {
            if (event.kind == Kind::Response) statuses.push_back(event.response->statusCode());
            if (event.kind == Kind::Error) errors.push_back(event.error);
            if (event.kind != Kind::Message) continue;
            if (event.message.isArray()) {
                for (const Value& item : event.message.items()) messages.push_back(item);
            } else {
                messages.push_back(event.message);
            }
        }
    }
};

// Feeds the bytes cut at the given offsets, then ends the connection.
Outcome readPieces(std::string_view bytes, const std::vector<size_t>& cuts, bool end = true) {
    HVStreamResponseReader reader;
    Outcome outcome;
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(bytes.size());
    for (size_t to : ends) {
        auto piece = bytes.substr(from, to - from);
        outcome.add(reader.append(reinterpret_cast<const uint8_t*>(piece.data()), piece.size()));
        from = to;
    }
    if (end) outcome.add(reader.finish());
    return outcome;
}

Outcome readWhole(std::string_view bytes, bool end = true) { return readPieces(bytes, {}, end); }

std::vector<size_t> everyByte(size_t length) {
    std::vector<size_t> cuts;
    for (size_t i = 1; i < length; ++i) cuts.push_back(i);
    return cuts;
}

std::string chunked(const std::vector<std::string>& chunks) {
    std::string bytes =
        "HTTP/1.1 200 OK\r\nServer: Logitech Media Server (7.9.1 - TRUNK)\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (const auto& data : chunks) bytes += FakeMusicServer::chunk(data);
    return bytes;
}

std::string text(const Value& value) { return *JSONFragment(value); }

// The real server's streaming bytes, cut where the real reads ended and then
// one byte at a time: the same messages, in the same order, each whole.
TEST(NotificationStreamReader, ReadsTheCapturedStreamHoweverItIsCut) {
    Value file = readTestJSON("cometd-streaming-connection.json");
    std::string raw = file["raw"].string();
    ASSERT_EQ(raw.size(), size_t(file["raw_length"].intValue()));
    std::vector<Value> expected;
    for (const Value& chunk : file["reply"].items())
        for (const Value& message : chunk["messages"].items()) expected.push_back(message);
    ASSERT_GT(expected.size(), 10u);

    std::vector<size_t> recorded;
    for (const Value& offset : file["recv_end_offsets"].items())
        if (size_t(offset.intValue()) < raw.size()) recorded.push_back(size_t(offset.intValue()));

    for (const auto& cuts : {std::vector<size_t>{}, recorded, everyByte(raw.size())}) {
        Outcome outcome = readPieces(raw, cuts);
        EXPECT_TRUE(outcome.errors.empty());
        EXPECT_EQ(outcome.statuses, std::vector<int>{200});
        ASSERT_EQ(outcome.messages.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(outcome.messages[i], expected[i]) << i;
    }
}

// A text split over chunks, several texts in one chunk, line ends inside a
// text and characters of several bytes: every split gives the same messages.
TEST(NotificationStreamReader, ReassemblesMessagesAcrossReads) {
    std::string first = R"([{"channel":"/a","id":"1","data":{"title":"Études für Klavier 音楽"}}])";
    std::string second = "[{\"channel\":\"/b\",\r\n \"data\":{\"n\":2}}]";
    std::string third = R"({"channel":"/c","data":"ü"})";
    std::string bytes = chunked({first, second + " " + third, ""});
    std::vector<std::string> expected = {R"({"channel":"/a","id":"1","data":{"title":"Études für Klavier 音楽"}})",
                                         R"({"channel":"/b","data":{"n":2}})", third};
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
        Outcome outcome = readPieces(bytes, {cut});
        ASSERT_TRUE(outcome.errors.empty()) << cut << ": " << outcome.errors.front();
        ASSERT_EQ(outcome.messages.size(), 3u) << cut;
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(text(outcome.messages[i]), expected[i]) << cut;
    }
}

// Each chunk of the stream carries whole texts: one still open when its
// chunk ends is dropped, logged once, and the next chunk is read afresh,
// however the bytes were cut.
TEST(NotificationStreamReader, ATextLeftOpenAtTheEndOfItsChunkIsDroppedAndTheNextChunkRead) {
    std::string open = R"([{"channel":"/a","data":{"title":"Étude")";
    std::string good = R"([{"channel":"/b","data":1}])";
    std::string bytes = chunked({open, good, ""});
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
        LogCapture log;
        Outcome outcome = readPieces(bytes, {cut});
        ASSERT_TRUE(outcome.errors.empty()) << cut << ": " << outcome.errors.front();
        ASSERT_EQ(outcome.messages.size(), 1u) << cut;
        EXPECT_EQ(outcome.messages[0]["channel"].string(), "/b") << cut;
        EXPECT_EQ(log.count("unfinished message of " + std::to_string(open.size()) + " bytes dropped"), 1u) << cut;
    }
}

TEST(NotificationStreamReader, ReadsAPlainBodyByItsLengthOrToTheEnd) {
    Value handshake = readTestJSON("auth-200-cometd-handshake.json");
    std::string raw = handshake["raw"].string();
    // The body split over reads waits for its last byte; what follows is the next response.
    std::string twice = raw + raw;
    Outcome outcome = readPieces(twice, {raw.size() - 20, raw.size() + 3}, false);
    EXPECT_TRUE(outcome.errors.empty());
    EXPECT_EQ(outcome.statuses, (std::vector<int>{200, 200}));
    ASSERT_EQ(outcome.messages.size(), 2u);
    EXPECT_EQ(outcome.messages[0]["clientId"].string(), "4f9bb53f");

    // Without a length the body ends with the connection; a text it cut short is dropped.
    std::string unframed = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n[{\"channel\":\"/x\"}";
    Outcome whole = readPieces(unframed + "]", {unframed.size() - 3});
    EXPECT_EQ(whole.messages.size(), 1u);
    EXPECT_TRUE(whole.errors.empty());
    LogCapture log;
    Outcome cut = readWhole(unframed);
    EXPECT_TRUE(cut.messages.empty());
    EXPECT_TRUE(cut.errors.empty());
    EXPECT_TRUE(log.contains("unfinished message of 17 bytes dropped"));
}

// An authentication demand's page is skipped by its length, and the last
// chunk ends a streaming response: what follows either is read as the next
// response.
TEST(NotificationStreamReader, SkipsTheDemandPageAndEndsAtTheLastChunk) {
    std::string demand = FakeMusicServer::httpResponse(401, "text/html", "<HTML>[{\"channel\":\"/x\"}]</HTML>");
    std::string stream = chunked({R"([{"channel":"/a"}])", ""});
    Outcome outcome = readWhole(demand + stream + demand, false);
    EXPECT_TRUE(outcome.errors.empty());
    EXPECT_EQ(outcome.statuses, (std::vector<int>{401, 200, 401}));
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.messages[0]["channel"].string(), "/a");
}

TEST(NotificationStreamReader, DropsOnlyTheTextThatIsNotJson) {
    LogCapture log;
    std::string bytes = chunked({R"([{"channel":"/a"}])", "not json at all", R"([{"channel": oops}])",
                                 R"([{"channel":"/b"}])"});
    Outcome outcome = readWhole(bytes, false);
    EXPECT_TRUE(outcome.errors.empty());
    ASSERT_EQ(outcome.messages.size(), 2u);
    EXPECT_EQ(outcome.messages[0]["channel"].string(), "/a");
    EXPECT_EQ(outcome.messages[1]["channel"].string(), "/b");
    EXPECT_EQ(log.count("no JSON value!"), 2u);
}

// Bad input is an error, reported once; the messages that arrived whole
// before it are all there, and nothing waits for bytes that will not come.
TEST(NotificationStreamReader, ReportsBrokenInputOnceAndKeepsWhatCameWhole) {
    const std::string good = R"([{"channel":"/a"}])";
    const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string huge = std::string(HVStreamResponseReader::kMaxBodyLength, ' ');
    struct Case {
        const char* name;
        std::string bytes;
        bool end;  // the connection ends after the bytes (else more bytes follow)
        std::string error;
        size_t delivered;
    };
    const std::vector<Case> cases = {
        {"size line not hex", head + FakeMusicServer::chunk(good) + "zz\r\n" + good + "\r\n", false,
         "unreadable chunk size line 'zz'", 1},
        {"size line without end", head + FakeMusicServer::chunk(good) + std::string(2000, '1'), false,
         "chunk size line too long", 1},
        {"chunk larger than the cap", head + FakeMusicServer::chunk(good) + "FFFFFFFFFFFFFFFFFFFFFFFF\r\n", false,
         "chunk larger than 409600 bytes", 1},
        {"size larger than the data", head + "40\r\n" + good + "\r\n" + FakeMusicServer::chunk(std::string(60, ' ')),
         false, "chunk data not followed by CR LF", 1},
        {"truncated chunk", head + FakeMusicServer::chunk(good) + "100\r\n[{\"chan", true,
         "connection ended inside a chunk", 1},
        {"truncated body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + good, true,
         "connection ended 82 bytes before the end of the body", 1},
        {"huge body", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n" + good, false,
         "response body of 99999999999 bytes is too large", 0},
        {"unending message", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n" + good + "[" + huge, false,
         "message too long", 1},
        {"garbage head", "<html>\r\n\r\n", false, "unreadable response head: malformed status line", 0},
        {"bad length", "HTTP/1.1 200 OK\r\nContent-Length: 12x\r\n\r\n", false, "unreadable Content-Length", 0},
    };
    LogCapture log;
    for (const Case& c : cases) {
        Outcome outcome = c.end ? readWhole(c.bytes) : readWhole(c.bytes + good + "more bytes", false);
        EXPECT_EQ(outcome.errors, std::vector<std::string>{c.error}) << c.name;
        EXPECT_EQ(outcome.messages.size(), c.delivered) << c.name;
    }
}

// After an error the reader takes nothing until it is reset for a new connection.
TEST(NotificationStreamReader, StaysSilentAfterAnErrorUntilReset) {
    HVStreamResponseReader reader;
    std::string bad = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nxyz\r\n";
    std::string good = chunked({R"([{"channel":"/a"}])"});
    EXPECT_EQ(reader.append(reinterpret_cast<const uint8_t*>(bad.data()), bad.size()).size(), 2u);
    EXPECT_TRUE(reader.failed());
    EXPECT_TRUE(reader.append(reinterpret_cast<const uint8_t*>(good.data()), good.size()).empty());
    reader.reset();
    Outcome outcome;
    outcome.add(reader.append(reinterpret_cast<const uint8_t*>(good.data()), good.size()));
    EXPECT_EQ(outcome.messages.size(), 1u);
}

}  // namespace
}  // namespace hv
