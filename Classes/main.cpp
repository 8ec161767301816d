#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

#include "Classes/Facebook/FacebookScreens.h"
#include "Classes/browse/BVContextMenu.h"
#include "Classes/browse/BVMenuPad.h"
#include "Classes/browse/BVPlaylistItemContextMenu.h"
#include "Classes/browse/BVRadios.h"
#include "Classes/browse/BVTracks.h"
#include "Classes/browse/BrowseScreens.h"
#include "Classes/help/HelpScreens.h"
#include "Classes/help/HelpTextView.h"
#include "Classes/sharing/SharingScreens.h"
#include "Classes/Twitter/TwitterScreens.h"
#include "Classes/localplayer/NetworkUtilities.h"
#include "Classes/localplayer/SqueezeController.h"
#include "Classes/nowplaying/NowPlayingViewController.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVServerDiscoverer.h"
#include "Classes/settings/HVServerConfig.h"
#include "Classes/settings/SettingsScreens.h"
#include "Classes/links/LinkChecker.h"
#include "Classes/app/Hovra4iPadAppDelegate.h"
#include "Classes/app/HVLinkOpener.h"
#include "Classes/app/HovraConsole.h"
#include "Classes/app/HovraMenuItems.h"
#include "Classes/app/HovraScript.h"
#include "Classes/app/LinksFromOutside.h"
#include "Classes/app/PlayersPageScreens.h"
#include "Classes/tablescreen/SharedScreens.h"
#include "Classes/tutorials/HVHMode.h"
#include "Classes/tutorials/Tutorials.h"
#include "Platform/Foundation/Application.h"
#include "Platform/Foundation/DeferEvent.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/TimerEvent.h"
#include "Platform/Foundation/WorkerThreads.h"
#include "Platform/Net/URLCredentialStorage.h"
#include "Platform/Storage/FileSystem.h"
#include "Platform/UI/DesktopDisplay.h"
#include "Platform/UI/DesktopInstance.h"
#include "Platform/UI/DesktopLifeCycle.h"
#include "Platform/UI/DirectoryHolder.h"
#include "Platform/UI/GtkWindowHost.h"
#include "Platform/UI/JobControlSignals.h"
#include "Platform/UI/SystemSleepWatch.h"
#include "Platform/UI/SharedApplication.h"
#include "Platform/UI/ThemeIcons.h"
#include "Platform/UI/Window.h"
#include "SanitizerDefaults.h"

