#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <functional>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Classes/JSON/NSObject_ZBJSON.h"
#include "Classes/server/HVJSONRPCRequest.h"
#include "Classes/server/HVNotificationStream.h"
#include "Classes/server/HVPlayer.h"
#include "Classes/server/HVServer.h"
#include "Classes/appstate/DeviceIdentity.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/UniqueFd.h"
#include "Platform/Net/URLCredentialStorage.h"
#include "tests/server/QuietClient.h"
#include "tests/support/FakeMusicServer.h"

namespace hv {
namespace {

// A notifier target that keeps what it was given.
struct Recorder {
    std::vector<Value> messages;
    void take(const Value& message) { messages.push_back(message); }
    HVMessageSelector action() { return HV_SELECTOR(this, Recorder, take); }
};

// A listener that accepts connections and never answers.
class SilentListener {
public:
    SilentListener() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(fd_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_.get(), 16) == 0 &&
            getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    UniqueFd fd_;
    uint16_t port_ = 0;
};

class NotificationStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::install(clock_);
        ASSERT_TRUE(fake_.start());
    }

    // The requests the server made go before it does: they know it.
    void TearDown() override {
        HVPlayer::resetClassStateForTesting();
        HVServer::resetClassStateForTesting();
        HVJSONRPCRequest::collect_garbage();
        RunLoop::main().drain();
        RunLoop::main().discardPending();
        server_.reset();
        fake_.stop();
        Clock::install(nullptr);
    }

    // A server of the fake, its stream opened at once.
    void makeServer() {
        server_ = HVServer::initWithURLString(fake_.baseURL());
        ASSERT_TRUE(server_);
        stream_ = server_->notificationStream();
        ASSERT_TRUE(stream_);
    }

    void connect() {
        makeServer();
        ASSERT_TRUE(waitForState(HVNotificationStream::StateSubscribed));
    }

    bool waitForState(int state) {
        return fake_.waitFor([&] { return stream_->sState() == state; });
    }

    int stateAtRest() { return streamStateAtRest(fake_, *stream_); }

    // Moves the clock on a second at a time until the stream is subscribed
    // again: the reconnections follow the clock, the sockets real time.
    bool reconnectWithin(TimeInterval seconds) {
        for (TimeInterval passed = 0; passed < seconds; passed += 1.0) {
            clock_->advance(1.0);
            if (stateAtRest() == HVNotificationStream::StateSubscribed) return true;
        }
        return false;
    }

    // The handshakes the server received, in order.
    std::vector<FakeHttpRequest> handshakes() const {
        std::vector<FakeHttpRequest> found;
        for (const auto& request : fake_.requests())
            if (request.path == "/cometd" && request.body.find("/meta/handshake") != std::string::npos)
                found.push_back(request);
        return found;
    }

    size_t notifiersOf(const void* target, const std::string& channelEnd) const {
        size_t count = 0;
        for (const auto& record : stream_->notifiers()) {
            const std::string& channel = record->channel();
            if (record->target() == target && channel.size() >= channelEnd.size() &&
                channel.compare(channel.size() - channelEnd.size(), channelEnd.size(), channelEnd) == 0)
                ++count;
        }
        return count;
    }

    std::string channel(const std::string& name) const { return "/" + server_->clientId() + name; }

    // The "Authorization" of each request on the path ("": every path) while
    // the fake wanted credentials, in arrival order.
    std::vector<std::string> authorizationsTo(const std::string& path) const {
        std::vector<std::string> sent;
        for (const FakeAuthentication& request : fake_.authentications())
            if (path.empty() || request.path == path) sent.push_back(request.authorization);
        return sent;
    }

    // A JSON-RPC request of the server, run to its end.
    void versionQuery() {
        auto request = HVJSONRPCRequest::create(server_.get(), nullptr, Value::array({"version", "?"}), true);
        request->call();
        ASSERT_TRUE(fake_.waitFor([&] { return !request->busy(); }));
    }

    // Three more attempts of a stream the server keeps asking for
    // credentials, each with its look-up and version query, and each
    // waiting for the clock.
    void reconnectThreeTimes() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            size_t before = handshakes().size();
            clock_->advance(HVNotificationStream::retryInterval());
            ASSERT_TRUE(fake_.waitFor([&] { return handshakes().size() > before; })) << attempt;
            ASSERT_TRUE(waitForState(HVNotificationStream::StateWaitingToReconnect)) << attempt;
            ASSERT_TRUE(runUntilQuiet()) << attempt;
            ASSERT_EQ(handshakes().size(), before + 1) << attempt;
        }
    }

    static Value message(const std::string& channel, const Value& id, const Value& data) {
        Value message = Value::dictionary({{"channel", channel}});
        if (id) message.setObject(id, "id");
        message.setObject(data, "data");
        return message;
    }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    FakeMusicServer fake_;
    std::shared_ptr<HVServer> server_;
    HVNotificationStream* stream_ = nullptr;
};

