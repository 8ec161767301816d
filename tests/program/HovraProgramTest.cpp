#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HovraBuildNumber.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Net/UDPSocket.h"
#include "Platform/Net/URLCredential.h"
#include "Platform/Image/Image.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/StringDrawing.h"
#include "Platform/UI/ThemeIcons.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Storage/FileSystem.h"
#include "Platform/Storage/PropertyList.h"
#include "Platform/Storage/UserDefaults.h"
#include "tests/UI/FakeLoginManager.h"
#include "tests/UI/PrivateSessionBus.h"
#include "tests/UI/XConnection.h"
#include "tests/UI/XWindowManager.h"
#include "tests/UI/XvfbDisplay.h"
#include "Classes/links/ServiceAddresses.h"
#include "tests/support/FakeAudioServer.h"
#include "tests/support/PrivateSoundServer.h"
#include "tests/support/FakeFacebookSite.h"
#include "tests/support/FakeImages.h"
#include "tests/support/FakeLibrary.h"
#include "tests/support/FakeLibraryContent.h"
#include "tests/support/FakeMenus.h"
#include "tests/support/FakeMusicServer.h"
#include "tests/support/FakeTwitterService.h"
#include "tests/support/FakeWakeListener.h"
#include "tests/support/FakeWebServices.h"
#include "tests/support/FakePlayerModel.h"
#include "tests/support/FakeSlimServer.h"
#include "tests/support/FileModes.h"
#include "tests/support/Patience.h"
#include "tests/support/PlayerPortOnTwoHosts.h"
#include "tests/support/PrivateKeyring.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TestData.h"
#include "tests/support/UrlQueryFields.h"

namespace hv {
namespace {

// How long a scenario waits for what must come: the program's lines, its
// window, what it hands on, what its fakes hear, its end. A wait ends as
// soon as that comes, or the program ends; only a failing scenario waits
// this long. One wait may span a whole script, each of its steps stretched
// by the sanitizers and a busy machine: the bound lies far beyond what a
// script takes on two cores shared with eight busy processes, and within a
// case's time-out (900 s). The script's own waits (waitfor, waitshown,
// waitgone) have as long: one may span other starts of the program that
// the scenario makes meanwhile. So has the program's look for a player
// after a start (9 s, then the players popover opens by itself, bringing
// its tutorial at a first start): a start stretched past it would put them
// over what the script taps. The scenario of that popover sets its own.
const std::chrono::seconds kPatientWait{300};
struct PatientWaits {
    PatientWaits() {
        setPatience(TimeInterval(kPatientWait.count()));
        for (const char* wait : {"HOVRA_SCRIPT_WAIT", "HOVRA_FIND_PLAYER_TIME"})
            setenv(wait, std::to_string(kPatientWait.count()).c_str(), 1);
    }
} const kPatientWaits;

// Calls the condition until it holds, at most kPatientWait; whether it
// holds.
bool waitUntil(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + kPatientWait;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return condition();
        usleep(20000);
    }
    return true;
}

// The scenarios run the program's animations ten times quicker: they check
// where motions end, never their middle, and need not wait them out.
constexpr const char* kAnimationSpeed = "10";
struct QuickAnimations {
    QuickAnimations() { setenv("HOVRA_ANIMATION_SPEED", kAnimationSpeed, 1); }
} const kQuickAnimations;

// A scenario that looks at the window as a person's input reaches it keeps
// the animations' pace while it lives.
class RealTimeAnimations {
public:
    RealTimeAnimations() { unsetenv("HOVRA_ANIMATION_SPEED"); }
    ~RealTimeAnimations() { setenv("HOVRA_ANIMATION_SPEED", kAnimationSpeed, 1); }
};

// The arguments that join the program to the fake: its address given, and
// discovery asking the fake's own responder, which answers as a real server
// does.
std::vector<std::string> joining(FakeMusicServer& fake, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(),
                     {"--server", fake.baseURL(), "--discovery-port", std::to_string(fake.answerDiscovery())});
    return arguments;
}

// The hovra program as a child process, its log read from its standard error.
class Program {
public:
    // loadTime: how long the new process takes before it runs the program,
    // as loading a large program from a cold disk would. The environment is
    // the test's, with the variables of `more` (NAME=value) put first.
    explicit Program(std::vector<std::string> arguments, std::chrono::milliseconds loadTime = {},
                     std::vector<std::string> more = {}) {
        // Made before the fork: a fake server's thread may hold the
        // allocator's lock at that moment, and the child may not allocate.
        std::vector<char*> argv{const_cast<char*>(HOVRA_PROGRAM)};
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& variable : more) envp.push_back(variable.data());
        for (char** variable = environ; *variable; ++variable) envp.push_back(*variable);
        envp.push_back(nullptr);
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            if (loadTime.count() > 0) usleep(useconds_t(loadTime.count() * 1000));
            dup2(pipeFds[1], STDERR_FILENO);
            dup2(pipeFds[1], STDOUT_FILENO);
            close(pipeFds[0]);
            execve(HOVRA_PROGRAM, argv.data(), envp.data());
            _exit(127);
        }
        close(pipeFds[1]);
        output_ = pipeFds[0];
        fcntl(output_, F_SETFL, O_NONBLOCK);
    }
    // The program joined to the fake; as a player too when asked (else its
    // player finds nothing where it looks).
    enum class Player { Elsewhere, JoinsTheFake };
    Program(FakeMusicServer& fake, std::vector<std::string> arguments, Player player = Player::Elsewhere)
        : Program(joining(fake, std::move(arguments)), {},
                  player == Player::JoinsTheFake
                      ? std::vector<std::string>{"HOVRA_SLIMPROTO_PORT=" + std::to_string(fake.slimProto().port())}
                      : std::vector<std::string>{}) {}
    // A process is signalled only until it is reaped: its number may then
    // be another process's, another test's program's even.
    ~Program() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            reap(0);
        }
        if (output_ >= 0) close(output_);
    }

    // Reads the log until a line holds the text; false after the timeout.
    bool waitForLine(const std::string& text, std::chrono::milliseconds timeout = kPatientWait) {
        return waitForLog([&] { return log_.find(text) != std::string::npos; }, timeout);
    }
    // Reads the log until the text is in it that many times.
    bool waitForTimes(const std::string& text, size_t times, std::chrono::milliseconds timeout = kPatientWait) {
        return waitForLog(
            [&] {
                size_t found = 0;
                for (size_t at = log_.find(text); at != std::string::npos; at = log_.find(text, at + 1)) ++found;
                return found >= times;
            },
            timeout);
    }
    // Reads the log until it satisfies the condition; false after the timeout
    // or once the log has ended without it.
    bool waitForLog(const std::function<bool()>& satisfied, std::chrono::milliseconds timeout) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!satisfied()) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd fd{output_, POLLIN, 0};
            if (poll(&fd, 1, int(left.count())) <= 0) continue;
            char buffer[4096];
            ssize_t got = read(output_, buffer, sizeof buffer);
            if (got > 0) log_.append(buffer, size_t(got));
            if (got == 0) {
                noteEnd();
                return satisfied();
            }
        }
        return true;
    }
    // Reads what the log holds so far, without waiting for more.
    const std::string& readSoFar() {
        char buffer[4096];
        for (ssize_t got; (got = read(output_, buffer, sizeof buffer)) > 0;) log_.append(buffer, size_t(got));
        return log_;
    }
    // Reads the rest of the log of a program that has ended.
    const std::string& readToEnd() {
        for (;;) {
            pollfd fd{output_, POLLIN, 0};
            if (poll(&fd, 1, 5000) <= 0) return log_;
            char buffer[4096];
            ssize_t got = read(output_, buffer, sizeof buffer);
            if (got <= 0) return log_;
            log_.append(buffer, size_t(got));
        }
    }
    // Ends the program as a user would and returns its exit status.
    int terminate() {
        signal(SIGTERM);
        return wait();
    }
    // Waits for the program's end (its log closed and the process gone) at
    // most the timeout; false when it is still running then.
    bool endsWithin(std::chrono::seconds timeout) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd fd{output_, POLLIN, 0};
            if (poll(&fd, 1, int(left.count())) <= 0) continue;
            char buffer[4096];
            ssize_t got = read(output_, buffer, sizeof buffer);
            if (got > 0) log_.append(buffer, size_t(got));
            if (got == 0) break;
        }
        while (!reap(WNOHANG)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            usleep(10000);
        }
        return true;
    }
    // The exit status of a program that endsWithin() saw end; -1 for a signal.
    int exitStatus() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
    // Waits for the program to end by itself (its script's quit, a signal
    // sent), reading its log meanwhile: a log longer than the pipe holds
    // would hold the program up for good. One that has not ended within the
    // scenarios' patience hangs: it is killed.
    int wait() {
        auto deadline = std::chrono::steady_clock::now() + kPatientWait;
        bool open = true;
        while (!reap(WNOHANG)) {
            if (std::chrono::steady_clock::now() > deadline) {
                log_ += "[the program did not end within " + std::to_string(kPatientWait.count()) + " s: killed]\n";
                kill(pid_, SIGKILL);
                reap(0);
                break;
            }
            pollfd fd{output_, POLLIN, 0};
            if (!open || poll(&fd, 1, 10) <= 0) {
                if (!open) usleep(10000);
                continue;
            }
            char buffer[4096];
            ssize_t got = read(output_, buffer, sizeof buffer);
            if (got > 0) log_.append(buffer, size_t(got));
            open = got != 0;
        }
        readSoFar();
        if (WIFSIGNALED(status_)) fprintf(stderr, "SIGNAL %d\n", WTERMSIG(status_));
        return exitStatus();
    }
    const std::string& log() const { return log_; }
    void signal(int number) {
        if (!exited_) kill(pid_, number);
    }
    // Reads the log until the program has stopped (as a terminal's job
    // does); false after the timeout.
    bool stopsWithin(std::chrono::seconds timeout) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            int status = 0;
            if (waitpid(pid_, &status, WUNTRACED | WNOHANG) == pid_) {
                if (WIFSTOPPED(status)) return true;
                status_ = status;
                exited_ = true;
                return false;
            }
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd fd{output_, POLLIN, 0};
            char buffer[4096];
            ssize_t got = poll(&fd, 1, 10) > 0 ? read(output_, buffer, sizeof buffer) : 0;
            if (got > 0) log_.append(buffer, size_t(got));
        }
    }

private:
    // Whether the process has ended and been reaped (waitpid's options).
    bool reap(int options) {
        if (!exited_ && pid_ > 0 && waitpid(pid_, &status_, options) == pid_) exited_ = true;
        return exited_;
    }
    // The log has closed: the program ends. How it ended goes into the log
    // once, so a scenario that waited for more tells it (a program killed
    // from outside leaves no line of its own).
    void noteEnd() {
        if (endNoted_) return;
        auto deadline = std::chrono::steady_clock::now() + kPatientWait;
        while (!reap(WNOHANG) && std::chrono::steady_clock::now() < deadline) usleep(10000);
        if (!exited_) return;
        endNoted_ = true;
        log_ += WIFSIGNALED(status_) ? "[the program was ended by signal " + std::to_string(WTERMSIG(status_)) + "]\n"
                                     : "[the program ended with status " + std::to_string(WEXITSTATUS(status_)) + "]\n";
    }

    pid_t pid_ = -1;
    int output_ = -1;
    bool exited_ = false;
    bool endNoted_ = false;
    int status_ = 0;
    std::string log_;
};

std::string dataDirectory() {
    std::string path = FileSystem::temporaryDirectory() + "/hovra-program-XXXXXX";
    return mkdtemp(path.data()) ? path : FileSystem::temporaryDirectory();
}

// Every file under the directory with its contents.
std::vector<std::pair<std::string, std::string>> filesUnder(const std::string& directory) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files.emplace_back(entry.path().string(), std::string(std::istreambuf_iterator<char>(in), {}));
    }
    return files;
}

// The value a file under the data directory stores under the key (the
// program's defaults); nil where none does.
Value storedUnder(const std::string& data, const char* key) {
    Value stored;
    for (const auto& [path, bytes] : filesUnder(data)) {
        Value defaults = PropertyList::valueFromData(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        if (defaults[key]) stored = defaults[key];
    }
    return stored;
}

TEST(HovraProgramTest, FollowsTheServersPlayersAndTheirChanges) {
    FakeMusicServer fake;
    ASSERT_TRUE(fake.start());
    fake.playerModel().addPlayer(FakePlayer::kitchen());
    Program program(fake, {"--data", dataDirectory()});
    ASSERT_TRUE(program.waitForLine("Connected: ")) << program.log();
    ASSERT_TRUE(program.waitForLine("Player: Kitchen [00:04:20:12:34:56]")) << program.log();
    ASSERT_TRUE(program.waitForLine("Current player: Kitchen")) << program.log();
    fake.playerModel().changePlayer("00:04:20:12:34:56", [](FakePlayer& player) {
        player.mode = "play";
        player.volume = 35;
    });
    EXPECT_TRUE(program.waitForLine("Kitchen: mode play")) << program.log();
    EXPECT_TRUE(program.waitForLine("Kitchen: volume 35")) << program.log();
    EXPECT_EQ(program.terminate(), 0);
}

TEST(HovraProgramTest, SaysWhatIsMissingWithoutAServer) {
    Program program({"--data", dataDirectory()});
    EXPECT_TRUE(program.waitForLine("No music server given")) << program.log();
    EXPECT_EQ(program.terminate(), 0);
}

TEST(HovraProgramTest, ExplainsItsOptions) {
    Program help({"--help"});
    EXPECT_EQ(help.wait(), 0);
    EXPECT_TRUE(help.waitForLine("Usage: hovra"));
    Program wrong({"--bogus"});
    EXPECT_EQ(wrong.wait(), 2);
    EXPECT_TRUE(wrong.waitForLine("unknown or incomplete option '--bogus'"));
}

TEST(HovraProgramTest, ExplainsThePlayersOptionsAndRefusesAMalformedAddress) {
    Program help({"--help"});
    EXPECT_EQ(help.wait(), 0);
    EXPECT_TRUE(help.waitForLine("--mac XX:XX:XX:XX:XX:XX"));
    EXPECT_NE(help.log().find("--audio-out SPEC"), std::string::npos) << help.log();
    Program wrong({"--mac", "00:04:20:12:34", "--data", dataDirectory()});
    EXPECT_EQ(wrong.wait(), 2);
    EXPECT_TRUE(wrong.waitForLine("'00:04:20:12:34' is no hardware address"));
}

// The program joins the current server as a player of its own, under the
// address it was given, and the server lists it.
TEST(HovraProgramTest, JoinsTheServerAsAPlayerUnderTheGivenAddress) {
    FakeMusicServer fake;
    ASSERT_TRUE(fake.start());
    fake.playerModel().addPlayer(FakePlayer::kitchen());
    Program program(fake, {"--headless", "--data", dataDirectory(), "--audio-out", "null", "--mac", "02:04:20:AB:CD:EF"},
                    Program::Player::JoinsTheFake);
    ASSERT_TRUE(program.waitForLine("connecting to server :127.0.0.1")) << program.log();
    ASSERT_TRUE(fake.waitFor([&] { return !fake.slimProto().helos().empty(); })) << program.log();
    EXPECT_EQ(fake.slimProto().helos()[0].mac, "02:04:20:ab:cd:ef");
    EXPECT_TRUE(program.waitForLine("[02:04:20:ab:cd:ef]")) << program.log();
    EXPECT_EQ(program.terminate(), 0);
}

// A developer's own server on this machine answers on the family's default
// ports: discovery on UDP 3483, HTTP on 9000, SlimProto on TCP 3483. The
// program under test finds its fake by the fake's own discovery port and
// joins the fake as a player, and never reaches the other. Where a real
// server holds those ports already, it stands in for the second fake, and
// the log tells the same.
TEST(HovraProgramTest, AServerOnTheDefaultPortsBesideTheFakeIsLeftAlone) {
    FakeMusicServer beside;
    bool besideAnswers = beside.start(9000) && beside.answerDiscovery(3483, "Beside") == 3483;
    FakeSlimServer besideSlimProto(3483);
    FakeMusicServer fake;
    ASSERT_TRUE(fake.start());
    fake.playerModel().addPlayer(FakePlayer::kitchen());
    Program program(fake, {"--headless", "--data", dataDirectory(), "--audio-out", "null"},
                    Program::Player::JoinsTheFake);
    ASSERT_TRUE(program.waitForLine("Connected: ")) << program.log();
    ASSERT_TRUE(fake.waitFor([&] { return !fake.slimProto().helos().empty(); })) << program.log();
    // Discovery asked the fake, and its answer has been taken in.
    EXPECT_TRUE(fake.waitFor([&] { return fake.discoveryRequests() > 0; })) << program.log();
    EXPECT_TRUE(program.waitForLine("Server name: vm (" + fake.baseURL().substr(0, fake.baseURL().size() - 1)))
        << program.log();
    EXPECT_EQ(program.terminate(), 0);

    EXPECT_EQ(program.log().find("127.0.0.1:9000"), std::string::npos) << program.log();
    if (besideAnswers) {
        EXPECT_EQ(beside.discoveryRequests(), 0u);
        EXPECT_EQ(beside.acceptedConnections(), 0);
    }
    if (besideSlimProto.port() == 3483) {
        EXPECT_TRUE(besideSlimProto.helos().empty());
    }
}

// The kitchen player, playing the sample album.
FakePlayer kitchenPlayingTheSampleAlbum() {
    FakePlayer kitchen = FakePlayer::kitchen();
    kitchen.playlist = FakePlayer::sampleAlbum();
    kitchen.mode = "play";
    return kitchen;
}

bool startWithKitchenPlaying(FakeMusicServer& fake) {
    fake.playerModel().addPlayer(kitchenPlayingTheSampleAlbum());
    return fake.start();
}

bool startWithFivePlayers(FakeMusicServer& fake) {
    for (int n = 0; n < 5; ++n) fake.playerModel().addPlayer(FakePlayer::numbered(n));
    return fake.start();
}

// The words of the commands the program sent for the player, in order.
std::vector<std::string> commandsSentFor(FakeMusicServer& fake, const std::string& playerId) {
    std::vector<std::string> sent;
    for (const FakeBayeuxMessage& message : fake.cometdMessages()) {
        Value request = message.message["data"]["request"];
        if (request.objectAtIndex(0) != Value(playerId)) continue;
        std::string words;
        for (const Value& word : request.objectAtIndex(1).items()) {
            if (!words.empty()) words += ' ';
            words += word.description();
        }
        sent.push_back(words);
    }
    return sent;
}

// How many times the program sent the player these words.
long timesSent(FakeMusicServer& fake, const std::string& playerId, const std::string& words) {
    std::vector<std::string> sent = commandsSentFor(fake, playerId);
    return std::count(sent.begin(), sent.end(), words);
}

// Whether the program sent the player a command that starts with the words.
bool sentCommandStarting(FakeMusicServer& fake, const std::string& playerId, const std::string& words) {
    for (const std::string& sent : commandsSentFor(fake, playerId))
        if (sent.rfind(words, 0) == 0) return true;
    return false;
}

// A script that ends without "quit" leaves the program running: it is
// ended once the script has printed its trees and the fake has what the
// script's last steps sent.
void endOnceTheFakeHas(Program& program, FakeMusicServer& fake, size_t trees, const std::function<bool()>& sent) {
    EXPECT_TRUE(program.waitForTimes("Window (", trees)) << program.log();
    EXPECT_TRUE(fake.waitFor(sent)) << program.log();
    EXPECT_EQ(program.terminate(), 0);
}

std::string writeScript(const std::string& directory, const std::string& commands) {
    std::string path = directory + "/script.txt";
    std::ofstream(path) << commands;
    return path;
}

bool isPNG(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string head(8, '\0');
    in.read(head.data(), 8);
    return in && head == "\x89PNG\r\n\x1a\n";
}

// The view trees the script printed, in order.
std::vector<std::string> printedTrees(const std::string& log) {
    std::vector<std::string> trees;
    for (size_t at = log.find("Window ("); at != std::string::npos;) {
        size_t next = log.find("Window (", at + 1);
        trees.push_back(log.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return trees;
}

// The titles of the section headers a printed tree shows, top down.
std::vector<std::string> headerTitles(const std::string& tree) {
    std::vector<std::string> titles;
    const std::string title = "Label tag=-2 \"";
    for (size_t at = tree.find("TVHeaderCell"); at != std::string::npos; at = tree.find("TVHeaderCell", at + 1)) {
        size_t label = tree.find(title, at) + title.size();
        titles.push_back(tree.substr(label, tree.find('"', label) - label));
    }
    return titles;
}

// The environment of the children: a display, or none.
class ScopedDisplay : public ScopedEnvironment {
public:
    explicit ScopedDisplay(const char* display) { set("DISPLAY", display); }
};

// A virtual X server for the program's window, named to the children, and
// the test's own connection to it.
struct ProgramDisplay {
    // screen: its size and depth, as Xvfb takes them.
    explicit ProgramDisplay(const std::string& screen = "1280x1024x24") : xvfb(screen) {}
    bool isReady() const { return xvfb.isRunning() && x.isOpen(); }
    // Waits until the X server shows the program's window; 0 when it never does.
    unsigned long programWindow() {
        unsigned long window = 0;
        waitUntil([&] { return (window = x.findWindowNamed("Hovra")) != 0; });
        return window;
    }

    DesktopEnvironment desktop;
    XvfbDisplay xvfb;
    ScopedDisplay display{xvfb.name().c_str()};
    XConnection x{xvfb.name()};
};

// A server given with a user name and password, its player already there:
// the player becomes current and is followed, and the password reaches the
// server. It is kept where the desktop keeps passwords: in its keyring
// where the session bus has one, else in the credentials file (0600), one
// log line telling which; in no other file and no log line. A later start
// on the same data, given the server alone, finds the password there and
// connects without asking for it, also when the keyring answers late.
TEST(HovraProgramTest, KeepsTheServersPasswordInTheDesktopsKeyringElseInItsFileAndConnectsWithItLater) {
    struct Case {
        const char* desktop;
        bool keyring;
    };
    for (const Case& c : {Case{"no session bus", false}, Case{"a keyring", true}}) {
        SCOPED_TRACE(c.desktop);
        std::unique_ptr<PrivateKeyring> keyring;
        if (c.keyring) {
            keyring = std::make_unique<PrivateKeyring>();
            ASSERT_TRUE(keyring->isRunning()) << keyring->daemonLog();
        }
        ScopedDisplay none(nullptr);
        FakeMusicServer fake;
        ASSERT_TRUE(fake.start());
        fake.requireBasicAuth("listener", "s3cr3t-Pa55");
        fake.playerModel().addPlayer(FakePlayer::kitchen());
        std::string url = fake.baseURL();
        url.insert(url.find("//") + 2, "listener:s3cr3t-Pa55@");
        std::string data = dataDirectory();
        Program first({"--server", url, "--data", data});
        ASSERT_TRUE(first.waitForLine("Current player: Kitchen [00:04:20:12:34:56], power on")) << first.log();
        fake.playerModel().changePlayer("00:04:20:12:34:56", [](FakePlayer& player) { player.volume = 41; });
        EXPECT_TRUE(first.waitForLine("Kitchen: volume 41")) << first.log();
        EXPECT_EQ(first.terminate(), 0);
        EXPECT_EQ(first.log().find("s3cr3t"), std::string::npos) << first.log();
        std::string kept = c.keyring ? "Credentials are kept in the desktop's keyring (0 found in "
                                     : "Credentials are kept in " + data + "/Credentials.plist (mode 0600): "
                                                                           "there is no session bus.";
        size_t keptLines = 0;
        for (size_t at = first.log().find(kept); at != std::string::npos; at = first.log().find(kept, at + 1))
            ++keptLines;
        EXPECT_EQ(keptLines, 1u) << first.log();

        std::vector<std::string> holding;
        for (const auto& [path, contents] : filesUnder(data))
            if (contents.find("s3cr3t") != std::string::npos) holding.push_back(path);
        if (c.keyring) {
            EXPECT_TRUE(holding.empty()) << testing::PrintToString(holding);
        } else {
            EXPECT_EQ(holding, std::vector<std::string>{data + "/Credentials.plist"});
            EXPECT_EQ(permissionsOf(data + "/Credentials.plist"), 0600u);
        }

        // The keyring answers late, as one whose unlock prompt waits for the
        // user does: meanwhile the program asks no server, and a wake (the
        // window shown again) adds nothing; then it connects, and discovery
        // starts as at any start.
        int connections = fake.acceptedConnections();
        size_t discoveries = fake.discoveryRequests();
        if (keyring) keyring->pause();
        std::string script = writeScript(data, "background\nforeground\nwaitfor \"Current player: Kitchen\"\ntree\n");
        Program later(fake, {"--data", data, "--script", script});
        if (keyring) {
            ASSERT_TRUE(later.waitForTimes("wake App", 2)) << later.log();
            EXPECT_FALSE(fake.waitFor([&] { return fake.acceptedConnections() > connections; }, 1.0));
            keyring->resume();
        }
        EXPECT_TRUE(fake.waitFor([&] { return fake.discoveryRequests() > discoveries; })) << later.log();
        EXPECT_TRUE(later.waitForLine("Window (")) << later.log();
        EXPECT_EQ(later.terminate(), 0);
        auto trees = printedTrees(later.readToEnd());
        ASSERT_EQ(trees.size(), 1u) << later.log();
        EXPECT_EQ(trees[0].find("Please enter username"), std::string::npos) << trees[0];
        if (c.keyring) {
            EXPECT_NE(later.log().find("keyring (1 found in "), std::string::npos) << later.log();
        }
    }
}

TEST(HovraProgramTest, AScriptClosesTheSplashAndShowsTheTabContainerWithoutADisplay) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    ASSERT_TRUE(startWithFivePlayers(fake));
    std::string data = dataDirectory();
    std::string shot = data + "/after.png";
    std::string script = writeScript(data, "tree\ntap \"Thank You!\"\nwaitshown \"Skip Help\"\ntap \"Skip Help\"\nwaitgone \"Skip Help\"\n"
                                           "tap \"Nothing Here\"\nsnapshot " + shot +
                                           "\ntree\nwaitfor \"Connected: \"\nquit\n");
    Program program(fake, {"--data", data, "--script", script});
    EXPECT_EQ(program.wait(), 0);
    auto trees = printedTrees(program.readToEnd());
    ASSERT_EQ(trees.size(), 2u) << program.log();
    EXPECT_NE(trees[0].find("Welcome to Hovra"), std::string::npos);
    EXPECT_EQ(trees[1].find("Welcome to Hovra"), std::string::npos);
    EXPECT_EQ(trees[1].find("Main Screen"), std::string::npos);
    EXPECT_NE(trees[1].find("Label tag=1 \"Hovra\""), std::string::npos);
    EXPECT_NE(program.log().find("script line 6: nothing shows \"Nothing Here\""), std::string::npos);
    EXPECT_NE(program.log().find("Connected: "), std::string::npos) << program.log();
    EXPECT_TRUE(isPNG(shot));
}

// The search bar above the menu column takes what is typed and its button
// switches the mode. The server searches only locally, so the toggle
// stores the global mode whenever the capability arrives.
TEST(HovraProgramTest, TypingIntoTheSearchBarShowsTheTextAndItsButtonStoresTheMode) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    fake.playerModel().setCan({"globalsearch", "items"}, false);
    ASSERT_TRUE(startWithFivePlayers(fake));
    std::string data = dataDirectory();
    std::string script = writeScript(data, "tap \"Thank You!\"\nwaitshown \"Skip Help\"\ntap \"Skip Help\"\nwaitgone \"Skip Help\"\n"
                                           "tap \"Search\"\ntype \"Peer\"\nreturn\ntap \"Global\"\ntree\nquit\n");
    Program program(fake, {"--data", data, "--script", script});
    EXPECT_EQ(program.wait(), 0);
    auto trees = printedTrees(program.readToEnd());
    ASSERT_EQ(trees.size(), 1u) << program.log();
    EXPECT_NE(trees[0].find("SearchBar"), std::string::npos) << trees[0];
    EXPECT_NE(trees[0].find("\"Peer\""), std::string::npos) << trees[0];
    EXPECT_EQ(program.log().find("script line"), std::string::npos) << program.log();
    EXPECT_EQ(storedUnder(data, "HovraSearchMode"), Value("global"));
}

// The fake with its recorded library and home menu and the player Kitchen.
// A snapshot's pixel at (x, y), as RGB.
std::array<int, 3> rgbAt(const Image& image, int x, int y) {
    const uint8_t* pixel = &image.pixels()[(size_t(y) * image.width() + x) * 4];
    return std::array<int, 3>{pixel[0], pixel[1], pixel[2]};
}

// The lines of text drawn between x0 and x1 from y0 to y1: runs of pixel
// rows holding ink (far from the colour at x background of that row), each
// given by its darkest ink (the sum of its RGB).
std::vector<int> textLinesIn(const Image& image, int x0, int x1, int y0, int y1, int background) {
    std::vector<int> lines;
    bool inLine = false;
    for (int y = y0; y < y1; ++y) {
        std::array<int, 3> paper = rgbAt(image, background, y);
        int darkest = -1;
        for (int x = x0; x < x1; ++x) {
            std::array<int, 3> pixel = rgbAt(image, x, y);
            int distance = 0;
            for (int c = 0; c < 3; ++c) distance += std::abs(pixel[c] - paper[c]);
            int sum = pixel[0] + pixel[1] + pixel[2];
            if (distance > 60 && (darkest < 0 || sum < darkest)) darkest = sum;
        }
        if (darkest < 0) {
            inLine = false;
            continue;
        }
        if (!inLine) lines.push_back(darkest);
        lines.back() = std::min(lines.back(), darkest);
        inLine = true;
    }
    return lines;
}

// More entries join the recorded ones where a scenario needs what the
// recording's server did not offer.
bool startWithRecordedMenus(FakeMusicServer& fake, const std::vector<Value>& moreEntries = {},
                            const FakePlayer& player = FakePlayer::kitchen()) {
    fake.playerModel().addPlayer(player);
    fake.library().activate();
    Value entries = readTestJSON("jsonrpc-menu-direct.json")["reply"]["result"]["item_loop"];
    for (const Value& entry : moreEntries) entries.addObject(entry);
    FakeMenus(fake).serveMainMenu(entries);
    return fake.start();
}

// The same with a cover for every album of the recorded library.
bool startWithCoveredLibrary(FakeMusicServer& fake) {
    FakeLibraryContent content = FakeLibraryContent::captured();
    content.addCovers();
    fake.library().setContent(content);
    return startWithRecordedMenus(fake);
}

// A first start's splash and tutorial closed...
constexpr const char* kPastTheSplash =
    "tap \"Thank You!\"\nwaitshown \"Skip Help\"\ntap \"Skip Help\"\nwaitgone \"Skip Help\"\n";
// ...and on to the home menu's entries.
const std::string kToTheHomeMenu = std::string(kPastTheSplash) + "waitshown \"Random Albums\"\n";
// A first start's first list screen, track list and players page each
// bring their tutorial once: the script closes it.
constexpr const char* kPastTheTutorial = "waitshown \"Skip Help\"\ntap \"Skip Help\"\nwaitgone \"Skip Help\"\n";
// The same where the list may take longer than the tutorial's pages: it
// is closed on its last page.
constexpr const char* kAfterTheTutorial = "waitshown \"Exit\"\ntap \"Exit\"\nwaitgone \"Exit\"\n";
// From the home menu: Settings > Player Settings > Alarm Clock.
constexpr const char* kToTheAlarmClock =
    "waitshown \"Player Settings\"\ntap \"Player Settings\"\nwaitshown \"Alarm Clock\"\ntap \"Alarm Clock\"\n";

// From the home menu down to an album's tracks, a track's context menu in
// a popover, and Play: the fake hears the command for its player, which
// then plays the track, and the popover has gone.
TEST(HovraProgramTest, AScriptBrowsesTheMenusToATrackAndPlaysItFromItsContextMenu) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    ASSERT_TRUE(startWithRecordedMenus(fake));
    std::string data = dataDirectory();
    std::string albums = data + "/albums.png";
    std::string script = writeScript(
        data, std::string(kToTheHomeMenu) + "tree\n"
              "tap \"Random Albums\"\nwaitshown \"Sine Studies\"\ntree\nsnapshot " + albums + "\n"
              "tap \"Sine Studies\"\nwaitshown \"Study in A\"\ntree\n" + kPastTheTutorial + "longpress \"Study in A\"\n"
              "waitshown \"Save to Favorites\"\ntree\ntap \"Play\"\nwaitgone \"Play Next\"\ntree\n");
    Program program(fake, {"--data", data, "--script", script});
    endOnceTheFakeHas(program, fake, 5,
                      [&] { return sentCommandStarting(fake, FakePlayer::kitchen().id, "playlistcontrol"); });
    auto trees = printedTrees(program.readToEnd());
    ASSERT_EQ(trees.size(), 5u) << program.log();
    EXPECT_NE(trees[0].find("Random Albums"), std::string::npos);
    EXPECT_NE(trees[0].find("Button \"Random Albums\""), std::string::npos) << trees[0];  // the menu column's tab
    EXPECT_NE(trees[1].find("Label \"Peer Tone Ensemble\""), std::string::npos) << trees[1];
    EXPECT_NE(trees[2].find("Study in A"), std::string::npos);
    // The context menu in its popover, gone after Play; the album's tracks
    // keep their play-mode control, "Add to End" among its segments.
    EXPECT_NE(trees[3].find("PopoverDismissCatcher"), std::string::npos) << trees[3];
    EXPECT_NE(trees[3].find("Play Next"), std::string::npos);
    EXPECT_EQ(trees[4].find("PopoverDismissCatcher"), std::string::npos) << trees[4];
    EXPECT_EQ(trees[4].find("Play Next"), std::string::npos);
    // Each album's row shows its title over its artist's name, lighter.
    auto shot = Image::imageWithContentsOfFile(albums);
    ASSERT_NE(shot, nullptr);
    for (int row = 0; row < 3; ++row) {
        // The tab's root level: under the header (44) and the bar (44), rows of 53.
        int top = 44 + 44 + 53 * row;
        std::vector<int> lines = textLinesIn(*shot, 250, 600, top, top + 53, 700);
        ASSERT_EQ(lines.size(), 2u) << "row " << row;
        EXPECT_LT(lines[0], lines[1]) << "row " << row;
    }

    std::vector<Value> loads;
    for (const FakeBayeuxMessage& message : fake.cometdMessages()) {
        Value request = message.message["data"]["request"];
        if (request.objectAtIndex(1).objectAtIndex(0) == Value("playlistcontrol")) loads.push_back(request);
    }
    ASSERT_EQ(loads.size(), 1u) << program.log();
    EXPECT_EQ(loads[0].objectAtIndex(0), Value(FakePlayer::kitchen().id));
    Value words = loads[0].objectAtIndex(1);
    for (const char* word : {"cmd:load", "track_id:4"})
        EXPECT_TRUE(words.containsObject(Value(word))) << words.description();
    std::optional<FakePlayer> kitchen = fake.playerModel().player(FakePlayer::kitchen().id);
    ASSERT_TRUE(kitchen);
    EXPECT_EQ(kitchen->mode, "play");
    ASSERT_EQ(kitchen->playlist.count(), 1u);
    EXPECT_EQ(kitchen->playlist.objectAtIndex(0)["title"], Value("Study in A"));
}

