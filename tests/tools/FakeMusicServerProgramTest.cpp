#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "Classes/JSON/NSObject_ZBJSON.h"
#include "Classes/JSON/NSString_ZBJSON.h"
#include "Platform/Foundation/Value.h"
#include "tests/support/RawClient.h"

extern char** environ;

namespace hv {
namespace {

// fake-music-server as a child process, its standard output on a pipe.
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> arguments) {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        std::vector<char*> argv{const_cast<char*>(FAKE_MUSIC_SERVER)};
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, FAKE_MUSIC_SERVER, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        output_ = pipeFds[0];
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0) close(output_);
    }

    // The first line it printed; "" when it ended or said nothing for ten seconds.
    std::string firstLine() {
        std::string line;
        char byte = 0;
        pollfd fd{output_, POLLIN, 0};
        while (poll(&fd, 1, 10000) == 1 && read(output_, &byte, 1) == 1 && byte != '\n') line += byte;
        return byte == '\n' ? line : "";
    }
    // Its exit status; -1 when a signal ended it.
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int terminate() {
        kill(pid_, SIGTERM);
        return wait();
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
};

constexpr const char* kKitchen = "00:04:20:12:34:56";

struct Address {
    uint16_t http = 0;
    uint16_t slimProto = 0;
    uint16_t discovery = 0;
};

// "http://127.0.0.1:PORT/ slimproto=PORT discovery=PORT"; zeros when the line is not that.
Address addressOf(const std::string& line) {
    Address address;
    unsigned http = 0, slimProto = 0, discovery = 0;
    int end = 0;
    if (sscanf(line.c_str(), "http://127.0.0.1:%u/ slimproto=%u discovery=%u%n", &http, &slimProto, &discovery,
               &end) == 3 &&
        size_t(end) == line.size()) {
        address.http = uint16_t(http);
        address.slimProto = uint16_t(slimProto);
        address.discovery = uint16_t(discovery);
    }
    return address;
}

// A player's discovery request for the name and the HTTP port, and the
// answer; "" when none came within ten seconds.
std::string discover(uint16_t port) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    const char request[] = {'e', 'N', 'A', 'M', 'E', 0, 'J', 'S', 'O', 'N', 0};
    sendto(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    char answer[512];
    pollfd readable{fd, POLLIN, 0};
    ssize_t got = poll(&readable, 1, 10000) == 1 ? recv(fd, answer, sizeof answer, 0) : 0;
    close(fd);
    return std::string(answer, size_t(std::max<ssize_t>(got, 0)));
}