namespace {

constexpr const char* kUsage =
    "Usage: hovra [--server URL] [--discovery-port PORT] [--data DIR] [--headless] [--audio-out SPEC]\n"
    "             [--mac XX:XX:XX:XX:XX:XX] [--tab ID] [--script FILE] [--snapshot FILE.png] [--first-frame]\n"
    "             [--help] [URL]\n"
    "  --server URL         connect to the music server at URL (host, host:port or http://host:port)\n"
    "  --discovery-port PORT  look for music servers on this UDP port (also HOVRA_DISCOVERY_PORT;\n"
    "                       default 3483, the servers' own)\n"
    "  --data DIR           keep settings, state and caches in DIR (default: $HOVRA_HOME,\n"
    "                       else $XDG_DATA_HOME/hovra, else ~/.local/share/hovra); one program at a\n"
    "                       time runs on a data directory\n"
    "  --headless           run without a window (also HOVRA_HEADLESS=1, or when there is no display)\n"
    "  --audio-out SPEC     where the local player's sound goes (also HOVRA_AUDIO_OUT): alsa, alsa:DEVICE,\n"
    "                       null, wav:PATH (default: ALSA's default device, else null)\n"
    "  --mac XX:XX:XX:XX:XX:XX  the hardware address this machine announces, as a player and to the\n"
    "                       server (default: that of the interface toward the server, else the first\n"
    "                       network interface's, else one made up once and kept under the data directory)\n"
    "  --tab ID             once start-up settles, open the tab of the menu entry ID (myMusicArtists,\n"
    "                       HovraSettings, ...)\n"
    "  --script FILE        once start-up settles, run the commands of FILE, one a line:\n"
    "                         tree               print the view tree\n"
    "                         tap \"label\"        tap the view with that label or text\n"
    "                         longpress \"label\"  hold a finger on that view for 1 s\n"
    "                         swipe left|right \"label\"  swipe across that view (a paging view turns a page)\n"
    "                         rotate portrait|landscape  turn the screen\n"
    "                         drag \"label\" DX DY drag from that view by DX, DY points, then hold still and lift\n"
    "                         drag X Y DX DY     the same from the point X, Y of the window\n"
    "                         scroll DY          drag the list under the window's middle (else the first\n"
    "                                            table) until its content has moved by DY points\n"
    "                         move \"label\" to \"label\"  drag the first row by its reorder control onto the\n"
    "                                            second row, taking its place (the table editing)\n"
    "                         index \"M\"          touch M in the section index of the first table showing one\n"
    "                         tab ID             open the tab of the menu entry ID\n"
    "                         type \"text\"        type into the focused field\n"
    "                         return             press Return\n"
    "                         clear              empty the focused field\n"
    "                         key NAME           press a key: a media key (XF86AudioPlay, ...), Escape (the\n"
    "                                            editing cancelled, else what is in front closed), alt+Left\n"
    "                                            (back a level), Home, Page_Up or Page_Down (the list\n"
    "                                            where the last touch left the pointer)\n"
    "                         wait SECONDS       let time pass\n"
    "                         waitfor \"text\"     wait until a view shows or speaks the text, or a logged\n"
    "                                            line holds it\n"
    "                         waitshown \"text\"   wait until a view shows or speaks the text (no logged line)\n"
    "                         waitgone \"text\"    wait until no view shows or speaks the text\n"
    "                         snapshot FILE.png  write the screen to a PNG file\n"
    "                         background, foreground  leave and return to the application\n"
    "                         inactive, active   resign active only (as a locked session does) and become\n"
    "                                            active again\n"
    "                         expire             the background time runs out: held background tasks end\n"
    "                         remote play|pause|toggle|next|previous|stop  a remote-control event\n"
    "                         interrupt begin|end [resume]  another program takes the sound, then gives it\n"
    "                                            back (resume: playback may go on)\n"
    "                         memory-warning     the desktop runs short of memory\n"
    "                         quit               end the program\n"
    "  --snapshot FILE.png  once start-up settles, write the screen to FILE.png and end\n"
    "                       (after the script, when one is given)\n"
    "  --first-frame        print how long after the start the first frame was drawn (headless:\n"
    "                       into memory) and end\n"
    "  --help               show this text\n"
    "  URL                  once start-up settles, open the link (a hovra:// link or a music link) as one\n"
    "                       the desktop hands over; when the program already runs on the same data\n"
    "                       directory, the link goes to it and this start ends (without URL, its\n"
    "                       window comes forward)\n";

// How long start-up takes to settle: the main menu is built, the first
// start's splash and the tutorial's first check have come.
constexpr hv::TimeInterval kSettleTime = 0.5;

struct Options {
    std::string server;
    std::string data;
    std::string script;
    std::string tab;
    std::string snapshot;
    std::string audioOut;
    std::string mac;
    std::string discoveryPort;
    std::optional<std::string> link;
    bool headless = false;
    bool firstFrame = false;
};

enum class Parsed { Run, Help, Error };

// The now-playing panel the main window shows, once made.
hv::NowPlayingViewController* nowPlayingPanel() {
    hv::SharedScreens* shared = hv::SharedScreens::installed();
    return shared ? dynamic_cast<hv::NowPlayingViewController*>(shared->NPviewController()) : nullptr;
}

// The server model reaches the layers above it (the local player, the
// now-playing screen) only through hooks, installed here before anything runs
// and uninstalled when the tokens go.
std::vector<hv::Registration> installHooks() {
    std::vector<hv::Registration> hooks;
    // First: the menus and lists keep the pictures they name once.
    hooks.push_back(hv::ThemeIcons::installAsNamedImageSource());
    hooks.push_back(hv::SqueezeController::installAsLocalPlayer());
    hooks.push_back(hv::NowPlayingViewController::installVolumeChangeHook());
    // New server texts: the panel's pages redraw theirs.
    hooks.push_back(hv::HovraAppAppDelegate::setNowPlayingTextsHook([] {
        if (hv::NowPlayingViewController* panel = nowPlayingPanel()) panel->reInit();
    }));
    hooks.push_back(hv::NowPlayingViewController::setContextMenuMaker(
        [](const std::string& title, const hv::Value& command, const hv::Value& context, const hv::Value& track) {
            return std::shared_ptr<hv::ViewController>(
                hv::BVPlaylistItemContextMenu::initWithTitle(hv::Value(title), "", command, hv::Value(), context, track));
        }));
    hooks.push_back(hv::HVServerConfig::setServerMenuMaker(
        [](const std::string& title, const hv::Value& query, const hv::Value& menuId, int sortOrder) {
            return std::shared_ptr<hv::ViewController>(
                hv::BVMenu::initWithTitle<hv::BVMenuPad>(title, query, hv::Value(), menuId, sortOrder));
        }));
    hooks.push_back(hv::HovraMenuItems::installAsMenuItemsHook());
    hooks.push_back(hv::HVLinkOpener::setLinkChecker(
        [](std::shared_ptr<hv::LinkData> entry, std::weak_ptr<hv::LinkCheckerCallback> callback) {
            hv::LinkChecker::queuedLinkCheckerWithEntry(std::move(entry), std::move(callback));
        }));
    hooks.push_back(hv::HVLinkOpener::setMenuMaker([](const std::string& url, const std::string& title) {
        auto shown = title.empty() ? std::nullopt : std::optional<std::string>(title);
        return std::shared_ptr<hv::ViewController>(hv::BVRadios::urlContextMenu(url, shown));
    }));
    hooks.push_back(hv::PlayersPageScreens::installShared());
    hv::BrowseScreens::registerAll();
    for (hv::Registration& hook : hv::BrowseScreens::installHooks()) hooks.push_back(std::move(hook));
    hv::SettingsScreens::registerAll();
    hv::HelpScreens::registerAll();
    hv::SharingScreens::registerAll();
    hv::TwitterScreens::registerAll();
    for (hv::Registration& hook : hv::TwitterScreens::installHooks()) hooks.push_back(std::move(hook));
    for (hv::Registration& hook : hv::SharingScreens::installHooks()) hooks.push_back(std::move(hook));
    hv::FacebookScreens::registerAll();
    for (hv::Registration& hook : hv::FacebookScreens::installHooks()) hooks.push_back(std::move(hook));
    hooks.push_back(hv::HelpTextView::setBrowserPageMaker(&hv::SharingScreens::helpPage));
    for (hv::Registration& hook : hv::SettingsScreens::installHooks()) hooks.push_back(std::move(hook));
    for (hv::Registration& hook : hv::Tutorials::installHooks()) hooks.push_back(std::move(hook));
    hooks.push_back(hv::BVTracks::setPlayModeHelp({hv::HVHMode::kHelpKey, [] { return hv::Tutorials::make(hv::Tutorial::Mode); }}));
    return hooks;
}

Parsed parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") return Parsed::Help;
        if (argument == "--headless" || argument == "--first-frame") {
            (argument == "--headless" ? options.headless : options.firstFrame) = true;
            continue;
        }
        std::string* value = argument == "--server"      ? &options.server
                             : argument == "--data"      ? &options.data
                             : argument == "--script"    ? &options.script
                             : argument == "--tab"       ? &options.tab
                             : argument == "--snapshot"  ? &options.snapshot
                             : argument == "--audio-out" ? &options.audioOut
                             : argument == "--mac"       ? &options.mac
                             : argument == "--discovery-port" ? &options.discoveryPort
                                                              : nullptr;
        if (value && i + 1 < argc) {
            *value = argv[++i];
            continue;
        }
        if (!argument.starts_with("-") && !options.link) {
            options.link = argument;
            continue;
        }
        std::fprintf(stderr, "hovra: unknown or incomplete option '%s'\n", argument.c_str());
        return Parsed::Error;
    }
    return Parsed::Run;
}