// The now-playing panel at the bottom of the menu column follows Kitchen
// playing "Sine Studies" (its tracks with covers) and drives it: pause,
// next, the volume slider and the media key for the next track reach the
// fake as commands; the snapshot shows the first track's cover.
TEST(HovraProgramTest, TheNowPlayingPanelFollowsAndDrivesThePlayingPlayer) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    FakePlayer kitchen = kitchenPlayingTheSampleAlbum();
    // Long enough that a start slowed by a busy machine still finds the
    // first track playing, its elapsed time moving.
    for (Value track : kitchen.playlist.items()) {
        track.setObject(Value("1"), Value("coverart"));
        track.setObject(Value(600), Value("duration"));
    }
    fake.playerModel().addPlayer(kitchen);
    const std::string cover = "/music/4/cover_768x768_F_000000";
    fake.library().serveImage(cover, FakeImageFormat::Png, 300);
    ASSERT_TRUE(fake.start());
    std::string data = dataDirectory();
    std::string shot = data + "/panel.png";
    std::string script = writeScript(
        data, "tap \"Thank You!\"\nwaitshown \"Skip Help\"\ntap \"Skip Help\"\nwaitgone \"Skip Help\"\nwaitshown \"1 of 3\"\ntree\nwait 2.5\n"
              "snapshot " + shot + "\ntree\ntap \"Pause\"\ntap \"Next\"\nslide \"Volume\" 30\nwait 0.5\n"
              "key XF86AudioNext\n");
    Program program(fake, {"--data", data, "--script", script});
    endOnceTheFakeHas(program, fake, 2, [&] {
        std::optional<FakePlayer> now = fake.playerModel().player(kitchen.id);
        return timesSent(fake, kitchen.id, "pause 1") == 1 && timesSent(fake, kitchen.id, "button jump_fwd") == 2 &&
               now && now->volume == 30;
    });
    auto trees = printedTrees(program.readToEnd());
    ASSERT_EQ(trees.size(), 2u) << program.log();
    for (const char* shown : {"Label \"Study in A\"", "Label \"1 of 3\"", "Label \"Kitchen\""})
        EXPECT_NE(trees[0].find(shown), std::string::npos) << shown << "\n" << trees[0];
    auto elapsed = [](const std::string& tree) {
        size_t slider = tree.find("NPUIProgressSliderPad");
        size_t says = tree.find("says \"", slider);
        return slider == std::string::npos ? std::string() : tree.substr(says, tree.find('\n', says) - says);
    };
    EXPECT_NE(elapsed(trees[0]), elapsed(trees[1])) << "the elapsed time moves";

    EXPECT_EQ(timesSent(fake, kitchen.id, "pause 1"), 1) << program.log();
    EXPECT_EQ(timesSent(fake, kitchen.id, "button jump_fwd"), 2) << "Next, then the media key";
    std::optional<FakePlayer> after = fake.playerModel().player(kitchen.id);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->volume, 30);

    auto picture = Image::imageWithContentsOfFile(shot);
    ASSERT_TRUE(picture);
    // The cover's middle: the panel sits at the bottom of the menu column,
    // 430 high under the 44 of the header in a window 768 high.
    size_t at = (size_t(768 - 430 + 96) * size_t(picture->width()) + 119) * 4;
    FakeImages::Color expected = FakeLibrary::imageColor(cover);
    for (size_t channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(int(picture->pixels()[at + channel]), int(expected[channel]), 3) << "channel " << channel;
}

// A desktop whose mail program is a script of the test's, found by GIO in
// the XDG folders, that writes down the address it was given.
class FakeMailProgram {
public:
    FakeMailProgram() : root_(dataDirectory()) {
        std::filesystem::create_directories(root_ + "/data/applications");
        std::filesystem::create_directories(root_ + "/config");
        std::string script = root_ + "/mail-program";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > " << received() << ".new && mv " << received()
                              << ".new " << received() << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        std::ofstream(root_ + "/data/applications/hovra-test-mail.desktop")
            << "[Desktop Entry]\nType=Application\nName=Test Mail\nExec=" << script << " %u\n"
            << "MimeType=x-scheme-handler/mailto;\n";
        std::ofstream(root_ + "/config/mimeapps.list")
            << "[Default Applications]\nx-scheme-handler/mailto=hovra-test-mail.desktop\n";
        environment_.set("XDG_DATA_HOME", root_ + "/data");
        environment_.set("XDG_DATA_DIRS", root_ + "/none");
        environment_.set("XDG_CONFIG_HOME", root_ + "/config");
        environment_.set("XDG_CONFIG_DIRS", root_ + "/none");
    }
    ~FakeMailProgram() { std::filesystem::remove_all(root_); }
    std::string received() const { return root_ + "/received"; }
    // What the program was given; empty when nothing came.
    std::string awaitReceived() const {
        waitUntil([&] { return std::filesystem::exists(received()); });
        std::ifstream in(received());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string root_;
    ScopedEnvironment environment_;
};

// The playing track shared by mail: the cover's context menu offers
// "Share this...", its "Share by Mail" opens the composer over the tabs, and
// Send hands the mailto: address to the desktop's mail program.
TEST(HovraProgramTest, ThePlayingTrackIsSharedByMailThroughTheDesktopsMailProgram) {
    ProgramDisplay screen;
    ASSERT_TRUE(screen.isReady());
    FakeMailProgram mail;
    FakeMusicServer fake;
    FakePlayer kitchen = kitchenPlayingTheSampleAlbum();
    fake.playerModel().addPlayer(kitchen);
    fake.library().activate();
    ASSERT_TRUE(fake.start());
    std::string data = dataDirectory();
    std::string script = writeScript(
        data, "tap \"Thank You!\"\nwaitshown \"Skip Help\"\ntap \"Skip Help\"\nwaitgone \"Skip Help\"\nwaitshown \"1 of 3\"\n"
              "longpress \"Cover\" 1\nwaitshown \"Share this...\"\ntap \"Share this...\"\nwaitshown \"Share by Mail\"\n"
              "tap \"Share by Mail\"\nwaitshown \"My Music Discovery\"\ntree\ntap \"Send\"\nwaitgone \"My Music Discovery\"\n"
              "tree\n");
    Program program(fake, {"--data", data, "--script", script});
    ASSERT_TRUE(program.waitForTimes("Window (", 2)) << program.log();
    std::string address = mail.awaitReceived();
    EXPECT_EQ(program.terminate(), 0);
    const std::string subject = "mailto:?subject=My%20Music%20Discovery&body=";
    ASSERT_TRUE(address.starts_with(subject)) << address << "\n" << program.log();
    EXPECT_EQ(percentDecoded(queryField(address, "body")),
              "This is what I'm listening to right now:\r\n\r\nPeer Tone Ensemble. Study in A from Sine Studies\r\n\r\n"
              "Sent using Hovra for iPad, https://hovra.example.org");
    EXPECT_NE(program.log().find("Opening " + subject), std::string::npos) << program.log();
    auto trees = printedTrees(program.readToEnd());
    ASSERT_EQ(trees.size(), 2u) << program.log();
    EXPECT_NE(trees[0].find("My Music Discovery"), std::string::npos) << trees[0];
    EXPECT_EQ(trees[0].find("PopoverDismissCatcher"), std::string::npos) << "the menu's popover went\n" << trees[0];
    EXPECT_EQ(trees[1].find("My Music Discovery"), std::string::npos) << trees[1];
}

// The titles of the menu column's rows a printed tree shows, top down: the
// buttons right inside the 240-point scrolling column (under the search bar).
std::vector<std::string> menuColumn(const std::string& tree) {
    std::vector<std::string> rows;
    std::istringstream lines(tree);
    std::string line;
    size_t column = std::string::npos;
    auto indentOf = [](const std::string& text) { return text.find_first_not_of(' '); };
    while (std::getline(lines, line)) {
        if (column == std::string::npos) {
            if (line.find("ScrollView (0 ") != std::string::npos && line.find(" 240 ") != std::string::npos)
                column = indentOf(line);
            continue;
        }
        if (indentOf(line) <= column) break;
        const std::string row = "Button \"";
        if (indentOf(line) == column + 2 && line.compare(column + 2, row.size(), row) == 0)
            rows.push_back(line.substr(column + 2 + row.size(), line.find('"', column + 2 + row.size()) -
                                                                     (column + 2 + row.size())));
    }
    return rows;
}

// The content pane's bar's first line inside it, its title; "" without the bar.
std::string contentPaneTitle(const std::string& tree) {
    const std::string bar = "NavigationBar (0 0 784 44)\n";
    size_t at = tree.find(bar);
    if (at == std::string::npos) return "";
    size_t line = at + bar.size();
    return tree.substr(line, tree.find('\n', line) - line);
}

// A first start opens on the home menu: the menu column lists a tab per
// entry of "myMusic" and "home" in weight order, the own ones among the
// server's, the settings open.
TEST(HovraProgramTest, AFirstStartOpensOnTheHomeTabsWithTheSettingsOpen) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    ASSERT_TRUE(startWithRecordedMenus(fake));
    std::string data = dataDirectory();
    std::string script = writeScript(data, std::string(kToTheHomeMenu) + "waitshown \"Player Settings\"\ntree\nquit\n");
    Program program(fake, {"--data", data, "--script", script});
    EXPECT_EQ(program.wait(), 0);
    auto trees = printedTrees(program.readToEnd());
    ASSERT_EQ(trees.size(), 1u) << program.log();
    EXPECT_EQ(menuColumn(trees[0]),
              (std::vector<std::string>{"Album Artists", "Artists", "All Artists", "Composers", "Jazz Composers",
                                        "Classical Music by Conductor", "Audiobooks", "Albums", "Random Albums",
                                        "Compilations", "Genres", "Years", "New Music", "Random Mix", "Top Tracks", "Flop Tracks",
                                        "Music Folder", "Disks and folders", "Playlists", "Library Views", "Radios", "My Apps",
                                        "Favorites", "Extras", "Settings", "Help"}))
        << trees[0];
    for (const char* shown : {"Label \"Hovra Settings\"", "Label \"Player Settings\"", "Label \"Advanced Settings\""})
        EXPECT_NE(trees[0].find(shown), std::string::npos) << shown;
}

// A first start where no server answers: past the splash and the main
// tutorial the window stands on the first of its three tabs, Extras, as the
// log says; with no player found after the start the players popover opens
// by itself ("No Server Found"), and its first showing brings its tutorial,
// which leaves the popover open.
TEST(HovraProgramTest, AFirstStartWithoutAServerStandsOnExtrasAndThePlayersPopoverOpensByItself) {
    ScopedDisplay none(nullptr);
    ScopedEnvironment findPlayerAsUsersHaveIt{{"HOVRA_FIND_PLAYER_TIME", "9"}};
    UDPSocket silent;
    ASSERT_TRUE(silent.bind(0, "127.0.0.1"));
    std::string data = dataDirectory();
    std::string script = writeScript(
        data, std::string("tap \"Thank You!\"\n") + kPastTheTutorial +
                  "tree\nwaitshown \"No Server Found\"\nwaitshown \"Skip Help\"\ntree\n" + kPastTheTutorial +
                  "tree\nquit\n");
    Program program({"--data", data, "--discovery-port", std::to_string(silent.localPort()), "--script", script});
    ASSERT_TRUE(program.endsWithin(kPatientWait)) << program.log();
    const std::string& log = program.log();
    EXPECT_EQ(log.find("script line"), std::string::npos) << log;
    const std::string opened =
        "Main menu opens 'extras', the first of its 3 tabs ('settings' opens once there are 6 or more).";
    EXPECT_NE(log.find(opened), std::string::npos) << log;
    auto trees = printedTrees(log);
    ASSERT_EQ(trees.size(), 3u) << log;
    EXPECT_EQ(menuColumn(trees[0]), (std::vector<std::string>{"Extras", "Settings", "Help"})) << trees[0];
    for (const std::string& tree : trees)
        EXPECT_NE(tree.find("NavigationBar (0 0 784 44)\n              Label \"Extras\""), std::string::npos) << tree;
    EXPECT_EQ(trees[0].find("PopoverDismissCatcher"), std::string::npos) << "nothing opens while the tutorial shows";
    for (const std::string& tree : {trees[1], trees[2]}) {
        EXPECT_NE(tree.find("Label \"MultiPlayer Control\""), std::string::npos) << tree;
        EXPECT_NE(tree.find("Label tag=-12 \"No Server Found\""), std::string::npos) << tree;
    }
    EXPECT_NE(trees[1].find("This is the MultiPlayer screen."), std::string::npos) << trees[1];
    EXPECT_EQ(trees[2].find("ModalBackdrop"), std::string::npos) << trees[2];
    for (const char* mark : {"MainHelp", "MultiPlayerHelp1"}) EXPECT_EQ(storedUnder(data, mark), Value("1.0")) << mark;
}

// "Hovra Apps" under a server's app gallery leads to "WebApps Setup": the
// bookmark editor lists a first start's bookmarks, and one switched to
// "My Apps" shows there once the editor is left.
TEST(HovraProgramTest, WebAppsSetupPutsAChosenBookmarkAmongMyApps) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    Value gallery = Value::dictionary({{"id", "opmlappgallery"}, {"node", "home"}, {"isANode", 1}, {"weight", 85},
                                       {"text", "App Gallery"}});
    FakeMenus(fake).serveMenu({"myapps", "items"}, Value::dictionary({{"count", 0}, {"item_loop", Value::array({})}}));
    ASSERT_TRUE(startWithRecordedMenus(fake, {gallery}));
    std::string data = dataDirectory();
    // Leaving the editor has the program take the home menu anew, as a
    // change of server does: the tabs start again from the first, and
    // My Apps comes back once the server's menu has.
    std::string script = writeScript(
        data, std::string(kToTheHomeMenu) + "tap \"App Gallery\"\nwaitshown \"Hovra Apps\"\ntap \"Hovra Apps\"\n"
              "waitshown \"WebApps Setup\"\ntap \"WebApps Setup\"\nwaitshown \"Pretty Much Amazing\"\ntree\n"
              "tap \"Stereogum\" > \"Show in MyApps\"\ntap \"My Apps\"\nwaitshown \"Noise Collective\"\n"
              "waitshown \"My Apps\"\ntap \"My Apps\"\nwaitshown \"Stereogum\"\ntree\nquit\n");
    Program program(fake, {"--data", data, "--script", script});
    EXPECT_EQ(program.wait(), 0);
    auto trees = printedTrees(program.readToEnd());
    ASSERT_EQ(trees.size(), 2u) << program.log();
    for (const char* shown : {"TableViewCell \"SoundCloud\"", "TableViewCell \"What are you listening to right now?\"",
                              "TableCellButton \"Delete Stereogum\"", "Button \"Show in MyApps\""})
        EXPECT_NE(trees[0].find(shown), std::string::npos) << shown << "\n" << trees[0];
    EXPECT_NE(trees[1].find("SBCellImage \"Stereogum\""), std::string::npos) << program.log();
    EXPECT_EQ(trees[1].find("\"SoundCloud\""), std::string::npos) << trees[1];
}

// A bookmark among "My Apps" is a web application: it opens the browser
// page on its address.
TEST(HovraProgramTest, AWebApplicationAmongMyAppsOpensTheBrowserPageOnItsAddress) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    FakeMenus(fake).serveMenu({"myapps", "items"}, Value::dictionary({{"count", 0}, {"item_loop", Value::array({})}}));
    ASSERT_TRUE(startWithRecordedMenus(fake));
    FakeWebServices web;
    ASSERT_TRUE(web.start());
    web.page("/radio.html", "<html><head><title>Loopback Radio Page</title></head><body>On air</body></html>");
    std::string address = web.url("/radio.html");
    std::string data = dataDirectory();
    FileSystem::setHomeDirectory(data);
    UserDefaults::standard().reload();
    UserDefaults::standard().setObject(
        Value::array({Value::dictionary({{"title", "Loopback Radio"}, {"url", address}, {"inMyApps", Value::boolean(true)}})}),
        "webBookmarks");
    UserDefaults::standard().setObject(Value("1"), "webBookmarkVersion");
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    FileSystem::setHomeDirectory("");
    UserDefaults::standard().reload();
    std::string script = writeScript(data, std::string(kToTheHomeMenu) + "tap \"My Apps\"\nwaitshown \"Loopback Radio\"\n" +
                                               "tap \"Loopback Radio\"\nwaitshown \"Loopback Radio Page\"\ntree\nquit\n");
    Program program(fake, {"--data", data, "--script", script});
    EXPECT_EQ(program.wait(), 0);
    auto trees = printedTrees(program.readToEnd());
    ASSERT_EQ(trees.size(), 1u) << program.log();
    EXPECT_NE(trees[0].find("address=\"" + address + "\""), std::string::npos) << trees[0];
}

// A server menu row whose text holds a web page's address opens the browser
// page on it.
TEST(HovraProgramTest, AServerMenuRowsWebLinkOpensTheBrowserPage) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    FakeWebServices web;
    ASSERT_TRUE(web.start());
    web.page("/news.html", "<html><head><title>Loopback News</title></head><body>News</body></html>");
    std::string address = web.url("/news.html");
    std::string text = "Read the news at " + address;
    FakeMenus(fake).serveMenu({"myapps", "items"},
                              Value::dictionary({{"count", 1}, {"item_loop", Value::array({Value::dictionary({{"text", text}})})}}));
    ASSERT_TRUE(startWithRecordedMenus(fake));
    std::string data = dataDirectory();
    std::string script = writeScript(data, std::string(kToTheHomeMenu) + "tap \"My Apps\"\nwaitshown \"" + text + "\"\n" +
                                               "tap \"" + text + "\"\nwaitshown \"Loopback News\"\ntree\nquit\n");
    Program program(fake, {"--data", data, "--script", script});
    EXPECT_EQ(program.wait(), 0);
    auto trees = printedTrees(program.readToEnd());
    ASSERT_EQ(trees.size(), 1u) << program.log();
    EXPECT_NE(trees[0].find("address=\"" + address + "\""), std::string::npos) << trees[0];
    EXPECT_FALSE(web.requestsFor("/news.html").empty());
}

// The radio list: the own "Tune In URL" row alone while the server
// refuses radios and music services, as the captured one does; the rows a
// server gives follow it.
TEST(HovraProgramTest, TheRadioListShowsTheOwnRowThenTheServersEntryPoints) {
    ScopedDisplay none(nullptr);
    struct Case {
        const char* what;
        bool given;
        std::vector<std::string> after;  // the rows after "Tune In URL"
    };
    const Case cases[] = {{"refused", false, {}},
                          {"given", true, {"Local Radio", "Music Radio", "Search Radio", "Cloud Tunes", "Sound Archive"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMusicServer fake;
        if (c.given) {
            fake.library().changeContent([](FakeLibraryContent& content) {
                content.radios = FakeLibraryContent::sampleRadios();
                content.musicServices = FakeLibraryContent::sampleMusicServices();
            });
        }
        ASSERT_TRUE(startWithRecordedMenus(fake));
        std::string data = dataDirectory();
        std::string last = c.after.empty() ? "Tune In URL" : c.after.back();
        // The server's rows bring the list's tutorial; the own row alone is a
        // menu, which brings none.
        std::string tutorial = c.given ? kPastTheTutorial : "";
        std::string script = writeScript(data, std::string(kToTheHomeMenu) + "tap \"Radios\"\n" + tutorial + "waitshown \"" + last + "\"\nwait 1\ntree\nquit\n");
        Program program(fake, {"--data", data, "--script", script});
        EXPECT_EQ(program.wait(), 0);
        auto trees = printedTrees(program.readToEnd());
        EXPECT_EQ(program.log().find("script line"), std::string::npos) << program.log();
        ASSERT_EQ(trees.size(), 1u) << program.log();
        size_t own = trees[0].find("TextField tag=-3 \"Tune In URL\"");
        ASSERT_NE(own, std::string::npos) << trees[0];
        size_t at = own;
        for (const std::string& row : c.after) {
            at = trees[0].find("\"" + row + "\" (", at);
            EXPECT_NE(at, std::string::npos) << row << " after the rows before it\n" << trees[0];
        }
        if (c.after.empty()) {
            EXPECT_EQ(trees[0].find("Local Radio"), std::string::npos);
        }
    }
}

// The frame in the window of the first view whose line in a printed tree
// holds the text: its own frame moved by those of the views it is in. Empty
// when none shows it.
// Given a line's text to look within, only a line inside the first view
// whose line holds that text counts.
std::optional<std::array<double, 4>> windowFrameOfLine(const std::string& tree, const std::string& text,
                                                       const std::string& within = {}) {
    std::vector<std::pair<size_t, std::array<double, 2>>> enclosing;  // indentation, origin in the window
    std::optional<size_t> withinIndent;
    bool inside = within.empty();
    std::istringstream lines(tree);
    std::string line;
    while (std::getline(lines, line)) {
        size_t indent = line.find_first_not_of(' ');
        size_t open = line.rfind(" (");
        if (indent == std::string::npos) continue;
        // A line of no view ("section 0") still ends the views above it at its depth.
        while (!enclosing.empty() && enclosing.back().first >= indent) enclosing.pop_back();
        std::array<double, 4> frame{};
        if (open == std::string::npos ||
            std::sscanf(line.c_str() + open, " (%lf %lf %lf %lf)", &frame[0], &frame[1], &frame[2], &frame[3]) != 4)
            continue;
        std::array<double, 2> origin{frame[0], frame[1]};
        if (!enclosing.empty()) {
            origin[0] += enclosing.back().second[0];
            origin[1] += enclosing.back().second[1];
        }
        // A scrolled view's subviews lie where its content is scrolled to.
        std::array<double, 2> scrolled{};
        if (size_t at = line.find(" scrolled ", open); at != std::string::npos)
            std::sscanf(line.c_str() + at, " scrolled %lf,%lf", &scrolled[0], &scrolled[1]);
        enclosing.emplace_back(indent, std::array<double, 2>{origin[0] - scrolled[0], origin[1] - scrolled[1]});
        if (withinIndent && indent <= *withinIndent) return std::nullopt;
        if (inside && line.find(text) != std::string::npos)
            return std::array<double, 4>{origin[0], origin[1], frame[2], frame[3]};
        if (!inside && line.find(within) != std::string::npos) {
            withinIndent = indent;
            inside = true;
        }
    }
    return std::nullopt;
}

// The same for the view with the label.
std::optional<std::array<double, 4>> windowFrame(const std::string& tree, const std::string& label) {
    return windowFrameOfLine(tree, "\"" + label + "\" (");
}

// Waits for the program's first printed tree and gives the frame in the
// window of its first view whose line holds the text. Empty when the tree
// does not come, or does not show it.
std::optional<std::array<double, 4>> frameInFirstTree(Program& program, const std::string& text) {
    std::optional<std::array<double, 4>> frame;
    program.waitForLog(
        [&] {
            auto trees = printedTrees(program.log());
            return !trees.empty() && (frame = windowFrameOfLine(trees[0], text));
        },
        kPatientWait);
    return frame;
}

// The frame of the popover a printed tree shows: the view the window holds
// right after the popover's dismissal catcher.
std::optional<std::array<double, 4>> popoverFrame(const std::string& tree) {
    size_t catcher = tree.find("PopoverDismissCatcher");
    if (catcher == std::string::npos) return std::nullopt;
    size_t next = tree.find('\n', catcher);
    if (next == std::string::npos) return std::nullopt;
    std::string line = tree.substr(next + 1, tree.find('\n', next + 1) - next - 1);
    std::array<double, 4> frame{};
    size_t open = line.find(" (");
    if (open == std::string::npos ||
        std::sscanf(line.c_str() + open, " (%lf %lf %lf %lf)", &frame[0], &frame[1], &frame[2], &frame[3]) != 4)
        return std::nullopt;
    return frame;
}

// The colour of a pixel of a PNG, 0 to 255 each.
std::array<int, 3> pixelAt(const Image& image, double x, double y) {
    size_t at = (size_t(y) * size_t(image.width()) + size_t(x)) * 4;
    return {image.pixels()[at], image.pixels()[at + 1], image.pixels()[at + 2]};
}

// The search bar as the user meets it: the captured server can search
// globally and no mode is stored, so Search runs the global search; with
// "Global" switched off the same text searches the library, the album with
// its cover, the tracks after "Play All Songs", which plays them.
TEST(HovraProgramTest, TheSearchBarSearchesGloballyThenTheLibraryAndPlaysAllSongsFound) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    ASSERT_TRUE(startWithCoveredLibrary(fake));
    std::string data = dataDirectory();
    std::string shot = data + "/local.png";
    std::string script = writeScript(
        data, std::string(kToTheHomeMenu) +
                  "tap \"Search\"\ntype \"Study\"\nreturn\nwaitshown \"My Music\"\ntree\n"
                  "tap \"Global\"\ntap \"Search\"\nclear\ntype \"Study\"\nreturn\nwaitshown \"Play All Songs\"\n" +
                  kPastTheTutorial + "wait 2\ntree\nsnapshot " + shot + "\ntap \"Play All Songs\"\n");
    Program program(fake, {"--data", data, "--script", script});
    endOnceTheFakeHas(program, fake, 2, [&] {
        return fake.received(FakePlayer::kitchen().id, Value::array({"playlist", "playtracks", "track.titlesearch=Study"}));
    });
    auto trees = printedTrees(program.readToEnd());
    EXPECT_EQ(program.log().find("script line"), std::string::npos) << program.log();
    ASSERT_EQ(trees.size(), 2u) << program.log();
    EXPECT_NE(trees[0].find("\"Search Study in:\""), std::string::npos) << trees[0];
    EXPECT_NE(trees[0].find("\"My Music\""), std::string::npos) << trees[0];
    // The library's results: "Sine Studies" under "Albums", then the three
    // tracks after "Play All Songs"; the bar no longer corrects what is typed.
    const std::string& local = trees[1];
    EXPECT_NE(local.find("autocorrection=No"), std::string::npos) << local;
    size_t albums = local.find("\"Albums\"");
    size_t sine = local.find("\"Sine Studies\"");
    size_t all = local.find("\"Play All Songs\"");
    ASSERT_NE(albums, std::string::npos) << local;
    ASSERT_NE(sine, std::string::npos) << local;
    ASSERT_NE(all, std::string::npos) << local;
    EXPECT_LT(albums, sine);
    size_t previous = all;
    for (const char* track : {"\"Study in A\"", "\"Study in C\"", "\"Study in E\""}) {
        size_t at = local.find(track);
        EXPECT_GT(at, previous) << track << local;
        previous = at;
    }
    // The album's row shows its cover, of its colour.
    std::optional<std::array<double, 4>> row = windowFrame(local, "Sine Studies");
    ASSERT_TRUE(row) << local;
    auto picture = Image::imageWithContentsOfFile(shot);
    ASSERT_TRUE(picture);
    FakeImages::Color expected = FakeImages::colorOf(FakeLibraryContent::coverIdOf(2));
    std::array<int, 3> shown = pixelAt(*picture, (*row)[0] + 32, (*row)[1] + 32);
    for (size_t channel = 0; channel < 3; ++channel) EXPECT_NEAR(shown[channel], expected[channel], 3) << channel;
    // "Play All Songs" plays the tracks found.
    EXPECT_TRUE(fake.received(FakePlayer::kitchen().id, Value::array({"playlist", "playtracks", "track.titlesearch=Study"})));
    std::optional<FakePlayer> kitchen = fake.playerModel().player(FakePlayer::kitchen().id);
    ASSERT_TRUE(kitchen);
    EXPECT_EQ(kitchen->mode, "play");
}

// The server adds "Recent Searches" to the home menu when the first search
// of its run is browsed into: the tabs are made anew while the search's
// Songs load beside them, and the Songs stay in view, now under the new
// entry in the menu column.
TEST(HovraProgramTest, TheFirstSearchsSongsStayInViewWhileRecentSearchesJoinsTheMenu) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    ASSERT_TRUE(startWithRecordedMenus(fake));
    std::string data = dataDirectory();
    std::string script = writeScript(
        data, std::string(kToTheHomeMenu) +
                  "tap \"Search\"\ntype \"Study\"\nreturn\nwaitshown \"My Music\"\ntap \"My Music\"\n"
                  "waitshown \"Songs\"\ntap \"Songs\"\nwaitshown \"Study in A\"\nwaitshown \"Recent Searches\"\n"
                  "tree\nquit\n");
    Program program(fake, {"--data", data, "--script", script});
    EXPECT_EQ(program.wait(), 0);
    std::string log = program.readToEnd();
    EXPECT_EQ(log.find("script line"), std::string::npos) << log;
    auto trees = printedTrees(log);
    ASSERT_EQ(trees.size(), 1u) << log;
    const std::string& tree = trees[0];
    // The content pane's bar says "Songs" over the three tracks found.
    EXPECT_NE(contentPaneTitle(tree).find("Label \"Songs\" ("), std::string::npos) << tree;
    for (const char* track : {"Study in A", "Study in C", "Study in E"}) {
        std::optional<std::array<double, 4>> row = windowFrame(tree, track);
        ASSERT_TRUE(row) << track << tree;
        EXPECT_GE((*row)[0], 240) << track;  // right of the menu column
    }
    std::vector<std::string> column = menuColumn(tree);
    EXPECT_NE(std::find(column.begin(), column.end(), "Recent Searches"), column.end()) << tree;
}