TEST_F(NotificationStreamTest, HandshakesConnectsAndSubscribesWithTheExactRequests) {
    connect();
    std::string clientId = fake_.lastClientId();
    EXPECT_EQ(server_->clientId(), clientId);
    EXPECT_EQ(stream_->requestChannel(), "/" + clientId + "/slim/request");
    EXPECT_TRUE(stream_->isConnected());

    std::vector<FakeHttpRequest> stream;
    for (const auto& request : fake_.requests())
        if (request.connection == handshakes().front().connection) stream.push_back(request);
    ASSERT_EQ(stream.size(), 2u);
    std::string host = "127.0.0.1:" + std::to_string(fake_.port());
    for (const auto& request : stream) {
        EXPECT_EQ(request.method + " " + request.target + " " + request.version, "POST /cometd HTTP/1.1");
        EXPECT_EQ(request.header("Content-Type"), "text/json");
        EXPECT_EQ(request.header("User-Agent"), "Hovra4iPad/" + DeviceIdentity::bundleVersion());
        EXPECT_EQ(request.header("Accept-Language"), server_->language());
        EXPECT_EQ(request.header("Content-Length"), std::to_string(request.body.size()));
        EXPECT_EQ(request.header("Host"), host);
        EXPECT_FALSE(request.hasHeader("Authorization"));
    }
    // Only loopback exists here, and it has no MAC of its own: the stored one stays.
    EXPECT_EQ(stream[0].body, R"([{"ext":{"rev":"1.0","mac":"00:00:00:00:00:00","uuid":")" +
                                  DeviceIdentity::UUID() +
                                  R"("},"supportedConnectionTypes":["streaming"],"version":"1.0","channel":"/meta/handshake"}])");
    EXPECT_EQ(stream[1].body, R"([{"clientId":")" + clientId +
                                  R"(","connectionType":"streaming","channel":"/meta/connect"},{"clientId":")" +
                                  clientId + R"(","subscription":"/)" + clientId +
                                  R"(/**","channel":"/meta/subscribe"}])");

    // Subscribed, the server status is asked for, answering on the server.
    ASSERT_TRUE(fake_.waitForCometdMessage([&](const FakeBayeuxMessage& bayeux) {
        return bayeux.channel == "/slim/subscribe" &&
               bayeux.message["data"]["request"].objectAtIndex(1).objectAtIndex(0).stringValue() == "serverstatus";
    }));
    for (const auto& bayeux : fake_.cometdMessages()) {
        if (bayeux.channel != "/slim/subscribe") continue;
        EXPECT_EQ(*JSONRepresentation(bayeux.message["data"]),
                  R"({"request":["",["serverstatus",0,255,"prefs:ignoredarticles,browseagelimit,noGenreFilter,)"
                  R"(PLUGIN_TRACKSTAT,audiodir","playerprefs:playtrackalbum,digitalVolumeControl","subscribe:60"]],)"
                  R"("response":"/)" + clientId + R"(/slim/serverstatus"})");
    }
    EXPECT_EQ(notifiersOf(server_.get(), "/slim/serverstatus"), 1u);
}

TEST_F(NotificationStreamTest, DeliversPushesByChannelAndId) {
    connect();
    Recorder command, other, subscription;
    std::string request = stream_->requestChannel();
    std::string status = channel("/slim/playerstatus/00:04:20:12:34:56");
    stream_->addNotifierChannel(request, 12, &command, command.action()).detach();
    stream_->addNotifierChannel(request, 13, &other, other.action()).detach();
    stream_->addNotifierChannel(status, 0, &subscription, subscription.action()).detach();
    // Registering the same subscription again adds nothing.
    stream_->addNotifierChannel(status, 0, &subscription, subscription.action()).detach();
    EXPECT_EQ(notifiersOf(&subscription, status), 1u);

    ASSERT_TRUE(fake_.pushToClient(Value::array({message(request, "12", 1), message(request, 12, 2),
                                                 message(status, "7", 3), message(status, Value(), 4)})));
    ASSERT_TRUE(fake_.waitFor([&] { return subscription.messages.size() == 2; }));
    // A command's result reaches its notifier once, which then goes.
    ASSERT_EQ(command.messages.size(), 1u);
    EXPECT_EQ(command.messages[0]["data"].intValue(), 1);
    EXPECT_EQ(notifiersOf(&command, request), 0u);
    EXPECT_TRUE(other.messages.empty());
    EXPECT_EQ(notifiersOf(&subscription, status), 1u);

    // A message without id on the request channel reaches every notifier there and removes none.
    ASSERT_TRUE(fake_.pushToClient(message(request, Value(), "all")));
    ASSERT_TRUE(fake_.waitFor([&] { return other.messages.size() == 1; }));
    EXPECT_EQ(notifiersOf(&other, request), 1u);
    EXPECT_EQ(command.messages.size(), 1u);
}