// The program's application id on the desktop's session bus, to which the
// data directory's digest is added.
constexpr const char* kApplicationId = "org.hovra.Hovra";
// How often a later start looks again for a program that holds its data
// directory but offers no hand-over yet: one that has only just started.
constexpr auto kHandOverRetry = std::chrono::milliseconds(50);

// A run that drives itself (a script, a snapshot, the first frame's
// measure) or is asked to run headless is never handed to another run.
bool runsItself(const Options& options) {
    return !options.script.empty() || !options.snapshot.empty() || options.firstFrame || options.headless ||
           hv::DesktopDisplay::headlessAsked();
}

// What the running program's answer to a later start's hand-over tells.
const char* handedOverLine(const Options& options, hv::DesktopInstance::HandOver handed) {
    if (options.link) return "Handed the link to the Hovra running on this data directory.";
    return handed == hv::DesktopInstance::HandOver::WindowForward
               ? "Hovra runs on this data directory already: its window comes forward."
               : "Hovra runs on this data directory already, with no window to bring forward.";
}

// The one line of a start that ends on a data directory a live program
// holds, which it cannot hand over to.
void sayTheDirectoryIsHeld(const std::string& directory, const char* what) {
    std::fprintf(stderr, "hovra: the Hovra running on the data directory %s %s\n", hv::logSafe(directory).c_str(),
                 what);
}