RawClient::Response get(uint16_t port, const std::string& path) {
    RawClient client(port);
    client.send("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    return client.readResponse();
}

// The result of one JSON-RPC command.
Value request(uint16_t port, const std::string& player, const Value& words) {
    Value command =
        Value::dictionary({{"id", 1}, {"method", "slim.request"}, {"params", Value::array({player, words})}});
    std::string body = JSONRepresentation(command).value_or("");
    RawClient client(port);
    client.send("POST /jsonrpc.js HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/json\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body);
    return JSONValue(client.readResponse().body)["result"];
}

std::vector<std::string> playerNames(const Value& serverStatus) {
    std::vector<std::string> names;
    for (const Value& player : serverStatus["players_loop"].items()) names.push_back(player["name"].stringValue());
    return names;
}

// Started on any port, it says where it listens, serves the library and
// players it was asked for (the first one playing on, with covers) and the
// home menu, listens on its SlimProto port, and ends cleanly on SIGTERM.
TEST(FakeMusicServerProgramTest, SaysWhereItListensServesItsLibraryAndEndsOnSigterm) {
    ServerProcess server({"--port", "0", "--albums", "20", "--players", "3"});
    std::string line = server.firstLine();
    Address address = addressOf(line);
    ASSERT_NE(address.http, 0) << line;
    ASSERT_NE(address.slimProto, 0) << line;
    ASSERT_NE(address.discovery, 0) << line;

    Value status = request(address.http, "", Value::array({"serverstatus", 0, 10}));
    EXPECT_EQ(status["info total albums"].intValue(), 20);
    EXPECT_EQ(playerNames(status), (std::vector<std::string>{"Kitchen", "Study", "Living Room"}));

    Value playing = request(address.http, kKitchen, Value::array({"status", "-", 1, "tags:J"}));
    EXPECT_EQ(playing["mode"].stringValue(), "play");
    std::string artwork = playing["playlist_loop"].objectAtIndex(0)["artwork_track_id"].stringValue();
    ASSERT_FALSE(artwork.empty());
    RawClient::Response cover = get(address.http, "/music/" + artwork + "/cover_150x150.png");
    EXPECT_EQ(cover.statusLine, "HTTP/1.1 200 OK");
    EXPECT_FALSE(cover.body.empty());
    // As a real server, by the track's id too, and with its album's id when asked for it.
    Value track = playing["playlist_loop"].objectAtIndex(0);
    EXPECT_EQ(get(address.http, "/music/" + track["id"].description() + "/cover_768x768_F_000000").statusLine,
              "HTTP/1.1 200 OK");
    EXPECT_FALSE(track["album_id"]);
    Value withAlbum = request(address.http, kKitchen, Value::array({"status", "-", 1, "tags:eJ"}));
    EXPECT_TRUE(withAlbum["playlist_loop"].objectAtIndex(0)["album_id"]);
    // At the end of its track the playing player goes on to the next one.
    double duration = playing["duration"].doubleValue();
    request(address.http, kKitchen, Value::array({"time", duration - 0.1}));
    auto currentTrack = [&] {
        return request(address.http, kKitchen, Value::array({"status", "-", 1}))["playlist_cur_index"].stringValue();
    };
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         currentTrack() == "0" && std::chrono::steady_clock::now() < deadline;)
        usleep(20000);
    EXPECT_EQ(currentTrack(), "1");

    Value homeMenu = request(address.http, kKitchen, Value::array({"menu", 0, 100, "direct:1"}));
    EXPECT_GT(homeMenu["count"].intValue(), 0);
    Value albums = request(address.http, kKitchen, Value::array({"browselibrary", "items", 0, 5, "mode:albums", "menu:1"}));
    EXPECT_EQ(albums["count"].intValue(), 20);
    EXPECT_EQ(albums["item_loop"].count(), 5u);
    EXPECT_TRUE(RawClient(address.slimProto).connected());
    std::string httpPort = std::to_string(address.http);
    EXPECT_EQ(discover(address.discovery),
              std::string("ENAME\x0aHovra DemoJSON", 20) + char(httpPort.size()) + httpPort);

    ServerProcess second({"--port", std::to_string(address.http)});
    EXPECT_EQ(second.wait(), 1);  // the port is taken
    EXPECT_EQ(server.terminate(), 0);
}

// Asked for, it serves the recorded library, and its player stopped.
TEST(FakeMusicServerProgramTest, ServesTheRecordedLibraryAndAStoppedPlayerWhenAsked) {
    ServerProcess server({"--recorded", "--players", "1", "--stopped"});
    Address address = addressOf(server.firstLine());
    ASSERT_NE(address.http, 0);
    Value albums =
        request(address.http, kKitchen, Value::array({"browselibrary", "items", 0, 100, "mode:randomalbums", "menu:1"}));
    EXPECT_EQ(albums["item_loop"].objectAtIndex(1)["text"].stringValue(), "Sine Studies\nPeer Tone Ensemble");
    // The home menu's "Podcasts" has a tree to browse.
    EXPECT_EQ(request(address.http, kKitchen, Value::array({"podcast", "items", 0, 100}))["count"], Value(4));
    Value stopped = request(address.http, kKitchen, Value::array({"status", "-", 1}));
    EXPECT_EQ(stopped["mode"].stringValue(), "stop");
    EXPECT_GT(stopped["playlist_tracks"].intValue(), 0);
    EXPECT_EQ(server.terminate(), 0);
}

// As a real server does (every 4 s unless told otherwise), it asks the
// connected player for its status, so that the player does not take it for
// gone; a test may ask for it more often, or never.
TEST(FakeMusicServerProgramTest, AsksTheConnectedPlayerForItsStatusOnSchedule) {
    ServerProcess server({"--players", "1", "--status-every", "0.05"});
    Address address = addressOf(server.firstLine());
    ASSERT_NE(address.slimProto, 0);
    RawClient player(address.slimProto);
    ASSERT_TRUE(player.connected());
    constexpr size_t kStrmFrame = 2 + 4 + 24;
    std::string frames = player.readBytes(2 * kStrmFrame);
    ASSERT_EQ(frames.size(), 2 * kStrmFrame);
    for (size_t at : {size_t(0), kStrmFrame}) EXPECT_EQ(frames.substr(at, 7), std::string("\0\x1cstrmt", 7)) << at;
    EXPECT_EQ(server.terminate(), 0);
}

TEST(FakeMusicServerProgramTest, RefusesWhatItCannotServe) {
    const std::vector<std::vector<std::string>> wrong = {{"--players", "10"}, {"--albums", "0"},
                                                         {"--albums", "many"}, {"--port", "70000"},
                                                         {"--port"},           {"--bogus"},
                                                         {"--status-every", "-1"}, {"--status-every", "soon"}};
    for (const auto& arguments : wrong) {
        ServerProcess server(arguments);
        EXPECT_EQ(server.firstLine(), "") << arguments[0];
        EXPECT_EQ(server.wait(), 2) << arguments[0];
    }
    ServerProcess help({"--help"});
    EXPECT_EQ(help.firstLine().rfind("Usage: fake-music-server", 0), 0u);
    EXPECT_EQ(help.wait(), 0);
}

}  // namespace
}  // namespace hv