// Actions that change the registry: what they remove is not called any
// more, even later in the same message; what they add waits for the next
// message; what they add and remove again never joins.
TEST_F(NotificationStreamTest, KeepsTheRegistrySoundWhenActionsChangeIt) {
    connect();
    std::string news = channel("/slim/news");
    Recorder late, fleeting, removedEarly;
    int calls = 0;
    struct Changer {
        std::function<void()> change;
        void act(const Value&) { change(); }
    } changer{[&] {
        if (++calls > 1) return;
        stream_->addNotifierChannel(news, 0, &late, late.action()).detach();
        stream_->addNotifierChannel(news, 0, &fleeting, fleeting.action()).detach();
        stream_->removeNotifiersForTarget(&fleeting);
        stream_->removeNotifiersForTarget(&removedEarly, news);
    }};
    stream_->addNotifierChannel(news, 0, &changer, HV_SELECTOR(&changer, Changer, act)).detach();
    stream_->addNotifierChannel(news, 0, &removedEarly, removedEarly.action()).detach();

    ASSERT_TRUE(fake_.pushToClient(message(news, Value(), 1)));
    ASSERT_TRUE(fake_.waitFor([&] { return calls == 1; }));
    EXPECT_TRUE(removedEarly.messages.empty());
    EXPECT_TRUE(late.messages.empty());
    EXPECT_EQ(notifiersOf(&fleeting, news), 0u);
    EXPECT_EQ(notifiersOf(&removedEarly, news), 0u);

    ASSERT_TRUE(fake_.pushToClient(message(news, Value(), 2)));
    ASSERT_TRUE(fake_.waitFor([&] { return late.messages.size() == 1; }));
    EXPECT_TRUE(fleeting.messages.empty());
    EXPECT_TRUE(removedEarly.messages.empty());
}

TEST_F(NotificationStreamTest, WaitsAsTheAdviceSaysBeforeReconnecting) {
    connect();
    LogCapture log;
    int retry = int(HVNotificationStream::retryInterval()) * 1000;
    // The server's advice is to retry at once: ten quick retries, then the retry interval.
    for (int i = 0; i < 11; ++i) stream_->reconnect();
    EXPECT_EQ(log.count("reconnect: retry in 1000 ms"), 10u);
    EXPECT_EQ(log.count("reconnect: retry in " + std::to_string(retry) + " ms"), 1u);
    EXPECT_EQ(stream_->sState(), HVNotificationStream::StateWaitingToReconnect);

    const std::vector<std::tuple<const char*, Value, int>> table = {
        {"long interval", Value(30000), retry},
        {"short interval", Value(2500), 2500},
        {"interval as text", Value("1500"), 1500},
        {"negative interval", Value(-5), retry},
    };
    for (const auto& [name, interval, delay] : table) {
        log.clear();
        stream_->setAdvice(Value::dictionary({{"reconnect", "handshake"}, {"interval", interval}}));
        stream_->reconnect();
        EXPECT_TRUE(log.contains("reconnect: retry in " + std::to_string(delay) + " ms")) << name;
    }
    log.clear();
    stream_->setAdvice(Value::dictionary({{"reconnect", "none"}, {"interval", 100}}));
    stream_->reconnect();
    EXPECT_TRUE(log.contains("reconnect: retry in " + std::to_string(retry) + " ms"));

    // A new subscription restores the quick retries.
    ASSERT_TRUE(reconnectWithin(retry / 1000.0));
    EXPECT_EQ(stream_->fastRetries(), HVNotificationStream::kFastRetries);
}

TEST_F(NotificationStreamTest, ComesBackWhenTheServerDoes) {
    fake_.scriptCommand({"version"}, Value::dictionary({{"_version", "7.9.1"}}));
    connect();
    std::string firstClient = server_->clientId();
    uint16_t port = fake_.port();
    fake_.stop();
    ASSERT_TRUE(waitForState(HVNotificationStream::StateWaitingToReconnect));
    EXPECT_FALSE(stream_->isConnected());
    // While the server is away every attempt fails and waits again.
    clock_->advance(1.0);
    EXPECT_EQ(stateAtRest(), HVNotificationStream::StateWaitingToReconnect);
    ASSERT_TRUE(fake_.start(port));
    ASSERT_TRUE(reconnectWithin(20));
    EXPECT_NE(server_->clientId(), firstClient);

    // Commands work again, and nothing was registered twice.
    Recorder reply;
    ASSERT_GT(server_->requestCometCMD(Value::array({"version", "?"}), nullptr, &reply, reply.action(), nullptr,
                                       nullptr),
              0);
    ASSERT_TRUE(fake_.waitFor([&] { return !reply.messages.empty(); }));
    EXPECT_EQ(reply.messages[0]["data"]["_version"].string(), "7.9.1");
    EXPECT_EQ(notifiersOf(stream_, "/meta/handshake"), 1u);
    EXPECT_EQ(notifiersOf(stream_, "/meta/subscribe"), 1u);
    ASSERT_TRUE(fake_.waitFor([&] { return notifiersOf(server_.get(), "/slim/serverstatus") == 1; }));
    EXPECT_EQ(notifiersOf(server_.get(), "/slim/serverstatus"), 1u);
}