// The program as the issue tells it: a first start opens on the tabs, the
// albums show as covers, each of its album's colour once it arrived, then
// as a list and as covers again; a long press on a cover shows the album's
// context menu in a popover beside it, and Play loads the album.
TEST(HovraProgramTest, AlbumsShowAsCoversAndAListAndACoversContextMenuPlaysTheAlbum) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    ASSERT_TRUE(startWithCoveredLibrary(fake));
    std::string data = dataDirectory();
    std::string covers = data + "/covers.png";
    const std::string sine = "Sine Studies, by Peer Tone Ensemble";
    std::string script = writeScript(
        data, std::string(kToTheHomeMenu) + "waitshown \"Player Settings\"\ntree\n"
              "tap \"Albums\"\nwaitshown \"" + sine + "\"\n" + kPastTheTutorial + "wait 2\ntree\nsnapshot " + covers + "\n"
              "tap \"Show in list view\"\ntree\ntap \"Show in cover view\"\nwaitshown \"" + sine + "\"\n"
              "longpress \"" + sine + "\"\nwaitshown \"Save to Favorites\"\ntree\ntap \"Play\"\nwaitgone \"Play Next\"\n");
    Program program(fake, {"--data", data, "--script", script});
    endOnceTheFakeHas(program, fake, 4,
                      [&] { return sentCommandStarting(fake, FakePlayer::kitchen().id, "playlistcontrol"); });
    auto trees = printedTrees(program.readToEnd());
    EXPECT_EQ(program.log().find("script line"), std::string::npos) << program.log();
    ASSERT_EQ(trees.size(), 4u) << program.log();
    EXPECT_EQ(program.log().find("did not show"), std::string::npos) << program.log();
    // Settings open first; then three covers, each of its album's colour.
    EXPECT_NE(trees[0].find("Label \"Player Settings\""), std::string::npos);
    auto shot = Image::imageWithContentsOfFile(covers);
    ASSERT_TRUE(shot);
    std::optional<std::array<double, 4>> sineCover;
    FakeLibraryContent content = fake.library().content();
    for (const FakeAlbum& album : content.albums) {
        std::string label = album.title + ", by " + (album.id == 1 ? "Noise Collective" : "Peer Tone Ensemble");
        std::optional<std::array<double, 4>> cover = windowFrame(trees[1], label);
        ASSERT_TRUE(cover) << label << trees[1];
        if (album.id == 2) sineCover = cover;
        FakeImages::Color expected = FakeImages::colorOf(FakeLibraryContent::coverIdOf(album.id));
        std::array<int, 3> shown = pixelAt(*shot, (*cover)[0] + (*cover)[2] / 2, (*cover)[1] + (*cover)[3] / 2);
        for (size_t channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(shown[channel], expected[channel], 3) << label << " channel " << channel;
    }
    // As a list: three album rows.
    size_t rows = 0;
    for (size_t at = trees[2].find("AVCellList \""); at != std::string::npos; at = trees[2].find("AVCellList \"", at + 1))
        ++rows;
    EXPECT_EQ(rows, 3u) << trees[2];
    // The album's context menu in a popover beside the pressed cover.
    std::optional<std::array<double, 4>> popover = popoverFrame(trees[3]);
    ASSERT_TRUE(popover && sineCover) << trees[3];
    EXPECT_NE(trees[3].find("Add to End"), std::string::npos);
    bool beside = (*popover)[0] >= (*sineCover)[0] + (*sineCover)[2] || (*popover)[0] + (*popover)[2] <= (*sineCover)[0];
    EXPECT_TRUE(beside) << trees[3];
    EXPECT_LT((*popover)[1], (*sineCover)[1] + (*sineCover)[3]);
    EXPECT_GT((*popover)[1] + (*popover)[3], (*sineCover)[1]);

    // Play loads the album on the player, which plays it.
    std::vector<Value> loads;
    for (const FakeBayeuxMessage& message : fake.cometdMessages()) {
        Value request = message.message["data"]["request"];
        if (request.objectAtIndex(1).objectAtIndex(0) == Value("playlistcontrol")) loads.push_back(request);
    }
    ASSERT_EQ(loads.size(), 1u) << program.log();
    for (const char* word : {"cmd:load", "album_id:2"})
        EXPECT_TRUE(loads[0].objectAtIndex(1).containsObject(Value(word))) << loads[0].description();
    std::optional<FakePlayer> kitchen = fake.playerModel().player(FakePlayer::kitchen().id);
    ASSERT_TRUE(kitchen);
    EXPECT_EQ(kitchen->mode, "play");
}

// The arguments that join the program to a fake that wants a password,
// given in the server's address.
std::vector<std::string> joiningWithPassword(FakeMusicServer& fake, const URLCredential& credential,
                                             std::vector<std::string> arguments) {
    std::vector<std::string> joined = joining(fake, std::move(arguments));
    joined[1].insert(joined[1].find("//") + 2, credential.user() + ":" + credential.password() + "@");
    return joined;
}

// In the fake's record of its authentication, the first request that
// carried the credential and was refused (or not); the record's end when none.
std::vector<FakeAuthentication>::const_iterator firstCarrying(const std::vector<FakeAuthentication>& log,
                                                              const URLCredential& credential, bool refused) {
    return std::find_if(log.begin(), log.end(), [&](const FakeAuthentication& request) {
        return request.refused == refused && request.authorization == credential.basicAuthorization();
    });
}

// The requests that carried the credential after the server first refused it.
size_t sentAfterItsRefusal(const std::vector<FakeAuthentication>& log, const URLCredential& credential) {
    auto refusal = firstCarrying(log, credential, true);
    if (refusal == log.end()) return 0;
    return size_t(std::count_if(refusal + 1, log.end(), [&](const FakeAuthentication& request) {
        return request.authorization == credential.basicAuthorization();
    }));
}

// The requests refused after the first one the credential got through with.
size_t refusedAfterTheLogIn(const std::vector<FakeAuthentication>& log, const URLCredential& credential) {
    return size_t(std::count_if(firstCarrying(log, credential, false), log.end(),
                                [](const FakeAuthentication& request) { return request.refused; }));
}

// The server's password changes while the program runs, and the server
// restarts, once the home menu shows and nothing is under way: the old
// password, refused once, is not sent again (a guard that locks out a
// client after failed log-ins would lock the user out), while the prompt
// waits and the program goes on asking without it.
TEST(HovraProgramTest, APasswordTheServerRefusedIsNotSentAgainWhileThePromptWaits) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    const URLCredential old("listener", "old-Pa55", URLCredential::Persistence::None);
    fake.requireBasicAuth(old.user(), old.password());
    ASSERT_TRUE(startWithRecordedMenus(fake));
    std::string data = dataDirectory();
    std::string script = writeScript(data, std::string(kToTheHomeMenu) +
                                               "tree\n"
                                               "waitshown \"Please enter username and password for server\"\ntree\n");
    Program program(joiningWithPassword(fake, old, {"--data", data, "--script", script}));
    ASSERT_TRUE(program.waitForTimes("Window (", 1)) << program.log();
    fake.requireBasicAuth(old.user(), "new-Pa55");
    ASSERT_TRUE(fake.restart());
    EXPECT_TRUE(program.waitForTimes("Window (", 2)) << program.log();
    // The stream's reconnections and the look-ups that bring up the prompt.
    auto askedWithout = [&] {
        const std::vector<FakeAuthentication> log = fake.authentications();
        return std::count_if(firstCarrying(log, old, true), log.end(),
                             [](const FakeAuthentication& request) { return request.authorization.empty(); });
    };
    EXPECT_TRUE(fake.waitFor([&] { return askedWithout() >= 8; })) << program.log();
    EXPECT_EQ(program.terminate(), 0);
    EXPECT_LE(sentAfterItsRefusal(fake.authentications(), old), 1u);
    auto trees = printedTrees(program.readToEnd());
    ASSERT_EQ(trees.size(), 2u) << program.log();
    EXPECT_NE(trees[1].find("\"Please enter username and password for server\""), std::string::npos) << trees[1];
    EXPECT_NE(trees[1].find(fake.baseURL().substr(0, fake.baseURL().size() - 1)), std::string::npos) << trees[1];
    EXPECT_EQ(program.log().find("old-Pa55"), std::string::npos) << program.log();
}

// A password typed at the prompt just before the program ends is kept,
// though the keyring does not answer by the end (as one whose unlock
// prompt waits for the user): in the credentials file (0600), one log line
// telling why. A later start connects with it without asking.
TEST(HovraProgramTest, APasswordTypedJustBeforeTheEndIsKeptWhereTheKeyringDoesNotAnswerInTime) {
    PrivateKeyring keyring;
    ASSERT_TRUE(keyring.isRunning()) << keyring.daemonLog();
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    fake.requireBasicAuth("listener", "typed-Pa55");
    fake.playerModel().addPlayer(FakePlayer::kitchen());
    ASSERT_TRUE(fake.start());
    std::string data = dataDirectory();
    std::string script = writeScript(data, std::string(kPastTheSplash) +
                                               "waitshown \"Please enter username and password for server\"\n"
                                               "type \"listener\"\nreturn\ntype \"typed-Pa55\"\nreturn\n");
    Program first(fake, {"--data", data, "--script", script});
    // The keyring answered at the start, before any server was asked; from
    // now on it answers nothing. The prompt comes after the splash.
    ASSERT_TRUE(first.waitForLine("Credentials are kept in the desktop's keyring (0 found in ")) << first.log();
    keyring.pause();
    // Connected with the typed password: the server took it.
    ASSERT_TRUE(first.waitForLine("Connected: ")) << first.log();
    EXPECT_EQ(first.terminate(), 0);
    EXPECT_NE(first.log().find("Credentials are kept in " + data +
                               "/Credentials.plist (mode 0600): the keyring had not taken them by the end."),
              std::string::npos)
        << first.log();
    std::ifstream file(data + "/Credentials.plist");
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(file), {}).find("typed-Pa55"), std::string::npos);
    EXPECT_EQ(permissionsOf(data + "/Credentials.plist"), 0600u);

    keyring.resume();
    Program later(fake, {"--data", data});
    EXPECT_TRUE(later.waitForLine("Connected: ")) << later.log();
    EXPECT_EQ(later.terminate(), 0);
    EXPECT_EQ(later.log().find("Please enter username"), std::string::npos) << later.log();
}

// Ordinary use after the log-in, the lists, their covers, a context menu
// and a play, costs one exchange per request: the password goes with each
// at once, and the server refuses at most two requests.
TEST(HovraProgramTest, AfterTheLogInEachRequestCarriesThePasswordFromTheStart) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    const URLCredential login("listener", "s3cr3t-Pa55", URLCredential::Persistence::None);
    fake.requireBasicAuth(login.user(), login.password());
    ASSERT_TRUE(startWithCoveredLibrary(fake));
    std::string data = dataDirectory();
    const std::string sine = "Sine Studies, by Peer Tone Ensemble";
    std::string script = writeScript(
        data, std::string(kToTheHomeMenu) + "tap \"Albums\"\nwaitshown \"" + sine + "\"\n" + kPastTheTutorial +
                  "wait 2\ntree\nlongpress \"" + sine + "\"\nwaitshown \"Save to Favorites\"\ntap \"Play\"\n"
                  "waitgone \"Play Next\"\n");
    Program program(joiningWithPassword(fake, login, {"--data", data, "--script", script}));
    endOnceTheFakeHas(program, fake, 1,
                      [&] { return sentCommandStarting(fake, FakePlayer::kitchen().id, "playlistcontrol"); });
    EXPECT_EQ(program.log().find("script line"), std::string::npos) << program.log();
    std::vector<FakeAuthentication> log = fake.authentications();
    size_t covers = size_t(std::count_if(log.begin(), log.end(), [](const FakeAuthentication& request) {
        return request.path.starts_with("/music/") && !request.refused;
    }));
    EXPECT_GE(covers, 3u);
    EXPECT_LE(refusedAfterTheLogIn(log, login), 2u) << log.size() << " requests";
}

// The longest run of pixels of the colour, within 12 each, on a line of a
// PNG from x0 on: its first x and its length.
std::pair<int, int> longestRunOf(const Image& image, int y, int x0, std::array<int, 3> color) {
    std::pair<int, int> longest{-1, 0};
    int start = -1;
    for (int x = x0; x <= image.width(); ++x) {
        std::array<int, 3> shown = x < image.width() ? pixelAt(image, x, y) : std::array<int, 3>{-100, -100, -100};
        bool near = true;
        for (size_t channel = 0; channel < 3; ++channel) near = near && std::abs(shown[channel] - color[channel]) <= 12;
        if (near && start < 0) start = x;
        if (near || start < 0) continue;
        if (x - start > longest.second) longest = {start, x - start};
        start = -1;
    }
    return longest;
}

// On a desktop a right click opens what a long press opens: on a cover of
// the album grid its context menu, beside the cover, and nothing else (the
// album's tracks do not open, nothing plays). In the general settings the
// field that adds a server spans its row, and while it edits its clear
// button, a grey disc with a white cross, stands at the row's end.
TEST(HovraProgramTest, ARightClickOnACoverOpensItsContextMenuAndTheAddedServersClearButtonEndsItsRow) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    ASSERT_TRUE(startWithCoveredLibrary(fake));
    std::string data = dataDirectory();
    std::string settings = data + "/settings.png";
    const std::string sine = "Sine Studies, by Peer Tone Ensemble";
    std::string script = writeScript(
        data, std::string(kToTheHomeMenu) + "tap \"Albums\"\nwaitshown \"" + sine + "\"\n" + kPastTheTutorial +
                  "rightclick \"" + sine + "\"\nwaitshown \"Play Next\"\ntree\ntap \"PopoverDismiss\"\n"
                  "waitgone \"Play Next\"\ntab HovraSettings\nwaitshown \"add new Server\"\ntap \"add new Server\"\n"
                  "type \"127.0.0.1:1\"\ntree\nsnapshot " + settings + "\nquit\n");
    Program program(fake, {"--data", data, "--script", script});
    ASSERT_TRUE(program.endsWithin(kPatientWait)) << program.log();
    EXPECT_EQ(program.log().find("script line"), std::string::npos) << program.log();
    auto trees = printedTrees(program.log());
    ASSERT_EQ(trees.size(), 2u) << program.log();

    std::optional<std::array<double, 4>> cover = windowFrame(trees[0], sine);
    std::optional<std::array<double, 4>> popover = popoverFrame(trees[0]);
    ASSERT_TRUE(cover && popover) << trees[0];
    EXPECT_NE(trees[0].find("Add to End"), std::string::npos) << trees[0];
    EXPECT_TRUE((*popover)[0] >= (*cover)[0] + (*cover)[2] || (*popover)[0] + (*popover)[2] <= (*cover)[0]) << trees[0];
    EXPECT_EQ(trees[0].find("Study in A"), std::string::npos) << "the album opened as by a tap" << trees[0];
    EXPECT_FALSE(sentCommandStarting(fake, FakePlayer::kitchen().id, "playlistcontrol"));

    // Above the cross, the disc's line is one run of its grey; right of it
    // the field's white, then the row's border.
    std::optional<std::array<double, 4>> field = windowFrameOfLine(trees[1], "TextField tag=-2");
    auto shot = Image::imageWithContentsOfFile(settings);
    ASSERT_TRUE(field && shot) << trees[1];
    int y = int((*field)[1] + (*field)[3] / 2) - 6;
    auto [discLeft, discWidth] = longestRunOf(*shot, y, int((*field)[0]), {153, 153, 153});
    EXPECT_GE(discWidth, 10);
    int discRight = discLeft + discWidth;
    EXPECT_LE(discRight, (*field)[0] + (*field)[2]);
    // Past the disc's soft edge.
    int border = discRight + 2;
    while (border < shot->width() && pixelAt(*shot, border, y)[0] > 230) ++border;
    EXPECT_LT(border - discRight, 20) << "the clear button ends " << border - discRight << " points short of the row";
}

// The fake server refuses a player's menus asked without a player, as a
// real one does. The user's road: Settings > Player Settings > Alarm Clock,
// then the search bar's Return, the global search; then each other menu
// the server makes for a player, opened as its tab. Each shows its rows,
// none the server's error.
TEST(HovraProgramTest, ThePlayersMenusAndTheGlobalSearchOpenWithTheirRows) {
    struct Menu {
        const char* entry;  // its id in the home menu; "" for the road's
        const char* title;
        const char* row;
    };
    const Menu menus[] = {
        {"", "Alarm Clock", "Fade Alarms In"},
        {"", "Search Study in:", "My Music"},
        {"settingsSleep", "Sleep", "15 minutes"},
        {"settingsXfade", "Crossfade", "Fade in and out"},
        {"settingsReplayGain", "Volume Adjustment", "No Volume Adjustment"},
        {"settingsDontStopTheMusic", "Don't Stop The Music", "Random Artist"},
        {"settingsRescan", "Rescan Music Library", "Rescan Timer"},
        {"randomchoosegenres", "Choose Genres", "Electronic"},
        {"randomchooselibrary", "Use library view", "All music library"},
        {"opmlselectVirtualLibrary", "Library Views", "All Library (Default)"},
        {"opmlmyapps", "My Apps", "No App installed"},
        // The server's information has the player's own rows only for a player.
        {"settingsInformation", "Information", "Plugin Modules"},
    };
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    ASSERT_TRUE(startWithRecordedMenus(fake));
    std::string data = dataDirectory();
    std::string script = std::string(kToTheHomeMenu) + kToTheAlarmClock +
                         "waitshown \"Fade Alarms In\"\ntree\n"
                         "tap \"Search\"\ntype \"Study\"\nreturn\nwaitshown \"My Music\"\ntree\n";
    for (const Menu& menu : menus)
        if (*menu.entry) script += std::string("tab ") + menu.entry + "\nwaitshown \"" + menu.row + "\"\ntree\n";
    Program program(fake, {"--data", data, "--script", writeScript(data, script + "quit\n")});
    EXPECT_EQ(program.wait(), 0);
    const std::string& log = program.log();
    EXPECT_EQ(log.find("script line"), std::string::npos) << log;
    auto trees = printedTrees(log);
    ASSERT_EQ(trees.size(), std::size(menus)) << log;
    for (size_t shown = 0; shown < trees.size(); ++shown) {
        SCOPED_TRACE(menus[shown].title);
        EXPECT_NE(contentPaneTitle(trees[shown]).find("Label \"" + std::string(menus[shown].title) + "\" ("),
                  std::string::npos)
            << trees[shown];
        EXPECT_EQ(trees[shown].find("[SERVER]"), std::string::npos) << trees[shown];
    }
}

// Search typed while the server's answer to "can globalsearch" is still on
// its way goes to the local search, whose results show. Once the answer has
// come, the next menu change turns the search global by itself: the text
// typed before is searched globally, and its global results show in place
// of the local ones.
TEST(HovraProgramTest, ATextTypedBeforeTheSearchTurnsGlobalShowsItsGlobalResultsAfter) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    fake.holdCommands({"can", "globalsearch"});
    ASSERT_TRUE(startWithRecordedMenus(fake));
    std::string data = dataDirectory();
    std::string script = std::string(kToTheHomeMenu) +
                         "tap \"Search\"\ntype \"Study\"\nwaitshown \"Study in A\"\ntree\n"
                         "waitshown \"Search Study in:\"\ntree\nquit\n";
    Program program(fake, {"--data", data, "--script", writeScript(data, script)});
    ASSERT_TRUE(program.waitForTimes("Window (", 1)) << program.log();
    // The answer goes out on the client's stream before the menu change.
    ASSERT_TRUE(fake.releaseHeld(FakeMusicServer::Held::Oldest)) << program.log();
    FakeMenus(fake).pushMenuStatus(FakePlayer::kitchen().id, Value::array({FakeMenus::podcastEntry()}), "add");
    EXPECT_EQ(program.wait(), 0);
    std::string log = program.readToEnd();
    EXPECT_EQ(log.find("script line"), std::string::npos) << log;
    auto trees = printedTrees(log);
    ASSERT_EQ(trees.size(), 2u) << log;
    EXPECT_NE(contentPaneTitle(trees[0]).find("Label \"Search\" ("), std::string::npos) << trees[0];
    EXPECT_NE(contentPaneTitle(trees[1]).find("Label \"Search Study in:\" ("), std::string::npos) << trees[1];
    EXPECT_NE(trees[1].find("\"My Music\""), std::string::npos) << trees[1];
    EXPECT_EQ(trees[1].find("Study in A"), std::string::npos) << trees[1];
    EXPECT_NE(trees[1].find("TextField \"Study\""), std::string::npos) << trees[1];
}

// `tab` opens a server entry of the home menu, or an own one, as a tab of
// its own, whose rows a wait sees at once, and says so when there is no
// such entry.
TEST(HovraProgramTest, AScriptOpensAServerEntryAsATab) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    ASSERT_TRUE(startWithRecordedMenus(fake));
    std::string data = dataDirectory();
    std::string script = writeScript(data, std::string(kToTheHomeMenu) +
                                               "tab myMusicRandomAlbums\nwaitshown \"Sine Studies\"\n"
                                               "tab HovraSettings\nwaitshown \"Party Mode\"\ntab noSuchEntry\nquit\n");
    Program program(fake, {"--data", data, "--script", script});
    EXPECT_EQ(program.wait(), 0);
    std::string log = program.readToEnd();
    EXPECT_EQ(log.find("did not show"), std::string::npos) << log;
    EXPECT_NE(log.find("script line 10: no menu entry 'noSuchEntry'"), std::string::npos) << log;
}

TEST(HovraProgramTest, TheSnapshotIsWrittenOnceStartUpSettlesAndTheProgramEnds) {
    std::string data = dataDirectory();
    std::string shot = data + "/start.png";
    Program program({"--data", data, "--headless", "--snapshot", shot});
    EXPECT_EQ(program.wait(), 0);
    EXPECT_TRUE(isPNG(shot));

    // With a script, the snapshot shows where the script leaves the screen,
    // however long it waits.
    std::string after = data + "/after-script.png";
    std::string script = writeScript(data, "wait 0.3\ntap \"Thank You!\"\n");
    Program scripted({"--data", data, "--headless", "--script", script, "--snapshot", after});
    EXPECT_EQ(scripted.wait(), 0);
    EXPECT_TRUE(isPNG(after)) << scripted.log();
}

// The time counts from the process's start, what happens before main()
// included, and never beyond what the whole run took.
TEST(HovraProgramTest, TheFirstFrameIsReportedFromTheProcesssStartAndTheProgramEnds) {
    constexpr std::chrono::milliseconds kLoadTime(1500);
    auto before = std::chrono::steady_clock::now();
    Program program({"--data", dataDirectory(), "--headless", "--first-frame"}, kLoadTime);
    EXPECT_EQ(program.wait(), 0);
    std::chrono::duration<double, std::milli> wholeRun = std::chrono::steady_clock::now() - before;
    const std::string& log = program.readToEnd();
    size_t at = log.find("First frame drawn ");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.find(" ms of processor time)."), std::string::npos) << log;
    double reported = std::strtod(log.c_str() + at + std::strlen("First frame drawn "), nullptr);
    // The kernel counts the start in clock ticks of 10 ms.
    EXPECT_GE(reported, double(kLoadTime.count()) - 10) << log;
    EXPECT_LE(reported, wholeRun.count() + 10) << log;
}

// The start maps only what the first frame needs: WebKit's hundred
// libraries come with the first web page, FFmpeg's seventy with the first
// compressed stream, each from a module of its own. The dynamic loader lists
// what it maps at the start, running nothing.
TEST(HovraProgramTest, TheStartMapsNoneOfTheWebEnginesOrFFmpegsLibraries) {
    FILE* listing = popen("LD_TRACE_LOADED_OBJECTS=1 '" HOVRA_PROGRAM "'", "r");
    ASSERT_NE(listing, nullptr);
    std::string libraries;
    char chunk[4096];
    for (size_t read; (read = std::fread(chunk, 1, sizeof chunk, listing)) > 0;) libraries.append(chunk, read);
    EXPECT_EQ(pclose(listing), 0);
    EXPECT_NE(libraries.find("libgtk-3"), std::string::npos) << libraries;
    for (const char* loadedOnUse :
         {"libwebkit2gtk", "libjavascriptcoregtk", "libsoup", "libavcodec", "libavformat", "libavutil", "libswresample"})
        EXPECT_EQ(libraries.find(loadedOnUse), std::string::npos) << loadedOnUse << " in\n" << libraries;
}

// A program that ends while its start-up still looks for the server it
// remembers (here at once, after the first frame) ends, every time: the
// threads of the launch no longer wait for a main loop that has stopped.
TEST(HovraProgramTest, AnEarlyEndWhileTheRememberedServerIsLookedForEndsAtOnce) {
    std::string data = dataDirectory();
    FileSystem::setHomeDirectory(data);
    UserDefaults::standard().reload();
    UserDefaults::standard().setObject(Value("http://127.0.0.1:9"), "server_URL");
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    for (int run = 0; run < 20; ++run) {
        Program program({"--data", data, "--headless", "--first-frame"});
        ASSERT_TRUE(program.endsWithin(kPatientWait)) << "run " << run << " hangs:\n" << program.log();
    }
}

// The artists' list screen in the content pane, opened as its tab: the
// script waits until the whole list has come, then touches M in the side
// index. The tab shows before the server is connected, whose change drops
// the master: the list loads (the cache banner comes and goes) when the
// preload timer the change re-armed makes it anew.
TEST(HovraProgramTest, TheArtistsScreenShowsLetterSectionsAndItsIndexLeadsToM) {
    FakeMusicServer fake;
    fake.library().makeAlbums(900);  // an artist for every third album: 300
    // No artist's name starts with N, so N has no section header.
    fake.library().changeContent([](FakeLibraryContent& content) {
        std::erase_if(content.artists, [](const FakeArtist& artist) {
            return artist.name.find("orthern") != std::string::npos;
        });
    });
    fake.playerModel().addPlayer(FakePlayer::kitchen());
    ASSERT_TRUE(fake.start());
    std::string data = dataDirectory();
    std::string shot = data + "/artists-m.png";
    Program program(fake, {"--headless", "--data", data, "--script",
                     writeScript(data, std::string("tap \"Thank You!\"\nwaitshown \"Skip Help\"\ntap \"Skip Help\"\nwaitgone \"Skip Help\"\n"
                                                   "tab myMusicArtists\nwaitshown \"Synchronizing Cache...\"\n"
                                                   "waitgone \"Synchronizing Cache...\"\n") +
                                           kAfterTheTutorial + "tab myMusicArtists\nwaitshown \"Artists\"\ntree\nindex \"M\"\ntree\nsnapshot " + shot + "\nquit\n")});
    EXPECT_EQ(program.wait(), 0);
    auto trees = printedTrees(program.readToEnd());
    ASSERT_EQ(trees.size(), 2u) << program.log();
    for (const std::string& tree : trees) {
        EXPECT_NE(tree.find("NavigationBar (0 0 784 44)\n              Label \"Artists\""), std::string::npos) << tree;
        EXPECT_NE(tree.find("index: # A B C D E F G H I J K L M N O P Q R S T U V W X Y Z\n"), std::string::npos);
    }
    // The list opens on the all-albums row, then the digits' section, its
    // header clear of the index's strip.
    EXPECT_NE(trees[0].find("TVHeaderCell tag=1 (0 50 754 28)"), std::string::npos) << trees[0];
    EXPECT_EQ(headerTitles(trees[0]).front(), "#");
    // After the touch M heads the table; the next header is O's, as no name
    // starts with N.
    EXPECT_EQ(headerTitles(trees[1]), (std::vector<std::string>{"M", "O"})) << trees[1];
    EXPECT_NE(trees[1].find("TableViewCell \"Midnight Band 124\""), std::string::npos) << trees[1];
    // The rows alternate white and a pale blue, by their place in the list.
    auto image = Image::imageWithContentsOfFile(shot);
    ASSERT_NE(image, nullptr);
    // Under the header (44) and the bar (44), M's header (28), then rows of 50.
    EXPECT_EQ(rgbAt(*image, 900, 141), (std::array<int, 3>{243, 247, 252}));
    EXPECT_EQ(rgbAt(*image, 900, 191), (std::array<int, 3>{255, 255, 255}));
}

// A start asks for its lists (the artists, the radios) before the stream is
// subscribed: they go out as soon as it is, not ten seconds later. A second
// start on the same data directory, against the same server on the same
// port, shows the stored albums and artists at once; the server's first
// page confirms them, and the cache banner over them goes.
TEST(HovraProgramTest, ListsAskAsTheStreamIsSubscribedAndAReturningStartsCacheBannerGoes) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    fake.library().setContent(FakeLibraryContent::generated(40));
    ASSERT_TRUE(startWithRecordedMenus(fake));
    std::string data = dataDirectory();
    const FakeAlbum first = FakeLibraryContent::generatedAlbum(11);
    const std::string toTheLists = "tap \"Albums\"\nwaitshown \"" + first.title +
                                   "\"\nwaitgone \"Synchronizing Cache...\"\ntree\n"
                                   "tab myMusicArtists\nwaitshown \"Artists\"\nwaitgone \"Loading...\"\n"
                                   "waitgone \"Synchronizing Cache...\"\ntree\n";
    {
        Program program(fake, {"--data", data, "--script",
                               writeScript(data, std::string(kToTheHomeMenu) + toTheLists + "quit\n")});
        EXPECT_EQ(program.wait(), 0);
        EXPECT_EQ(program.log().find("script line"), std::string::npos) << program.log();
    }
    std::optional<TimeInterval> subscribed;
    for (const FakeSubscription& subscription : fake.subscriptions())
        if (subscription.words.objectAtIndex(0) == Value("serverstatus")) subscribed = subscription.time;
    ASSERT_TRUE(subscribed);
    for (const char* list : {"artists", "radios"}) {
        std::vector<FakeLibraryQuery> asked = fake.library().queries(list);
        ASSERT_FALSE(asked.empty()) << list;
        // Far sooner than the lists' own look every 10 s.
        EXPECT_LT(asked.front().time - *subscribed, 5.0) << list;
    }
    for (const char* stored : {"HVCacheAlbums", "HVCacheArtists"})
        EXPECT_TRUE(std::filesystem::exists(data + "/Documents/" + stored)) << stored;

    fake.library().clearRecords();
    Program again(fake, {"--data", data, "--script", writeScript(data, toTheLists + "quit\n")});
    EXPECT_EQ(again.wait(), 0);
    EXPECT_EQ(again.log().find("script line"), std::string::npos) << again.log();
    auto trees = printedTrees(again.readToEnd());
    ASSERT_EQ(trees.size(), 2u) << again.log();
    for (const std::string& tree : trees) EXPECT_EQ(tree.find("Synchronizing Cache..."), std::string::npos) << tree;
    // The stored rows were confirmed by one page each, not loaded again.
    EXPECT_EQ(fake.library().pages("artists").size(), 1u);
}

// How a program's end comes: by its script's last line, or a signal.
struct EndOfARun {
    const char* name;
    int signal;  // 0: the script quits
};

void PrintTo(const EndOfARun& row, std::ostream* out) { *out << row.name; }

class HovraProgramEndTest : public testing::TestWithParam<EndOfARun> {};

// The program ends while its covers come (the first album's held open by
// the server after its head, the others on their way, or read from the disk
// cache by a later start) and its lists load: by a script's quit, by
// SIGTERM, by SIGINT. It ends with status 0, no thread of its own running
// into its statics as they go (such a race ended in "pure virtual method
// called") and none waited for past the end's bound; a second start on the
// same data directory, which opens on the albums at once, ends so too.
TEST_P(HovraProgramEndTest, EndsWhileCoversAndListsLoadAndSoDoesTheNextStart) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    FakeLibraryContent content = FakeLibraryContent::generated(200);
    content.addCovers();
    std::vector<std::string> covers;
    for (const FakeAlbum& album : content.albums)
        covers.push_back("/music/" + album.artworkTrackId + "/cover_150x150_f");
    fake.library().serveResponse(covers.front(), "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n"
                                                 "Content-Length: 100000\r\n\r\n");
    fake.library().setContent(content);
    ASSERT_TRUE(startWithRecordedMenus(fake));
    std::string data = dataDirectory();
    const std::string toTheCovers = "waitshown \"" + content.albums.front().title + "\"\ntree\n";
    const std::string end = GetParam().signal ? "" : "quit\n";
    const std::string firstStart =
        std::string(kToTheHomeMenu) + "tap \"Albums\"\n" + kPastTheTutorial + toTheCovers + end;
    for (const std::string& script : {firstStart, toTheCovers + end}) {
        fake.library().clearRecords();
        Program program(fake, {"--data", data, "--script", writeScript(data, script)});
        ASSERT_TRUE(program.waitForLine("Window (")) << program.log();
        // A signal comes once a cover is under way; a quit as the script
        // reaches it, which may be before.
        auto coverAsked = [&] {
            for (const std::string& cover : covers)
                if (fake.library().imageRequestCount(cover) > 0) return true;
            return false;
        };
        if (GetParam().signal) {
            ASSERT_TRUE(fake.waitFor(coverAsked)) << program.log();
            program.signal(GetParam().signal);
        }
        ASSERT_TRUE(program.endsWithin(kPatientWait)) << program.log();
        EXPECT_EQ(program.exitStatus(), 0) << program.log();
        EXPECT_EQ(program.log().find("left to the exit"), std::string::npos) << program.log();
        EXPECT_EQ(program.log().find("script line"), std::string::npos) << program.log();
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, HovraProgramEndTest,
                         testing::Values(EndOfARun{"ByTheScriptsQuit", 0}, EndOfARun{"BySigterm", SIGTERM},
                                         EndOfARun{"BySigint", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

// A name server on the loopback, the one of the program's look-ups
// (HOVRA_NAME_SERVER_PORT). It holds every query, as one on a network whose
// name service is down, and so the program's look-ups wait out their
// time-outs; told to answer a name, it answers it with 127.0.0.1, the
// queries it holds included. It tells the names it was asked for.
class LoopbackNameServer {
public:
    LoopbackNameServer() : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        if (pipe2(stop_, O_CLOEXEC) == 0) server_ = std::thread([this] { serve(); });
    }
    ~LoopbackNameServer() {
        if (server_.joinable()) {
            ssize_t written = write(stop_[1], "x", 1);
            (void)written;
            server_.join();
            close(stop_[0]);
            close(stop_[1]);
        }
        close(fd_);
    }
    LoopbackNameServer(const LoopbackNameServer&) = delete;
    LoopbackNameServer& operator=(const LoopbackNameServer&) = delete;

    std::string environment() const { return "HOVRA_NAME_SERVER_PORT=" + std::to_string(port_); }
    // Answers nothing from now on, and forgets what was asked and held,
    // queries not read yet included: an earlier program's tries.
    void holdAndForget() {
        std::lock_guard lock(mutex_);
        answering_.clear();
        held_.clear();
        asked_.clear();
        unsigned char query[512];
        while (recv(fd_, query, sizeof query, 0) > 0) {
        }
    }
    // Answers the name with 127.0.0.1 from now on, the queries held at once.
    void answer(const std::string& name) {
        std::lock_guard lock(mutex_);
        answering_ = name;
        for (const Query& query : held_)
            if (query.name == name) reply(query);
    }
    // Waits until the name was asked for; false after kPatientWait.
    bool waitForQuery(const std::string& name) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kPatientWait, [&] {
            return std::find(asked_.begin(), asked_.end(), name) != asked_.end();
        });
    }

private:
    struct Query {
        std::vector<unsigned char> bytes;
        std::string name;
        size_t questionEnd;
        sockaddr_in from;
    };

    void serve() {
        for (;;) {
            pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
            if (fds[1].revents) return;
            std::lock_guard lock(mutex_);
            Query query;
            query.bytes.resize(512);
            socklen_t length = sizeof query.from;
            ssize_t got = recvfrom(fd_, query.bytes.data(), query.bytes.size(), 0,
                                   reinterpret_cast<sockaddr*>(&query.from), &length);
            if (got <= 0 || !parse(query, size_t(got))) continue;
            asked_.push_back(query.name);
            changed_.notify_all();
            if (query.name == answering_) {
                reply(query);
            } else {
                held_.push_back(std::move(query));
            }
        }
    }
    // The question's name, its labels after the 12-byte header.
    static bool parse(Query& query, size_t size) {
        size_t at = 12;
        for (; at < size && query.bytes[at] != 0; at += query.bytes[at] + 1u) {
            if (at + 1 + query.bytes[at] > size) return false;
            if (!query.name.empty()) query.name += '.';
            query.name.append(reinterpret_cast<const char*>(&query.bytes[at + 1]), query.bytes[at]);
        }
        query.questionEnd = at + 1 + 4;  // the name's end, its type and class
        if (query.questionEnd > size) return false;
        query.bytes.resize(query.questionEnd);
        return true;
    }
    // The query's header and question, as an answer, and one A record.
    void reply(const Query& query) {
        std::vector<unsigned char> answer = query.bytes;
        answer[2] = 0x84 | (query.bytes[2] & 0x01);  // a response, authoritative, recursion as asked
        answer[3] = 0x80;                             // recursion available, no error
        const unsigned char counts[] = {0, 1, 0, 1, 0, 0, 0, 0};
        std::copy(std::begin(counts), std::end(counts), answer.begin() + 4);
        const unsigned char record[] = {0xC0, 0x0C, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4, 127, 0, 0, 1};
        answer.insert(answer.end(), std::begin(record), std::end(record));
        sendto(fd_, answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr*>(&query.from),
               sizeof query.from);
    }

    int fd_;
    uint16_t port_ = 0;
    int stop_[2] = {-1, -1};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> asked_;
    std::string answering_;
    std::vector<Query> held_;
    std::thread server_;
};