// A start that finds its data directory held (by its lock, or by its name
// on the session bus) hands its link (or, with none, itself: the running
// window comes forward) to the program that holds it, and once that
// program has answered it ends with status 0. A run that
// drives itself, and a program that does not answer within the hand-over
// limit, end the start with one line saying so and status 1. A program
// that ended meanwhile has let the directory go: this start holds it now
// and runs (none).
std::optional<int> startOnAHeldDirectory(const Options& options, const std::string& directory, const std::string& id,
                                         std::optional<hv::DirectoryHolder>& holder) {
    using HandOver = hv::DesktopInstance::HandOver;
    if (runsItself(options)) {
        sayTheDirectoryIsHeld(directory, "takes no run that drives itself: give it a data directory of its own "
                                         "(--data DIR)");
        return 1;
    }
    hv::DesktopInstance::Deadline deadline = hv::DesktopInstance::handOverDeadline();
    for (;;) {
        HandOver handed = hv::DesktopInstance::handOff(id, options.link, deadline);
        if (handed == HandOver::WindowForward || handed == HandOver::NoWindow) {
            hv::HVLog("%s", handedOverLine(options, handed));
            return 0;
        }
        holder.emplace(directory, id);
        if (holder->state() != hv::DirectoryHolder::State::HeldElsewhere) return std::nullopt;
        if (handed != HandOver::NotOffered || std::chrono::steady_clock::now() + kHandOverRetry >= deadline) {
            sayTheDirectoryIsHeld(directory, handed == HandOver::NoBus ? "cannot be reached without a session bus"
                                                                       : "does not answer");
            return 1;
        }
        std::this_thread::sleep_for(kHandOverRetry);
    }
}

// What the options say of the local player; false when they are unusable.
bool applyPlayerOptions(const Options& options) {
    if (!options.audioOut.empty()) setenv("HOVRA_AUDIO_OUT", options.audioOut.c_str(), 1);
    if (options.mac.empty()) return true;
    std::optional<hv::NetworkUtilities::MacAddress> mac = hv::NetworkUtilities::parseMacAddress(options.mac);
    if (!mac) {
        std::fprintf(stderr, "hovra: '%s' is no hardware address (XX:XX:XX:XX:XX:XX)\n", options.mac.c_str());
        return false;
    }
    hv::NetworkUtilities::setConfiguredMacAddress(mac);
    return true;
}

// Where discovery asks; false when the option names no port. A test or a
// demo points it at its own fake server, so that a real server answering on
// this machine's default port is left alone.
bool applyDiscoveryOption(const Options& options) {
    if (options.discoveryPort.empty()) return true;
    char* end = nullptr;
    long port = std::strtol(options.discoveryPort.c_str(), &end, 10);
    if (*end != '\0' || port < 1 || port > 65535) {
        std::fprintf(stderr, "hovra: '%s' is no UDP port (1 to 65535)\n", options.discoveryPort.c_str());
        return false;
    }
    hv::HVServerDiscoverer::setPort(int(port));
    return true;
}