// The pushes are cut where it hurts most: inside a chunk's size line, inside
// a message, inside a character; a message also spans two chunks.
TEST_F(NotificationStreamTest, DeliversEveryMessageWholeWhereverTheBytesAreCut) {
    connect();
    std::string news = channel("/slim/news");
    Recorder recorder;
    Registration heard = stream_->addNotifierChannel(news, 0, &recorder, recorder.action());
    std::string json = R"([{"channel":")" + news + R"(","data":"Étude"},{"channel":")" + news +
                       R"(","data":"音楽"}])";
    std::string sizeLine = FakeMusicServer::chunk(json).substr(0, FakeMusicServer::chunk(json).find('\n') + 1);
    size_t insideCharacter = sizeLine.size() + json.find("音") + 1;
    fake_.setSplitPause(std::chrono::milliseconds(20));
    fake_.splitNextStreamWritesAt({1, sizeLine.size() + 10, insideCharacter});
    ASSERT_TRUE(fake_.pushRawToClient(json));
    ASSERT_TRUE(fake_.waitFor([&] { return recorder.messages.size() == 2; }));
    EXPECT_EQ(recorder.messages[0]["data"].string(), "Étude");
    EXPECT_EQ(recorder.messages[1]["data"].string(), "音楽");
    EXPECT_EQ(stream_->sState(), HVNotificationStream::StateSubscribed);

    // A push that ends exactly where a full read does is not left waiting for the next one.
    std::string prefix = R"([{"channel":")" + news + R"(","data":")";
    std::string exact = prefix + std::string(2 * HVNotificationStream::kReadLength - 8 - prefix.size() - 3, 'x') + "\"}]";
    ASSERT_EQ(FakeMusicServer::chunk(exact).size(), 2 * HVNotificationStream::kReadLength);
    ASSERT_TRUE(fake_.pushRawToClient(exact));
    ASSERT_TRUE(fake_.waitFor([&] { return recorder.messages.size() == 3; }));
}

