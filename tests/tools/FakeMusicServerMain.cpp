// fake-music-server: the fake music server of the tests as a program, so
// that the screens have something to show without a real server (make demo).
// It listens on 127.0.0.1 alone, serves a generated (or the recorded)
// library with covers, the recorded home menu pushed as the server pushes
// it, the library's menu levels, track and album info and context menus,
// the podcast plug-in's sample tree, and a few players, one of them playing, that "playlistcontrol" fills; it
// takes the program as a player on a SlimProto port of its own and answers
// discovery on a UDP port of its own. Its first line on standard output says
// where: "http://127.0.0.1:PORT/ slimproto=PORT discovery=PORT".

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/Application.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Foundation/Value.h"
#include "tests/support/FakeLibraryContent.h"
#include "tests/support/FakeLibraryIndex.h"
#include "tests/support/FakeMenus.h"
#include "tests/support/FakeMusicServer.h"
#include "tests/support/FakePlayerModel.h"
#include "tests/support/TestData.h"

namespace {

constexpr const char* kUsage =
    "Usage: fake-music-server [--port N] [--discovery-port N] [--albums N | --recorded] [--players N]\n"
    "                         [--stopped] [--status-every SECONDS] [--help]\n"
    "  --port N      the HTTP port on 127.0.0.1 (default 0: any free port)\n"
    "  --discovery-port N\n"
    "                the UDP port on 127.0.0.1 where it answers discovery as \"Hovra Demo\"\n"
    "                (default 0: any free port)\n"
    "  --albums N    the size of the generated library, 1 to 100000 (default 300)\n"
    "  --recorded    the recorded library instead: three albums, \"Sine Studies\" among them,\n"
    "                each with a cover of its own colour\n"
    "  --players N   how many players, 0 to 9 (default 3); the first one plays\n"
    "  --stopped     the first player's playlist loaded but stopped: nothing plays\n"
    "  --status-every SECONDS\n"
    "                how often it asks the connected player for its status, as a real server\n"
    "                does (default 4); 0: never, a server the player hears nothing from\n"
    "Prints \"http://127.0.0.1:PORT/ slimproto=PORT discovery=PORT\" once it listens; ends on Ctrl-C or SIGTERM.\n";

// The name it answers discovery with, as a real server answers with its host's.
constexpr const char* kName = "Hovra Demo";

struct Room {
    const char* name;
    const char* model;
    const char* modelName;
};

constexpr Room kRooms[] = {
    {"Kitchen", "baby", "Squeezebox Radio"},
    {"Study", "fab4", "Squeezebox Touch"},
    {"Living Room", "receiver", "Squeezebox Receiver"},
    {"Bedroom", "boom", "Squeezebox Boom"},
    {"Garden", "baby", "Squeezebox Radio"},
    {"Office", "squeezebox3", "Squeezebox Classic"},
    {"Hall", "fab4", "Squeezebox Touch"},
    {"Attic", "receiver", "Squeezebox Receiver"},
    {"Garage", "boom", "Squeezebox Boom"},
};

struct Options {
    int port = 0;
    int discoveryPort = 0;
    int albums = 300;
    int players = 3;
    bool recorded = false;
    bool stopped = false;
    // A real server's period: a player that hears nothing for 30 s takes the server for gone.
    double statusEvery = 4;
};

enum class Parsed { Run, Help, Error };

struct NumberOption {
    std::string_view name;
    int Options::*field;
    int least;
    int most;
};

constexpr NumberOption kNumberOptions[] = {
    {"--port", &Options::port, 0, 65535},
    {"--discovery-port", &Options::discoveryPort, 0, 65535},
    {"--albums", &Options::albums, 1, 100000},
    {"--players", &Options::players, 0, int(std::size(kRooms))},
};

bool readNumber(std::string_view text, const NumberOption& option, int& number) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error == std::errc() && end == text.data() + text.size() && number >= option.least && number <= option.most)
        return true;
    std::fprintf(stderr, "fake-music-server: %s takes a number from %d to %d, not '%s'\n", option.name.data(),
                 option.least, option.most, std::string(text).c_str());
    return false;
}

bool readSeconds(const char* text, double& seconds) {
    char* end = nullptr;
    seconds = std::strtod(text, &end);
    if (end != text && *end == '\0' && seconds >= 0 && seconds <= 3600) return true;
    std::fprintf(stderr, "fake-music-server: --status-every takes seconds from 0 to 3600, not '%s'\n", text);
    return false;
}

Parsed parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") return Parsed::Help;
        if (argument == "--recorded" || argument == "--stopped") {
            (argument == "--recorded" ? options.recorded : options.stopped) = true;
            continue;
        }
        if (argument == "--status-every" && i + 1 < argc) {
            if (!readSeconds(argv[++i], options.statusEvery)) return Parsed::Error;
            continue;
        }
        const NumberOption* option = nullptr;
        for (const NumberOption& candidate : kNumberOptions)
            if (candidate.name == argument) option = &candidate;
        if (!option || i + 1 >= argc) {
            std::fprintf(stderr, "fake-music-server: unknown or incomplete option '%s'\n", argv[i]);
            return Parsed::Error;
        }
        if (!readNumber(argv[++i], *option, options.*(option->field))) return Parsed::Error;
    }
    return Parsed::Run;
}