// The process's age in milliseconds: the kernel's start time of the process
// (/proc/self/stat, field 22, in clock ticks since boot) against the boot
// clock, so that loading the program counts too; since main() where that
// cannot be read.
double millisecondsSinceProcessStart(std::chrono::steady_clock::time_point mainStarted) {
    std::FILE* file = std::fopen("/proc/self/stat", "r");
    char line[1024] = {};
    bool read = file && std::fgets(line, sizeof line, file);
    if (file) std::fclose(file);
    // The name (field 2) may hold spaces and parentheses: the fields after it
    // begin past its last ')'.
    const char* afterName = read ? std::strrchr(line, ')') : nullptr;
    unsigned long long startTicks = 0;
    if (afterName &&
        std::sscanf(afterName + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                    &startTicks) == 1) {
        timespec boot{};
        clock_gettime(CLOCK_BOOTTIME, &boot);
        double nowMs = double(boot.tv_sec) * 1e3 + double(boot.tv_nsec) / 1e6;
        return nowMs - double(startTicks) * 1e3 / double(sysconf(_SC_CLK_TCK));
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mainStarted).count();
}

// The server of --server becomes the current one and stays so.
void startGivenServer(const std::string& url) {
    if (auto given = hv::HVServer::initWithURLString(url)) {
        hv::HVServer::setCurrentServer(given.get());
        hv::HVServer::setCurrentServerIsGiven(true);
    } else {
        hv::HVLog("Cannot use '%s' as a music server address.", hv::HVServer::normalizeURL(url).c_str());
    }
}

// A thread of the delegate's own still running after the end (a look-up
// its name server does not answer) runs in the delegate, which is then
// never destroyed.
void keepToTheExit(std::shared_ptr<hv::Hovra4iPadAppDelegate> delegate) {
    static auto* kept = new std::shared_ptr<hv::Hovra4iPadAppDelegate>;
    *kept = std::move(delegate);
}

}  // namespace