// A chunk whose text never closes costs that chunk alone: it is logged, and
// the server status of the next chunk is applied.
TEST_F(NotificationStreamTest, AChunkWithAnUnbalancedTextDoesNotSilenceTheStream) {
    connect();
    LogCapture log;
    ASSERT_TRUE(fake_.sendRawOnStream(FakeMusicServer::chunk(R"([{"channel":"/)" + server_->clientId() +
                                                             R"(/slim/serverstatus","data":{"players_loop":[)")));
    fake_.playerModel().addPlayer(FakePlayer::kitchen());
    ASSERT_TRUE(fake_.waitFor([&] { return HVPlayer::findPlayer(FakePlayer::kitchen().id) != nullptr; }));
    EXPECT_EQ(log.count("unfinished message of"), 1u) << testing::PrintToString(log.lines());
    EXPECT_EQ(stream_->sState(), HVNotificationStream::StateSubscribed);
}

// Bad bytes from the server: the messages that came whole before them are
// delivered, the fault is logged, and the stream starts afresh.
TEST_F(NotificationStreamTest, RecoversFromBrokenStreams) {
    connect();
    Recorder recorder;
    struct Case {
        const char* name;
        std::string bytes;  // after a good chunk
        bool close;         // then the server closes the connection
        std::vector<std::string> logged;  // one of these
    };
    const std::vector<Case> cases = {
        {"garbage size line", "this is no chunk\r\n", false, {"unreadable chunk size line"}},
        {"oversize chunk size", "7FFFFFFF\r\n[", false, {"chunk larger than"}},
        {"truncated chunk", "200\r\n[{\"channel\":", true, {"connection ended inside a chunk"}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        std::string news = channel("/slim/news");
        Registration heard = stream_->addNotifierChannel(news, 0, &recorder, recorder.action());
        size_t delivered = recorder.messages.size();
        size_t before = handshakes().size();
        std::string good = R"([{"channel":")" + news + R"(","data":1}])";
        ASSERT_TRUE(fake_.sendRawOnStream(FakeMusicServer::chunk(good) + c.bytes)) << c.name;
        if (c.close) {
            ASSERT_TRUE(fake_.dropStreamingConnection());
        }
        ASSERT_TRUE(fake_.waitFor([&] {
            return std::any_of(c.logged.begin(), c.logged.end(), [&](const auto& line) { return log.contains(line); });
        })) << c.name;
        EXPECT_EQ(recorder.messages.size(), delivered + 1) << c.name;
        ASSERT_TRUE(reconnectWithin(10)) << c.name;
        EXPECT_EQ(handshakes().size(), before + 1) << c.name;
    }
}

// A user name and password given in the server's URL answer the stream's
// and the requests' demands; they appear in no log line and not in the
// server's identity, which is what gets stored.
TEST_F(NotificationStreamTest, CredentialsInTheServersURLAreUsedAndNeverShown) {
    fake_.requireBasicAuth("user", "s3cr3t!");
    LogCapture log;
    std::string url = fake_.baseURL();
    url.insert(url.find("//") + 2, "user:s3cr3t%21@");
    server_ = HVServer::initWithURLString(url);
    ASSERT_TRUE(server_);
    stream_ = server_->notificationStream();
    ASSERT_TRUE(waitForState(HVNotificationStream::StateSubscribed));
    EXPECT_EQ(server_->urlIdentity(), "http://127.0.0.1:" + std::to_string(fake_.port()));
    EXPECT_EQ(handshakes().back().header("Authorization"), "Basic dXNlcjpzM2NyM3Qh");
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
}

// Each kind of failure is told in one clear line when it begins, not at
// every retry; a connection that works again clears it.
TEST_F(NotificationStreamTest, EachFailureIsToldOnceInALineThatNamesIt) {
    SilentListener silent;
    std::string silentURL = silent.url();

    constexpr HVNotificationStream::State kWaiting = HVNotificationStream::StateWaitingToReconnect;
    struct Case {
        const char* name;
        std::function<std::string()> arrange;  // the server's URL
        std::string told;
        HVNotificationStream::State failedIn;  // where an attempt waits for the clock
    };
    const std::vector<Case> cases = {
        {"nobody listening", [] { return std::string("http://127.0.0.1:1"); }, "cannot connect: ", kWaiting},
        {"error status",
         [&] {
             fake_.scriptRawResponse("/cometd", FakeMusicServer::httpResponse(503, "text/html", "<p>busy</p>"));
             return fake_.baseURL();
         },
         "the server answered with HTTP status 503", kWaiting},
        {"credentials wanted",
         [&] {
             fake_.requireBasicAuth("user", "secret");
             return fake_.baseURL();
         },
         "the server asks for a user name and password", kWaiting},
        {"credentials refused",
         [&] {
             fake_.requireBasicAuth("user", "secret");
             std::string url = fake_.baseURL();
             return url.insert(url.find("//") + 2, "user:wrong@");
         },
         "the server refused the user name and password", kWaiting},
        {"no answer", [&] { return silentURL; }, "the server did not answer within 7 s",
         HVNotificationStream::StateHandshakeSent},
    };
    for (const Case& c : cases) {
        fake_.clearRawResponses();
        fake_.disableAuth();
        HVServer::resetClassStateForTesting();
        LogCapture log;
        server_ = HVServer::initWithURLString(c.arrange());
        ASSERT_TRUE(server_) << c.name;
        stream_ = server_->notificationStream();
        // Three rounds of retries, each once the attempt before has failed.
        for (int round = 0; round <= 3; ++round) {
            if (round > 0) clock_->advance(HVNotificationStream::retryInterval());
            RunLoop::main().drain();
            ASSERT_TRUE(fake_.waitFor([&] { return stream_->sState() == c.failedIn; })) << c.name << ", round " << round;
        }
        EXPECT_EQ(log.count(c.told), 1u) << c.name << ": " << testing::PrintToString(log.lines());
        for (const std::string& line : log.lines()) EXPECT_EQ(line.find("wrong"), std::string::npos) << line;
    }
}

// A program kept busy past the handshake time-out (a slow start, a loaded
// machine) sends its handshake only then: the server is given its whole
// time from there, and its answer, once there, is read before the
// time-out can fire. No retry, no line of a server that did not answer.
TEST_F(NotificationStreamTest, AHandshakeThatLeftLateIsGivenItsWholeTimeToBeAnswered) {
    LogCapture log;
    makeServer();
    clock_->advance(HVNotificationStream::retryInterval() + 3);
    ASSERT_TRUE(waitForState(HVNotificationStream::StateSubscribed));
    fake_.runOnServer([] {});
    clock_->advance(HVNotificationStream::retryInterval() - 1);
    RunLoop::main().drain();
    EXPECT_EQ(stream_->sState(), HVNotificationStream::StateSubscribed);
    EXPECT_EQ(handshakes().size(), 1u);
    EXPECT_EQ(log.count("did not answer"), 0u) << testing::PrintToString(log.lines());
}

// A time-out the program could only hear late (its loop kept busy past
// the deadline) gives a silent server its whole time again from then; a
// server silent for that time too is told once.
TEST_F(NotificationStreamTest, ATimeOutHeardLateGivesTheServerItsTimeAgain) {
    SilentListener silent;
    LogCapture log;
    server_ = HVServer::initWithURLString(silent.url());
    ASSERT_TRUE(server_);
    stream_ = server_->notificationStream();
    ASSERT_TRUE(fake_.waitFor([&] { return stream_->sState() == HVNotificationStream::StateHandshakeSent; }));
    clock_->advance(HVNotificationStream::retryInterval() + 3);
    RunLoop::main().drain();
    EXPECT_EQ(log.count("did not answer"), 0u) << testing::PrintToString(log.lines());
    EXPECT_EQ(stream_->sState(), HVNotificationStream::StateHandshakeSent);
    clock_->advance(HVNotificationStream::retryInterval());
    RunLoop::main().drain();
    EXPECT_EQ(log.count("did not answer"), 1u) << testing::PrintToString(log.lines());
}

TEST_F(NotificationStreamTest, AnswersBasicAuthenticationWithAStoredCredential) {
    fake_.requireBasicAuth("user", "secret");
    URLCredential credential("user", "secret", URLCredential::Persistence::Permanent);
    URLCredentialStorage::shared().setDefaultCredential(
        credential, URLProtectionSpace("127.0.0.1", fake_.port(), "http", "Logitech Media Server",
                                       URLProtectionSpace::AuthenticationMethod::HTTPBasic));
    connect();
    EXPECT_EQ(stream_->realm(), "Logitech Media Server");
    EXPECT_EQ(server_->URLCredential(), credential);
    auto all = handshakes();
    ASSERT_GE(all.size(), 2u);
    EXPECT_FALSE(all.front().hasHeader("Authorization"));
    EXPECT_EQ(all.back().header("Authorization"), "Basic dXNlcjpzZWNyZXQ=");
}

TEST_F(NotificationStreamTest, AnswersBasicAuthenticationWithTheServersCredential) {
    fake_.requireBasicAuth("user", "secret", "SqueezeCenter");
    makeServer();
    server_->setURLCredential(URLCredential("user", "secret", URLCredential::Persistence::ForSession));
    ASSERT_TRUE(waitForState(HVNotificationStream::StateSubscribed));
    EXPECT_EQ(stream_->realm(), "SqueezeCenter");
    EXPECT_EQ(handshakes().back().header("Authorization"), "Basic dXNlcjpzZWNyZXQ=");
}

// Protection turned on while the program runs: once a request has logged
// in, the stream's next connection carries the credential from the start.
TEST_F(NotificationStreamTest, AReconnectionCarriesTheCredentialTheRequestsLoggedInWith) {
    connect();
    fake_.requireBasicAuth("user", "secret");
    server_->setURLCredential(URLCredential("user", "secret", URLCredential::Persistence::ForSession));
    versionQuery();
    fake_.clearRecords();
    ASSERT_TRUE(fake_.dropStreamingConnection());
    ASSERT_TRUE(reconnectWithin(10));
    std::vector<std::string> sent = authorizationsTo("/cometd");
    ASSERT_GE(sent.size(), 2u);
    for (const std::string& authorization : sent) EXPECT_EQ(authorization, "Basic dXNlcjpzZWNyZXQ=");
}

// Without a credential the request layer is asked to bring up the prompt,
// and the look-up is tried again; a typed credential then gets through.
// Accepted on the stream, it is the space's stored default, and it goes
// with the requests that follow from the start: one exchange each, no 401.
TEST_F(NotificationStreamTest, AsksForAPasswordWhenNoCredentialIsKnown) {
    fake_.requireBasicAuth("user", "secret");
    makeServer();
    auto versionQueries = [&] {
        size_t count = 0;
        for (const auto& request : fake_.requests())
            if (request.path == "/jsonrpc.js" && request.body.find(R"(["version","?"])") != std::string::npos) ++count;
        return count;
    };
    ASSERT_TRUE(fake_.waitFor([&] { return versionQueries() == 1; }));
    EXPECT_TRUE(stream_->isWaitingForCredentials());
    EXPECT_NE(stream_->sState(), HVNotificationStream::StateSubscribed);

    // The connection was closed after the demand: the look-up is repeated at the next attempt.
    clock_->advance(HVNotificationStream::retryInterval());
    ASSERT_TRUE(fake_.waitFor([&] { return versionQueries() == 2; }));

    const URLCredential typed("user", "secret", URLCredential::Persistence::Permanent);
    stream_->setCredentials(typed);
    ASSERT_TRUE(reconnectWithin(10));
    EXPECT_EQ(handshakes().back().header("Authorization"), "Basic dXNlcjpzZWNyZXQ=");
    URLProtectionSpace space("127.0.0.1", fake_.port(), "http", "Logitech Media Server",
                             URLProtectionSpace::AuthenticationMethod::HTTPBasic);
    EXPECT_EQ(URLCredentialStorage::shared().defaultCredentialForProtectionSpace(space), typed);
    URLCredentialStorage::shared().removeAllCredentials(space);

    ASSERT_TRUE(runUntilQuiet());
    fake_.clearRecords();
    versionQuery();
    EXPECT_EQ(authorizationsTo("/jsonrpc.js"), std::vector<std::string>{"Basic dXNlcjpzZWNyZXQ="});
}

// Refused credentials are not sent again at once: that would hammer the server.
TEST_F(NotificationStreamTest, DoesNotRepeatRefusedCredentialsAtOnce) {
    fake_.requireBasicAuth("user", "secret");
    makeServer();
    server_->setURLCredential(URLCredential("user", "wrong", URLCredential::Persistence::ForSession));
    ASSERT_TRUE(fake_.waitFor([&] { return handshakes().size() == 2; }));
    EXPECT_EQ(handshakes().back().header("Authorization"), "Basic dXNlcjp3cm9uZw==");
    // The refusal ends the connection, and the next attempt waits for the clock.
    ASSERT_TRUE(waitForState(HVNotificationStream::StateWaitingToReconnect));
    ASSERT_TRUE(runUntilQuiet());
    EXPECT_EQ(stream_->sState(), HVNotificationStream::StateWaitingToReconnect);
    EXPECT_EQ(handshakes().size(), 2u);
}

// The server's password changes while the stream is logged in: the
// reconnection's handshake carries the old credential once, and nothing
// sends it again, neither the stream's later attempts nor the version
// queries that bring up the prompt meanwhile, even where the server's
// credential is that one again (its address given anew) and the storage
// keeps it as the default.
TEST_F(NotificationStreamTest, NeverSendsACredentialAgainOnceTheServerRefusedIt) {
    const URLCredential old("user", "secret", URLCredential::Persistence::ForSession);
    fake_.requireBasicAuth("user", "secret");
    makeServer();
    server_->setURLCredential(old);
    ASSERT_TRUE(waitForState(HVNotificationStream::StateSubscribed));
    ASSERT_TRUE(runUntilQuiet());
    fake_.requireBasicAuth("user", "changed");
    fake_.clearRecords();
    ASSERT_TRUE(fake_.dropStreamingConnection());
    reconnectThreeTimes();
    server_->setURLCredential(old);
    reconnectThreeTimes();
    std::vector<std::string> sent = authorizationsTo("");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), old.basicAuthorization());
    EXPECT_EQ(std::count(sent.begin(), sent.end(), old.basicAuthorization()), 1) << testing::PrintToString(sent);
    EXPECT_GE(authorizationsTo("/jsonrpc.js").size(), 3u);
}

// A credential a request had refused (typed at the prompt, say, which hands
// it to the stream too) is not sent by the stream.
TEST_F(NotificationStreamTest, DoesNotSendACredentialARequestHadRefused) {
    fake_.requireBasicAuth("user", "secret");
    makeServer();
    ASSERT_TRUE(fake_.waitFor([&] { return stream_->isWaitingForCredentials(); }));
    ASSERT_TRUE(runUntilQuiet());
    URLCredential typed("user", "wrong", URLCredential::Persistence::ForSession);
    stream_->setCredentials(typed);
    server_->setURLCredential(typed);
    versionQuery();
    ASSERT_EQ(authorizationsTo("/jsonrpc.js").back(), typed.basicAuthorization());

    fake_.clearRecords();
    reconnectThreeTimes();
    for (const std::string& sent : authorizationsTo("")) EXPECT_EQ(sent, "");
}
TEST_F(NotificationStreamTest, StaysDisconnectedUntilOpenedAgain) {
    connect();
    size_t before = handshakes().size();
    stream_->disconnect(false);
    EXPECT_EQ(stream_->sState(), HVNotificationStream::StateDisconnected);
    EXPECT_FALSE(stream_->isConnected());
    for (int i = 0; i < 3; ++i) clock_->advance(HVNotificationStream::retryInterval());
    ASSERT_TRUE(runUntilQuiet());
    EXPECT_EQ(stream_->sState(), HVNotificationStream::StateDisconnected);
    EXPECT_EQ(handshakes().size(), before);

    stream_->createStream();
    ASSERT_TRUE(waitForState(HVNotificationStream::StateSubscribed));
}

// A quiet stream is asked something once it has been quiet for a while: a
// server that answers keeps its one connection however long the quiet
// lasts, asked once a quiet spell; a server that hangs, its system still
// taking the bytes, is left within the bound from the last byte heard, and
// the stream is back once the server answers again. A stream whose probe
// has not gone unanswered is not stale.
TEST_F(NotificationStreamTest, AQuietStreamIsKeptWhileItsServerAnswersAndReopenedOnceItDoesNot) {
    constexpr TimeInterval kQuiet = HVNotificationStream::kQuietBeforeProbe;
    constexpr TimeInterval kBound = kQuiet + HVNotificationStream::kProbeAnswerLimit;
    connect();
    ASSERT_TRUE(runUntilQuiet());
    std::string client = server_->clientId();
    size_t before = handshakes().size();
    stream_->createStream(true);
    EXPECT_EQ(stream_->sState(), HVNotificationStream::StateSubscribed);
    auto probes = [&] {
        size_t count = 0;
        for (const FakeCommand& command : fake_.commands())
            if (command.startsWith({"version", "?"})) ++count;
        return count;
    };
    for (int second = 1; second <= 60; ++second) {
        size_t asked = probes();
        uint64_t read = stream_->bytesRead();
        clock_->advance(1.0);
        ASSERT_TRUE(runUntilQuiet()) << second;
        if (probes() > asked) ASSERT_TRUE(fake_.waitFor([&] { return stream_->bytesRead() > read; })) << second;
    }
    EXPECT_EQ(probes(), size_t(60 / kQuiet));
    EXPECT_EQ(handshakes().size(), before);
    EXPECT_EQ(server_->clientId(), client);

    LogCapture log;
    fake_.hang();
    for (TimeInterval passed = 1; passed < kBound; passed += 1) {
        clock_->advance(1.0);
        RunLoop::main().drain();
        ASSERT_EQ(stream_->sState(), HVNotificationStream::StateSubscribed) << passed;
    }
    clock_->advance(1.0);
    RunLoop::main().drain();
    EXPECT_NE(stream_->sState(), HVNotificationStream::StateSubscribed);
    EXPECT_EQ(log.count("within 5 s of asking; reconnecting"), 1u) << testing::PrintToString(log.lines());
    fake_.recover();
    ASSERT_TRUE(waitForState(HVNotificationStream::StateSubscribed));
    EXPECT_NE(server_->clientId(), client);
}

// A probe out while the program was held (the computer slept, the process
// was stopped) finds its time up only as the program runs again: that says
// nothing of the server, which is asked again and given its whole time
// from then. A server that answers keeps its stream and its client.
TEST_F(NotificationStreamTest, AProbeOutWhileTheProgramWasHeldIsAskedAgainNotTakenForDead) {
    connect();
    ASSERT_TRUE(runUntilQuiet());
    std::string client = server_->clientId();
    size_t before = handshakes().size();
    fake_.holdCommands({"version"}, 1);
    clock_->advance(HVNotificationStream::kQuietBeforeProbe);
    ASSERT_TRUE(fake_.waitFor([&] { return fake_.heldCount() == 1; }));
    uint64_t read = stream_->bytesRead();

    clock_->advance(60);
    RunLoop::main().drain();
    EXPECT_EQ(stream_->sState(), HVNotificationStream::StateSubscribed);
    ASSERT_TRUE(fake_.waitFor([&] { return stream_->bytesRead() > read; })) << "the second probe's answer";
    clock_->advance(HVNotificationStream::kProbeAnswerLimit);
    ASSERT_TRUE(runUntilQuiet(1));
    EXPECT_EQ(stream_->sState(), HVNotificationStream::StateSubscribed);
    EXPECT_EQ(handshakes().size(), before);
    EXPECT_EQ(server_->clientId(), client);
    fake_.releaseHeld(FakeMusicServer::Held::Oldest);
    EXPECT_TRUE(runUntilQuiet());
}

// A wake finds a stream waiting to reconnect, its socket still open as the
// server's advice left it: it reconnects at once, not at the end of the
// wait, as a closed one does.
TEST_F(NotificationStreamTest, AWakeReconnectsAtOnceAStreamWaitingToReconnect) {
    connect();
    std::string client = server_->clientId();
    stream_->setAdvice(Value::dictionary({{"reconnect", "retry"}, {"interval", 5000}}));
    stream_->reconnect();
    ASSERT_EQ(stream_->sState(), HVNotificationStream::StateWaitingToReconnect);
    ASSERT_TRUE(stream_->isConnected());
    HVServer::connectAllServers();
    EXPECT_TRUE(waitForState(HVNotificationStream::StateSubscribed));
    EXPECT_NE(server_->clientId(), client);
}

// A refusal of what was sent with a client id the stream has replaced
// since tells nothing new: a command the server held from before the
// stream shook hands again makes no second handshake.
TEST_F(NotificationStreamTest, ARefusalOfAnEarlierClientMakesNoSecondHandshake) {
    connect();
    fake_.holdCommands({"version"}, 1);
    ASSERT_GT(server_->requestCometCMD(Value::array({"version", "?"}), nullptr, nullptr, HVMessageSelector(), nullptr,
                                       nullptr),
              0);
    ASSERT_TRUE(fake_.waitFor([&] { return fake_.heldCount() == 1; }));
    std::string forgotten = server_->clientId();
    fake_.forgetClients();
    ASSERT_GT(server_->requestCometCMD(Value::array({"serverstatus", 0, 1}), nullptr, nullptr, HVMessageSelector(),
                                       nullptr, nullptr),
              0);
    ASSERT_TRUE(waitForState(HVNotificationStream::StateWaitingToReconnect));
    ASSERT_TRUE(reconnectWithin(3));
    EXPECT_NE(server_->clientId(), forgotten);
    size_t before = handshakes().size();
    ASSERT_TRUE(fake_.releaseHeld(FakeMusicServer::Held::Oldest));
    ASSERT_TRUE(runUntilQuiet());
    EXPECT_EQ(stream_->sState(), HVNotificationStream::StateSubscribed);
    EXPECT_EQ(handshakes().size(), before);
}

// The stream reaches the server at the server's address: a server known by
// name needs no look-up of its own once connected, after a reconnection too,
// which forgets the address.
TEST_F(NotificationStreamTest, TheOpenedStreamGivesTheServerItsAddress) {
    server_ = HVServer::initWithURLString("http://localhost:" + std::to_string(fake_.port()));
    stream_ = server_->notificationStream();
    ASSERT_TRUE(waitForState(HVNotificationStream::StateSubscribed));
    LogCapture log;
    stream_->createStream();
    ASSERT_TRUE(waitForState(HVNotificationStream::StateSubscribed));
    EXPECT_TRUE(log.contains("Connected to Server IP: 127.0.0.1"));
}

// Another thread reopens the stream while the main thread keeps asking
// whether it is connected: neither waits for the other.
TEST_F(NotificationStreamTest, OpensFromAnotherThreadWithoutDeadlock) {
    connect();
    std::atomic<bool> done{false};
    std::thread opener([&] {
        for (int i = 0; i < 20; ++i) {
            stream_->createStream();
            stream_->isConnected();
        }
        done = true;
    });
    while (!done) {
        stream_->isConnected();
        RunLoop::main().runOnce(0.001);
    }
    opener.join();
    ASSERT_TRUE(waitForState(HVNotificationStream::StateSubscribed));
}

}  // namespace
}  // namespace hv