// How a program meets a name server that holds the look-ups of its server's
// name, and how its end comes.
struct NameServerHolding {
    const char* name;
    bool remembered;   // the server remembered from an earlier run; else given with --server
    bool answersLate;  // the name server answers once the program waits for it; else never
    bool inAWindow;    // closed by the window manager's close; else SIGTERM
};

void PrintTo(const NameServerHolding& row, std::ostream* out) { *out << row.name; }

class HovraProgramHungLookUpTest : public testing::TestWithParam<NameServerHolding> {};

// The whole end, from the quit to main's return, takes at most 1.5 s. Seen
// from outside, the process's exit comes on top: under AddressSanitizer its
// leak check, half a second on an idle machine, seconds on a busy one (six
// scenarios at once on two cores beside eight busy processes: the whole end
// up to 7.6 s), which is allowed for here; an end that waits for the name
// server takes 10 s, and more on such a machine.
constexpr std::chrono::milliseconds kEndBound{1500};
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOVRA_LEAK_CHECK_AT_EXIT
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HOVRA_LEAK_CHECK_AT_EXIT
#endif
#ifdef HOVRA_LEAK_CHECK_AT_EXIT
constexpr std::chrono::milliseconds kLeakCheckAtExit{7000};
#else
constexpr std::chrono::milliseconds kLeakCheckAtExit{0};
#endif

double milliseconds(std::chrono::steady_clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

// The server is known by a name (remembered, or given with --server), and
// the name server holds its look-ups: nothing of the program waits for it
// but what needs the server's address. The end comes while the program
// waits, and takes no longer than the end's bound all the same (a look-up's
// thread named in the log and left to the exit), and a window goes at once;
// the state is stored, and the next start on the same data looks the server
// up again and ends so too. A name server that answers late lets the
// program go on: it connects, and its own player joins the server.
TEST_P(HovraProgramHungLookUpTest, TheEndIsBoundedWhileTheNameServerHoldsALookUpAndTheNextStartWorks) {
    const NameServerHolding& row = GetParam();
    std::optional<ProgramDisplay> screen;
    std::optional<ScopedDisplay> none;
    if (row.inAWindow) {
        screen.emplace();
        ASSERT_TRUE(screen->isReady());
    } else {
        none.emplace(nullptr);
    }
    FakeMusicServer fake;
    ASSERT_TRUE(fake.start());
    fake.playerModel().addPlayer(FakePlayer::kitchen());
    const std::string name = "held.hovra.test";
    const std::string url = "http://" + name + ":" + std::to_string(fake.port());
    std::string data = dataDirectory();
    std::vector<std::string> arguments{"--data", data, "--audio-out", "null"};
    if (row.remembered) {
        FileSystem::setHomeDirectory(data);
        UserDefaults::standard().reload();
        UserDefaults::standard().setObject(Value(url), "server_URL");
        ASSERT_TRUE(UserDefaults::standard().synchronize());
    } else {
        arguments.insert(arguments.end(), {"--server", url});
    }
    LoopbackNameServer names;
    for (int run = 0; run < 2; ++run) {
        std::filesystem::remove(data + "/Documents/HVCacheDict");
        names.holdAndForget();
        size_t helos = fake.slimProto().helos().size();
        Program program(arguments, {},
                        {names.environment(), "HOVRA_SLIMPROTO_PORT=" + std::to_string(fake.slimProto().port())});
        unsigned long window = screen ? screen->programWindow() : 0;
        ASSERT_TRUE(!screen || window != 0) << program.log();
        ASSERT_TRUE(names.waitForQuery(name)) << "run " << run << ":\n" << program.log();
        if (row.answersLate) {
            names.answer(name);
            ASSERT_TRUE(fake.waitFor([&] { return fake.slimProto().helos().size() > helos && fake.hasStream(); }))
                << "run " << run << ":\n" << program.log();
        }

        auto endAsked = std::chrono::steady_clock::now();
        std::optional<std::chrono::steady_clock::duration> windowGone;
        if (screen) {
            screen->x.closeWindow(window);
            screen->x.sync();
            // Gone from the screen: the next run looks for a window of its own.
            ASSERT_TRUE(waitUntil([&] { return screen->x.pixelAt(window, 0, 0) == -1; }));
            windowGone = std::chrono::steady_clock::now() - endAsked;
            // Before the end's wait for the look-up's thread is over, not after it.
            EXPECT_EQ(program.readSoFar().find("left to the exit"), std::string::npos)
                << "the window stayed until the end's wait was over:\n" << program.log();
        } else {
            program.signal(SIGTERM);
        }
        ASSERT_TRUE(program.endsWithin(kPatientWait)) << program.log();
        auto ended = std::chrono::steady_clock::now() - endAsked;
        EXPECT_LE(ended, kEndBound + kLeakCheckAtExit) << milliseconds(ended) << " ms, run " << run << ":\n" << program.log();
        if (windowGone) {
            EXPECT_LE(*windowGone, kEndBound) << "the window went after " << milliseconds(*windowGone) << " ms";
        }
        EXPECT_EQ(program.exitStatus(), 0) << program.log();
        if (row.remembered) {
            // Among the threads left, which a busy machine may make more.
            const std::string& log = program.log();
            size_t left = log.find("left to the exit: ");
            ASSERT_NE(left, std::string::npos) << log;
            EXPECT_NE(log.substr(left, log.find('\n', left) - left).find("preferences"), std::string::npos) << log;
        }
        EXPECT_TRUE(std::filesystem::exists(data + "/Documents/HVCacheDict")) << "the state was stored";
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, HovraProgramHungLookUpTest,
                         testing::Values(NameServerHolding{"BySigterm", true, false, false},
                                         NameServerHolding{"ByTheWindowsClose", true, false, true},
                                         NameServerHolding{"GivenBySigterm", false, false, false},
                                         NameServerHolding{"GivenAnsweredLate", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window against a server: a click through the X server on the splash's
// "Thank You!" closes it; the main tutorial that follows goes with a click
// on its Skip Help, and what the X server shows then is the tab container,
// undimmed: the header and the menu column in their colours. The script
// prints the tree at the start, once the tutorial shows and once it has gone.
TEST(HovraProgramTest, AClickThroughTheXServerClosesTheSplashAndShowsTheTabContainer) {
    ProgramDisplay screen;
    ASSERT_TRUE(screen.isReady());
    XConnection& x = screen.x;
    FakeMusicServer fake;
    ASSERT_TRUE(startWithFivePlayers(fake));
    std::string data = dataDirectory();
    Program program(fake, {"--data", data, "--script",
                     writeScript(data, "tree\nwaitshown \"Skip Help\"\ntree\nwaitgone \"Skip Help\"\ntree\n")});
    ASSERT_TRUE(program.waitForLine("Welcome to Hovra")) << program.log();
    unsigned long window = screen.programWindow();
    ASSERT_NE(window, 0u);
    constexpr long kMenuColumn = 0xe5eef8, kHeader = 0x173b66, kTutorial = 0xc7d9f0;
    // Waits until the X server shows the colour at the point of the window.
    auto showsColor = [&](int px, int py, long color) {
        return waitUntil([&] { return x.pixelAt(window, px, py) == color; });
    };
    // Beside the cover of the now-playing panel, the menu column's bottom item.
    constexpr int kColumnX = 230, kColumnY = 508;
    EXPECT_NE(x.pixelAt(window, kColumnX, kColumnY), kMenuColumn);  // dimmed under the splash
    // The sheets' origin is (242, 74): the splash's "Thank You!" is at
    // (270, 582) in it, the tutorial's Skip Help at (80, 599), its background
    // bare at (450, 450).
    x.clickAt(window, 512, 656);
    ASSERT_TRUE(program.waitForLine("Button \"Skip Help\"")) << program.log();
    ASSERT_TRUE(showsColor(692, 524, kTutorial));
    x.clickAt(window, 322, 673);
    EXPECT_TRUE(showsColor(kColumnX, kColumnY, kMenuColumn));
    EXPECT_EQ(x.pixelAt(window, 900, 10), kHeader);
    EXPECT_TRUE(program.waitForLine("Connected: ")) << program.log();
    // The script stays at its end, the window shown, until the test is done
    // looking; then the program is ended as a person would.
    EXPECT_TRUE(program.waitForTimes("Window (", 3)) << program.log();
    EXPECT_EQ(program.terminate(), 0);
    auto trees = printedTrees(program.readToEnd());
    ASSERT_EQ(trees.size(), 3u) << program.log();
    EXPECT_EQ(trees[2].find("Welcome to Hovra"), std::string::npos) << trees[2];
}

// A rectangle of the window in whole pixels, covering the frame.
std::array<int, 4> pixelArea(const std::array<double, 4>& frame) {
    int x = int(std::floor(frame[0])), y = int(std::floor(frame[1]));
    return {x, y, int(std::ceil(frame[0] + frame[2])) - x, int(std::ceil(frame[1] + frame[3])) - y};
}

// What the X server shows of the window's rectangle, once two looks in a
// row agree: the program has drawn its last change.
std::vector<long> settledPixels(XConnection& x, unsigned long window, const std::array<int, 4>& area) {
    std::vector<long> shown = x.pixelsIn(window, area[0], area[1], area[2], area[3]);
    for (int look = 0; look < 100; ++look) {
        usleep(30000);
        std::vector<long> again = x.pixelsIn(window, area[0], area[1], area[2], area[3]);
        if (again == shown) break;
        shown = std::move(again);
    }
    return shown;
}

// Waits until the X server shows the window's rectangle otherwise than it
// was; false when it does not within kPatientWait.
bool showsChange(XConnection& x, unsigned long window, const std::array<int, 4>& area, const std::vector<long>& was) {
    return waitUntil([&] { return x.pixelsIn(window, area[0], area[1], area[2], area[3]) != was; });
}

// How many pixels of the area differ between two looks, outside the
// rectangle left out.
int changedPixels(const std::vector<long>& before, const std::vector<long>& after, const std::array<int, 4>& area,
                  const std::array<int, 4>& leftOut) {
    if (before.size() != after.size()) return -1;
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        int px = area[0] + int(i % size_t(area[2])), py = area[1] + int(i / size_t(area[2]));
        bool out = px >= leftOut[0] && px < leftOut[0] + leftOut[2] && py >= leftOut[1] && py < leftOut[1] + leftOut[3];
        if (!out && before[i] != after[i]) ++changed;
    }
    return changed;
}

// The frames of the tables a printed tree shows, in order.
std::vector<std::string> tableFrames(const std::string& tree) {
    std::vector<std::string> frames;
    for (size_t at = tree.find("BVTableView ("); at != std::string::npos; at = tree.find("BVTableView (", at + 1))
        frames.push_back(tree.substr(at, tree.find(')', at) - at));
    return frames;
}

// The keys that type the lower-case letters, by their X names.
std::vector<std::string> letterKeys(const std::string& letters) {
    std::vector<std::string> keys;
    for (char letter : letters) keys.emplace_back(1, letter);
    return keys;
}

// The desktop types on a hardware keyboard: a click into the search bar
// over the global search's results, into the save dialog's name field and
// into the radio list's "Tune In URL" leaves the content pane as it was:
// its tables keep their height, and once what the test types shows in the
// field, the pane's pixels are unchanged but for what the typing changes
// (the field, the results a new search text drops); the radio list is
// looked at once its spinner has gone. Then the test types one more letter
// and the script, waiting for that text, goes on to the next field, once
// the field's editing has ended as a person ends it: the search bar's with
// its Search key, the name field's with Save.
// Below the main view the window shows its pale background.
TEST(HovraProgramTest, AClickIntoATextFieldLeavesTheContentPaneAsItWas) {
    RealTimeAnimations pace;
    struct Field {
        const char* label;
        std::string typed;
        const char* changes;  // the label of what the typing changes in the pane
        std::string goesOn;   // what the field shows once the test has looked and typed on
    };
    const Field fields[] = {{"Study", "x", "My Music", "Studyxs"},
                            {"Playlist Name", "evening", "Playlist Name", "evenings"},
                            {"Tune In URL", "stream", "Tune In URL", "streams"}};
    auto lookAndGoOn = [&](const Field& field) { return "tree\nwaitshown \"" + field.goesOn + "\"\ntree\n"; };
    ProgramDisplay screen;
    ASSERT_TRUE(screen.isReady());
    XConnection& x = screen.x;
    FakeMusicServer fake;
    ASSERT_TRUE(startWithRecordedMenus(fake));
    std::string data = dataDirectory();
    std::string script = writeScript(
        data, std::string(kToTheHomeMenu) + "tap \"Search\"\ntype \"Study\"\nreturn\nwaitshown \"My Music\"\n" +
                  kPastTheTutorial + lookAndGoOn(fields[0]) + "return\n" +
                  "tap \"Current Playlist\"\nwaitshown \"Save Playlist\"\ntap \"Save Playlist\"\nwaitshown \"Playlist Name\"\n" +
                  lookAndGoOn(fields[1]) + "tap \"Save\"\ntap \"PopoverDismiss\"\ntap \"Radios\"\nwaitshown \"Tune In URL\"\nwaitgone \"Loading...\"\n" +
                  lookAndGoOn(fields[2]));
    Program program(fake, {"--data", data, "--script", script});
    unsigned long window = screen.programWindow();
    ASSERT_NE(window, 0u);
    // Right of the menu column, below the header and the navigation bar.
    const std::array<int, 4> pane{240, 88, 784, 660};
    for (size_t step = 0; step < std::size(fields); ++step) {
        const Field& field = fields[step];
        SCOPED_TRACE(field.label);
        std::string label = std::string("\"").append(field.label).append("\" (");
        ASSERT_TRUE(program.waitForLog(
            [&] {
                auto trees = printedTrees(program.log());
                return trees.size() > 2 * step && trees[2 * step].find(label) != std::string::npos;
            },
            kPatientWait))
            << program.log();
        std::string tree = printedTrees(program.log())[2 * step];
        std::optional<std::array<double, 4>> frame = windowFrame(tree, field.label);
        std::optional<std::array<double, 4>> changing = windowFrame(tree, field.changes);
        ASSERT_TRUE(frame && changing) << tree;
        std::array<int, 4> shownField = pixelArea(*frame);
        std::vector<long> fieldBefore = settledPixels(x, window, shownField);
        std::vector<long> paneBefore = settledPixels(x, window, pane);
        x.clickAt(window, shownField[0] + shownField[2] / 2, shownField[1] + shownField[3] / 2);
        x.pressKeys(window, letterKeys(field.typed));
        ASSERT_TRUE(showsChange(x, window, shownField, fieldBefore));
        EXPECT_EQ(changedPixels(paneBefore, settledPixels(x, window, pane), pane, pixelArea(*changing)), 0);
        x.pressKeys(window, letterKeys(field.goesOn.substr(field.goesOn.size() - 1)));
    }
    EXPECT_EQ(x.pixelAt(window, 600, 760), 0xf3f7fc);
    ASSERT_TRUE(program.waitForTimes("Window (", 2 * std::size(fields))) << program.log();
    EXPECT_EQ(program.terminate(), 0);
    const std::string& log = program.readToEnd();
    EXPECT_EQ(log.find("script line"), std::string::npos) << log;
    auto trees = printedTrees(log);
    ASSERT_EQ(trees.size(), 2 * std::size(fields)) << log;
    for (size_t step = 0; step < trees.size(); step += 2)
        EXPECT_EQ(tableFrames(trees[step + 1]), tableFrames(trees[step])) << trees[step + 1];
}

// A playlist row's spoken label: ". 5. Track 5. ..." ("Now Playing. 3. ..." for the playing one).
std::string playlistRow(int number, bool playing = false) {
    return std::string(playing ? "Now Playing" : "") + ". " + std::to_string(number) + ". Track " +
           std::to_string(number) + ". Peer Tone Ensemble from Evening Light. 1:" + std::to_string(30 + number);
}

// Kitchen playing the third of the tracks that playlistRow names.
FakePlayer kitchenPlayingTheThirdOf(int tracks) {
    FakePlayer kitchen = FakePlayer::kitchen();
    for (int n = 1; n <= tracks; ++n)
        kitchen.playlist.addObject(Value::dictionary({{"id", 1000 + n},
                                                      {"title", "Track " + std::to_string(n)},
                                                      {"artist", "Peer Tone Ensemble"},
                                                      {"album", "Evening Light"},
                                                      {"duration", 90 + n}}));
    kitchen.index = 2;
    kitchen.mode = "play";
    return kitchen;
}

// Kitchen plays the third of 30 tracks: the playlist popover shows it, a
// row tap plays its track, two checked rows go highest first, the playlist
// is saved over the existing "Evening" once that is confirmed, and the
// screen saver shows the lyrics page.
TEST(HovraProgramTest, ThePlaylistPopoverPlaysDeletesAndSavesAndTheScreenSaverShowsTheLyrics) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    FakePlayer kitchen = kitchenPlayingTheThirdOf(30);
    fake.playerModel().addPlayer(kitchen);
    fake.playerModel().setSongLyrics("1005", "Evening words", "Lyrics Archive");
    fake.library().activate();
    ASSERT_TRUE(fake.start());
    std::string data = dataDirectory();
    std::string shot = data + "/saver.png";
    std::string script = writeScript(
        data, "tap \"Thank You!\"\nwaitshown \"Skip Help\"\ntap \"Skip Help\"\nwaitgone \"Skip Help\"\nwaitshown \"3 of 30\"\n"
              "tap \"Current Playlist\"\nwait 1\ntree\n"
              "tap \"" + playlistRow(5) + "\"\nwait 0.5\n"
              "tap \"Edit\"\nwait 0.5\ntap \"" + playlistRow(6) + "\"\ntap \"" + playlistRow(8) + "\"\ntap \"Trash\"\n"
              "wait 1\ntree\n"
              "tap \"Save Playlist\"\ntap \"Playlist Name\"\ntype \"Evening\"\ntap \"Save\"\nwaitshown \"Confirm Overwrite\"\n"
              "tree\ntap \"Confirm Overwrite\"\ntap \"Save\"\nwait 1\n"
              "tap \"PopoverDismiss\"\ntap \"Cover\"\nwait 1\nswipe left \"Screen Saver Pages\"\n"
              "swipe left \"Screen Saver Pages\"\nwait 1\npinch \"Screen Saver Pages\" 1.2\nwait 1\ntree\n"
              "snapshot " + shot + "\nquit\n");
    Program program(fake, {"--data", data, "--script", script});
    EXPECT_EQ(program.wait(), 0);
    const std::string& log = program.readToEnd();
    EXPECT_EQ(log.find("script line"), std::string::npos) << log;
    auto trees = printedTrees(log);
    ASSERT_EQ(trees.size(), 4u) << log;
    std::string popover = trees[0].substr(trees[0].find("PopoverDismissCatcher"));
    EXPECT_NE(popover.find("section 0"), std::string::npos) << popover;
    EXPECT_NE(trees[0].find(playlistRow(3, true)), std::string::npos) << trees[0];

    std::vector<std::string> sent = commandsSentFor(fake, kitchen.id);
    auto position = [&](const std::string& words) { return std::find(sent.begin(), sent.end(), words) - sent.begin(); };
    EXPECT_LT(position("playlist delete 7"), position("playlist delete 5"));
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const std::string& words) {
                  return words.rfind("playlist delete", 0) == 0;
              }),
              2);
    std::optional<FakePlayer> after = fake.playerModel().player(kitchen.id);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->playlist.count(), 28u) << ::testing::PrintToString(sent);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "playlist index 4"), 1);
    EXPECT_NE(trees[2].find("Confirm Overwrite"), std::string::npos);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "playlist save Evening"), 1) << log;

    // The saver on its lyrics page, which asked for both sources, with the
    // pinch's cover size kept.
    EXPECT_NE(trees[3].find("TextView \"Lyrics\""), std::string::npos) << trees[3];
    EXPECT_NE(trees[3].find("page=3/3"), std::string::npos) << trees[3];
    EXPECT_GE(std::count(sent.begin(), sent.end(), "songinfoitems songlyrics currentTrack:1"), 1);
    EXPECT_GE(std::count(sent.begin(), sent.end(), "status - 1 tags:w"), 1);
    bool scaleKept = false;
    for (const auto& [path, contents] : filesUnder(data)) scaleKept = scaleKept || contents.find("screenSaverScale") != std::string::npos;
    EXPECT_TRUE(scaleKept);
    EXPECT_TRUE(isPNG(shot));
}

// The columns of a row's number in a snapshot: the run of white ink that
// starts first right of `left` in the band from `top` to `bottom`, the gaps
// between its digits bridged; it ends at the first gap as wide as `gap`.
// Empty where the band holds no white.
std::optional<std::pair<int, int>> numberInk(const Image& image, double left, double top, double bottom, int gap) {
    auto white = [&](int x) {
        for (int y = int(top); y < int(bottom); ++y) {
            std::array<int, 3> shown = pixelAt(image, x, y);
            if (std::min({shown[0], shown[1], shown[2]}) > 215) return true;
        }
        return false;
    };
    std::optional<std::pair<int, int>> ink;
    for (int x = int(left); x < image.width(); ++x) {
        if (white(x)) {
            ink = ink ? std::pair{ink->first, x} : std::pair{x, x};
        } else if (ink && x - ink->second >= gap) {
            break;
        }
    }
    return ink;
}

// A playlist of 16,687 tracks, Kitchen on number 1,000 (the rows arrive 25
// at a time, two pages a second, so the scenario stays near the top): the
// screen saver's playlist page, which follows the playing track as the
// rows arrive, and the playlist's popover, opened on the playing track and
// then at its top, show each row's number whole (as wide as its digits at
// its size, less their side bearings) in the room the server's count calls
// for.
TEST(HovraProgramTest, ALongPlaylistsRowsShowTheirNumbersWhole) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    FakePlayer kitchen = FakePlayer::kitchen();
    for (int n = 1; n <= 16687; ++n)
        kitchen.playlist.addObject(Value::dictionary({{"id", 1000 + n},
                                                      {"title", "Track " + std::to_string(n)},
                                                      {"artist", "Peer Tone Ensemble"},
                                                      {"album", "Evening Light"},
                                                      {"duration", 200}}));
    kitchen.index = 999;
    kitchen.mode = "pause";
    fake.playerModel().addPlayer(kitchen);
    ASSERT_TRUE(fake.start());
    std::string data = dataDirectory();
    auto row = [](int number, bool playing = false) {
        return std::string(playing ? "Now Playing" : "") + ". " + std::to_string(number) + ". Track " +
               std::to_string(number) + ". Peer Tone Ensemble from Evening Light. 3:20";
    };
    // The popover's durations keep room for its section index.
    auto popoverRow = [&](int number, bool playing = false) { return row(number, playing) + "   "; };
    const std::vector<std::string> shots = {data + "/saver.png", data + "/popover.png", data + "/top.png"};
    std::string script = writeScript(
        data, std::string("tap \"Thank You!\"\n") + kPastTheTutorial + "waitshown \"1000 of 16687\"\ntap \"Cover\"\n" +
                  "swipe left \"Screen Saver Pages\"\nwaitshown \"" + row(1000, true) + "\"\nwaitshown \"" + row(1001) +
                  "\"\ntree\nsnapshot " + shots[0] +
                  "\nkey Escape\nwaitgone \"Screen Saver Pages\"\ntap \"Current Playlist\"\n"
                  "waitshown \"" + popoverRow(1001) + "\"\ntree\nsnapshot " + shots[1] + "\nindex \"0\"\nwaitshown \"" +
                  popoverRow(1) + "\"\ntree\nsnapshot " + shots[2] + "\nquit\n");
    Program program(fake, {"--data", data, "--script", script});
    ASSERT_TRUE(program.endsWithin(kPatientWait)) << program.log();
    const std::string& log = program.log();
    EXPECT_EQ(log.find("script line"), std::string::npos) << log;
    auto trees = printedTrees(log);
    ASSERT_EQ(trees.size(), 3u) << log;

    // Where a row's number stands in its cell, and its sizes.
    struct Look {
        double numberX, top, bottom;
        int gap;
        double size, wideSize, room;
    };
    const Look saver{160, 5 + 26, 5 + 26 + 24, 6, 19, 17, 40};
    const Look saverPlaying{160, 5 + 68, 5 + 91, 6, 28, 20, 40};
    const Look popover{75, 29, 46, 8, 17, 14, 25};
    struct Checked {
        size_t shot;
        int number;
        const Look& look;
        std::string label;
    };
    const Checked rows[] = {{0, 999, saver, row(999)},
                            {0, 1000, saverPlaying, row(1000, true)},
                            {0, 1001, saver, row(1001)},
                            {1, 999, popover, popoverRow(999)},
                            {1, 1001, popover, popoverRow(1001)},
                            {2, 1, popover, popoverRow(1)},
                            {2, 9, popover, popoverRow(9)}};
    for (const Checked& checked : rows) {
        std::string number = std::to_string(checked.number);
        auto image = Image::imageWithContentsOfFile(shots[checked.shot]);
        ASSERT_TRUE(image) << shots[checked.shot];
        std::optional<std::array<double, 4>> cell = windowFrame(trees[checked.shot], checked.label);
        ASSERT_TRUE(cell) << number << "\n" << trees[checked.shot];
        double left = (*cell)[0] + checked.look.numberX;
        std::optional<std::pair<int, int>> ink = numberInk(*image, left, (*cell)[1] + checked.look.top,
                                                           (*cell)[1] + checked.look.bottom, checked.look.gap);
        ASSERT_TRUE(ink) << number;
        auto font = Font::boldSystemFontOfSize(checked.look.size);
        if (sizeWithFont(number, *font).width > checked.look.room)
            font = Font::boldSystemFontOfSize(checked.look.wideSize);
        // The ink stops short of the advance by the glyphs' side bearings.
        double whole = sizeWithFont(number, *font).width - 0.25 * font->pointSize();
        EXPECT_GE(ink->second - ink->first + 1, whole) << number << " in " << shots[checked.shot];
    }
}

// The players page against two servers: A holds Kitchen (current), Study
// and the program's own player, B (stored from an earlier run) holds
// Garden. The page shows A's three groups of one and B's row; a tap makes
// Study current, its play and volume reach A, and in editing Kitchen and
// Study are checked and synchronised into Kitchen's group.
TEST(HovraProgramTest, ThePlayersPageMakesAPlayerCurrentDrivesItAndSynchronisesTwo) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake, other;
    other.setHost("127.0.0.2");
    FakePlayer kitchen = FakePlayer::kitchen(), study = FakePlayer::study();
    fake.playerModel().addPlayer(kitchen);
    fake.playerModel().addPlayer(study);
    other.playerModel().addPlayer(FakePlayer("00:04:20:aa:bb:cc", "Garden"));
    fake.handsPlayersTo({&other});
    other.handsPlayersTo({&fake});
    ASSERT_TRUE(fake.start());
    ASSERT_TRUE(other.start());
    std::string data = dataDirectory();
    ASSERT_TRUE(std::filesystem::create_directories(data + "/Documents"));
    Value stored = Value::dictionary({{"additionalServers", Value::array({Value(other.baseURL())})},
                                      {"currentPlayer", Value(kitchen.id)}});
    auto plist = PropertyList::dataFromValue(stored, PropertyList::Format::XML);
    std::ofstream(data + "/Documents/HVCacheApp", std::ios::binary)
        .write(reinterpret_cast<const char*>(plist.data()), std::streamsize(plist.size()));
    std::string shot = data + "/players.png";
    std::string script = writeScript(
        data, "tap \"Thank You!\"\nwaitshown \"Skip Help\"\ntap \"Skip Help\"\nwaitgone \"Skip Help\"\nwaitshown \"Kitchen\"\n"
              "tap \"MultiPlayer Control\"\n" + std::string(kPastTheTutorial) + "waitshown \"Study. Player\"\nwaitshown \"127.0.0.2. Server\"\ntree\n"
              "tap \"Study. Player\"\nwaitshown \"Study. Current player:\"\ntree\n"
              "slide \"Study. Current player:\" > \"Volume\" 40\nwait 0.5\n"
              // The panel's Play, under the popover while it shows.
              "tap \"PopoverDismiss\"\nwaitgone \"Study. Current player:\"\ntap \"Play\"\n"
              "tap \"MultiPlayer Control\"\nwaitshown \"Study. Current player:\"\nwait 1\ntree\nsnapshot " + shot + "\n"
              "tap \"Edit\"\nwait 0.5\ntap \"Kitchen. Player\"\ntap \"Study. Current player:\"\ntap \"Synchronize\"\n"
              "waitshown \"Cancel\"\ntree\ntap \"Kitchen. Player\"\nwaitgone \"Cancel\"\nwait 1\ntree\nquit\n");
    Program program(fake, {"--data", data, "--script", script, "--audio-out", "null", "--mac", "02:04:20:AB:CD:EF"},
                    Program::Player::JoinsTheFake);
    EXPECT_EQ(program.wait(), 0);
    auto trees = printedTrees(program.readToEnd());
    EXPECT_EQ(program.log().find("script line"), std::string::npos) << program.log();
    ASSERT_EQ(trees.size(), 5u) << program.log();
    // Three groups of one, then B's row.
    for (const char* shown : {"\"Kitchen. Current player:\"", "\"Study. Player\"", "\"127.0.0.2. Server\""})
        EXPECT_NE(trees[0].find(shown), std::string::npos) << shown << "\n" << trees[0];
    EXPECT_NE(trees[1].find("Label \"Study\""), std::string::npos) << trees[1];

    auto sent = [&](const std::string& playerID) { return fake.commandTextsFor(playerID); };
    auto has = [](const std::vector<std::string>& words, const std::string& wanted) {
        return std::find(words.begin(), words.end(), wanted) != words.end();
    };
    EXPECT_TRUE(has(sent(study.id), "play")) << program.log();
    std::optional<FakePlayer> after = fake.playerModel().player(study.id);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->volume, 40);
    // The slide's volumes reached the server in the order the finger passed
    // them, each POST after the one before was answered: the last is 40.
    std::vector<int> volumes;
    for (const Value& words : fake.commandWordsFor(study.id))
        if (words.objectAtIndex(0) == Value("mixer") && words.objectAtIndex(1) == Value("volume"))
            volumes.push_back(words.objectAtIndex(2).intValue());
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.back(), 40);
    EXPECT_TRUE(std::is_sorted(volumes.rbegin(), volumes.rend())) << ::testing::PrintToString(volumes);
    EXPECT_TRUE(has(sent(kitchen.id), "sync " + study.id)) << program.log();
    EXPECT_EQ(fake.playerModel().player(study.id)->syncMaster, kitchen.id);
    // One group of two now beside the local player's: two title rows where
    // there were three, Kitchen's row right before Study's.
    auto titleRows = [](const std::string& tree) {
        size_t count = 0;
        for (size_t at = tree.find("TableViewCell \"Nothing currently playing\""); at != std::string::npos;
             at = tree.find("TableViewCell \"Nothing currently playing\"", at + 1))
            ++count;
        return count;
    };
    EXPECT_EQ(titleRows(trees[0]), 3u) << trees[0];
    EXPECT_EQ(titleRows(trees[4]), 2u) << trees[4];
    size_t kitchenRow = trees[4].find("TableViewCell \"Kitchen. ");
    EXPECT_EQ(trees[4].find("TableViewCell", kitchenRow + 1), trees[4].find("TableViewCell \"Study. ")) << trees[4];

    // Study's row, the current one, wears its own background: a corner of
    // the image, clear of the row's controls.
    auto picture = Image::imageWithContentsOfFile(shot);
    auto active = Image::imageNamed("player_aktiv_01.png");
    auto row = windowFrame(trees[2], "Study. Current player:");
    ASSERT_TRUE(picture && active && row) << trees[2];
    auto shown = pixelAt(*picture, (*row)[0] + 4, (*row)[1] + 4);
    auto own = pixelAt(*active, 4, 4);
    for (size_t channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(shown[channel], own[channel], 3) << "channel " << channel;
}