int main(int argc, char** argv) {
    auto started = std::chrono::steady_clock::now();
    Options options;
    Parsed parsed = parse(argc, argv, options);
    if (parsed != Parsed::Run) {
        std::fputs(kUsage, parsed == Parsed::Help ? stdout : stderr);
        return parsed == Parsed::Help ? 0 : 2;
    }
    // A link the program would drop, or could not hand over, fails the start
    // before anything runs, rather than being lost without a word.
    std::optional<std::string> linkFault = options.link ? hv::LinksFromOutside::faultOf(*options.link) : std::nullopt;
    if (linkFault) {
        std::fprintf(stderr, "hovra: %s\n", linkFault->c_str());
        return 2;
    }
    if (!options.data.empty()) hv::FileSystem::setHomeDirectory(options.data);
    if (!applyPlayerOptions(options) || !applyDiscoveryOption(options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // One program works in a data directory at a time: who holds it is
    // decided before anything in it is read or written.
    std::string directory = hv::FileSystem::configuredHomeDirectory();
    std::string instanceId = hv::DesktopInstance::idForDirectory(kApplicationId, directory);
    std::optional<hv::DirectoryHolder> holder(std::in_place, directory, instanceId);
    if (holder->state() == hv::DirectoryHolder::State::HeldElsewhere) {
        if (std::optional<int> status = startOnAHeldDirectory(options, directory, instanceId, holder)) return *status;
    }
    hv::DesktopInstance& instance = *holder->instance();
    std::vector<hv::Registration> hooks = installHooks();

    if (options.headless) setenv("HOVRA_HEADLESS", "1", 1);
    std::vector<std::string> script;
    if (!options.script.empty()) {
        bool readable = false;
        script = hv::HovraScript::readLines(options.script, readable);
        if (!readable) {
            std::fprintf(stderr, "hovra: cannot read the script '%s'\n", options.script.c_str());
            return 2;
        }
    }

    auto delegate = std::make_shared<hv::Hovra4iPadAppDelegate>();
    hv::HovraAppAppDelegate::setAppDelegate(delegate);
    hv::SharedApplication::shared().setDelegate(delegate.get());
    std::unique_ptr<hv::HovraConsole> console;
    std::unique_ptr<hv::GtkWindowHost> host;
    std::unique_ptr<hv::JobControlSignals> jobControl;
    std::unique_ptr<hv::SystemSleepWatch> systemSleep;
    std::unique_ptr<hv::HovraScript> driver;
    auto writeSnapshot = [&] {
        if (options.snapshot.empty()) return;
        if (!hv::HovraScript::snapshot(delegate->window(), options.snapshot))
            std::fprintf(stderr, "hovra: cannot write '%s'\n", options.snapshot.c_str());
        hv::Application::stop();
    };
    // Made now, so that the script's waits see what is logged from the start.
    if (!script.empty()) driver = std::make_unique<hv::HovraScript>(delegate->window(), std::move(script), stdout);
    // The link of the command line and those of later starts, which bring
    // the window forward, as an application opened by a link comes to the front.
    hv::LinksFromOutside links;
    if (options.link) links.open(*options.link);
    instance.setReceiver([&](const std::optional<std::string>& link) {
        if (host) {
            host->present();
        } else {
            hv::HVLog("Started again on this data directory: no window to bring forward.");
        }
        if (link) links.open(*link);
        return host != nullptr;
    });
    // The snapshot shows the screen as the script leaves it, waits included.
    auto openTab = [&](const std::string& menuId) { return delegate->openOwnTab(menuId); };
    hv::TimerEvent settled([&] {
        if (!options.tab.empty()) {
            std::string problem = openTab(options.tab);
            if (!problem.empty()) std::fprintf(stderr, "hovra: cannot open the tab: %s\n", problem.c_str());
        }
        links.settle();
        if (!driver) return writeSnapshot();
        driver->setTabOpener(openTab);
        driver->whenFinished(writeSnapshot);
        driver->run();
    });
    auto reportFirstFrame = [&] {
        double elapsed = millisecondsSinceProcessStart(started);
        // The processor time counts from the process's start, loading included,
        // and stays meaningful on a busy machine.
        timespec processor{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &processor);
        std::printf("First frame drawn %.1f ms after the start (%.1f ms of processor time).\n", elapsed,
                    double(processor.tv_sec) * 1e3 + double(processor.tv_nsec) / 1e6);
        std::fflush(stdout);
        hv::Application::stop();
    };
    hv::DeferEvent drawInMemory([&] {
        delegate->window().display();
        reportFirstFrame();
    });
    // The given server comes once the stored credentials are known (as the
    // stored servers do): a challenge met before the keyring has answered
    // would ask for a password it holds.
    hv::Registration givenServerWait;
    int status = hv::Application::run([&] {
        if (!options.server.empty())
            givenServerWait = hv::URLCredentialStorage::shared().whenReady([&] { startGivenServer(options.server); });
        hv::SharedApplication::shared().launch();
        // Ctrl-Z stores and disconnects before the process stops.
        jobControl = std::make_unique<hv::JobControlSignals>(hv::DesktopLifeCycle::shared());
        // The computer's sleep stores and lets go as the background does; its
        // wake reconnects and checks every connection at once.
        systemSleep = std::make_unique<hv::SystemSleepWatch>(
            [](bool asleep) { hv::DesktopLifeCycle::shared().setSystemAsleep(asleep); });
        console = std::make_unique<hv::HovraConsole>();
        if (options.server.empty())
            hv::HVLog("No music server given: looking for one on the local networks (or start with --server URL).");
        host = hv::GtkWindowHost::create(delegate->window());
        // The window's close ends the run as a quit or SIGTERM does: the end below stores and leaves.
        if (host) host->whenClosed([] {
            hv::HVLog("The window was closed.");
            hv::Application::stop();
        });
        if (options.firstFrame) {
            host ? host->whenFirstDrawn(reportFirstFrame) : drawInMemory.schedule();
            return;
        }
        settled.schedule(kSettleTime);
    });
    // The end is bounded from the moment the main loop stopped (a quit, the
    // window's close, a signal), whatever a name server or a probe is doing;
    // the window goes at once, before the stores and the waits.
    hv::WorkerThreads::Deadline threadsEndBy = hv::WorkerThreads::after(hv::Hovra4iPadAppDelegate::kThreadsEndWithin);
    host.reset();
    jobControl.reset();
    systemSleep.reset();
    // No thread of the program outlives this unless left to the exit: the
    // statics go after main.
    if (!delegate->endRun(threadsEndBy)) keepToTheExit(delegate);
    driver.reset();
    console.reset();
    hv::SharedApplication::shared().setDelegate(nullptr);
    hv::HovraAppAppDelegate::setAppDelegate(nullptr);
    return status;
}