// The library's totals in the server status, as a scan would report them.
hv::FakeServerInfo libraryInfo(const hv::FakeLibraryContent& content) {
    hv::FakeServerInfo info;
    info.albums = int(content.albums.size());
    info.artists = int(content.artists.size());
    info.genres = int(content.genres.size());
    info.songs = int(content.tracks.size());
    info.duration = 0;
    for (const hv::FakeTrack& track : content.tracks) info.duration += track.duration;
    return info;
}

// The tracks of the first albums as playlist entries.
hv::Value playlistOf(const hv::FakeLibraryContent& content) {
    constexpr size_t kTracks = 12;
    hv::FakeLibraryIndex index(content);
    hv::Value playlist = hv::Value::array();
    for (const hv::FakeTrack& track : content.tracks) {
        if (playlist.count() == kTracks) break;
        playlist.addObject(index.playlistEntry(track));
    }
    return playlist;
}

// The players of the recordings first (the recorded home menu names the
// first), then numbered ones.
hv::FakePlayer player(int n) {
    hv::FakePlayer made = n == 0   ? hv::FakePlayer::kitchen()
                          : n == 1 ? hv::FakePlayer::study()
                                   : hv::FakePlayer::numbered(n);
    made.name = kRooms[n].name;
    made.model = kRooms[n].model;
    made.modelName = kRooms[n].modelName;
    return made;
}

void addPlayers(hv::FakePlayerModel& model, int count, const hv::Value& playlist, bool stopped) {
    for (int n = 0; n < count; ++n) {
        hv::FakePlayer next = player(n);
        if (n == 0) {
            next.playlist = playlist;
            next.mode = stopped ? "stop" : "play";
            next.volume = 40;
        }
        model.addPlayer(next);
    }
    // Without players the server still answers.
    model.activate();
}

// A playing player whose track has ended goes on to the next one, round its
// playlist, as a real one would; the model alone would stay at the end.
void playOn(hv::FakePlayerModel& model, const std::string& playerId) {
    std::optional<hv::FakePlayer> player = model.player(playerId);
    if (!player || player->mode != "play" || player->playlist.count() == 0) return;
    if (player->time < player->playlist.objectAtIndex(size_t(player->index))["duration"].doubleValue()) return;
    model.changePlayer(playerId, [](hv::FakePlayer& playing) {
        playing.index = (playing.index + 1) % int(playing.playlist.count());
        playing.time = 0;
    });
}

bool serveHomeMenu(hv::FakeMusicServer& server) {
    hv::Value entries = hv::readTestJSON("jsonrpc-menu-direct.json")["reply"]["result"]["item_loop"];
    if (!entries.isArray()) return false;
    // The recorded menu has no podcasts: their entry opens the podcast plug-in.
    entries.addObject(hv::FakeMenus::podcastEntry());
    hv::FakeMenus(server).serveMainMenu(entries);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    Parsed parsed = parse(argc, argv, options);
    if (parsed != Parsed::Run) {
        std::fputs(kUsage, parsed == Parsed::Help ? stdout : stderr);
        return parsed == Parsed::Help ? 0 : 2;
    }
    hv::FakeMusicServer server;
    hv::FakeLibraryContent content = options.recorded ? hv::FakeLibraryContent::captured()
                                                      : hv::FakeLibraryContent::generated(options.albums);
    // The recorded albums have no covers: the grids show one of each album's colour.
    if (options.recorded) content.addCovers();
    // The podcast plug-in the home menu's podcast entry opens.
    content.plugins = {hv::FakePlugin::podcasts()};
    server.library().setContent(content);
    server.playerModel().setServerInfo(libraryInfo(content));
    addPlayers(server.playerModel(), options.players, playlistOf(content), options.stopped);
    if (!serveHomeMenu(server)) {
        std::fputs("fake-music-server: cannot read the recorded home menu\n", stderr);
        return 1;
    }
    if (!server.start(uint16_t(options.port))) {
        std::fprintf(stderr, "fake-music-server: cannot listen on 127.0.0.1:%d\n", options.port);
        return 1;
    }
    uint16_t discoveryPort = server.answerDiscovery(uint16_t(options.discoveryPort), kName);
    if (discoveryPort == 0) {
        std::fprintf(stderr, "fake-music-server: cannot answer discovery on 127.0.0.1:%d\n", options.discoveryPort);
        return 1;
    }
    server.slimProto().askStatusEvery(
        std::chrono::ceil<std::chrono::milliseconds>(std::chrono::duration<double>(options.statusEvery)));
    hv::Timer playing(1.0, true, [&](hv::Timer&) { playOn(server.playerModel(), player(0).id); });
    // Said once the end signals are watched, so that whoever reads the line may send them.
    return hv::Application::run([&] {
        std::printf("%s slimproto=%u discovery=%u\n", server.baseURL().c_str(), unsigned(server.slimProto().port()),
                    unsigned(discoveryPort));
        std::fflush(stdout);
        std::fprintf(stderr, "fake-music-server: %d albums, %d players; Ctrl-C ends it\n",
                     int(content.albums.size()), options.players);
    });
}