// ---- The program's own player moved to another server

// The program's own player on two servers: the one it joins (127.0.0.1),
// with Kitchen current and the recorded home menu (found, it is not asked
// for again, which would reload every view meanwhile), and a second among
// its servers (127.0.0.2), with Garden, whose SlimProto side, on the port a
// player expects of every server, listens only when asked (else a connect
// there is refused). The first lists
// the player that says HELO as "Den", the second as "Den Moved" (names the
// program keeps). Each asks its player for its status as a real server
// does, so that a slow run does not leave it as one fallen silent.
class OwnPlayerMove {
public:
    static constexpr const char* kPlayerID = "02:04:20:ab:cd:ef";

    explicit OwnPlayerMove(bool otherTakesPlayers) {
        other.setHost("127.0.0.2");
        other.playerModel().addPlayer(FakePlayer("00:04:20:aa:bb:cc", "Garden"));
        started_ = startWithRecordedMenus(fake) && other.start();
        fake.setSlimPlayerName("Den");
        other.setSlimPlayerName("Den Moved");
        fake.setSlimProtoPort(playerPort_.release(test::PlayerPortOnTwoHosts::kFirstHost));
        fake.slimProto().askStatusEvery(std::chrono::seconds(4));
        if (otherTakesPlayers) {
            other.setSlimProtoPort(playerPort_.release(test::PlayerPortOnTwoHosts::kSecondHost));
            other.slimProto().askStatusEvery(std::chrono::seconds(4));
        }
        std::filesystem::create_directories(data_ + "/Documents");
        Value stored = Value::dictionary({{"additionalServers", Value::array({Value(other.baseURL())})},
                                          {"currentPlayer", Value(FakePlayer::kitchen().id)}});
        auto plist = PropertyList::dataFromValue(stored, PropertyList::Format::XML);
        std::ofstream(data_ + "/Documents/HVCacheApp", std::ios::binary)
            .write(reinterpret_cast<const char*>(plist.data()), std::streamsize(plist.size()));
    }
    bool started() const { return started_; }

    // Players page > Edit > Den > Move Players to different server >
    // 127.0.0.2, then the steps `after`, while the test does `meanwhile`.
    // The trees the script printed.
    std::vector<std::string> run(const std::string& after, const std::function<void(Program&)>& meanwhile) {
        std::string script = writeScript(
            data_, "tap \"Thank You!\"\nwaitshown \"Skip Help\"\ntap \"Skip Help\"\nwaitgone \"Skip Help\"\n"
                   "waitshown \"Kitchen\"\ntap \"MultiPlayer Control\"\n" + std::string(kPastTheTutorial) +
                   "waitshown \"Den. Player\"\nwaitshown \"127.0.0.2. Server\"\ntap \"Edit\"\nwait 0.5\n"
                   "tap \"Den. Player\"\ntap \"Move Players to different server\"\nwaitshown \"Cancel\"\ntree\n"
                   "tap \"127.0.0.2\"\n" + after + "quit\n");
        Program program(fake, {"--data", data_, "--script", script, "--audio-out", "null", "--mac", "02:04:20:AB:CD:EF"},
                        Program::Player::JoinsTheFake);
        meanwhile(program);
        EXPECT_EQ(program.wait(), 0);
        std::vector<std::string> trees = printedTrees(program.readToEnd());
        EXPECT_EQ(program.log().find("script line"), std::string::npos) << program.log();
        return trees;
    }

    FakeMusicServer fake, other;

private:
    test::PlayerPortOnTwoHosts playerPort_;
    std::string data_ = dataDirectory();
    bool started_ = false;
};

// The first server hands the program's player to the other: the page then
// lists it there, while the current server and its current player stay.
TEST(HovraProgramTest, TheOwnPlayerMovedToAnotherServerIsListedThereAndTheCurrentServerStays) {
    ScopedDisplay none(nullptr);
    OwnPlayerMove move(true);
    ASSERT_TRUE(move.started());
    auto trees = move.run(
        "waitgone \"Cancel\"\nwaitshown \"Den Moved. Player\"\nwaitshown \"Kitchen. Current player:\"\ntree\n",
        [](Program&) {});
    ASSERT_EQ(trees.size(), 2u);
    EXPECT_NE(trees[0].find("\"127.0.0.2\""), std::string::npos) << trees[0];

    EXPECT_TRUE(move.fake.received(OwnPlayerMove::kPlayerID, Value::array({"connect", "127.0.0.2"})));
    ASSERT_EQ(move.other.slimProto().helos().size(), 1u);
    EXPECT_EQ(move.other.slimProto().helos()[0].mac, OwnPlayerMove::kPlayerID);
    EXPECT_EQ(move.fake.slimProto().helos().size(), 1u) << "no way back to the first server";
    // Under the other server's row now, and no longer among the groups of
    // the current server, whose current player is still Kitchen.
    size_t otherServer = trees[1].find("\"127.0.0.2. Server\"");
    ASSERT_NE(otherServer, std::string::npos) << trees[1];
    EXPECT_GT(trees[1].find("\"Den Moved. Player\""), otherServer) << trees[1];
    EXPECT_EQ(trees[1].find("\"Den. Player\""), std::string::npos) << trees[1];
    EXPECT_LT(trees[1].find("\"Kitchen. Current player:\""), otherServer) << trees[1];
}

// Nothing takes players on the other server's host: the user is told, and
// the player is back with its server, listed there as before. Back, it is
// renamed there, for the script to wait for by the name its row shows.
TEST(HovraProgramTest, AMoveOfTheOwnPlayerThatCannotConnectIsToldAndThePlayerStays) {
    ScopedDisplay none(nullptr);
    OwnPlayerMove move(false);
    ASSERT_TRUE(move.started());
    auto trees = move.run("waitshown \"Player Not Moved\"\ntree\ntap \"OK\"\nwaitgone \"Player Not Moved\"\n"
                          "waitshown \"Den Back\"\ntree\n",
                          [&](Program& program) {
                              FakeMusicServer& fake = move.fake;
                              EXPECT_TRUE(fake.waitFor([&] {
                                  return fake.slimProto().helos().size() == 2 &&
                                         fake.playerModel().player(OwnPlayerMove::kPlayerID);
                              })) << program.log();
                              fake.playerModel().changePlayer(OwnPlayerMove::kPlayerID,
                                                              [](FakePlayer& player) { player.name = "Den Back"; });
                          });
    ASSERT_EQ(trees.size(), 3u);
    EXPECT_NE(trees[1].find("could not connect to 127.0.0.2 and stays with vm."), std::string::npos) << trees[1];
    size_t otherServer = trees[2].find("\"127.0.0.2. Server\"");
    ASSERT_NE(otherServer, std::string::npos) << trees[2];
    EXPECT_LT(trees[2].find("\"Den Back\""), otherServer) << trees[2];
}

// The panel's players and playlist buttons open their popovers beside
// them, never over them, each with its arrow: a tap on the playlist button
// while the players popover is open reaches the panel and switches to the
// playlist, and a second tap on the button that opened a popover closes it.
TEST(HovraProgramTest, ThePanelsPlayersAndPlaylistButtonsToggleTheirPopovers) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    ASSERT_TRUE(startWithKitchenPlaying(fake));
    std::string data = dataDirectory();
    std::string players = data + "/players.png";
    std::string script = writeScript(
        data, "tap \"Thank You!\"\nwaitshown \"Skip Help\"\ntap \"Skip Help\"\nwaitgone \"Skip Help\"\nwaitshown \"1 of 3\"\n"
              "tap \"MultiPlayer Control\"\n" + std::string(kPastTheTutorial) +
              "waitshown \"Kitchen. Current player:\"\nwait 1\ntree\nsnapshot " + players + "\n"
              "tap \"Current Playlist\"\nwaitgone \"Kitchen. Current player:\"\nwait 1\ntree\n"
              "tap \"Current Playlist\"\nwait 1\ntree\n"
              "tap \"MultiPlayer Control\"\nwaitshown \"Kitchen. Current player:\"\nwait 1\n"
              "tap \"MultiPlayer Control\"\nwait 1\ntree\nquit\n");
    Program program(fake, {"--data", data, "--script", script});
    EXPECT_EQ(program.wait(), 0);
    auto trees = printedTrees(program.readToEnd());
    EXPECT_EQ(program.log().find("script line"), std::string::npos) << program.log();
    ASSERT_EQ(trees.size(), 4u) << program.log();
    // Open: beside its button, below the window's header, pointing at it.
    for (auto [tree, button] : {std::pair{0, "MultiPlayer Control"}, std::pair{1, "Current Playlist"}}) {
        SCOPED_TRACE(button);
        auto popover = popoverFrame(trees[tree]);
        auto anchor = windowFrame(trees[tree], button);
        ASSERT_TRUE(popover && anchor) << trees[tree];
        const auto& [x, y, width, height] = *popover;
        const auto& [ax, ay, aw, ah] = *anchor;
        EXPECT_TRUE(x + width <= ax || ax + aw <= x || y + height <= ay || ay + ah <= y)
            << "the popover covers its button\n" << trees[tree];
        EXPECT_GE(y, 44);
        EXPECT_NE(trees[tree].find("PopoverArrowView"), std::string::npos) << trees[tree];
    }
    // As drawn: the players button shows beside the dark popover, whose arrow
    // runs down from its edge to the button's middle.
    auto shot = Image::imageWithContentsOfFile(players);
    auto popover = popoverFrame(trees[0]);
    auto button = windowFrame(trees[0], "MultiPlayer Control");
    ASSERT_TRUE(shot && popover && button);
    auto brightness = [&](double x, double y) {
        auto [red, green, blue] = pixelAt(*shot, x, y);
        return (red + green + blue) / 3;
    };
    const double middle = (*button)[0] + (*button)[2] / 2;
    EXPECT_LT(brightness(middle, (*popover)[1] + (*popover)[3] + 3), 80) << "no arrow below the popover";
    EXPECT_GT(brightness((*button)[0] + 2, (*button)[1] + 2), 180) << "the button lies under the popover";
    EXPECT_EQ(trees[1].find("Kitchen. Current player:"), std::string::npos) << trees[1];
    EXPECT_NE(trees[1].find("Study in E"), std::string::npos) << trees[1];
    // Closed again by the same button.
    for (int closed : {2, 3}) EXPECT_EQ(trees[closed].find("PopoverDismissCatcher"), std::string::npos) << trees[closed];
}

// The layout as the issue tells it: an album's tracks open beside its
// cover, more of them than the window shows; Players, the arrow on Kitchen
// and a click on its "Squeezebox Name" field, then Escape and the popover
// closed. The track list keeps its place beside the cover throughout; the
// popover's bar draws its title clear of the back button, which says
// "Back"; the window has no status bar, so the tab container fills it, and
// the list scrolled to its end and the panel below the menu column are
// drawn down to its bottom edge.
TEST(HovraProgramTest, AFieldInAPopoverLeavesTheTrackListInPlaceAndTheScreensFillTheWindow) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    FakeLibraryContent content = FakeLibraryContent::captured();
    content.addCovers();
    std::erase_if(content.tracks, [](const FakeTrack& track) { return track.albumId == 2; });
    for (int n = 1; n <= 16; ++n)
        content.tracks.push_back({99 + n, "Study " + std::to_string(n), 2, n, 60,
                                  "file:///srv/media/music/study" + std::to_string(n) + ".flac", "flc"});
    fake.library().setContent(content);
    ASSERT_TRUE(startWithRecordedMenus(fake));
    std::string data = dataDirectory();
    std::string editing = data + "/editing.png", closed = data + "/closed.png";
    std::string script = writeScript(
        data, std::string(kToTheHomeMenu) + "tap \"Random Albums\"\nwaitshown \"Sine Studies\"\ntap \"Sine Studies\"\n"
                  "waitshown \"Study 1\"\n" + kPastTheTutorial + "tree\n"
                  "tap \"MultiPlayer Control\"\n" + kPastTheTutorial + "waitshown \"Kitchen. Current player:\"\n"
                  "tap \"Kitchen. Current player:\" > \"More Info\"\nwaitshown \"Squeezebox Name\"\n"
                  "tap \"Squeezebox Name. Kitchen\" > \"Kitchen\"\nwait 0.5\ntree\nsnapshot " + editing + "\n"
                  "escape\nwait 0.5\ntree\ntap \"PopoverDismiss\"\nwaitgone \"Squeezebox Name\"\n"
                  "scroll 300\nwait 0.5\ntree\nsnapshot " + closed + "\nquit\n");
    Program program(fake, {"--data", data, "--script", script});
    // Its trees are more than a pipe holds: the log is read while it runs.
    ASSERT_TRUE(program.endsWithin(kPatientWait)) << program.log();
    auto trees = printedTrees(program.log());
    EXPECT_EQ(program.log().find("script line"), std::string::npos) << program.log();
    ASSERT_EQ(trees.size(), 4u) << program.log();

    // The track list beside its cover column, as it was before the click.
    auto tracks = [&](size_t tree) { return windowFrameOfLine(trees[tree], "BVTableView tag=1 ("); };
    ASSERT_TRUE(tracks(0)) << trees[0];
    EXPECT_EQ((*tracks(0))[0], 240 + 162) << trees[0];
    for (size_t tree : {1, 2, 3}) EXPECT_EQ(tracks(tree), tracks(0)) << trees[tree];

    // The popover's bar: "Back", and the title beside it.
    size_t catcher = trees[1].find("  PopoverDismissCatcher");
    ASSERT_NE(catcher, std::string::npos) << trees[1];
    const std::string popover = trees[1].substr(catcher);
    auto back = windowFrame(popover, "Back");
    auto title = windowFrameOfLine(popover, "Label \"Kitchen\" (");
    ASSERT_TRUE(back && title) << trees[1];
    EXPECT_GE((*title)[0], (*back)[0] + (*back)[2]) << trees[1];
    auto shot = Image::imageWithContentsOfFile(editing);
    ASSERT_TRUE(shot);
    // The bar's black between them: no text runs from the button into the title.
    double between = ((*back)[0] + (*back)[2] + (*title)[0]) / 2;
    auto [red, green, blue] = pixelAt(*shot, between, (*title)[1] + (*title)[3] / 2);
    EXPECT_LT(red + green + blue, 3 * 100) << between;

    // The window filled: the container and the track list reach its bottom.
    EXPECT_NE(trees[3].find("\n  View (0 0 1024 768)"), std::string::npos) << trees[3];
    EXPECT_EQ((*tracks(3))[1] + (*tracks(3))[3], 768) << trees[3];
    // Drawn down to it: the list, scrolled to its end, shows its last row on
    // the window's last line of pixels in the colour the tree gives the row;
    // the panel below the menu column shows its own just above its border.
    size_t lastRow = trees[3].find("\"Study 16\" (");
    ASSERT_NE(lastRow, std::string::npos) << trees[3];
    std::array<int, 3> rowColour{};
    ASSERT_EQ(std::sscanf(trees[3].c_str() + trees[3].find(" bg ", lastRow), " bg %d,%d,%d", &rowColour[0],
                          &rowColour[1], &rowColour[2]),
              3);
    shot = Image::imageWithContentsOfFile(closed);
    ASSERT_TRUE(shot);
    struct Edge {
        double x, y;
        std::array<int, 3> colour;
    };
    const Edge edges[] = {{600, 767, rowColour}, {120, 766, {229, 238, 248}}};
    for (const Edge& edge : edges) {
        std::array<int, 3> shown = pixelAt(*shot, edge.x, edge.y);
        for (size_t channel = 0; channel < 3; ++channel) EXPECT_NEAR(shown[channel], edge.colour[channel], 3) << edge.x;
    }
}

// The library browsed down to its tracks and played from any level: an
// album's cover opens its tracks under a content header, the cover and its
// songs' total beside them, and a tap plays the album from that track; an
// artist's songs come in one section per album, each beside its own cover;
// a saved playlist plays from its tapped track. A play shows the screen
// saver, which its Done closes.
TEST(HovraProgramTest, TrackListsOfAnAlbumAnArtistAndAPlaylistPlayFromTheTappedTrack) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    ASSERT_TRUE(startWithCoveredLibrary(fake));
    std::string data = dataDirectory();
    std::string songs = data + "/songs.png";
    std::string script = writeScript(
        data, std::string(kToTheHomeMenu) +
                  "tap \"Albums\"\nwaitshown \"Sine Studies, by Peer Tone Ensemble\"\n" + kPastTheTutorial +
                  "tap \"Sine Studies, by Peer Tone Ensemble\"\nwaitshown \"Study in C\"\nwaitshown \"2019\"\n" +
                  kPastTheTutorial + "tree\n"
                  "tap \"Study in C\"\nwaitfor \"Kitchen: mode play\"\ntap \"Screen Saver Pages\"\ntap \"Done\"\nwaitgone \"Screen Saver\"\n"
                  "tap \"Artists\"\nwaitgone \"Loading...\"\nwaitshown \"Noise Collective\"\ntap \"Peer Tone Ensemble\"\nwaitshown \"All Songs\"\n"
                  "tap \"All Songs\"\nwaitshown \"Mid Square\"\nwait 2\ntree\nsnapshot " + songs + "\n"
                  "tap \"Playlists\"\nwaitshown \"Evening\"\ntap \"Evening\"\nwaitshown \"Study in E\"\n"
                  "tap \"Study in E\"\n");
    Program program(fake, {"--data", data, "--script", script});
    endOnceTheFakeHas(program, fake, 2, [&] {
        return timesSent(fake, FakePlayer::kitchen().id, "playlistcontrol cmd:load playlist_id:9 play_index:2") > 0;
    });
    const std::string& log = program.readToEnd();
    EXPECT_EQ(log.find("script line"), std::string::npos) << log;
    auto trees = printedTrees(log);
    ASSERT_EQ(trees.size(), 2u) << log;
    // Under the cover its songs' total; over the tracks the album, artist and year.
    EXPECT_NE(trees[0].find("Label tag=-4 \"3 Songs - 0:45\""), std::string::npos) << trees[0];
    size_t tracks = trees[0].find("BVTableView tag=1");
    std::string header = trees[0].substr(tracks, trees[0].find("TableViewCell", tracks) - tracks);
    for (const char* shown : {"Label tag=-1 \"Sine Studies\"", "Label tag=-2 \"Peer Tone Ensemble\"",
                              "Label tag=-6 \"2019\""})
        EXPECT_NE(header.find(shown), std::string::npos) << shown << "\n" << trees[0];

    std::vector<std::string> sent = commandsSentFor(fake, FakePlayer::kitchen().id);
    auto sentOnce = [&](const std::string& words) { return std::count(sent.begin(), sent.end(), words) == 1; };
    EXPECT_TRUE(sentOnce("playlistcontrol cmd:load album_id:2 play_index:1")) << ::testing::PrintToString(sent);
    EXPECT_TRUE(sentOnce("playlistcontrol cmd:load playlist_id:9 play_index:2")) << ::testing::PrintToString(sent);
    std::optional<FakePlayer> kitchen = fake.playerModel().player(FakePlayer::kitchen().id);
    ASSERT_TRUE(kitchen);
    EXPECT_EQ(kitchen->mode, "play");
    ASSERT_EQ(kitchen->playlist.count(), 3u);
    EXPECT_EQ(kitchen->playlist.objectAtIndex(size_t(kitchen->index))["title"], Value("Study in E"));

    // The artist's songs: a section per album, each cover level with the
    // first of its album's tracks, in the album's colour.
    auto shot = Image::imageWithContentsOfFile(songs);
    ASSERT_TRUE(shot);
    const std::pair<int, const char*> firstTracks[] = {{2, "Study in A"}, {3, "Low Square"}};
    for (const auto& [album, firstTrack] : firstTracks) {
        auto track = windowFrame(trees[1], firstTrack);
        ASSERT_TRUE(track) << firstTrack << "\n" << trees[1];
        // The cover column's 162 points at the left of the content pane.
        double coverX = 240 + 6 + 75, coverY = (*track)[1] + 40;
        FakeImages::Color expected = FakeImages::colorOf(FakeLibraryContent::coverIdOf(album));
        std::array<int, 3> shown = pixelAt(*shot, coverX, coverY);
        for (size_t channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(shown[channel], expected[channel], 3) << firstTrack << " channel " << channel;
    }
}

// The general settings opened with --tab, driven by a script: playback
// switched off and on again is the device's player leaving the server's
// player side and greeting it again; the server typed in, configured with
// a wake address and the port of a socket the test holds, and left wakes
// it and stores them for the next start.
TEST(HovraProgramTest, TheGeneralSettingsLeaveAndRejoinAsAPlayerAndWakeAConfiguredServer) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    ASSERT_TRUE(fake.start());
    fake.playerModel().addPlayer(FakePlayer::kitchen());
    FakeWakeListener wake("127.0.0.1", 0);
    ASSERT_NE(wake.port(), 0);
    std::string data = dataDirectory();
    std::string server = fake.baseURL();
    std::string script = writeScript(
        data, "tap \"Thank You!\"\nwaitshown \"Skip Help\"\ntap \"Skip Help\"\nwaitgone \"Skip Help\"\nwaitshown \"Enable Playback\"\n"
              "switch \"Enable Playback\" off\nwait 2\nswitch \"Enable Playback\" on\n"
              "tap \"add new Server\"\ntype \"" + server + "\"\nreturn\nwaitshown \"add new Server\"\n"
              "tap \"" + server + "\" > \"More Info\"\nwaitshown \"Use Wake-On-LAN\"\n"
              "switch \"Use Wake-On-LAN\" on\ntap \"MAC\"\nclear\ntype \"02:11:22:33:44:55\"\nreturn\n"
              "tap \"Port\"\nclear\ntype \"" + std::to_string(wake.port()) + "\"\nreturn\n"
              "tap \"Hovra Settings\"\nwaitgone \"Use Wake-On-LAN\"\n");
    {
        Program program(fake, {"--data", data, "--audio-out", "null", "--tab", "HovraSettings", "--script", script},
                        Program::Player::JoinsTheFake);
        // Left and greeted again: a second connection (the two seconds the
        // player stays away are too short to be sure to see it gone).
        ASSERT_TRUE(fake.waitFor([&] { return fake.slimProto().helos().size() == 2; })) << program.log();
        EXPECT_EQ(fake.slimProto().connections(), 2) << program.log();
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !wake.wokenMACs().empty(); }, patience())) << program.log();
        EXPECT_EQ(wake.wokenMACs().front(), "02:11:22:33:44:55");
        EXPECT_EQ(program.terminate(), 0) << program.log();
    }
    // What the next start reads: the server's wake address and port among the stored configurations.
    Value stored = storedUnder(data, "serverconfigs");
    ASSERT_TRUE(stored.isArray());
    bool found = false;
    for (const Value& config : stored.items()) {
        if (config["WOLPort"].intValue() != wake.port()) continue;
        found = true;
        // Stored in the link layer's form: lower case, parts without leading zeros.
        EXPECT_EQ(config["WOLMAC"].stringValue(), "2:11:22:33:44:55");
    }
    EXPECT_TRUE(found) << stored.description();

    // The next start shows them again, as typed.
    std::string again = writeScript(data, "waitshown \"Party Mode\"\nscroll 200\nwaitshown \"" + server + "\"\ntap \"" + server + "\" > \"More Info\"\n"
                                          "waitshown \"Use Wake-On-LAN\"\ntree\nquit\n");
    Program second(fake, {"--data", data, "--audio-out", "null", "--tab", "HovraSettings",
                    "--script", again});
    EXPECT_EQ(second.wait(), 0);
    auto trees = printedTrees(second.readToEnd());
    ASSERT_EQ(trees.size(), 1u) << second.log();
    for (const std::string& shown :
         std::vector<std::string>{"Switch \"Use Wake-On-LAN\" (237 212 94 27) says \"1\"",
                                  "ASCIICapable return=Done autocorrection=No capitalization=None border=RoundedRect says "
                                  "\"02:11:22:33:44:55\"",
                                  "NumberPad return=Done autocorrection=No capitalization=None border=RoundedRect says \"" +
                                      std::to_string(wake.port()) + "\""})
        EXPECT_NE(trees[0].find(shown), std::string::npos) << shown << "\n" << trees[0];
}

// The window unmapped by another client through the X server (as a window
// manager minimising it does) puts the program away: its streams close at
// the server, at the latest once its background time (here 2 s) has run
// out on what it still loaded. Mapped again it comes back: the streams
// reconnect and the artists are asked for again.
TEST(HovraProgramTest, TheWindowPutAwayClosesTheStreamsAndShownAgainReconnectsAndAsksForTheArtists) {
    ProgramDisplay screen;
    ASSERT_TRUE(screen.isReady());
    FakeMusicServer fake;
    fake.library().activate();
    ASSERT_TRUE(startWithFivePlayers(fake));
    setenv("HOVRA_BACKGROUND_TIME", "2", 1);
    Program program(fake, {"--data", dataDirectory()});
    unsetenv("HOVRA_BACKGROUND_TIME");
    unsigned long window = screen.programWindow();
    ASSERT_NE(window, 0u) << program.log();
    ASSERT_TRUE(program.waitForLine("Connected: ")) << program.log();

    screen.x.unmapWindow(window);
    screen.x.sync();
    ASSERT_TRUE(program.waitForLine("suspend App")) << program.log();
    ASSERT_TRUE(fake.waitFor([&] { return !fake.hasStream(); })) << program.log();
    size_t artistPages = fake.library().pages("artists").size();
    screen.x.mapWindow(window);
    screen.x.sync();
    ASSERT_TRUE(program.waitForTimes("wake App", 2)) << program.log();
    EXPECT_TRUE(fake.waitForStream()) << program.log();
    EXPECT_TRUE(fake.waitFor([&] { return fake.library().pages("artists").size() > artistPages; }))
        << program.log();
    EXPECT_EQ(program.terminate(), 0);
}

// The script's `background` puts the program away as the desktop does: at
// once, or once what it still loads has had its background time (here 2 s),
// it sleeps and its streams close at the server; `foreground` brings it
// back: they reconnect and the artists are asked for again.
TEST(HovraProgramTest, TheScriptsBackgroundClosesTheStreamsAndForegroundReconnectsAndAsksForTheArtists) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    fake.library().activate();
    ASSERT_TRUE(startWithFivePlayers(fake));
    std::string data = dataDirectory();
    std::string script = writeScript(data, "waitfor \"Connected: \"\nbackground\nwaitfor \"Sleep now, bg time\"\n"
                                           "wait 3\nforeground\n");
    setenv("HOVRA_BACKGROUND_TIME", "2", 1);
    Program program(fake, {"--data", data, "--script", script});
    unsetenv("HOVRA_BACKGROUND_TIME");
    ASSERT_TRUE(program.waitForLine("Sleep now, bg time")) << program.log();
    ASSERT_TRUE(fake.waitFor([&] { return !fake.hasStream(); })) << program.log();
    size_t artistPages = fake.library().pages("artists").size();
    EXPECT_TRUE(fake.waitForStream()) << program.log();
    EXPECT_TRUE(fake.waitFor([&] { return fake.library().pages("artists").size() > artistPages; }))
        << program.log();
    EXPECT_EQ(program.terminate(), 0) << program.log();
    EXPECT_EQ(program.log().find("script line"), std::string::npos) << program.log();
}

// Ctrl-Z: the program stores its data again and closes its streams before
// it stops, also while a list it loads would otherwise keep the current
// server (a stopped process has no background time); continued, it
// connects again.
TEST(HovraProgramTest, SigtstpStoresTheDataClosesTheStreamsAndStopsTheProcessAndSigcontReconnects) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    ASSERT_TRUE(startWithFivePlayers(fake));
    std::string data = dataDirectory();
    Program program(fake, {"--data", data});
    ASSERT_TRUE(fake.waitForStream()) << program.log();
    ASSERT_TRUE(program.waitForLine("Connected: ")) << program.log();
    // The string table goes: the stop writes it anew.
    std::string stringTable = data + "/Documents/HVCacheDict";
    std::filesystem::remove(stringTable);

    program.signal(SIGTSTP);
    ASSERT_TRUE(program.stopsWithin(kPatientWait)) << program.log();
    EXPECT_TRUE(std::filesystem::exists(stringTable));
    EXPECT_TRUE(fake.waitFor([&] { return !fake.hasStream(); })) << program.log();
    program.signal(SIGCONT);
    EXPECT_TRUE(fake.waitForStream()) << program.log();
    EXPECT_EQ(program.terminate(), 0);
}

// The login manager says the computer goes to sleep (or woke), as it does
// on the system bus, until the program's log holds the line that many
// times: the program may not be listening yet at the first.
bool announceSleep(Program& program, FakeLoginManager& loginManager, bool asleep, const std::string& heard,
                   size_t times) {
    for (auto deadline = std::chrono::steady_clock::now() + kPatientWait; std::chrono::steady_clock::now() < deadline;) {
        if (!loginManager.announceSleep(asleep)) return false;
        if (program.waitForTimes(heard, times, std::chrono::seconds(1))) return true;
    }
    return false;
}

// The computer's sleep, which the login manager announces on the system
// bus, puts the program away as the background does: once the start's
// lists have loaded it sleeps at once, its streams closed at the server.
// The wake brings it back and reconnects at once.
TEST(HovraProgramTest, TheComputersSleepClosesTheStreamsAndItsWakeReconnects) {
    ScopedDisplay none(nullptr);
    PrivateSessionBus systemBus("DBUS_SYSTEM_BUS_ADDRESS");
    FakeLoginManager loginManager(systemBus.address());
    ASSERT_TRUE(loginManager.isServing());
    FakeMusicServer fake;
    ASSERT_TRUE(startWithFivePlayers(fake));
    Program program(fake, {"--data", dataDirectory()});
    ASSERT_TRUE(program.waitForLine("endBackgroundTask: ")) << program.log();
    ASSERT_TRUE(fake.hasStream());

    ASSERT_TRUE(announceSleep(program, loginManager, true, "should Sleep now", 1)) << program.log();
    EXPECT_TRUE(fake.waitFor([&] { return !fake.hasStream(); })) << program.log();
    ASSERT_TRUE(announceSleep(program, loginManager, false, "wake App", 2)) << program.log();
    EXPECT_TRUE(fake.waitForStream()) << program.log();
    EXPECT_EQ(program.terminate(), 0);
}

// Says on the session bus that the screen saver is active (the session
// locked) or not, as the desktop does, until the program's log holds the
// line that many times: the program may not be listening yet at the first.
bool sayScreenSaverActive(Program& program, bool active, const std::string& heard, size_t times) {
    std::string emit = "gdbus emit --session --object-path /org/freedesktop/ScreenSaver --signal "
                       "org.freedesktop.ScreenSaver.ActiveChanged " + std::string(active ? "true" : "false");
    for (auto deadline = std::chrono::steady_clock::now() + kPatientWait; std::chrono::steady_clock::now() < deadline;) {
        if (std::system(emit.c_str()) != 0) return false;
        if (program.waitForTimes(heard, times, std::chrono::seconds(1))) return true;
    }
    return false;
}

// A display and a session bus on which the desktop says the session is
// locked, and a server of five players for the program to join.
struct LockableSession {
    bool isReady() { return screen.isReady() && bus.isRunning() && startWithFivePlayers(fake); }
    ProgramDisplay screen;
    PrivateSessionBus bus;
    FakeMusicServer fake;
};

