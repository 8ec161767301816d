#include <cstdio>
#include <memory>
#include <string>

#include "Classes/localplayer/SqueezeController.h"
#include "Classes/nowplaying/NowPlayingViewController.h"
#include "Classes/server/HVServer.h"
#include "Classes/server/HVServerDiscoverer.h"
#include "Classes/server/HVUDAP.h"
#include "Classes/shell/HovraAppAppDelegate.h"
#include "Classes/shell/HovraConsole.h"
#include "Classes/shell/HovraMenuItems.h"
#include "Platform/Foundation/Application.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Storage/FileSystem.h"

namespace {

constexpr const char* kUsage =
    "Usage: hovra [--server URL] [--data DIR] [--help]\n"
    "  --server URL  connect to the music server at URL (host, host:port or http://host:port)\n"
    "  --data DIR    keep settings, state and caches in DIR (default: $HOVRA_HOME,\n"
    "                else $XDG_DATA_HOME/hovra, else ~/.local/share/hovra)\n"
    "  --help        show this text\n";

struct Options {
    std::string server;
    std::string data;
};

enum class Parsed { Run, Help, Error };

// The server model reaches the layers above it (the local player, the
// now-playing screen) only through hooks, installed here before anything runs.
void installHooks() {
    hv::SqueezeController::installAsLocalPlayer();
    hv::NowPlayingViewController::installVolumeChangeHook();
    hv::HovraMenuItems::installAsMenuItemsHook();
}

Parsed parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") return Parsed::Help;
        if ((argument == "--server" || argument == "--data") && i + 1 < argc) {
            (argument == "--server" ? options.server : options.data) = argv[++i];
            continue;
        }
        std::fprintf(stderr, "hovra: unknown or incomplete option '%s'\n", argument.c_str());
        return Parsed::Error;
    }
    return Parsed::Run;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    Parsed parsed = parse(argc, argv, options);
    if (parsed != Parsed::Run) {
        std::fputs(kUsage, parsed == Parsed::Help ? stdout : stderr);
        return parsed == Parsed::Help ? 0 : 2;
    }
    if (!options.data.empty()) hv::FileSystem::setHomeDirectory(options.data);
    installHooks();

    std::unique_ptr<hv::HovraConsole> console;
    std::unique_ptr<hv::HVServerDiscoverer> discoverer;
    int status = hv::Application::run([&] {
        auto delegate = hv::HovraAppAppDelegate::appDelegate();
        delegate->reloadAppData();
        delegate->parseTXT2GlobalDict4CurrentLanguage();
        console = std::make_unique<hv::HovraConsole>();
        if (!options.server.empty()) {
            if (auto given = hv::HVServer::initWithURLString(options.server)) {
                hv::HVServer::setCurrentServer(given.get());
                hv::HVServer::setCurrentServerIsGiven(true);
            } else {
                hv::HVLog("Cannot use '%s' as a music server address.",
                          hv::HVServer::normalizeURL(options.server).c_str());
            }
        }
        if (options.server.empty())
            hv::HVLog("No music server given: looking for one on the local networks (or start with --server URL).");
        discoverer = std::make_unique<hv::HVServerDiscoverer>();
        hv::HVUDAP::sharedUDAP().callDiscoveryIfSuspended();
    });
    hv::HVUDAP::sharedUDAP().suspendUDAP();
    discoverer.reset();
    console.reset();
    hv::HovraAppAppDelegate::appDelegate()->storeAppData();
    return status;
}