// The session locked (the screen saver's ActiveChanged on the session bus)
// makes the program inactive but keeps it in the foreground: with nothing
// loading it suspends once and sleeps at once, and does not store its data
// as the background would; unlocked, it wakes again. The start's lists load
// as a running task (its keep-alive), and a lock while one runs suspends
// once more when it ends (the next case): the lock waits for their end.
TEST(HovraProgramTest, ALockedSessionMakesTheProgramInactiveOnly) {
    LockableSession session;
    ASSERT_TRUE(session.isReady());
    FakeMusicServer& fake = session.fake;
    std::string data = dataDirectory();
    Program program(fake, {"--data", data});
    ASSERT_NE(session.screen.programWindow(), 0u) << program.log();
    ASSERT_TRUE(program.waitForLine("endBackgroundTask: ")) << program.log();
    std::string stringTable = data + "/Documents/HVCacheDict";
    std::filesystem::remove(stringTable);
    ASSERT_TRUE(sayScreenSaverActive(program, true, "should Sleep now", 1)) << program.log();
    EXPECT_TRUE(fake.waitFor([&] { return !fake.hasStream(); })) << program.log();
    ASSERT_TRUE(sayScreenSaverActive(program, false, "wake App", 2)) << program.log();
    EXPECT_TRUE(fake.waitForStream()) << program.log();
    EXPECT_FALSE(std::filesystem::exists(stringTable));
    EXPECT_EQ(program.terminate(), 0);
    std::string log = program.log();
    EXPECT_EQ(log.find("suspend App", log.find("suspend App") + 1), std::string::npos) << log;
}

// A lock while the start's artists still load (their reply held at the
// server) keeps the current server's stream for them; once they have come
// the program suspends again and sleeps, its stream closed at the server.
TEST(HovraProgramTest, ALockWhileTheStartsListsLoadSuspendsAgainAndSleepsOnceTheyEnd) {
    LockableSession session;
    ASSERT_TRUE(session.isReady());
    FakeMusicServer& fake = session.fake;
    fake.holdCommands({"artists"});
    Program program(fake, {"--data", dataDirectory()});
    ASSERT_NE(session.screen.programWindow(), 0u) << program.log();
    ASSERT_TRUE(fake.waitFor([&] { return fake.heldCount() > 0; })) << program.log();
    ASSERT_TRUE(program.waitForLine("Background Task started: ")) << program.log();

    ASSERT_TRUE(sayScreenSaverActive(program, true, "running Background Tasks", 1)) << program.log();
    EXPECT_TRUE(fake.hasStream()) << program.log();
    // What the lists ask for from here on is answered as it comes.
    ASSERT_TRUE(waitUntil([&] {
        while (fake.releaseHeld(FakeMusicServer::Held::Oldest)) {
        }
        return program.waitForLine("should Sleep now", std::chrono::milliseconds(100));
    })) << program.log();
    EXPECT_TRUE(program.waitForTimes("suspend App", 2)) << program.log();
    EXPECT_TRUE(fake.waitFor([&] { return !fake.hasStream(); })) << program.log();
    ASSERT_TRUE(sayScreenSaverActive(program, false, "wake App", 2)) << program.log();
    EXPECT_TRUE(fake.waitForStream()) << program.log();
    EXPECT_EQ(program.terminate(), 0);
}

// The line of a printed tree that starts with the text after its indentation; empty when none.
std::string treeLine(const std::string& tree, const std::string& start) {
    std::istringstream lines(tree);
    for (std::string line; std::getline(lines, line);) {
        if (line.find_first_not_of(' ') != std::string::npos && line.compare(line.find_first_not_of(' '), start.size(), start) == 0)
            return line;
    }
    return "";
}

// The first start's splash goes with "Thank You!" and the launch's main
// tutorial with Skip Help; the Help tab welcomes with the version and the
// commit and offers the tutorials. The main-screen tutorial
// started there pages on with Next to its last page, where Next hides and
// Exit closes it.
TEST(HovraProgramTest, TheHelpTabWelcomesAndItsMainScreenTutorialPagesToItsExit) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    ASSERT_TRUE(startWithFivePlayers(fake));
    std::string data = dataDirectory();
    // The Help tab stays open when the server's menu rebuilds the tabs.
    std::string commands = "tap \"Thank You!\"\nwaitshown \"Skip Help\"\ntap \"Skip Help\"\nwaitgone \"Skip Help\"\n"
                           "waitshown \"Artists\"\nwaitshown \"Main Screen\"\ntree\n"
                           "tap \"Main Screen\"\nwaitshown \"Skip Help\"\nwait 2\n";
    // The tutorial's Next, not the now-playing panel's under the sheet.
    for (int page = 1; page <= 8; ++page) commands += "tap \"Next\"\nwait 0.5\n";
    commands += "tree\ntap \"Exit\"\nwaitgone \"ModalBackdrop\"\ntree\nquit\n";
    Program program(fake, {"--data", data, "--tab", "HovraHelp", "--script",
                     writeScript(data, commands)});
    EXPECT_EQ(program.wait(), 0);
    auto trees = printedTrees(program.readToEnd());
    ASSERT_EQ(trees.size(), 3u) << program.log();

    // The commit built from, where the build has git's history.
    std::string version = std::string("1.0") + (*kHovraBuildNumber ? std::string(" r") + kHovraBuildNumber : "");
    EXPECT_NE(treeLine(trees[0], "Label \"Welcome to Hovra for iPad " + version + "!\" ("), "") << trees[0];
    for (const char* tutorial : {"Main Screen", "Context Menus", "Play Modes", "Players", "Now Playing"})
        EXPECT_NE(treeLine(trees[0], "Button \"" + std::string(tutorial) + "\""), "") << tutorial << trees[0];

    EXPECT_NE(trees[1].find("Global Search\\n\\nIf the button is 'on'"), std::string::npos) << trees[1];
    EXPECT_NE(treeLine(trees[1], "Button \"Exit\""), "") << trees[1];
    std::string next = treeLine(trees[1].substr(trees[1].find("ModalBackdrop")), "Button \"Next\"");
    EXPECT_TRUE(next.find("alpha=0") != std::string::npos || next.find("hidden") != std::string::npos) << next;

    EXPECT_EQ(trees[2].find("ModalBackdrop"), std::string::npos) << trees[2];
}

// The tree shows a popover holding every entry.
void expectPopoverHolding(const std::string& tree, const std::vector<std::string>& entries) {
    size_t catcher = tree.find("PopoverDismissCatcher");
    ASSERT_NE(catcher, std::string::npos) << tree;
    for (const std::string& entry : entries) EXPECT_NE(tree.find(entry, catcher), std::string::npos) << entry << "\n" << tree;
}

// Past the first start's splash and help, the script's steps run; the last
// tree they print must show a link menu holding every entry. The steps wait
// for its last row: the popover takes its full height a turn after it shows,
// which the scenarios' quicker animations no longer cover. `meanwhile`
// runs once the program has started. Returns the log.
std::string linkMenuShown(FakeMusicServer& fake, const std::string& data, const std::string& steps,
                          const std::vector<std::string>& entries,
                          const std::function<void(Program&)>& meanwhile = [](Program&) {}) {
    std::string script = writeScript(data, kToTheHomeMenu + steps);
    Program program(fake, {"--data", data, "--script", script});
    meanwhile(program);
    EXPECT_EQ(program.wait(), 0);
    std::string log = program.readToEnd();
    EXPECT_EQ(log.find("script line"), std::string::npos) << log;
    auto trees = printedTrees(log);
    size_t printed = 0;
    for (size_t at = steps.find("tree\n"); at != std::string::npos; at = steps.find("tree\n", at + 1)) ++printed;
    EXPECT_EQ(trees.size(), printed) << log;
    auto shown = std::find_if(trees.rbegin(), trees.rend(),
                              [](const std::string& tree) { return tree.find("PopoverDismissCatcher") != std::string::npos; });
    expectPopoverHolding(shown == trees.rend() ? "" : *shown, entries);
    return log;
}

// For a script that ends on a link menu's entry: the program is ended once
// the script has printed its trees and the current player has been told the
// entry's command.
std::function<void(Program&)> endOnceSent(FakeMusicServer& fake, size_t trees, const std::string& command) {
    return [&fake, trees, command](Program& program) {
        EXPECT_TRUE(program.waitForTimes("Window (", trees)) << program.log();
        EXPECT_TRUE(fake.waitFor([&] { return timesSent(fake, FakePlayer::kitchen().id, command) > 0; })) << program.log();
        program.signal(SIGTERM);
    };
}

// A music link handed from outside shows its link menu, sized to its rows;
// its Play and its Add to end tell the current player and close the menu,
// as every context menu's do.
TEST(HovraProgramTest, AnOpenedMusicLinksMenuFitsItsRowsAndClosesOnPlayOrAddToEnd) {
    ScopedDisplay none(nullptr);
    const std::string link = "http://127.0.0.1:9/radio/live.mp3";
    const std::pair<std::string, std::string> choices[] = {{"Play", "playlist load " + link + " fadeInSecs:1"},
                                                           {"Add to end", "playlist add " + link}};
    for (const auto& [entry, command] : choices) {
        SCOPED_TRACE(entry);
        FakeMusicServer fake;
        ASSERT_TRUE(startWithRecordedMenus(fake));
        std::string log = linkMenuShown(fake, dataDirectory(),
                                        "open \"hovra://" + link + "\"\nwaitshown \"Save to Favorites\"\ntree\ntap \"" +
                                            entry + "\"\nwaitgone \"Save to Favorites\"\ntree\n",
                                        {"Tune In URL", link, "Play", "Play next", "Add to end", "Save to Favorites"},
                                        endOnceSent(fake, 2, command));
        EXPECT_EQ(timesSent(fake, FakePlayer::kitchen().id, command), 1) << log;
        auto trees = printedTrees(log);
        ASSERT_EQ(trees.size(), 2u) << log;
        std::optional<std::array<double, 4>> popover = popoverFrame(trees[0]);
        std::optional<std::array<double, 4>> last = windowFrame(trees[0], "Save to Favorites");
        ASSERT_TRUE(popover && last) << trees[0];
        EXPECT_LT((*popover)[1] + (*popover)[3] - ((*last)[1] + (*last)[3]), 60) << "room below the last row\n" << trees[0];
        EXPECT_EQ(trees[1].find("PopoverDismissCatcher"), std::string::npos) << "the menu stays open\n" << trees[1];
    }
}

// A link found on the clipboard as the program wakes is probed; confirmed as
// music, its menu offers to clear the clipboard.
TEST(HovraProgramTest, AClipboardLinkConfirmedAsMusicOnWakingShowsItsMenu) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    ASSERT_TRUE(startWithRecordedMenus(fake));
    FakeWebServices web;
    ASSERT_TRUE(web.start());
    web.silence("/live");
    std::string data = dataDirectory();
    std::ofstream(data + "/pasteboard.txt") << "listen: " << web.url("/live");
    // The probe's answer comes once the splash and help have gone, as it
    // would from a server farther away than loopback.
    linkMenuShown(fake, data, "tree\nwaitshown \"Clear Clipboard\"\ntree\nquit\n",
                  {"Clipboard", web.url("/live"), "Play", "Save to Favorites", "Clear Clipboard"}, [&](Program& program) {
                      ASSERT_TRUE(program.waitForLine("Window (")) << program.log();
                      ASSERT_TRUE(web.server().waitForRequest([](const FakeHttpRequest& request) {
                          return request.path == "/live";
                      })) << program.log();
                      FakeProbeAnswer stream;
                      stream.contentType = "audio/mpeg";
                      EXPECT_EQ(web.answerHeld("/live", stream), 1u);
                  });
    EXPECT_EQ(web.requestsFor("/live").size(), 1u);
    web.stop();
}

// Extras -> Web Browser: a typed loopback address loads in the page, its
// ".mp3" link is not loaded but offered in the link menu over the page, and
// Play has the server load the link.
TEST(HovraProgramTest, TheWebBrowsersMusicLinkPlaysOnTheServer) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    ASSERT_TRUE(startWithRecordedMenus(fake));
    FakeWebServices web;
    ASSERT_TRUE(web.start());
    web.page("/music.html", "<html><head><title>Music</title></head><body><a href=\"/song.mp3\">Song</a></body></html>");
    std::string address = web.url("/music.html").substr(std::string("http://").size());
    std::string log = linkMenuShown(fake, dataDirectory(),
                                    "tap \"Extras\"\nwaitshown \"Web Browser\"\ntap \"Web Browser\"\nwaitshown \"URL\"\n"
                                    "tap \"URL\"\ntype \"" + address + "\"\nreturn\nwaitshown \"Music\"\n"
                                    "web \"Song\"\nwaitshown \"Save to Favorites\"\ntree\ntap \"Play\"\n"
                                    "waitgone \"Save to Favorites\"\ntree\n",
                                    {"Play", "Play next", "Add to end", "Save to Favorites"},
                                    endOnceSent(fake, 2, "playlist load " + web.url("/song.mp3") + " fadeInSecs:1"));
    std::vector<std::string> sent = commandsSentFor(fake, FakePlayer::kitchen().id);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "playlist load " + web.url("/song.mp3") + " fadeInSecs:1"), 1) << log;
    auto trees = printedTrees(log);
    ASSERT_EQ(trees.size(), 2u) << log;
    EXPECT_EQ(trees[1].find("PopoverDismissCatcher"), std::string::npos) << "the menu stays open\n" << trees[1];
    EXPECT_TRUE(web.requestsFor("/song.mp3").empty());
    web.stop();
}

// The services' addresses the children are given while it lives.
class ScopedServiceAddresses : public ScopedEnvironment {
public:
    ScopedServiceAddresses(std::initializer_list<ServiceRole> roles, const std::string& address) {
        for (ServiceRole role : roles) set(ServiceAddresses::environmentVariable(role), address);
    }
};

// "Facebook Setup" under "Hovra Apps" logs in through the dialog over the
// window, which puts Facebook among My Apps; the playing track's "Share on
// Facebook" fills the feed dialog. A second run has the session back; an
// opened log-in address replaces its token, and "Log Out" expires that one.
TEST(HovraProgramTest, FacebookLogsInSharesTheTrackAndLogsOutInTheNextRun) {
    ScopedDisplay none(nullptr);
    FakeFacebookSite site;
    ASSERT_TRUE(site.start());
    ScopedServiceAddresses roles({ServiceRole::Facebook, ServiceRole::FacebookGraph, ServiceRole::FacebookRest,
                                  ServiceRole::FacebookLogin},
                                 site.baseAddress());
    FakeMusicServer fake;
    FakePlayer kitchen = kitchenPlayingTheSampleAlbum();
    Value gallery = Value::dictionary({{"id", "opmlappgallery"}, {"node", "home"}, {"isANode", 1}, {"weight", 85},
                                       {"text", "App Gallery"}});
    FakeMenus(fake).serveMenu({"myapps", "items"}, Value::dictionary({{"count", 0}, {"item_loop", Value::array({})}}));
    ASSERT_TRUE(startWithRecordedMenus(fake, {gallery}, kitchen));
    std::string data = dataDirectory();
    const std::string toTheSetUpPage =
        "waitshown \"Hovra Apps\"\ntap \"Hovra Apps\"\nwaitshown \"Facebook Setup\"\ntap \"Facebook Setup\"\n";
    // The list screens' tutorial has been seen: it would cover the menus.
    FileSystem::setHomeDirectory(data);
    UserDefaults::standard().reload();
    UserDefaults::standard().setObject(Value("1.0"), "ContextmenuHelp");
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    FileSystem::setHomeDirectory("");
    UserDefaults::standard().reload();
    std::string script = writeScript(
        data, std::string(kToTheHomeMenu) + "tap \"App Gallery\"\n" + toTheSetUpPage + "waitshown \"Facebook disabled\"\nsnapshot " + data +
                  "/setup.png\ntap \"Authorize\"\nwaitshown \"Log In\"\nsnapshot " + data +
                  "/login.png\nweb \"Log In\"\nwaitgone \"Log In\"\n"
                  "longpress \"Cover\" 1\nwaitshown \"Share this...\"\ntap \"Share this...\"\n"
                  "waitshown \"Share on Facebook\"\ntap \"Share on Facebook\"\nwaitshown \"Post to Your Wall\"\nsnapshot " +
                  data + "/share.png\nweb \"Share\"\nwaitgone \"Post to Your Wall\"\ntree\nquit\n");
    Program first(fake, {"--data", data, "--script", script});
    EXPECT_EQ(first.wait(), 0);
    auto trees = printedTrees(first.readToEnd());
    ASSERT_EQ(trees.size(), 1u) << first.log();
    EXPECT_EQ(trees[0].find("Post to Your Wall"), std::string::npos) << trees[0];
    EXPECT_EQ(site.lastParam("/dialog/feed", "message"), "\u266A I'm listening to Peer Tone Ensemble, Study in A from Sine Studies");
    EXPECT_EQ(site.lastParam("/dialog/feed", "access_token"), "T");
    EXPECT_NE(site.lastParam("/dialog/feed", "attachment").find("\"name\":\"Study in A\""), std::string::npos);

    script = writeScript(data, "waitshown \"Random Albums\"\ntap \"My Apps\"\nwaitshown \"Facebook\"\ntree\n"
                               "tap \"App Gallery\"\n" + toTheSetUpPage +
                                   "waitshown \"Facebook enabled\"\n"
                                   "open \"fb482915730046621://authorize#access_token=T2&expires_in=3600\"\n"
                                   "tap \"Log Out\"\n");
    Program second(fake, {"--data", data, "--script", script});
    ASSERT_TRUE(site.waitForRequestTo("/method/auth.expireSession")) << second.log();
    EXPECT_EQ(site.lastParam("/method/auth.expireSession", "access_token"), "T2");
    EXPECT_EQ(second.terminate(), 0);
    const std::string& log = second.readToEnd();
    EXPECT_EQ(log.find("script line"), std::string::npos) << log;
    EXPECT_EQ(log.find("access_token=T2"), std::string::npos) << "the token in no log line";
    trees = printedTrees(log);
    ASSERT_EQ(trees.size(), 1u) << log;
    EXPECT_NE(trees[0].find("SBCellImage \"Facebook\""), std::string::npos) << trees[0];
}

// The Twitter service and the web (the link shortener, a song's address)
// on loopback, named to the children as the services' addresses; Kitchen
// plays a radio stream, and the server's app gallery holds "Hovra Apps".
class TwitterProgramTest : public testing::Test {
protected:
    static constexpr const char* kStream = "http://radio.example/live.mp3";
    static constexpr const char* kSongTweet = "New single out now";
    // My Apps lists the server's own app beside "Twitter".
    static constexpr const char* kServersApp = "Noise Collective Radio";

    void SetUp() override {
        ASSERT_TRUE(twitter.start());
        ASSERT_TRUE(web.start());
        twitterRole.emplace(std::initializer_list<ServiceRole>{ServiceRole::Twitter}, twitter.baseAddress());
        shortenerRole.emplace(std::initializer_list<ServiceRole>{ServiceRole::Shortener}, web.baseAddress());
        web.answer("/song.mp3", {200, "audio/mpeg", 4000000, "", false});
        twitter.addStatuses(3);
        FakeTweet song;
        song.text = songTweet();
        song.urls = {web.url("/song.mp3")};
        twitter.addStatus(song);
        Value gallery = Value::dictionary({{"id", "opmlappgallery"}, {"node", "home"}, {"isANode", 1},
                                           {"weight", 85}, {"text", "App Gallery"}});
        FakeMenus(fake).serveMenu({"myapps", "items"},
                                  Value::dictionary({{"count", 1}, {"item_loop", Value::array({Value::dictionary(
                                                                                   {{"text", kServersApp}})})}}));
        ASSERT_TRUE(startWithRecordedMenus(fake, {gallery}));
        fake.playerModel().changePlayer(FakePlayer::kitchen().id, [](FakePlayer& kitchen) {
            kitchen.playlist = Value::array({Value::dictionary({{"id", 1}, {"title", "Morning Show"},
                                                                {"artist", "Loopback FM"}, {"url", kStream},
                                                                {"remote", 1}, {"duration", 0}})});
            kitchen.mode = "play";
        });
    }
    std::string songTweet() const { return std::string(kSongTweet).append(" ").append(web.url("/song.mp3")); }

    // Runs the script after the first start's splash and help.
    std::string firstStart(const std::string& steps) {
        Program program(fake, {"--data", data, "--script",
                         writeScript(data, std::string(kToTheHomeMenu) + steps)});
        EXPECT_EQ(program.wait(), 0);
        return program.readToEnd();
    }

    FakeTwitterService twitter;
    FakeWebServices web;
    FakeMusicServer fake;
    std::string data = dataDirectory();
    std::optional<ScopedServiceAddresses> twitterRole;
    std::optional<ScopedServiceAddresses> shortenerRole;
};

// "Hovra Apps" -> "Twitter Setup" -> "Authorize": the service's page in the
// log-in sheet, its button, and the PIN page ends the log-in. The next run
// is logged in from the stored token: "Twitter" among My Apps lists the
// timeline, the song's row plays on the server, and the composer's tweet
// about the playing stream is posted with its short link.
TEST_F(TwitterProgramTest, ALogInFromTheSetupPageLastsIntoTheNextRunsTimelineAndTweet) {
    std::string logIn = firstStart(
        "tap \"App Gallery\"\nwaitshown \"Hovra Apps\"\ntap \"Hovra Apps\"\nwaitshown \"Twitter Setup\"\n"
        "tap \"Twitter Setup\"\nwaitshown \"Authorize\"\ntap \"Authorize\"\nwaitshown \"Twitter Info\"\nwait 1\n"
        "web \"Authorize app\"\nwaitgone \"Twitter Info\"\nquit\n");
    EXPECT_EQ(logIn.find("script line"), std::string::npos) << logIn;
    EXPECT_EQ(twitter.requestsFor(FakeTwitterService::AccessTokenPath).size(), 1u);

    // The shell opens on the first list screen, whose tutorial comes once.
    // The composer's counter says 91 once the short link has come; the
    // proposal is the text view's text.
    Program later(fake, {"--data", data, "--script",
                   writeScript(data, std::string(kAfterTheTutorial) + "tap \"My Apps\"\nwaitshown \"" + kServersApp +
                                         "\"\ntap \"Twitter\"\nwaitfor \"Updating Music link\"\ntree\ntap \"" +
                                         songTweet() + "\"\nwaitshown \"Add to end\"\ntap \"Add to end\"\n"
                                         "waitgone \"Add to end\"\ntap \"Create New Tweet\"\nwaitshown \"91\"\n"
                                         "waitshown \"\u266A Morning Show - Loopback FM\"\ntree\n"
                                         "tap \"Tweet\"\nwaitgone \"New Tweet\"\n")});
    EXPECT_TRUE(twitter.server().waitFor([&] { return !twitter.postedStatuses().empty(); })) << later.log();
    EXPECT_EQ(later.terminate(), 0);
    std::string log = later.readToEnd();
    EXPECT_EQ(log.find("script line"), std::string::npos) << log;
    auto trees = printedTrees(log);
    ASSERT_EQ(trees.size(), 2u) << log;
    EXPECT_EQ(twitter.requestsFor(FakeTwitterService::AccessTokenPath).size(), 1u) << "no second log-in";
    for (const std::string& tree : trees) EXPECT_EQ(tree.find("AlertView"), std::string::npos) << tree;
    size_t row = trees[0].find("TableViewCell \"" + songTweet() + "\"");
    ASSERT_NE(row, std::string::npos) << trees[0];
    std::string songRow = trees[0].substr(row, trees[0].find("TableViewCell", row + 1) - row);
    EXPECT_NE(songRow.find("    ImageView (744 "), std::string::npos) << "the play icon\n" << songRow;
    std::vector<std::string> sent = commandsSentFor(fake, FakePlayer::kitchen().id);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "playlist add " + web.url("/song.mp3")), 1) << log;
    EXPECT_NE(trees[1].find("Label \"Characters left\" (420 256 100 40) says \"91\""), std::string::npos) << trees[1];
    EXPECT_EQ(twitter.postedStatuses(), std::vector<std::string>{"\u266A Morning Show - Loopback FM\nhttp://bit.ly/hovra1"});
    EXPECT_EQ(twitter.rejectedSignatures(), 0u) << twitter.lastRejection();
}

// A newcomer's road through what used to go wrong: Albums, whose stored view
// mode an older version left as something else, shows its covers laid out
// for the pane, none under the letter index; the power button speaks the
// name the server gave the player meanwhile; "Help Pages" opens the
// program's own help page in the browser, where the control's arrows go
// back from a page its link opened and forward to it again.
TEST(HovraProgramTest, AlbumsFromAStrangeStoredModeARenamedPlayersPowerAndTheHelpPages) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    FakeLibraryContent content = FakeLibraryContent::generated(40);
    content.addCovers();
    fake.library().setContent(content);
    ASSERT_TRUE(startWithRecordedMenus(fake));
    std::string data = dataDirectory();
    FileSystem::setHomeDirectory(data);
    UserDefaults::standard().reload();
    UserDefaults::standard().setObject(Value("SBCellMosaic"), "albumViewCellMode");
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    FileSystem::setHomeDirectory("");
    UserDefaults::standard().reload();
    // The first row: the titles that start with a digit.
    const FakeAlbum first = FakeLibraryContent::generatedAlbum(11);
    std::string script = writeScript(
        data, std::string(kToTheHomeMenu) + "tap \"Albums\"\nwaitshown \"" + first.title + "\"\n" + kAfterTheTutorial +
                  "tree\nwaitshown \"Turn Off Den\"\ntree\ntab HovraHelp\nwaitshown \"Help Pages\"\ntap \"Help Pages\"\n"
                  "waitgone \"Online Help\"\ntree\nweb \"Using Hovra\"\nwaitgone \"Hovra Help\"\ntap \"Previous\"\n"
                  "waitshown \"Hovra Help\"\ntree\ntap \"Next\"\nwaitgone \"Hovra Help\"\ntree\nquit\n");
    Program program(fake, {"--data", data, "--script", script});
    ASSERT_TRUE(program.waitForLine("HVImageControl")) << program.log();
    fake.playerModel().changePlayer(FakePlayer::kitchen().id, [](FakePlayer& player) { player.name = "Den"; });
    EXPECT_EQ(program.wait(), 0);
    auto trees = printedTrees(program.readToEnd());
    EXPECT_EQ(program.log().find("script line"), std::string::npos) << program.log();
    ASSERT_EQ(trees.size(), 5u) << program.log();

    // The pane is the window right of the 240-point menu column; the index
    // takes the table's last 30 points.
    const double indexLeft = 1024 - 30;
    size_t covers = 0;
    std::istringstream lines(trees[0]);
    for (std::string line; std::getline(lines, line);) {
        size_t name = line.find("HVImageControl");
        size_t open = name == std::string::npos ? name : line.find('"', name);
        if (open == std::string::npos || line.find(", by ", open) == std::string::npos) continue;
        // A row's spare covers are hidden, whatever label a reused one keeps.
        if (line.ends_with(" hidden")) continue;
        std::string label = line.substr(open + 1, line.find('"', open + 1) - open - 1);
        std::optional<std::array<double, 4>> cover = windowFrame(trees[0], label);
        ASSERT_TRUE(cover) << label;
        EXPECT_GE((*cover)[0], 240) << label;
        EXPECT_LE((*cover)[0] + (*cover)[2], indexLeft) << label << "\n" << trees[0];
        ++covers;
    }
    // The digits' row of four, then A's and B's.
    EXPECT_GE(covers, 7u) << "three rows of covers at least\n" << trees[0];

    EXPECT_NE(treeLine(trees[1], "NPUIMultiStateButton \"Power\"").find("says \"Turn Off Den\""), std::string::npos)
        << trees[1];
    EXPECT_NE(trees[2].find("title=\"Hovra Help\""), std::string::npos) << trees[2];
    EXPECT_NE(trees[3].find("help/index.html\" title=\"Hovra Help\""), std::string::npos) << trees[3];
    EXPECT_NE(trees[4].find("help/usability.html\" title=\"Using Hovra\""), std::string::npos) << trees[4];
}

// A draft abandoned with Escape is never posted: in the composer opened
// from the playing track's share menu, the test types on the proposal and
// presses Escape, which ends the typing and leaves the draft on the page;
// its "@" then adds to the draft, and only "Tweet" posts it. Twitter is
// logged in from the token an earlier run stored.
TEST(HovraProgramTest, EscapeInTheTweetComposerPostsNothingAndTweetPostsTheDraft) {
    ProgramDisplay screen;
    ASSERT_TRUE(screen.isReady());
    FakeTwitterService twitter;
    ASSERT_TRUE(twitter.start());
    ScopedServiceAddresses twitterRole({ServiceRole::Twitter}, twitter.baseAddress());
    FakeMusicServer fake;
    FakePlayer kitchen = kitchenPlayingTheSampleAlbum();
    ASSERT_TRUE(startWithRecordedMenus(fake, {}, kitchen));
    std::string data = dataDirectory();
    FileSystem::setHomeDirectory(data);
    UserDefaults::standard().reload();
    UserDefaults::standard().setObject(Value(std::string("oauth_token=") + FakeTwitterService::AccessToken +
                                             "&oauth_token_secret=" + FakeTwitterService::AccessSecret +
                                             "&user_id=12345&screen_name=hovra"),
                                       "authData");
    UserDefaults::standard().setObject(Value::boolean(true), "autoLogin");
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    FileSystem::setHomeDirectory("");
    UserDefaults::standard().reload();
    const std::string draft = "\u266A Study in A - Peer Tone Ensemble draft@";
    std::string script = writeScript(
        data, std::string(kToTheHomeMenu) + "waitshown \"1 of 3\"\nlongpress \"Cover\" 1\nwaitshown \"Share this...\"\n"
                  "tap \"Share this...\"\nwaitshown \"Share on Twitter\"\ntap \"Share on Twitter\"\n"
                  "waitshown \"New Tweet\"\ntree\nwaitshown \"" + draft + "\"\ntree\ntap \"Tweet\"\nwaitgone \"New Tweet\"\n");
    Program program(fake, {"--data", data, "--script", script});
    unsigned long window = screen.programWindow();
    ASSERT_NE(window, 0u);
    std::optional<std::array<double, 4>> at = frameInFirstTree(program, "\"@\" (");
    ASSERT_TRUE(at) << program.log();
    screen.x.pressKeys(window, {"space", "d", "r", "a", "f", "t", "Escape"});
    screen.x.clickAt(window, int((*at)[0] + (*at)[2] / 2), int((*at)[1] + (*at)[3] / 2));
    EXPECT_TRUE(twitter.server().waitFor([&] { return !twitter.postedStatuses().empty(); })) << program.log();
    EXPECT_EQ(program.terminate(), 0);
    std::string log = program.readToEnd();
    EXPECT_EQ(twitter.postedStatuses(), std::vector<std::string>{draft});
    EXPECT_EQ(log.find("script line"), std::string::npos) << log;
    auto trees = printedTrees(log);
    ASSERT_EQ(trees.size(), 2u) << log;
    EXPECT_NE(trees[1].find("\"New Tweet\""), std::string::npos) << "the composer stays\n" << trees[1];
}

// ---- links handed over from the desktop: on the command line, or by a later
// start to the program running on the same data directory

// The values stored in the data directory's defaults, as an earlier run
// would have left them.
void storeDefaults(const std::string& data, const std::vector<std::pair<std::string, Value>>& values) {
    FileSystem::setHomeDirectory(data);
    UserDefaults::standard().reload();
    for (const auto& [key, value] : values) UserDefaults::standard().setObject(value, key);
    EXPECT_TRUE(UserDefaults::standard().synchronize());
    FileSystem::setHomeDirectory("");
    UserDefaults::standard().reload();
}

// A later start (past the splash and the help): the link given on the
// command line opens once start-up settles, and its menu shows.
TEST(HovraProgramTest, ALinkOnTheCommandLineShowsItsMenuOnceStartUpSettles) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    ASSERT_TRUE(startWithRecordedMenus(fake));
    const std::string link = "http://127.0.0.1:9/radio/live.mp3";
    std::string data = dataDirectory();
    storeDefaults(data, {{"lastStartupVersion", Value("1.0")}, {"MainHelp", Value("1.0")}});
    std::string script = writeScript(data, "waitshown \"Save to Favorites\"\ntree\nquit\n");
    Program program(fake, {"--data", data, "--script", script, "hovra://" + link});
    EXPECT_EQ(program.wait(), 0);
    auto trees = printedTrees(program.readToEnd());
    EXPECT_EQ(program.log().find("script line"), std::string::npos) << program.log();
    ASSERT_EQ(trees.size(), 1u) << program.log();
    expectPopoverHolding(trees[0], {"Tune In URL", link, "Play", "Add to end"});
}

// The application id a run's log names: "org.hovra.Hovra.d" and the data
// directory's digest; empty when it registered none.
std::string registeredId(const std::string& log) {
    size_t at = log.find("Registered as ");
    if (at == std::string::npos) return "";
    at += std::string("Registered as ").size();
    return log.substr(at, log.find(' ', at) - at);
}

// A run that drives itself on a held data directory ends at once, saying
// in one line that it needs a directory of its own.
void expectARunThatDrivesItselfKeptOff(const std::string& data) {
    Program driven({"--data", data, "--headless", "--first-frame"});
    ASSERT_TRUE(driven.endsWithin(kPatientWait)) << driven.log();
    EXPECT_EQ(driven.exitStatus(), 1);
    EXPECT_EQ(driven.log(), "hovra: the Hovra running on the data directory " + data +
                                " takes no run that drives itself: give it a data directory of its own (--data DIR)\n");
}

// On a session bus of the test's own: a bare later start on the program's
// data directory asks it to come forward and ends, told that the program
// runs without a window; a later start with a
// link hands the link over and ends, and the running program shows the
// link's menu. A run that drives itself is never handed over and never
// runs on the directory the program holds: it ends saying so. A run on
// another data directory is a first run of its own.
TEST(HovraProgramTest, ALaterStartHandsItsLinkToTheRunningProgramAndEnds) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    ASSERT_TRUE(startWithRecordedMenus(fake));
    const std::string link = "http://127.0.0.1:9/radio/live.mp3";
    std::string data = dataDirectory();
    std::string script = writeScript(data, std::string(kToTheHomeMenu) +
                                               "tree\nwaitfor \"Started again on this data directory\"\n"
                                               "waitshown \"Save to Favorites\"\ntree\nquit\n");
    Program first(fake, {"--data", data, "--script", script});
    ASSERT_TRUE(first.waitForLine("Window (")) << first.log();
    std::string id = registeredId(first.log());
    EXPECT_TRUE(id.starts_with("org.hovra.Hovra.d")) << first.log();

    expectARunThatDrivesItselfKeptOff(data);
    Program elsewhere({"--data", dataDirectory(), "--headless", "--first-frame"});
    ASSERT_TRUE(elsewhere.endsWithin(kPatientWait)) << elsewhere.log();
    std::string otherId = registeredId(elsewhere.log());
    EXPECT_TRUE(otherId.starts_with("org.hovra.Hovra.d") && otherId != id) << elsewhere.log();

    Program bare({"--data", data});
    ASSERT_TRUE(bare.endsWithin(kPatientWait)) << bare.log();
    EXPECT_NE(bare.log().find("with no window to bring forward"), std::string::npos) << bare.log();
    ASSERT_TRUE(first.waitForLine("Started again on this data directory")) << first.log();
    Program handing({"--data", data, "hovra://" + link});
    ASSERT_TRUE(handing.endsWithin(kPatientWait)) << handing.log();
    EXPECT_NE(handing.log().find("Handed the link"), std::string::npos) << handing.log();

    EXPECT_EQ(first.wait(), 0);
    auto trees = printedTrees(first.readToEnd());
    EXPECT_EQ(first.log().find("script line"), std::string::npos) << first.log();
    ASSERT_EQ(trees.size(), 2u) << first.log();
    expectPopoverHolding(trees[1], {"Tune In URL", link, "Play"});
}

// Where the data directory's lock cannot be had (a directory stands in the
// lock file's place, which cannot be opened, as a file system without a
// lock manager refuses locks), its name on the session bus keeps later
// starts off it: a run that drives itself ends saying the directory is
// held, and a later start with a link hands it to the running program and
// ends.
TEST(HovraProgramTest, WithoutTheLockTheSessionBusNameKeepsLaterStartsOffTheDataDirectory) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    ScopedDisplay none(nullptr);
    std::string data = dataDirectory();
    ASSERT_TRUE(std::filesystem::create_directory(data + "/hovra.lock"));
    Program first({"--data", data});
    ASSERT_TRUE(first.waitForLine("Registered as ")) << first.log();

    expectARunThatDrivesItselfKeptOff(data);
    Program handing({"--data", data, "hovra://http://127.0.0.1:9/radio/live.mp3"});
    ASSERT_TRUE(handing.endsWithin(kPatientWait)) << handing.log();
    EXPECT_EQ(handing.exitStatus(), 0);
    EXPECT_NE(handing.log().find("Handed the link"), std::string::npos) << handing.log();
    EXPECT_TRUE(first.waitForLine("Started again on this data directory")) << first.log();
    EXPECT_EQ(first.terminate(), 0);
    EXPECT_NE(first.readToEnd().find("Cannot lock the data directory"), std::string::npos) << first.log();
}

// An argument that is no link the program opens ends the start at once
// with its fault named in one line and status 2, a first start as a later
// one: nothing is handed over, and the running program hears only the
// start that follows.
TEST(HovraProgramTest, AnArgumentThatIsNoLinkItOpensEndsTheStartNamingItsFault) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    ScopedDisplay none(nullptr);
    const std::pair<std::string, std::string> rows[] = {
        {"http://radio.example/\xff", "hovra: the link is not valid UTF-8"},
        {"", "hovra: the link is empty"},
        {"http://radio.example/" + std::string(5000, 'a'), "hovra: the link is longer than 4096 bytes"},
        {"not a url", "hovra: 'not a url' is no link Hovra opens"},
        {"/tmp/track.mp3", "hovra: '/tmp/track.mp3' is no link Hovra opens"},
    };
    std::string data = dataDirectory();
    auto startEach = [&](const char* start) {
        for (const auto& [argument, fault] : rows) {
            SCOPED_TRACE(start + (" " + fault));
            Program program({"--data", data, argument});
            ASSERT_TRUE(program.endsWithin(kPatientWait)) << program.log();
            EXPECT_EQ(program.exitStatus(), 2);
            EXPECT_TRUE(program.log().starts_with(fault)) << program.log();
            EXPECT_EQ(program.log().find('\n'), program.log().size() - 1) << program.log();
        }
    };
    startEach("first start");
    Program first({"--data", data});
    ASSERT_TRUE(first.waitForLine("Registered as ")) << first.log();
    startEach("hand-over");
    Program bare({"--data", data});
    ASSERT_TRUE(bare.endsWithin(kPatientWait)) << bare.log();
    ASSERT_TRUE(first.waitForLine("Started again on this data directory")) << first.log();
    EXPECT_EQ(first.terminate(), 0);
    std::string log = first.readToEnd();
    EXPECT_EQ(log.find("Started again"), log.rfind("Started again")) << log;
}

// With a window: put away, it comes back when the program is started again
// on its data directory (no server needed).
TEST(HovraProgramTest, ABareLaterStartBringsTheRunningWindowBack) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    ProgramDisplay screen;
    ASSERT_TRUE(screen.isReady());
    std::string data = dataDirectory();
    Program program({"--data", data});
    unsigned long window = screen.programWindow();
    ASSERT_NE(window, 0u) << program.log();
    screen.x.unmapWindow(window);
    screen.x.sync();
    ASSERT_TRUE(program.waitForLine("suspend App")) << program.log();
    Program again({"--data", data});
    ASSERT_TRUE(again.endsWithin(kPatientWait)) << again.log();
    EXPECT_NE(again.log().find("its window comes forward"), std::string::npos) << again.log();
    EXPECT_TRUE(program.waitForTimes("wake App", 2)) << program.log();
    EXPECT_EQ(screen.programWindow(), window);
    EXPECT_EQ(program.terminate(), 0);
}

// The children see a scenario's X server only while it runs: once it has
// stopped, its number soon belongs to another test process's X server, and
// a program of the next scenario would join that one (and end with it).
TEST(HovraProgramTest, AScenariosXServerIsNamedToItsProgramsOnlyWhileItRuns) {
    const char* before = getenv("DISPLAY");
    const std::string outside = before ? before : "";
    {
        ProgramDisplay screen;
        ASSERT_TRUE(screen.isReady());
        EXPECT_STREQ(getenv("DISPLAY"), screen.xvfb.name().c_str());
    }
    const char* after = getenv("DISPLAY");
    EXPECT_EQ(after ? after : "", outside);
}

// A music-folder track's information menu in its popover: "Show Artwork"
// shows the cover there, the popover sized to the picture, and a tap on
// the picture goes back to the menu.
TEST(HovraProgramTest, AFolderTracksArtworkFitsItsInformationPopoverAndATapGoesBack) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    std::string cover = FakeLibraryContent::coverIdOf(2);
    fake.scriptCommand({"artwork"}, Value::dictionary({{"artworkUrl", "/music/" + cover + "/cover_400x330.png"}}));
    ASSERT_TRUE(startWithCoveredLibrary(fake));
    std::string data = dataDirectory();
    std::string shot = data + "/artwork.png";
    std::string script = writeScript(
        data, std::string(kToTheHomeMenu) + "tap \"Music Folder\"\nwaitshown \"Peer Tone Ensemble\"\n" +
                  kPastTheTutorial + "tap \"Peer Tone Ensemble\"\nwaitshown \"Sine Studies\"\ntap \"Sine Studies\"\n"
                  "waitshown \"01 - Study in A.flac\"\nlongpress \"01 - Study in A.flac\"\nwaitshown \"Show Artwork\"\n"
                  "tap \"Show Artwork\"\nwaitgone \"Show Artwork\"\nwait 1\ntree\nsnapshot " + shot + "\n"
                  "tap \"Artwork\"\nwaitshown \"Show Artwork\"\ntree\n");
    Program program(fake, {"--data", data, "--script", script});
    endOnceTheFakeHas(program, fake, 2, [&] { return sentCommandStarting(fake, FakePlayer::kitchen().id, "artwork"); });
    auto trees = printedTrees(program.readToEnd());
    ASSERT_EQ(trees.size(), 2u) << program.log();

    // The picture under the popover's bar of 44 points, in the cover's colour.
    std::optional<std::array<double, 4>> popover = popoverFrame(trees[0]);
    ASSERT_TRUE(popover) << trees[0];
    EXPECT_EQ((*popover)[2], 400) << trees[0];
    EXPECT_EQ((*popover)[3], 330 + 44) << trees[0];
    auto image = Image::imageWithContentsOfFile(shot);
    ASSERT_TRUE(image);
    FakeImages::Color expected = FakeImages::colorOf(cover);
    std::array<int, 3> shown = pixelAt(*image, (*popover)[0] + 200, (*popover)[1] + 44 + 165);
    for (size_t channel = 0; channel < 3; ++channel) EXPECT_NEAR(shown[channel], expected[channel], 3) << channel;

    EXPECT_EQ(trees[1].find("\"Artwork\""), std::string::npos) << trees[1];
    EXPECT_NE(trees[1].find("PopoverDismissCatcher"), std::string::npos) << trees[1];
}

// ---- the playlist popover's checked rows

// Editing the playlist popover: the row a tap checks is drawn in the
// selection's blue at once, its neighbour not; "Select all" then draws
// every row so.
TEST(HovraProgramTest, ACheckedPlaylistRowIsDrawnSelectedWhetherTappedOrAllSelected) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    FakePlayer kitchen = kitchenPlayingTheThirdOf(10);
    fake.playerModel().addPlayer(kitchen);
    ASSERT_TRUE(fake.start());
    std::string data = dataDirectory();
    const std::string shots[] = {data + "/tapped.png", data + "/all.png"};
    std::string script = writeScript(
        data, "tap \"Thank You!\"\nwaitshown \"Skip Help\"\ntap \"Skip Help\"\nwaitgone \"Skip Help\"\nwaitshown \"3 of 10\"\n"
              "tap \"Current Playlist\"\nwait 1\ntap \"Edit\"\nwait 0.5\ntap \"" + playlistRow(6) + "\"\nwait 0.5\ntree\n"
              "snapshot " + shots[0] + "\ntap \"Select all\"\nwait 0.5\ntree\nsnapshot " + shots[1] + "\nquit\n");
    Program program(fake, {"--data", data, "--script", script});
    EXPECT_EQ(program.wait(), 0);
    auto trees = printedTrees(program.readToEnd());
    EXPECT_EQ(program.log().find("script line"), std::string::npos) << program.log();
    ASSERT_EQ(trees.size(), 2u) << program.log();
    // The top of a row, right of its texts: the selection's bright blue, or
    // the popover's dark rows.
    auto drawnSelected = [&](size_t shot, int number) {
        std::optional<std::array<double, 4>> row = windowFrame(trees[shot], playlistRow(number));
        EXPECT_TRUE(row) << number << "\n" << trees[shot];
        auto picture = Image::imageWithContentsOfFile(shots[shot]);
        EXPECT_TRUE(picture) << shots[shot];
        if (!row || !picture) return false;
        std::array<int, 3> shown = pixelAt(*picture, (*row)[0] + (*row)[2] * 0.8, (*row)[1] + 2);
        return shown[2] > 200 && shown[1] > 80;
    };
    EXPECT_TRUE(drawnSelected(0, 6));
    EXPECT_FALSE(drawnSelected(0, 7));
    EXPECT_TRUE(drawnSelected(1, 6));
    EXPECT_TRUE(drawnSelected(1, 7));
}

// The program as the fake's player, near the end of a short track.

// The STAT events the fake has heard, each repeated one told once.
std::vector<std::string> statEventsOnce(const FakeSlimServer& slim) {
    std::vector<std::string> events = slim.statEvents();
    events.erase(std::unique(events.begin(), events.end()), events.end());
    return events;
}

// A reply carrying an audio fixture of the player's tests.
test::AudioReply fixtureTrack(const std::string& name) {
    std::ifstream file(std::string(HOVRA_AUDIO_FIXTURE_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file.good()) << "missing audio fixture " << name;
    test::AudioReply track;
    track.body.assign(std::istreambuf_iterator<char>(file), {});
    return track;
}

// A two-second FLAC track is all in the player once it starts: paused then,
// it holds for two status reports, longer than the rest of the track, with
// its time standing still, and the unpause plays the rest to the track's end.
// The time it stands at is what the sink had taken when the pause came,
// none if that was before the first buffer: within the track, nothing more.
TEST(HovraProgramTest, APlayerPausedAfterItsTracksConnectionEndedHoldsAndPlaysTheRestOnTheUnpause) {
    test::FakeAudioServer audio(fixtureTrack("tone16.flac"));
    FakeMusicServer fake;
    ASSERT_TRUE(fake.start());
    fake.playerModel().addPlayer(FakePlayer::kitchen());
    Program program(fake, {"--headless", "--data", dataDirectory(), "--audio-out", "null", "--mac", "02:04:20:AB:CD:EF"},
                    Program::Player::JoinsTheFake);
    FakeSlimServer& slim = fake.slimProto();
    auto heard = [&](const std::string& event, size_t times = 1) {
        return fake.waitFor([&] {
            std::vector<std::string> events = slim.statEvents();
            return size_t(std::count(events.begin(), events.end(), event)) >= times;
        });
    };
    // The greeting's last frame answered, the server starts the track.
    ASSERT_TRUE(heard("audg")) << program.log();
    slim.clearRecords();
    StrmCommand start;
    start.format = 'f';
    start.serverPort = uint16_t(audio.port());
    start.httpHeader = "GET /stream.flac?player=02:04:20:ab:cd:ef HTTP/1.0\r\n\r\n";
    slim.sendStrm(start);
    ASSERT_TRUE(heard("STMs")) << program.log();
    StrmCommand pause;
    pause.command = 'p';
    slim.sendStrm(pause);
    // The answer, then two reports of the status timer.
    ASSERT_TRUE(heard("STMp", 3)) << program.log();
    std::vector<SlimStat> paused;
    for (const SlimStat& stat : slim.stats())
        if (stat.event == "STMp") paused.push_back(stat);
    EXPECT_EQ(paused[1].elapsedMilliseconds, paused[0].elapsedMilliseconds);
    EXPECT_EQ(paused[2].elapsedMilliseconds, paused[1].elapsedMilliseconds);
    EXPECT_LT(paused[1].elapsedMilliseconds, 2000u);
    StrmCommand unpause;
    unpause.command = 'u';
    slim.sendStrm(unpause);
    ASSERT_TRUE(heard("STMu")) << program.log();
    std::vector<std::string> told = statEventsOnce(slim);
    std::vector<std::string> started = {"STMc", "STMf", "STMh", "STMt", "strm", "STMl", "STMe", "STMs"};
    ASSERT_GE(told.size(), started.size());
    EXPECT_EQ(std::vector<std::string>(told.begin(), told.begin() + long(started.size())), started);
    // While paused the status timer tells the pause; after the unpause it
    // tells the rest as it plays out, as often as its turns come within it.
    std::vector<std::string> pausedAndEnded = {"STMp", "strm", "STMp", "STMr", "strm", "STMe", "STMs", "STMd", "STMu"};
    auto fromPause = std::find(told.begin(), told.end(), "STMp");
    auto fromUnpause = std::find(fromPause, told.end(), "STMr");
    std::vector<std::string> afterPause(fromPause, fromUnpause);
    std::vector<std::string> playedOut(fromUnpause, told.end());
    std::erase(playedOut, "STMt");
    afterPause.insert(afterPause.end(), playedOut.begin(), playedOut.end());
    EXPECT_EQ(afterPause, pausedAndEnded) << testing::PrintToString(told);
    EXPECT_EQ(program.terminate(), 0);
}

// The program's own player heard through a real sound server of the test's
// own (ALSA's pulse plugin, PipeWire's PulseAudio service): the server's
// volume for it is what is heard, on the device's scale (50 an eighth of
// the amplitude, -18 dB), although the server also sends its gains for it;
// muted, it is silent. With that
// sound server hung, SIGTERM still ends the program within its bound.
TEST(HovraProgramTest, ItsOwnPlayerIsHeardAtTheServersVolumeAndEndsWithTheSoundServerHung) {
    PrivateSoundServer sound;
    ASSERT_TRUE(sound.start()) << sound.log();
    MonitorRecording recording(sound);
    ASSERT_TRUE(recording.waitForSamples(1));
    test::FakeAudioServer audio(fixtureTrack("study-a.flac"));
    FakeMusicServer fake;
    fake.playerModel().activate();
    ASSERT_TRUE(fake.start());
    const std::string player = "02:04:20:ab:cd:ef";
    Program program(fake, {"--headless", "--data", dataDirectory(), "--audio-out", "alsa:pulse", "--mac", player},
                    Program::Player::JoinsTheFake);
    FakeSlimServer& slim = fake.slimProto();
    auto heard = [&](const std::string& event) {
        return fake.waitFor([&] {
            std::vector<std::string> events = slim.statEvents();
            return std::find(events.begin(), events.end(), event) != events.end();
        });
    };
    ASSERT_TRUE(heard("audg")) << program.log();
    auto mixer = [&](int volume, bool muted) {
        ASSERT_TRUE(fake.playerModel().changePlayer(player, [&](FakePlayer& changed) {
            changed.volume = volume;
            changed.muted = muted;
        }));
    };
    mixer(100, false);
    ASSERT_TRUE(program.waitForLine("volume 100")) << program.log();
    StrmCommand start;
    start.format = 'f';
    start.serverPort = uint16_t(audio.port());
    start.httpHeader = "GET /stream.flac?player=" + player + " HTTP/1.0\r\n\r\n";
    slim.sendStrm(start);
    ASSERT_TRUE(heard("STMs")) << program.log();
    // The level the sound comes to: each half second heard from now on, a
    // quarter second apart, until one is within 0.5 dB of the level wanted,
    // at most the tests' patience; the last one measured. How soon a change
    // is heard is the sound tests' to measure: here a busy machine may hear
    // it late, and its sound server, without real-time priority, leaves a
    // hole in a half second now and then.
    auto levelComesTo = [&](double wanted) {
        const size_t span = size_t(recording.rate() / 2);
        size_t at = recording.indexAt(std::chrono::steady_clock::now());
        double level = std::numeric_limits<double>::quiet_NaN();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience());
        while (std::chrono::steady_clock::now() < deadline && recording.waitForSamples(at + span)) {
            level = heard::steadyLevel(recording.samples(), at, span, recording.rate());
            if (level == wanted || std::fabs(level - wanted) <= 0.5) break;
            at += span / 2;
        }
        return level;
    };
    EXPECT_NEAR(levelComesTo(-11.0), -11.0, 0.5);
    mixer(50, false);
    const double half = -11.0 + 20 * std::log10(0.125);
    EXPECT_NEAR(levelComesTo(half), half, 0.5);
    mixer(50, true);
    const double silence = -std::numeric_limits<double>::infinity();
    EXPECT_EQ(levelComesTo(silence), silence);

    // Held by the sound server, the program would not end until the server
    // went on: it comes back only once the end was waited for. The program
    // waits half a second for its threads; the rest of the bound is its
    // store and the sanitizers' end (their leak check takes seconds on a
    // busy machine).
    sound.pause();
    program.signal(SIGTERM);
    bool ended = program.endsWithin(std::chrono::seconds(15));
    sound.resume();
    ASSERT_TRUE(ended) << program.log();
    EXPECT_EQ(program.exitStatus(), 0) << program.log();
}

// Whether a log holds a warning or critical message of GLib, GDK or GTK.
bool complainsOfGlib(const std::string& log) {
    return log.find("-WARNING **") != std::string::npos || log.find("-CRITICAL **") != std::string::npos;
}

// The close button of a window manager ends the program as a quit does: it
// stores its data, its player leaves the server and it ends with status 0,
// never touching the window it had; a later start on its data directory
// then opens a window of its own.
TEST(HovraProgramTest, ClosingTheWindowEndsTheProgramAndALaterStartOpensItsOwn) {
    FakeMusicServer fake;
    ASSERT_TRUE(startWithFivePlayers(fake));
    PrivateSessionBus bus;
    ProgramDisplay screen;
    ASSERT_TRUE(bus.isRunning() && screen.isReady());
    std::string data = dataDirectory();
    Program program(fake, {"--data", data, "--audio-out", "null"}, Program::Player::JoinsTheFake);
    unsigned long window = screen.programWindow();
    ASSERT_NE(window, 0u) << program.log();
    ASSERT_TRUE(program.waitForLine("Connected: ")) << program.log();
    ASSERT_TRUE(fake.waitFor([&] { return fake.slimProto().hasClient(); })) << program.log();
    // The string table goes: the end writes it anew.
    std::string stringTable = data + "/Documents/HVCacheDict";
    std::filesystem::remove(stringTable);

    screen.x.closeWindow(window);
    screen.x.sync();
    ASSERT_TRUE(program.endsWithin(kPatientWait)) << program.log();
    EXPECT_EQ(program.exitStatus(), 0) << program.log();
    EXPECT_TRUE(std::filesystem::exists(stringTable));
    EXPECT_TRUE(fake.waitFor([&] { return !fake.slimProto().hasClient(); })) << program.log();
    EXPECT_FALSE(complainsOfGlib(program.log())) << program.log();

    Program again({"--data", data});
    EXPECT_NE(screen.programWindow(), 0u) << again.log();
    EXPECT_TRUE(again.waitForLine("Registered as ")) << again.log();
    EXPECT_EQ(again.terminate(), 0);
    EXPECT_FALSE(complainsOfGlib(again.log())) << again.log();
}

// A program stopped (as its terminal's Ctrl-Z leaves it) or hung keeps its
// data directory: a later start waits for its answer no longer than the
// hand-over limit (shortened here) and ends with status 1 in one line
// naming the directory; continued, the program drops that start's late
// hand-over and takes the next one's. Killed, it leaves its lock file
// behind, which holds nothing: the next start runs on the directory.
TEST(HovraProgramTest, AStoppedProgramKeepsItsDataDirectoryAndAKilledOneLeavesItFree) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    ScopedDisplay none(nullptr);
    std::string data = dataDirectory();
    Program first({"--data", data});
    ASSERT_TRUE(first.waitForLine("Registered as ")) << first.log();
    first.signal(SIGSTOP);
    ASSERT_TRUE(first.stopsWithin(kPatientWait)) << first.log();
    Program later({"--data", data, "hovra://http://127.0.0.1:9/radio/live.mp3"}, {}, {"HOVRA_HANDOVER_TIME=1"});
    ASSERT_TRUE(later.endsWithin(kPatientWait)) << later.log();
    EXPECT_EQ(later.exitStatus(), 1);
    EXPECT_EQ(later.log(), "hovra: the Hovra running on the data directory " + data + " does not answer\n");

    first.signal(SIGCONT);
    Program bare({"--data", data});
    ASSERT_TRUE(bare.endsWithin(kPatientWait)) << bare.log();
    EXPECT_EQ(bare.exitStatus(), 0) << bare.log();
    ASSERT_TRUE(first.waitForLine("Started again on this data directory")) << first.log();
    EXPECT_NE(first.log().find("stopped waiting before its hand-over came"), std::string::npos) << first.log();
    EXPECT_EQ(first.log().find("Started again"), first.log().rfind("Started again")) << first.log();

    first.signal(SIGKILL);
    ASSERT_TRUE(first.endsWithin(kPatientWait));
    EXPECT_TRUE(std::filesystem::exists(data + "/hovra.lock"));
    Program next({"--data", data});
    EXPECT_TRUE(next.waitForLine("Registered as ")) << next.log();
    EXPECT_TRUE(next.waitForLine("No music server given")) << next.log();
    EXPECT_EQ(next.terminate(), 0);
}

// Without a session bus no later start can reach the running program, and
// the lock alone keeps it off the data directory.
TEST(HovraProgramTest, WithoutASessionBusALaterStartEndsOffTheHeldDataDirectory) {
    ScopedDisplay none(nullptr);
    const std::vector<std::string> noBus{"DBUS_SESSION_BUS_ADDRESS=", "XDG_RUNTIME_DIR=" + dataDirectory()};
    std::string data = dataDirectory();
    Program first({"--data", data}, {}, noBus);
    ASSERT_TRUE(first.waitForLine("No music server given")) << first.log();
    Program later({"--data", data}, {}, noBus);
    ASSERT_TRUE(later.endsWithin(kPatientWait)) << later.log();
    EXPECT_EQ(later.exitStatus(), 1);
    EXPECT_EQ(later.log(),
              "hovra: the Hovra running on the data directory " + data + " cannot be reached without a session bus\n");
    EXPECT_EQ(first.terminate(), 0);
}

// Times of day picked on the server's menus reach the server as seconds
// since midnight: Settings > Player Settings > Alarm Clock > Add Alarm at
// 08:30 (its field showing the server's 07:00, sent as a number), then the
// rescan plug-in's daily time, 09:00 sent as a text, moved to 06:45. Each
// field opens the time picker, whose wheels the script turns, and Done
// sends the row's action.
TEST(HovraProgramTest, TimesPickedForAnAlarmAndTheDailyRescanReachTheServer) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    ASSERT_TRUE(startWithRecordedMenus(fake));
    std::string data = dataDirectory();
    std::string script = std::string(kToTheHomeMenu) + kToTheAlarmClock + "waitshown \"Add Alarm\"\n" +
                         kPastTheTutorial +
                         "tap \"07:00\"\nwaitshown \"Done\"\npick \"08\"\npick \"30\"\ntap \"Done\"\nwaitgone \"Done\"\n"
                         "tab settingsRescan\nwaitshown \"09:00\"\ntap \"09:00\"\nwaitshown \"Done\"\n"
                         "pick \"06\"\npick \"45\"\ntap \"Done\"\n";
    // The fields show the times as a 24-hour clock shows them, in the zone of the server's seconds.
    Program program(joining(fake, {"--data", data, "--script", writeScript(data, script)}), {},
                    {"LC_ALL=en_GB.UTF-8", "TZ=UTC"});
    const std::string kitchen = FakePlayer::kitchen().id;
    EXPECT_TRUE(fake.waitFor([&] { return !fake.rescan().scheduledTime().empty(); })) << program.log();
    EXPECT_EQ(program.terminate(), 0);
    const std::string& log = program.readToEnd();
    EXPECT_EQ(log.find("script line"), std::string::npos) << log;
    // A row followed by a window sends its action with the program's own two words.
    const std::string ours = " useContextMenu:1 userInterfaceIdiom:Hovra";
    EXPECT_EQ(timesSent(fake, kitchen, "alarm add time:30600 enabled:1" + ours), 1)
        << testing::PrintToString(commandsSentFor(fake, kitchen));
    std::optional<FakePlayer> player = fake.playerModel().player(kitchen);
    ASSERT_TRUE(player);
    ASSERT_EQ(player->alarms.count(), 1u);
    EXPECT_EQ(player->alarms.objectAtIndex(0)["time"], Value(30600));
    EXPECT_EQ(timesSent(fake, kitchen, "pref plugin.rescan:time value:24300 enabled:1" + ours), 1)
        << testing::PrintToString(commandsSentFor(fake, kitchen));
    EXPECT_EQ(fake.rescan().scheduledTime(), "24300");
}

// The theme's icon of the name, as the program draws it.
std::shared_ptr<Image> themeIconNamed(const std::string& iconName) {
    for (const ThemeIcons::Mapping& mapping : ThemeIcons::mappings())
        if (iconName == mapping.iconName) return ThemeIcons::imageNamed(mapping.imageName);
    return nullptr;
}

// The icon's cover (0 to 1) at a point of its own pixels, between the four
// pixels around it.
double coverAt(const Image& icon, double x, double y) {
    auto alpha = [&](int px, int py) {
        px = std::clamp(px, 0, icon.width() - 1), py = std::clamp(py, 0, icon.height() - 1);
        return icon.pixels()[(size_t(py) * size_t(icon.width()) + size_t(px)) * 4 + 3] / 255.0;
    };
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    double fx = x - x0, fy = y - y0;
    return (alpha(x0, y0) * (1 - fx) + alpha(x0 + 1, y0) * fx) * (1 - fy) +
           (alpha(x0, y0 + 1) * (1 - fx) + alpha(x0 + 1, y0 + 1) * fx) * fy;
}

// How well the ink a snapshot shows in a frame matches the icon scaled to
// the frame, 0 to 1: of the ink either holds, the share both hold. A
// pixel's ink is how far it lies from the ground (the snapshot's colour
// just left of the frame) toward the icons' ink.
double inkMatch(const Image& shot, const std::array<double, 4>& frame, const Image& icon) {
    std::array<int, 3> ground = pixelAt(shot, frame[0] - 3, frame[1] + frame[3] / 2);
    Color ink = ThemeIcons::ink();
    double groundSum = ground[0] + ground[1] + ground[2];
    double inkSum = (ink.red + ink.green + ink.blue) * 255;
    double both = 0, either = 0;
    for (int y = 0; y < int(frame[3]); ++y) {
        for (int x = 0; x < int(frame[2]); ++x) {
            std::array<int, 3> pixel = pixelAt(shot, frame[0] + x, frame[1] + y);
            double shown = std::clamp((groundSum - (pixel[0] + pixel[1] + pixel[2])) / (groundSum - inkSum), 0.0, 1.0);
            double drawn = coverAt(icon, (x + 0.5) * icon.width() / frame[2] - 0.5,
                                   (y + 0.5) * icon.height() / frame[3] - 0.5);
            both += std::min(shown, drawn);
            either += std::max(shown, drawn);
        }
    }
    return either > 0 ? both / either : 0;
}

// A real server's rows show the theme's icon that stands for each, in the
// menu column and in the settings and extras menus; the titles of a menu
// line up, its rows without an icon keeping the icon's room.
TEST(HovraProgramTest, TheRowsOfAServersMenusShowTheThemesIconsThatFitThem) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    // Two entries a real server has beside the recorded ones, as it sends them.
    auto entry = [](const char* id, const char* node, const char* text, int weight, const Value& command) {
        return Value::dictionary({{"id", id}, {"node", node}, {"text", text}, {"weight", weight},
                                  {"actions", Value::dictionary({{"go", Value::dictionary({{"cmd", command},
                                                                                           {"player", 0}})}})}});
    };
    ASSERT_TRUE(startWithRecordedMenus(
        fake, {entry("opmlselectRemoteLibrary", "myMusic", "Remote Music Libraries", 105,
                     Value::array({"selectRemoteLibrary", "items"})),
               entry("audioscrobbler", "settings", "Last.fm Audioscrobbler", 90,
                     Value::array({"audioscrobbler", "settings"}))}));
    struct Shot {
        std::string steps;
        std::vector<std::pair<std::string, std::string>> rows;  // the row, the theme's icon it shows
    };
    const Shot shots[] = {
        {"waitshown \"Player Settings\"\n", {{"Hovra Settings", "preferences-system-symbolic"}}},
        {"tap \"Player Settings\"\nwaitshown \"Last.fm Audioscrobbler\"\n",
         {{"Alarm Clock", "alarm-symbolic"},
          {"Audio", "audio-speakers-symbolic"},
          {"Sleep", "weather-clear-night-symbolic"},
          {"Last.fm Audioscrobbler", "emblem-shared-symbolic"}}},
        {"tap \"Audio\"\nwaitshown \"Crossfade\"\n",
         {{"Crossfade", "media-playlist-consecutive-symbolic"}, {"Volume Adjustment", "audio-volume-high-symbolic"}}},
        {"tap \"Extras\"\nwaitshown \"Web Browser\"\n",
         {{"Web Browser", "web-browser-symbolic"}, {"Extras", "application-x-addon-symbolic"}}},
        // The column scrolls to the tab chosen, its neighbours in view.
        {std::string("tab \"myMusicMusicFolder\"\n") + kPastTheTutorial,
         {{"Top Tracks", "view-sort-descending-symbolic"},
          {"Flop Tracks", "view-sort-ascending-symbolic"},
          {"Disks and folders", "drive-harddisk-symbolic"}}},
        {"tab \"iradios\"\n",
         {{"Library Views", "accessories-dictionary-symbolic"},
          {"Remote Music Libraries", "folder-remote-symbolic"},
          {"Radios", "network-cellular-symbolic"}}},
    };
    std::string data = dataDirectory();
    std::string script = kToTheHomeMenu;
    for (size_t shot = 0; shot < std::size(shots); ++shot)
        script += shots[shot].steps + "tree\nsnapshot " + data + "/" + std::to_string(shot) + ".png\n";
    Program program(fake, {"--data", data, "--script", writeScript(data, script + "quit\n")});
    // Its trees are more than a pipe holds: the log is read while it runs.
    ASSERT_TRUE(program.endsWithin(kPatientWait)) << program.log();
    EXPECT_EQ(program.exitStatus(), 0);
    auto trees = printedTrees(program.log());
    EXPECT_EQ(program.log().find("script line"), std::string::npos) << program.log();
    ASSERT_EQ(trees.size(), std::size(shots)) << program.log();
    for (size_t shot = 0; shot < std::size(shots); ++shot) {
        auto picture = Image::imageWithContentsOfFile(data + "/" + std::to_string(shot) + ".png");
        ASSERT_TRUE(picture);
        for (const auto& [row, iconName] : shots[shot].rows) {
            std::shared_ptr<Image> icon = themeIconNamed(iconName);
            auto frame = windowFrameOfLine(trees[shot], "ImageView (", "\"" + row + "\" (");
            if (!icon || !frame) {
                ADD_FAILURE() << row << ": " << (icon ? "no icon in the row\n" + trees[shot] : "no " + iconName);
                continue;
            }
            EXPECT_GT(inkMatch(*picture, *frame, *icon), 0.75) << row << " as " << iconName;
        }
    }
    auto titleStart = [&](const std::string& title) {
        return windowFrameOfLine(trees[0], "Label \"" + title + "\" (");
    };
    ASSERT_TRUE(titleStart("Hovra Settings") && titleStart("Don't Stop The Music")) << trees[0];
    EXPECT_EQ((*titleStart("Don't Stop The Music"))[0], (*titleStart("Hovra Settings"))[0]);
}

// ---- the favourites

// A track saved to the favourites from its context menu, the server asking
// first: the favourites, empty at start, then list it, and nothing plays it.
TEST(HovraProgramTest, ATrackSavedToTheFavoritesIsListedThereAndNothingPlaysIt) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    fake.library().changeContent([](FakeLibraryContent& content) { content.favorites.clear(); });
    ASSERT_TRUE(startWithRecordedMenus(fake));
    std::string data = dataDirectory();
    std::string script = writeScript(
        data, std::string(kToTheHomeMenu) + "tap \"Random Albums\"\nwaitshown \"Sine Studies\"\ntap \"Sine Studies\"\n"
                  "waitshown \"Study in A\"\n" + kPastTheTutorial + "longpress \"Study in A\"\n"
                  "waitshown \"Save to Favorites\"\ntap \"Save to Favorites\"\nwaitshown \"Add Study in A\"\n"
                  "tap \"Add Study in A\"\nwaitgone \"Add Study in A\"\ntap \"Favorites\"\nwaitgone \"Empty\"\n"
                  "waitshown \"Study in A\"\ntree\n");
    Program program(fake, {"--data", data, "--script", script});
    const std::string kitchen = FakePlayer::kitchen().id;
    endOnceTheFakeHas(program, fake, 1, [&] { return sentCommandStarting(fake, kitchen, "favorites add"); });
    auto trees = printedTrees(program.readToEnd());
    ASSERT_EQ(trees.size(), 1u) << program.log();
    EXPECT_NE(trees[0].find("\"Study in A\""), std::string::npos) << trees[0];
    EXPECT_EQ(trees[0].find("\"Empty\""), std::string::npos) << trees[0];
    EXPECT_FALSE(sentCommandStarting(fake, kitchen, "favorites playlist")) << program.log();
    EXPECT_NE(fake.playerModel().player(kitchen)->mode, "play");
}

// A lone favourite track, whose go is the server's menu of what to do with
// it, while the player plays another track: Favorites lists it and nothing
// pops up by itself, nor is that menu asked for; the row waits for a tap,
// which plays it.
TEST(HovraProgramTest, ALoneFavoriteTrackIsListedAndWaitsForATap) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    fake.library().changeContent([](FakeLibraryContent& content) { content.favorites = {{"0", "Study in C", 5}}; });
    FakePlayer playing = FakePlayer::kitchen();
    playing.playlist = FakePlayer::sampleAlbum();
    playing.mode = "play";
    ASSERT_TRUE(startWithRecordedMenus(fake, {}, playing));
    const std::string kitchen = playing.id;
    std::string data = dataDirectory();
    std::string script = writeScript(
        data, std::string(kToTheHomeMenu) + "tap \"Favorites\"\nwaitshown \"Study in C\"\ntree\ntap \"Study in C\"\n");
    Program program(fake, {"--data", data, "--script", script});
    endOnceTheFakeHas(program, fake, 1, [&] { return sentCommandStarting(fake, kitchen, "favorites playlist play"); });
    auto trees = printedTrees(program.readToEnd());
    ASSERT_EQ(trees.size(), 1u) << program.log();
    EXPECT_EQ(program.log().find("script line"), std::string::npos) << program.log();
    EXPECT_NE(trees[0].find("Label \"Study in C\""), std::string::npos) << trees[0];
    EXPECT_EQ(trees[0].find("PopoverDismissCatcher"), std::string::npos) << trees[0];
    EXPECT_EQ(trees[0].find("Play Next"), std::string::npos) << trees[0];
    for (const std::string& sent : commandsSentFor(fake, kitchen))
        EXPECT_EQ(sent.find("xmlbrowserPlayControl"), std::string::npos) << sent;
    EXPECT_TRUE(fake.waitFor([&] { return fake.playerModel().player(kitchen)->playlist.count() == 1; }));
}

// Escape cancels the editing: the player's name typed and cancelled reaches
// no server and its field shows the name again; an address typed into "add
// new Server" and cancelled adds no server. Return then commits both: the
// player is renamed, the server added and kept.
TEST(HovraProgramTest, EscapeRenamesNoPlayerAndAddsNoServerAndReturnDoesBoth) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    ASSERT_TRUE(startWithRecordedMenus(fake));
    const std::string kitchen = FakePlayer::kitchen().id;
    const std::string added = "127.0.0.1:1";
    std::string data = dataDirectory();
    std::string script = writeScript(
        data, std::string(kToTheHomeMenu) + "tap \"MultiPlayer Control\"\n" + kPastTheTutorial +
                  "waitshown \"Kitchen. Current player:\"\ntap \"Kitchen. Current player:\" > \"More Info\"\n"
                  "waitshown \"Squeezebox Name\"\ntap \"Squeezebox Name. Kitchen\" > \"Kitchen\"\ntype \" X2\"\n"
                  "escape\ntree\ntap \"Squeezebox Name. Kitchen\" > \"Kitchen\"\ntype \" X2\"\nreturn\n"
                  "waitfor \"Kitchen X2\"\ntap \"PopoverDismiss\"\n"
                  "tab HovraSettings\nwaitshown \"add new Server\"\ntap \"add new Server\"\ntype \"" + added + "\"\n"
                  "escape\ntree\ntap \"add new Server\"\ntype \"" + added + "\"\nreturn\n"
                  // The field empties once the server is found, and its row lists it.
                  "waitshown \"add new Server\"\nwaitshown \"" + added + "\"\nquit\n");
    Program program(fake, {"--data", data, "--script", script});
    ASSERT_TRUE(program.endsWithin(kPatientWait)) << program.log();
    EXPECT_EQ(program.log().find("script line"), std::string::npos) << program.log();
    auto trees = printedTrees(program.log());
    ASSERT_EQ(trees.size(), 2u) << program.log();

    // Cancelled: the field shows the name the player has; only Return sent one.
    auto lineOf = [](const std::string& tree, const std::string& part) {
        size_t at = tree.find(part);
        if (at == std::string::npos) return std::string();
        size_t start = tree.rfind('\n', at) + 1;
        return tree.substr(start, tree.find('\n', at) - start);
    };
    EXPECT_TRUE(lineOf(trees[0], "HVTimeInput tag=-3").ends_with("says \"Kitchen\"")) << trees[0];
    std::vector<std::string> renames;
    for (const std::string& words : fake.commandTextsFor(kitchen))
        if (words.starts_with("name ")) renames.push_back(words);
    ASSERT_EQ(renames.size(), 1u) << testing::PrintToString(renames);
    EXPECT_NE(renames[0].find("Kitchen X2"), std::string::npos) << renames[0];
    EXPECT_EQ(fake.playerModel().player(kitchen)->name, "Kitchen X2");

    // Cancelled, the address is neither in its field nor a row; Return adds
    // it, and it is kept.
    EXPECT_EQ(lineOf(trees[1], "TextField tag=-2 \"add new Server\"").find("says"), std::string::npos) << trees[1];
    EXPECT_EQ(trees[1].find("\"" + added + "\""), std::string::npos) << trees[1];
    EXPECT_EQ(storedUnder(data, "additionalServers"), Value::array({Value(added)}));
}

// Kitchen plays a track of 3 seconds and its next status is slow to come:
// the panel's elapsed time stops at the length. The fake then leaves the
// first volume command unanswered; a volume key pressed after the program
// has given up on that exchange lands the server on the volume the panel
// shows, though the quiet exchange's step was never performed.
TEST(HovraProgramTest, AShortTracksTimeStopsAtItsLengthAndAVolumeKeyAfterAQuietExchangeLandsWhereItShows) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    FakePlayer kitchen = kitchenPlayingTheSampleAlbum();
    kitchen.playlist.objectAtIndex(0).setObject(Value(3), Value("duration"));
    fake.playerModel().addPlayer(kitchen);
    ASSERT_TRUE(fake.start());
    fake.holdCommands({"mixer", "volume"}, 1);
    // The keys step the player itself, not its group.
    std::string data = dataDirectory();
    FileSystem::setHomeDirectory(data);
    UserDefaults::standard().reload();
    UserDefaults::standard().setObject(Value::boolean(true), "noSyncControl");
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    FileSystem::setHomeDirectory("");
    UserDefaults::standard().reload();
    // The first key only tells the program where the desktop's volume stands.
    std::string script = writeScript(
        data, "tap \"Thank You!\"\nwaitshown \"Skip Help\"\ntap \"Skip Help\"\nwaitgone \"Skip Help\"\nwaitshown \"1 of 3\"\n"
              "key XF86AudioRaiseVolume\nkey XF86AudioRaiseVolume\nwait 5\ntree\nkey XF86AudioRaiseVolume\n");
    Program program(fake, {"--data", data, "--script", script});
    endOnceTheFakeHas(program, fake, 1, [&] {
        std::optional<FakePlayer> now = fake.playerModel().player(kitchen.id);
        return now && now->volume == 60;
    });
    auto trees = printedTrees(program.readToEnd());
    ASSERT_EQ(trees.size(), 1u) << program.log();
    EXPECT_EQ(program.log().find("script line"), std::string::npos) << program.log();
    // The elapsed time, the progress bar, the length.
    for (const char* shown : {"Label \"0:03\" (2 276 44 16)", "\"Progress Bar\" (46 274 148 20) value=3 says \"0:03\"",
                              "Label \"0:03\" (194 276 44 16)"})
        EXPECT_NE(trees[0].find(shown), std::string::npos) << shown << "\n" << trees[0];
    EXPECT_NE(trees[0].find("\"Volume\" (44 364 188 28) value=55"), std::string::npos) << trees[0];
    std::vector<std::string> volumes;
    for (const std::string& sent : commandsSentFor(fake, kitchen.id))
        if (sent.starts_with("mixer volume")) volumes.push_back(sent);
    EXPECT_EQ(volumes, (std::vector<std::string>{"mixer volume +5 hovra:1", "mixer volume 60 hovra:1"}));
}

// The program as the fake's only player, playing the fake's playlist of
// three two-second FLAC tracks. The server falls silent (it reads nothing
// more and says nothing) while the first track plays, longer than the
// player waits: the first track plays to its end meanwhile, and the player
// leaves the server and comes back announcing a reconnection with the bytes
// of the track's stream. The end of the first track, lost with the old
// connection, is told again, and the server goes on to the second track:
// each track starts once, and the time each track's reports tell rises to
// its length. The panel follows the program's own player to the last track.
TEST(HovraProgramTest, APlayerLeftByASilentServerComesBackWithoutReplayingItsTrack) {
    ScopedDisplay none(nullptr);
    test::AudioReply track = fixtureTrack("tone16.flac");
    std::vector<std::unique_ptr<test::FakeAudioServer>> audio;
    std::vector<StrmCommand> tracks;
    for (int number = 0; number < 3; ++number) {
        audio.push_back(std::make_unique<test::FakeAudioServer>(track));
        StrmCommand start;
        start.format = 'f';
        start.serverPort = uint16_t(audio.back()->port());
        start.httpHeader = "GET /stream.flac?player=02:04:20:ab:cd:ef HTTP/1.0\r\n\r\n";
        tracks.push_back(start);
    }
    FakeMusicServer fake;
    fake.playerModel().activate();
    ASSERT_TRUE(fake.start());
    FakeSlimServer& slim = fake.slimProto();
    std::string data = dataDirectory();
    std::string script = writeScript(
        data, "tap \"Thank You!\"\nwaitshown \"Skip Help\"\ntap \"Skip Help\"\nwaitgone \"Skip Help\"\n"
              "waitshown \"1 of 3\"\nwaitfor \"Read operation timed out\"\nwaitshown \"2 of 3\"\n"
              "waitshown \"3 of 3\"\ntree\n");
    Program program(fake, {"--data", data, "--script", script, "--audio-out", "null", "--mac", "02:04:20:AB:CD:EF"},
                    Program::Player::JoinsTheFake);
    const std::string player = "02:04:20:ab:cd:ef";
    auto heard = [&](const std::string& event) {
        return fake.waitFor([&] {
            std::vector<std::string> events = slim.statEvents();
            return std::find(events.begin(), events.end(), event) != events.end();
        });
    };
    // The greeting's last frame answered, the server plays its playlist.
    ASSERT_TRUE(heard("audg")) << program.log();
    Value entries = FakePlayer::sampleAlbum();
    for (size_t number = 0; number < entries.count(); ++number)
        entries.objectAtIndex(number).setObject(Value(2), Value("duration"));
    ASSERT_TRUE(fake.playerModel().changePlayer(player, [&](FakePlayer& changed) { changed.playlist = entries; }));
    slim.playPlaylist(tracks);
    ASSERT_TRUE(heard("STMs")) << program.log();
    slim.stopReading();
    EXPECT_TRUE(program.waitForTimes("Window (", 1)) << program.log();
    ASSERT_TRUE(fake.waitFor([&] { return !slim.playlistUnderWay(); })) << program.log();
    EXPECT_EQ(program.terminate(), 0);

    std::vector<std::string> trees = printedTrees(program.log());
    ASSERT_EQ(trees.size(), 1u) << program.log();
    EXPECT_EQ(program.log().find("script line"), std::string::npos) << program.log();
    for (const char* shown : {"Label \"Study in E\"", "Label \"3 of 3\""})
        EXPECT_NE(trees[0].find(shown), std::string::npos) << shown << "\n" << trees[0];
    std::vector<SlimHelo> helos = slim.helos();
    ASSERT_EQ(helos.size(), 2u) << program.log();
    EXPECT_FALSE(helos[0].reconnect);
    EXPECT_TRUE(helos[1].reconnect);
    EXPECT_EQ(helos[1].bytesReceived, track.body.size());
    EXPECT_EQ(slim.trackStarts(), (std::vector<int>{1, 1, 1}));
    std::vector<std::vector<SlimStat>> byTrack = slim.statsByTrack();
    ASSERT_EQ(byTrack.size(), 3u);
    for (const std::vector<SlimStat>& stats : byTrack) {
        std::vector<uint32_t> told;
        for (const SlimStat& stat : stats) told.push_back(stat.elapsedMilliseconds);
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end())) << testing::PrintToString(told);
        EXPECT_EQ(stats.back().event, "STMd");
        EXPECT_GE(told.back(), 2000u - 700) << testing::PrintToString(told);
    }
}

// A player renamed in Settings > Player Settings, the name edited in its
// field with the desktop's keys: Delete at the end of the name deletes
// nothing and puts no character in, the arrows move the caret, Shift
// selects, BackSpace and Delete take what is before and after it. Return
// sends the name as edited, and only it.
TEST(HovraProgramTest, APlayersNameEditedWithDeleteAndTheArrowsReachesTheServerAsEdited) {
    ProgramDisplay screen;
    ASSERT_TRUE(screen.isReady());
    FakeMusicServer fake;
    ASSERT_TRUE(startWithRecordedMenus(fake));
    const std::string kitchen = FakePlayer::kitchen().id;
    std::string data = dataDirectory();
    std::string script = writeScript(
        data, std::string(kToTheHomeMenu) + "waitshown \"Player Settings\"\ntap \"Player Settings\"\n"
                  "waitshown \"Squeezebox Name\"\ntree\n");
    Program program(fake, {"--data", data, "--script", script});
    unsigned long window = screen.programWindow();
    ASSERT_NE(window, 0u);
    std::optional<std::array<double, 4>> field = frameInFirstTree(program, "HVTimeInput tag=-3");
    ASSERT_TRUE(field) << program.log();
    // Right of the name, clear of the clear button: the caret goes to its end.
    screen.x.clickAt(window, int((*field)[0] + (*field)[2] / 2), int((*field)[1] + (*field)[3] / 2));
    screen.x.pressKeys(window, {"Delete", "Left", "Left", "Left", "shift+Left", "BackSpace", "Delete", "t", "Return"});
    EXPECT_TRUE(fake.waitFor([&] { return fake.playerModel().player(kitchen)->name != "Kitchen"; })) << program.log();
    EXPECT_EQ(program.terminate(), 0);
    std::vector<std::string> renames;
    for (const std::string& words : fake.commandTextsFor(kitchen)) {
        EXPECT_EQ(words.find('\x7f'), std::string::npos) << words;
        if (words.starts_with("name ")) renames.push_back(words);
    }
    ASSERT_EQ(renames.size(), 1u) << testing::PrintToString(renames);
    EXPECT_TRUE(renames[0].starts_with("name Kitten ")) << renames[0];
    EXPECT_EQ(fake.playerModel().player(kitchen)->name, "Kitten");
}

// A first start driven by keys: Escape ends the splash and then the main
// screen's tutorial as "Thank You!" and Skip Help would, each marked seen
// so that neither comes again, and Alt+Left goes back from Player Settings
// to Settings as the bar's back button does. A start without a stored
// server names no host it would not look up.
TEST(HovraProgramTest, EscapeEndsTheSplashAndTheTutorialAndAltLeftGoesBackALevel) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    ASSERT_TRUE(startWithRecordedMenus(fake));
    std::string data = dataDirectory();
    std::string script = writeScript(
        data, "waitshown \"Thank You!\"\nkey Escape\nwaitgone \"Thank You!\"\nwaitshown \"Skip Help\"\nkey Escape\n"
              "waitgone \"Skip Help\"\nwaitshown \"Player Settings\"\ntree\ntap \"Player Settings\"\n"
              "waitshown \"Alarm Clock\"\nkey alt+Left\nwaitgone \"Alarm Clock\"\ntree\nquit\n");
    Program program(fake, {"--data", data, "--script", script});
    ASSERT_TRUE(program.endsWithin(kPatientWait)) << program.log();
    EXPECT_EQ(program.log().find("script line"), std::string::npos) << program.log();
    EXPECT_EQ(program.log().find("(null)"), std::string::npos) << program.log();
    auto trees = printedTrees(program.log());
    ASSERT_EQ(trees.size(), 2u) << program.log();
    for (const char* gone : {"Welcome to Hovra", "Skip Help", "ModalBackdrop"})
        EXPECT_EQ(trees[0].find(gone), std::string::npos) << gone << "\n" << trees[0];
    EXPECT_NE(trees[1].find("\"Player Settings\""), std::string::npos) << trees[1];
    EXPECT_EQ(trees[1].find("\"Alarm Clock\""), std::string::npos) << trees[1];
    for (const char* mark : {"lastStartupVersion", "MainHelp"}) EXPECT_EQ(storedUnder(data, mark), Value("1.0")) << mark;
}

// Pasting into the fields, the clipboard holding an address between a tab
// and a line break: pasted into Additional Servers it reads as the address,
// and Return lists and keeps it. A server typed there that the program
// cannot add says why; it is neither listed nor kept, and stays in the field
// to be corrected (Escape closes the alert as its OK does). Pasted into the
// search bar, the address reads as it is too.
TEST(HovraProgramTest, PastedTextReadsAsItShowsAndAServerThatCannotBeAddedStaysInItsField) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    ASSERT_TRUE(startWithRecordedMenus(fake));
    const std::string pasted = "127.0.0.5:9000";
    const std::string refused = "[::1]:48080";
    const std::string why = "This server cannot be added: [::1] has no IPv4 address (music servers are reached over "
                            "IPv4 only).";
    std::string data = dataDirectory();
    std::ofstream(data + "/pasteboard.txt") << "\t" << pasted << "\n";
    std::string script = writeScript(
        data, "waitshown \"Thank You!\"\nkey Escape\nwaitshown \"Skip Help\"\nkey Escape\nwaitgone \"Skip Help\"\n"
              "tab HovraSettings\nwaitshown \"add new Server\"\ntap \"add new Server\"\nkey ctrl+v\nreturn\n"
              "waitshown \"add new Server\"\ntap \"add new Server\"\ntype \"" + refused + "\"\nreturn\n"
              "waitshown \"" + why + "\"\ntree\nkey Escape\nwaitgone \"" + why + "\"\ntree\n"
              "tap \"Search\"\nkey ctrl+v\ntree\nquit\n");
    Program program(fake, {"--data", data, "--script", script});
    ASSERT_TRUE(program.endsWithin(kPatientWait)) << program.log();
    EXPECT_EQ(program.log().find("script line"), std::string::npos) << program.log();
    auto trees = printedTrees(program.log());
    ASSERT_EQ(trees.size(), 3u) << program.log();
    EXPECT_NE(trees[0].find("AlertView"), std::string::npos) << trees[0];
    EXPECT_EQ(trees[1].find("AlertView"), std::string::npos) << trees[1];
    for (const std::string& tree : {trees[0], trees[1]}) {
        EXPECT_NE(tree.find("TableViewCell \"" + pasted + "\""), std::string::npos) << tree;
        EXPECT_EQ(tree.find("TableViewCell \"" + refused + "\""), std::string::npos) << tree;
    }
    EXPECT_NE(trees[1].find("TextField tag=-2 \"" + refused + "\""), std::string::npos) << trees[1];
    EXPECT_NE(trees[2].find("says \"" + pasted + "\""), std::string::npos) << trees[2];
    EXPECT_EQ(storedUnder(data, "additionalServers"), Value::array({Value(pasted)}));
}

// A megabyte of words pasted into the search bar: the field holds its first
// 4,096 characters, and they read legibly: from its start (Home) the bar
// shows what it shows holding only the words that fit, typed.
TEST(HovraProgramTest, AMegabytePastedIntoTheSearchBarIsCutAndReadsAsItsFirstWords) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    ASSERT_TRUE(startWithRecordedMenus(fake));
    const std::string words = "lorem ipsum dolor sit amet ";
    std::string pasted;
    while (pasted.size() < (1u << 20)) pasted += words;
    std::string data = dataDirectory();
    std::ofstream(data + "/pasteboard.txt") << pasted;
    std::string long_ = data + "/pasted.png", short_ = data + "/typed.png";
    std::string script = writeScript(
        data, "waitshown \"Thank You!\"\nkey Escape\nwaitshown \"Skip Help\"\nkey Escape\nwaitgone \"Skip Help\"\n"
              "tap \"Search\"\nkey ctrl+v\nkey Home\ntree\nsnapshot " + long_ + "\nkey ctrl+a\ntype \"" + words + words +
              "\"\nkey Home\nsnapshot " + short_ + "\nquit\n");
    Program program(fake, {"--data", data, "--script", script});
    ASSERT_TRUE(program.endsWithin(kPatientWait)) << program.log();
    EXPECT_EQ(program.log().find("script line"), std::string::npos) << program.log();
    auto trees = printedTrees(program.log());
    ASSERT_EQ(trees.size(), 1u) << program.log();
    EXPECT_NE(trees[0].find("says \"" + pasted.substr(0, 4096) + "\""), std::string::npos);
    std::optional<std::array<double, 4>> bar = windowFrameOfLine(trees[0], "SearchBar");
    ASSERT_TRUE(bar) << trees[0];
    auto cut = Image::imageWithContentsOfFile(long_);
    auto typed = Image::imageWithContentsOfFile(short_);
    ASSERT_TRUE(cut && typed);
    int differing = 0;
    for (int y = int((*bar)[1]); y < int((*bar)[1] + (*bar)[3]); ++y)
        for (int x = int((*bar)[0]); x < int((*bar)[0] + (*bar)[2]); ++x) differing += rgbAt(*cut, x, y) != rgbAt(*typed, x, y);
    EXPECT_EQ(differing, 0);
}

// A laptop's screen of 1280 x 720, bare or with a window manager (openbox)
// and a panel of 30 along its foot: the window opens as large as the work
// area holds it with its frame, of the tablet screen's proportions, the
// frame inside the work area, so every control shows; a click at the
// window's point that shows the panel's "MultiPlayer Control" taps it (the
// players page opens); F11 makes it full screen and back.
TEST(HovraProgramTest, OnA1280By720ScreenTheWindowsFrameFitsTheWorkAreaAndAClickTapsTheControlDrawnThere) {
    for (int panel : {0, 30}) {
        SCOPED_TRACE(panel ? "openbox and a panel" : "no window manager");
        ProgramDisplay screen("1280x720x24");
        ASSERT_TRUE(screen.isReady());
        std::optional<XWindowManager> desktop;
        if (panel) ASSERT_TRUE(desktop.emplace(screen.xvfb.name(), screen.x, panel).isRunning());
        const std::array<int, 4> workArea{0, 0, 1280, 720 - panel};
        FakeMusicServer fake;
        ASSERT_TRUE(startWithFivePlayers(fake));
        std::string data = dataDirectory();
        Program program(fake, {"--data", data, "--script",
                               writeScript(data, "tap \"Thank You!\"\n" + std::string(kPastTheTutorial) + "tree\n" +
                                                     kPastTheTutorial + "tree\n")});
        unsigned long window = screen.programWindow();
        ASSERT_NE(window, 0u);
        std::optional<std::array<double, 4>> players = frameInFirstTree(program, "\"MultiPlayer Control\" (");
        ASSERT_TRUE(players) << program.log();
        std::array<int, 4> frame = screen.x.framePlace(window), place = screen.x.windowPlace(window);
        EXPECT_TRUE(frame[0] >= workArea[0] && frame[1] >= workArea[1] && frame[0] + frame[2] <= workArea[2] &&
                    frame[1] + frame[3] <= workArea[3])
            << testing::PrintToString(frame);
        EXPECT_NEAR(place[2] * 3, place[3] * 4, 4) << testing::PrintToString(place);
        EXPECT_GE(place[3], workArea[3] - 40) << "as large as the work area holds it";

        // Where the window shows the screen: as large as it holds it, centred.
        double factor = std::min(place[2] / 1024.0, place[3] / 768.0);
        double left = (place[2] - 1024 * factor) / 2, top = (place[3] - 768 * factor) / 2;
        screen.x.clickAt(window, int(left + ((*players)[0] + (*players)[2] / 2) * factor),
                         int(top + ((*players)[1] + (*players)[3] / 2) * factor));
        ASSERT_TRUE(program.waitForTimes("Window (", 2)) << program.log();
        if (desktop) {
            // F11 fills the screen, panel and all; F11 again brings the window back.
            screen.x.pressKeys(window, {"F11"});
            EXPECT_TRUE(waitUntil([&] { return screen.x.windowPlace(window) == std::array<int, 4>{0, 0, 1280, 720}; }))
                << testing::PrintToString(screen.x.windowPlace(window));
            screen.x.pressKeys(window, {"F11"});
            EXPECT_TRUE(waitUntil([&] { return screen.x.windowPlace(window) == place; }))
                << testing::PrintToString(screen.x.windowPlace(window));
        }
        EXPECT_EQ(program.terminate(), 0);
        std::string log = program.readToEnd();
        EXPECT_EQ(log.find("script line"), std::string::npos) << log;
        auto trees = printedTrees(log);
        ASSERT_EQ(trees.size(), 2u);
        EXPECT_NE(trees[1].find("PopoverDismissCatcher"), std::string::npos) << "the players page\n" << trees[1];
    }
}

// A window manager that puts the window where it likes, here partly right
// of and below the work area (a screen of 1280 x 720, a panel of 30 at its
// foot): the window is made no larger than the work area holds, of the
// tablet screen's proportions, and its frame is brought inside the work
// area whole, still as large as it holds.
TEST(HovraProgramTest, TheWindowIsMadeToFitTheWorkAreaAndAFramePlacedBeyondItIsBroughtIn) {
    ProgramDisplay screen("1280x720x24");
    ASSERT_TRUE(screen.isReady());
    std::string data = dataDirectory();
    std::string placing = data + "/openbox.xml";
    std::ofstream(placing) << "<openbox_config xmlns=\"http://openbox.org/3.4/rc\"><applications>"
                              "<application class=\"*\"><position force=\"yes\"><x>600</x><y>300</y></position>"
                              "</application></applications></openbox_config>\n";
    XWindowManager desktop(screen.xvfb.name(), screen.x, 30, placing);
    ASSERT_TRUE(desktop.isRunning());
    const std::array<int, 4> workArea{0, 0, 1280, 690};
    auto inWorkArea = [&](const std::array<int, 4>& frame) {
        return frame[2] > 0 && frame[0] >= workArea[0] && frame[1] >= workArea[1] &&
               frame[0] + frame[2] <= workArea[2] && frame[1] + frame[3] <= workArea[3];
    };
    screen.x.watchNewWindows();
    FakeMusicServer fake;
    ASSERT_TRUE(fake.start());
    Program program(fake, {"--data", data});
    unsigned long window = screen.programWindow();
    ASSERT_NE(window, 0u) << program.log();
    std::array<int, 2> made = screen.x.madeSize(window);
    EXPECT_TRUE(made[0] > 0 && made[0] <= workArea[2] && made[1] <= workArea[3]) << testing::PrintToString(made);
    EXPECT_NEAR(made[0] * 3, made[1] * 4, 4) << testing::PrintToString(made);
    std::array<int, 4> frame{}, place{};
    EXPECT_TRUE(waitUntil([&] {
        frame = screen.x.framePlace(window);
        place = screen.x.windowPlace(window);
        return inWorkArea(frame) && std::abs(place[2] * 3 - place[3] * 4) <= 4;
    })) << testing::PrintToString(frame) << " " << testing::PrintToString(place);
    EXPECT_GE(place[3], workArea[3] - 40) << "as large as the work area holds it";
    EXPECT_EQ(program.terminate(), 0);
}

// The server forgets the program's client, as a server does once its side
// of the streaming connection timed out while the network was away, and
// pushes nothing more to it: the program's quiet stream asks the server
// something, the answer tells it to shake hands again, and it joins anew.
// The panel shows the player as it is now, and a volume set then lands.
TEST(HovraProgramTest, AServerThatForgotTheProgramIsJoinedAgainAndThePanelFollowsIt) {
    ScopedDisplay none(nullptr);
    FakeMusicServer fake;
    ASSERT_TRUE(startWithKitchenPlaying(fake));
    const std::string kitchen = FakePlayer::kitchen().id;
    std::string data = dataDirectory();
    std::string script = writeScript(
        data, "tap \"Thank You!\"\nwaitshown \"Skip Help\"\ntap \"Skip Help\"\nwaitgone \"Skip Help\"\n"
              "waitshown \"1 of 3\"\ntree\nwaitfor \"shaking hands again\"\nwaitshown \"2 of 3\"\n"
              "slide \"Volume\" 30\nwait 0.5\ntree\n");
    Program program(fake, {"--data", data, "--script", script});
    ASSERT_TRUE(program.waitForTimes("Window (", 1)) << program.log();
    std::string forgotten = fake.lastClientId();
    fake.forgetClients();
    auto statusSubscribed = [&] {
        std::string client = fake.lastClientId();
        for (const FakeSubscription& subscription : fake.subscriptions())
            if (client != forgotten && subscription.clientId == client && subscription.playerId == kitchen &&
                subscription.words.objectAtIndex(0).stringValue() == "status")
                return true;
        return false;
    };
    ASSERT_TRUE(fake.waitFor(statusSubscribed)) << program.log();
    fake.playerModel().changePlayer(kitchen, [](FakePlayer& player) { player.index = 1; });
    endOnceTheFakeHas(program, fake, 2, [&] {
        std::optional<FakePlayer> now = fake.playerModel().player(kitchen);
        return now && now->volume == 30;
    });
    std::vector<std::string> trees = printedTrees(program.readToEnd());
    ASSERT_EQ(trees.size(), 2u) << program.log();
    EXPECT_EQ(program.log().find("script line"), std::string::npos) << program.log();
    EXPECT_NE(program.log().find("no longer knows the client " + forgotten), std::string::npos) << program.log();
    for (const char* shown : {"Label \"Kitchen\"", "Label \"Study in C\"", "Label \"2 of 3\""})
        EXPECT_NE(trees[1].find(shown), std::string::npos) << shown << "\n" << trees[1];
    for (const FakeBayeuxMessage& message : fake.cometdMessages())
        if (message.channel == "/slim/request" && message.message["data"]["request"].objectAtIndex(1).objectAtIndex(0) ==
                                                      Value("mixer"))
            EXPECT_EQ(message.clientId, fake.lastClientId());
}

}  // namespace
}  // namespace hv
